// The automatic mode's re-use of a Jov logger that kept no start delay of its own or was left
// without its period, and the lines the developer's diagnostics mode adds: the e-mail archive of a
// kiosk and the start delay cut short.

#include "AutoModeFixture.h"

#include "datawindow/KVWMainFormServices.h"
#include "distribution/QueuedJobs.h"
#include "foundation/TimingUtilities.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "loggersim/JovSimLoggerModel.h"
#include "settings/ProgramState.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kvw::test {
namespace {

constexpr double kOneSecondInDays = 1.0 / 86400.0;

class AutoModeReuse : public AutoModeJourney {
protected:
    void SetUp() override
    {
        UseTestFolders();
        stopWhenScriptDone = true;
        defaults = DefaultsNamedParameterSet();
    }

    void TearDown() override
    {
        DefaultsNamedParameterSet() = defaults;
        SetKioskMode(false);
        AutoModeJourney::TearDown();
    }

    void RunOnce(int unit)
    {
        line->Present(-1);
        script = {unit};
        RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    }

    // The memo keeps every run's lines: those of the last run.
    QString LastRunMemo()
    {
        const QString memo = MemoText();
        return memo.mid(memo.lastIndexOf(QStringLiteral("Welcome to Kelvanorix Auto Mode.")));
    }

    TNamedParameterSet defaults;
};

// The Jov firmware forgets the start delay on re-use: the mode writes back the one the logger kept
// since its last start, or the "Defaults" set's when the logger kept none (a blank word).
TEST_F(AutoModeReuse, AJovLoggerKeepsItsStartDelayOrTakesTheDefaults)
{
    constexpr std::size_t kSavedStartDelay = 231;  // external memory, two bytes, 2-second units
    constexpr std::uint8_t kKept = 0x01;           // 0101h units: 514 s whatever the byte order
    constexpr std::uint8_t kBlank = 0x20;  // a word of spaces: none kept
    DefaultsNamedParameterSet().StartDelay = 360 * kOneSecondInDays;
    struct Case {
        const char* name;
        std::uint8_t saved;
        double startDelaySeconds;
    } const cases[] = {
        {"kept its own", kKept, 514},
        {"kept none", kBlank, 360},
    };
    StartLine({StoppedJov(1100231), StoppedJov(1100232)});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.ReadLogger = a.SaveKVFile = a.ReuseLogger = true;
    for (int unit = 0; unit < 2; ++unit) {
        const Case& c = cases[unit];
        SCOPED_TRACE(c.name);
        line->WithJov(unit, [&c](sim::TJovSimFirmware& f) {
            f.External()[kSavedStartDelay] = c.saved;
            f.External()[kSavedStartDelay + 1] = c.saved;
        });
        RunOnce(unit);
        const QString memo = LastRunMemo();
        EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << memo.toStdString();
        ASSERT_EQ(line->Mode(unit), 0);
        TKV6LoggerInterface reader;
        QueryUnit(reader, unit);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_NEAR(reader.GetStartDelay() / kOneSecondInDays, c.startDelaySeconds, 0.5);
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    }
}

// A Jov whose re-use was cut short is left Ready without its period and its delay: the mode's
// re-use gives it those of the "Defaults" set (a delay of at least the 2 s a Jov holds), and tells
// so once by its number, in its log and in the event log.
TEST_F(AutoModeReuse, AJovLeftWithoutItsPeriodIsReusedWithTheDefaults)
{
    constexpr std::uint8_t kReuseCommand = 0x0A;
    struct Case {
        const char* name;
        sim::TSimModel model;
        double defaultsDelaySeconds;
        double expectedDelaySeconds;
    } const cases[] = {
        {"Jov3a, the set without a delay", sim::TSimModel::Jov3a, 0, 2},
        {"Jov1, the set's delay", sim::TSimModel::Jov1, 360, 360},
    };
    DefaultsNamedParameterSet().SamplePeriod = 120 * kOneSecondInDays;
    std::vector<sim::TSimLoggerSetup> loggers;
    for (const Case& c : cases) {
        loggers.push_back(StoppedJov(std::uint32_t(1100240 + loggers.size())));
        loggers.back().model = c.model;
    }
    StartLine(loggers);
    // A ready logger holds no trip to read: the mode would stop at the read.
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.SaveKVFile = a.ReuseLogger = true;
    for (int unit = 0; unit < int(std::size(cases)); ++unit) {
        const Case& c = cases[unit];
        SCOPED_TRACE(c.name);
        DefaultsNamedParameterSet().StartDelay = c.defaultsDelaySeconds * kOneSecondInDays;
        // The logger took a re-use whose writes never came.
        line->WithJov(unit, [](sim::TJovSimFirmware& f) { sim::JovSimLoggerCommand(f, kReuseCommand); });
        const std::int64_t eventsBefore = eventLog->GetTotalLines();
        RunOnce(unit);
        const QString memo = LastRunMemo();
        QStringList events;
        for (std::int64_t i = eventsBefore + 1; i <= eventLog->GetTotalLines(); ++i)
            events << eventLog->GetLine(i);
        const std::string why = (memo + QStringLiteral("\n-- event log --\n") + events.join(QLatin1Char('\n'))).toStdString();

        TKV6LoggerInterface reader;
        QueryUnit(reader, unit);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_EQ(reader.GetLoggerMode(), KV6LoggerMode::Ready) << why;
        EXPECT_NEAR(reader.GetSamplePeriod() / kOneSecondInDays, 120, 0.5) << why;
        EXPECT_NEAR(reader.GetStartDelay() / kOneSecondInDays, c.expectedDelaySeconds, 0.5) << why;
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));

        const QString given = QStringLiteral("Logger %1 was re-used and given the sample period")
                                  .arg(LoggerSerialNumberText(line->Setup(unit).serialNumber));
        EXPECT_EQ(memo.count(given), 1) << why;
        EXPECT_EQ(events.filter(given).size(), 1) << why;
        EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << why;
        for (const char* failure : {"not ready", "ailed", "rror"}) {
            EXPECT_FALSE(memo.contains(QLatin1String(failure))) << why;
        }
    }
}

// The other Jov put in for good at each exchange of the mode's re-use in turn, until one leaves the
// first Ready with its period but without the delay the mode meant to write back. Put back, it is
// started by the mode and later stopped, read and saved: the work window, a query and the saved file
// date its trip from the start the logger took and the delay it counted, as the simulator records.
TEST_F(AutoModeReuse, AStartAfterAReuseWhoseDelayWasCutIsDatedFromTheDelayTheLoggerHeld)
{
    constexpr std::int64_t kLastSwap = 80;
    constexpr double kCounterStepSeconds = 5;  // a 2-second unit of a Jov's time and one of its countdown
    const QString kCompleted = QStringLiteral("Completed.  REMOVE LOGGER.");
    AutoModeSettings& a = GlobalSettings().AutoMode;
    std::int64_t cutAfter = 0;
    for (std::int64_t n = 1; n <= kLastSwap && cutAfter == 0; ++n) {
        if (line) {
            AutoModeJourney::TearDown();
            line.reset();
        }
        StartLine({StoppedJov(1100251), StoppedJov(1100252)}, std::make_shared<sim::TSimLineClock>());
        a.ReadLogger = a.SaveKVFile = a.ReuseLogger = true;
        a.StartLogger = false;
        bool armed = false;
        const auto arm = [&] {
            if (!armed && MemoText().endsWith(QStringLiteral("Reusing logger.")) && line->Presented() == 0) {
                armed = true;
                line->ArmExchangeFaults({.swapAfter = n}, 1);
            }
        };
        const QMetaObject::Connection watch =
            QObject::connect(&Mode().Memo(), &QPlainTextEdit::textChanged, arm);
        RunOnce(0);
        QObject::disconnect(watch);
        line->ArmExchangeFaults({});
        line->WithJov(0, [&](sim::TJovSimFirmware& f) {
            const bool ready = f.Internal()[33] == 0 && (f.Internal()[38] | f.Internal()[39]) != 0;
            if (ready && (f.Internal()[35] | f.Internal()[36]) == 0)
                cutAfter = n;
        });
    }
    ASSERT_GT(cutAfter, 0) << "no swap left the logger without its delay";
    const std::string cut = LastRunMemo().toStdString();
    // Told not set, or, where what was written was not read back from it, that it may not have been.
    EXPECT_TRUE(cut.find("could not be set: it is not ready for use") != std::string::npos ||
                cut.find(" may not have been set") != std::string::npos)
        << cut;

    // Put back and started.
    a.ReadLogger = a.SaveKVFile = a.ReuseLogger = false;
    a.StartLogger = true;
    TKV6LoggerDataSet shown;
    onPoll = [&](const QString& status) {
        if (status.startsWith(QStringLiteral("Completed")) && Mode().WorkWindow())
            shown = Mode().WorkWindow()->DataSet();
    };
    RunOnce(0);
    onPoll = {};
    ASSERT_TRUE(LastRunMemo().contains(kCompleted)) << LastRunMemo().toStdString();
    sim::TJovSimFirmware::TStart took;
    line->WithJov(0, [&took](sim::TJovSimFirmware& f) { took = f.LastStart(); });
    ASSERT_GE(took.atMs, 0);
    const TDateTime started = LineClockUTC(*lineClock) + double(took.atMs - lineClock->NowMs()) / 86'400'000;
    const auto seconds = [](TDateTime span) { return span * 86400; };
    EXPECT_NEAR(seconds(shown.LDSDateStarted - started), 0, kCounterStepSeconds) << cut;
    EXPECT_NEAR(seconds(shown.StartDelay), double(took.delaySeconds), 0.5) << cut;
    TKV6LoggerInterface reader;
    OnLine(reader);
    QueryUnit(reader, 0);
    ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
    EXPECT_NEAR(seconds(reader.GetLDSDateStarted() - started), 0, kCounterStepSeconds) << cut;
    reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));

    // Stopped, read and saved: the file dates the trip the same.
    QDir(KVXFolder()).removeRecursively();
    a.StartLogger = false;
    a.StopLogger = a.ReadLogger = a.SaveKVFile = true;
    RunOnce(0);
    ASSERT_TRUE(LastRunMemo().contains(kCompleted)) << LastRunMemo().toStdString();
    TKV6LoggerDataSet saved;
    QString text;
    TKV6InterfaceResult result = 99;
    const QStringList files = FilesUnder(KVXFolder(), QStringLiteral("*.kvx"));
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    LoadLocalDataFile(files.front(), text, result, saved);
    ASSERT_EQ(result, 0) << text.toStdString();
    EXPECT_NEAR(seconds(saved.LDSDateStarted - started), 0, kCounterStepSeconds) << cut;
}

// Another Jov put in for three exchanges at each exchange of the mode's re-use in turn, its
// write-back of the period and delay included. Wherever a query afterwards finds the logger meant
// Ready with the period and delay it had, no surface tells either as failed or not set: the figures
// read back after the re-use and its write-back decide the one account, and no trip of the logger
// put in is taken for the logger meant. Where no surface names the logger put in nor an identity
// check that met it, the turn completes with nothing in doubt.
TEST_F(AutoModeReuse, ALoggerPutInForAWhileDuringAReuseLeavesOneAccountOfWhatTheLoggerHolds)
{
    constexpr double kPeriodSeconds = 60;
    constexpr double kDelaySeconds = 514;  // the word the logger keeps since its last start
    constexpr std::size_t kSavedStartDelay = 231;
    constexpr std::uint8_t kKept = 0x01;
    constexpr std::int64_t kPutInFor = 3;
    AutoModeSettings& a = GlobalSettings().AutoMode;
    const QString putIn = LoggerSerialNumberText(1100262);
    const QRegularExpression heldTrip(QStringLiteral("logger \\?1100261 identified with trip started [^,]*, [1-9]"));
    int heldAndUntroubled = 0;
    for (std::int64_t n = 1;; ++n) {
        SCOPED_TRACE("put in after exchange " + std::to_string(n) + " of the re-use");
        if (line) {
            AutoModeJourney::TearDown();
            line.reset();
        }
        sim::TSimLoggerSetup setup = StoppedJov(1100261);
        setup.trip.periodSeconds = std::int64_t(kPeriodSeconds);
        StartLine({setup, StoppedJov(1100262)}, std::make_shared<sim::TSimLineClock>());
        line->WithJov(0, [](sim::TJovSimFirmware& f) {
            f.External()[kSavedStartDelay] = kKept;
            f.External()[kSavedStartDelay + 1] = kKept;
        });
        a.ReadLogger = a.SaveKVFile = a.ReuseLogger = true;
        std::int64_t armedAt = -1;
        const auto arm = [&] {
            if (armedAt < 0 && MemoText().endsWith(QStringLiteral("Reusing logger.")) && line->Presented() == 0) {
                armedAt = line->ExchangeCount();
                line->ArmExchangeFaults({.swapAfter = n, .backAfter = kPutInFor}, 1);
            }
        };
        const QMetaObject::Connection watch = QObject::connect(&Mode().Memo(), &QPlainTextEdit::textChanged, arm);
        const std::int64_t eventsBefore = eventLog->GetTotalLines();
        RunOnce(0);
        QObject::disconnect(watch);
        line->ArmExchangeFaults({});
        ASSERT_GE(armedAt, 0) << MemoText().toStdString();
        if (line->ExchangeCount() - armedAt < n)
            break;  // past the turn's last exchange: nobody was put in
        const QString memo = LastRunMemo();
        QStringList events;
        for (std::int64_t i = eventsBefore + 1; i <= eventLog->GetTotalLines(); ++i)
            events << eventLog->GetLine(i);
        const QString all = memo + QStringLiteral("\n-- event log --\n") + events.join(QLatin1Char('\n'));
        const std::string why = all.toStdString();

        TKV6LoggerInterface reader;
        OnLine(reader);
        QueryUnit(reader, 0);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        const bool asMeant = reader.GetLoggerMode() == KV6LoggerMode::Ready &&
                             std::abs(reader.GetSamplePeriod() / kOneSecondInDays - kPeriodSeconds) < 0.5 &&
                             std::abs(reader.GetStartDelay() / kOneSecondInDays - kDelaySeconds) < 0.5;
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        if (!asMeant)
            continue;
        for (const char* unset : {"ailed", "not be set"})
            EXPECT_FALSE(all.contains(QLatin1String(unset))) << unset << "\n" << why;
        // Re-used, it holds no samples: a trip of them known for it came from the logger put in.
        EXPECT_FALSE(all.contains(heldTrip)) << why;
        // The logger put in named, or met by an identity check: told as such, not as this account.
        if (all.contains(putIn) || all.contains(QStringLiteral("is not the one read")))
            continue;
        ++heldAndUntroubled;
        EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << why;
        for (const char* doubt : {"not been set", "rror", "Query logger"})
            EXPECT_FALSE(all.contains(QLatin1String(doubt))) << doubt << "\n" << why;
    }
    EXPECT_GT(heldAndUntroubled, 0);
}

// A kiosk e-mails its files from an archive folder; only the developer's diagnostics mode tells
// of the archiving in the progress lines.
TEST_F(AutoModeReuse, TheArchiveOfAKioskIsToldInDiagnosticsModeOnly)
{
    SetKioskMode(true);
    UseLocalSMTP(QStringLiteral("kiosk@example.com"), QStringLiteral("office@example.com"));
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.ReadLogger = a.EmailKVFile = true;
    StartLine({StoppedJov(1100233)});
    for (const bool diagnostics : {false, true}) {
        SCOPED_TRACE(diagnostics ? "diagnostics" : "plain");
        GlobalProgramState().Startup.Diagnostics = diagnostics;
        RunOnce(0);
        const QString memo = LastRunMemo();
        EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << memo.toStdString();
        const QRegularExpression archiving(QStringLiteral("Archiving KVX file (/\\S+S_1100233\\.kvx)"));
        const QRegularExpressionMatch match = archiving.match(memo);
        ASSERT_EQ(match.hasMatch(), diagnostics) << memo.toStdString();
        if (diagnostics) {
            EXPECT_TRUE(QFileInfo::exists(match.captured(1))) << match.captured(1).toStdString();
        }
        EXPECT_FALSE(memo.contains(QStringLiteral("Saving KVX file"))) << memo.toStdString();
    }
    SMTPEmailJobQueue().DeleteAllJobs();
}

// The developer need not wait out a long start delay: in diagnostics mode a Jov logger with more
// than 10 s left is set to 4 s first; otherwise its whole delay is waited out.
TEST_F(AutoModeReuse, DiagnosticsModeCutsALongJovStartDelayShort)
{
    StartLine({StoppedJov(1100234)});
    for (const bool diagnostics : {false, true}) {
        SCOPED_TRACE(diagnostics ? "diagnostics" : "plain");
        // A first run re-uses and starts the logger: it counts down its start delay.
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a = AutoModeSettings{};
        a.LoadParameters = false;
        a.Timeout = 3;
        a.ReadLogger = a.SaveKVFile = a.ReuseLogger = a.StartLogger = true;
        GlobalProgramState().Startup.Diagnostics = false;
        RunOnce(0);
        ASSERT_EQ(line->Mode(0), 1) << LastRunMemo().toStdString();
        TKV6LoggerInterface reader;
        QueryUnit(reader, 0);
        ASSERT_GT(reader.GetStartDelayRemaining(), 10 * kOneSecondInDays);
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));

        // The next run finds it counting down and waits until it logs, then stops and reads it.
        a.ReuseLogger = a.StartLogger = false;
        GlobalProgramState().Startup.Diagnostics = diagnostics;
        RunOnce(0);
        const QString memo = LastRunMemo();
        EXPECT_EQ(memo.contains(QStringLiteral("Forcing start delay to expire")), diagnostics) << memo.toStdString();
        const QRegularExpression remaining(QStringLiteral("Start delay remaining is (.+)\\.  Waiting"));
        const QRegularExpressionMatch match = remaining.match(memo);
        ASSERT_TRUE(match.hasMatch()) << memo.toStdString();
        EXPECT_EQ(match.captured(1) == CompactDurationText(4 * kOneSecondInDays), diagnostics) << match.captured(1).toStdString();
        EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << memo.toStdString();
        EXPECT_EQ(line->Mode(0), 3) << memo.toStdString();
        line->Present(-1);
    }
}

}  // namespace
}  // namespace kvw::test
