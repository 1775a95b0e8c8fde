/*
 * Greys and enables controls, keeps combo indexes in range and converts stored colour numbers.
 * GreyingKindOf sorts a control by its Qt class, and SetControlEnabledGreyed acts on that kind,
 * calling itself for what ContentChildren finds in a container, so one call reaches a whole page.
 * Colours are written into each control's own palette, so a control stays greyed or normal until
 * the next call for it.
 */
#include "controls/ControlHelpers.h"

#include "foundation/StringUtilities.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace kvw {

namespace {

template <typename... Types>
bool IsAnyOf(const QWidget* control)
{
    return ((qobject_cast<const Types*>(control) != nullptr) || ...);
}

// The controls a container shows: a tab widget's pages, a scroll area's content, or the child
// widgets that are not windows of their own nor Qt's internal parts.
QList<QWidget*> ContentChildren(QWidget* container)
{
    // Tab pages and scrolled content sit below internal Qt widgets, not directly under the
    // container, so both are asked for through their own accessors. Tab pages that are not current
    // are included too.
    QList<QWidget*> result;
    if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        for (int i = 0; i < tabs->count(); ++i)
            result.append(tabs->widget(i));
        return result;
    }
    if (auto* area = qobject_cast<QScrollArea*>(container)) {
        if (area->widget() != nullptr)
            result.append(area->widget());
        return result;
    }
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && !child->objectName().startsWith(QLatin1String("qt_")))
            result.append(child);
    }
    return result;
}

void SetColours(QWidget* control, QPalette::ColorRole background, bool enabled)
{
    // The background comes from the application's palette, not the control's: after a greying the
    // control's own palette holds the grey face, and enabling could not get the normal one back.
    const QPalette standard = QApplication::palette();
    QPalette palette = control->palette();
    const QColor face = enabled ? standard.color(QPalette::Active, QPalette::Base)
                                : standard.color(QPalette::Active, QPalette::Button);
    const QColor text = enabled ? kEnabledTextColour : kGreyedTextColour;
    // All three groups get the same colours, so the look follows the `enabled` argument and not
    // the widget's focus or Qt's own disabled shades.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, background, face);
        palette.setColor(group, QPalette::Text, text);
    }
    control->setPalette(palette);
}

void SetTextColour(QWidget* control, bool enabled)
{
    QPalette palette = control->palette();
    const QColor text = enabled ? kEnabledTextColour : kGreyedTextColour;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, text);
    control->setPalette(palette);
}

void GreyCombo(QComboBox* combo, bool enabled)
{
    // Text left selected would keep its highlight in the greyed field. Only an editable combo has
    // a line edit.
    if (!enabled && combo->lineEdit() != nullptr)
        combo->lineEdit()->deselect();
    combo->setEnabled(enabled);
    SetColours(combo, QPalette::Base, enabled);
}

} // namespace

TGreyingKind GreyingKindOf(const QWidget* control)
{
    if (control == nullptr)
        return TGreyingKind::Other;
    // The order of the tests matters: labels, item views and text edits derive from QFrame, so
    // they must be recognised before the QFrame tests below would take them for containers.
    if (IsAnyOf<QAbstractButton, QLabel, QAbstractItemView, QAbstractSlider>(control))
        return TGreyingKind::EnabledOnly;
    if (IsAnyOf<QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox>(control))
        return TGreyingKind::Edit;
    if (IsAnyOf<QComboBox>(control))
        return TGreyingKind::Combo;
    // An exact class match: a plain QFrame is a panel, while a class derived from it falls through
    // to Container. Likewise only a plain QWidget counts as a container below; an unlisted class
    // derived directly from QWidget is Other, and its children are not visited.
    if (control->metaObject() == &QFrame::staticMetaObject)
        return TGreyingKind::Panel;
    if (control->metaObject() == &QWidget::staticMetaObject ||
        IsAnyOf<QGroupBox, QTabWidget, QStackedWidget, QFrame>(control))
        return TGreyingKind::Container;
    return TGreyingKind::Other;
}

void SetControlEnabledGreyed(QWidget* control, bool enabled)
{
    switch (GreyingKindOf(control)) {
    case TGreyingKind::EnabledOnly: control->setEnabled(enabled); break;
    case TGreyingKind::Edit:
        control->setEnabled(enabled);
        SetColours(control, QPalette::Base, enabled);
        break;
    case TGreyingKind::Combo: GreyCombo(static_cast<QComboBox*>(control), enabled); break;
    case TGreyingKind::Panel:
        // Only the palette changes here; the panel itself stays enabled, because disabling it
        // would disable every child with it.
        SetTextColour(control, enabled);
        [[fallthrough]];
    case TGreyingKind::Container:
        for (QWidget* child : ContentChildren(control))
            SetControlEnabledGreyed(child, enabled);
        break;
    case TGreyingKind::Other: break;
    }
}

void SetCheckedSilently(QAbstractButton* checkBox, bool checked)
{
    // Blocks every signal of the box, not just the toggle, until the function returns; whatever
    // depends on the state must be updated by the caller.
    const QSignalBlocker silent(checkBox);
    checkBox->setChecked(checked);
}

void SetComboIndexClamped(QComboBox* combo, int index)
{
    if (combo->count() == 0)
        return;
    // With 3 items, -1 selects item 0 and 7 selects item 2.
    combo->setCurrentIndex(std::clamp(index, 0, combo->count() - 1));
}

void SelectComboText(QComboBox* combo, const QString& text, int defaultIndex)
{
    if (combo->count() == 0)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    // Passed on unclamped, so a `defaultIndex` of -1 leaves nothing selected. Among items
    // differing only in case, the loop above takes the first.
    combo->setCurrentIndex(defaultIndex);
}

int GetComboIndexClamped(const QComboBox* combo)
{
    if (combo->count() == 0)
        return -1;
    return std::clamp(combo->currentIndex(), 0, combo->count() - 1);
}

QString ArrayToCommaText(const QStringList& texts)
{
    return TCommaTextStringList(texts).CommaText();
}

QColor ColourToQColor(std::int32_t colour)
{
    // Red is the lowest byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF. The top byte is
    // ignored.
    const auto value = static_cast<std::uint32_t>(colour);
    return {static_cast<int>(value & 0xFFU), static_cast<int>((value >> 8) & 0xFFU),
            static_cast<int>((value >> 16) & 0xFFU)};
}

std::int32_t QColorToColour(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    // Alpha is dropped and the top byte stays 0, so the result is never negative.
    return rgb.red() | rgb.green() << 8 | rgb.blue() << 16;
}

} // namespace kvw
