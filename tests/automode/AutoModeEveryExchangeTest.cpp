// A turn of the automatic mode as a station runs it (a logging logger put in, identified, stopped,
// read, saved, re-used, programmed with the "Defaults" set and started) with another logging logger
// put in the reader after each of the turn's exchanges in turn (for good), or with the answer to each
// exchange lost. Afterwards both loggers are queried and the saved files read back: no logger but
// one the lines name was changed, no file holds another logger's samples or number, each logger is
// in the state the log window, the event log and the end-of-turn lines say, and none logs at period 0.
//
// Telling the turns apart: a turn is the log window's lines from its "Identified ... logger ?X" to
// the next such line, and it is logger X's. A turn that meets the second logger hands it on as a new
// arrival, whose own turn stops, reads, re-uses and starts it as any other: that is fine, and its
// lines are what it is checked against. What such a turn would hide is a change the first turn made
// to the second logger unseen; a stop is masked by the second turn's own, but a re-use or a start is
// not: a logger found re-used or started must have its whole trip, as it was put in, in its file.

#include "AutoModeFixture.h"
#include "support/EveryExchangeHarness.h"
#include "support/LoggerAccountChecks.h"
#include "support/LoggerSentenceChecks.h"
#include "support/TestSupport.h"

#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggerops/KV6PasswordDialog.h"

#include <QRegularExpression>
#include <cstdio>
#include <map>
#include <optional>

namespace kvw::test {
namespace {

constexpr std::uint32_t kTurnFirst = 4400101;
constexpr std::uint32_t kTurnSecond = 4400102;
constexpr int kTurnFirstSamples = 40;
constexpr int kTurnSecondSamples = 50;
constexpr TDateTime kSecond = 1.0 / 86400;
constexpr TDateTime kPeriodWritten = 150 * kSecond;

struct TTurnCase {
    std::string name;
    sim::TSimModel model;
    bool lost;  // the answer to exchange N lost; otherwise the second logger put in after N
    // The second logger's family, where it is not the first one's; None: the first taken out.
    std::optional<sim::TSimModel> secondModel = std::nullopt;
    // Only the exchanges about each command the first logger took in the clean run, where a sweep
    // of every exchange costs too much.
    bool aroundCommands = false;

    sim::TSimModel ModelOf(int unit) const { return unit == 1 ? secondModel.value_or(model) : model; }
    bool Present(int unit) const { return ModelOf(unit) != sim::TSimModel::None; }
};

void PrintTo(const TTurnCase& c, std::ostream* os)
{
    *os << c.name;
}

// What a run told: the log window, the event log, standard error and the questions asked.
struct TTold {
    QString memo;
    QStringList events;
    QString standardError;
    QString all;
};

// Every failure told names the logger it is about (its serial number), or says that none was
// identified: the automatic mode's error lines, the event log's errors and what standard error
// says of a logger. The run's end for errors is in the event log too, as often as in the mode's log.
void ExpectEveryErrorNamesItsLogger(const TTold& told)
{
    static const QRegularExpression named(QStringLiteral("\\?\\d{7}|not identified|no logger"));
    // The log's own end of the run stands under the turn's lines; the event log's names the logger.
    static const QRegularExpression memoError(QStringLiteral("\\bError\\b|\\berror\\b"));
    static const QRegularExpression eventError(QStringLiteral("^\\s*\\d+\\.\\d+E"));
    static const QRegularExpression aboutALogger(QStringLiteral("\\blogger\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const std::string why = told.all.toStdString() + "\nstandard error:\n" + told.standardError.toStdString();
    for (const QString& line : told.memo.split(QLatin1Char('\n'))) {
        if (line.contains(memoError)) {
            EXPECT_TRUE(line.contains(named)) << "a failure naming no logger: " << line.toStdString() << "\n" << why;
        }
    }
    for (const QString& line : told.events) {
        if (line.contains(eventError)) {
            EXPECT_TRUE(line.contains(named)) << "an event-log error naming no logger: " << line.toStdString() << "\n"
                                              << why;
        }
    }
    for (const QString& line : told.standardError.split(QLatin1Char('\n'))) {
        if (line.contains(aboutALogger)) {
            EXPECT_TRUE(line.contains(named)) << "standard error naming no logger: " << line.toStdString() << "\n"
                                              << why;
        }
    }
    const QString cancelled = QStringLiteral("Auto mode cancelled because of errors");
    EXPECT_EQ(told.events.filter(cancelled).size(), told.memo.count(cancelled)) << why;
}

// The second logger's values and period differ, so that any block of it in the first one's trip,
// and any write meant for the first that reached it, shows.
sim::TSimLoggerSetup TurnLogger(sim::TSimModel model, bool second)
{
    sim::TSimLoggerSetup setup;
    setup.model = model;
    setup.serialNumber = second ? kTurnSecond : kTurnFirst;
    // The first Orvo on the firmware that settles after a mode command, the other on a later one.
    if (!second)
        setup.orvoFirmware = sim::kOrvoLastSettlingFirmware;
    setup.trip = sim::SimWaveTrip(second ? kTurnSecondSamples : kTurnFirstSamples, false, setup.serialNumber);
    setup.trip.stopped = false;
    if (second)
        setup.trip.periodSeconds = 2 * setup.trip.periodSeconds;
    if (second)
        for (double& value : setup.trip.temperatures)
            value += 7.5;
    return setup;
}

TKV6LoggerClass ClassOfModel(sim::TSimModel model)
{
    switch (model) {
    case sim::TSimModel::Orvo: return KV6LoggerClass::Orvo;
    case sim::TSimModel::Pavo: return KV6LoggerClass::Pavo;
    case sim::TSimModel::Jov1:
    case sim::TSimModel::Jov3: return KV6LoggerClass::Jov1Jov3;
    default: return KV6LoggerClass::Jov3a;
    }
}

// A turn of the log window: the logger it identified and its lines.
struct TTurn {
    QString serial;
    QString lines;
};

std::vector<TTurn> TurnsOf(const QString& memo)
{
    static const QRegularExpression identified(QStringLiteral("Identified \\S+ logger (\\?\\d{7})"));
    std::vector<TTurn> turns;
    for (const QString& line : memo.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = identified.match(line);
        if (match.hasMatch())
            turns.push_back({match.captured(1), {}});
        if (!turns.empty())
            turns.back().lines += line + QLatin1Char('\n');
    }
    return turns;
}

class AutoModeEveryExchange : public AutoModeJourney, public testing::WithParamInterface<TTurnCase> {
protected:
    void SetUp() override
    {
        UseTestFolders();
        stopWhenScriptDone = true;
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.StopLogger = a.ReadLogger = a.SaveKVFile = a.ReuseLogger = a.StartLogger = true;
        a.LoadParameters = a.LoadDefaults = true;
        ASSERT_TRUE(InitialiseDefaultsNPS());
        DefaultsNamedParameterSet().SamplePeriod = kPeriodWritten;
    }

    void TearDown() override
    {
        painted = true;
        Form().setUpdatesEnabled(true);
        EndRun();
        ASSERT_TRUE(InitialiseDefaultsNPS());
    }

    void EndRun()
    {
        if (!line)
            return;
        AutoModeJourney::TearDown();
        line.reset();
        for (const QString& file : FilesUnder(Home.path(), QStringLiteral("Test Event Log *")))
            QFile::remove(file);
        QDir(KVXFolder()).removeRecursively();
    }

    // One turn with `faults` armed before the logger's arrival (an empty line counts no exchanges).
    // The clean run paints the windows as a user sees them; offscreen nobody sees the runs with a
    // fault, which are checked on the loggers, the lines and the files.
    TTold Run(const sim::TSimExchangeFaults& faults, bool paint)
    {
        EndRun();
        const TTurnCase& c = GetParam();
        // The line's and the program's time, afresh for each run.
        Clock = std::make_shared<sim::TSimLineClock>();
        StartLine({TurnLogger(c.ModelOf(0), false), TurnLogger(c.ModelOf(1), true)}, Clock);
        // A station that has met the family before asks for it first.
        facade->SetPreferredLoggerClass(ClassOfModel(c.model));
        SetLoggerOperationsInterface(facade.get());
        line->ArmExchangeFaults(faults, 1);
        script = {0};
        // The turn is over once a logger is completed: the operator takes it out and ends the run
        // rather than letting the mode look for the next on an empty line, which takes real time.
        onPoll = [this, ended = false](const QString& status) mutable {
            Mode().SetFromCommandLine(true);
            if (ended || !status.startsWith(QStringLiteral("Completed")))
                return;
            ended = true;
            line->Present(-1);
            QTest::mouseClick(&Button("StopButton"), Qt::LeftButton);
        };
        Presenter.Requests.clear();
        Mode().Memo().clear();
        // An operator asked for the pass phrase of a logger that has none cancels.
        int passPhraseDialogs = 0;
        painted = paint;
        SetPasswordDialogShownHook([&passPhraseDialogs](TSubmitPasswordDialog& dialog) {
            ++passPhraseDialogs;
            QTimer::singleShot(0, &dialog, [&dialog] { dialog.CancelBtn()->click(); });
        });
        // As a script starts it (set at its first poll), the mode tells standard error what it left
        // undone.
        TCapturedStandardError standardError;
        RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
        SetPasswordDialogShownHook({});
        Exchanges = line->ExchangeCount();
        line->ArmExchangeFaults({});
        TTold told;
        told.standardError = standardError.Text();
        told.memo = MemoText();
        for (std::int64_t i = 1; i <= eventLog->GetTotalLines(); ++i)
            told.events << eventLog->GetLine(i);
        told.all = told.memo + QLatin1Char('\n') + told.events.join(QLatin1Char('\n'));
        for (const TMessageRequest& request : Presenter.Requests)
            told.all += QLatin1Char('\n') + request.Text;
        if (passPhraseDialogs > 0)
            told.all += QStringLiteral("\n(asked for a pass phrase %1 times)").arg(passPhraseDialogs);
        return told;
    }

    // Logger `unit` as a query of its own reads it.
    struct TQueried {
        TKV6LoggerMode mode = KV6LoggerMode::Unknown;
        int samples = -1;
        TDateTime period = 0;
        TDateTime delay = 0;
        TKV6LoggerDataSet information;
    };
    TQueried Query(int unit)
    {
        TKV6LoggerInterface reader;
        reader.SetServices(OnLineClock(Clock));
        reader.SetPreferredLoggerClass(ClassOfModel(GetParam().ModelOf(unit)));
        reader.SetDelayAfterOpening(0);
        QueryUnit(reader, unit);
        EXPECT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        TQueried queried{reader.GetLoggerMode(), reader.GetSamplesLogged(), reader.GetSamplePeriod(),
                         reader.GetStartDelay(), {}};
        EXPECT_TRUE(reader.CopyLoggerInformationToDataSet(QStringLiteral("test"), queried.information));
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        line->Present(-1);
        return queried;
    }

    // The file saved for logger `unit`, read back: whether it holds that logger's whole trip.
    bool WholeTripSaved(int unit, const std::string& why)
    {
        const QString file = KVXFolder() + QStringLiteral("/S_%1.kvx").arg(line->Setup(unit).serialNumber);
        if (!QFileInfo::exists(file))
            return false;
        TKV6LoggerDataSet loaded;
        QString text;
        TKV6InterfaceResult result = KV6Result::UnknownError;
        LoadLocalDataFile(file, text, result, loaded);
        EXPECT_EQ(result, 0) << text.toStdString();
        EXPECT_EQ(std::uint32_t(loaded.SerialNumber), line->Setup(unit).serialNumber) << why;
        EXPECT_NEAR(loaded.SamplePeriod, line->Setup(unit).trip.periodSeconds * kSecond, 0.5 * kSecond) << why;
        const std::vector<double>& recorded = line->Recorded(unit).temperatures;
        const auto& values = loaded.Channels[0].Samples;
        EXPECT_EQ(values.size(), recorded.size()) << why;
        bool same = values.size() == recorded.size();
        for (std::size_t i = 0; i < std::min(values.size(), recorded.size()); ++i) {
            EXPECT_NEAR(values[i], recorded[i], 0.2) << "sample " << i << "\n" << why;
            same = same && std::abs(values[i] - recorded[i]) <= 0.2;
        }
        return same;
    }

    // The number of loggers changed by a command meant for another (named so by the lines).
    // `faults`: the run's.
    int CheckInvariants(const TTold& told, TFaultSpan faults);

    std::shared_ptr<sim::TSimLineClock> Clock;
    std::int64_t Exchanges = 0;  // the last run's
    std::vector<sim::TSimCommandTaken> CleanCommands;  // the first logger's, in the clean run
    // Exchanges either side of a command a sweep of chosen positions runs.
    static constexpr std::int64_t kAroundCommand = 3;
    TQueried Before[2];          // both loggers as they are before any run
};

bool Started(TKV6LoggerMode mode)
{
    return mode == KV6LoggerMode::StartDelay || mode == KV6LoggerMode::Logging;
}

int AutoModeEveryExchange::CheckInvariants(const TTold& told, TFaultSpan faults)
{
    int instead = 0;
    const std::string why = told.all.toStdString();
    const std::vector<TTurn> turns = TurnsOf(told.memo);
    test::ExpectEveryLineNamesItsLogger({.standardError = told.standardError,
                                         .autoModeLog = told.memo,
                                         .eventLog = told.events.join(QLatin1Char('\n'))});
    ExpectEveryErrorNamesItsLogger(told);
    const std::uint32_t serials[] = {kTurnFirst, kTurnSecond};
    ExpectEverySentenceHolds({.autoModeLog = told.memo, .eventLog = told.events.join(QLatin1Char('\n'))},
                             {{kTurnFirst, line->CommandsTaken(0)}, {kTurnSecond, line->CommandsTaken(1)}}, faults);
    // A turn that found the other logger in the reader is followed by that logger's own turn, as
    // the mode goes on with it.
    for (std::size_t t = 0; t < turns.size(); ++t) {
        // The write-back after a re-use names the logger it was meant for, the turn's own.
        for (const QString& line : turns[t].lines.split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("start delay back failed"))) {
                const QString meant = QStringLiteral("Logger ") + turns[t].serial + QStringLiteral(" was re-used");
                EXPECT_TRUE(line.contains(meant))
                    << line.toStdString() << "\n" << why;
            }
        }
        for (const std::uint32_t serial : serials) {
            const QString other = LoggerSerialNumberText(serial);
            const QString inReader = QStringLiteral("logger ") + other + QStringLiteral(" in the reader");
            if (other == turns[t].serial || !turns[t].lines.contains(inReader))
                continue;
            EXPECT_FALSE(turns[t].lines.contains(QStringLiteral("cancelled"))) << why;
            EXPECT_TRUE(t + 1 < turns.size() && turns[t + 1].serial == other)
                << "not gone on with " << other.toStdString() << "\n" << why;
        }
    }
    // No file but the loggers' own, under their own names.
    for (const QString& file : FilesUnder(Home.path(), QStringLiteral("*.kvx"))) {
        const QString name = QFileInfo(file).fileName();
        EXPECT_TRUE(name == QStringLiteral("S_%1.kvx").arg(kTurnFirst) || name == QStringLiteral("S_%1.kvx").arg(kTurnSecond))
            << name.toStdString() << "\n" << why;
    }
    for (int unit = 0; unit < 2; ++unit) {
        if (!GetParam().Present(unit))
            continue;
        const QString logger = LoggerSerialNumberText(serials[unit]);
        SCOPED_TRACE(logger.toStdString());
        const auto says = [&](const char* state) { return told.all.contains(logger + QString::fromLatin1(state)); };
        const auto event = [&](const char* change) {
            return !told.events.filter(QStringLiteral("[AUTO MODE] Logger ") + QString::fromLatin1(change) + logger)
                        .isEmpty();
        };
        const TTurn* last = nullptr;
        for (const TTurn& turn : turns)
            if (turn.serial == logger)
                last = &turn;
        const bool completed = last && last->lines.contains(QStringLiteral("Completed.  REMOVE LOGGER."));
        const bool queryBoth = told.all.contains(logger) && told.all.contains(QStringLiteral("Query both loggers"));
        const bool saved = WholeTripSaved(unit, why);
        // Put in between the last identity read and a command, a logger takes the command meant
        // for the other; the lines name it and ask for both to be queried, and its trip is lost.
        const bool changedInstead = queryBoth && told.all.contains(QStringLiteral("or logger ") + logger);

        const TQueried q = Query(unit);
        // The log window and the event log tell it one state, the state it is in.
        test::ExpectOneAccountOfLogger({.autoModeLog = told.memo, .eventLog = told.events.join(QLatin1Char('\n'))},
                                       {serials[unit], KV6LoggerMode::Logging, q.information});
        // What it holds against what it held.
        const TQueried& held = Before[unit];
        const bool untouched = q.mode == held.mode && q.samples == held.samples &&
                               std::abs(q.period - held.period) < 0.5 * kSecond &&
                               std::abs(q.delay - held.delay) < 0.5 * kSecond;
        if (Started(q.mode)) {
            EXPECT_GT(q.period, 0.5 * kSecond) << "logs at period 0\n" << why;
        }
        // What the lines say of the logger holds.
        if (completed) {
            EXPECT_TRUE(Started(q.mode) && !untouched) << int(q.mode) << "\n" << why;
            EXPECT_NEAR(q.period, kPeriodWritten, 0.5 * kSecond) << why;
            EXPECT_TRUE(saved) << why;
        }
        if (says(" was stopped but NOT read")) {
            EXPECT_EQ(q.mode, KV6LoggerMode::Stopped) << why;
        }
        if (says(" was re-used but NOT programmed or started") || says(" was re-used and programmed but NOT started")) {
            EXPECT_EQ(q.mode, KV6LoggerMode::Ready) << why;
        }
        if (says(" was re-used and programmed but NOT started")) {
            EXPECT_NEAR(q.period, kPeriodWritten, 0.5 * kSecond) << why;
        }
        if (event("stopped: ") || event("reused: ") || event("started: ")) {
            EXPECT_FALSE(untouched) << why;
        }
        if (event("reused: ")) {
            EXPECT_TRUE(q.mode == KV6LoggerMode::Ready || Started(q.mode)) << int(q.mode) << "\n" << why;
        }
        if (event("started: ")) {
            EXPECT_TRUE(Started(q.mode)) << int(q.mode) << "\n" << why;
        }
        if (untouched)
            continue;
        // A logger changed: named by the lines, in the state they give it.
        EXPECT_TRUE(told.all.contains(logger)) << "changed but not named\n" << why;
        if (q.mode == KV6LoggerMode::Stopped) {
            EXPECT_EQ(q.samples, held.samples) << why;
            EXPECT_TRUE(says(" was stopped but NOT read") || says(" may have been stopped") ||
                        says(" may have been re-used") || says(" was stopped, but its information could not be read back") ||
                        queryBoth || (saved && event("stopped: ")))
                << why;
            instead += changedInstead && !saved ? 1 : 0;
        } else if (q.mode == KV6LoggerMode::Ready) {
            instead += changedInstead && !saved ? 1 : 0;
            EXPECT_TRUE(saved || changedInstead) << "re-used with its trip not saved\n" << why;
            EXPECT_TRUE(says(" was re-used") || says(" may have been re-used") || says(" was programmed") ||
                        says(" may have been programmed") || says(" may have started") ||
                        says(" may have been started") || queryBoth)
                << why;
        } else if (Started(q.mode)) {
            instead += changedInstead && !saved ? 1 : 0;
            EXPECT_TRUE(saved || changedInstead) << "started with its trip not saved\n" << why;
            EXPECT_TRUE(completed || says(" was started") || says(" may have started") ||
                        says(" may have been started") || queryBoth)
                << why;
        } else {
            ADD_FAILURE() << "mode " << int(q.mode) << "\n" << why;
        }
    }
    return instead;
}

TEST_P(AutoModeEveryExchange, EachLoggerEndsAsTheLinesSay)
{
    const TTurnCase& c = GetParam();
    // Both loggers as they are before any turn.
    Clock = std::make_shared<sim::TSimLineClock>();
    line = std::make_unique<sim::TSimLine>(std::vector{TurnLogger(c.ModelOf(0), false), TurnLogger(c.ModelOf(1), true)},
                                           Clock);
    ASSERT_TRUE(line->Start());
    GlobalComPortMap().Assign(kCOMNumber, line->DevicePath());
    for (int unit = 0; unit < 2; ++unit)
        if (c.Present(unit))
            Before[unit] = Query(unit);
    line->Stop();
    line.reset();
    TEveryExchangeSweep<TTold> sweep;
    sweep.name = c.name;
    sweep.fault.kind = c.lost ? TExchangeFault::Kind::Lost : TExchangeFault::Kind::Swap;
    sweep.route = [this](const sim::TSimExchangeFaults& faults, std::int64_t position) {
        return Run(faults, position == 0);
    };
    sweep.exchanges = [this] { return Exchanges; };
    sweep.check = [this, fault = sweep.fault](const TTold& told, std::int64_t position) {
        if (position == 0) {
            EXPECT_EQ(told.memo.count(QStringLiteral("Completed.  REMOVE LOGGER.")), 1) << told.all.toStdString();
            CleanCommands = line->CommandsTaken(0);
        }
        return CheckInvariants(told, TFaultSpan::Of(fault.At(position))) > 0;
    };
    // Another logger put in between the last identity read before a command and the command itself
    // takes it; its own turn then stops, reads and saves it, unless the command was an Orvo's or a
    // Pavo's re-use, which erases its trip unread: one place of a turn. A Jov's re-use is guarded by
    // a challenge over the logger's own counter, which another fails; a Jov3a and a Pavo take none of
    // each other's commands.
    const auto jov = [](sim::TSimModel m) {
        return m == sim::TSimModel::Jov1 || m == sim::TSimModel::Jov3 || m == sim::TSimModel::Jov3a;
    };
    const bool jovMet = jov(c.ModelOf(0)) || jov(c.ModelOf(1));
    sweep.cap = c.lost || jovMet || !c.Present(1) ? 0 : 1;
    // A turn reads, re-uses and programs a logger: many exchanges, an Orvo's most of all. Shared
    // finely, so that a crowded machine's share of a processor still ends a turn in minutes.
    sweep.processes = c.model == sim::TSimModel::Orvo || c.ModelOf(1) == sim::TSimModel::Orvo ? 8 : 6;
    if (c.aroundCommands) {
        // The exchanges about each command the first logger took in the clean run, where a logger
        // put in can take it or leave its outcome open; the read between is the read sweeps' own.
        sweep.positions = [this](std::int64_t exchanges) {
            std::vector<std::int64_t> around;
            for (const sim::TSimCommandTaken& command : CleanCommands)
                for (std::int64_t n = command.exchange - kAroundCommand; n <= command.exchange + kAroundCommand; ++n)
                    if (n >= 1 && n <= exchanges && (around.empty() || around.back() < n))
                        around.push_back(n);
            return around;
        };
        sweep.processes = 2;
    }
    SweepEveryExchange(sweep);
}

std::vector<TTurnCase> TurnCases()
{
    std::vector<TTurnCase> cases;
    for (const auto& [name, model] : {std::pair{"Jov3a", sim::TSimModel::Jov3a}, std::pair{"Orvo", sim::TSimModel::Orvo},
                                      std::pair{"Pavo", sim::TSimModel::Pavo}})
        for (const bool lost : {false, true})
            cases.push_back({name + std::string(lost ? "Lost" : "Swap"), model, lost});
    return cases;
}

// The older Jov families; a logger of another family put in (an Orvo and a Pavo frame their packets
// alike and share their mode commands); the logger taken out with none put in.
std::vector<TTurnCase> FamilyCases()
{
    std::vector<TTurnCase> cases;
    for (const auto& [name, model] : {std::pair{"Jov1", sim::TSimModel::Jov1}, std::pair{"Jov3", sim::TSimModel::Jov3}})
        for (const bool lost : {false, true})
            cases.push_back({name + std::string(lost ? "Lost" : "Swap"), model, lost});
    cases.push_back({"OrvoThenPavo", sim::TSimModel::Orvo, false, sim::TSimModel::Pavo});
    cases.push_back({"PavoThenOrvo", sim::TSimModel::Pavo, false, sim::TSimModel::Orvo});
    cases.push_back({"Jov3aThenPavo", sim::TSimModel::Jov3a, false, sim::TSimModel::Pavo});
    for (const auto& [name, model] : {std::pair{"Jov3a", sim::TSimModel::Jov3a}, std::pair{"Orvo", sim::TSimModel::Orvo},
                                      std::pair{"Pavo", sim::TSimModel::Pavo}})
        cases.push_back({name + std::string("TakenOut"), model, false, sim::TSimModel::None});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Turns, AutoModeEveryExchange, testing::ValuesIn(TurnCases()),
                         [](const testing::TestParamInfo<TTurnCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Families, AutoModeEveryExchange, testing::ValuesIn(FamilyCases()),
                         [](const testing::TestParamInfo<TTurnCase>& info) { return info.param.name; });

// A Jov3a put in beside a Pavo, the two sharing their rate alone: about each command the Pavo took
// (the other pairs run at every exchange among the families above).
std::vector<TTurnCase> FamilyPairTurnCases()
{
    return {{"PavoThenJov3a", sim::TSimModel::Pavo, false, sim::TSimModel::Jov3a, true}};
}

INSTANTIATE_TEST_SUITE_P(FamilyPairs, AutoModeEveryExchange, testing::ValuesIn(FamilyPairTurnCases()),
                         [](const testing::TestParamInfo<TTurnCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kvw::test
