/*
 * Drives the non-modal progress indicator through the free functions that callers use, with a
 * recording window in place of a real one and a clock that the tests advance by hand. A report
 * shows or updates the window, and timer ticks then carry it through fading in, shown and fading
 * out until it hides. The tests read the outcome from the window's recorded fields. Time moves
 * only when a test changes the clock, so phases and opacity are exactly repeatable.
 */
#include "foundation/KV6ProgressIndication.h"
#include "foundation/ScriptedPresenter.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

class Progress : public ::testing::Test {
protected:
    void SetUp() override { SetProgressIndicator(&progress); }
    // The indicator is a member of the fixture and dies with it, so the global pointer has to be
    // cleared first.
    void TearDown() override { SetProgressIndicator(nullptr); }
    // Advances the injected clock, running the 30 ms timer on the way.
    void Run(uint32_t milliseconds)
    {
        // Time passes in whole ticks, so the span is rounded up to a multiple of 30: Run(2500)
        // makes 84 ticks, or 2520 ms. While the timer is stopped the clock still advances but no
        // tick is delivered.
        for (uint32_t t = 0; t < milliseconds; t += 30) {
            now += 30;
            if (window.TimerRunning) progress.Timer1Timer();
        }
    }
    TScriptedPresenter presenter;
    TRecordingProgressWindow& window = presenter.Progress;
    // Must stay declared before the indicator, whose clock lambda reads it.
    uint32_t now = 1000;
    TNonModalProgress progress{[this] { return now; }};
};

TEST_F(Progress, BarAndWidthRules)
{
    struct Case {
        const char* text;
        int64_t position;
        int64_t total;
        bool barVisible;
        int bar;
        int width;  // 6 px a character + 40 side label + 20
    } const cases[] = {
        {"Reading", 50, 200, true, 25, 300},
        {"Reading", 1, 3, true, 33, 300},
        {"Reading", 5, 0, false, 0, 300},
        {"Reading", 250, 200, true, 100, 300},
        {"Reading", -5, 200, true, 0, 300},
        {"A text of 48 characters for the progress label..", 0, 0, false, 0, 348},
        {"short again", 0, 0, false, 0, 348},
        {"A much longer text of more than ninety characters that would need a window wider than 600 px", 0, 0, false, 0, 600},
    };
    for (const Case& c : cases) {
        UpdateProgress(QString::fromLatin1(c.text), c.position, c.total);
        EXPECT_EQ(window.BarVisible, c.barVisible) << c.text << " " << c.position;
        if (c.barVisible) {
            EXPECT_EQ(window.BarPosition, c.bar) << c.position << "/" << c.total;
        }
        EXPECT_EQ(window.WindowWidth, c.width) << c.text;
        EXPECT_EQ(window.LabelText, QString::fromLatin1(c.text));
        EXPECT_FALSE(window.AbortVisible);
        EXPECT_EQ(window.Caption, QStringLiteral("Please wait ..."));
    }
    // All the updates reuse one window; it is shown once and not reopened for each report.
    EXPECT_EQ(window.Shows, 1);
}

TEST_F(Progress, SameTextIsNotLaidOutAgain)
{
    ShowProgress(QStringLiteral("Saving"));
    EXPECT_TRUE(window.AbortVisible);
    const int layouts = progress.TextLayouts();
    // Moves the clock on, so the unchanged count is due to the equal text and not to both reports
    // falling in the same instant.
    now += 100;
    ShowProgress(QStringLiteral("Saving"));
    EXPECT_EQ(progress.TextLayouts(), layouts);
    ShowProgress(QStringLiteral("Saving file 2"));
    EXPECT_EQ(progress.TextLayouts(), layouts + 1);
}

TEST_F(Progress, AbortIsReportedOnceAndTurnsTheTextRed)
{
    bool aborted = false;
    UpdateProgressWithAbort(QStringLiteral("Reading"), 1, 10, aborted);
    EXPECT_FALSE(aborted);
    EXPECT_TRUE(window.AbortVisible);
    // A click is only remembered. The next tick colours the text, and the next report with an
    // abort flag hands the request to the caller and uses it up.
    progress.AbortSpeedButtonClick();
    Run(30);
    EXPECT_TRUE(window.TextRed);
    UpdateProgressWithAbort(QStringLiteral("Reading"), 2, 10, aborted);
    EXPECT_TRUE(aborted);
    // Cleared by hand to see whether the third report sets it again; it must not, and the
    // following tick takes the red away.
    aborted = false;
    UpdateProgressWithAbort(QStringLiteral("Reading"), 3, 10, aborted);
    EXPECT_FALSE(aborted);
    Run(30);
    EXPECT_FALSE(window.TextRed);
}

TEST_F(Progress, FadesInStaysWhileReportedFadesOutAndEnablesTheMainWindow)
{
    ShowProgress(QStringLiteral("Working"));
    EXPECT_EQ(progress.Phase(), TNonModalProgress::FadingIn);
    EXPECT_EQ(window.Alpha, 128);
    Run(510);
    EXPECT_EQ(progress.Phase(), TNonModalProgress::FadingIn);
    // Opacity climbs from 128 by 127 over 1000 ms, so 510 ms give 128 + 64 = 192. The tolerance of
    // 4 covers about one tick of 30 ms.
    EXPECT_NEAR(window.Alpha, 128 + 127 * 510 / 1000, 4);
    Run(510);
    EXPECT_EQ(progress.Phase(), TNonModalProgress::Shown);
    ShowProgress(QStringLiteral("Working"));
    for (int i = 0; i < 5; ++i) {  // reports 2.5 s apart keep it shown
        Run(2500);
        ShowProgress(QStringLiteral("Working"));
        EXPECT_EQ(progress.Phase(), TNonModalProgress::Shown);
        EXPECT_EQ(window.Alpha, 255);
    }
    // Without a report for 3030 ms the fade-out begins, whereas the gaps of 2520 ms above did not
    // start it.
    Run(3030);
    EXPECT_EQ(progress.Phase(), TNonModalProgress::FadingOut);
    ShowProgress(QStringLiteral("Working"));  // a report does not stop a fade-out
    Run(480);
    EXPECT_EQ(progress.Phase(), TNonModalProgress::FadingOut);
    EXPECT_LT(window.Alpha, 255);
    EXPECT_TRUE(window.Visible);
    // Disabled on purpose, so that finding it enabled afterwards proves that the end of the
    // fade-out did it.
    window.MainWindowEnabled = false;
    Run(600);
    EXPECT_FALSE(window.Visible);
    EXPECT_FALSE(window.TimerRunning);
    EXPECT_FALSE(IsProgressVisible());
    EXPECT_TRUE(window.MainWindowEnabled);

    progress.FadeInTime = 0;  // shown at full opacity straight away
    ShowProgress(QStringLiteral("Again"));
    EXPECT_EQ(progress.Phase(), TNonModalProgress::Shown);
    EXPECT_EQ(window.Alpha, 255);
    EXPECT_EQ(window.WindowWidth, 300);
    window.MainWindowEnabled = false;
    // Hides at once: no ticks are run between this call and the checks.
    HideProgress(QStringLiteral("Caller"));
    EXPECT_FALSE(window.Visible);
    EXPECT_TRUE(window.MainWindowEnabled);
}

TEST_F(Progress, WithoutAWindowNothingIsShown)
{
    // With no window to show, reports and the final hide must pass without effect, and the abort
    // flag stays false.
    presenter.HasProgressWindow = false;
    bool aborted = false;
    UpdateProgressWithAbort(QStringLiteral("Headless"), 1, 2, aborted);
    EXPECT_FALSE(IsProgressVisible());
    EXPECT_FALSE(aborted);
    HideProgressNow();
}

}  // namespace
}  // namespace kvw
