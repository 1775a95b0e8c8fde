// A logger that fails in the middle of its turn: the run tells why in the log, the status bars and
// the event log, keeps what was saved, leaves the logger as it was, and a new Start goes on with
// the next logger. Leaving the mode while a read runs stops it cleanly.

#include "AutoModeFixture.h"
#include "support/TestSupport.h"

#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggerops/KV6PasswordDialog.h"
#include "support/TestPaths.h"

#include <QLineEdit>
#include <QProgressBar>

namespace kvw::test {
namespace {

class AutoModeFailures : public AutoModeJourney {
protected:
    void SetUp() override
    {
        UseTestFolders();
        stopWhenScriptDone = true;
    }
    void TearDown() override
    {
        SetCommandLinePassPhrase(QString());
        SetPasswordDialogShownHook({});
        AutoModeJourney::TearDown();
    }

    QStringList EventLines() const
    {
        QStringList lines;
        for (std::int64_t i = 1; i <= eventLog->GetTotalLines(); ++i)
            lines << eventLog->GetLine(i);
        return lines;
    }

    // One show of the mode, its log started afresh.
    void Run()
    {
        Mode().Memo().clear();
        RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    }

    // What a logger's failure leaves: the reason in the log, the error bar and the event log, the
    // run ended, the port closed.
    void ExpectRunEndedWith(const QString& error)
    {
        const QString memo = MemoText();
        EXPECT_TRUE(memo.contains(error)) << memo.toStdString();
        EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode cancelled because of errors"))) << memo.toStdString();
        EXPECT_EQ(Mode().StatusText(), QStringLiteral("Auto mode cancelled because of errors"));
        // The error bar is read alone: it names the logger.
        EXPECT_TRUE(Mode().ErrorText().startsWith(error + QStringLiteral(" (logger ?"))) << Mode().ErrorText().toStdString();
        EXPECT_FALSE(EventLines().filter(error).isEmpty()) << EventLines().join(u'\n').toStdString();
        EXPECT_FALSE(LoggerOperationsInterface()->LoggerInterfaceIsOpen());
    }

    // A change the logger may have taken, or took, whose outcome never came back: no failure, but the
    // run ends saying so (`state` after the logger's serial number), so that the operator queries it.
    void ExpectRunEndedUnconfirmed(const QString& state)
    {
        const QString memo = MemoText();
        EXPECT_TRUE(memo.contains(state)) << memo.toStdString();
        EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode stopped: query the logger before going on"))) << memo.toStdString();
        EXPECT_FALSE(memo.contains(QStringLiteral("Error: "))) << memo.toStdString();
        EXPECT_TRUE(Mode().ErrorText().startsWith(QStringLiteral("Logger ?"))) << Mode().ErrorText().toStdString();
        EXPECT_TRUE(Mode().ErrorText().contains(state)) << Mode().ErrorText().toStdString();
        EXPECT_FALSE(EventLines().filter(Mode().ErrorText()).isEmpty()) << EventLines().join(u'\n').toStdString();
    }

    // A new Start after the failure: the next logger of the script is read, saved, re-used and
    // started.
    void ExpectNextLoggerProcessed(int unit)
    {
        line->Present(-1);
        script = {unit};
        Run();
        const QString memo = MemoText();
        EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << memo.toStdString();
        EXPECT_TRUE(Mode().ErrorText().isEmpty()) << Mode().ErrorText().toStdString();
        ExpectTripSaved(unit);
        EXPECT_EQ(line->Mode(unit), 1);
    }

    // The trip of logger `unit` saved whole, with its report.
    void ExpectTripSaved(int unit)
    {
        const QString name = QStringLiteral("/S_%1").arg(line->Setup(unit).serialNumber);
        ExpectTripFile(KVXFolder() + name + QStringLiteral(".kvx"), unit);
        EXPECT_TRUE(PDFChecks(PDFFolder() + name + QStringLiteral(".pdf")));
    }

    void ReadSaveReuseStart()
    {
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.ReadLogger = a.SaveKVFile = a.SaveReportAsPDF = a.ReuseLogger = a.StartLogger = true;
    }
};

// The line loses, corrupts or delays every byte once the samples are being read: the read fails,
// nothing is written or erased, and once the line is sound the same logger gives its whole trip.
TEST_F(AutoModeFailures, ALineFaultDuringTheReadKeepsTheTripForTheNextRun)
{
    struct Case {
        const char* name;
        sim::TSimFaults faults;
    };
    const Case cases[] = {
        {"lost bytes", {.drop = 1.0}},
        {"corrupted bytes", {.flip = 1.0}},
        {"late bytes", {.stall = 1.0, .stallMs = 600}},
    };
    std::uint32_t serial = 1100501;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::TSimLoggerSetup big = StoppedJov(serial++);
        big.trip = sim::SimWaveTrip(600, false, big.serialNumber);
        big.trip.stopped = true;
        StartLine({big, StoppedJov(serial++)});
        ReadSaveReuseStart();
        script = {0};
        QTimer fault;
        fault.setInterval(0);
        QObject::connect(&fault, &QTimer::timeout, [&] {
            if (Mode().isVisible() && Mode().ProgressBar().isVisible()) {
                line->SetFaults(c.faults);
                fault.stop();
            }
        });
        fault.start();
        Run();
        ASSERT_FALSE(fault.isActive()) << "the read never began";
        line->SetFaults({});

        const QString memo = MemoText();
        EXPECT_TRUE(memo.contains(QStringLiteral("Reading logger data\n"))) << memo.toStdString();
        EXPECT_TRUE(memo.contains(QStringLiteral("Read error: "))) << memo.toStdString();
        const QString error = QStringLiteral("Error: ") + LoggerOperationsInterface()->GetResultCodeText();
        ExpectRunEndedWith(error);
        EXPECT_FALSE(Mode().ProgressBar().isVisible());
        EXPECT_TRUE(FilesUnder(Home.path() + QStringLiteral("/Documents"), QStringLiteral("*")).isEmpty());
        EXPECT_EQ(line->Mode(0), 3) << "still stopped, its trip kept";
        if (c.faults.drop > 0)
            grab.save(kvw::test::ArtefactPath(QStringLiteral("automode-read-error.png")));

        // The same logger again on a sound line, then the next one.
        line->Present(-1);
        script = {0, 1};
        Run();
        EXPECT_EQ(MemoText().count(QStringLiteral("Completed.  REMOVE LOGGER.")), 2) << MemoText().toStdString();
        for (int unit = 0; unit < 2; ++unit) {
            ExpectTripSaved(unit);
            EXPECT_EQ(line->Mode(unit), 1);
        }
        TearDown();
        QDir(Home.path() + QStringLiteral("/Documents")).removeRecursively();
    }
}

// A protected logger is re-used only with its pass phrase: without it (asked and cancelled) or
// with a wrong one from the command line, its trip is saved and it stays stopped; with the right
// one, from the command line or typed after a wrong one, it is re-used and started. Each phrase the
// logger refused is told in the log and the event log, not only in the dialog that asks again; the
// phrase itself reaches neither.
TEST_F(AutoModeFailures, AProtectedLoggerIsReusedOnlyWithItsPassPhrase)
{
    const QString phrase = QStringLiteral("Cold chain 42");
    struct Case {
        const char* name;
        QString commandLine;
        QStringList typed;  // into the pass-phrase dialog, then Cancel while it is still open
        QString shown;      // the message dialog the operator sees
        QString refused;    // the reason told for the refused phrase; empty: none refused
        QString error;      // empty: the logger's turn completes
    };
    const QString wrong = QStringLiteral("cold chain 42");
    const Case cases[] = {
        {"no phrase", {}, {wrong}, {}, QStringLiteral("Incorrect passphrase"), QStringLiteral("Error: Canceled")},
        {"wrong command-line phrase", QStringLiteral("Cold chain 24"), {}, QStringLiteral("Incorrect command-line passphrase"),
         QStringLiteral("Incorrect command-line passphrase"), QStringLiteral("Error: Passphrase mismatch")},
        {"right command-line phrase", phrase, {}, {}, {}, {}},
        {"wrong, then right", {}, {wrong, phrase}, {}, QStringLiteral("Incorrect passphrase"), {}},
    };
    std::uint32_t serial = 1100601;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::TSimLoggerSetup secured = StoppedJov(serial++);
        secured.passPhrase = phrase;
        StartLine({secured, StoppedJov(serial++)});
        ReadSaveReuseStart();
        SetCommandLinePassPhrase(c.commandLine);
        QStringList dialogMessages;
        int dialogs = 0;
        SetPasswordDialogShownHook([&](TSubmitPasswordDialog& dialog) {
            ++dialogs;
            QTimer::singleShot(0, &dialog, [&] {
                for (const QString& entry : c.typed) {
                    if (!dialog.isVisible())
                        break;
                    dialog.PassphraseEdit()->setText(entry);
                    dialog.OKBtn()->click();
                    dialogMessages << dialog.MessageText();
                }
                if (dialog.isVisible())
                    dialog.CancelBtn()->click();
            });
        });
        Presenter.Requests.clear();
        script = {0};
        Run();
        ExpectTripSaved(0);
        EXPECT_EQ(dialogs, c.commandLine.isEmpty() ? 1 : 0);
        EXPECT_EQ(dialogMessages.value(0), c.typed.isEmpty() ? QString() : QStringLiteral("Incorrect passphrase"));
        EXPECT_EQ(DialogTexts(), c.shown.isEmpty() ? QStringList{} : QStringList{c.shown});
        const QString refused = QStringLiteral("Passphrase refused by logger Jov3a %1: ").arg(LoggerSerialNumberText(secured.serialNumber));
        const QString refusal = refused + c.refused;
        EXPECT_EQ(MemoText().count(QStringLiteral("Passphrase refused")), c.refused.isEmpty() ? 0 : 1) << MemoText().toStdString();
        EXPECT_EQ(EventLines().filter(refused).size(), c.refused.isEmpty() ? 0 : 1);
        if (!c.refused.isEmpty()) {
            EXPECT_TRUE(MemoText().contains(refusal)) << MemoText().toStdString();
            EXPECT_EQ(EventLines().filter(refusal).size(), 1) << EventLines().join(u'\n').toStdString();
        }
        if (c.error.isEmpty()) {
            EXPECT_TRUE(MemoText().contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << MemoText().toStdString();
            EXPECT_EQ(line->Mode(0), 1);
        } else {
            ExpectRunEndedWith(c.error);
            EXPECT_EQ(line->Mode(0), 3) << "not re-used";
            ExpectNextLoggerProcessed(1);
        }
        const QStringList written = EventLines() << MemoText();
        for (const QString& text : written)
            EXPECT_FALSE(text.contains(phrase, Qt::CaseInsensitive)) << text.toStdString();
        TearDown();
    }
}

// A flat battery warns before the logger is re-used; Cancel keeps it stopped with its trip saved,
// OK re-uses and starts it after that one question.
TEST_F(AutoModeFailures, AFlatBatteryIsReusedAndStartedOnlyWhenTheOperatorAgrees)
{
    GlobalSettings().Summary.ShowBatteryStatus = true;
    GlobalSettings().Summary.WarnWhenBatteryExhausted = true;
    struct Case {
        const char* name;
        int answer;
    };
    std::uint32_t serial = 1100701;
    for (const Case& c : {Case{"cancel", mrCancel}, Case{"go on", mrOk}}) {
        SCOPED_TRACE(c.name);
        sim::TSimLoggerSetup flat = StoppedJov(serial++);
        flat.batteryPercent = 0;
        StartLine({flat, StoppedJov(serial++)});
        ReadSaveReuseStart();
        Presenter.Requests.clear();
        Presenter.Answers = {{c.answer}};
        script = {0};
        Run();
        ExpectTripSaved(0);
        ASSERT_EQ(DialogTexts().size(), 1) << DialogTexts().join(u'|').toStdString();
        EXPECT_TRUE(DialogTexts()[0].contains(QStringLiteral("battery is"))) << DialogTexts()[0].toStdString();
        if (c.answer == mrCancel) {
            ExpectRunEndedWith(QStringLiteral("Error: Canceled"));
            EXPECT_EQ(line->Mode(0), 3) << "not re-used";
            ExpectNextLoggerProcessed(1);
        } else {
            EXPECT_TRUE(MemoText().contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << MemoText().toStdString();
            EXPECT_EQ(line->Mode(0), 1);
        }
        TearDown();
    }
}

// A start the logger acknowledged whose information read after it loses its answers: read again, a
// logger that started is never a failure; one whose information never comes back ends the run
// saying that it may have started and should be queried, so that the operator keeps it.
TEST_F(AutoModeFailures, AStartWhoseReadBackIsLostIsReadAgainAndNeverHidden)
{
    struct Case {
        const char* name;
        std::size_t lost;  // answers lost once the read after the start begins
        bool completes;
    };
    std::uint32_t serial = 1100901;
    for (const Case& c : {Case{"one read lost", 3, true}, Case{"every read lost", 1000, false}}) {
        SCOPED_TRACE(c.name);
        sim::TSimLoggerSetup orvo;
        orvo.model = sim::TSimModel::Orvo;
        orvo.serialNumber = serial++;
        StartLine({orvo});
        GlobalSettings().AutoMode.StartLogger = true;
        script = {0};
        bool armed = false;
        onPoll = [&](const QString& status) {
            if (!armed && status == QStringLiteral("Reading logger information") &&
                MemoText().contains(QStringLiteral("Starting logger."))) {
                armed = true;
                line->WithPacket(0, [&](sim::TPacketSimFirmware& f) {
                    f.QueueFaults(std::vector<sim::TPacketSimFault>(c.lost, {sim::TPacketSimFaultKind::Silent}));
                });
            }
        };
        Run();
        onPoll = {};
        ASSERT_TRUE(armed) << MemoText().toStdString();
        const int mode = line->Mode(0);
        EXPECT_TRUE(mode == 1 || mode == 2) << mode << " " << MemoText().toStdString();
        const QString memo = MemoText();
        if (c.completes) {
            EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << memo.toStdString();
            EXPECT_TRUE(Mode().ErrorText().isEmpty()) << Mode().ErrorText().toStdString();
        } else {
            // The start was confirmed; what never came back is the information after it.
            ExpectRunEndedUnconfirmed(QStringLiteral(" was started, but its information could not be read back"));
        }
        TearDown();
    }
}

// A logger left in the reader after its turn ends the run once the mode's time-out passed, in the
// log and the event log, which is all a run without a display leaves.
TEST_F(AutoModeFailures, ALoggerLeftInTheReaderEndsTheRunInTheEventLogToo)
{
    StartLine({StoppedJov(1100951)});
    GlobalSettings().AutoMode.ReadLogger = true;
    removesFinishedLoggers = false;
    script = {0};
    Run();
    const QString timedOut = QStringLiteral("Timed out waiting for logger removal");
    EXPECT_TRUE(MemoText().endsWith(timedOut)) << MemoText().toStdString();
    EXPECT_EQ(EventLines().filter(QStringLiteral("[AUTO MODE] ") + timedOut).size(), 1)
        << EventLines().join(u'\n').toStdString();
}

// A re-use the logger acknowledged whose answers after it are lost: read back again, a logger that
// was re-used is never a failure, also when it answers again only after a while, the log saying
// meanwhile that it waits for the logger; one whose information never comes back ends the run saying
// that it may have been re-used, once, its trip saved before.
TEST_F(AutoModeFailures, AReuseWhoseReadBackIsLostIsReadAgainAndNeverHidden)
{
    struct Case {
        const char* name;
        std::size_t lost;  // answers lost once the logger took the re-use
        bool completes;
    };
    std::uint32_t serial = 1101001;
    for (const Case& c : {Case{"one read lost", 3, true}, Case{"answers held a while", 12, true},
                          Case{"every read lost", 1000, false}}) {
        SCOPED_TRACE(c.name);
        sim::TSimLoggerSetup orvo;
        orvo.model = sim::TSimModel::Orvo;
        orvo.serialNumber = serial++;
        orvo.trip = sim::SimWaveTrip(40, false, orvo.serialNumber);
        orvo.trip.stopped = true;
        StartLine({orvo});
        line->WithPacket(0, [&](sim::TPacketSimFirmware& f) {
            f.Config().faultsAfterModeCommand.assign(c.lost, {sim::TPacketSimFaultKind::Silent});
        });
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.ReadLogger = a.SaveKVFile = a.ReuseLogger = true;
        a.Timeout = c.completes ? 60 : 1;  // the mode's own clock: a minute of polls for the logger to answer again
        script = {0};
        Run();

        const QString memo = MemoText();
        EXPECT_EQ(line->Mode(0), 0) << "re-used: " << memo.toStdString();
        ExpectTripFile(KVXFolder() + QStringLiteral("/S_%1.kvx").arg(orvo.serialNumber), 0);
        const bool held = c.lost > 3;
        const QString waiting = QStringLiteral("Waiting for logger ?%1 to answer after the command")
                                    .arg(orvo.serialNumber, 7, 10, QLatin1Char('0'));
        EXPECT_EQ(memo.contains(waiting), held) << memo.toStdString();
        // Told once, as the account: a logger that answers again is known re-used.
        EXPECT_EQ(memo.count(QStringLiteral(" may have been re-used")), c.completes ? 0 : 1) << memo.toStdString();
        if (c.completes) {
            EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << memo.toStdString();
            EXPECT_TRUE(Mode().ErrorText().isEmpty()) << Mode().ErrorText().toStdString();
            EXPECT_FALSE(EventLines().filter(QStringLiteral("Logger reused: ?%1").arg(orvo.serialNumber, 7, 10, QLatin1Char('0'))).isEmpty());
        } else {
            ExpectRunEndedUnconfirmed(QStringLiteral(" may have been re-used"));
        }
        TearDown();
    }
}

// A parameter write the logger dropped (its bytes came with a pause longer than the logger waits
// within one command, as on a busy computer) is written again: the logger is programmed, no verify
// error ends the run.
TEST_F(AutoModeFailures, AParameterWriteTheLoggerDroppedIsWrittenAgain)
{
    sim::TSimLoggerSetup jov;
    jov.model = sim::TSimModel::Jov3a;
    jov.serialNumber = 1101101;
    StartLine({jov});
    line->WithJov(0, [](sim::TJovSimFirmware& f) { f.CutShortExternalWrites(1); });
    TKV6LoggerInterface reader;
    QueryUnit(reader, 0);
    ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
    const double upperBefore = reader.GetUpperLimit(1);
    reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    line->Present(-1);
    ASSERT_TRUE(InitialiseDefaultsNPS());
    DefaultsNamedParameterSet().UpperLimit[0] = upperBefore + 3.0;
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.LoadParameters = a.LoadDefaults = true;
    script = {0};
    Run();

    const QString memo = MemoText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("Verify error"))) << memo.toStdString();
    QueryUnit(reader, 0);
    ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
    EXPECT_NEAR(reader.GetUpperLimit(1), upperBefore + 3.0, 0.3);
    reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    ASSERT_TRUE(InitialiseDefaultsNPS());
}

// Closing the window while the samples come in: the read stops, no file is written, the port is
// closed, the logger keeps its trip, and the main window opens the mode again to read it whole.
TEST_F(AutoModeFailures, ClosingTheWindowDuringAReadStopsCleanly)
{
    sim::TSimLoggerSetup big = StoppedJov(1100801);
    big.trip = sim::SimWaveTrip(2000, false, big.serialNumber);
    big.trip.stopped = true;
    StartLine({big});
    ReadSaveReuseStart();
    script = {0};
    QTimer closer;
    closer.setInterval(0);
    int closedAt = -1;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (Mode().isVisible() && Mode().ProgressBar().isVisible() && Mode().ProgressBar().value() > 0) {
            closedAt = Mode().ProgressBar().value();
            closer.stop();
            Mode().close();
        }
    });
    closer.start();
    Run();
    ASSERT_GT(closedAt, 0) << MemoText().toStdString();
    EXPECT_LT(closedAt, 100);
    EXPECT_FALSE(Mode().isVisible());
    EXPECT_FALSE(AutoModeRunning());
    EXPECT_TRUE(MemoText().contains(QStringLiteral("Auto Mode OFF.  Click on START"))) << MemoText().toStdString();
    EXPECT_FALSE(LoggerOperationsInterface()->LoggerInterfaceIsOpen());
    EXPECT_TRUE(FilesUnder(Home.path() + QStringLiteral("/Documents"), QStringLiteral("*")).isEmpty());
    EXPECT_TRUE(KV6DataWindows().empty());
    EXPECT_EQ(line->Mode(0), 3);

    line->Present(-1);
    script = {0};
    Run();
    EXPECT_TRUE(MemoText().contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << MemoText().toStdString();
    ExpectTripSaved(0);
    EXPECT_EQ(line->Mode(0), 1);
}

}  // namespace
}  // namespace kvw::test
