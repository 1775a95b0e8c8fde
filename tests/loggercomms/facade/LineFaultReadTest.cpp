// A trip read from each family while the line loses, corrupts or delays the logger's bytes, at
// seeded random: every read gives the trip as recorded (samples and markers) or fails with a result
// and its text. Wrong samples reported as a good read would pass silently into a data file.

#include "facade/SimLineFixture.h"

#include "loggersim/SimCommandLine.h"

namespace kvw::test {
namespace {

struct FamilyCase {
    sim::TSimModel model;
    TKV6LoggerClass loggerClass;
    bool humidity;
    double tolerance;  // Jov values pass through the program's own sensor curves
    bool markers;
};

// Pavo keeps no markers.
const FamilyCase kFamilies[] = {
    {sim::TSimModel::Jov1, KV6LoggerClass::Jov1Jov3, false, 0.01, true},
    {sim::TSimModel::Jov3, KV6LoggerClass::Jov1Jov3, true, 0.01, true},
    {sim::TSimModel::Jov3a, KV6LoggerClass::Jov3a, true, 0.01, true},
    {sim::TSimModel::Orvo, KV6LoggerClass::Orvo, true, 1e-9, true},
    {sim::TSimModel::Pavo, KV6LoggerClass::Pavo, false, 1e-9, false},
};

struct FaultCase {
    const char* name;
    sim::TSimFaults faults;
};

// Rates per byte the logger sends: high enough that most reads meet a few faults, low enough that
// the retries can still win some reads.
const FaultCase kFaults[] = {
    {"lost bytes", {.drop = 0.003}},
    {"flipped bits", {.flip = 0.003}},
    {"late bytes", {.stall = 0.002, .stallMs = 600}},
};

constexpr std::uint32_t kSeeds[] = {101, 202};

sim::TSimLoggerSetup Logger(const FamilyCase& family) {
    sim::TSimLoggerSetup setup;
    setup.model = family.model;
    setup.humiditySensor = family.humidity;
    setup.trip = sim::SimWaveTrip(150, family.humidity, setup.serialNumber);
    if (family.markers)
        setup.trip.markersAfter = {12, 90};
    setup.trip.stopped = true;
    setup.jovCommandResetMs = sim::kJovCommandResetMs;  // the faults cut commands short
    return setup;
}

// The faults are placed by time, late bytes against the program's time-outs: on the line's own
// clock each falls where it was placed however busy the machine is.
class LineFaultReadTest : public SimLineTest {
protected:
    LineFaultReadTest() { onVirtualClock = true; }

    void ExpectTrip(const FamilyCase& family, const TMarkerList& markers) {
        const sim::TSimRecorded& recorded = line->Recorded(0);
        ExpectSamples(facade->GetSamples(1), recorded.temperatures, family.tolerance);
        ExpectSamples(facade->GetSamples(2), recorded.humidities, family.tolerance);
        EXPECT_EQ(facade->GetMarkers(), markers);
    }
};

TEST_F(LineFaultReadTest, EachFamilyReadsItsTripWholeOrFailsClearly) {
    for (const FamilyCase& family : kFamilies) {
        const std::string familyName = sim::SimModelName(family.model).toStdString();
        SCOPED_TRACE(familyName);
        // The markers of a clean read are the reference: the faults must not add, move or lose any.
        Attach({Logger(family)});
        ASSERT_EQ(ReadLogger(family.loggerClass), 0) << facade->LastResultText().toStdString();
        const TMarkerList markers = facade->GetMarkers();
        ExpectTrip(family, markers);
        TearDown();

        int good = 0;
        int failed = 0;
        std::int64_t faults = 0;
        for (const FaultCase& fault : kFaults) {
            for (const std::uint32_t seed : kSeeds) {
                SCOPED_TRACE(testing::Message() << fault.name << ", seed " << seed);
                Attach({Logger(family)});
                sim::TSimFaults faulty = fault.faults;
                faulty.seed = seed;
                line->SetFaults(faulty);
                const TKV6InterfaceResult result = ReadLogger(family.loggerClass);
                faults += line->Pump().RandomFaultCount();
                if (result == KV6Result::OK) {
                    ++good;
                    ExpectTrip(family, markers);
                } else {
                    ++failed;
                    EXPECT_NE(result, KV6Result::UnknownError);
                    EXPECT_FALSE(facade->GetResultCodeText().isEmpty()) << "result " << result;
                }
                TearDown();
            }
        }
        std::printf("%s: %d good reads, %d failed, %lld faults on the line\n", familyName.c_str(), good, failed,
                    static_cast<long long>(faults));
        EXPECT_GT(faults, 0) << "the seeds put no fault on the line";
        EXPECT_GT(good, 0) << "the retries never won against these rates";
    }
}

// A Pavo read on a line that turns over a bit of one byte in a thousand, as the simulator is
// started from its command line: one of the flipped bits takes the end byte of a sample answer,
// which then runs into the character time-out. That answer is asked again as a damaged one is, and
// the read gives the whole trip. The line turns noisy once the kernel is read: from there on the
// logger sends the same bytes at every run, so the seed's faults meet the same ones.
TEST_F(LineFaultReadTest, APavoOnANoisyLineReadsItsWholeTrip)
{
    const sim::TSimCommandLine command = sim::ParseSimCommandLine(
        {QStringLiteral("--model"), QStringLiteral("pavo"), QStringLiteral("--trip"), QStringLiteral("3000"),
         QStringLiteral("--flip"), QStringLiteral("0.001"), QStringLiteral("--seed"), QStringLiteral("109")});
    ASSERT_TRUE(command.error.isEmpty()) << command.error.toStdString();
    Attach(command.loggers);
    // Identified, its kernel read and its samples read as the program's READ does.
    facade->SetPreferredLoggerClass(KV6LoggerClass::NotIdentified);
    facade->IDLoggerClassTypeVersion();
    ASSERT_EQ(facade->GetLoggerClass(), KV6LoggerClass::Pavo) << facade->LastResultText().toStdString();
    facade->ReadKernelInformation();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    line->SetFaults(command.faults);
    facade->ReadLoggerSamplesNoDump({}, nullptr);
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    const TCommandStatsRecord& reads = facade->PavoEngine().CommandStats()[PavoCommand::ReadMemory];
    EXPECT_GT(reads.Counter(CommandStat::CharacterTimeouts), 0u) << "the seed cut no answer short";
    const std::vector<double>& recorded = line->Recorded(0).temperatures;
    ASSERT_GE(recorded.size(), 3000u);
    ExpectSamples(facade->GetSamples(1), recorded, 1e-9);
}

// The attempts each family makes at one memory read before it gives up.
int ReadAttempts(sim::TSimModel model) {
    switch (model) {
    case sim::TSimModel::Orvo: return 3;
    case sim::TSimModel::Pavo: return 6;
    default: return 4;  // Jov external memory
    }
}

class AnswerDamageTest : public LineFaultReadTest {
protected:
    // Memory reads but those of the serial number alone, which the read makes between blocks as
    // time passes.
    int MemoryReads() {
        int reads = 0;
        line->WithJov(0, [&](sim::TJovSimFirmware& f) { reads = f.MemoryReads() - f.SerialNumberReads(); });
        line->WithPacket(0, [&](sim::TPacketSimFirmware& f) { reads = f.MemoryReads() - f.SerialNumberReads(); });
        return reads;
    }
    void QueueReadDamage(sim::TSimAnswerDamage damage, int answers) {
        const std::vector<sim::TSimAnswerDamage> queued(std::size_t(answers), damage);
        line->WithJov(0, [&](sim::TJovSimFirmware& f) { f.QueueReadDamage(queued); });
        line->WithPacket(0, [&](sim::TPacketSimFirmware& f) { f.QueueReadDamage(queued); });
    }
    void ClearReadDamage() {
        line->WithJov(0, [](sim::TJovSimFirmware& f) { f.ClearReadDamage(); });
        line->WithPacket(0, [](sim::TPacketSimFirmware& f) { f.ClearReadDamage(); });
    }
    // Memory reads a sample read took.
    int ReadSamples() {
        const int before = MemoryReads();
        facade->ReadLoggerSamplesNoDump({}, nullptr);
        return MemoryReads() - before;
    }
};

// One byte or one bit wrong in the CRC, the data or the length of a sample answer: the answer is
// refused and asked again, and the trip comes whole. Damaged on every attempt, the read fails
// after the family's attempts and keeps no sample.
TEST_F(AnswerDamageTest, EachFamilyRefusesEveryDamagedAnswerAndAsksAgain) {
    using D = sim::TSimAnswerDamage;
    const struct {
        const char* name;
        D damage;
        bool jovOnly;
    } kDamage[] = {
        {"CRC low byte", D::CRCLowByte, false}, {"CRC high byte", D::CRCHighByte, false},
        {"CRC low bit", D::CRCLowBit, false},   {"CRC high bit", D::CRCHighBit, false},
        {"data byte", D::DataByte, false},      {"data bit", D::DataBit, false},
        {"one byte short", D::MissingByte, false}, {"one byte long", D::ExtraByte, false},
        {"echo bit", D::EchoBit, true},
    };
    for (const FamilyCase& family : kFamilies) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        const bool jov = family.model != sim::TSimModel::Orvo && family.model != sim::TSimModel::Pavo;
        Attach({Logger(family)});
        ASSERT_EQ(ReadLogger(family.loggerClass), 0) << facade->LastResultText().toStdString();
        const TMarkerList markers = facade->GetMarkers();
        const int clean = ReadSamples();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        ASSERT_GT(clean, 0);
        for (const auto& d : kDamage) {
            if (d.jovOnly && !jov)
                continue;
            SCOPED_TRACE(d.name);
            QueueReadDamage(d.damage, 1);
            EXPECT_EQ(ReadSamples(), clean + 1) << "the damaged answer asked again once";
            ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
            ExpectTrip(family, markers);
        }
        for (const D damage : {D::CRCHighBit, D::DataBit, D::MissingByte}) {
            SCOPED_TRACE(int(damage));
            QueueReadDamage(damage, 8);
            EXPECT_EQ(ReadSamples(), ReadAttempts(family.model));
            EXPECT_NE(facade->LastResultCode(), 0);
            EXPECT_FALSE(facade->GetResultCodeText().isEmpty());
            EXPECT_TRUE(facade->GetSamples(1).empty()) << "no sample of a failed read";
            EXPECT_TRUE(facade->GetSamples(2).empty());
            ClearReadDamage();
        }
        TearDown();
    }
}

// A Pavo met by a program that has found no logger yet, identified as the program identifies it
// (the automatic mode makes the presence test first), with one fault on the line: in the first
// answer, whose tail may reach the next step, or in the Pavo's own status answer. The Pavo's probe
// reads each through, but for an answer later than its time-out: the Orvo's probe heard a Pavo, so
// the Pavo is asked once more at the end. The kernel read that follows takes no tail for its answer.
TEST_F(LineFaultReadTest, APavoIsIdentifiedThroughOneFaultOnTheLine)
{
    sim::TSimLoggerSetup pavo;
    pavo.model = sim::TSimModel::Pavo;
    pavo.trip = sim::SimWaveTrip(20, false, pavo.serialNumber);
    pavo.trip.stopped = true;
    const auto identify = [this](bool presenceTest) {
        facade->SetPreferredLoggerClass(KV6LoggerClass::NotIdentified);
        if (presenceTest) {
            EXPECT_TRUE(facade->FastDetect());
        }
        facade->IDLoggerClassTypeVersion();
    };
    // A clean identification: the status answer to the Orvo's probe, then to the Pavo's.
    Attach({pavo});
    line->Pump().ClearWireLog();
    identify(false);
    ASSERT_EQ(facade->GetLoggerClass(), KV6LoggerClass::Pavo);
    const int answer = int(line->Pump().BytesToComputer().size()) / 2;
    TearDown();

    using K = sim::TByteFaultKind;
    const struct {
        const char* name;
        bool presenceTest;
        sim::TByteFault fault;
        int pavoProbes;
    } kCases[] = {
        {"first answer, a byte 700 ms late", false, {K::Delay, 3, 700}, 1},
        {"first answer, a stall of 1.5 s", false, {K::Delay, 3, 1500}, 1},
        {"Pavo's answer, a byte 450 ms late", false, {K::Delay, answer + 3, 450}, 1},
        {"Pavo's answer, a byte 700 ms late", false, {K::Delay, answer + 3, 700}, 1},
        {"Pavo's answer, a flipped bit", false, {K::Corrupt, answer + 10, 0, 0x10}, 1},
        {"Pavo's answer, a stall of 1.5 s", false, {K::Delay, answer + 3, 1500}, 1},
        {"Pavo's answer, its first byte 1.5 s late", false, {K::Delay, answer + 1, 1500}, 2},
        {"presence test's answer, a byte 700 ms late", true, {K::Delay, 2, 700}, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Attach({pavo});
        line->Pump().InjectByteFault(c.fault);
        identify(c.presenceTest);
        EXPECT_EQ(facade->LastResultCode(), 0) << facade->GetResultCodeText().toStdString();
        EXPECT_EQ(facade->GetLoggerClass(), KV6LoggerClass::Pavo);
        EXPECT_EQ(facade->PavoEngine().DetectionCalls(), c.pavoProbes);
        facade->ReadKernelInformation();
        EXPECT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        TearDown();
    }

    // A Jov3a answers the Pavo's wake-up too, with its acknowledgement: no damaged Pavo status, so
    // the Pavo's probe wakes it once, as the Orvo's does.
    sim::TSimLoggerSetup jov;
    jov.model = sim::TSimModel::Jov3a;
    Attach({jov});
    line->Pump().ClearWireLog();
    facade->SetPreferredLoggerClass(KV6LoggerClass::Pavo);
    facade->IdentifyLoggerClass();
    EXPECT_EQ(facade->GetLoggerClass(), KV6LoggerClass::Jov3a);
    line->Pump().WaitForInputHandled();
    const std::vector<std::uint8_t> sent = line->Pump().BytesFromComputer();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::uint8_t(0x55)), 2) << "one wake-up by each packet family";
}

}  // namespace
}  // namespace kvw::test
