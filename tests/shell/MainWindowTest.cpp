// The real main window, set up as the program sets it up, driven as a user would: its panels and
// notices, the information pane, the guards, the close and the ordered shutdown.

#include "shell/ApplicationForms.h"
#include "shell/EventLogFileDisplay.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWApplicationEvents.h"
#include "shell/KVWDebugPage.h"
#include "shell/KVWInfoPane.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainStatusBar.h"
#include "shell/KVWMainWindowSetUp.h"
#include "shell/KVWQueueStartup.h"
#include "shell/KVWToolbarPopup.h"
#include "shell/KVWToolbars.h"
#include "shell/ShellHelpers.h"
#include "shell/TerminationSignals.h"

#include "distribution/InternetConnection.h"
#include "distribution/QueuedSMTPEmailJobsDisplayFrame.h"
#include "distribution/SMTPEmailQueue.h"
#include "distribution/ThreadedSMTPEmail.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/ProgramFolders.h"
#include "foundation/TimingUtilities.h"
#include "foundation/kwmessage.h"
#include "foundation/ui/QtUserInterfacePresenter.h"
#include "foundation/ui/kwmsgdlg.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include "support/Deadline.h"
#include "support/MessageAnswers.h"
#include "support/QStringPrinter.h"
#include "UrlCatcher.h"
#include "distribution/LocalServer.h"
#include "support/TestSupport.h"
#include "support/TestPaths.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTableView>
#include <QToolBar>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <deque>
#include <memory>
#include <mutex>

namespace kvw {
namespace {

// An upper limit only: a wait ends as soon as its condition holds.
constexpr int kWaitMs = 30000;

// Passes event handling to the polling, so that timers and results posted from other threads can
// arrive while the test waits.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = kWaitMs)
{
    return test::HoldsWithin(done, std::chrono::milliseconds(milliseconds), test::HandleEvents);
}

// Runs the main window with the Qt presenter. Unlike a plain fixture it can end the program and
// start it again within one test, which is how a restart is played through.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Data.isValid());
        // Set before the queue file's name is asked for, so that a path under the user's data home
        // falls in this test's temporary folder.
        qputenv("XDG_DATA_HOME", Data.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(GetEmailQueueFileName()).path()));
        SetUserInterfacePresenter(&Presenter);
        // Dialogs are answered by the test's queue of answers: the first button of its list.
        Presenter.SetFormShownHook(test::AnswerInTurn(Shown, Answers, [this](TMessageForm& form) {
            // The flag is read each time a dialog is shown, so a test can set it between two
            // dialogs.
            if (TickBox && form.CheckBox())
                form.CheckBox()->setChecked(true);
        }));
        NewProgram();
    }
    void TearDown() override
    {
        // The program ends first, while the presenter, the connection provider and the settings it
        // may still use are in place. Only then is the process-wide state cleared for the next
        // test.
        EndProgram();
        SetUserInterfacePresenter(nullptr);
        SetInternetConnectionProvider({});
        SMTPEmailJobQueue().DeleteAllJobs();
        GlobalSettings() = {};
        GlobalProgramState() = {};
        SetKioskMode(false);
        qunsetenv("XDG_DATA_HOME");
    }

    // A run of the program's main window, as far as the tests need one.
    void NewProgram()
    {
        // The presenter must already be installed, since the forms are created with its progress
        // form.
        Forms = std::make_unique<TApplicationForms>();
        CreateApplicationForms(*Forms, Presenter.ProgressForm());
        SetUpMainWindow(*Forms, &Presenter);
    }
    // May be called twice: a test that plays a restart calls it itself and TearDown calls it
    // again. Without forms, as after a failed SetUp, it does nothing.
    void EndProgram()
    {
        if (!Forms)
            return;
        // The sending thread is stopped before the window is taken down and the forms are
        // destroyed, so that it does not outlive them.
        StopSMTPEmailThread(kWaitMs);
        TearDownMainWindow(&Presenter);
        Forms.reset();
    }
    TKVMainForm& Form() { return *Forms->MainForm; }
    // Calls the timer's handler directly instead of waiting for the timer. Ten ticks make one
    // second of dispatch time, so 30 ticks stand for three seconds and take next to no real time.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Form().DispatchTimerTick();
    }
    // Renders the panel and reads one pixel near its right edge at half height, away from the
    // notice text that starts at the left.
    QColor InformationPanelColour()
    {
        QWidget* panel = Form().StatusPanels().Panel(TKVMainStatusBar::kInformationPanel);
        return panel->grab().toImage().pixelColor(panel->width() - 3, panel->height() / 2);
    }

    QTemporaryDir Data;
    TQtUserInterfacePresenter Presenter;
    std::unique_ptr<TApplicationForms> Forms;
    // The answers for coming dialogs, and below them the texts of those already shown. The hook
    // set in SetUp refers to both, so a test fills the answers just before the step that asks.
    std::deque<TMsgDlgBtn> Answers;
    QStringList Shown;
    bool TickBox = false;
};

TEST_F(MainWindowTest, AfterStartItShowsItsPanelsAndMenusAndAPictureOfItIsKept)
{
    GlobalProgramState().WorkingCOMPort = 7;
    Form().UpdateCOMPortPanel();
    Form().show();
    // The window has to be on screen before its panels are measured and its picture is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    TKVMainStatusBar& bar = Form().StatusPanels();
    EXPECT_EQ(bar.PanelText(0), QStringLiteral("6.1"));
    EXPECT_EQ(bar.PanelWidth(0), 48);
    EXPECT_EQ(bar.PanelText(5), QStringLiteral("COM7 (no device)"));
    EXPECT_EQ(bar.height(), 19);
    QStringList menus;
    // Menus can be present in the bar but hidden, so only the visible ones are gathered.
    for (const QAction* menu : Form().Actions().MenuBar()->actions()) {
        if (menu->isVisible())
            menus << menu->text();
    }
    for (const char* menu : {"&File", "&View", "&Help"})
        EXPECT_TRUE(menus.contains(QString::fromLatin1(menu))) << menu;

    Form().UpdateGraphMouseCursorDateTimePanel(QStringLiteral("Mon 1 Jan 2024 12:00:00"));
    EXPECT_GE(bar.PanelWidth(1), 100);
    Form().UpdateGraphMouseCursorSamplePanel(QStringLiteral("17"));
    EXPECT_EQ(bar.PanelText(4), QStringLiteral("17"));
    // Clearing empties both mouse panels, the date and time in panel 1 and the sample in panel 4.
    Form().ClearGraphMouseCursorInfo();
    EXPECT_TRUE(bar.PanelText(1).isEmpty());
    EXPECT_TRUE(bar.PanelText(4).isEmpty());

    const QImage shot = Form().grab().toImage();
    shot.save(kvw::test::ArtefactPath(QStringLiteral("main-window.png")));
    // The wallpaper's cream shows in the middle of the empty data-window area.
    const QPoint inArea = Form().MDIArea()->mapTo(&Form(), QPoint(20, Form().MDIArea()->height() / 3));
    EXPECT_EQ(shot.pixelColor(inArea), QColor(255, 251, 240));
}

TEST_F(MainWindowTest, AnInformationNoticeStaysThreeToFourSecondsOfDispatchTicks)
{
    // An empty dispatch routine leaves the ticks to drive the notice's countdown and no other
    // work.
    Form().SetDispatchRoutine({});
    Form().show();
    // Nine ticks stop one short of a second boundary. The notice starts at 4 and the boundaries at
    // ticks 10, 20, 30 and 40 take it to 0. Shown this late, it gets the shortest stay, 31 ticks;
    // shown just after a boundary it would last 40.
    Ticks(9);
    ShowInformationPanelMessage(QStringLiteral("Logger not found"));
    EXPECT_EQ(Form().InformationPanelText(), QStringLiteral(" Logger not found"));
    EXPECT_EQ(Form().InformationCountdown(), 4);
    EXPECT_EQ(InformationPanelColour(), QColor(Qt::red));
    Form().StatusPanels().Panel(TKVMainStatusBar::kInformationPanel)->grab().save(
        kvw::test::ArtefactPath(QStringLiteral("main-window-notice.png")));
    // This reaches tick 39, where three boundaries have passed and the countdown still stands at
    // 1.
    Ticks(30);
    EXPECT_EQ(Form().InformationPanelText(), QStringLiteral(" Logger not found"));
    Ticks(1);  // the fourth second boundary: 3.1 seconds after it was shown
    EXPECT_TRUE(Form().InformationPanelText().isEmpty());
    EXPECT_NE(InformationPanelColour(), QColor(Qt::red));
}

TEST_F(MainWindowTest, TheInformationPaneOffersItsPagesAndTheDebugPageOnlyToDevelopers)
{
    Form().show();
    Form().SetInfoPaneVisible(true);
    QTabWidget* pages = Form().InfoPane().Pages();
    QStringList shown;
    // Hidden pages keep their place and index in the tab widget, so the visibility of each tab is
    // asked for rather than the count.
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->isTabVisible(i))
            shown << pages->tabText(i);
    }
    EXPECT_EQ(shown, (QStringList{"Email Queue", "Event Log", "Startup Log"}));
    EXPECT_EQ(Form().InfoPane().ActivePage(), TKVWInfoPane::EmailQueuePage);
    Form().SelectInfoPanePage(TKVWInfoPane::StartupLogPage);
    EXPECT_EQ(Form().InfoPane().ActivePage(), TKVWInfoPane::StartupLogPage);
    Form().SelectInfoPanePage(TKVWInfoPane::DebugPage);  // hidden: the first page instead
    EXPECT_EQ(Form().InfoPane().ActivePage(), TKVWInfoPane::EmailQueuePage);

    // The flag is changed while the pane is already open, so the pane is shown once more to let it
    // take effect on the tabs.
    GlobalProgramState().Startup.ShowDebug = true;
    Form().SetInfoPaneVisible(true);
    EXPECT_TRUE(pages->isTabVisible(TKVWInfoPane::DebugPage));
    // A click on any debug box copies every box into its channel.
    Form().DebugPage().Box(5)->click();
    EXPECT_TRUE(GlobalProgramState().Startup.DebugGraphics);
    Form().InfoPane().findChild<QWidget*>(QStringLiteral("InfoPaneClose"))->setFocus();
    QTest::mouseClick(Form().InfoPane().findChild<QWidget*>(QStringLiteral("InfoPaneClose")), Qt::LeftButton);
    EXPECT_FALSE(Form().InfoPaneVisible());
    EXPECT_FALSE(Form().InfoPane().isVisible());
}

// At the main window's first size the empty e-mail queue's line reads whole in the pane.
TEST_F(MainWindowTest, TheEmptyEmailQueueLineReadsWholeInTheInformationPane)
{
    // The hook only arranges for the display. The frame itself is made when its page first shows,
    // which is why the search for it comes after the pane is opened.
    MainWindowInitialisationHooks(Form()).CreateEmailQueueDisplay();
    Form().show();
    Form().SetInfoPaneVisible(true);
    QApplication::processEvents();
    const auto* queue = Form().InfoPane().Page(TKVWInfoPane::EmailQueuePage)->findChild<TQueuedSMTPEmailJobsDisplayFrame*>();
    ASSERT_NE(queue, nullptr);
    auto* grid = queue->findChild<QTableView*>(QStringLiteral("FGrid"));
    ASSERT_NE(grid, nullptr);
    // Cell positions mean nothing until the grid has been laid out and has a width.
    ASSERT_TRUE(WaitUntil([grid] { return grid->viewport()->width() > 0 && grid->isVisible(); }));
    const QModelIndex line = grid->model()->index(0, 1);
    const QString text = line.data().toString();
    ASSERT_EQ(text, QStringLiteral("No jobs queued."));
    const QRect cell = grid->visualRect(line);
    // Adds 5 pixels for the margin before the text. A cell starting at 30 with a text 100 wide
    // gives 135. That edge is compared with the cell and then with the viewport, since a wide cell
    // can itself run out of the pane.
    const int textRight = cell.left() + 5 + grid->fontMetrics().horizontalAdvance(text);
    EXPECT_LE(textRight, cell.right()) << "the cell cuts it short";
    EXPECT_LE(textRight, grid->viewport()->width()) << "the pane cuts it short";
    EXPECT_TRUE(grid->grab().save(test::ArtefactPath(QStringLiteral("shell/empty-email-queue.png"))));
}

TEST_F(MainWindowTest, TheInformationPanesDisplaysAreMadeWhenTheirPagesFirstShowWithTheSettingsColumns)
{
    GlobalSettings().Info.EventLogColWidths = QStringLiteral("51 52 53 54");
    GlobalSettings().General.EmailQueueColWidths = QStringLiteral("61 62");
    const TInitialisationHooks hooks = MainWindowInitialisationHooks(Form());
    // The hooks are called twice to show that a repeated request still leads to one display per
    // page.
    for (int twice = 0; twice < 2; ++twice) {
        hooks.CreateEventLogDisplay();
        hooks.CreateEmailQueueDisplay();
    }
    // Both lookups search the page afresh on each call, so they see displays made since the last
    // one.
    const auto eventLogDisplays = [this] {
        return Form().InfoPane().Page(TKVWInfoPane::EventLogPage)->findChildren<TEventLogFileDisplay*>();
    };
    const auto queueDisplays = [this] {
        return Form().InfoPane().Page(TKVWInfoPane::EmailQueuePage)->findChildren<TQueuedSMTPEmailJobsDisplayFrame*>();
    };
    Form().show();
    // Showing the window is not enough: the pane is still closed, so no page has been shown and no
    // display exists.
    EXPECT_TRUE(eventLogDisplays().isEmpty());
    EXPECT_TRUE(queueDisplays().isEmpty());

    Form().SetInfoPaneVisible(true);
    ASSERT_EQ(queueDisplays().size(), 1);
    // Only the beginning is compared, because the settings name two widths and the grid reports
    // further columns after them.
    EXPECT_TRUE(queueDisplays()[0]->GetGridColumnWidths().startsWith(QStringLiteral("61 62 ")));
    EXPECT_TRUE(eventLogDisplays().isEmpty());
    Form().SelectInfoPanePage(TKVWInfoPane::EventLogPage);
    ASSERT_EQ(eventLogDisplays().size(), 1);
    EXPECT_TRUE(eventLogDisplays()[0]->GetEventColWidths().startsWith(QStringLiteral("51 52 53 54")));
    // Leaving a page and coming back to it must reuse the display made the first time.
    Form().SelectInfoPanePage(TKVWInfoPane::EmailQueuePage);
    Form().SelectInfoPanePage(TKVWInfoPane::EventLogPage);
    EXPECT_EQ(eventLogDisplays().size(), 1);
    EXPECT_EQ(queueDisplays().size(), 1);
}

TEST_F(MainWindowTest, GuardsRefuseInTheInformationPanel)
{
    Form().show();
    EXPECT_TRUE(KioskCheckOK());
    SetKioskMode(true);
    EXPECT_FALSE(KioskCheckOK());
    EXPECT_EQ(Form().InformationPanelText(), QStringLiteral(" Function not available in Kiosk operation"));
    // Each refusal replaces the text of the one before, so the panel shows the latest reason and
    // not the kiosk notice.
    EXPECT_FALSE(WebUsernameCheckOK());
    EXPECT_EQ(Form().InformationPanelText(), QStringLiteral(" No Kelvanorix Web Username entered in options"));
    GlobalSettings().Web.Username = QStringLiteral("ann");
    EXPECT_TRUE(WebUsernameCheckOK());
    // Kiosk mode is still on here, which puts the addition in the caption. TearDown turns it off.
    Form().UpdateMainFormCaption();
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("Kelvanorix (Kiosk)"));
}

TEST_F(MainWindowTest, ADialogsHelpButtonOpensItsTopic)
{
    const QDir help(Data.filePath(QStringLiteral("help")));
    ASSERT_TRUE(QDir().mkpath(help.path()));
    test::WriteFileBytes(help.filePath(QStringLiteral("exit.html")), "<html/>");
    test::WriteFileBytes(help.filePath(QStringLiteral("context.map")), "50060=exit.html\n");
    ProgramFolderOptions().CHMHelpFileName = help.path();
    TUrlCatcher catcher;
    // Replaces the fixture's answering hook, so neither Answers nor Shown plays a part in this
    // test.
    Presenter.SetFormShownHook([](TMessageForm& form) {
        // The clicks are posted so that they run inside the dialog's own event loop. Help leaves
        // the dialog open, so No must follow to end it; otherwise the close below would not
        // return.
        QTimer::singleShot(0, &form, [&form] {
            form.Button(mbHelp)->click();
            form.Button(mbNo)->click();
        });
    });
    Form().show();
    Form().close();
    EXPECT_TRUE(Form().isVisible());
    ASSERT_EQ(catcher.Opened.size(), 1);
    EXPECT_EQ(catcher.Opened[0].fileName(), QStringLiteral("exit.html"));
    ProgramFolderOptions() = {};
    // The help stays loaded for the process: later tests expect a program without help pages.
    UnloadHtmlHelp();
}

TEST_F(MainWindowTest, TheExitQuestionAnsweredNoKeepsTheProgramRunning)
{
    int closed = 0;
    Form().SetCloseHandler([&closed] { ++closed; });
    Form().show();
    // The answer is queued before the close, because close() asks the question and returns only
    // after it has been answered.
    Answers = {mbNo};
    Form().close();
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown[0], QStringLiteral("Do you wish to exit Kelvanorix?"));
    EXPECT_TRUE(Form().isVisible());
    // A refused close also has to take back the closing state, or the program would go on as if it
    // were ending.
    EXPECT_FALSE(Form().Closing());
    EXPECT_EQ(closed, 0);
    // Hints stay on for a user who stayed.
    ApplicationEvents()->SetHintsEnabled(true);

    Answers = {mbYes};
    TickBox = true;  // "Don't ask me this again."
    Form().close();
    EXPECT_FALSE(Form().isVisible()) << Shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(closed, 1);
    // The ticked box is stored as a setting, so the question is not asked at the next exit.
    EXPECT_FALSE(GlobalSettings().Prompts.Exiting);
    EXPECT_FALSE(ApplicationEvents()->HintsEnabled());
}

// A termination signal while a modal dialog waits for a user: the dialog is cancelled and the
// program closes without asking whether to exit, since no user asked for it.
TEST_F(MainWindowTest, ATerminationSignalEndsAModalDialogAndClosesWithoutTheExitQuestion)
{
    int closed = 0;
    Form().SetCloseHandler([&closed] { ++closed; });
    Form().show();
    // The handler first ends the open dialogs and then runs the continuation, which closes the
    // window by the route that asks nothing.
    const TTerminationSignals signals(
        [this] { EndModalDialogsThen(Form(), [this] { Form().CloseAtSystemRequest(); }); });
    QDialog modal(&Form());
    // Armed before exec(), which blocks. The signal is therefore raised from inside the dialog's
    // event loop, as it would be while a user is being waited for.
    QTimer::singleShot(50, [] { ::raise(SIGTERM); });
    const int result = modal.exec();
    EXPECT_EQ(result, QDialog::Rejected);
    // The close may come only after exec() has returned, so it is waited for rather than checked
    // at once.
    ASSERT_TRUE(WaitUntil([&closed] { return closed == 1; }));
    EXPECT_FALSE(Form().isVisible());
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('|')).toStdString();
}

// aiosmtpd that takes its time with each message.
class SlowSMTPServer : public test::LocalServer {
public:
    SlowSMTPServer(const QString& folder, double delay)
        : LocalServer(QStringLiteral("../shell/slow_smtp_server.py"),
                      {QStringLiteral("--out"), folder, QStringLiteral("--delay"), QString::number(delay)}),
          FFolder(folder)
    {
    }
    // Messages are numbered from 1, each with its own file. Tests poll this until the text is no
    // longer empty to learn that a message has arrived.
    QString Subject(int number) const
    {
        return QString::fromUtf8(test::ReadFileBytes(FFolder + QStringLiteral("/message-%1.txt").arg(number)));
    }

private:
    QString FFolder;
};

// Adds mail settings for a server on this machine. They are made after the base SetUp and cleared
// with the other settings in TearDown. The port is left to each test, since it is known only once
// its server runs.
class MainWindowMailTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Reports a LAN connection, so that sending does not depend on the network of the machine
        // running the tests.
        SetInternetConnectionProvider([] { return kInternetLAN; });
        EmailSettings& e = GlobalSettings().Email;
        e.UseThisSMTP = true;
        e.SMTP = QStringLiteral("127.0.0.1");
        e.Security = QStringLiteral("None");
        e.Authentication = false;
        e.ConnectTimeout = 10;
        e.MaxAttempts = 3;
        e.DisableSMTPSend = false;
        // Without this the close would stop at the exit question, for which these tests queue no
        // answer.
        GlobalSettings().Prompts.Exiting = false;
    }
    // A failed assertion here ends only this helper. The failure is recorded, but the calling test
    // carries on.
    void QueueMail(const QString& subject)
    {
        QString message;
        ASSERT_TRUE(QueueSMTPEmail(QStringLiteral("Ann Smith"), QStringLiteral("ann@example.com"),
                                   QStringLiteral("bob@example.com"), subject, QStringLiteral("Trip attached"), {},
                                   message))
            << message.toStdString();
    }
    QTemporaryDir Mail;
};

// While it lives, each sending thread started is held between the end of its body and the posting
// of its result, until the shutdown's probe has counted it as running there: a shutdown that takes
// a thread in that span for done saves the queue before the result is recorded, at any timing.
class TEndedSenderHolder {
public:
    // The current probes are copied before they are replaced, both to be called from the wrapper
    // and to be put back at the end.
    TEndedSenderHolder() : FOriginal(WorkerThreadProbes())
    {
        // The hook and the probe hold the state by shared pointer, so a thread still leaving
        // Hold() keeps its mutex alive even after the holder is gone.
        SetSMTPEmailThreadEndingHook([state = FState] { state->Hold(); });
        TWorkerThreadProbes probes = FOriginal;
        // Asks the original probe and passes its answer on unchanged. Only an answer of running
        // can free the held thread, so the shutdown has seen it in that span first.
        probes.smtpSending = [state = FState, sending = FOriginal.smtpSending] {
            const bool running = sending && sending();
            if (running)
                state->ReleaseOnceEnded();
            return running;
        };
        SetWorkerThreadProbes(probes);
    }
    // The hook and the probes are put back first, so no further thread is held, and then a thread
    // still waiting is let go. Without the release, a test that failed early would leave it
    // blocked.
    ~TEndedSenderHolder()
    {
        SetSMTPEmailThreadEndingHook({});
        SetWorkerThreadProbes(FOriginal);
        FState->Release();
    }
    TEndedSenderHolder(const TEndedSenderHolder&) = delete;
    TEndedSenderHolder& operator=(const TEndedSenderHolder&) = delete;

private:
    struct TState {
        std::mutex Lock;
        std::condition_variable Wake;
        // Both flags are read and written under Lock, since the sending thread sets one and the
        // probing thread the other.
        bool Ended = false;
        bool Released = false;
        // Runs on the sending thread. Once Released is true it stays so, and later calls pass
        // without waiting.
        void Hold()
        {
            std::unique_lock lock(Lock);
            Ended = true;
            Wake.wait(lock, [this] { return Released; });
        }
        void ReleaseOnceEnded()
        {
            const std::lock_guard lock(Lock);
            // A probe made while the thread is still in its body finds Ended false and releases
            // nothing. The first one after Hold() has set Ended turns Released true.
            Released = Released || Ended;
            Wake.notify_all();
        }
        void Release()
        {
            const std::lock_guard lock(Lock);
            Released = true;
            Wake.notify_all();
        }
    };
    std::shared_ptr<TState> FState = std::make_shared<TState>();
    TWorkerThreadProbes FOriginal;
};

TEST_F(MainWindowMailTest, ShutdownWaitsForTheThreadStillSendingThenSavesTheQueue)
{
    // Two seconds for the message keep the thread busy when the window is asked to close.
    SlowSMTPServer server(Mail.path(), 2.0);
    ASSERT_GT(server.Port(), 0);
    GlobalSettings().Email.Port = server.Port();
    QueueMail(QStringLiteral("Trip 7"));
    // Installed before the ticks that start the sending thread, so that thread is sure to meet the
    // hook.
    const TEndedSenderHolder holder;
    Form().show();
    Ticks(10);  // the first once-a-second dispatch starts the sending thread
    ASSERT_TRUE(CurrentSMTPEmailJob());
    ASSERT_EQ(CountRunningWorkerThreads(), 1);

    bool waitShown = false;
    QTimer watch;
    // close() does not return until the shutdown is over, so a timer looks for the dialog during
    // the wait. The flag latches, because the dialog is gone again by the time it is checked.
    QObject::connect(&watch, &QTimer::timeout, [&] { waitShown = waitShown || Forms->WaitForThreadsDialog->isVisible(); });
    watch.start(10);
    Form().close();
    EXPECT_TRUE(waitShown);
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(server.Subject(1), QStringLiteral("Trip 7"));
    // The queue was saved once the thread had finished: the job is no longer being sent.
    TSMTPEmailJobQueue saved;
    // Read from the file into a queue of its own, so the check covers what was saved and not what
    // is still in memory.
    ReadQueueFileSalvaging(saved, GetEmailQueueFileName());
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(saved.Item(0)->JobState(), TQueuedJobState::Finished);
}

TEST_F(MainWindowMailTest, AMailQueuedBeforeExitIsSentByTheDispatchTimerAfterARestart)
{
    GlobalSettings().Email.DisableSMTPSend = true;  // nothing goes out in the first run
    QueueMail(QStringLiteral("Trip 8"));
    Form().show();
    // Twenty ticks pass two once-a-second dispatches, and with sending disabled the job stays
    // queued for the close to save.
    Ticks(20);
    Form().close();
    EndProgram();
    // Both runs share one process, so the queue in memory is emptied. The job found later can then
    // have come only from the file.
    SMTPEmailJobQueue().DeleteAllJobs();  // a new process starts with empty queues

    SlowSMTPServer server(Mail.path(), 0.0);
    ASSERT_GT(server.Port(), 0);
    GlobalSettings().Email.Port = server.Port();
    GlobalSettings().Email.DisableSMTPSend = false;
    NewProgram();
    ReadJobQueuesAtStartup();
    ASSERT_EQ(SMTPEmailJobQueue().Count(), 1);
    EXPECT_EQ(SMTPEmailJobQueue().Item(0)->Subject, QStringLiteral("Trip 8"));
    Form().show();
    // The real timer runs here, in place of the direct ticks, so the waits below have to handle
    // events.
    Form().MainTimer()->start();
    EXPECT_TRUE(WaitUntil([&] { return !server.Subject(1).isEmpty(); }));
    EXPECT_EQ(server.Subject(1), QStringLiteral("Trip 8"));
    // The server has the message before the sender's result is recorded, so the job's state needs
    // a second wait.
    EXPECT_TRUE(WaitUntil([] { return SMTPEmailJobQueue().Item(0)->JobState() == TQueuedJobState::Finished; }));
}

TEST_F(MainWindowTest, ToolbarsUnderTheGlobalLockOfferNoChanges)
{
    Form().show();
    GlobalSettings().Preferences.LockToolbars = true;
    TKVWToolbarPopup& popup = Form().ToolbarPopup();
    // The popup works out its items for one toolbar at a time, so it is prepared again after each
    // change to the settings or the lock.
    popup.PrepareFor(*Form().Actions().Toolbar(QStringLiteral("MenuToolbar")));
    for (const char* item : {"Floating", "Hide", "Lock", "Small", "Huge"})
        EXPECT_FALSE(popup.Item(QString::fromLatin1(item))->isEnabled()) << item;

    GlobalSettings().Preferences.LockToolbars = false;
    QToolBar& go = *Form().Actions().Toolbar(QStringLiteral("GotoSampleToolbar"));
    popup.PrepareFor(go);
    EXPECT_TRUE(popup.Item(QStringLiteral("Lock"))->isEnabled());
    EXPECT_TRUE(popup.Item(QStringLiteral("Lock"))->isChecked());  // locked until the settings say otherwise
    // Triggering the checked item unlocks this toolbar, after which floating it is offered.
    popup.Item(QStringLiteral("Lock"))->trigger();
    popup.PrepareFor(go);
    EXPECT_TRUE(popup.Item(QStringLiteral("Floating"))->isEnabled());
    popup.Item(QStringLiteral("Large"))->trigger();
    EXPECT_EQ(go.iconSize(), QSize(55, 55));
    EXPECT_EQ(Form().GoToSampleBox()->width(), 95);  // round(1.72 x 55)
}

TEST_F(MainWindowTest, TheGoToSampleBoxTakesWholeNumbersOnly)
{
    std::vector<std::int32_t> samples;
    Form().SetGoToSampleRoutine([&samples](std::int32_t sample) { samples.push_back(sample); });
    Form().show();
    // With a display name set, the window title gets the program's name after it, which is the
    // longer text the width must fit. It is cleared again below because it holds for the whole
    // process.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kelvanorix"));
    Form().ShowGotoSampleDialog();
    QToolBar& toolbar = *Form().Actions().Toolbar(QStringLiteral("GotoSampleToolbar"));
    EXPECT_TRUE(toolbar.isWindow());
    // Small as it is, the window leaves room for its title and the program's name after it.
    const QString title = toolbar.windowTitle().trimmed() + QStringLiteral(" \u2014 Kelvanorix");
    EXPECT_GT(toolbar.width(), QFontMetrics(QGuiApplication::font()).horizontalAdvance(title));
    QGuiApplication::setApplicationDisplayName(QString());
    QLineEdit* box = Form().GoToSampleBox();
    // Spaces around the number are ignored, so this passes 42 on. The text after it, 42a, is
    // refused as a whole instead of being read as 42.
    box->setText(QStringLiteral(" 42 "));
    QTest::keyClick(box, Qt::Key_Return);
    box->setText(QStringLiteral("42a"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(samples, std::vector<std::int32_t>{42});
    EXPECT_EQ(Form().InformationPanelText(), QStringLiteral(" Invalid sample number"));
    EXPECT_EQ(Form().InformationCountdown(), 0);  // no timed notice
    // Escape empties the box and docks the toolbar again, so it is no longer a window of its own.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_FALSE(toolbar.isWindow());
}

TEST_F(MainWindowTest, DeveloperChordsNeedTheDeveloperKeyFirst)
{
    Form().show();
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // Without the developer key the chord changes nothing and the format stays at 0.
    QTest::keyClick(&Form(), Qt::Key_T, chord);
    EXPECT_EQ(GlobalSettings().GeneralOptions.PreferredDisplayDateFormat, 0);
    // This key unlocks the chords. The two that follow then step the date format from 0 to 1 to 2.
    QTest::keyClick(&Form(), Qt::Key_G, chord);
    QTest::keyClick(&Form(), Qt::Key_T, chord);
    QTest::keyClick(&Form(), Qt::Key_T, chord);
    EXPECT_EQ(GlobalSettings().GeneralOptions.PreferredDisplayDateFormat, 2);
    // The fixture's TearDown does not reset the folder options, so it is done here.
    ProgramFolderOptions() = {};
}

// The freeze tests shorten the freeze time-out while the GUI thread is busy, then give back the one
// they replaced: the command line's 120 seconds while the program runs.
TEST_F(MainWindowTest, FreezeTestChordsRestoreTheFreezeTimeOutTheyReplaced)
{
    Form().show();
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    std::vector<int> timeoutsMs;
    std::vector<int> busyMs;
    // Records the time-outs instead of passing them to a real service, in milliseconds although
    // the setting is in seconds: 120 arrives as 120000.
    ProgramServiceHooks().SetFreezeDetectionTimeout = [&timeoutsMs](int ms) { timeoutsMs.push_back(ms); };
    // Stands in for the busy wait and returns at once, so the test does not really spend 140
    // seconds. It checks that the short time-out is in force at that moment.
    ApplicationEvents()->SetBusyWait([&](int ms) {
        busyMs.push_back(ms);
        EXPECT_EQ(timeoutsMs.back(), 5000) << "busy under the short time-out";
    });
    // Puts the first entry in the list, which is both the value to be restored and what keeps
    // back() valid in the wait above.
    SetFreezeDetectionTimeout(120);
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    QTest::keyClick(&Form(), Qt::Key_G, chord);
    QTest::keyClick(&Form(), Qt::Key_W, chord);
    QTest::keyClick(&Form(), Qt::Key_F, chord);
    EXPECT_EQ(busyMs, (std::vector<int>{20000, 120000}));
    // The first entry is the starting value. Each of the two chords then adds a pair, 5000 before
    // its wait and 120000 after it.
    EXPECT_EQ(timeoutsMs, (std::vector<int>{120000, 5000, 120000, 5000, 120000}));
    EXPECT_EQ(FreezeDetectionTimeout(), 120);
    // The replacements refer to local vectors and live in process-wide objects, so they are taken
    // out before the test ends.
    ApplicationEvents()->SetBusyWait(ForceBusyWait);
    ProgramServiceHooks().SetFreezeDetectionTimeout = {};
    SetFreezeDetectionTimeout(kDefaultFreezeTimeoutSeconds);
}

}  // namespace
}  // namespace kvw

namespace kvw {
namespace {

TEST_F(MainWindowTest, DroppedFilesOpenInTheirOrderAndAFailureEndsTheLoop)
{
    Form().show();
    const QString plain = test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx"));
    const QString formatted = test::FixturePath(QStringLiteral("kvx/fixture-formatted.kvx"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(plain), QUrl::fromLocalFile(formatted)});
    // The drop arrives as the desktop delivers it: entering first, then the drop itself.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Form(), &enter);
    // The drop follows only if the window has accepted the drag, as it would on a desktop.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Form(), &drop);
    EXPECT_EQ(Form().MDIArea()->subWindowList().size(), 2) << Shown.join(QStringLiteral("|")).toStdString();

    QStringList opened;
    // This opener fails on the second of three names. The first stays opened, the third is never
    // tried, and the exception is recorded under the handler's routine name instead of reaching
    // the caller.
    Form().SetDataFileOpener([&opened](const QString& name) {
        if (name == QStringLiteral("/b.kvx"))
            throw std::runtime_error("unreadable");
        opened << name;
    });
    Form().OpenDroppedFiles({QStringLiteral("/a.kvx"), QStringLiteral("/b.kvx"), QStringLiteral("/c.kvx")});
    EXPECT_EQ(opened, QStringList{QStringLiteral("/a.kvx")});
    EXPECT_EQ(LastHandledException().routine, QStringLiteral("HandleDropFilesMessage"));
}

// The idle time grows while no input comes, and a key click starts it again: read after the click,
// it is no longer than the time since just before the click, however long the machine stalls.
TEST_F(MainWindowTest, TheUsersIdleTimeIsTheTimeSinceTheLastInput)
{
    // The idle time is a fraction of a day, so it is multiplied by this to compare it with
    // milliseconds.
    constexpr double kMsPerDay = 86400000.0;
    Form().show();
    // More than 60 milliseconds must pass first, so that the click has an idle time to cut short.
    ASSERT_TRUE(test::HoldsWithin([] { return UserIdleTime() * kMsPerDay > 60; }, test::kEventDeadline, test::HandleEvents));
    QElapsedTimer sinceBeforeTheClick;
    // Started before the click, so its reading is an upper bound for an idle time that begins at
    // the click.
    sinceBeforeTheClick.start();
    QTest::keyClick(&Form(), Qt::Key_A);
    const double idleMs = UserIdleTime() * kMsPerDay;
    EXPECT_LE(idleMs, double(sinceBeforeTheClick.elapsed()) + 1);  // the idle time counts whole milliseconds
}

TEST_F(MainWindowTest, TheCommandLinesAutomaticModeStartsOnceAtTheFirstDispatch)
{
    Form().SetDispatchRoutine({});
    std::vector<bool> starts;
    TInitialisationHooks hooks = MainWindowInitialisationHooks(Form());
    EXPECT_TRUE(static_cast<bool>(Form().AutoModeStarter()));  // bound with the commands
    // The commands have already bound a starter. It is removed to show that without one there is
    // nothing to defer and the hook says so.
    Form().SetAutoModeStarter({});
    EXPECT_FALSE(hooks.DeferAutoMode());  // nothing to start
    Form().SetAutoModeStarter([&starts](bool automatic) { starts.push_back(automatic); });
    // This only marks the start as wanted. Nothing runs until the tenth tick brings the first
    // dispatch, and the two dispatches in the next 20 ticks do not start it again.
    EXPECT_TRUE(hooks.DeferAutoMode());
    Ticks(9);
    EXPECT_TRUE(starts.empty());
    Ticks(1);
    Ticks(20);
    EXPECT_EQ(starts, std::vector<bool>{true});
}

TEST_F(MainWindowTest, StoredToolbarLayoutsThatCannotBeUsedLeaveTheToolbarsInSight)
{
    // The window was already built in SetUp, so the stored layout and sizes are set before it is
    // shown. Text that cannot be read as a layout must not hide the toolbars.
    GlobalSettings().ToolbarDockState = QStringLiteral("not a layout");
    GlobalSettings().Toolbars[5].ButtonSize = kIconLarge;  // GotoSampleToolbar
    Form().SetGoToSampleRoutine([](std::int32_t) {});
    Form().show();
    EXPECT_TRUE(Form().Actions().Toolbar(QStringLiteral("MenuToolbar"))->isVisible());
    EXPECT_EQ(Form().GoToSampleBox()->width(), 95);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // bottomRight() is the last pixel inside the rectangle, hence 99 and 39 for a size of 100 by
    // 40. With a right edge of 1919 the window starts at 1820 and its last column is 1919.
    const QPoint far = KeepOnScreen(screen.bottomRight() + QPoint(5000, 5000), QSize(100, 40));
    EXPECT_EQ(far, screen.bottomRight() - QPoint(99, 39));
    // A position beyond the other corner is moved to the top left of the available area.
    EXPECT_EQ(KeepOnScreen(QPoint(-900, -900), QSize(100, 40)), screen.topLeft());
}

}  // namespace
}  // namespace kvw
