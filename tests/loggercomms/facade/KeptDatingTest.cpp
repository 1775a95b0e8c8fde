// One stopped trip read again and again, each read by a new run of the program (a new facade over
// the real serial link to the simulator) at another moment of the logger's count: every read dates
// the trip the same, to the millisecond. A logger's count steps at a moment of the computer's clock
// that no run can tell, so a run alone puts the activation on one second or the next as its read
// falls; the runs agree because each family keeps the activation it found for the next run. Two
// users, who keep theirs apart, date the trip a step apart at most, an Orvo whose count agrees
// with the second it keeps the same. A trip the program starts anew is dated from its own start.

#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/KV6KeptActivations.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"
#include "loggermodel/KV6ValueEncodings.h"
#include "loggersim/SimLogger.h"
#include "platform/ComPortMapping.h"
#include "support/WireTrace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>

namespace kvw::test {
namespace kept_dating {

constexpr double kMsPerDay = 86400'000.0;
constexpr std::uint16_t kCOMNumber = 83;
// The program's clock starts on a whole (even) second far from the computer's own, so that no
// second an Orvo was given by the simulator agrees with its count: it is dated by its count alone,
// as one whose clock has drifted from the computer's.
constexpr TDateTime kBaseUTC = 46500.0 + 10.0 / 24;

struct Family {
    const char* name;
    sim::TSimModel model;
    TKV6LoggerClass loggerClass;
    bool humidity;
    std::int64_t unitMs;  // the count's step
};

const Family kFamilies[] = {
    {"Orvo", sim::TSimModel::Orvo, KV6LoggerClass::Orvo, true, 1000},
    {"Pavo", sim::TSimModel::Pavo, KV6LoggerClass::Pavo, false, 1000},
    {"Jov3a", sim::TSimModel::Jov3a, KV6LoggerClass::Jov3a, true, 2000},
};

void PrintTo(const Family& family, std::ostream* os)
{
    *os << family.name;
}

struct TripDates {
    std::int64_t started = 0, firstSample = 0, lastSample = 0;  // ms
    bool operator==(const TripDates&) const = default;
};

std::int64_t Ms(TDateTime t)
{
    return std::llround(t * kMsPerDay);
}

class KeptDatingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    void TearDown() override
    {
        EndRun();
        if (line) {
            ShowWireTraceOfFailedTest(line->Pump());
            line->Stop();
        }
        GlobalComPortMap().Load({});
    }

    // The program's clock, in step with the line's; the count steps at the line's (so the
    // program's, until the program's clock is moved apart) moments `countPhaseMs` past a whole unit.
    TDateTime ClockUTC() const { return kBaseUTC + double(ProgramMs()) / kMsPerDay; }
    std::int64_t ProgramMs() const { return LineMs() - steadyAtBase + programShiftMs.load(); }
    // Held still (at `stillMs`, from 0), the clocks move only as the test moves them.
    std::int64_t LineMs() const
    {
        const std::int64_t still = stillMs.load();
        return still >= 0 ? still : sim::SteadyMs() + shiftMs.load();
    }
    void MoveClockBy(std::int64_t ms) { (stillMs.load() >= 0 ? stillMs : shiftMs) += ms; }
    void HoldClock() { stillMs = LineMs(); }
    void ReleaseClock()
    {
        shiftMs = stillMs.load() - sim::SteadyMs();
        stillMs = -1;
    }

    void Attach(sim::TSimLoggerSetup setup)
    {
        SelectSensorTableColumn(2);
        steadyAtBase = stillMs.load() >= 0 ? 0 : sim::SteadyMs() / 2000 * 2000;
        line = std::make_unique<sim::TSimLine>(std::vector{setup}, [this] { return LineMs(); });
        ASSERT_TRUE(line->Start()) << line->Pump().LastError().toStdString();
        GlobalComPortMap().Assign(kCOMNumber, line->DevicePath());
    }

    // Both clocks on to the next moment of the program's `phaseMs` past a multiple of `unitMs`.
    void MoveClockPast(std::int64_t phaseMs, std::int64_t unitMs)
    {
        const std::int64_t now = ProgramMs();
        MoveClockBy(((phaseMs - now % unitMs) % unitMs + unitMs) % unitMs);
    }

    // A new run of the program: its own facade, keeping activations where every run of `user`
    // keeps them (in this run only for none).
    void NewRun(const QString& user = QStringLiteral("user"))
    {
        EndRun();
        facade = std::make_unique<TKV6LoggerInterface>();
        facade->SetSettleDelay([](std::uint32_t) {});
        TLoggerInterfaceServices services;
        services.nowUTC = [this] { return ClockUTC(); };
        services.lineMs = [this] { return LineMs(); };
        facade->SetServices(services);
        const auto kept = [&](const char* family) {
            return user.isEmpty() ? QString()
                                  : home.filePath(QStringLiteral("%1-%2.txt").arg(user, QLatin1String(family)));
        };
        facade->KeepActivationsIn(kept("jov"), kept("orvo"), kept("pavo"));
        facade->OpenPort(kCOMNumber);
        ASSERT_EQ(facade->LastResultCode(), 0);
    }

    void EndRun()
    {
        if (facade)
            facade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        facade.reset();
    }

    void Identify(TKV6LoggerClass expected)
    {
        facade->SetPreferredLoggerClass(expected);
        facade->SetLoggerClass(KV6LoggerClass::NotIdentified);
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    }

    // A logger that has stopped after 40 samples. Its count steps half a step past the program's
    // whole steps: half a second past its whole seconds, a Jov's 2-second count on the odd ones.
    static sim::TSimLoggerSetup StoppedTrip(const Family& family)
    {
        sim::TSimLoggerSetup setup;
        setup.model = family.model;
        setup.humiditySensor = family.humidity;
        setup.trip = sim::SimWaveTrip(40, family.humidity, setup.serialNumber);
        setup.trip.stopped = true;
        setup.countPhaseMs = kCountPhaseMs;
        setup.jovCountPhaseMs = 1000;
        return setup;
    }
    static constexpr std::int64_t kCountPhaseMs = 500;

    // A run of `user` reads the stopped trip of 40 samples, its count read at the program's next
    // moment `phaseMs` past a whole step.
    void ReadTripAt(const QString& user, const Family& family, std::int64_t phaseMs, TripDates& dates)
    {
        NewRun(user);
        ASSERT_NO_FATAL_FAILURE(Identify(family.loggerClass));
        MoveClockPast(phaseMs, family.unitMs);
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        facade->ReadLoggerSamplesNoDump({}, nullptr);
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        ASSERT_EQ(facade->GetSamplesLogged(), 40);
        dates = {Ms(facade->GetLDSDateStarted()), Ms(facade->GetLDSDateOfFirstSample()),
                 Ms(facade->GetLDSDateOfLastSample())};
    }

    QTemporaryDir home;
    std::atomic<std::int64_t> shiftMs{0};
    std::atomic<std::int64_t> programShiftMs{0};  // the program's clock ahead of the line's
    std::int64_t steadyAtBase = 0;
    std::atomic<std::int64_t> stillMs{-1};
    std::unique_ptr<sim::TSimLine> line;
    std::unique_ptr<TKV6LoggerInterface> facade;
};

class KeptDatingEveryRun : public KeptDatingTest, public ::testing::WithParamInterface<Family> {};

TEST_P(KeptDatingEveryRun, DatesAStoppedTripTheSame)
{
    constexpr int kReads = 10;
    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    const Family& family = GetParam();
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Attach(StoppedTrip(family));

        std::vector<TripDates> reads;
        std::vector<std::int64_t> phases;
        for (int i = 0; i < kReads; ++i) {
            // Spread over the whole step, each at a random moment of its share.
            const std::int64_t share = family.unitMs / kReads;
            const std::int64_t phase = i * share + std::uniform_int_distribution<std::int64_t>(0, share - 1)(random);
            phases.push_back(phase);
            reads.emplace_back();
            ASSERT_NO_FATAL_FAILURE(ReadTripAt(QStringLiteral("user"), family, phase, reads.back()));
        }
        for (int i = 1; i < kReads; ++i) {
            EXPECT_EQ(reads[std::size_t(i)], reads.front())
                << "read " << i << " (" << phases[std::size_t(i)] << " ms into a step) started "
                << reads[std::size_t(i)].started - reads.front().started << " ms, first sample "
                << reads[std::size_t(i)].firstSample - reads.front().firstSample << " ms, last sample "
                << reads[std::size_t(i)].lastSample - reads.front().lastSample << " ms from the first read";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, KeptDatingEveryRun, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// Two users, each keeping activations in a home of their own, read one stopped logger in turns,
// each run at a random moment of the count's step: each user dates the trip the same at every read,
// and the two users a step apart at most. An Orvo whose count agrees with the second it keeps is
// dated from that second by both. One whose count has drifted to the edge of that agreement is
// read first by one user inside it and by the other beyond it: a step apart, not two.
struct TwoUsers {
    const char* name;
    Family family;
    // Orvo: its count's activation after the second it keeps (ms); -1: the count alone dates it.
    std::int64_t countAfterStartMs;
    // Where in the count's step the first read of each user falls (ms, from and to).
    std::array<std::int64_t, 2> firstA, firstB;
    bool same;
};

void PrintTo(const TwoUsers& users, std::ostream* os)
{
    *os << users.name;
}

const TwoUsers kTwoUsers[] = {
    {"Orvo", kFamilies[0], 500, {0, 1000}, {0, 1000}, true},
    {"DriftedOrvo", kFamilies[0], 1900, {0, 250}, {700, 1000}, false},
    {"Pavo", kFamilies[1], -1, {0, 1000}, {0, 1000}, false},
    {"Jov3a", kFamilies[2], -1, {0, 2000}, {0, 2000}, false},
};

class KeptDatingTwoUsers : public KeptDatingTest, public ::testing::WithParamInterface<TwoUsers> {
protected:
    // Moves the program's clock so that the Orvo's count starts `afterStartMs` after the second it
    // keeps, and returns the count's moment past the program's whole seconds. A run that keeps
    // nothing reads the count, with the clocks held, just after it stepped: that tells where the
    // steps fall.
    std::int64_t PlaceOrvoCount(std::int64_t afterStartMs)
    {
        constexpr std::int64_t kJustAfterStep = 100;
        HoldClock();
        MoveClockPast(kCountPhaseMs + kJustAfterStep, 1000);
        const std::int64_t read = ProgramMs();
        NewRun(QString());
        EXPECT_NO_FATAL_FAILURE(Identify(KV6LoggerClass::Orvo));
        facade->ReadKernelInformation();
        EXPECT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        ReleaseClock();
        const TKV6OrvoLoggerEngine& orvo = facade->OrvoEngine().Engine();
        const std::int64_t activation =
            Ms(kBaseUTC) + read - kJustAfterStep - Ms(orvo.GetTimeSinceActivation());
        const TDateTime startSecond = Seconds2000ToDateTime(orvo.ConfigValue(OrvoConfig::StartTime, 4));
        programShiftMs += Ms(startSecond) + afterStartMs - activation;
        EndRun();
        return afterStartMs % 1000;
    }

};

TEST_P(KeptDatingTwoUsers, DateAStoppedTripAStepApartAtMost)
{
    constexpr int kReadsEach = 3;
    const TwoUsers& users = GetParam();
    const Family& family = users.family;
    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    Attach(StoppedTrip(family));
    std::int64_t countPhase = family.unitMs / 2;
    if (users.countAfterStartMs >= 0)
        countPhase = PlaceOrvoCount(users.countAfterStartMs);
    ASSERT_FALSE(HasFailure());

    const auto randomIn = [&](const std::array<std::int64_t, 2>& span) {
        return std::uniform_int_distribution<std::int64_t>(span[0], span[1] - 1)(random);
    };
    std::vector<TripDates> a(kReadsEach), b(kReadsEach);
    const std::array<std::int64_t, 2> wholeStep{0, family.unitMs};
    for (int i = 0; i < kReadsEach; ++i) {
        const auto at = std::size_t(i);
        ASSERT_NO_FATAL_FAILURE(
            ReadTripAt(QStringLiteral("a"), family, countPhase + randomIn(i == 0 ? users.firstA : wholeStep), a[at]));
        ASSERT_NO_FATAL_FAILURE(
            ReadTripAt(QStringLiteral("b"), family, countPhase + randomIn(i == 0 ? users.firstB : wholeStep), b[at]));
        EXPECT_EQ(a[at], a.front()) << "user a, read " << i;
        EXPECT_EQ(b[at], b.front()) << "user b, read " << i;
    }
    // One shift of the whole trip, a step at most.
    const std::int64_t apart = b.front().started - a.front().started;
    EXPECT_EQ(b.front().firstSample - a.front().firstSample, apart);
    EXPECT_EQ(b.front().lastSample - a.front().lastSample, apart);
    EXPECT_LE(std::abs(apart), users.same ? 0 : family.unitMs) << "the users date the trip " << apart << " ms apart";
}

INSTANTIATE_TEST_SUITE_P(Families, KeptDatingTwoUsers, ::testing::ValuesIn(kTwoUsers),
                         [](const ::testing::TestParamInfo<TwoUsers>& info) { return std::string(info.param.name); });

// An Orvo queried Ready and started 1.2 s later, in the same run: its trip is dated from the start
// second it keeps, not from the count the query found before it, which agrees with the new one
// within a read's span. The clocks stand still but where the test moves them, so that the span
// between the two counts is that, whatever the load of the machine.
TEST_F(KeptDatingTest, ATripStartedAnewIsDatedFromItsStart)
{
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Orvo;
    setup.humiditySensor = true;
    stillMs = 500;  // the query's count begins half a second into a second
    Attach(setup);
    NewRun();
    Identify(KV6LoggerClass::Orvo);
    facade->ReadKernelInformation();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    ASSERT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Ready);

    MoveClockBy(1200);
    const TDateTime startSecond = TKV6OrvoLoggerEngine::StartSecond(ClockUTC());
    facade->StartLogger(facade->GetSerialNumber());
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    MoveClockBy(std::llround(facade->GetStartDelay() * kMsPerDay) + 5000);
    facade->ReadKernelInformation();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    ASSERT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Logging);
    EXPECT_EQ(Ms(facade->GetLDSDateStarted()), Ms(startSecond));
}

}  // namespace kept_dating
}  // namespace kvw::test
