// A logger read while it logs on: the samples it takes during the read neither refuse the read nor
// slip into the trip out of step with its dates, nor do those it writes over its oldest ones in a
// memory that loops. Every family at its shortest period and at a minute, on the line's own clock
// (the read takes the time its bytes take) and on the loggers' clock moved on between the read's
// blocks. The dates are held against the moments the simulator took its samples.

#include "facade/SimLineFixture.h"

#include "foundation/UTCDateAndTimeUtilities.h"

#include <QDateTime>

#include <cmath>
#include <optional>

namespace kvw::test {
namespace {

constexpr double kLoggedSecond = 1.0 / 86400;
constexpr double kMsPerDay = 86'400'000;
// A logger counts its time in whole units read at a phase the program cannot know, and the
// simulator's count may begin up to a unit before its first sample's moment: a read dates the trip
// within two units of the simulator's moments. On the loggers' clock moved on against the
// computer's, a logger moved on by less than the program's agreement keeps its earlier dates.
constexpr double kPhaseSlackSeconds = 0.5;
constexpr double kAgreementSeconds = 3;
// Reads of one logger on the line's clock date it from the one activation.
constexpr double kSameMomentSeconds = 0.25;

double CountUnitSeconds(TKV6LoggerClass loggerClass) {
    return loggerClass == KV6LoggerClass::Jov1Jov3 || loggerClass == KV6LoggerClass::Jov3a ? 2 : 1;
}

struct LoggingCase {
    sim::TSimModel model;
    TKV6LoggerClass loggerClass;
    bool humidity;
    int periodSeconds;
    int samples;        // logged before the first read: enough for the read to span several periods
    double tolerance;   // Jov values pass through the program's own sensor curves
    bool loop = false;  // logs on over its oldest samples: `samples` past its capacity when first read
    std::uint32_t orvoMemoryBytes = sim::kOrvoMemoryMax;
};

// An Orvo memory that fills within a test's trip, still taking several pages to read.
constexpr std::uint32_t kSmallOrvoMemory = 8192;

// The shortest period each family takes, and a minute; a memory that loops over its oldest samples.
const LoggingCase kLoggingCases[] = {
    {sim::TSimModel::Jov1, KV6LoggerClass::Jov1Jov3, false, 2, 900, 0.01},
    {sim::TSimModel::Jov3, KV6LoggerClass::Jov1Jov3, true, 2, 400, 0.01},
    {sim::TSimModel::Jov3a, KV6LoggerClass::Jov3a, true, 2, 3000, 0.01},
    {sim::TSimModel::Orvo, KV6LoggerClass::Orvo, true, 2, 2500, 1e-9},
    {sim::TSimModel::Pavo, KV6LoggerClass::Pavo, false, 1, 4000, 1e-9},
    {sim::TSimModel::Jov3a, KV6LoggerClass::Jov3a, false, 60, 3000, 0.01},
    {sim::TSimModel::Orvo, KV6LoggerClass::Orvo, false, 60, 2500, 1e-9},
    {sim::TSimModel::Pavo, KV6LoggerClass::Pavo, false, 60, 4000, 1e-9},
    {sim::TSimModel::Jov1, KV6LoggerClass::Jov1Jov3, false, 2, 50, 0.01, true},
    {sim::TSimModel::Jov1, KV6LoggerClass::Jov1Jov3, false, 2, -3, 0.01, true},  // full during the read
    {sim::TSimModel::Jov3a, KV6LoggerClass::Jov3a, true, 2, 50, 0.01, true},
    {sim::TSimModel::Pavo, KV6LoggerClass::Pavo, false, 1, 50, 1e-9, true},
    {sim::TSimModel::Pavo, KV6LoggerClass::Pavo, false, 1, -3, 1e-9, true},  // full during the read
    {sim::TSimModel::Orvo, KV6LoggerClass::Orvo, true, 2, 50, 1e-9, true, kSmallOrvoMemory},
    {sim::TSimModel::Orvo, KV6LoggerClass::Orvo, true, 2, -3, 1e-9, true, kSmallOrvoMemory},  // full during the read
};

constexpr int kLoggingReads = 3;
constexpr std::uint32_t kLoggingSerial = 4100907;  // whose samples the logger holds
constexpr int kRoomToLogOn = 100;  // samples the memory still takes after the trip's reads

class LoggingReadTest : public SimLineTest {
protected:
    // The samples `first` to `first + count - 1` (0-based) of the trip the simulator plays: what the
    // simulator records for a trip that long (the last `count` samples of it).
    static sim::TSimRecorded Expected(const sim::TSimLoggerSetup& setup, bool loop, int first, int count) {
        sim::TSimLoggerSetup stopped = setup;
        stopped.trip = sim::SimWaveTrip(first + count, setup.humiditySensor, setup.serialNumber);
        stopped.trip.stopped = true;
        stopped.trip.loopOverwrite = loop;
        sim::TSimRecorded recorded = sim::MakeSimLogger(stopped).recorded;
        for (std::vector<double>* values : {&recorded.temperatures, &recorded.humidities})
            if (int(values->size()) > count)
                values->erase(values->begin(), values->end() - count);
        return recorded;
    }

    // The case's logger, holding samples of its own serial number, alone on the line.
    void AttachLogger(const LoggingCase& c) {
        sim::TSimLoggerSetup setup;
        setup.model = c.model;
        setup.humiditySensor = c.humidity;
        setup.serialNumber = kLoggingSerial;
        setup.orvoMemoryBytes = c.orvoMemoryBytes;
        Attach({setup});
    }

    // What to add to a moment of the loggers' clock for the computer's (UTC, ms since 1970).
    std::int64_t LoggersToUtcMs() const {
        if (virtualClock)
            return virtualClock->WallMs() - virtualClock->NowUs() / 1000;
        return QDateTime::currentMSecsSinceEpoch() - (sim::SteadyMs() + shiftMs.load());
    }

    // The date the simulator took sample `index` (0-based) of its last start at, seen from the
    // computer's clock: its first sample's moment and one period for each sample after it.
    TDateTime SimSampleDate(int index, int periodSeconds, std::int64_t loggersToUtcMs) {
        const std::int64_t firstMs = line->FirstSampleMs(0);
        EXPECT_GE(firstMs, 0) << "the simulator took the start";
        const std::int64_t atMs = firstMs + std::int64_t(index) * periodSeconds * 1000 + loggersToUtcMs;
        return kDateDelta1970 + double(atMs) / kMsPerDay;
    }

    // Which of the trip's samples a read of a memory that loops kept: the one run of the simulator's
    // own trip, beginning within [lo, hi], whose values the samples read equal.
    static std::optional<int> FirstByValues(const sim::TSimLoggerSetup& setup, const TDynamicArrayOfDouble& temperatures,
                                            const TDynamicArrayOfDouble& humidities, double tolerance, int lo, int hi) {
        std::optional<int> found;
        const auto equal = [tolerance](const TDynamicArrayOfDouble& got, const std::vector<double>& want) {
            if (got.size() != want.size())
                return false;
            for (std::size_t i = 0; i < want.size(); ++i)
                if (std::abs(got[i] - want[i]) > tolerance)
                    return false;
            return true;
        };
        for (int first = std::max(0, lo); first <= hi; ++first) {
            const sim::TSimRecorded own = Expected(setup, true, first, int(temperatures.size()));
            if (!equal(temperatures, own.temperatures) || !equal(humidities, own.humidities))
                continue;
            if (found)
                return std::nullopt;  // not told apart by its values
            found = first;
        }
        return found;
    }

    // The loggers' clock.
    std::int64_t LineMs() const {
        return virtualClock ? virtualClock->NowUs() / 1000 : sim::SteadyMs() + shiftMs.load();
    }

    void MoveOn(std::int64_t ms) {
        if (virtualClock)
            virtualClock->SleepUntilUs(virtualClock->NowUs() + ms * 1000);
        else
            shiftMs += ms;
    }

    void Identify(TKV6LoggerClass expected) {
        facade->SetPreferredLoggerClass(expected);
        facade->SetLoggerClass(KV6LoggerClass::NotIdentified);
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    }

    // Programs the period with no start delay, starts the logger and lets it log `samples`.
    void StartLogging(const LoggingCase& c) {
        Identify(c.loggerClass);
        if (c.humidity)
            facade->SetLoggingMode(3);
        facade->SetLoopOverwrite(c.loop);
        const int samples = c.loop ? facade->GetSampleCapacity() + c.samples : c.samples;
        ASSERT_TRUE(facade->SetSamplePeriod(c.periodSeconds * kLoggedSecond));
        if (!facade->SetStartDelay(0)) {
            ASSERT_TRUE(facade->SetStartDelay(2 * kLoggedSecond));
        }
        facade->WriteLoggerParameters(facade->GetSerialNumber(), facade->GetDesignatedUseMode(), QString(), QString());
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        facade->StartLogger(facade->GetSerialNumber());
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        MoveOn(std::int64_t(samples) * c.periodSeconds * 1000 + std::llround(facade->GetStartDelay() * 86400'000) + 500);
        Identify(c.loggerClass);
        ASSERT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Logging);
        ASSERT_NEAR(facade->GetSamplePeriod(), c.periodSeconds * kLoggedSecond, 1e-9);
        ASSERT_GE(facade->GetAllSamplesLogged(), samples);
        if (!c.loop) {
            ASSERT_LT(facade->GetAllSamplesLogged() + kRoomToLogOn, facade->GetSampleCapacity());
        }
    }

    // Reads the logger several times while it logs on, the loggers' clock moved on by `movedMs`
    // every other block; each read keeps the trip as it stood when the read began or as it stood
    // at its end, its values the logger's and its dates the moments the simulator took them.
    void ReadWhileLogging(const LoggingCase& c, std::int64_t movedMs) {
        const sim::TSimLoggerSetup& setup = line->Setup(0);
        const double unit = CountUnitSeconds(c.loggerClass);
        const double datedWithin =
            (2 * unit + (virtualClock ? kPhaseSlackSeconds : kAgreementSeconds)) * kLoggedSecond;
        std::optional<TDateTime> firstOffset;
        for (int read = 1; read <= kLoggingReads; ++read) {
            SCOPED_TRACE("read " + std::to_string(read));
            Identify(c.loggerClass);
            const int before = facade->GetAllSamplesLogged();
            const std::int64_t loggersToUtcMs = LoggersToUtcMs();
            int blocks = 0;
            const std::int64_t readFromMs = LineMs();
            facade->ReadLoggerSamplesNoDump(
                [&](void*, int phase, int, int, bool&) {
                    if (movedMs > 0 && phase == 1 && ++blocks % 2 == 0)
                        MoveOn(movedMs);
                },
                nullptr);
            ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
            ASSERT_GE(LineMs() - readFromMs, 2 * c.periodSeconds * 1000) << "the logger logged during the read";
            const TDynamicArrayOfDouble temperatures = facade->GetSamples(1);
            const TDynamicArrayOfDouble humidities = facade->GetSamples(2);
            const int kept = int(temperatures.size());
            const int samplesLogged = facade->GetSamplesLogged();
            const TDateTime keptFirst = facade->GetLDSDateOfFirstSample();
            const TDateTime keptLast = facade->GetLDSDateOfLastSample();

            Identify(c.loggerClass);
            const int after = facade->GetAllSamplesLogged();
            const TDateTime period = c.periodSeconds * kLoggedSecond;
            ASSERT_GE(kept, 1);
            EXPECT_EQ(samplesLogged, kept);
            EXPECT_NEAR(keptLast - keptFirst, (kept - 1) * period, 1e-3 * kLoggedSecond);
            // Which of the trip's samples the read kept: from its first unless the memory loops.
            int first = 0;
            if (c.loop) {
                constexpr int kAround = 2;
                const std::optional<int> byValues = FirstByValues(setup, temperatures, humidities, c.tolerance,
                                                                  before - kept - kAround, after - kept + kAround);
                ASSERT_TRUE(byValues) << "the samples read are one run of the logger's own";
                first = *byValues;
            }
            ASSERT_GE(first + kept, before) << "no sample taken before the read is left out";
            ASSERT_LE(first + kept, after);
            const sim::TSimRecorded expected = Expected(setup, c.loop, first, kept);
            ExpectSamples(temperatures, expected.temperatures, c.tolerance);
            ExpectSamples(humidities, expected.humidities, c.tolerance);
            // Dated as the simulator took them, however many it took during the read.
            const TDateTime offset = keptFirst - SimSampleDate(first, c.periodSeconds, loggersToUtcMs);
            EXPECT_LE(std::abs(offset), datedWithin)
                << "the first sample kept is dated " << offset / kLoggedSecond << " s from when it was taken";
            if (virtualClock) {
                firstOffset = firstOffset.value_or(offset);
                EXPECT_NEAR(offset, *firstOffset, kSameMomentSeconds * kLoggedSecond)
                    << "each read dates the trip as the first did";
            }
        }
    }
};

// On the line's own clock: each byte takes its time, so the logger logs on as the read goes.
TEST_F(LoggingReadTest, ALoggerLoggingThroughItsReadOnTheLinesClockIsReadWhole) {
    onVirtualClock = true;
    for (const LoggingCase& c : kLoggingCases) {
        SCOPED_TRACE(sim::SimModelName(c.model).toStdString() + " every " + std::to_string(c.periodSeconds) + " s");
        AttachLogger(c);
        line->SetPacing(true);
        ASSERT_NO_FATAL_FAILURE(StartLogging(c));
        // A read spans a few seconds of the line: a minute's period needs the clock moved on too.
        ASSERT_NO_FATAL_FAILURE(ReadWhileLogging(c, c.periodSeconds > 2 ? c.periodSeconds * 1000 : 0));
        TearDown();
    }
}

// On the computer's clock, moved on between the read's blocks: samples come during any read.
TEST_F(LoggingReadTest, ALoggerLoggingThroughItsReadIsReadWhole) {
    for (const LoggingCase& c : kLoggingCases) {
        SCOPED_TRACE(sim::SimModelName(c.model).toStdString() + " every " + std::to_string(c.periodSeconds) + " s");
        AttachLogger(c);
        ASSERT_NO_FATAL_FAILURE(StartLogging(c));
        ASSERT_NO_FATAL_FAILURE(ReadWhileLogging(c, c.periodSeconds * 1000));
        TearDown();
    }
}

// A logger logging on, its header read at every moment of a period, so that a sample falls between
// any two of the header's exchanges: the trip it counts and the date of its last sample come from
// one moment, its first sample dated where the simulator took it at every read.
TEST_F(LoggingReadTest, AHeaderReadAsASampleFallsCountsAndDatesTheTripAtOneMoment) {
    onVirtualClock = true;
    constexpr std::int64_t kStepMs = 20;
    constexpr int kSamples = 20;
    const LoggingCase cases[] = {
        {sim::TSimModel::Jov1, KV6LoggerClass::Jov1Jov3, false, 2, kSamples, 0.01},
        {sim::TSimModel::Jov3, KV6LoggerClass::Jov1Jov3, true, 2, kSamples, 0.01},
        {sim::TSimModel::Jov3a, KV6LoggerClass::Jov3a, true, 2, kSamples, 0.01},
        {sim::TSimModel::Orvo, KV6LoggerClass::Orvo, true, 2, kSamples, 1e-9},
        {sim::TSimModel::Pavo, KV6LoggerClass::Pavo, false, 1, kSamples, 1e-9},
    };
    for (const LoggingCase& c : cases) {
        SCOPED_TRACE(sim::SimModelName(c.model).toStdString());
        AttachLogger(c);
        line->SetPacing(true);
        ASSERT_NO_FATAL_FAILURE(StartLogging(c));
        const TDateTime period = c.periodSeconds * kLoggedSecond;
        std::optional<TDateTime> firstOffset;
        for (std::int64_t step = 0; step * kStepMs < c.periodSeconds * 1000; ++step) {
            SCOPED_TRACE("at " + std::to_string(step * kStepMs) + " ms");
            MoveOn(kStepMs);
            ASSERT_NO_FATAL_FAILURE(Identify(c.loggerClass));
            const std::int64_t loggersToUtcMs = LoggersToUtcMs();
            const int samples = facade->GetSamplesLogged();
            const TDateTime last = facade->GetLDSDateOfLastSample();
            const TDateTime offset = last - (samples - 1) * period - SimSampleDate(0, c.periodSeconds, loggersToUtcMs);
            EXPECT_LE(std::abs(offset), (2 * CountUnitSeconds(c.loggerClass) + kPhaseSlackSeconds) * kLoggedSecond);
            firstOffset = firstOffset.value_or(offset);
            EXPECT_NEAR(offset, *firstOffset, kSameMomentSeconds * kLoggedSecond)
                << samples << " samples counted, dated " << (offset - *firstOffset) / kLoggedSecond << " s apart";
        }
        TearDown();
    }
}

}  // namespace
}  // namespace kvw::test
