// The built program's logger actions as a script runs them: they act only on the logger they
// read, and the exit status says whether the run did what it was asked.

#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "foundation/DateTimeType.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggersim/JovSimFirmware.h"
#include "loggersim/PacketSimFirmware.h"
#include "loggersim/SimLogger.h"
#include "platform/ComPortMapping.h"
#include "shell/CommandLineLoggerRun.h"
#include "support/Deadline.h"
#include "support/PlantedFiles.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"
#include "support/WireTrace.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

namespace kvw {
namespace {

class CommandLineLoggerIdentityTest : public CommandLineLoggerRun {};

constexpr int kReady = CommandLineLoggerRun::kReady;

// A second logger put in the reader once the first one's trip is saved is not re-used: it keeps
// its trip, the first is left as read, and the run ends with status 1 saying why. A Pavo, which
// answers an Orvo's commands, bearing the Orvo's serial number and a trip as long is another logger too.
TEST_F(CommandLineLoggerIdentityTest, ReuseAfterASwapLeavesTheOtherLoggerAsItIs)
{
    struct Case {
        sim::TSimModel first, second;
        std::uint32_t secondSerial;
        int secondSamples;  // the first's 40 too: only the family tells the two apart
    };
    int run = 0;
    for (const Case& c : {Case{sim::TSimModel::Jov3a, sim::TSimModel::Jov3a, 4100702, 50},
                          Case{sim::TSimModel::Orvo, sim::TSimModel::Orvo, 4100702, 50},
                          Case{sim::TSimModel::Orvo, sim::TSimModel::Pavo, 4100701, 40}}) {
        SCOPED_TRACE(sim::SimModelName(c.first).toStdString() + " then " + sim::SimModelName(c.second).toStdString() +
                     " " + std::to_string(c.secondSerial));
        StartLine({StoppedLogger(c.first, 4100701, 40), StoppedLogger(c.second, c.secondSerial, c.secondSamples)});
        const QString saved = Path(QStringLiteral("first-%1.kvx").arg(++run));
        Start({QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved, QStringLiteral("/REUSE"), QStringLiteral("/EXIT")});
        // The operator swaps the logger as soon as the script names the file it saved.
        ASSERT_TRUE(WaitFor([&] { return Output().contains(saved); })) << Errors().toStdString();
        Line->Present(1);

        EXPECT_EQ(Status(), 1) << Errors().toStdString();
        EXPECT_TRUE(Errors().contains(QStringLiteral("The logger in the reader is not the one read")))
            << Errors().toStdString();
        EXPECT_TRUE(EventLog().contains(QStringLiteral("The logger in the reader is not the one read")))
            << EventLog().toStdString();
        EXPECT_EQ(Mode(0), kStopped);
        EXPECT_EQ(Mode(1), kStopped) << "the second logger keeps its trip";
        const TKV6LoggerDataSet first = LoadSaved(saved);
        EXPECT_EQ(std::uint32_t(first.SerialNumber), 4100701u);
        EXPECT_EQ(first.SamplesLogged, 40);
        Line->Stop();
        FErrors.clear();
        FOutput.clear();
    }
}

// The same script with the same logger throughout re-uses it and succeeds, of every family: each
// logger hears what follows the re-use once it settled (the fixture's loggers check that).
TEST_F(CommandLineLoggerIdentityTest, ReadSaveAndReuseOfOneLoggerSucceeds)
{
    for (const sim::TSimModel model : {sim::TSimModel::Jov3a, sim::TSimModel::Orvo, sim::TSimModel::Pavo}) {
        const std::string name = sim::SimModelName(model).toStdString();
        SCOPED_TRACE(name);
        StartLine({StoppedLogger(model, 4100711, 40)});
        const QString saved = Path(QStringLiteral("one-%1.kvx").arg(QString::fromStdString(name)));
        Start({QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved, QStringLiteral("/REUSE"), QStringLiteral("/EXIT")});
        EXPECT_EQ(Status(), 0) << Errors().toStdString();
        EXPECT_EQ(Mode(0), kReady);
        EXPECT_EQ(LoadSaved(saved).SamplesLogged, 40);
        FErrors.clear();
        FOutput.clear();
    }
}


// A logger swapped while its samples are read gives a trip of two loggers, also when the first is
// put back before the read ends (its serial number, trip and sample count are then its own again):
// the serial number read between blocks tells, and nothing is saved. The run says so on each of
// its surfaces: standard error, the exit status and its own lines of the event log.
TEST_F(CommandLineLoggerIdentityTest, ALoggerSwappedDuringTheReadIsNotSaved)
{
    struct Case {
        sim::TSimModel model;
        int samples;
        int readsBeforeSwap;  // reads of the first logger's samples, well into its trip
        int readsOfOther;     // the most the second answers before the first is put back: two seconds of the line
        bool putBack;
    };
    for (const Case& c : {Case{sim::TSimModel::Jov3a, 6000, 40, 0, false}, Case{sim::TSimModel::Jov3a, 6000, 40, 50, true},
                          Case{sim::TSimModel::Orvo, 12000, 10, 48, true}}) {
        SCOPED_TRACE(sim::SimModelName(c.model).toStdString() + (c.putBack ? " put back" : ""));
        RemoveEventLogs();  // each run's account is its own
        StartLine({StoppedLogger(c.model, 4100721, c.samples), StoppedLogger(c.model, 4100722, c.samples)});
        Line->SetPacing(true);  // the read takes its time at the logger's rate
        const QString saved = Path(QStringLiteral("mixed.kvx"));
        Start({QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved, QStringLiteral("/EXIT")});
        // Counted from the sample read's beginning: a logger swapped during the kernel read, whose
        // answer went with it, is no response (and the Orvo's kernel read takes some 25 reads).
        ASSERT_TRUE(WaitFor([&] { return SampleReadBegun(0); })) << Errors().toStdString();
        const int kernelReads = SampleReads(0);
        ASSERT_TRUE(WaitFor([&] { return SampleReads(0) >= kernelReads + c.readsBeforeSwap; })) << Errors().toStdString();
        Line->Present(1);
        // Back once the second gave blocks for longer than the program may go without asking for
        // the serial number (a read that noticed the second has ended by then).
        if (c.putBack) {
            WaitFor([&] { return SampleReads(1) >= c.readsOfOther; });
            Line->Present(0);
        }

        EXPECT_EQ(Status(), 1) << Errors().toStdString();
        EXPECT_TRUE(Errors().contains(QStringLiteral("changed during the read"))) << Errors().toStdString();
        EXPECT_TRUE(EventLog().contains(QStringLiteral("changed during the read"))) << EventLog().toStdString();
        EXPECT_FALSE(QFileInfo::exists(saved));
        EXPECT_TRUE(Output().isEmpty()) << Output().toStdString();
        Line->Stop();
        FErrors.clear();
        FOutput.clear();
    }
}

// A logger logging on at its shortest period, read by scripts one after the other at the logger's own
// pace, its samples falling due during each read: every run saves the trip with status 0, its
// samples the logger's own.
TEST_F(CommandLineLoggerIdentityTest, ALoggerLoggingDuringItsReadIsSaved)
{
    constexpr double kSecond = 1.0 / 86400;
    constexpr int kRuns = 2;
    struct Case {
        sim::TSimModel model;
        int periodSeconds;
    };
    for (const Case& c : {Case{sim::TSimModel::Jov3a, 2}, Case{sim::TSimModel::Orvo, 2}, Case{sim::TSimModel::Pavo, 1}}) {
        SCOPED_TRACE(sim::SimModelName(c.model).toStdString());
        sim::TSimLoggerSetup setup;
        setup.model = c.model;
        setup.serialNumber = 4100901;
        // The loggers' clock, moved on once to give the logger a long trip.
        const auto shiftMs = std::make_shared<std::atomic<std::int64_t>>(0);
        Line = std::make_unique<sim::TSimLine>(std::vector<sim::TSimLoggerSetup>{setup},
                                               [shiftMs] { return sim::SteadyMs() + shiftMs->load(); });
        ASSERT_TRUE(Line->Start());
        TKV6LoggerInterface& reader = Query(0);
        ASSERT_TRUE(reader.SetSamplePeriod(c.periodSeconds * kSecond));
        if (!reader.SetStartDelay(0)) {
            ASSERT_TRUE(reader.SetStartDelay(2 * kSecond));
        }
        reader.WriteLoggerParameters(reader.GetSerialNumber(), reader.GetDesignatedUseMode(), QString(), QString());
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        reader.StartLogger(reader.GetSerialNumber());
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        // Some hours of logging: a read of it takes many of the logger's periods at its own pace.
        *shiftMs += 3000 * std::int64_t(c.periodSeconds) * 1000 + std::llround(reader.GetStartDelay() * 86400'000);
        Line->SetPacing(true);
        for (int run = 1; run <= kRuns; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            const int before = Query(0).GetAllSamplesLogged();
            Reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
            const QString saved = Path(QStringLiteral("logging-%1-%2.kvx").arg(sim::SimModelName(c.model)).arg(run));
            Start({QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved, QStringLiteral("/EXIT")});
            ASSERT_EQ(Status(), 0) << Errors().toStdString();
            const int after = Query(0).GetAllSamplesLogged();
            const TKV6LoggerDataSet trip = LoadSaved(saved);
            const TDynamicArrayOfDouble& samples = trip.Channels[0].Samples;
            const int kept = int(samples.size());
            EXPECT_EQ(trip.SamplesLogged, kept);
            EXPECT_GE(kept, before);
            EXPECT_LE(kept, after);
            ASSERT_GT(after, before + 1) << "the logger logged during the run";
            sim::TSimLoggerSetup stopped = setup;
            stopped.trip = sim::SimWaveTrip(kept, false, setup.serialNumber);
            stopped.trip.stopped = true;
            const std::vector<double> own = sim::MakeSimLogger(stopped).recorded.temperatures;
            ASSERT_EQ(own.size(), samples.size());
            for (std::size_t i = 0; i < own.size(); ++i)
                ASSERT_NEAR(samples[i], own[i], 0.01) << "sample " << i;
            // Dated as the simulator took them, seen from the computer's clock: within the two units
            // of the loggers' count (its phase, and where the simulator's count began).
            const double unitSeconds = c.model == sim::TSimModel::Jov3a ? 2 : 1;
            const std::int64_t loggersToUtcMs =
                QDateTime::currentMSecsSinceEpoch() - (sim::SteadyMs() + shiftMs->load());
            const TDateTime simFirst = kDateDelta1970 + double(Line->FirstSampleMs(0) + loggersToUtcMs) / 86'400'000;
            const double within = (2 * unitSeconds + 0.5) * kSecond;
            EXPECT_NEAR(trip.LDSDateOfFirstSample, simFirst, within);
            EXPECT_NEAR(trip.LDSDateOfLastSample, simFirst + (kept - 1) * c.periodSeconds * kSecond, within);
            FErrors.clear();
            FOutput.clear();
        }
        Reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        Line->Stop();
    }
}

// READ of a logger that holds no trip reads nothing: the run says so and ends with status 1.
TEST_F(CommandLineLoggerIdentityTest, ReadOfAReadyLoggerFails)
{
    sim::TSimLoggerSetup ready;
    ready.model = sim::TSimModel::Jov3a;
    StartLine({ready});
    Start({QStringLiteral("/READ"), QStringLiteral("/EXIT")});
    EXPECT_EQ(Status(), 1) << Errors().toStdString();
    EXPECT_TRUE(Errors().contains(QStringLiteral("mode and cannot be read"))) << Errors().toStdString();
}

// A step of the script `/READ /SAVE /REUSE /START`: the operator swaps the loggers once `reached`
// says the run got there.
struct TScriptStep {
    const char* name;
    std::function<bool(CommandLineLoggerIdentityTest&, const QString& saved)> reached;
    bool reused;  // the first logger took the re-use before the swap
};

const TScriptStep kScriptSteps[] = {
    {"AfterTheRead", [](CommandLineLoggerIdentityTest& t, const QString&) {
         return t.StartupLog().contains(QStringLiteral("Command-line parameter SAVE specified"));
     }, false},
    {"AfterTheSave", [](CommandLineLoggerIdentityTest& t, const QString& saved) { return t.Output().contains(saved); },
     false},
    {"AfterTheReuse", [](CommandLineLoggerIdentityTest& t, const QString&) { return t.Mode(0) == kReady; }, true},
    {"DuringTheStart", [](CommandLineLoggerIdentityTest& t, const QString&) {
         return t.StartupLog().contains(QStringLiteral("Command-line parameter START specified"));
     }, true},
};

class CommandLineSwapAtEveryStep : public CommandLineLoggerIdentityTest,
                                   public testing::WithParamInterface<std::tuple<sim::TSimModel, TScriptStep>> {};

// Whatever step the second logger comes at, the run ends with status 1 and no change meant for
// the first reaches the second, which keeps its trip; the first keeps what it took before the swap,
// its trip saved, and a first left re-used but not started is named as such. Both are read
// afterwards by a query.
TEST_P(CommandLineSwapAtEveryStep, NoChangeReachesTheOtherLoggerAndTheRunFails)
{
    const auto& [model, step] = GetParam();
    StartLine({StoppedLogger(model, 4100801, 40), StoppedLogger(model, 4100802, 50)});
    // At the logger's own pace each step takes the wire time it needs, so the swap lands in it.
    Line->SetPacing(true);
    const QString saved = Path(QStringLiteral("first.kvx"));
    Start({QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved, QStringLiteral("/REUSE"), QStringLiteral("/START"),
           QStringLiteral("/EXIT")});
    ASSERT_TRUE(WaitFor([&] { return step.reached(*this, saved); })) << Errors().toStdString();
    Line->Present(1);

    EXPECT_EQ(Status(), 1) << Errors().toStdString();
    const QString first = LoggerSerialNumberText(4100801);
    const QString events = EventLog();
    EXPECT_TRUE(events.contains(first)) << events.toStdString();
    EXPECT_FALSE(events.contains(QStringLiteral("Logger started"))) << events.toStdString();
    if (std::string(step.name) == "DuringTheStart") {
        EXPECT_TRUE(events.contains(NotTheLoggerReadText())) << events.toStdString();
        const QString left = first + QStringLiteral(" was re-used but NOT started: start it before use");
        EXPECT_TRUE(events.contains(left)) << events.toStdString();
        EXPECT_TRUE(StartupLog().contains(left)) << StartupLog().toStdString();
    }
    const TKV6LoggerDataSet trip = LoadSaved(saved);
    EXPECT_EQ(std::uint32_t(trip.SerialNumber), 4100801u);
    EXPECT_EQ(trip.SamplesLogged, 40);

    EXPECT_EQ(Query(0).GetLoggerMode(), step.reused ? KV6LoggerMode::Ready : KV6LoggerMode::Stopped);
    const TKV6LoggerInterface& second = Query(1);
    EXPECT_EQ(second.GetLoggerMode(), KV6LoggerMode::Stopped)
        << "the second keeps its trip\n" << StartupLog().toStdString() << Errors().toStdString();
    EXPECT_EQ(second.GetSamplesLogged(), 50);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CommandLineSwapAtEveryStep,
    testing::Combine(testing::Values(sim::TSimModel::Jov3a, sim::TSimModel::Orvo), testing::ValuesIn(kScriptSteps)),
    [](const testing::TestParamInfo<std::tuple<sim::TSimModel, TScriptStep>>& info) {
        return sim::SimModelName(std::get<0>(info.param)).toStdString() + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace kvw
