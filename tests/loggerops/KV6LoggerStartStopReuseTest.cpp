// Start, stop and re-use against a simulated Jov logger: confirmations, the logger's mode
// afterwards and the event-log lines.

#include "LoggerOpsFixture.h"
#include "datafiles/KV6DataFileHost.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggerops/KV6LoggerQueryRead.h"
#include "loggerops/KV6LoggerStartStopReuse.h"
#include "settings/ProgramState.h"
#include "foundation/UTCDateAndTimeUtilities.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kvw::test {
namespace {

// Drives the start, stop and re-use operations against a simulated logger and checks the questions
// asked, the mode the logger ends in, the window's data set and the event-log lines. AttachLogging
// gives the logger a trip in a chosen mode, the answers are queued in the presenter, and then the
// operation runs to its end. Answers are taken in the order the questions come, so they must be
// queued before the call. Prompts switched off in the global settings ask nothing and need no
// answer. These constants are the simulated logger's mode numbers.
constexpr int kReady = 0;
constexpr int kStartDelay = 1;
constexpr int kLogging = 2;
constexpr int kStopped = 3;

class ModeChangeTest : public LoggerWindowOpsTest {
protected:
    // Despite the name, the trip can be left in whichever mode is passed in. Its 120 samples rise
    // from 5.00 to 6.19 degrees.
    void AttachLogging(int loggerMode)
    {
        AttachJov();
        sim::TJovSimTrip trip;
        for (int k = 0; k < 120; ++k)
            trip.temperatures.push_back(5.0 + 0.01 * k);
        trip.loggerMode = loggerMode;
        jov->With([&](sim::TJovSimFirmware& f) { sim::JovSimRecordTrip(f, trip); });
    }

    void TearDown() override
    {
        // A hook may refer to a test's locals, so it must not outlive the test.
        SetPasswordDialogShownHook({});
        LoggerWindowOpsTest::TearDown();
    }

    // Needs an open data window, since front() on an empty list is undefined; an operation such as
    // a query has to run first.
    const TKV6LoggerDataSet& WindowDataSet() { return KV6DataWindows().front()->DataSet(); }
};

TEST_F(ModeChangeTest, StopReuseAndStartTakeTheLoggerRoundItsModes)
{
    AttachLogging(kLogging);
    presenter.Answers = {{mrYes, false}};
    DoStopLogger();
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    // Each question names the logger it is about, as its window's title does.
    EXPECT_EQ(Questions(), QStringList{"Do you wish to stop the Kelvanorix logger ?\r\rLogger R0004660 (" +
                                       WindowDataSet().LoggerDescription + ")"});
    EXPECT_EQ(KV6DataWindows().front()->windowTitle(), "Logger R0004660");
    EXPECT_EQ(presenter.Requests[0].HelpContext, ModeChangeHelp::ConfirmStop);
    EXPECT_EQ(presenter.Requests[0].CheckBoxText, "Don't ask me this again.");
    EXPECT_EQ(SimulatedJovMode(), kStopped);
    // The logger and the window are checked separately, since the window shows the new mode only
    // if the operation refreshed it.
    EXPECT_EQ(WindowDataSet().LoggerMode, KV6LoggerMode::Stopped);
    EXPECT_EQ(KV6DataWindows().front()->GetChildActiveTab(), 0);

    presenter.Requests.clear();
    presenter.Answers = {{mrYes, false}, {mrNo, false}};  // re-use: yes; read it first: no
    DoReuseLogger();
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    // The count is asserted first because the lines below index both questions.
    ASSERT_EQ(Questions().size(), 2) << Questions().join(u'|').toStdString();
    EXPECT_TRUE(Questions()[0].startsWith("Do you wish to re-use the Kelvanorix logger ?\r\rLogger R0004660"));
    EXPECT_EQ(Questions()[1], "The data from this logger has not been recently read. Do you wish to read the data and "
                              "save it before re-using the logger ?\r\rLogger R0004660 (" +
                                  WindowDataSet().LoggerDescription + ")");
    EXPECT_EQ(SimulatedJovMode(), kReady);
    EXPECT_EQ(WindowDataSet().LoggerMode, KV6LoggerMode::Ready);
    // Re-use ends with queried data in the window, so the old trip is not presented as read.
    EXPECT_EQ(WindowDataSet().DataSource, KV6DataSetSource::Kernel);

    presenter.Requests.clear();
    presenter.Answers = {{mrYes, false}};
    DoStartLogger();
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    ASSERT_EQ(Questions().size(), 1);
    EXPECT_TRUE(Questions()[0].startsWith("Do you wish to start the Kelvanorix logger ?\r\rLogger R0004660"));
    const int started = SimulatedJovMode();
    // Either mode counts as started: the logger may be counting down its start delay or already
    // logging.
    EXPECT_TRUE(started == kStartDelay || started == kLogging) << started;
    EXPECT_EQ(WindowDataSet().LoggerMode, started == kLogging ? KV6LoggerMode::Logging : KV6LoggerMode::StartDelay);

    const QStringList lines = EventLines();
    // The presenter's requests were cleared between the steps but the event log was not, so it
    // holds one line for each of the three operations, in order.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("vLogger stopped: R0004660;Sample Period,0:01:00;Start Delay,"));
    EXPECT_TRUE(lines[0].contains(";Samples,"));
    EXPECT_TRUE(lines[1].contains("vLogger reused: R0004660;Sample Period,"));
    EXPECT_TRUE(lines[2].contains("vLogger started: R0004660;Sample Period,"));
    EXPECT_FALSE(LoggerOperationBusy());
    EXPECT_FALSE(facade->LoggerInterfaceIsOpen());
}

TEST_F(ModeChangeTest, AnswersOtherThanYesEndQuietlyAndPromptsCanBeOff)
{
    AttachLogging(kLogging);
    presenter.Answers = {{mrNo, false}};
    DoStopLogger();
    EXPECT_EQ(SimulatedJovMode(), kLogging);
    EXPECT_EQ(EventLines().size(), 0) << "nothing was changed";
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();

    // The refused stop left the logger logging, so the same operation can be tried again, now
    // without its prompt.
    GlobalSettings().Prompts.Stopping = false;
    presenter.Requests.clear();
    DoStopLogger();
    // No request at all means that neither a question nor an error reached the user.
    EXPECT_TRUE(presenter.Requests.empty());
    EXPECT_EQ(SimulatedJovMode(), kStopped);
}

TEST_F(ModeChangeTest, RefusalsNameTheLoggersMode)
{
    AttachLogging(kStartDelay);
    // With both prompts off, the requests hold just the two refusals: the start at index 0 and the
    // re-use at index 1.
    GlobalSettings().Prompts.Starting = false;
    GlobalSettings().Prompts.Reusing = false;
    DoStartLogger();
    DoReuseLogger();
    ASSERT_EQ(Errors().size(), 2);
    const QString logger = facade->GetSerialNumberText();
    EXPECT_EQ(Errors()[0], "Error starting logger (Cannot start logger as logger already started and is counting "
                           "down the start delay)\r\rLogger " + logger);
    EXPECT_EQ(Errors()[1], "Unable to reuse logger (Cannot reuse logger as logger is not \"Stopped\")");
    EXPECT_EQ(presenter.Requests[1].HelpContext, ModeChangeHelp::ReuseStartDelay);
    // The code belongs to the later operation, the refused re-use.
    EXPECT_EQ(facade->LastResultCode(), 101);
    EXPECT_EQ(SimulatedJovMode(), kStartDelay);
    // Each refusal is kept, naming the logger and what it was not.
    const QStringList lines = EventLines();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("Logger " + logger + " was not started: Cannot start logger as")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("Logger " + logger + " was not re-used: Cannot reuse logger as")) << lines[1].toStdString();
}

TEST_F(ModeChangeTest, AReuseRightAfterSavingTheSameLoggerAsksNoReadQuestion)
{
    AttachLogging(kStopped);
    GlobalSettings().Prompts.Reusing = false;
    // The query opens the window whose data set supplies the saved trip's identity below.
    DoQueryLogger(false);
    // As a save of this logger's read remembers it.
    ProgramState& state = GlobalProgramState();
    // Class, serial number, start and sample count are copied from the window, so the entry
    // matches this logger's trip. Times count in days, and 1/1440 is one minute, so this save lies
    // 30 seconds back.
    SavedLoggerTrip saved{.LoggerClass = WindowDataSet().LoggerClass,
                          .SerialNumber = std::uint32_t(WindowDataSet().SerialNumber),
                          .TripStart = WindowDataSet().LDSDateStarted,
                          .SamplesLogged = WindowDataSet().SamplesLogged,
                          .SavedUTC = NowUTC() - 0.5 / 1440};
    state.SavedLoggerTrips = {saved};
    DoReuseLogger();
    EXPECT_TRUE(presenter.Requests.empty()) << Questions().join('|').toStdString();
    EXPECT_EQ(SimulatedJovMode(), kReady);

    // More than a minute ago: asked again; Cancel leaves the logger as it is.
    AttachLogging(kStopped);
    // Two minutes back, which is past the one-minute limit, while the rest of the entry still
    // matches.
    state.SavedLoggerTrips.front().SavedUTC = NowUTC() - 2.0 / 1440;
    presenter.Answers = {{mrCancel, false}};
    DoReuseLogger();
    EXPECT_EQ(Questions().size(), 1);
    EXPECT_EQ(facade->LastResultCode(), KV6Result::Canceled);
    EXPECT_TRUE(Errors().isEmpty());
    EXPECT_EQ(SimulatedJovMode(), kStopped);
    // The list is global program state and would otherwise carry over into later tests.
    state.SavedLoggerTrips.clear();
}

// Answers the save dialog with a file in a folder of its own, or cancels it.
class TSaveDialogShell : public IKV6DataFileShell {
public:
    // The object registers itself on construction and clears the registration on destruction, so
    // it must live as long as the operations that may save.
    TSaveDialogShell() { SetDataFileShell(this); }
    ~TSaveDialogShell() override { SetDataFileShell(nullptr); }
    void LogEventSuccess(const QString& text) override { successes << text; }
    void LogEventError(const QString& text) override { errors << text; }
    void AddToRecentFiles(const QString&) override {}
    bool DoSaveFileDialog(const TSaveFileDialogRequest&, QString& fileName) override
    {
        ++dialogs;
        // The name is filled in even when the dialog is cancelled, so the test also shows that a
        // cancelled dialog's name is not used.
        fileName = folder.filePath(QStringLiteral("trip.kvx"));
        return !cancel;
    }

    // Removed with its contents when the shell is destroyed, so no saved trip is left behind.
    QTemporaryDir folder;
    bool cancel = false;
    int dialogs = 0;
    QStringList successes;
    QStringList errors;
};

TEST_F(ModeChangeTest, ReadingBeforeReuseSavesTheTripFirst)
{
    TSaveDialogShell shell;
    GlobalSettings().Prompts.Reusing = false;
    // The cancelled round comes first: after a successful save the file would exist already, and
    // the check that no file was written would fail.
    for (const bool cancelSave : {true, false}) {
        SCOPED_TRACE(cancelSave ? "save cancelled" : "saved");
        for (TKV6MDIChildDataForm* w : KV6DataWindows())
            w->DiscardChild();  // no question about the trip read before
        AttachLogging(kStopped);
        shell.cancel = cancelSave;
        // With the re-use prompt off, this Yes answers the question whether to read the data
        // first.
        presenter.Answers = {{mrYes, false}};
        presenter.Requests.clear();
        DoReuseLogger();
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
        EXPECT_EQ(Questions().size(), 1) << Questions().join('|').toStdString();
        EXPECT_EQ(QFileInfo::exists(shell.folder.filePath("trip.kvx")), !cancelSave);
        // Cancelling the save stops the re-use, so the logger keeps the trip that was not saved.
        EXPECT_EQ(SimulatedJovMode(), cancelSave ? kStopped : kReady);
        EXPECT_EQ(facade->LastResultCode(), cancelSave ? KV6Result::Canceled : KV6Result::OK);
    }
    EXPECT_EQ(shell.dialogs, 2);
    const QStringList lines = EventLines();
    // The cancelled round adds a read line only; the saved round adds a read line and a re-use
    // line.
    ASSERT_EQ(lines.size(), 3) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines[0].contains("vLogger samples read: "));
    EXPECT_TRUE(lines[1].contains("vLogger samples read: "));
    EXPECT_TRUE(lines[2].contains("vLogger reused: "));
    EXPECT_EQ(shell.successes.size(), 1) << shell.successes.join("|").toStdString();
}

TEST_F(ModeChangeTest, ReusingALoggingProtectedLoggerAsksItsPhraseOnce)
{
    // A logging logger has to be stopped before it can be re-used, so this one call makes two mode
    // changes.
    AttachLogging(kLogging);
    std::uint32_t digest = 0;
    ASSERT_TRUE(PassPhraseDigest32(QStringLiteral("north"), digest));
    // Same layout as the pass-phrase tests use: bytes 4 to 7, low byte first.
    jov->With([&](sim::TJovSimFirmware& f) {
        for (int i = 0; i < 4; ++i)
            f.External()[std::size_t(4 + i)] = std::uint8_t(digest >> (8 * i));
    });
    GlobalSettings().Prompts.Reusing = false;
    GlobalSettings().Prompts.Stopping = false;
    int dialogs = 0;
    SetPasswordDialogShownHook([&](TSubmitPasswordDialog& dialog) {
        ++dialogs;
        // The click waits for the dialog's event loop, so it comes after the hook has returned.
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.PassphraseEdit()->setText(QStringLiteral("north"));
            dialog.OKBtn()->click();
        });
    });
    presenter.Answers = {{mrNo, false}};  // do not read it first
    DoReuseLogger();
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    // One dialog serves both the stop and the re-use.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(SimulatedJovMode(), kReady);
    const QStringList lines = EventLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("vLogger stopped: "));
    EXPECT_TRUE(lines[1].contains("vLogger reused: "));
}

}  // namespace
}  // namespace kvw::test

namespace kvw::test {
namespace {

// A start the logger took and confirmed by its mode, whose information then never comes back, is
// not told as a success: its caller (a script's exit status) learns that it could not be read back.
TEST_F(ModeChangeTest, AStartWhoseInformationIsNotReadBackIsNoSuccess)
{
    GlobalSettings().Prompts.Starting = false;
    bool confirmedButNotReadBack = false;
    // Where the silence hits depends on how many memory reads the start makes afterwards, so six
    // cut-off points are tried instead of relying on one.
    for (int readsAfterStart = 1; readsAfterStart <= 6; ++readsAfterStart) {
        SCOPED_TRACE(readsAfterStart);
        // Each round needs a fresh logger, since the one before was started and may have been
        // silenced.
        AttachJov();  // ready, as it leaves the factory
        // The logger falls silent once it answered this many memory reads after taking the start.
        jov->With([readsAfterStart](sim::TJovSimFirmware& f) {
            // atStart lives in the hook itself and begins at -1 in each round, meaning that the
            // start has not been seen yet.
            f.SetTimeHook([readsAfterStart, atStart = -1](sim::TJovSimFirmware& g, std::int64_t) mutable {
                // Internal byte 33 holds the mode. When it first leaves ready, the read count is
                // noted; noted at 40 with readsAfterStart 3, the logger falls silent once the
                // count reaches 43.
                if (atStart < 0 && g.Internal()[33] != kReady)
                    atStart = g.MemoryReads();
                if (atStart >= 0 && g.MemoryReads() >= atStart + readsAfterStart)
                    g.SetSilent(true);
            });
        });
        presenter.Requests.clear();
        DoStartLogger();
        const int mode = SimulatedJovMode();
        // Whether or not it fell silent, the logger must have taken the start, or the round would
        // prove nothing.
        ASSERT_TRUE(mode == kStartDelay || mode == kLogging) << mode;
        const bool readBack = Errors().isEmpty();
        // A result of OK is allowed if no error was shown, as when the silence came too late to
        // matter.
        if (facade->LastResultCode() == KV6Result::OK) {
            EXPECT_TRUE(readBack) << Errors().join('|').toStdString();
            continue;
        }
        const QString said = facade->LastResultText();
        // Any other result has to tell the caller that the logger may be running or could not be
        // read back, not merely that the start failed.
        EXPECT_TRUE(said.contains(QStringLiteral("may have been started")) ||
                    said.contains(QStringLiteral("could not be read back")))
            << said.toStdString();
        // Collected over the rounds, since not every cut-off point falls between the confirmed
        // mode and the read-back.
        confirmedButNotReadBack = confirmedButNotReadBack || said.contains(QStringLiteral(" was started, but"));
    }
    // At least one round must have reached that case, or the loop would pass without testing it.
    EXPECT_TRUE(confirmedButNotReadBack);
}

}  // namespace
}  // namespace kvw::test
