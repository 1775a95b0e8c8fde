/*
 * Checks the figures worked out from a Jov logger's memory image: firmware version, type
 * description, delays, dates, sample counts, recalibration expiry, battery, case and time zone.
 * Each test builds a fixture that looks like a fresh kernel read, writes raw field values into it
 * and compares what the getters derive from them. The time of reading and the current time are set
 * apart, so a test can move the clock on and see which results follow it and which stay put.
 * Several tests change one image step by step, so the order of their lines matters; the
 * table-driven loops build a new image for each row.
 */
#include "foundation/DateTimeValue.h"
#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kvw {
namespace {

// Dates count in days, so dividing a difference by this gives seconds.
constexpr TDateTime kSecond = 1.0 / 86400.0;
const TDateTime kReadAt = EncodeDateTime(2024, 3, 1, 12, 0, 0, 0);

// An image as a kernel read leaves it, with a clock the test moves.
struct TJovFixture
{
    // The clock callback set in the constructor holds this fixture's address, so a copied or moved
    // fixture would still read the old one's time.
    TKV6Jov1Jov3LoggerMemoryImages images;
    TDateTime now = kReadAt;

    TJovFixture()
    {
        images.Clock().Set([this] { return now; });
        images.SetTimeOfReading(kReadAt);
        images.SetImageSource(JovImageSource::Logger);
        images.SetVersionByte(214);
        images.SetFieldValue(JovField::MemoryPages, 8);
    }
    void Set(const TJovField& field, std::uint32_t value) { images.SetFieldValue(field, value); }
    // Spans are stored in two-second units and negated: one day is 43200 units before the
    // negation. A plain Set of such a field would be read back as a quite different time.
    void SetSpan(const TJovField& field, TDateTime span)
    {
        Set(field, DateTimeToByteNegatedTwoSecondUnits32(span));
    }
};

TEST(JovDerivedValues, FirmwareVersionClassAndDescription)
{
    struct Case
    {
        int version;
        int build;
        TVersionNumber record;
        int cls;
        int status;
    };
    // The hundreds of the version byte become the major number and the rest the third one, so 213
    // gives 3, 2, 13. Build 9 is dropped for 213 while build 7 is kept for 214, and 99 gives an
    // all-zero record. All rows share the period 0x2020, so the differing expiry status comes from
    // the version.
    const std::vector<Case> cases = {
        {213, 9, {3, 2, 13, 0}, 1, 1}, {214, 7, {3, 2, 14, 7}, 2, 2}, {230, 0, {3, 2, 30, 0}, 3, 2},
        {99, 0, {0, 0, 0, 0}, 5, 1},   {105, 0, {1, 1, 5, 0}, 5, 1},  {112, 0, {1, 1, 12, 0}, 1, 1},
        {205, 0, {2, 2, 5, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        TJovFixture f;
        f.images.SetVersionByte(static_cast<std::uint8_t>(c.version));
        f.images.SetBuildByte(static_cast<std::uint8_t>(c.build));
        f.Set(JovField::RecalPeriod, 0x2020);
        EXPECT_EQ(f.images.GetFirmwareVersion(), c.record) << c.version;
        EXPECT_EQ(f.images.ClassFromVersionByte(), c.cls) << c.version;
        EXPECT_EQ(f.images.GetRecalExpiryStatus(), c.status) << c.version;
    }
    TJovFixture f;
    f.images.SetVersionByte(213);
    EXPECT_EQ(f.images.GetUTCDateOfBuild(), EncodeDateTime(2003, 9, 1, 3, 35, 46, 0));
    f.images.SetVersionByte(50);
    EXPECT_EQ(f.images.GetUTCDateOfBuild(), 0.0);

    // The sensor table column is chosen by a free function and not through the image, so it is set
    // before any description is asked for.
    SelectSensorTableColumn(2);
    struct Description
    {
        int version, configuration, grade, variant, sensor;
        const char* text;
    };
    // The same variant can read differently by grade: variant 3 is Quorvane with grade 1 and
    // Ostrel with grade 0. Sensor 0 adds nothing to the text, and an unknown sensor still gives a
    // text, whose double space is part of the exact comparison.
    const std::vector<Description> descriptions = {
        {230, 0, 0, 1, 0, "Yolt"},
        {99, 0, 0, 1, 0, "Unknown"},
        {213, 1, 0, 1, 0, "Humidity"},
        {213, 1, 0, 1, 2, "Humidity Dry Ice Probe"},
        {213, 1, 0, 1, 6, "Humidity (KT103 SMT 10k sensor)"},
        {213, 0, 1, 3, 0, "Quorvane"},
        {213, 0, 2, 1, 0, "Belmarith"},
        {213, 0, 2, 2, 0, "Unknown"},
        {213, 0, 0, 3, 1, "Ostrel Probe"},
        {213, 0, 0, 3, 5, "Ostrel (CTP105 Cryo 105 sensor)"},
        {214, 0, 0, 4, 8, "Scientific Cryo Probe"},
        {214, 0, 0, 4, 13, "Scientific (??? unknown  sensor)"},
        {214, 0, 0, 2, 0, "Export"},
        {214, 2, 0, 2, 0, "Unknown"},
    };
    for (const Description& d : descriptions) {
        TJovFixture g;
        g.images.SetVersionByte(static_cast<std::uint8_t>(d.version));
        g.Set(JovField::SensorConfiguration, static_cast<std::uint32_t>(d.configuration));
        g.Set(JovField::LoggerGrade, static_cast<std::uint32_t>(d.grade));
        g.Set(JovField::Variant, static_cast<std::uint32_t>(d.variant));
        g.Set(JovField::TemperatureSensor, static_cast<std::uint32_t>(d.sensor));
        EXPECT_EQ(g.images.GetLoggerTypeDescription(), QString::fromLatin1(d.text)) << d.text;
    }
}

TEST(JovDerivedValues, StartDelayAndDatesStayAnchoredOnTheKernelRead)
{
    TJovFixture f;
    f.Set(JovField::LoggerMode, 1);         // start delay
    f.Set(JovField::SavedStartDelay, 1800); // one hour
    f.Set(JovField::StartDelay, 900);       // half an hour left when read
    EXPECT_NEAR(f.images.GetStartDelayRemaining() / kSecond, 1800, 1e-6);
    // One hour was programmed and half an hour was left, so the delay began 1800 s before the
    // read.
    const TDateTime started = f.images.GetLDSDateStarted();
    EXPECT_NEAR((kReadAt - started) / kSecond, 1800, 1e-3);
    // Six hours later the start must be exactly the same: it is reckoned from the time of reading,
    // not from the clock.
    f.now = kReadAt + 0.25;
    EXPECT_EQ(f.images.GetLDSDateStarted(), started);

    // The two highest 16-bit values mean that nothing is left; taken as a count, 65534 would be
    // over 36 hours.
    for (std::uint32_t units : {65534u, 65535u}) {
        f.Set(JovField::StartDelay, units);
        EXPECT_EQ(f.images.GetStartDelayRemaining(), 0.0) << units;
    }

    // Ready: the programmed delay, or the time left to a start-on date.
    f.Set(JovField::LoggerMode, 0);
    // SavedStartDelay still holds 1800, so getting 60 s shows that StartDelay is the field used in
    // this mode.
    f.Set(JovField::StartDelay, 30);
    EXPECT_NEAR(f.images.GetStartDelay() / kSecond, 60, 1e-6);
    f.SetSpan(JovField::TimeSinceActivation, 10.0);
    f.images.SetStartOnUTCDateTimeEx(kReadAt + 1.0);
    EXPECT_TRUE(f.images.GetStartOnDateTimeEnable());
    EXPECT_NEAR((f.images.GetStartOnUTCDateTime() - kReadAt) / kSecond, 86400, 2);
    // Here the time left does follow the clock: one day ahead at the read, half a day twelve hours
    // later. Once the date has passed it stops at zero and does not go negative.
    f.now = kReadAt + 0.5;
    EXPECT_NEAR(f.images.GetStartDelayRemaining() / kSecond, 43200, 2);
    f.now = kReadAt + 2.0;
    EXPECT_EQ(f.images.GetStartDelayRemaining(), 0.0);

    // Stopped, with no saved delay: one minute is assumed.
    f.Set(JovField::LoggerMode, 3);
    // 0x2020 stands for no saved delay; as a count it would be 8224 units, or 16448 s.
    f.Set(JovField::SavedStartDelay, 0x2020);
    f.Set(JovField::ControlFlags, 0);
    EXPECT_NEAR(f.images.GetStartDelay() / kSecond, 60, 1e-6);
    f.Set(JovField::LoggerMode, 4);
    EXPECT_EQ(f.images.GetLDSDateStarted(), 0.0);
    EXPECT_EQ(f.images.GetLDSDateOfLastSample(), 0.0);
}

TEST(JovDerivedValues, SampleCountsAndTheFirstSampleRuleOf214)
{
    struct Case
    {
        int version;
        int timed;   // (last - start) / period + 1
        int pointer; // write pointer - 255
        bool full;
        int decoded;
        bool rule;
        int logged;
    };
    // On 214 the rule applies when one sample more is held than the times account for: 11 against
    // 10 drops the first and leaves 10. The decoded count goes before the pointer count, so with
    // the pointer at 14, 10 decoded samples leave the rule off and 11 turn it on.
    const std::vector<Case> cases = {
        {214, 10, 11, false, 11, true, 10},
        {214, 10, 11, false, 0, true, 10}, // nothing decoded: the pointer count, less one
        {213, 10, 11, false, 11, false, 11},
        {214, 11, 11, false, 11, false, 11},
        {214, 10, 11, true, 0, false, 1793}, // full: the capacity
        // Markers take memory as well: the pointer runs ahead, yet the samples are all timed ones.
        {214, 10, 14, false, 10, false, 10},
        {214, 10, 14, false, 11, true, 10},
    };
    for (const Case& c : cases) {
        TJovFixture f;
        f.images.SetVersionByte(static_cast<std::uint8_t>(c.version));
        f.Set(JovField::LoggerMode, 2);
        f.Set(JovField::SamplePeriod, 30);
        f.SetSpan(JovField::TimeSinceActivation, 5.0);
        f.SetSpan(JovField::StartOfLogging, 1.0);
        f.SetSpan(JovField::LastSample, 1.0 + (c.timed - 1) * 60 * kSecond);
        // While logging, this same field holds the write pointer: a count of 11 is stored as 266.
        f.Set(JovField::StartDelay, static_cast<std::uint32_t>(c.pointer + 255));
        f.Set(JovField::StatusFlags, c.full ? JovStatus::Full : 0);
        // Each sample's value is its index, so a front value of 1.0 proves that the first sample
        // was dropped and not the last.
        for (int k = 0; k < c.decoded; ++k)
            f.images.TemperatureSamples().push_back(k);
        EXPECT_EQ(f.images.GetAllSamplesLogged(), c.timed);
        EXPECT_EQ(f.images.FirstSampleRuleApplies(), c.rule) << c.version << " " << c.timed;
        EXPECT_EQ(f.images.GetSamplesLogged(), c.logged) << c.version << " " << c.timed;
        if (c.decoded > 0) {
            const TDynamicArrayOfDouble samples = f.images.GetSamples(1);
            ASSERT_EQ(static_cast<int>(samples.size()), c.rule ? c.decoded - 1 : c.decoded);
            EXPECT_EQ(samples.front(), c.rule ? 1.0 : 0.0);
        }
        // Activation was 5 days before the read and logging began 1 day after it, hence 4 days
        // before the read.
        const TDateTime last = kReadAt - 4.0 + (c.timed - 1) * 60 * kSecond;
        EXPECT_NEAR((f.images.GetLDSDateOfLastSample() - last) / kSecond, 0, 1e-3);
        // The first sample is dated back from the last by the logged count. In the 213 row 11
        // samples span 600 s, though the times alone give 540 s.
        EXPECT_NEAR((last - f.images.GetLDSDateOfFirstSample()) / kSecond, (c.logged - 1) * 60.0, 1e-3);
    }
}

TEST(JovDerivedValues, OverwritingOfAFullMemory)
{
    struct Case
    {
        bool full;
        int pointer;
        int timed;
        bool overwriting;
    };
    // Four pages: capacity 769, so a memory that has just wrapped overwrites past 1345 samples.
    const std::vector<Case> cases = {
        {false, 300, 5000, false}, {true, 300, 10, true}, {true, 256, 1345, false}, {true, 256, 1346, true}};
    for (const Case& c : cases) {
        TJovFixture f;
        f.Set(JovField::MemoryPages, 4);
        f.Set(JovField::LoggerMode, 2);
        f.Set(JovField::SamplePeriod, 1);
        // A period of 1 is two seconds, so 1346 timed samples end 2690 s after the start.
        f.SetSpan(JovField::LastSample, (c.timed - 1) * 2 * kSecond);
        f.Set(JovField::StartDelay, static_cast<std::uint32_t>(c.pointer));
        f.Set(JovField::StatusFlags, c.full ? JovStatus::Full : 0);
        EXPECT_EQ(f.images.GetOverwriting(), c.overwriting) << c.pointer << " " << c.timed;
    }
}

TEST(JovDerivedValues, RecalibrationExpiry)
{
    TJovFixture f;
    f.Set(JovField::RecalPeriod, 365);
    f.Set(JovField::GracePeriod, 30);
    // Made 10 days before the read with 30 days of grace, so the grace ends 20 days after it.
    // Until a trip is made, the full 365 days still lie ahead.
    f.Set(JovField::ManufactureDate, DateTimeToMinutes2010(kReadAt - 10));
    f.Set(JovField::LoggerMode, 0);
    f.Set(JovField::TotalTrips, 0);
    EXPECT_TRUE(f.images.InGracePeriod());
    EXPECT_EQ(f.images.GetRecalExpiryStatus(), 7);
    EXPECT_NEAR(f.images.GetRecalExpiryDate() - (kReadAt + 365), 0, 1e-9);
    EXPECT_NEAR(f.images.GetGracePeriodExpiryDate() - (kReadAt + 20), 0, 1e-3);
    EXPECT_TRUE(f.images.RecalExpiryNeedsAdjustment());

    // The first trip ends the grace period, and expiry is then counted from manufacture: -10 + 30
    // + 365 puts it 385 days after the read. The clock steps below fall 5 days before that date
    // and 1 day after it.
    f.Set(JovField::TotalTrips, 1);
    EXPECT_EQ(f.images.GetGracePeriodExpiryDate(), 0.0);
    EXPECT_NEAR(f.images.GetRecalExpiryDate() - (kReadAt - 10 + 395), 0, 1e-3);
    EXPECT_EQ(f.images.GetRecalExpiryStatus(), 6);
    f.now = kReadAt + 380;
    EXPECT_EQ(f.images.GetRecalExpiryStatus(), 5);
    f.now = kReadAt + 386;
    EXPECT_EQ(f.images.GetRecalExpiryStatus(), 4);

    // A programmed date replaces the derived one and needs no adjustment.
    f.images.SetProgrammedRecalExpiryUTCDate(kReadAt + 100);
    EXPECT_FALSE(f.images.RecalExpiryNeedsAdjustment());
    EXPECT_NEAR(f.images.GetRecalExpiryDate() - (kReadAt + 100), 0, 1e-3);

    struct Status
    {
        std::uint32_t period;
        int status;
    };
    // The period decides these statuses even though a programmed date is set and, with the clock
    // at 386 days, already past.
    for (const Status& s : std::vector<Status>{{0x2020, 2}, {4000, 2}, {0, 3}}) {
        f.Set(JovField::RecalPeriod, s.period);
        EXPECT_EQ(f.images.GetRecalExpiryStatus(), s.status) << s.period;
    }
}

TEST(JovDerivedValues, BatteryCaseAndSensorLocation)
{
    struct Battery
    {
        int stored, configuration, grade, variant;
        int type;
        double capacity;
    };
    // A stored type of 9 is taken as it is, while 0, 1 and 12 give way to one derived from
    // configuration, grade and variant. Variant 2 gives type 2 with grade 0 but type 1 with grade
    // 2.
    const std::vector<Battery> batteries = {
        {9, 0, 0, 1, 9, 3.0},  {0, 0, 0, 4, 4, 1.0},  {0, 0, 0, 2, 2, 0.55},  {1, 1, 0, 1, 4, 1.0},
        {0, 0, 1, 3, 2, 0.55}, {0, 0, 2, 2, 1, 0.44}, {12, 0, 0, 5, 1, 0.44}, {0, 0, 0, 9, 1, 0.44},
    };
    for (const Battery& b : batteries) {
        TJovFixture f;
        f.Set(JovField::BatteryType, static_cast<std::uint32_t>(b.stored));
        f.Set(JovField::SensorConfiguration, static_cast<std::uint32_t>(b.configuration));
        f.Set(JovField::LoggerGrade, static_cast<std::uint32_t>(b.grade));
        f.Set(JovField::Variant, static_cast<std::uint32_t>(b.variant));
        EXPECT_EQ(f.images.GetBatteryType(), b.type) << b.stored << "/" << b.variant;
        EXPECT_NEAR(f.images.GetBatteryCapacityAH(), b.capacity, 1e-12) << b.stored << "/" << b.variant;
    }
    // A new logger has all its charge; a year of one-minute samples costs some.
    TJovFixture f;
    f.Set(JovField::BatteryType, 2);
    EXPECT_NEAR(f.images.GetBatteryRemainingPercent(), 100.0, 1e-9);
    f.SetSpan(JovField::TimeSinceActivation, 365.0);
    // The lifetime count is stored negated, like the spans; 525600 is 365 * 24 * 60.
    f.Set(JovField::LifetimeSamples, NegateBytes32(525600));
    // The first term does not depend on the sample count, the second grows with it. The sum is in
    // ampere-days, about 0.0159, so the factor 24 below makes it 0.382 Ah and leaves about 0.168
    // of 0.55.
    const double used =
        0.001 * 95 * 0.001 +
        525600 * (0.001 * 3.7037037e-8 + (1.4 * 0.5 / 470) * 6.0281636e-9 + 0.002 * 1.5046296e-5);
    EXPECT_NEAR(f.images.GetBatteryRemainingAH(), 0.55 - used * 24, 1e-9);

    struct Case
    {
        int version, stored, configuration, grade, variant, sensor;
        int appearance;
        int location;
    };
    // A stored 0x20 means the case is derived from the other fields, while 2, 8, 10 and 200 are
    // kept and 34 becomes 255. In these rows the sensor location is 2 just for cases 8 and 10.
    const std::vector<Case> cases = {
        {213, 0x20, 0, 0, 2, 0, 4, 1},  {213, 34, 0, 0, 2, 0, 255, 1}, {213, 8, 0, 0, 2, 0, 8, 2},
        {213, 0x20, 1, 0, 1, 2, 25, 1}, {213, 0x20, 1, 0, 1, 0, 7, 1}, {230, 0x20, 0, 0, 1, 0, 2, 1},
        {99, 0x20, 0, 0, 1, 0, 0, 1},   {213, 2, 0, 0, 1, 0, 2, 1},    {213, 200, 0, 0, 1, 0, 200, 1},
        {213, 0x20, 0, 0, 3, 0, 9, 1},  {213, 0x20, 0, 1, 3, 0, 5, 1}, {213, 10, 0, 0, 1, 0, 10, 2},
    };
    for (const Case& c : cases) {
        TJovFixture g;
        g.images.SetVersionByte(static_cast<std::uint8_t>(c.version));
        g.Set(JovField::CaseID, static_cast<std::uint32_t>(c.stored));
        g.Set(JovField::SensorConfiguration, static_cast<std::uint32_t>(c.configuration));
        g.Set(JovField::LoggerGrade, static_cast<std::uint32_t>(c.grade));
        g.Set(JovField::Variant, static_cast<std::uint32_t>(c.variant));
        g.Set(JovField::TemperatureSensor, static_cast<std::uint32_t>(c.sensor));
        EXPECT_EQ(g.images.GetCaseAppearance(), c.appearance) << c.stored << "/" << c.variant;
        EXPECT_EQ(g.images.GetSensorLocation(1), c.location) << c.stored << "/" << c.variant;
    }
}

TEST(JovDerivedValues, TimeZoneOfTheRead)
{
    TJovFixture f;
    // Offsets of -22 and -23 hours lie outside any real time zone, so they can mark an unknown one
    // without being mistaken for a place.
    EXPECT_EQ(f.images.GetTimeZoneOffsetStarted(), -22.0 / 24.0);
    f.images.SetImageSource(JovImageSource::LegacyFile);
    EXPECT_EQ(f.images.GetTimeZoneOffsetSamplesRead(), -23.0 / 24.0);
    EXPECT_EQ(f.images.GetTimeZoneNameSamplesRead(), "Unknown");
    // The marker offset is not applied to the date: the time of reading comes back unchanged.
    EXPECT_EQ(f.images.GetLDSDateTimeSamplesRead(), kReadAt);
}

} // namespace
} // namespace kvw
