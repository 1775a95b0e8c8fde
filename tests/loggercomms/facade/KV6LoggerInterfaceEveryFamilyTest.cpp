// Every family the simulator plays, read through the facade as the program reads it, cleanly and
// under seeded line faults.

#include "facade/SimLineFixture.h"

#include "foundation/UTCDateAndTimeUtilities.h"

namespace kvw::test {
namespace {

struct FamilyCase {
    sim::TSimModel model;
    TKV6LoggerClass loggerClass;
    bool humidity;
    double tolerance;  // Jov values pass through the program's own sensor curves
};

const FamilyCase kFamilies[] = {
    {sim::TSimModel::Jov1, KV6LoggerClass::Jov1Jov3, false, 0.01},
    {sim::TSimModel::Jov3, KV6LoggerClass::Jov1Jov3, true, 0.01},
    {sim::TSimModel::Jov3a, KV6LoggerClass::Jov3a, true, 0.01},
    {sim::TSimModel::Orvo, KV6LoggerClass::Orvo, true, 1e-9},
    {sim::TSimModel::Pavo, KV6LoggerClass::Pavo, false, 1e-9},
};

sim::TSimLoggerSetup Logger(const FamilyCase& family, int samples) {
    sim::TSimLoggerSetup setup;
    setup.model = family.model;
    setup.humiditySensor = family.humidity;
    setup.trip = sim::SimWaveTrip(samples, family.humidity, setup.serialNumber);
    setup.trip.stopped = true;
    return setup;
}

class EveryFamilyTest : public SimLineTest {
protected:
    TDateTime SimulatorNow() const { return NowUTC() + double(shiftMs.load()) / 86400'000; }

    // The engines date what they read by the simulated loggers' clock, which the tests move on.
    void FollowTheSimulatorsClock() {
        TLoggerInterfaceServices clock;
        clock.nowUTC = [this] { return SimulatorNow(); };
        facade->SetServices(clock);
    }
};

TEST_F(EveryFamilyTest, EachFamilyGivesBackItsRecordedTrip) {
    for (const FamilyCase& family : kFamilies) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        Attach({Logger(family, 150)});
        // The presence test the automatic mode polls with hears every family at the port's
        // opening rate (the 2400-baud Jov loggers are found by identification alone).
        if (family.model != sim::TSimModel::Jov1 && family.model != sim::TSimModel::Jov3) {
            EXPECT_TRUE(facade->FastDetect()) << facade->LastResultText().toStdString();
        }
        ASSERT_EQ(ReadLogger(family.loggerClass), 0) << facade->LastResultText().toStdString();
        EXPECT_EQ(facade->GetLoggerClass(), family.loggerClass);
        EXPECT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Stopped);
        const sim::TSimRecorded& recorded = line->Recorded(0);
        ExpectSamples(facade->GetSamples(1), recorded.temperatures, family.tolerance);
        ExpectSamples(facade->GetSamples(2), recorded.humidities, family.tolerance);
        TearDown();
    }
}

// A logger started from the program runs out its start delay and logs in the simulator's time.
TEST_F(EveryFamilyTest, AStartedLoggerLogsUntilItIsStopped) {
    for (const FamilyCase& family : kFamilies) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        sim::TSimLoggerSetup setup = Logger(family, 0);
        Attach({setup});
        facade->SetPreferredLoggerClass(family.loggerClass);
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        ASSERT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Ready);
        facade->StartLogger(facade->GetSerialNumber());
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        const TDateTime delay = facade->GetStartDelay();
        const TDateTime period = facade->GetSamplePeriod();
        ASSERT_GT(period, 0);
        // The delay and four more periods pass.
        shiftMs += std::int64_t((delay + 4 * period) * 86400'000) + 500;
        facade->ReadKernelInformation();
        EXPECT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Logging);
        facade->StopLogger(facade->GetSerialNumber());
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        facade->ReadKernelInformation();
        EXPECT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Stopped);
        facade->ReadLoggerSamplesNoDump({}, nullptr);
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        EXPECT_GE(facade->GetSamples(1).size(), 5u);
        TearDown();
    }
}

// What the program makes of a logger's clock and memory at one look.
struct TripLook {
    int samples = 0;
    TDateTime firstSample = 0, started = 0;
};

// A stopped trip with a marker in it, looked at by a query and ten minutes later by a read: the
// logger's clock has run on in between, its trip has not. The program's clocks run with the
// simulator's.
TEST_F(EveryFamilyTest, AStoppedTripReadsTheSameAtEveryLook) {
    constexpr double kSecond = 1.0 / 86400;
    for (const FamilyCase& family : kFamilies) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        sim::TSimLoggerSetup setup = Logger(family, 300);
        if (family.model != sim::TSimModel::Pavo)
            setup.trip.markersAfter = {100};
        Attach({setup});
        FollowTheSimulatorsClock();
        const auto look = [&] {
            return TripLook{facade->GetSamplesLogged(), facade->GetLDSDateOfFirstSample(), facade->GetLDSDateStarted()};
        };
        facade->SetPreferredLoggerClass(family.loggerClass);
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        const TripLook query = look();

        shiftMs += 600'000;
        ASSERT_EQ(ReadLogger(family.loggerClass), 0) << facade->LastResultText().toStdString();
        const TripLook read = look();
        EXPECT_EQ(read.samples, 300);
        EXPECT_EQ(query.samples, read.samples);
        // Within the logger's own resolution (2 s for a Jov).
        EXPECT_NEAR(query.firstSample, read.firstSample, 2.5 * kSecond);
        EXPECT_NEAR(query.started, read.started, 2.5 * kSecond);
        EXPECT_NEAR(read.firstSample - read.started, facade->GetStartDelay(), 2.5 * kSecond)
            << "the first sample falls when the start delay has run out";
        TearDown();
    }
}

// A logger started from the program keeps the moment it started through the start delay, its
// logging, the stop and the read; after the stop, a query and the read agree on the trip.
TEST_F(EveryFamilyTest, AStartedLoggerKeepsItsStartThroughQueryStopAndRead) {
    constexpr double kSecond = 1.0 / 86400;
    for (const FamilyCase& family : kFamilies) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        Attach({Logger(family, 0)});
        FollowTheSimulatorsClock();
        facade->SetPreferredLoggerClass(family.loggerClass);
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        facade->StartLogger(facade->GetSerialNumber());
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        const TDateTime startedAt = SimulatorNow();
        const TDateTime delay = facade->GetStartDelay();
        const TDateTime period = facade->GetSamplePeriod();
        ASSERT_GT(period, 0);

        shiftMs += std::int64_t(delay * 86400'000 / 2);  // half the start delay
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->GetLoggerMode(), KV6LoggerMode::StartDelay);
        if (family.loggerClass == KV6LoggerClass::Jov1Jov3 || family.loggerClass == KV6LoggerClass::Jov3a) {
            // Only a Jov tells its start while it counts the delay down.
            EXPECT_NEAR(facade->GetLDSDateStarted(), startedAt, 2.5 * kSecond) << "in the start delay";
        }

        shiftMs += std::int64_t((delay / 2 + 4.5 * period) * 86400'000);
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Logging);
        EXPECT_NEAR(facade->GetLDSDateStarted(), startedAt, 2.5 * kSecond) << "logging";
        EXPECT_EQ(facade->GetSamplesLogged(), 5);
        EXPECT_NEAR(facade->GetLDSDateOfFirstSample(), startedAt + delay, 2.5 * kSecond);

        facade->StopLogger(facade->GetSerialNumber());
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        shiftMs += 600'000;
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Stopped);
        const TripLook query{facade->GetSamplesLogged(), facade->GetLDSDateOfFirstSample(), facade->GetLDSDateStarted()};
        facade->ReadLoggerSamplesNoDump({}, nullptr);
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        EXPECT_EQ(query.samples, 5);
        EXPECT_EQ(facade->GetSamplesLogged(), 5);
        EXPECT_NEAR(query.started, startedAt, 2.5 * kSecond) << "stopped";
        EXPECT_NEAR(facade->GetLDSDateStarted(), startedAt, 2.5 * kSecond) << "read";
        EXPECT_NEAR(query.firstSample, startedAt + delay, 2.5 * kSecond);
        EXPECT_NEAR(facade->GetLDSDateOfFirstSample(), startedAt + delay, 2.5 * kSecond);
        TearDown();
    }
}

// A logger counts its time in whole units (2 s for a Jov, 1 s for the others); queries that fall at
// other moments between two counts still show one start and one first sample: an unchanged
// logger's dates do not move between looks.
TEST_F(EveryFamilyTest, QueriesOfALoggingTripShowOneStart) {
    for (const FamilyCase& family : kFamilies) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        Attach({Logger(family, 0)});
        FollowTheSimulatorsClock();
        facade->SetPreferredLoggerClass(family.loggerClass);
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        facade->ReadKernelInformation();
        facade->StartLogger(facade->GetSerialNumber());
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        shiftMs += std::int64_t((facade->GetStartDelay() + 2 * facade->GetSamplePeriod()) * 86400'000);
        std::vector<TripLook> looks;
        // 20 s apart, each a few tenths of a second further into the count.
        for (int i = 0; i < 6; ++i) {
            facade->ReadKernelInformation();
            ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
            ASSERT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Logging);
            looks.push_back({facade->GetSamplesLogged(), facade->GetLDSDateOfFirstSample(), facade->GetLDSDateStarted()});
            shiftMs += 20'000 + 300 * i;
        }
        // In milliseconds, which is as close as a date from two readings of a clock can agree.
        const auto ms = [](TDateTime span) { return std::llround(span * 86400'000); };
        for (const TripLook& look : looks) {
            EXPECT_EQ(ms(look.started - looks.front().started), 0);
            EXPECT_EQ(ms(look.firstSample - looks.front().firstSample), 0);
        }
        TearDown();
    }
}

// Lost, flipped and late bytes: each read either gives the recorded samples or fails with a
// result and its text, never other samples as a good read. The late bytes are placed by time, so
// the line runs on its own clock: a busy machine adds no lateness of its own to them.
TEST_F(EveryFamilyTest, SeededLineFaultsGiveTheTripOrAClearError) {
    onVirtualClock = true;
    for (const FamilyCase& family : kFamilies) {
        int good = 0;
        for (std::uint32_t seed : {11u, 12u, 13u}) {
            SCOPED_TRACE(testing::Message() << sim::SimModelName(family.model).toStdString() << " seed " << seed);
            sim::TSimLoggerSetup setup = Logger(family, 120);
            setup.jovCommandResetMs = sim::kJovCommandResetMs;  // the faults cut commands short
            Attach({setup});
            line->SetFaults({.drop = 0.002, .flip = 0.002, .stall = 0.001, .seed = seed});
            const TKV6InterfaceResult result = ReadLogger(family.loggerClass);
            if (result == 0) {
                ++good;
                ExpectSamples(facade->GetSamples(1), line->Recorded(0).temperatures, family.tolerance);
                ExpectSamples(facade->GetSamples(2), line->Recorded(0).humidities, family.tolerance);
            } else {
                EXPECT_NE(result, KV6Result::UnknownError);
                EXPECT_FALSE(facade->GetResultCodeText().isEmpty());
            }
            TearDown();
        }
        EXPECT_GT(good, 0) << sim::SimModelName(family.model).toStdString() << ": the faults leave room for a good read";
    }
}

}  // namespace
}  // namespace kvw::test
