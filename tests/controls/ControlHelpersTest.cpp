/*
 * Runs the greying, combo, check box, comma text and colour number helpers against real Qt
 * widgets. TPage nests controls at several depths inside a tab widget, so a single
 * SetControlEnabledGreyed call on the outermost widget shows how far greying travels and which
 * widgets it passes through without disabling them. The expected colours are taken before that
 * call, so they can't be affected by it. The other tests need no page and keep their widgets on
 * the stack.
 */
#include "controls/ControlHelpers.h"
#include "support/TestSupport.h"
#include "controls/SpinEdits.h"
#include "controls/ValueEntryFrames.h"
#include "support/QStringPrinter.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Names the Disabled group outright, so the answer doesn't depend on whether the control is
// disabled at that moment.
QColor BackgroundOf(const QWidget* control)
{
    return control->palette().color(QPalette::Disabled, QPalette::Base);
}

// A tab sheet with a check box, an edit inside a group box, a combo, a spin edit and a temperature
// entry on a panel.
struct TPage
{
    // The edit starts without a parent and gets the group box as its parent when the group's
    // layout takes it in. The sheet passes to tabs with addTab.
    TPage()
    {
        auto* layout = new QVBoxLayout(sheet);
        layout->addWidget(check);
        auto* group = new QGroupBox(QStringLiteral("Group"), sheet);
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->addWidget(edit);
        layout->addWidget(group);
        layout->addWidget(combo);
        layout->addWidget(panel);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->addWidget(spin);
        panelLayout->addWidget(temperature);
        tabs.addTab(sheet, QStringLiteral("Page"));
        tabs.addTab(new QWidget, QStringLiteral("Other"));
        // Only an editable combo has a line edit; without this, lineEdit() would return null where
        // the test selects its text.
        combo->setEditable(true);
        combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
    }

    // Destroying tabs deletes its pages and the controls on them, so the raw pointers below own
    // nothing. Initialisers run in declaration order: sheet must stay ahead of check, combo and
    // panel, and panel ahead of spin and temperature, because it is passed to them as parent.
    QTabWidget tabs;
    QWidget* sheet = new QWidget;
    QCheckBox* check = new QCheckBox(QStringLiteral("Check"), sheet);
    QLineEdit* edit = new QLineEdit(QStringLiteral("text"));
    QComboBox* combo = new QComboBox(sheet);
    QFrame* panel = new QFrame(sheet);
    QSpinBox* spin = new QSpinBox(panel);
    TfrTemperatureEntry* temperature = new TfrTemperatureEntry(panel);
};

TEST(SetControlEnabledGreyed, GreysEachControlOfAPageWhileThePageStaysSelectable)
{
    TPage page;
    page.tabs.resize(300, 300);
    page.tabs.show();
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor checkText = page.check->palette().color(QPalette::Active, QPalette::WindowText);
    // Makes a selection first, so that the later check shows greying clears it.
    page.combo->lineEdit()->selectAll();

    SetControlEnabledGreyed(&page.tabs, false);
    EXPECT_TRUE(page.tabs.isEnabled());
    EXPECT_TRUE(page.sheet->isEnabled());
    EXPECT_TRUE(page.tabs.isTabEnabled(0));
    EXPECT_FALSE(page.check->isEnabled());
    EXPECT_EQ(page.check->palette().color(QPalette::Active, QPalette::WindowText), checkText);
    // The list type is spelt out because the pointers have different classes. The last one is the
    // spin edit two levels inside the temperature entry.
    for (QWidget* greyed : std::initializer_list<QWidget*>{page.edit, page.combo, page.spin,
                                                           page.temperature->frRealValueEntry()->ValueSpin()}) {
        EXPECT_FALSE(greyed->isEnabled()) << greyed->metaObject()->className();
        EXPECT_EQ(BackgroundOf(greyed), face) << greyed->metaObject()->className();
        EXPECT_EQ(greyed->palette().color(QPalette::Disabled, QPalette::Text), kGreyedTextColour);
    }
    EXPECT_FALSE(page.combo->lineEdit()->hasSelectedText());
    EXPECT_EQ(page.panel->palette().color(QPalette::WindowText), kGreyedTextColour);
    EXPECT_TRUE(page.temperature->isEnabled());

    // Enabling one control must leave its neighbours greyed, which the spin box shows below.
    SetControlEnabledGreyed(page.edit, true);
    EXPECT_TRUE(page.edit->isEnabled());
    EXPECT_EQ(page.edit->palette().color(QPalette::Active, QPalette::Base), window);
    EXPECT_EQ(page.edit->palette().color(QPalette::Active, QPalette::Text), kEnabledTextColour);
    EXPECT_FALSE(page.spin->isEnabled());
    const QImage grab = page.tabs.grab().toImage();
    grab.save(kvw::test::ArtefactPath(QStringLiteral("controls-greyed-page.png")));
}

TEST(GreyingKindOf, TellsControlsByKind)
{
    TFSpinEdit spinEdit;
    QLabel label;
    QFrame panel;
    QGroupBox group;
    TfrRealValueEntry frame;
    QComboBox combo;
    EXPECT_EQ(GreyingKindOf(&spinEdit), TGreyingKind::Edit);
    // QLabel derives from QFrame, so GreyingKindOf has to tell it apart from a plain frame or it
    // would count as a Panel.
    EXPECT_EQ(GreyingKindOf(&label), TGreyingKind::EnabledOnly);
    EXPECT_EQ(GreyingKindOf(&panel), TGreyingKind::Panel);
    EXPECT_EQ(GreyingKindOf(&group), TGreyingKind::Container);
    EXPECT_EQ(GreyingKindOf(&frame), TGreyingKind::Container);
    EXPECT_EQ(GreyingKindOf(&combo), TGreyingKind::Combo);
    EXPECT_EQ(GreyingKindOf(spinEdit.Button()), TGreyingKind::Other);
}

TEST(ComboHelpers, IndexesAreClampedAndTextsFoundIgnoringCase)
{
    QComboBox combo;
    // An empty combo has no index to clamp to, so asking for 3 leaves -1.
    SetComboIndexClamped(&combo, 3);
    EXPECT_EQ(GetComboIndexClamped(&combo), -1);
    combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    const struct
    {
        int index;
        int selected;
    } cases[] = {{-4, 0}, {1, 1}, {9, 2}};
    for (const auto& c : cases) {
        SetComboIndexClamped(&combo, c.index);
        EXPECT_EQ(combo.currentIndex(), c.selected) << c.index;
    }
    combo.setCurrentIndex(-1);
    EXPECT_EQ(GetComboIndexClamped(&combo), 0);
    // The last argument is the index taken when no text matches. A missed match would show as 0
    // here, while Delta below ends on 2 through it.
    SelectComboText(&combo, QStringLiteral("bETA"), 0);
    EXPECT_EQ(combo.currentIndex(), 1);
    SelectComboText(&combo, QStringLiteral("Delta"), 2);
    EXPECT_EQ(combo.currentIndex(), 2);
}

TEST(ControlHelpers, SilentCheckCommaTextAndColourNumbers)
{
    QCheckBox box;
    QSignalSpy clicks(&box, &QCheckBox::toggled);
    SetCheckedSilently(&box, true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(clicks.count(), 0);

    // An entry with a blank or a quote is put in quotes and an inner quote is doubled; the plain c
    // stays bare.
    EXPECT_EQ(ArrayToCommaText({QStringLiteral("a b"), QStringLiteral("c"), QStringLiteral("d\"e")}),
              QStringLiteral("\"a b\",c,\"d\"\"e\""));

    EXPECT_EQ(ColourToQColor(0x0000FF), QColor(255, 0, 0));
    // Red sits in the low byte and blue in the high one, so 0x008080 has red 0x80, green 0x80 and
    // no blue.
    EXPECT_EQ(ColourToQColor(0x008080), QColor(0x80, 0x80, 0));
    EXPECT_EQ(QColorToColour(QColor(0x12, 0x34, 0x56)), 0x563412);
}

} // namespace
} // namespace kvw
