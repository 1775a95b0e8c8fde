/*
 * Gives the options pages their common behaviour: a form layout, a binder that moves values
 * between controls and settings, and helpers that find controls by object name. Load and Store
 * pass the settings targets on to the binder, while RulesFollow ties controls to UpdateEnables so
 * that the enable rules run again after a change. Font buttons bypass the binder and write to
 * their font directly.
 */
#include "shell/options/OptionsPage.h"

#include "loggermodel/Kwformat.h"
#include "settings/SettingsDefaults.h"
#include "controls/ColourSelectorFrame.h"
#include "controls/ControlHelpers.h"
#include "controls/HistoryComboFrame.h"
#include "controls/SpinEdits.h"
#include "shell/HtmlHelp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace kvw {

namespace {
constexpr int kFontDialogHelpContext = 40015;
}

// The binder keeps a reference to the dialog and asks it for the unit at each use, so the dialog
// must outlive the page. The object name set here is the one Toptions_form::Page searches for.
TOptionsPage::TOptionsPage(IOptionsDialog& dialog, QWidget* parent, const char* name, const char* caption,
                           int helpContext)
    : QFrame(parent), FDialog(dialog), FCaption(QString::fromUtf8(caption)), FHelpContext(helpContext),
      FLayout(new QFormLayout(this)), FBinder([&dialog] { return dialog.UnitsFahrenheit(); })
{
    setObjectName(QString::fromLatin1(name));
    FLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
}

void TOptionsPage::Load(const TSettingTargets& targets)
{
    FBinder.Load(targets);
}

void TOptionsPage::Store(const TSettingTargets& targets)
{
    FBinder.Store(targets);
}

// A name without a matching button counts as not checked.
bool TOptionsPage::Checked(const char* name) const
{
    const auto* button = Get<QAbstractButton>(name);
    return button != nullptr && button->isChecked();
}

void TOptionsPage::Grey(const char* name, bool enabled) const
{
    SetControlEnabledGreyed(Get(name), enabled);
}

// Gives the captions a common minimum width so that the selectors beside them line up. With width
// hints of 40, 65 and 52, all three get 65. Frames with an empty caption neither count nor change.
void TOptionsPage::AlignColourCaptions()
{
    QList<QLabel*> captions;
    int width = 0;
    for (const TColourSelectorFrame* frame : findChildren<TColourSelectorFrame*>()) {
        if (frame->Label()->text().isEmpty())
            continue;
        captions << frame->Label();
        width = std::max(width, frame->Label()->sizeHint().width());
    }
    for (QLabel* caption : captions)
        caption->setMinimumWidth(width);
}

// Sample kinds run from 1 to 3 and the panels from 0 to 2, so kind 1 fills Panels[0]. All three
// labels must exist on the page, as the lookups are not tested.
void TOptionsPage::ShowValueSamples(const TValueFormatControls& c) const
{
    for (int kind = 1; kind <= 3; ++kind)
        Get<QLabel>(c.Panels[kind - 1])
            ->setText(SampleValuesText(kind, Checked(c.Units), Checked(c.Degrees), Checked(c.Parentheses),
                                       Checked(c.Comma), 50, 12.34));
}

// The button keeps a reference to the font, which must outlive the page. Accepting the font dialog
// changes that font at once, without waiting for Store; cancelling leaves it untouched.
void TOptionsPage::AddFontButton(const char* name, SettingsFont& font)
{
    auto* button = new QPushButton(QStringLiteral("Font"), this);
    button->setObjectName(QString::fromLatin1(name));
    Layout()->addRow(button);
    connect(button, &QPushButton::clicked, this, [this, &font] {
        QFontDialog dialog(QFont(font.Name, font.Size), window());
        dialog.setObjectName(QStringLiteral("Font_Dialog"));
        // The Help button is added to the button box of Qt's own dialog, which a native font
        // dialog would not show.
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
            buttons->addButton(QDialogButtonBox::Help);
            connect(buttons, &QDialogButtonBox::helpRequested, &dialog,
                    [] { RequestHelpContext(kFontDialogHelpContext); });
        }
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Only family and point size are kept; other choices, such as bold, are dropped.
        font.Name = dialog.selectedFont().family();
        font.Size = dialog.selectedFont().pointSize();
    });
}

// The named controls must already exist, and names of other control types are passed over. In a
// radio group every button is connected, so moving from one item to another toggles two buttons
// and runs the rules twice; UpdateEnables must bear repeated runs.
void TOptionsPage::RulesFollow(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        QWidget* control = Get(name);
        const auto rerun = [this] { UpdateEnables(); };
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            connect(button, &QAbstractButton::toggled, this, rerun);
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            for (QAbstractButton* item : group->findChildren<QAbstractButton*>())
                connect(item, &QAbstractButton::toggled, this, rerun);
        } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            connect(spin, &QSpinBox::valueChanged, this, rerun);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            connect(combo, &QComboBox::currentIndexChanged, this, rerun);
        }
    }
}

} // namespace kvw
