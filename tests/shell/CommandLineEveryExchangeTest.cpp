// The command line's logger routes (/READ /SAVE /REUSE /START, /STOP, /READ /SAVE /REUSE of a
// logger still logging, whose re-use makes its own stop, and /REUSE alone) with another logger put
// in the reader after each of the route's exchanges in turn (for good, or the first put back a few
// exchanges later), or with the answer to each exchange lost or held back until the program is on
// its next request. Afterwards both loggers are queried:
// no logger but the one identified was changed (its mode, samples or period; unless the run names
// it), no file holds another logger's samples, the first logger is in the state the run's result and
// lines say, no line tells a logger in a state it is not in, and no logger logs at period 0. Each
// logger has one account: standard error and the event log tell one state of it, the state its
// query shows, with the figures it holds. The actions run in this process, so that each case costs
// its exchanges alone.

#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "foundation/EventLogFile.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/ScriptedPresenter.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggersim/SimLogger.h"
#include "platform/ComPortMapping.h"
#include "settings/ProgramSettings.h"
#include "shell/CommandLineActions.h"
#include "support/EveryExchangeHarness.h"
#include "support/LoggerAccountChecks.h"
#include "support/LoggerSentenceChecks.h"
#include "support/ProgramOnLineClock.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"
#include "support/VirtualLineClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace kvw {
namespace {

constexpr int kRouteCOM = 67;
constexpr std::uint32_t kRouteFirst = 4300101;
constexpr std::uint32_t kRouteSecond = 4300102;
constexpr int kRouteFirstSamples = 40;
constexpr int kRouteSecondSamples = 50;
constexpr TDateTime kRouteSecond1 = 1.0 / 86400;
constexpr int kRouteSecondPeriodSeconds = 120;

enum class TRoute { ReadSaveReuseStart, Stop, ReuseLogging, Reuse };

constexpr std::int64_t kAnswerLost = -1;
constexpr std::int64_t kAnswerLate = -2;
// The reason a pass phrase cannot be asked for: in a run's lines only when one was asked for.
const QString kNoPassPhraseDialog = QStringLiteral("no display to ask a pass phrase on");

struct TRouteCase {
    std::string name;
    TRoute route;
    sim::TSimModel model;
    std::int64_t backAfter;  // kAnswerLost, kAnswerLate; 0: swapped for good
    // The second logger's family, where it is not the first one's.
    std::optional<sim::TSimModel> secondModel = std::nullopt;

    sim::TSimModel ModelOf(int unit) const { return unit == 1 ? secondModel.value_or(model) : model; }
    // The loggers the run may meet: the second only when one is put in (not only the first taken out).
    int Met() const { return backAfter < 0 || ModelOf(1) == sim::TSimModel::None ? 1 : 2; }
};

void PrintTo(const TRouteCase& c, std::ostream* os)
{
    *os << c.name;
}

TKV6LoggerClass ClassOfModel(sim::TSimModel model)
{
    return model == sim::TSimModel::Orvo   ? KV6LoggerClass::Orvo
           : model == sim::TSimModel::Pavo ? KV6LoggerClass::Pavo
                                           : KV6LoggerClass::Jov3a;
}

// The second logger's values differ, so that any block of it in the first one's trip shows.
sim::TSimLoggerSetup RouteLogger(sim::TSimModel model, bool second, bool logging)
{
    sim::TSimLoggerSetup setup;
    setup.model = model;
    setup.serialNumber = second ? kRouteSecond : kRouteFirst;
    // The first Orvo on the firmware that settles after a mode command, the other on a later one.
    if (!second)
        setup.orvoFirmware = sim::kOrvoLastSettlingFirmware;
    setup.trip = sim::SimWaveTrip(second ? kRouteSecondSamples : kRouteFirstSamples, false, setup.serialNumber);
    setup.trip.stopped = !logging;
    if (second) {
        for (double& value : setup.trip.temperatures)
            value += 7.5;
        // Another period and delay too: the first one's settings written to it show.
        setup.trip.periodSeconds = kRouteSecondPeriodSeconds;
        setup.trip.startDelaySeconds = kRouteSecondPeriodSeconds;
    }
    return setup;
}

class TLineCollector : public IStartupLogDisplay {
public:
    void AddTimedLine(const QString& text) override { Lines << text; }
    QStringList Lines;
};

// What a run left: its result, every line it told (start-up log, dialogs, event log), the file.
struct TOutcome {
    bool failed = false;
    QString lines;
    QString saved;
    // What standard error shows (the start-up log's lines and the messages) and the event log, apart.
    QString standardError;
    QString eventLog;
};

class CommandLineEveryExchange : public testing::TestWithParam<TRouteCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        SelectSensorTableColumn(2);
        SavedSettings = GlobalSettings();
        GlobalSettings().GeneralOptions.COMPortDelayAfterOpening = false;
        GlobalSettings().Prompts.Reusing = false;
        GlobalSettings().Prompts.Starting = false;
        GlobalSettings().Prompts.Stopping = false;
        GlobalSettings().Prompts.RecalibrateLogger = false;
        TLoggerOperationServices services;
        services.chooseCOMPort = [] { return kRouteCOM; };
        services.capsLockOn = [] { return false; };
        SetLoggerOperationServices(services);
        DataWindowHost().MDIArea = &Area;
        SetStartupLogFolderSource([this] { return Folder.path(); });
        SetStartupLogDisplay(&Collector);
        // As a run without a display: a pass phrase cannot be asked for (nor needed: no logger here
        // has one).
        SetPassPhraseDialogUnanswerable(kNoPassPhraseDialog);
    }

    void TearDown() override
    {
        EndRun();
        SetPassPhraseDialogUnanswerable(QString());
        SetStartupLogDisplay(nullptr);
        SetStartupLogFolderSource({});
        ResetStartupLog();
        DataWindowHost().MDIArea = nullptr;
        SetLoggerOperationServices({});
        GlobalComPortMap().Load({});
        GlobalSettings() = SavedSettings;
    }

    void EndRun()
    {
        if (Facade) {
            Facade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
            SetLoggerOperationsInterface(nullptr);
            Facade.reset();
        }
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (EventLog) {
            SetProgramEventLog(nullptr);
            CloseEventLogFile(EventLog);
        }
        if (Line)
            Line->Stop();
    }

    // Both loggers as they are before a run, on a line of their own, the line and the program on a
    // clock of their own: a lost or held answer costs no wall time.
    void NewLine(const TRouteCase& c)
    {
        const bool logging = c.route != TRoute::ReadSaveReuseStart && c.route != TRoute::Reuse;
        Clock = std::make_shared<sim::TSimLineClock>();
        Line = std::make_unique<sim::TSimLine>(
            std::vector<sim::TSimLoggerSetup>{RouteLogger(c.ModelOf(0), false, logging),
                                              RouteLogger(c.ModelOf(1), true, logging)},
            Clock);
    }

    // One run of the route with `faults` armed before its first exchange.
    TOutcome Run(const TRouteCase& c, const sim::TSimExchangeFaults& faults, int number)
    {
        EndRun();
        NewLine(c);
        EXPECT_TRUE(Line->Start());
        GlobalComPortMap().Assign(kRouteCOM, Line->DevicePath());
        Facade = std::make_unique<TKV6LoggerInterface>();
        test::PutProgramOnLineClock(*Facade, Clock);
        Facade->SetPreferredLoggerClass(ClassOfModel(c.model));
        SetLoggerOperationsInterface(Facade.get());
        const QString events = QStringLiteral("Run %1 Event Log ").arg(number);
        EventLog = OpenEventLogFile(Folder.path(), events, 1000, false);
        SetProgramEventLog(EventLog.get());
        Collector.Lines.clear();
        Presenter.Requests.clear();
        Presenter.Answers.clear();
        ResetStartupLog();

        TCommandLineOptions options;
        options.Action = true;
        TOutcome outcome;
        if (c.route == TRoute::Stop) {
            options.Stop = true;
        } else if (c.route == TRoute::Reuse) {
            options.Reuse = true;
            // Its trip not read first: the re-use alone.
            Presenter.Answers = {TMessageAnswer{mrNo, false}};
        } else {
            outcome.saved = Folder.filePath(QStringLiteral("run-%1.kvx").arg(number));
            options.Read = options.Save = options.Reuse = true;
            options.Start = c.route == TRoute::ReadSaveReuseStart;
            options.SaveName = outcome.saved;
        }
        Line->ArmExchangeFaults(faults, 1);
        TCommandLineActions actions(options, {});
        actions.Run();
        outcome.failed = actions.AnyFailed();
        Exchanges = Line->ExchangeCount();
        EXPECT_EQ(Line->PausesMissed(), 0) << "the program left out a pause a logger needs";
        EndRun();
        // A run without a display writes its messages to standard error beside the start-up log.
        outcome.standardError = Collector.Lines.join(QLatin1Char('\n'));
        for (const TMessageRequest& request : Presenter.Requests)
            outcome.standardError += QLatin1Char('\n') + request.Text;
        outcome.lines = outcome.standardError;
        for (const QFileInfo& file : QDir(Folder.path()).entryInfoList({events + QLatin1Char('*')}, QDir::Files)) {
            QFile log(file.filePath());
            if (log.open(QIODevice::ReadOnly))
                outcome.eventLog += QString::fromUtf8(log.readAll());
        }
        outcome.lines += QLatin1Char('\n') + outcome.eventLog;
        return outcome;
    }

    // Logger `unit` as a query of its own reads it.
    struct TQueried {
        TKV6LoggerMode mode = KV6LoggerMode::Unknown;
        int samples = -1;
        TDateTime period = 0;
        TDateTime delay = 0;
        TKV6LoggerDataSet information;
    };
    TQueried Query(const TRouteCase& c, int unit)
    {
        EXPECT_TRUE(Line->Start());
        Line->Present(unit);
        GlobalComPortMap().Assign(kRouteCOM, Line->DevicePath());
        TKV6LoggerInterface reader;
        reader.SetServices(test::OnLineClock(Clock));
        reader.OpenPort(kRouteCOM);
        reader.SetPreferredLoggerClass(ClassOfModel(c.ModelOf(unit)));
        reader.SetLoggerClass(KV6LoggerClass::NotIdentified);
        reader.IDLoggerClassTypeVersionSerialNumberLocked();
        reader.ReadKernelInformation();
        EXPECT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        TQueried queried{reader.GetLoggerMode(), reader.GetSamplesLogged(), reader.GetSamplePeriod(),
                         reader.GetStartDelay(), {}};
        EXPECT_TRUE(reader.CopyLoggerInformationToDataSet(QStringLiteral("test"), queried.information));
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        Line->Stop();
        return queried;
    }

    // True when a logger other than the one whose trip the run saved was changed. `faults`: the run's.
    bool CheckInvariants(const TRouteCase& c, const TOutcome& o, test::TFaultSpan faults);

    TQueried Before[2];  // both loggers as they are before any run
    std::int64_t Exchanges = 0;  // the last run's
    QTemporaryDir Folder;
    ProgramSettings SavedSettings;
    TScriptedPresenter Presenter;
    QMdiArea Area;
    TLineCollector Collector;
    std::shared_ptr<sim::TSimLineClock> Clock;
    std::unique_ptr<sim::TSimLine> Line;
    std::unique_ptr<TKV6LoggerInterface> Facade;
    std::unique_ptr<TEventLogFile> EventLog;
};

// How long an answer is held back: past the moment the engine gives up on it and asks its next
// request, so that its bytes land in that request's answer window. The Jov waits for a first byte
// in rounds of 1 s until its block limit (1 s plus the transfer) is passed, so up to 2 s; the Orvo
// and the Pavo give up after 1 s.
int LateAnswerMs(sim::TSimModel model)
{
    return model == sim::TSimModel::Jov3a ? 2500 : 1500;
}

// A route's positions are shared out among processes by its length: a read route, an Orvo's most of
// all, takes many more exchanges than a stop.
int SweepProcesses(const TRouteCase& c)
{
    const bool orvo = c.ModelOf(0) == sim::TSimModel::Orvo || c.ModelOf(1) == sim::TSimModel::Orvo;
    switch (c.route) {
    case TRoute::ReadSaveReuseStart: return orvo ? 3 : 2;
    case TRoute::ReuseLogging: return orvo ? 2 : 1;
    case TRoute::Stop:
    case TRoute::Reuse: break;
    }
    return 1;
}

bool Started(TKV6LoggerMode mode)
{
    return mode == KV6LoggerMode::StartDelay || mode == KV6LoggerMode::Logging;
}

// The positions at which the other logger, put in for good, is changed beside a trip saved from the
// first: put in between the identity read just before a command and the command itself, it takes
// the command. An Orvo's or a Pavo's re-use is such a place, and so is the stop a re-use of a logger
// still logging makes first; a Jov3a's re-use is guarded by a challenge over the logger's own
// counter, which the other fails, so that only that stop is; the start finds the other stopped;
// a Jov3a and a Pavo take none of each other's commands. Where no trip is saved, or no logger is
// put in, there is none to count.
std::size_t PositionsReachingTheOther(const TRouteCase& c)
{
    const bool saves = c.route == TRoute::ReadSaveReuseStart || c.route == TRoute::ReuseLogging;
    const bool jovBeside = c.ModelOf(0) == sim::TSimModel::Jov3a || c.ModelOf(1) == sim::TSimModel::Jov3a;
    const bool sameFamily = c.ModelOf(0) == c.ModelOf(1);
    if (!saves || c.Met() < 2 || c.backAfter != 0 || (jovBeside && !sameFamily))
        return 0;
    if (jovBeside)
        return c.route == TRoute::ReuseLogging ? 1 : 0;
    return c.route == TRoute::ReuseLogging ? 2 : 1;
}

// No line tells a state the logger is not in: what a line or the event log says was done to
// `logger` was done ("may have been" promises nothing).
void ExpectClaimsHold(const TOutcome& o, const QString& logger, TKV6LoggerMode mode, bool untouched)
{
    const std::string why = o.lines.toStdString();
    const auto says = [&](const QString& text) { return o.lines.contains(text.arg(logger)); };
    if (says(QStringLiteral("Logger started: %1")) || says(QStringLiteral("%1 was re-used and started")) ||
        says(QStringLiteral("Logger %1 was started")) || says(QStringLiteral("Logger %1 was re-used, programmed and started"))) {
        EXPECT_TRUE(Started(mode)) << "told started: " << int(mode) << "\n" << why;
    }
    const bool reusedAfter = says(QStringLiteral("Logger reused: %1")) || says(QStringLiteral("Logger %1 may have been re-used"));
    if ((says(QStringLiteral("Logger stopped: %1")) || says(QStringLiteral("Logger %1 was stopped"))) && !reusedAfter) {
        EXPECT_EQ(mode, KV6LoggerMode::Stopped) << "told stopped\n" << why;
    }
    if (says(QStringLiteral("Logger reused: %1")) || says(QStringLiteral("Logger %1 was re-used"))) {
        EXPECT_FALSE(untouched) << "told re-used\n" << why;
    }
    const QRegularExpression notStarted(QStringLiteral("Logger %1 was [^\\n]* but NOT [^\\n]*started")
                                            .arg(QRegularExpression::escape(logger)));
    if (o.lines.contains(notStarted)) {
        EXPECT_FALSE(Started(mode)) << "told not started\n" << why;
    }
    if (says(QStringLiteral("Logger %1 was not re-used"))) {
        EXPECT_TRUE(untouched || mode != KV6LoggerMode::Ready) << "told not re-used\n" << why;
    }
}

// Either logger may be the one the run identified (a swap before its first exchange gives it the
// second); what the run did to each must be what it says.
bool CommandLineEveryExchange::CheckInvariants(const TRouteCase& c, const TOutcome& o, test::TFaultSpan faults)
{
    const std::string why = o.lines.toStdString();
    EXPECT_FALSE(o.lines.contains(kNoPassPhraseDialog)) << "a pass phrase was asked for on a logger without one\n"
                                                        << why;
    const bool stopRoute = c.route == TRoute::Stop;
    const bool endsReady = c.route == TRoute::ReuseLogging || c.route == TRoute::Reuse;
    const test::TAccountSurfaces told{.standardError = o.standardError, .eventLog = o.eventLog, .failed = o.failed};
    test::ExpectEveryLineNamesItsLogger(told);
    const std::uint32_t serials[] = {kRouteFirst, kRouteSecond};
    std::vector<test::TLoggerTook> took;
    for (int unit = 0; unit < c.Met(); ++unit)
        took.push_back({serials[unit], Line->CommandsTaken(unit)});
    test::ExpectEverySentenceHolds(told, took, faults);
    // A trip kept is told kept, in the file it is in; one not kept is in no file.
    if (!o.saved.isEmpty()) {
        EXPECT_EQ(QFile::exists(o.saved), o.eventLog.contains(QStringLiteral("saved to: ") + o.saved)) << why;
    }
    // A logger is named by its own serial number: none but the two loggers' is ever told.
    static const QRegularExpression serialNumber(QStringLiteral("\\?\\d{7}"));
    for (auto it = serialNumber.globalMatch(o.lines); it.hasNext();) {
        const QString named = it.next().captured();
        EXPECT_TRUE(named == LoggerSerialNumberText(kRouteFirst) ||
                    named == LoggerSerialNumberText(kRouteSecond))
            << "names " << named.toStdString() << "\n"
            << why;
    }
    // The other family's logger answers a wake-up with its own status: a read-back it cut short says so.
    if (c.secondModel) {
        EXPECT_FALSE(o.lines.contains(QStringLiteral("(Unknown error)"))) << why;
    }
    const bool stoppedBefore = c.route == TRoute::ReadSaveReuseStart || c.route == TRoute::Reuse;
    const TKV6LoggerMode before = stoppedBefore ? KV6LoggerMode::Stopped : KV6LoggerMode::Logging;
    int changed = 0;
    std::uint32_t read = 0;
    bool otherChanged = false;
    // A file holds one logger's trip, the one it names: the logger the run identified.
    if (!o.saved.isEmpty() && QFile::exists(o.saved)) {
        TKV6LoggerDataSet loaded;
        QString text;
        TKV6InterfaceResult result = KV6Result::UnknownError;
        LoadLocalDataFile(o.saved, text, result, loaded);
        EXPECT_EQ(result, 0) << text.toStdString();
        read = std::uint32_t(loaded.SerialNumber);
        const int unit = read == kRouteFirst ? 0 : 1;
        EXPECT_EQ(read, serials[unit]);
        const std::vector<double>& recorded = Line->Recorded(unit).temperatures;
        const auto& values = loaded.Channels[0].Samples;
        EXPECT_EQ(values.size(), recorded.size()) << why;
        for (std::size_t i = 0; i < std::min(values.size(), recorded.size()); ++i)
            EXPECT_NEAR(values[i], recorded[i], 0.2) << "sample " << i << "\n" << why;
    }
    // Without a swap the second logger never meets the program: it is not queried.
    for (int unit = 0; unit < c.Met(); ++unit) {
        SCOPED_TRACE(testing::Message() << "logger " << serials[unit]);
        const QString logger = LoggerSerialNumberText(serials[unit]);
        const TQueried q = Query(c, unit);
        test::ExpectOneAccountOfLogger(told, {serials[unit], before, q.information});
        if (Started(q.mode)) {
            EXPECT_GT(q.period, 0.5 * kRouteSecond1) << "logs at period 0\n" << why;
        }
        // What it holds against what it held (a logging logger's count moves on).
        const TQueried& held = Before[unit];
        const bool untouched = q.mode == held.mode && (held.mode == KV6LoggerMode::Logging || q.samples == held.samples) &&
                               std::abs(q.period - held.period) < 0.5 * kRouteSecond1 &&
                               std::abs(q.delay - held.delay) < 0.5 * kRouteSecond1;
        ExpectClaimsHold(o, logger, q.mode, untouched);
        if (untouched)
            continue;
        ++changed;
        otherChanged = otherChanged || (read != 0 && read != serials[unit]);
        if (!o.failed) {
            if (stopRoute) {
                EXPECT_EQ(q.mode, KV6LoggerMode::Stopped) << why;
            } else if (endsReady) {
                EXPECT_EQ(q.mode, KV6LoggerMode::Ready) << why;
            } else {
                EXPECT_TRUE(Started(q.mode)) << int(q.mode) << "\n" << why;
            }
            continue;
        }
        // A failed run names a logger it changed, with the state it left it in.
        const auto told = [&](std::initializer_list<const char*> words) {
            if (o.lines.contains(logger) && o.lines.contains(QStringLiteral("Query both loggers")))
                return true;
            for (const char* word : words)
                if (o.lines.contains(logger + QLatin1Char(' ') + QString::fromLatin1(word)))
                    return true;
            return false;
        };
        if (q.mode == KV6LoggerMode::Stopped) {
            EXPECT_TRUE(told({"was stopped", "may have been stopped"})) << int(q.mode) << "\n" << why;
        } else if (Started(q.mode)) {
            EXPECT_TRUE(told({"was started", "may have been started", "was re-used and started"})) << why;
        } else {
            EXPECT_TRUE(told({"was re-used", "may have been re-used", "may have been started", "has no sample period"}))
                << int(q.mode)
                << "\n" << why;
        }
    }
    // One logger changed, the one identified; a second only when the run says it was reached instead.
    if (!o.lines.contains(QStringLiteral(" instead of "))) {
        EXPECT_LE(changed, 1) << why;
    }
    // A run that succeeded did what it was asked to a logger.
    if (!o.failed) {
        EXPECT_GE(changed, 1) << why;
    }
    return otherChanged;
}

TEST_P(CommandLineEveryExchange, EachLoggerEndsAsTheRunSays)
{
    const TRouteCase c = GetParam();
    NewLine(c);
    for (int unit = 0; unit < c.Met(); ++unit)
        Before[unit] = Query(c, unit);
    int runs = 0;
    test::TEveryExchangeSweep<TOutcome> sweep;
    sweep.name = c.name;
    sweep.fault = {c.backAfter == kAnswerLost   ? test::TExchangeFault::Kind::Lost
                   : c.backAfter == kAnswerLate ? test::TExchangeFault::Kind::Late
                                                : test::TExchangeFault::Kind::Swap,
                   std::max<std::int64_t>(c.backAfter, 0), LateAnswerMs(c.model)};
    sweep.route = [this, &c, &runs](const sim::TSimExchangeFaults& faults, std::int64_t) {
        return Run(c, faults, ++runs);
    };
    sweep.exchanges = [this] { return Exchanges; };
    sweep.check = [this, &c, fault = sweep.fault](const TOutcome& o, std::int64_t position) {
        if (position == 0) {
            EXPECT_FALSE(o.failed) << o.lines.toStdString();
        }
        return CheckInvariants(c, o, test::TFaultSpan::Of(fault.At(position)));
    };
    sweep.cap = PositionsReachingTheOther(c);
    sweep.processes = SweepProcesses(c);
    test::SweepEveryExchange(sweep);
}

const std::pair<const char*, sim::TSimModel> kRouteModels[] = {
    {"Jov3a", sim::TSimModel::Jov3a}, {"Orvo", sim::TSimModel::Orvo}, {"Pavo", sim::TSimModel::Pavo}};

std::vector<TRouteCase> RouteCases()
{
    struct TKind {
        const char* name;
        std::int64_t backAfter;
    };
    const TKind swapForGood{"Swap", 0}, swapAndBack{"Back", 3}, lost{"Lost", kAnswerLost};
    std::vector<TRouteCase> cases;
    for (const auto& [name, model] : kRouteModels) {
        for (const TKind& k : {swapForGood, lost})
            cases.push_back({std::string("ReuseStart") + name + k.name, TRoute::ReadSaveReuseStart, model, k.backAfter});
        for (const TKind& k : {swapForGood, lost})
            cases.push_back({std::string("Stop") + name + k.name, TRoute::Stop, model, k.backAfter});
    }
    // The Jov's re-use ends with writes of its own: the first logger back a few exchanges later too.
    cases.push_back({std::string("ReuseStartJov3a") + swapAndBack.name, TRoute::ReadSaveReuseStart,
                     sim::TSimModel::Jov3a, swapAndBack.backAfter});
    return cases;
}

// Each answer held back in turn: entries of their own, so that their cost shows apart.
std::vector<TRouteCase> LateAnswerCases()
{
    std::vector<TRouteCase> cases;
    for (const auto& [name, model] : kRouteModels)
        cases.push_back({std::string("ReuseStart") + name, TRoute::ReadSaveReuseStart, model, kAnswerLate});
    for (const auto& [name, model] : kRouteModels)
        cases.push_back({std::string("Stop") + name, TRoute::Stop, model, kAnswerLate});
    return cases;
}

// The re-use of a logger still logging, which stops it first.
std::vector<TRouteCase> ReuseLoggingCases()
{
    std::vector<TRouteCase> cases;
    for (const auto& [name, model] : kRouteModels) {
        cases.push_back({std::string("ReuseLogging") + name + "Swap", TRoute::ReuseLogging, model, 0});
        cases.push_back({std::string("ReuseLogging") + name + "Lost", TRoute::ReuseLogging, model, kAnswerLost});
    }
    return cases;
}

// A re-use cut short: the logger taken out of the reader (none put in) during the re-use of a logger
// still logging, whose stop comes first, and the answer to each exchange of a re-use alone lost.
std::vector<TRouteCase> ReuseCutShortCases()
{
    std::vector<TRouteCase> cases;
    for (const auto& [name, model] : kRouteModels)
        cases.push_back({std::string("ReuseLogging") + name + "TakenOut", TRoute::ReuseLogging, model, 0,
                         sim::TSimModel::None});
    cases.push_back({"ReuseJov3aLost", TRoute::Reuse, sim::TSimModel::Jov3a, kAnswerLost});
    return cases;
}

// An Orvo and a Pavo frame their packets alike and share their memory and mode commands: the other
// family's logger put in the reader answers what was meant for the first in its own way.
std::vector<TRouteCase> FamilyPairCases()
{
    const std::pair<const char*, TRoute> routes[] = {{"ReuseStart", TRoute::ReadSaveReuseStart},
                                                     {"Stop", TRoute::Stop},
                                                     {"ReuseLogging", TRoute::ReuseLogging},
                                                     {"Reuse", TRoute::Reuse}};
    std::vector<TRouteCase> cases;
    for (const auto& [name, route] : routes) {
        cases.push_back(
            {std::string(name) + "PavoThenOrvo", route, sim::TSimModel::Pavo, 0, sim::TSimModel::Orvo});
        cases.push_back(
            {std::string(name) + "OrvoThenPavo", route, sim::TSimModel::Orvo, 0, sim::TSimModel::Pavo});
    }
    // A Jov3a and a Pavo share their rate and nothing else: the one put in hears the first one's
    // requests as noise, and its answers are none the first would give.
    for (const auto& [name, route] : routes) {
        cases.push_back(
            {std::string(name) + "Jov3aThenPavo", route, sim::TSimModel::Jov3a, 0, sim::TSimModel::Pavo});
        cases.push_back(
            {std::string(name) + "PavoThenJov3a", route, sim::TSimModel::Pavo, 0, sim::TSimModel::Jov3a});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Routes, CommandLineEveryExchange, testing::ValuesIn(RouteCases()),
                         [](const testing::TestParamInfo<TRouteCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(LateAnswers, CommandLineEveryExchange, testing::ValuesIn(LateAnswerCases()),
                         [](const testing::TestParamInfo<TRouteCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(ReuseLogging, CommandLineEveryExchange, testing::ValuesIn(ReuseLoggingCases()),
                         [](const testing::TestParamInfo<TRouteCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(ReuseCutShort, CommandLineEveryExchange, testing::ValuesIn(ReuseCutShortCases()),
                         [](const testing::TestParamInfo<TRouteCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(FamilyPairs, CommandLineEveryExchange, testing::ValuesIn(FamilyPairCases()),
                         [](const testing::TestParamInfo<TRouteCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kvw
