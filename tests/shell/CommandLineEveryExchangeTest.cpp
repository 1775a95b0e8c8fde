// The command line's logger routes (/READ /SAVE /REUSE /START, and /STOP) with another logger put
// in the reader after each of the route's exchanges in turn (for good, or the first put back a few
// exchanges later), or with the answer to each exchange lost. Afterwards both loggers are queried:
// no logger but the one identified was changed (unless the run names it), no file holds another
// logger's samples, the first logger is in the state the run's result and lines say, and no logger
// logs at period 0. The actions run in this process, so that each case costs its exchanges alone.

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
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace kvw {
namespace {

constexpr int kRouteCOM = 67;
constexpr std::uint32_t kRouteFirst = 4300101;
constexpr std::uint32_t kRouteSecond = 4300102;
constexpr int kRouteFirstSamples = 40;
constexpr int kRouteSecondSamples = 50;
constexpr TDateTime kRouteSecond1 = 1.0 / 86400;

enum class TRoute { ReadSaveReuseStart, Stop };

struct TRouteCase {
    const char* name;
    TRoute route;
    sim::TSimModel model;
    std::int64_t backAfter;  // -1: the answer lost; 0: swapped for good
};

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
    setup.trip = sim::SimWaveTrip(second ? kRouteSecondSamples : kRouteFirstSamples, false);
    setup.trip.stopped = !logging;
    if (second)
        for (double& value : setup.trip.temperatures)
            value += 7.5;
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
        // As a run without a display: a pass phrase cannot be asked for.
        SetPassPhraseDialogUnanswerable(QStringLiteral("no display"));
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

    // One run of the route with `faults` armed before its first exchange.
    TOutcome Run(const TRouteCase& c, const sim::TSimExchangeFaults& faults, int number)
    {
        EndRun();
        const bool logging = c.route == TRoute::Stop;
        Line = std::make_unique<sim::TSimLine>(std::vector<sim::TSimLoggerSetup>{
            RouteLogger(c.model, false, logging), RouteLogger(c.model, true, logging)});
        EXPECT_TRUE(Line->Start());
        GlobalComPortMap().Assign(kRouteCOM, Line->DevicePath());
        Facade = std::make_unique<TKV6LoggerInterface>();
        Facade->SetSettleDelay([](std::uint32_t) {});
        Facade->JovEngine().SetExternalWritePace(0);
        Facade->SetPreferredLoggerClass(ClassOfModel(c.model));
        SetLoggerOperationsInterface(Facade.get());
        const QString events = QStringLiteral("Run %1 Event Log ").arg(number);
        EventLog = OpenEventLogFile(Folder.path(), events, 1000, false);
        SetProgramEventLog(EventLog.get());
        Collector.Lines.clear();
        Presenter.Requests.clear();
        ResetStartupLog();

        TCommandLineOptions options;
        options.Action = true;
        TOutcome outcome;
        if (c.route == TRoute::Stop) {
            options.Stop = true;
        } else {
            outcome.saved = Folder.filePath(QStringLiteral("run-%1.kvx").arg(number));
            options.Read = options.Save = options.Reuse = options.Start = true;
            options.SaveName = outcome.saved;
        }
        Line->ArmExchangeFaults(faults, 1);
        TCommandLineActions actions(options, {});
        actions.Run();
        outcome.failed = actions.AnyFailed();
        EndRun();
        outcome.lines = Collector.Lines.join(QLatin1Char('\n'));
        for (const TMessageRequest& request : Presenter.Requests)
            outcome.lines += QLatin1Char('\n') + request.Text;
        for (const QFileInfo& file : QDir(Folder.path()).entryInfoList({events + QLatin1Char('*')}, QDir::Files)) {
            QFile log(file.filePath());
            if (log.open(QIODevice::ReadOnly))
                outcome.lines += QLatin1Char('\n') + QString::fromUtf8(log.readAll());
        }
        return outcome;
    }

    // Logger `unit` as a query of its own reads it.
    struct TQueried {
        TKV6LoggerMode mode = KV6LoggerMode::Unknown;
        int samples = -1;
        TDateTime period = 0;
    };
    TQueried Query(const TRouteCase& c, int unit)
    {
        EXPECT_TRUE(Line->Start());
        Line->Present(unit);
        GlobalComPortMap().Assign(kRouteCOM, Line->DevicePath());
        TKV6LoggerInterface reader;
        reader.OpenPort(kRouteCOM);
        reader.SetPreferredLoggerClass(ClassOfModel(c.model));
        reader.SetLoggerClass(KV6LoggerClass::NotIdentified);
        reader.IDLoggerClassTypeVersionSerialNumberLocked();
        reader.ReadKernelInformation();
        EXPECT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        TQueried queried{reader.GetLoggerMode(), reader.GetSamplesLogged(), reader.GetSamplePeriod()};
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        Line->Stop();
        return queried;
    }

    void CheckInvariants(const TRouteCase& c, const TOutcome& o);

    QTemporaryDir Folder;
    ProgramSettings SavedSettings;
    TScriptedPresenter Presenter;
    QMdiArea Area;
    TLineCollector Collector;
    std::unique_ptr<sim::TSimLine> Line;
    std::unique_ptr<TKV6LoggerInterface> Facade;
    std::unique_ptr<TEventLogFile> EventLog;
};

bool Started(TKV6LoggerMode mode)
{
    return mode == KV6LoggerMode::StartDelay || mode == KV6LoggerMode::Logging;
}

// Either logger may be the one the run identified (a swap before its first exchange gives it the
// second); what the run did to each must be what it says.
void CommandLineEveryExchange::CheckInvariants(const TRouteCase& c, const TOutcome& o)
{
    const std::string why = o.lines.toStdString();
    const bool stopRoute = c.route == TRoute::Stop;
    const std::uint32_t serials[] = {kRouteFirst, kRouteSecond};
    const int samples[] = {kRouteFirstSamples, kRouteSecondSamples};
    const TKV6LoggerMode before = stopRoute ? KV6LoggerMode::Logging : KV6LoggerMode::Stopped;
    int changed = 0;
    for (int unit = 0; unit < 2; ++unit) {
        SCOPED_TRACE(testing::Message() << "logger " << serials[unit]);
        const QString logger = LoggerSerialNumberText(serials[unit]);
        const TQueried q = Query(c, unit);
        if (Started(q.mode)) {
            EXPECT_GT(q.period, 0.5 * kRouteSecond1) << "logs at period 0\n" << why;
        }
        const bool untouched = q.mode == before && (stopRoute || q.samples == samples[unit]);
        if (untouched)
            continue;
        ++changed;
        if (!o.failed) {
            if (stopRoute) {
                EXPECT_EQ(q.mode, KV6LoggerMode::Stopped) << why;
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
        if (stopRoute || q.mode == KV6LoggerMode::Stopped) {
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
    // A file holds one logger's trip, the one it names.
    if (!o.saved.isEmpty() && QFile::exists(o.saved)) {
        TKV6LoggerDataSet loaded;
        QString text;
        TKV6InterfaceResult result = KV6Result::UnknownError;
        LoadLocalDataFile(o.saved, text, result, loaded);
        ASSERT_EQ(result, 0) << text.toStdString();
        const int unit = std::uint32_t(loaded.SerialNumber) == kRouteFirst ? 0 : 1;
        EXPECT_EQ(std::uint32_t(loaded.SerialNumber), serials[unit]);
        const std::vector<double>& recorded = Line->Recorded(unit).temperatures;
        const auto& values = loaded.Channels[0].Samples;
        ASSERT_EQ(values.size(), recorded.size()) << why;
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_NEAR(values[i], recorded[i], 0.2) << "sample " << i << "\n" << why;
    }
}

TEST_P(CommandLineEveryExchange, EachLoggerEndsAsTheRunSays)
{
    const TRouteCase c = GetParam();
    const TOutcome clean = Run(c, {}, 0);
    ASSERT_FALSE(clean.failed) << clean.lines.toStdString();
    const std::int64_t exchanges = Line->ExchangeCount();
    std::cout << c.name << ": " << exchanges << " exchanges" << std::endl;
    QElapsedTimer took;
    took.start();
    for (std::int64_t n = 1; n <= exchanges; ++n) {
        SCOPED_TRACE(testing::Message() << "exchange " << n);
        sim::TSimExchangeFaults faults;
        if (c.backAfter < 0) {
            faults.lostAnswer = n;
        } else {
            faults.swapAfter = n;
            faults.backAfter = c.backAfter;
        }
        QElapsedTimer one;
        one.start();
        const TOutcome outcome = Run(c, faults, int(n));
        CheckInvariants(c, outcome);
        std::cout << n << ": " << one.elapsed() << " ms" << (outcome.failed ? " failed" : "") << std::endl;
    }
    std::cout << c.name << ": " << exchanges << " runs in " << took.elapsed() << " ms" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(
    Routes, CommandLineEveryExchange,
    testing::Values(TRouteCase{"ReuseStartJov3aSwap", TRoute::ReadSaveReuseStart, sim::TSimModel::Jov3a, 0},
                    TRouteCase{"ReuseStartJov3aBack", TRoute::ReadSaveReuseStart, sim::TSimModel::Jov3a, 3},
                    TRouteCase{"ReuseStartJov3aLost", TRoute::ReadSaveReuseStart, sim::TSimModel::Jov3a, -1},
                    TRouteCase{"ReuseStartOrvoSwap", TRoute::ReadSaveReuseStart, sim::TSimModel::Orvo, 0},
                    TRouteCase{"ReuseStartOrvoLost", TRoute::ReadSaveReuseStart, sim::TSimModel::Orvo, -1},
                    TRouteCase{"ReuseStartPavoSwap", TRoute::ReadSaveReuseStart, sim::TSimModel::Pavo, 0},
                    TRouteCase{"ReuseStartPavoLost", TRoute::ReadSaveReuseStart, sim::TSimModel::Pavo, -1},
                    TRouteCase{"StopJov3aSwap", TRoute::Stop, sim::TSimModel::Jov3a, 0},
                    TRouteCase{"StopJov3aLost", TRoute::Stop, sim::TSimModel::Jov3a, -1},
                    TRouteCase{"StopOrvoSwap", TRoute::Stop, sim::TSimModel::Orvo, 0},
                    TRouteCase{"StopOrvoLost", TRoute::Stop, sim::TSimModel::Orvo, -1},
                    TRouteCase{"StopPavoSwap", TRoute::Stop, sim::TSimModel::Pavo, 0},
                    TRouteCase{"StopPavoLost", TRoute::Stop, sim::TSimModel::Pavo, -1}),
    [](const testing::TestParamInfo<TRouteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvw
