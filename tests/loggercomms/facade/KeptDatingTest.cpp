// One stopped trip read again and again, each read by a new run of the program (a new facade over
// the real serial link to the simulator) at another moment of the logger's count: every read dates
// the trip the same, to the millisecond. A logger's count steps at a moment of the computer's clock
// that no run can tell, so a run alone puts the activation on one second or the next as its read
// falls; the runs agree because each family keeps the activation it found for the next run. A trip
// the program starts anew is dated from its own start.

#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/KV6KeptActivations.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"
#include "loggersim/SimLogger.h"
#include "platform/ComPortMapping.h"
#include "support/WireTrace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    // program's) moments `countPhaseMs` past a whole unit.
    TDateTime ClockUTC() const { return kBaseUTC + double(LineMs() - steadyAtBase) / kMsPerDay; }
    // Held still, the clocks move only as the test moves them.
    std::int64_t LineMs() const { return (stillClock ? 0 : sim::SteadyMs()) + shiftMs.load(); }

    void Attach(sim::TSimLoggerSetup setup)
    {
        SelectSensorTableColumn(2);
        steadyAtBase = stillClock ? 0 : sim::SteadyMs() / 2000 * 2000;
        line = std::make_unique<sim::TSimLine>(std::vector{setup}, [this] { return LineMs(); });
        ASSERT_TRUE(line->Start()) << line->Pump().LastError().toStdString();
        GlobalComPortMap().Assign(kCOMNumber, line->DevicePath());
    }

    // Both clocks on to the next moment `phaseMs` past a multiple of `unitMs`.
    void MoveClockPast(std::int64_t phaseMs, std::int64_t unitMs)
    {
        const std::int64_t now = LineMs() - steadyAtBase;
        shiftMs += ((phaseMs - now % unitMs) % unitMs + unitMs) % unitMs;
    }

    // A new run of the program: its own facade, keeping activations where every run keeps them.
    void NewRun()
    {
        EndRun();
        facade = std::make_unique<TKV6LoggerInterface>();
        facade->SetSettleDelay([](std::uint32_t) {});
        TLoggerInterfaceServices services;
        services.nowUTC = [this] { return ClockUTC(); };
        services.lineMs = [this] { return LineMs(); };
        facade->SetServices(services);
        facade->KeepActivationsIn(home.filePath(QStringLiteral("jov.txt")), home.filePath(QStringLiteral("orvo.txt")),
                                  home.filePath(QStringLiteral("pavo.txt")));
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

    QTemporaryDir home;
    std::atomic<std::int64_t> shiftMs{0};
    std::int64_t steadyAtBase = 0;
    bool stillClock = false;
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
        sim::TSimLoggerSetup setup;
        setup.model = family.model;
        setup.humiditySensor = family.humidity;
        setup.trip = sim::SimWaveTrip(40, family.humidity);
        setup.trip.stopped = true;
        // Half a second past the program's whole seconds; a Jov's 2-second count on the odd ones.
        setup.countPhaseMs = 500;
        setup.jovCountPhaseMs = 1000;
        Attach(setup);

        std::vector<TripDates> reads;
        std::vector<std::int64_t> phases;
        for (int i = 0; i < kReads; ++i) {
            // Spread over the whole step, each at a random moment of its share.
            const std::int64_t share = family.unitMs / kReads;
            const std::int64_t phase = i * share + std::uniform_int_distribution<std::int64_t>(0, share - 1)(random);
            phases.push_back(phase);
            MoveClockPast(phase, family.unitMs);
            NewRun();
            Identify(family.loggerClass);
            facade->ReadKernelInformation();
            ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
            facade->ReadLoggerSamplesNoDump({}, nullptr);
            ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
            ASSERT_EQ(facade->GetSamplesLogged(), 40);
            reads.push_back({Ms(facade->GetLDSDateStarted()), Ms(facade->GetLDSDateOfFirstSample()),
                             Ms(facade->GetLDSDateOfLastSample())});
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

// An Orvo queried Ready and started 1.2 s later, in the same run: its trip is dated from the start
// second it keeps, not from the count the query found before it, which agrees with the new one
// within a read's span. The clocks stand still but where the test moves them, so that the span
// between the two counts is that, whatever the load of the machine.
TEST_F(KeptDatingTest, ATripStartedAnewIsDatedFromItsStart)
{
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Orvo;
    setup.humiditySensor = true;
    stillClock = true;
    shiftMs = 500;  // the query's count begins half a second into a second
    Attach(setup);
    NewRun();
    Identify(KV6LoggerClass::Orvo);
    facade->ReadKernelInformation();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    ASSERT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Ready);

    shiftMs += 1200;
    const TDateTime startSecond = TKV6OrvoLoggerEngine::StartSecond(ClockUTC());
    facade->StartLogger(facade->GetSerialNumber());
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    shiftMs += std::llround(facade->GetStartDelay() * kMsPerDay) + 5000;
    facade->ReadKernelInformation();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    ASSERT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Logging);
    EXPECT_EQ(Ms(facade->GetLDSDateStarted()), Ms(startSecond));
}

}  // namespace kept_dating
}  // namespace kvw::test
