/*
 * Exercises the spin edits through key presses, the clipboard, focus events and buttons, and so
 * covers the joint between the widgets and their rules. Typed keys are filtered one by one with a
 * beep for a refusal, pasted text is not, and leaving the field corrects what the limits refuse.
 * Tests that depend on the decimal mark fix the locale before they create the edit. The scripted
 * presenter counts the beeps, so it is created before the keys are sent. The last test adds the
 * unit conversion of the temperature entry.
 */
#include "foundation/ScriptedPresenter.h"
#include "support/TestSupport.h"
#include "controls/SpinBoxKeys.h"
#include "controls/SpinEdits.h"
#include "controls/ValueEntryFrames.h"
#include "support/QStringPrinter.h"
#include "support/ScopedLocale.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Delivers the focus event straight to the edit, so it needs neither to be shown nor to hold the
// focus.
void LeaveByTab(QWidget* edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

TEST(FSpinEdit, RefusesLettersWithABeepAndTakesNumbers)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TScriptedPresenter presenter;
    TFSpinEdit edit;
    edit.clear();
    // The a and the b are refused, one beep each, and the keys around them still go in.
    QTest::keyClicks(&edit, QStringLiteral("1a2.b5"));
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    EXPECT_EQ(presenter.Beeps, 2);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("12."));
    // The unfinished "12." reads as 12, so a step up gives 13.00 in full format.
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), QStringLiteral("13.00"));
    QTest::keyClick(&edit, Qt::Key_Down);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.text(), QStringLiteral("11.00"));
}

// Under a decimal comma a point typed is a decimal mark too, never a group separator that would
// silently make 1.5 into 15; a second mark is refused with a beep.
TEST(FSpinEdit, TypesThePointAndTheLocaleSeparatorAsTheDecimalMark)
{
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* typed;
        const char* shown;
        double value;
        int beeps;
    };
    // The text keeps whichever mark was typed. In "1.5.2" the second point is refused with one
    // beep and the 2 still goes in, which leaves 1.52.
    const Case cases[] = {
        {"1.5", "1.5", 1.5, 0},     {"12.5", "12.5", 12.5, 0}, {"1,5", "1,5", 1.5, 0},
        {"-0.25", "-0.25", -0.25, 0}, {"1.5.2", "1.52", 1.52, 1}, {"1,5.2", "1,52", 1.52, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TScriptedPresenter presenter;
        TFSpinEdit edit;
        edit.SetMinValue(-1000);
        edit.SetMaxValue(1000);
        edit.clear();
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(presenter.Beeps, c.beeps);
        EXPECT_NEAR(edit.GetExactValue(), c.value, 1e-9);
        // Leaving must not read the text in a different way: a point taken as a group separator
        // would turn 1.5 into 15 here.
        LeaveByTab(&edit);
        EXPECT_NEAR(edit.GetExactValue(), c.value, 1e-9);
    }
    TFSpinEdit edit;
    edit.SetValue(2.25F);
    // A value set by the program is written with the locale's own mark, unlike a typed one.
    EXPECT_EQ(edit.text(), QStringLiteral("2,25"));
    EXPECT_FLOAT_EQ(edit.GetValue(), 2.25F);
    // A selected mark may be typed over.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("7.5"));
    EXPECT_FLOAT_EQ(edit.GetValue(), 7.5F);
}

// Under a decimal point a comma typed is no group separator either.
TEST(FSpinEdit, ReadsTheCommaUnderADecimalPointAsTheDecimalMark)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TScriptedPresenter presenter;
    TFSpinEdit edit;
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("1,5"));
    EXPECT_EQ(presenter.Beeps, 0);
    EXPECT_FLOAT_EQ(edit.GetValue(), 1.5F);
}

// A whole-number box cannot take a decimal or group mark; it refuses the key audibly, so that
// "1.5" reading 15 is never silent.
TEST(IntegerSpinBox, BeepsAtEveryKeyItRefuses)
{
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    TScriptedPresenter presenter;
    QSpinBox spin;
    spin.setRange(0, 9999);
    BeepOnRefusedKeys(&spin);
    // The starting value is selected so that the first digit replaces it instead of joining it.
    spin.selectAll();
    QTest::keyClicks(&spin, QStringLiteral("1.5"));
    EXPECT_EQ(presenter.Beeps, 1);
    // Both keys are refused, which brings the count from 1 to 3. The 0 typed after them is taken
    // silently and turns 15 into 150.
    QTest::keyClicks(&spin, QStringLiteral(",x"));
    EXPECT_EQ(presenter.Beeps, 3);
    QTest::keyClicks(&spin, QStringLiteral("0"));
    EXPECT_EQ(presenter.Beeps, 3);
    EXPECT_EQ(spin.value(), 150);
}

TEST(FSpinEdit, DisabledEditorRefusesTypingAndPastingButSteps)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TScriptedPresenter presenter;
    TFSpinEdit edit;
    edit.SetEditorEnabled(false);
    edit.SetValue(5);
    // Four attempts to change the text follow, by a digit, Backspace, Delete and a paste. All
    // leave 5.00 standing, but only two of them beep.
    QTest::keyClicks(&edit, QStringLiteral("7"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QApplication::clipboard()->setText(QStringLiteral("9"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("5.00"));
    EXPECT_EQ(presenter.Beeps, 2);
    // SetEditorEnabled(false) locks the text alone; the buttons still step.
    edit.Button()->UpButton()->click();
    EXPECT_EQ(edit.text(), QStringLiteral("6.00"));
}

TEST(FSpinEdit, PastedTextThatIsNoNumberReadsAsTheMinimumAndIsCorrectedOnExit)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TScriptedPresenter presenter;
    TFSpinEdit edit;
    edit.SetMinValue(-5);
    edit.SetMaxValue(50);
    edit.clear();
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    // A paste is not filtered like typed keys, so the letters stay visible. Until the field is
    // left, GetValue answers with the minimum and the text is not touched.
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
    EXPECT_FLOAT_EQ(edit.GetValue(), -5.0F);
    LeaveByTab(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("-5.00"));

    edit.setText(QStringLiteral("75"));
    LeaveByTab(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("50.00"));
    // Neither the paste nor the two corrections on leaving may beep.
    EXPECT_EQ(presenter.Beeps, 0);
}

// No limits are set here, so neither the large negative value nor the step up from it is pulled
// towards zero, and leaving finds nothing to correct.
TEST(FSpinEdit, WithoutLimitsNothingIsLimited)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TFSpinEdit edit;
    edit.SetValue(-1.0e6F);
    EXPECT_EQ(edit.text(), QStringLiteral("-1000000.00"));
    edit.UpClick();
    EXPECT_EQ(edit.text(), QStringLiteral("-999999.00"));
    LeaveByTab(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("-999999.00"));
}

TEST(FSpinEdit, ReadOnlyBeepsInsteadOfStepping)
{
    TScriptedPresenter presenter;
    TFSpinEdit edit;
    edit.setReadOnly(true);
    edit.UpClick();
    edit.DownClick();
    // The text an edit starts with is a bare 0; the two decimals come with the first value set or
    // stepped.
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    EXPECT_EQ(presenter.Beeps, 2);
}

TEST(FSpinEdit, KeepsItsMinimumHeightAndTheButtonAtTheRightEdge)
{
    TFSpinEdit edit;
    // Asks for far less height than the minimum, which has to win and must leave room for a line
    // of text.
    edit.resize(80, 5);
    edit.show();
    EXPECT_GE(edit.height(), edit.minimumHeight());
    EXPECT_GT(edit.minimumHeight(), edit.fontMetrics().height());
    EXPECT_LT(edit.Button()->geometry().right(), edit.width());
    // The 4 pixels allow for a frame between the button and the edge.
    EXPECT_GE(edit.Button()->geometry().left(), edit.width() - TSpinButton::kWidth - 4);
    edit.grab().save(kvw::test::ArtefactPath(QStringLiteral("controls-spin-edit.png")));
}

TEST(HexSpinEdit, TypedHexReadsAndStepsInUpperCase)
{
    TScriptedPresenter presenter;
    THexSpinEdit edit;
    EXPECT_EQ(edit.text(), QStringLiteral("0000"));
    edit.clear();
    // The g is refused, so three digits remain and read as 0xFFF. One more f makes 0xFFFF, and the
    // step up from there needs a fifth digit.
    QTest::keyClicks(&edit, QStringLiteral("fgff"));
    EXPECT_EQ(presenter.Beeps, 1);
    EXPECT_EQ(edit.GetValue(), 0xFFFU);
    QTest::keyClicks(&edit, QStringLiteral("f"));
    EXPECT_EQ(edit.GetValue(), 65535U);
    edit.UpClick();
    EXPECT_EQ(edit.text(), QStringLiteral("10000"));

    edit.SetValue(1);
    edit.SetIncrement(2);
    // Attached after SetValue, so it counts the two steps down alone. The first goes from 1 to 0,
    // as 1 - 2 stops there; the second finds 0 already shown and must not announce a change.
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    edit.DownClick();
    EXPECT_EQ(edit.text(), QStringLiteral("0000"));
    edit.DownClick();
    EXPECT_EQ(changes.count(), 1);
}

// The entry converts between the units while the program keeps talking Celsius: 20 shows as 20 * 9
// / 5 + 32 = 68 and reads back as 20. The step doubles from 0.1 to 0.2 with the Fahrenheit
// display.
TEST(TemperatureEntry, HoldsCelsiusWhileShowingFahrenheit)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TfrTemperatureEntry entry;
    QSignalSpy changes(&entry, &TfrTemperatureEntry::Changed);
    entry.SetCelsiusValue(20);
    EXPECT_EQ(entry.frRealValueEntry()->UnitsLabel()->text(), QStringLiteral("°C"));
    entry.SetFahrenheit(true);
    TFSpinEdit* spin = entry.frRealValueEntry()->ValueSpin();
    EXPECT_EQ(spin->text(), QStringLiteral("68.00"));
    EXPECT_EQ(entry.frRealValueEntry()->UnitsLabel()->text(), QStringLiteral("°F"));
    EXPECT_FLOAT_EQ(spin->Increment(), 0.2F);
    EXPECT_FLOAT_EQ(entry.GetCelsiusValue(), 20.0F);
    entry.SetCelsiusValue(8);
    EXPECT_EQ(spin->text(), QStringLiteral("46.40"));
    // Converting a second time would turn 46.40 into 115.52.
    entry.SetFahrenheit(true); // already shown: nothing converted
    EXPECT_EQ(spin->text(), QStringLiteral("46.40"));
    entry.SetFahrenheit(false);
    EXPECT_EQ(spin->text(), QStringLiteral("8.00"));
    EXPECT_FLOAT_EQ(spin->Increment(), 0.1F);
    EXPECT_EQ(changes.count(), 0); // the program's changes are silent

    // A click on the step counts as the user's change and is announced once: 8.00 + 0.1 gives 8.1.
    spin->UpClick();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FLOAT_EQ(entry.GetCelsiusValue(), 8.1F);
}

} // namespace
} // namespace kvw
