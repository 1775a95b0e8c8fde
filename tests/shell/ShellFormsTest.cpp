/*
 * Exercises the progress bar arithmetic, the wait for worker threads at shutdown and the opening
 * of help pages. The wait is checked first as a plain decision on four inputs, then through the
 * dialog with probes and a clock supplied by the test, so a time-out costs no real minute. Probes
 * and help options outlive a single test, so both fixtures reset them in TearDown.
 */
#include "shell/HtmlHelp.h"
#include "shell/ProgressPanel.h"
#include "shell/ShellHelpers.h"
#include "shell/WaitForWorkerThreadsDialog.h"

#include "foundation/ProgramFolders.h"

#include "support/QStringPrinter.h"
#include "UrlCatcher.h"
#include "support/TestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(ProgressPanel, BarWidthRoundsHalvesToEvenAndStaysInThePanel)
{
    struct Case {
        int32_t position;
        int32_t maximum;
        int width;
        int bar;
    };
    // A maximum of 0 must give an empty bar without a division. 150 of 100 stops at the full width
    // 200, and -5 at 0. In the last row 2147483647 times 300 does not fit in 32 bits, so the
    // product needs a wider type.
    const Case cases[] = {
        {0, 0, 200, 0},    {50, 100, 200, 100}, {1, 8, 20, 2},  // 2.5 -> 2
        {3, 8, 20, 8},     // 7.5 -> 8
        {150, 100, 200, 200}, {-5, 100, 200, 0}, {2147483647, 2147483647, 300, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressBarWidth(c.position, c.maximum, c.width), c.bar) << c.position << "/" << c.maximum;
    TProgressPanel panel;
    EXPECT_EQ(panel.BackgroundColour, QColor(250, 250, 210));
    EXPECT_EQ(panel.BarColour, QColor(100, 149, 237));
    EXPECT_EQ(panel.TextColour, QColor(0, 0, 128));
}

TEST(WaitForThreads, DecisionOfEachPoll)
{
    struct Case {
        bool close;
        bool cancel;
        qint64 elapsed;
        int running;
        TWaitDecision decision;
    };
    // The limit itself still waits: 60000 keeps waiting and 60001 proceeds with a thread running.
    // When close and cancel are both set, close wins.
    const Case cases[] = {
        {false, false, 10, 2, TWaitDecision::KeepWaiting},
        {false, false, 60000, 1, TWaitDecision::KeepWaiting},
        {false, false, 60001, 1, TWaitDecision::Proceed},
        {false, false, 10, 0, TWaitDecision::Proceed},
        {true, false, 10, 3, TWaitDecision::Proceed},
        {false, true, 10, 3, TWaitDecision::Cancel},
        {true, true, 10, 3, TWaitDecision::Proceed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaitForThreadsStep(c.close, c.cancel, c.elapsed, c.running), c.decision) << c.elapsed;
}

class WaitForThreadsDialogTest : public testing::Test {
protected:
    // Probes capture the fixture and would dangle if they stayed installed after it.
    void TearDown() override { SetWorkerThreadProbes({}); }
    bool Smtp = true;
    qint64 Elapsed = 0;
};

TEST_F(WaitForThreadsDialogTest, NoThreadNoDialog)
{
    SetWorkerThreadProbes({});
    TWaitForWorkerThreadsDialog dialog;
    // Fires only if an event loop runs, that is, if the dialog was opened after all. The reject
    // then ends it, so the test fails instead of hanging.
    QTimer::singleShot(0, &dialog, [&] { ADD_FAILURE() << "the dialog was shown"; dialog.reject(); });
    EXPECT_TRUE(WaitForWorkerThreads(dialog));
}

TEST_F(WaitForThreadsDialogTest, ClosesByItselfWhenTheThreadEnds)
{
    // The fourth probe still reports 4 when the wait ends: it has a counter but does not hold up
    // the shutdown.
    SetWorkerThreadProbes({[this] { return Smtp; }, {}, {}, [] { return 4; }});
    TWaitForWorkerThreadsDialog dialog;
    dialog.SetElapsedClock([this] { return Elapsed += 10; });
    QString counters;
    QTimer::singleShot(50, &dialog, [&] {
        counters = dialog.CounterText(0) + dialog.CounterText(3);
        Smtp = false;  // the thread's completion handler ran
    });
    EXPECT_TRUE(WaitForWorkerThreads(dialog));
    // The running first thread counts as 1 and the fourth counter shows 4, joined as text.
    EXPECT_EQ(counters, QStringLiteral("14"));
    EXPECT_LT(Elapsed, kWaitForThreadsTimeoutMs);
}

TEST_F(WaitForThreadsDialogTest, NeverEndingThreadLetsTheShutdownGoOnAfterTheTimeOut)
{
    SetWorkerThreadProbes({[] { return true; }, {}, {}, {}});
    TWaitForWorkerThreadsDialog dialog;
    // Time moves with the readings, not the wall clock: the ninth gives 63000, the first above
    // 60000.
    dialog.SetElapsedClock([this] { return Elapsed += 7000; });
    EXPECT_TRUE(WaitForWorkerThreads(dialog));
    EXPECT_GT(Elapsed, kWaitForThreadsTimeoutMs);
}

TEST_F(WaitForThreadsDialogTest, CancelKeepsTheProgramRunning)
{
    SetWorkerThreadProbes({{}, [] { return true; }, {}, {}});
    TWaitForWorkerThreadsDialog dialog;
    // The clock stands still, so the time-out cannot end the wait before the button does.
    dialog.SetElapsedClock([] { return qint64(0); });
    QTimer::singleShot(30, &dialog, [&] { dialog.PressCancel(); });
    EXPECT_FALSE(WaitForWorkerThreads(dialog));
}

class HtmlHelpTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
    }
    void TearDown() override
    {
        UnloadHtmlHelp();
        ProgramFolderOptions() = {};
    }

    QTemporaryDir Dir;
    TUrlCatcher Catcher;
    // Refers into Catcher, which must therefore be declared first.
    QList<QUrl>& Opened = Catcher.Opened;
};

TEST_F(HtmlHelpTest, MissingHelpDoesNothing)
{
    ProgramFolderOptions().CHMHelpFileName = Dir.filePath(QStringLiteral("KVW_EN.help"));
    EXPECT_FALSE(LoadHtmlHelp());
    EXPECT_EQ(HtmlHelpShowContents(), 0);
    EXPECT_EQ(HtmlHelpShowContext(1355), 0);
    EXPECT_EQ(HtmlHelpKeywordLookup(QStringLiteral("logger")), 0);
    EXPECT_EQ(HtmlHelpShowSearch(), 0);
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(HtmlHelpTest, PagesByContextKeywordAndContents)
{
    const QDir help(Dir.filePath(QStringLiteral("KVW_EN.help")));
    ASSERT_TRUE(QDir().mkpath(help.path()));
    for (const char* page : {"index.html", "search.html", "keywords.html", "reports.html"})
        test::WriteFileBytes(help.filePath(QString::fromUtf8(page)), "<html/>");
    // Only 1355 leads to a page that was written, and 9 has no entry at all.
    test::WriteFileBytes(help.filePath(QStringLiteral("context.map")),
                         "1355=reports.html\n1356=missing.html\n1357=../outside.html\n");
    ProgramFolderOptions().CHMHelpFileName = help.path();
    ASSERT_TRUE(LoadHtmlHelp());
    EXPECT_EQ(HtmlHelpShowContext(1355), 1);
    EXPECT_EQ(HtmlHelpShowContext(1356), 0);
    EXPECT_EQ(HtmlHelpShowContext(1357), 0);
    EXPECT_EQ(HtmlHelpShowContext(9), 0);
    EXPECT_EQ(HtmlHelpShowContents(), 1);
    EXPECT_EQ(HtmlHelpKeywordLookup(QStringLiteral("battery")), 1);
    EXPECT_EQ(HtmlHelpShowSearch(), 1);
    // The context calls that returned 0 opened nothing, so the four successes are the whole list,
    // in call order.
    ASSERT_EQ(Opened.size(), 4);
    EXPECT_EQ(Opened[0].fileName(), QStringLiteral("reports.html"));
    EXPECT_EQ(Opened[1].fileName(), QStringLiteral("index.html"));
    EXPECT_EQ(Opened[2].fragment(), QStringLiteral("battery"));
    EXPECT_EQ(Opened[3].fileName(), QStringLiteral("search.html"));
}

}  // namespace
}  // namespace kvw

