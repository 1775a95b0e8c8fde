// A command that changes a logger, with another logger put in the reader after any one of its
// exchanges (and the first put back a few exchanges later), or one of its answers lost: the
// command reaches only the logger identified, and it either succeeds with that logger left as the
// command leaves it, or fails naming the logger and what it needs. A Jov re-used is never left to
// log at period 0 while the command says it succeeded.

#include "facade/SimLineFixture.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "support/LoggerSentenceChecks.h"
#include "support/QStringPrinter.h"

#include <QElapsedTimer>

namespace kvw::test {
namespace {

constexpr std::uint32_t kExFirst = 1111;
constexpr std::uint32_t kExSecond2 = 5555;
constexpr int kExFirstSamples = 40;
constexpr int kExSecondSamples = 30;
constexpr int kExPeriodSeconds = 60;
constexpr TDateTime kExSecond = 1.0 / 86400;

sim::TSimLoggerSetup Stopped(sim::TSimModel model, std::uint32_t serial, int samples)
{
    sim::TSimLoggerSetup setup;
    setup.model = model;
    setup.serialNumber = serial;
    setup.trip = sim::SimWaveTrip(samples, false, setup.serialNumber);
    setup.trip.periodSeconds = kExPeriodSeconds;
    setup.trip.stopped = true;
    // The first Orvo on the firmware that settles after a mode command, the other on a later one.
    if (serial == kExFirst)
        setup.orvoFirmware = sim::kOrvoLastSettlingFirmware;
    return setup;
}

TKV6LoggerClass ClassOf(sim::TSimModel model)
{
    return model == sim::TSimModel::Orvo   ? KV6LoggerClass::Orvo
           : model == sim::TSimModel::Pavo ? KV6LoggerClass::Pavo
           : model == sim::TSimModel::Jov1 || model == sim::TSimModel::Jov3 ? KV6LoggerClass::Jov1Jov3
                                                                            : KV6LoggerClass::Jov3a;
}

class ChangeAtEveryExchangeTest : public SimLineTest {
protected:
    // A lost or held answer costs no wall time.
    ChangeAtEveryExchangeTest() { onVirtualClock = true; }

    // The first logger identified and its kernel read, as an operation finds it.
    void Identify(sim::TSimModel first, sim::TSimModel second)
    {
        Attach({Stopped(first, kExFirst, kExFirstSamples), Stopped(second, kExSecond2, kExSecondSamples)});
        facade->SetPreferredLoggerClass(ClassOf(first));
        facade->SetLoggerClass(KV6LoggerClass::NotIdentified);
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        ASSERT_EQ(facade->GetSerialNumber(), kExFirst);
    }

    // Logger `unit` as a fresh query reads it.
    TKV6LoggerInterface& Query(int unit)
    {
        facade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        line->ArmExchangeFaults({});
        line->Present(unit);
        queried = std::make_unique<TKV6LoggerInterface>();
        queried->SetServices(LineClockServices());
        queried->OpenPort(kCOMNumber);
        queried->SetPreferredLoggerClass(ClassOf(line->Setup(unit).model));
        queried->SetLoggerClass(KV6LoggerClass::NotIdentified);
        queried->IDLoggerClassTypeVersionSerialNumberLocked();
        queried->ReadKernelInformation();
        EXPECT_EQ(queried->LastResultCode(), 0) << queried->LastResultText().toStdString();
        return *queried;
    }

    void TearDown() override
    {
        if (queried)
            queried->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        queried.reset();
        SimLineTest::TearDown();
    }

    std::unique_ptr<TKV6LoggerInterface> queried;
};

// Where a fault falls: the other logger's model, and how the fault is placed at each exchange.
struct TFaultKind {
    std::string name;
    sim::TSimModel first;
    sim::TSimModel other;
    std::int64_t backAfter;  // -1: an answer lost instead of a swap; kLostThenSwap: both at once
    // The positions at which the other logger takes the re-use: the one exchange between the
    // identity read just before the command and the command, for an Orvo or a Pavo beside an Orvo
    // or a Pavo; none for a Jov, whose re-use is guarded by a challenge over the logger's own
    // counter, which another fails.
    int reached = 0;
};

void PrintTo(const TFaultKind& kind, std::ostream* os)
{
    *os << kind.name;
}

// The answer to an exchange lost, and the other logger in the reader from then on.
constexpr std::int64_t kLostThenSwap = -2;

class ReuseAtEveryExchange : public ChangeAtEveryExchangeTest, public testing::WithParamInterface<TFaultKind> {};

TEST_P(ReuseAtEveryExchange, ALoggerReusedIsChangedAloneAndNeverLeftAtPeriodZero)
{
    const TFaultKind kind = GetParam();
    if (kind.other != kind.first)
        pausesOfUnit = 0;
    // As an operation does it: whether the logger holds a pass phrase, its mode, then the re-use.
    const auto reuse = [this] {
        facade->LoggerHasNoPassPhrase();
        facade->ReadLoggerMode();
        facade->ReuseLogger(kExFirst);
    };
    Identify(kind.first, kind.other);
    const std::int64_t before = line->ExchangeCount();
    reuse();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    const std::int64_t exchanges = line->ExchangeCount() - before;
    std::cout << kind.name << " re-use: " << exchanges << " exchanges\n";
    TearDown();

    int othersChanged = 0;
    for (std::int64_t n = 1; n <= exchanges; ++n) {
        QElapsedTimer took;
        took.start();
        SCOPED_TRACE(testing::Message() << "exchange " << n);
        Identify(kind.first, kind.other);
        sim::TSimExchangeFaults faults;
        if (kind.backAfter == kLostThenSwap) {
            faults.lostAnswer = n;
            faults.swapAfter = n;
        } else if (kind.backAfter < 0) {
            faults.lostAnswer = n;
        } else {
            faults.swapAfter = n;
            faults.backAfter = kind.backAfter;
        }
        line->ArmExchangeFaults(faults, 1);
        reuse();
        const TKV6InterfaceResult result = facade->LastResultCode();
        const QString text = facade->LastResultText();
        const std::string why = text.toStdString();
        // Every sentence of the result against what each logger took.
        std::vector<TLoggerTook> commands{{kExFirst, line->CommandsTaken(0)}};
        if (kind.other != sim::TSimModel::None)
            commands.push_back({kExSecond2, line->CommandsTaken(1)});
        ExpectEverySentenceHolds({.windowMessage = text}, commands, TFaultSpan::Of(faults));

        // The command may have reached the other logger only in the one exchange between the
        // identity read and the command; then the run names it.
        const bool otherNamed = text.contains(LoggerSerialNumberText(kExSecond2)) &&
                                (text.contains(QStringLiteral(" was re-used instead of")) ||
                                 text.contains(QStringLiteral("Query both loggers")));
        bool otherChanged = false;
        if (kind.other != sim::TSimModel::None) {
            const TKV6LoggerInterface& other = Query(1);
            otherChanged =
                other.GetLoggerMode() != KV6LoggerMode::Stopped || other.GetSamplesLogged() != kExSecondSamples;
        }
        othersChanged += otherChanged ? 1 : 0;
        EXPECT_TRUE(!otherChanged || otherNamed) << why;
        const TKV6LoggerInterface& first = Query(0);
        if (result == KV6Result::OK) {
            EXPECT_EQ(first.GetLoggerMode(), KV6LoggerMode::Ready);
            EXPECT_NEAR(first.GetSamplePeriod(), kExPeriodSeconds * kExSecond, 0.5 * kExSecond);
        } else if (first.GetLoggerMode() != KV6LoggerMode::Stopped) {
            // A logger the command changed is named, and one left without its period is told.
            EXPECT_TRUE(text.contains(LoggerSerialNumberText(kExFirst))) << why;
            if (first.GetSamplePeriod() < kExSecond) {
                EXPECT_TRUE((text.contains(QStringLiteral("could not be set")) &&
                             text.endsWith(QStringLiteral("it is not ready for use"))) ||
                            text.contains(QStringLiteral("may not have been set")) ||
                            text.contains(QStringLiteral("may have been re-used")))
                    << why;
            }
        }
        // A Jov's re-use clears its period, which the program writes back only after reading the
        // logger Ready between two answers of its own: one holding a period again is known re-used.
        if (kind.first == sim::TSimModel::Jov3a && first.GetLoggerMode() == KV6LoggerMode::Ready &&
            first.GetSamplePeriod() >= 0.5 * kExSecond) {
            EXPECT_FALSE(text.contains(QStringLiteral("Logger %1 may have been re-used")
                                           .arg(LoggerSerialNumberText(kExFirst))))
                << "known re-used\n" << why;
        }
        // Told not set only when the logger holds none: a write not read back may have been made.
        if (text.contains(QStringLiteral("could not be set")) || text.contains(QStringLiteral("not ready for use"))) {
            EXPECT_EQ(first.GetLoggerMode(), KV6LoggerMode::Ready) << why;
            EXPECT_TRUE(first.GetSamplePeriod() < 0.5 * kExSecond || first.GetStartDelay() < 0.5 * kExSecond)
                << "it holds a period and a delay\n" << why;
        }
        std::cout << n << ": " << took.elapsed() << " ms, " << why << std::endl;
        TearDown();
    }
    // Only a logger put in between the identity read just before the command and the command
    // itself can take it: one place of all; none when it comes after a command the first took.
    std::cout << kind.name << ": the other logger changed at " << othersChanged << " positions\n";
    EXPECT_LE(othersChanged, kind.reached);
}

// A Jov with another Jov or a Pavo (which takes none of a Jov's requests), and an Orvo and a Pavo
// each with another of its family.
INSTANTIATE_TEST_SUITE_P(Faults, ReuseAtEveryExchange,
                         testing::Values(TFaultKind{"SwapForGood", sim::TSimModel::Jov3a, sim::TSimModel::Jov3a, 0},
                                         TFaultKind{"SwapAndBackAfterTwo", sim::TSimModel::Jov3a, sim::TSimModel::Jov3a, 2},
                                         TFaultKind{"SwapAndBackAfterFour", sim::TSimModel::Jov3a, sim::TSimModel::Jov3a, 4},
                                         TFaultKind{"AnswerLost", sim::TSimModel::Jov3a, sim::TSimModel::Jov3a, -1},
                                         TFaultKind{"PavoForGood", sim::TSimModel::Jov3a, sim::TSimModel::Pavo, 0},
                                         TFaultKind{"OrvoSwapForGood", sim::TSimModel::Orvo, sim::TSimModel::Orvo, 0, 1},
                                         TFaultKind{"PavoSwapForGood", sim::TSimModel::Pavo, sim::TSimModel::Pavo, 0, 1},
                                         TFaultKind{"OrvoLostThenSwap", sim::TSimModel::Orvo, sim::TSimModel::Orvo,
                                                    kLostThenSwap},
                                         TFaultKind{"PavoLostThenSwap", sim::TSimModel::Pavo, sim::TSimModel::Pavo,
                                                    kLostThenSwap}),
                         [](const testing::TestParamInfo<TFaultKind>& info) { return info.param.name; });

// Every family beside every family and beside its own, and each with the logger taken out and
// none put in, the other logger in for good. Those of the list above are left out.
std::vector<TFaultKind> FamilyPairs()
{
    const std::pair<const char*, sim::TSimModel> families[] = {{"Jov1", sim::TSimModel::Jov1},
                                                               {"Jov3", sim::TSimModel::Jov3},
                                                               {"Jov3a", sim::TSimModel::Jov3a},
                                                               {"Orvo", sim::TSimModel::Orvo},
                                                               {"Pavo", sim::TSimModel::Pavo}};
    std::vector<TFaultKind> kinds;
    for (const auto& [firstName, first] : families) {
        for (const auto& [otherName, other] : families) {
            const bool listed = (first == sim::TSimModel::Jov3a &&
                                 (other == sim::TSimModel::Jov3a || other == sim::TSimModel::Pavo)) ||
                                (first == other && (first == sim::TSimModel::Orvo || first == sim::TSimModel::Pavo));
            if (listed)
                continue;
            // An Orvo and a Pavo read each other's packets: one exchange reaches the other; a Jov
            // fails another Jov's challenge, and hears no packet, nor a packet logger a Jov's bytes.
            const bool packet = first == sim::TSimModel::Orvo || first == sim::TSimModel::Pavo;
            const bool otherPacket = other == sim::TSimModel::Orvo || other == sim::TSimModel::Pavo;
            kinds.push_back({std::string(firstName) + "Then" + otherName, first, other, 0, packet && otherPacket ? 1 : 0});
        }
        kinds.push_back({std::string(firstName) + "TakenOut", first, sim::TSimModel::None, 0, 0});
    }
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Pairs, ReuseAtEveryExchange, testing::ValuesIn(FamilyPairs()),
                         [](const testing::TestParamInfo<TFaultKind>& info) { return info.param.name; });

// A family as the read sweep puts it in the reader.
struct TReadFamily {
    const char* name;
    sim::TSimModel model;
    bool humidity;
};

const TReadFamily kReadFamilies[] = {{"Jov1", sim::TSimModel::Jov1, false},  {"Jov3", sim::TSimModel::Jov3, false},
                                     {"Jov3TH", sim::TSimModel::Jov3, true}, {"Jov3a", sim::TSimModel::Jov3a, false},
                                     {"Orvo", sim::TSimModel::Orvo, false},  {"OrvoTH", sim::TSimModel::Orvo, true},
                                     {"Pavo", sim::TSimModel::Pavo, false}};

// Trips of several blocks of every family, the other logger's the longer: at every address the
// first one's samples are read from, the other holds samples of its own (its serial number's).
constexpr int kReadFirstSamples = 600;
constexpr int kReadOtherSamples = 700;

sim::TSimLoggerSetup ReadTrip(const TReadFamily& family, std::uint32_t serial, int samples)
{
    sim::TSimLoggerSetup setup = Stopped(family.model, serial, samples);
    setup.humiditySensor = family.humidity;
    setup.trip = sim::SimWaveTrip(samples, family.humidity, serial);
    setup.trip.periodSeconds = kExPeriodSeconds;
    setup.trip.stopped = true;
    return setup;
}

TKV6LoggerClass ReadClassOf(sim::TSimModel model)
{
    return model == sim::TSimModel::Jov1 || model == sim::TSimModel::Jov3 ? KV6LoggerClass::Jov1Jov3 : ClassOf(model);
}

class ReadAtEveryExchange : public ChangeAtEveryExchangeTest,
                            public testing::WithParamInterface<std::tuple<TReadFamily, std::int64_t>> {
protected:
    // Identification, kernel and samples as a read does them, with the faults armed from the start.
    TKV6InterfaceResult Read(const TReadFamily& family, const sim::TSimExchangeFaults& faults)
    {
        Attach({ReadTrip(family, kExFirst, kReadFirstSamples), ReadTrip(family, kExSecond2, kReadOtherSamples)});
        line->ArmExchangeFaults(faults, 1);
        return ReadLogger(ReadClassOf(family.model));
    }
};

// A read that succeeds holds one logger's trip whole: its serial number, count and every value of
// each channel its own, however few exchanges the other logger answered and wherever.
TEST_P(ReadAtEveryExchange, AReadThatSucceedsHoldsOneLoggersTrip)
{
    const auto [family, backAfter] = GetParam();
    ASSERT_EQ(Read(family, {}), 0) << facade->LastResultText().toStdString();
    const std::int64_t exchanges = line->ExchangeCount();
    std::cout << family.name << " read: " << exchanges << " exchanges\n";
    TearDown();
    int kept = 0;
    for (std::int64_t n = 1; n <= exchanges; ++n) {
        SCOPED_TRACE(testing::Message() << "exchange " << n);
        sim::TSimExchangeFaults faults;
        faults.swapAfter = n;
        faults.backAfter = backAfter;
        if (Read(family, faults) == KV6Result::OK) {
            ++kept;
            // Read whole from the one logger or the other: its own number, count and values.
            const int unit = facade->GetSerialNumber() == kExFirst ? 0 : 1;
            EXPECT_EQ(facade->GetSerialNumber(), unit == 0 ? kExFirst : kExSecond2);
            EXPECT_EQ(facade->GetSamplesLogged(), unit == 0 ? kReadFirstSamples : kReadOtherSamples);
            ExpectSamples(facade->GetSamples(1), line->Recorded(unit).temperatures, 0.2);
            if (family.humidity)
                ExpectSamples(facade->GetSamples(2), line->Recorded(unit).humidities, 0.5);
        }
        TearDown();
    }
    std::cout << family.name << ": " << kept << " of " << exchanges << " reads kept\n";
}

INSTANTIATE_TEST_SUITE_P(
    Families, ReadAtEveryExchange,
    // The other logger in for good, or for one, two or three exchanges.
    testing::Combine(testing::ValuesIn(kReadFamilies), testing::Values(std::int64_t(0), std::int64_t(1),
                                                                       std::int64_t(2), std::int64_t(3))),
    [](const testing::TestParamInfo<std::tuple<TReadFamily, std::int64_t>>& info) {
        return std::string(std::get<0>(info.param).name) + "Back" + std::to_string(std::get<1>(info.param));
    });

// The moment on the simulator's clock `ms` as a UTC date of the program on the line's clock.
TDateTime LineUTC(const sim::TSimLineClock& clock, std::int64_t ms)
{
    return LineClockUTC(clock) + double(ms - clock.NowMs()) / 86'400'000;
}

// A Jov re-used with the other Jov put in after any one of the re-use's exchanges, then put back and
// started: wherever the writes of its period and delay were cut, the start and every later read
// date its trip from the start the logger took and the delay it counted, which the simulator
// records; the delay shown is the one it holds. One that counted none is re-used as any other.
TEST_F(ChangeAtEveryExchangeTest, AStartAfterAReuseCutShortIsDatedFromTheDelayTheLoggerHeld)
{
    // A Jov counts its time and its countdown in 2-second units: a unit of each.
    constexpr TDateTime kCounterStep = 5 * kExSecond;
    const auto reuse = [this] {
        facade->LoggerHasNoPassPhrase();
        facade->ReadLoggerMode();
        facade->ReuseLogger(kExFirst);
    };
    Identify(sim::TSimModel::Jov3a, sim::TSimModel::Jov3a);
    const std::int64_t before = line->ExchangeCount();
    reuse();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    const std::int64_t exchanges = line->ExchangeCount() - before;
    TearDown();
    int startsOffTheCopy = 0;
    for (std::int64_t n = 1; n <= exchanges; ++n) {
        SCOPED_TRACE(testing::Message() << "exchange " << n);
        Identify(sim::TSimModel::Jov3a, sim::TSimModel::Jov3a);
        line->ArmExchangeFaults({.swapAfter = n}, 1);
        reuse();
        const std::string reused = facade->LastResultText().toStdString();
        if (Query(0).GetLoggerMode() != KV6LoggerMode::Ready || queried->GetSamplePeriod() <= 0) {
            TearDown();
            continue;
        }
        // What the logger holds: the delay it will count, and the saved copy its dates come from.
        std::uint16_t held = 0;
        std::uint16_t copy = 0;
        line->WithJov(0, [&](sim::TJovSimFirmware& f) {
            held = std::uint16_t(f.Internal()[35] | f.Internal()[36] << 8);
            copy = std::uint16_t(f.External()[231] | f.External()[232] << 8);
        });
        // A copy of two blanks is dated as one minute.
        startsOffTheCopy += copy != held && !(copy == 0x2020 && held == 30) ? 1 : 0;
        EXPECT_NEAR(queried->GetStartDelay(), 2 * held * kExSecond, 0.5 * kExSecond) << reused;

        // Started as a user does it, in a session of its own, and read back.
        facade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        facade->OpenPort(kCOMNumber);
        facade->SetLoggerClass(KV6LoggerClass::NotIdentified);
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        facade->ReadKernelInformation();
        facade->StartLogger(kExFirst);
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString() << "\n" << reused;
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        sim::TJovSimFirmware::TStart took;
        line->WithJov(0, [&took](sim::TJovSimFirmware& f) { took = f.LastStart(); });
        ASSERT_GE(took.atMs, 0);
        EXPECT_EQ(took.delaySeconds, 2 * held);
        const TDateTime started = LineUTC(*virtualClock, took.atMs);
        EXPECT_NEAR(facade->GetLDSDateStarted(), started, kCounterStep) << reused;
        EXPECT_NEAR(facade->GetStartDelay(), took.delaySeconds * kExSecond, 0.5 * kExSecond) << reused;
        // A later read of the logger dates it the same.
        TKV6LoggerInterface& later = Query(0);
        EXPECT_NEAR(later.GetLDSDateStarted(), started, kCounterStep) << reused;
        if (held == 0) {
            // Started without a delay, it is stopped and re-used as any other, and given one.
            later.LoggerHasNoPassPhrase();
            later.StopLogger(kExFirst);
            ASSERT_EQ(later.LastResultCode(), 0) << later.LastResultText().toStdString();
            later.ReadKernelInformation();
            later.ReuseLogger(kExFirst);
            EXPECT_EQ(later.LastResultCode(), 0) << later.LastResultText().toStdString();
            EXPECT_EQ(line->Mode(0), 0);
        }
        TearDown();
    }
    EXPECT_GT(startsOffTheCopy, 0) << "no cut left the logger's delay apart from its saved copy";
}

// A Jov whose period reads 0 is not started: it would log at every tick of its counter.
TEST_F(ChangeAtEveryExchangeTest, AJovWhosePeriodReadsZeroIsNotStarted)
{
    Identify(sim::TSimModel::Jov3a, sim::TSimModel::Jov3a);
    line->WithJov(0, [](sim::TJovSimFirmware& f) {
        f.Internal()[33] = 0;
        f.Internal()[38] = f.Internal()[39] = 0;
    });
    facade->ReadKernelInformation();
    facade->StartLogger(kExFirst);
    EXPECT_NE(facade->LastResultCode(), 0);
    EXPECT_EQ(facade->LastResultText(),
              QStringLiteral("Logger ?0001111 has no sample period set and was not started: it is not ready for use"));
    EXPECT_EQ(line->Mode(0), 0);
}

}  // namespace
}  // namespace kvw::test
