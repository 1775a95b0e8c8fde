// A trip read from each family while the line loses, corrupts or delays the logger's bytes, at
// seeded random: every read gives the trip as recorded (samples and markers) or fails with a result
// and its text. Wrong samples reported as a good read would pass silently into a data file.

#include "facade/SimLineFixture.h"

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
    setup.trip = sim::SimWaveTrip(150, family.humidity);
    if (family.markers)
        setup.trip.markersAfter = {12, 90};
    setup.trip.stopped = true;
    return setup;
}

class LineFaultReadTest : public SimLineTest {
protected:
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

}  // namespace
}  // namespace kvw::test
