/*
 * Ties the controls of an options page to the fields of ProgramSettings through a table of rows.
 * AddRows builds one control per row and remembers both; Load then reads each setting through
 * TSettingTargets, turns it into its shown form and puts it in the control, and Store takes the
 * same path backwards. The two forms differ for choices, temperatures and secrets, so each
 * conversion here has a counterpart that must be changed with it. Controls are looked up by the
 * row's name, and the row's Kind decides which widget class that name stands for. Rows must be
 * added before Load or Store can reach them.
 */
#include "shell/options/OptionBinder.h"

#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "controls/ColourSelectorFrame.h"
#include "controls/ControlHelpers.h"
#include "controls/FolderComboFrame.h"
#include "controls/HistoryComboFrame.h"
#include "controls/MultiLineComboFrame.h"
#include "controls/SpinBoxKeys.h"
#include "controls/SpinEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace kvw {

namespace {

using K = TOptionKind;

// The index key has the same "section/key" spelling as a row's History text, for example
// "NPS/History".
QString TargetKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

// The two most-recent lists that keep ten entries; the others keep twenty.
std::uint16_t HistoryMaximum(const QString& sectionAndKey)
{
    if (sectionAndKey == QLatin1String("NPS/History") || sectionAndKey == QLatin1String("Web/KelvanorixURLHistory"))
        return 10;
    return kHistoryMaximum;
}

// A stored value as the text a Values list names it by.
QString ValueText(const QVariant& value)
{
    // QVariant would spell a bool "true" or "false", while a Values list names it "1" or "0".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// Finds the item to select for a stored setting. With a Values list the match is by text, ignoring
// case: for "0|1" a stored true becomes "1" and selects item 1. Without a list the stored number
// is the index itself. ItemValue is the way back.
int ItemIndexOf(const TOptionRow& row, const QVariant& stored)
{
    const QStringList items = OptionItems(row);
    if (row.Values == nullptr) {
        // An index out of range is treated differently by kind. With three items and a stored 7, a
        // drop-down shows the last item, 2, while a radio group falls back to DefaultIndex. The
        // clamp's upper bound cannot drop below 0, since splitting a caption yields at least one
        // item.
        if (row.Kind == K::DropDown)
            return std::clamp(stored.toInt(), 0, int(items.size()) - 1);
        const int index = stored.toInt();
        return index >= 0 && index < items.size() ? index : row.DefaultIndex;
    }
    const QStringList values = QString::fromLatin1(row.Values).split(QLatin1Char('|'));
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values.at(i).compare(ValueText(stored), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return row.DefaultIndex;
}

QVariant ItemValue(const TOptionRow& row, int index)
{
    // No selection gives an invalid QVariant, which SetValue ignores, so the setting keeps its old
    // value instead of becoming 0 or empty.
    if (index < 0)
        return {};
    if (row.Values == nullptr)
        return index;
    return QString::fromLatin1(row.Values).split(QLatin1Char('|')).value(index);
}

// Settings hold Celsius; the conversion is for display. A reading of 25 becomes 25 * 9 / 5 + 32 =
// 77.
double ToShownTemperature(const TOptionRow& row, double celsius, bool fahrenheit)
{
    if (!fahrenheit)
        return celsius;
    if ((row.Flags & OptionFlag::Temperature) != 0)
        return celsius * 9.0 / 5.0 + 32.0;
    // A difference between temperatures scales without the offset: 5 degrees Celsius are 9
    // Fahrenheit, not 41. Rows with neither flag pass through unchanged in both directions.
    if ((row.Flags & OptionFlag::TemperatureDelta) != 0)
        return celsius * 9.0 / 5.0;
    return celsius;
}

// The exact inverse of ToShownTemperature: 77 returns (77 - 32) * 5 / 9 = 25. A change to one
// formula needs the same change in the other, or values drift with each Load and Store.
double FromShownTemperature(const TOptionRow& row, double shown, bool fahrenheit)
{
    if (!fahrenheit)
        return shown;
    if ((row.Flags & OptionFlag::Temperature) != 0)
        return (shown - 32.0) * 5.0 / 9.0;
    if ((row.Flags & OptionFlag::TemperatureDelta) != 0)
        return shown * 5.0 / 9.0;
    return shown;
}

TFSpinEdit* RealSpin(QWidget* page, const TOptionRow& row)
{
    auto* spin = new TFSpinEdit(page);
    spin->SetMinValue(float(row.Minimum));
    spin->SetMaxValue(float(row.Maximum));
    spin->SetIncrement(float(row.Increment));
    spin->SetPrecision(row.Decimals);
    spin->SetDetent((row.Flags & OptionFlag::Detent) != 0);
    return spin;
}

} // namespace

QStringList OptionItems(const TOptionRow& row)
{
    // For radio groups and drop-downs the caption holds the item texts, separated by "|". Their
    // order fixes the indexes, and a Values list must follow the same order.
    return QString::fromUtf8(row.Caption).split(QLatin1Char('|'));
}

QGroupBox* NewRadioGroup(QWidget* parent, const QString& name, const QString& title, const QStringList& items)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(group);
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), group);
        // Buttons are named after the group and their position, so the second button of "Mode" is
        // "Mode_1".
        button->setObjectName(name + QLatin1Char('_') + QString::number(i));
        layout->addWidget(button);
    }
    return group;
}

// The buttons are found in the order NewRadioGroup created them, so the position in the list is
// the item index. When none is checked the -1 travels through ItemValue and leaves the setting
// untouched.
int CheckedRadio(const QWidget* group)
{
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked())
            return int(i);
    }
    return -1;
}

void CheckRadio(QWidget* group, int index)
{
    // Exclusivity is lifted while setting, so that an index outside the group checks none.
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QRadioButton* button = buttons.at(i);
        // An exclusive button that is checked refuses to be unchecked by code, so the flag must be
        // off before the new state is set. It is restored at once, so the user's clicks still move
        // a single selection.
        button->setAutoExclusive(false);
        SetCheckedSilently(button, i == index);
        button->setAutoExclusive(true);
    }
}

// A secret is kept encrypted and shown as its decrypted key after padding. A blank result is
// returned as empty text before any padding, so an unset secret leaves the box empty.
QString ShownSecretText(const QString& stored)
{
    QByteArray plain;
    DecryptSettingText(stored, plain);
    const QString text = QString::fromUtf8(plain);
    return text.trimmed().isEmpty() ? QString() : QString::fromUtf8(PadDigestKeyTo32(plain));
}

// Trims, pads and encrypts what the box holds. Emptied or blank text is stored as an empty string
// without encryption; that is still a valid value for SetValue, so clearing the box clears the
// secret.
QString StoredSecretText(const QString& shown)
{
    const QString trimmed = shown.trimmed();
    if (trimmed.isEmpty())
        return {};
    QString stored;
    EncryptSettingText(PadDigestKeyTo32(trimmed.toUtf8()), stored);
    return stored;
}

// The bindings point into the given settings object, which must therefore outlive this one. The
// index stores positions in FBindings, not pointers to its elements.
TSettingTargets::TSettingTargets(ProgramSettings& settings) : FBindings(SettingBindings(settings))
{
    for (qsizetype i = 0; i < qsizetype(FBindings.size()); ++i)
        FIndex.insert(TargetKey(FBindings[size_t(i)].Section, FBindings[size_t(i)].Key), i);
}

const SettingBinding* TSettingTargets::Find(const QString& section, const QString& key) const
{
    const auto found = FIndex.constFind(TargetKey(section, key));
    return found == FIndex.cend() ? nullptr : &FBindings[size_t(*found)];
}

// Returns a copy in the setting's own type, which ValueText relies on to recognise a bool. An
// unknown key gives an invalid QVariant, which later converts to 0, false or empty text.
QVariant TSettingTargets::Value(const QString& section, const QString& key) const
{
    const SettingBinding* binding = Find(section, key);
    if (binding == nullptr)
        return {};
    return std::visit([](auto* target) { return QVariant::fromValue(*target); }, binding->Target);
}

void TSettingTargets::SetValue(const QString& section, const QString& key, const QVariant& value) const
{
    const SettingBinding* binding = Find(section, key);
    // An unknown key and an invalid value both leave the settings as they are.
    if (binding == nullptr || !value.isValid())
        return;
    // Converts to the type of the target, so the "1" taken from a Values list becomes true in a
    // bool and 1 in an int. A new target type needs an overload here, or the visit does not
    // compile.
    struct Assign
    {
        const QVariant& value;
        void operator()(int* target) const { *target = value.toInt(); }
        void operator()(bool* target) const { *target = value.toBool(); }
        void operator()(double* target) const { *target = value.toDouble(); }
        void operator()(QString* target) const { *target = value.toString(); }
        void operator()(QStringList* target) const { *target = value.toStringList(); }
    };
    std::visit(Assign{value}, binding->Target);
}

// Gives direct access to a list inside the settings, not a copy, so the pointer lives only as long
// as they do. The result is null when the key is unknown or its setting is not a string list.
QStringList* TSettingTargets::List(const QString& sectionAndKey) const
{
    const qsizetype slash = sectionAndKey.indexOf(QLatin1Char('/'));
    const SettingBinding* binding = Find(sectionAndKey.left(slash), sectionAndKey.mid(slash + 1));
    if (binding == nullptr)
        return nullptr;
    auto* const* list = std::get_if<QStringList*>(&binding->Target);
    return list != nullptr ? *list : nullptr;
}

// The unit is asked for at each conversion and not remembered here. An empty function means
// Celsius.
TOptionBinder::TOptionBinder(TFahrenheit fahrenheit) : FFahrenheit(std::move(fahrenheit)) {}

// The rows are copied, but their texts are pointers that must outlive the binder. Names must be
// unique, because a control is found again by its name.
void TOptionBinder::AddRows(QWidget* page, QFormLayout* layout, std::initializer_list<TOptionRow> rows)
{
    for (const TOptionRow& row : rows) {
        QWidget* control = CreateControl(page, layout, row);
        control->setObjectName(QString::fromLatin1(row.Name));
        FControls.insert(control->objectName(), control);
        FRows.push_back(row);
        // A hidden row still has its control, so its setting takes part in Load and Store like the
        // others. The control is already in the layout here, which setRowVisible needs.
        if ((row.Flags & OptionFlag::Hidden) != 0)
            layout->setRowVisible(control, false);
    }
}

// Creates the widget for the row's kind and adds it to the layout. The class chosen here is the
// one ControlValue and SetControlValue cast to without a check, so a new kind needs a case in all
// three.
QWidget* TOptionBinder::CreateControl(QWidget* page, QFormLayout* layout, const TOptionRow& row)
{
    const QString caption = QString::fromUtf8(row.Caption);
    QWidget* control = nullptr;
    switch (row.Kind) {
    case K::Check: control = new QCheckBox(caption, page); break;
    case K::Radios:
        control = NewRadioGroup(page, QString::fromLatin1(row.Name), QString::fromUtf8(row.Title != nullptr ? row.Title : ""),
                                OptionItems(row));
        break;
    case K::IntSpin: {
        auto* spin = new QSpinBox(page);
        spin->setRange(int(row.Minimum), int(row.Maximum));
        BeepOnRefusedKeys(spin);
        control = spin;
        break;
    }
    case K::RealSpin: control = RealSpin(page, row); break;
    case K::Edit:
    case K::Secret: {
        auto* edit = new QLineEdit(page);
        if (row.Kind == K::Secret) {
            edit->setEchoMode(QLineEdit::Password);
            // The limit equals the 32-byte key length the secret is padded to, and the row's own
            // MaxLength is not consulted.
            edit->setMaxLength(32);
        } else if (row.MaxLength > 0) {
            edit->setMaxLength(row.MaxLength);
        }
        control = edit;
        break;
    }
    case K::Memo: control = new QPlainTextEdit(page); break;
    case K::History: control = new THistoryComboFrame(page); break;
    case K::MultiLine: control = new TMultiLineComboFrame(page); break;
    case K::Folder: {
        auto* folder = new TFolderComboFrame(page);
        // Folder and colour frames carry their own label, so they take the whole row and return
        // before the common code below adds a caption.
        folder->Label()->setText(caption);
        layout->addRow(folder);
        return folder;
    }
    case K::Colour: {
        auto* colour = new TColourSelectorFrame(page);
        colour->Label()->setText(caption);
        layout->addRow(colour);
        return colour;
    }
    case K::DropDown: {
        auto* combo = new QComboBox(page);
        combo->addItems(OptionItems(row));
        // The caption is used up by the items, so the label comes from Title.
        layout->addRow(QString::fromUtf8(row.Title), combo);
        return combo;
    }
    }
    // A check box shows the caption itself and a radio group has its title, so neither gets a
    // label beside it.
    if (row.Kind == K::Check || row.Kind == K::Radios)
        layout->addRow(control);
    else
        layout->addRow(caption, control);
    return control;
}

// The pointer leads into FRows and should not be kept across a later AddRows.
const TOptionRow* TOptionBinder::Row(const QString& name) const
{
    const auto found = std::find_if(FRows.begin(), FRows.end(),
                                    [&](const TOptionRow& row) { return name == QLatin1String(row.Name); });
    return found == FRows.end() ? nullptr : &*found;
}

void TOptionBinder::Load(const TSettingTargets& targets)
{
    for (const TOptionRow& row : FRows) {
        // The history list is attached before the text is set below, so the frame already has its
        // list when ShowText runs.
        if (row.History != nullptr) {
            const QString history = QString::fromLatin1(row.History);
            QWidget* control = Control(QString::fromLatin1(row.Name));
            QStringList* list = targets.List(history);
            if (auto* combo = qobject_cast<THistoryComboFrame*>(control))
                combo->AttachHistory(list, HistoryMaximum(history));
            else if (auto* multi = qobject_cast<TMultiLineComboFrame*>(control))
                multi->AttachHistory(list, HistoryMaximum(history));
            else if (auto* folder = qobject_cast<TFolderComboFrame*>(control))
                folder->AttachHistory(list, HistoryMaximum(history));
        }
        const QVariant stored = targets.Value(QString::fromLatin1(row.Section), QString::fromLatin1(row.Key));
        SetControlValue(row, ShownValue(row, stored));
    }
}

// Writes straight into the settings, row by row in the order they were added. The unit function
// must give the unit the boxes show at this moment, or Celsius values are stored wrongly.
void TOptionBinder::Store(const TSettingTargets& targets) const
{
    for (const TOptionRow& row : FRows) {
        targets.SetValue(QString::fromLatin1(row.Section), QString::fromLatin1(row.Key),
                         StoredValue(row, ControlValue(row)));
    }
}

// Converts the numbers already in the boxes, so edits not yet stored survive a change of unit.
// Call it only when the unit really changes: a second call with the same argument would convert 68
// again, to 154.4.
void TOptionBinder::SwitchTemperatureUnit(bool toFahrenheit)
{
    for (const TOptionRow& row : FRows) {
        const bool temperature = (row.Flags & OptionFlag::Temperature) != 0;
        if (row.Kind != K::RealSpin || (!temperature && (row.Flags & OptionFlag::TemperatureDelta) == 0))
            continue;
        auto* spin = static_cast<TFSpinEdit*>(Control(QString::fromLatin1(row.Name)));
        const double shown = spin->GetValue();
        const double offset = temperature ? 32.0 : 0.0;
        // Readings carry the offset of 32 and differences do not: 20 becomes 68 for a reading and
        // 36 for a difference.
        spin->SetValue(float(toFahrenheit ? shown * 9.0 / 5.0 + offset : (shown - offset) * 5.0 / 9.0));
        // The step follows the unit: 0.1 degrees Celsius are 0.18 Fahrenheit, rounded to 0.2.
        spin->SetIncrement(toFahrenheit ? 0.2F : 0.1F);
    }
}

QVariant TOptionBinder::ShownValue(const TOptionRow& row, const QVariant& stored) const
{
    switch (row.Kind) {
    case K::Check: return stored.toBool();
    case K::Radios:
    case K::DropDown:
        if (row.Kind == K::DropDown && stored.typeId() == QMetaType::QString && row.Values == nullptr) {
            const int index = int(OptionItems(row).indexOf(stored.toString()));
            return index >= 0 ? index : row.DefaultIndex;
        }
        return ItemIndexOf(row, stored);
    case K::RealSpin: return ToShownTemperature(row, stored.toDouble(), FFahrenheit && FFahrenheit());
    case K::Secret: return ShownSecretText(stored.toString());
    default: return stored;
    }
}

// Reverses ShownValue for the kinds whose two forms differ; the others pass through, trimmed when
// the row asks for it.
QVariant TOptionBinder::StoredValue(const TOptionRow& row, const QVariant& shown) const
{
    switch (row.Kind) {
    case K::Radios:
    case K::DropDown: return ItemValue(row, shown.toInt());
    case K::RealSpin: return FromShownTemperature(row, shown.toDouble(), FFahrenheit && FFahrenheit());
    case K::Secret: return StoredSecretText(shown.toString());
    default:
        if ((row.Flags & OptionFlag::Trim) != 0)
            return shown.toString().trimmed();
        return shown;
    }
}

QVariant TOptionBinder::ControlValue(const TOptionRow& row) const
{
    QWidget* control = Control(QString::fromLatin1(row.Name));
    switch (row.Kind) {
    case K::Check: return static_cast<QCheckBox*>(control)->isChecked();
    case K::Radios: return CheckedRadio(control);
    case K::IntSpin: return static_cast<QSpinBox*>(control)->value();
    case K::RealSpin: return static_cast<TFSpinEdit*>(control)->GetExactValue();
    case K::Edit:
    case K::Secret: return static_cast<QLineEdit*>(control)->text();
    // One list entry per line, the reverse of the join in SetControlValue. An empty box gives a
    // list with one empty line, not an empty list.
    case K::Memo: return static_cast<QPlainTextEdit*>(control)->toPlainText().split(QLatin1Char('\n'));
    case K::History: return static_cast<THistoryComboFrame*>(control)->GetText();
    case K::MultiLine: return static_cast<TMultiLineComboFrame*>(control)->GetText();
    case K::Folder: return static_cast<TFolderComboFrame*>(control)->GetText();
    case K::Colour: return static_cast<TColourSelectorFrame*>(control)->GetColour();
    case K::DropDown: return static_cast<QComboBox*>(control)->currentIndex();
    }
    return {};
}

void TOptionBinder::SetControlValue(const TOptionRow& row, const QVariant& shown)
{
    QWidget* control = Control(QString::fromLatin1(row.Name));
    switch (row.Kind) {
    case K::Check: SetCheckedSilently(static_cast<QCheckBox*>(control), shown.toBool()); break;
    // The index is not clamped here: one outside the group leaves all buttons unchecked.
    case K::Radios: CheckRadio(control, shown.toInt()); break;
    case K::IntSpin: static_cast<QSpinBox*>(control)->setValue(shown.toInt()); break;
    case K::RealSpin: static_cast<TFSpinEdit*>(control)->SetValue(float(shown.toDouble())); break;
    case K::Edit:
    case K::Secret: static_cast<QLineEdit*>(control)->setText(shown.toString()); break;
    case K::Memo: static_cast<QPlainTextEdit*>(control)->setPlainText(shown.toStringList().join(QLatin1Char('\n'))); break;
    // Filling the dialog leaves the most-recent lists alone: only what the user does enters them.
    case K::History: static_cast<THistoryComboFrame*>(control)->ShowText(shown.toString()); break;
    case K::MultiLine:
        static_cast<TMultiLineComboFrame*>(control)->HistoryComboFrame1()->ShowText(shown.toString());
        break;
    case K::Folder: static_cast<TFolderComboFrame*>(control)->HistoryComboFrame1()->ShowText(shown.toString()); break;
    case K::Colour: static_cast<TColourSelectorFrame*>(control)->SetColour(shown.toInt()); break;
    case K::DropDown: SetComboIndexClamped(static_cast<QComboBox*>(control), shown.toInt()); break;
    }
}

} // namespace kvw
