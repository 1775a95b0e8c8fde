/*
 * Checks sensor resistance-to-temperature conversion, name lookups, bridge-count conversions and
 * the log encoding table against fixed expected values. The selected range column is state shared
 * by the whole program, so the fixture sets column 2 before and after each of its tests. A table
 * of known points drives the first test, which proves the tables exact and strictly falling. The
 * later tests build on that for interpolation, clamping and the path from count through ohms to
 * degrees.
 */
#include "loggercomms/jov/SENSLIB2.h"

#include "loggercomms/jov/logtable.h"

#include <gtest/gtest.h>
#include <vector>

namespace kvw {
namespace {

// Range 2 is what the program runs with; each test restores it.
class SensorLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { SelectSensorTableColumn(2); }
    void TearDown() override { SelectSensorTableColumn(2); }
};

struct TTellingRow
{
    std::uint8_t code;
    int degrees;
    double ohms;
};

// Rows must stay grouped by code, with degrees rising and ohms falling inside a group, because the
// first test compares each row with its predecessor.
const std::vector<TTellingRow> kTellingRows = {
    {0, -75, 8220000},   {0, -40, 642000},     {0, 0, 64880},       {0, 25, 20000},     {0, 100, 1315},
    {0, 135, 501.6},     {1, -70, 2830000},    {1, -40, 402200},    {1, 0, 55310},      {1, 25, 20000},
    {1, 100, 1926},      {1, 125, 1054},       {2, -100, 17993000}, {2, -40, 239800},   {2, 0, 29490},
    {2, 25, 10000},      {2, 100, 816.8},      {2, 250, 37.5},      {3, -90, 18658000}, {3, -40, 336500},
    {3, 0, 32660},       {3, 25, 10000},       {3, 100, 678.5},     {3, 250, 28.5},     {4, -200, 115000},
    {4, -120, 426.6},    {5, -200, 1150000},   {5, -80, 596.4},     {6, -50, 412839.8}, {6, -40, 221900},
    {6, 0, 28160},       {6, 25, 10000},       {6, 100, 983.2},     {6, 135, 439.7},    {7, -50, 18610000},
    {7, -40, 8810000},   {7, 0, 720300},       {7, 25, 200000},     {7, 100, 10570},    {7, 300, 139.6},
    {8, -224, 114900.2}, {8, -40, 1474.8},     {8, 0, 544.8},       {8, 25, 326},       {8, 40, 247.6},
    {9, -50, 53640000},  {9, -40, 24660000},   {9, 0, 1879000},     {9, 25, 500000},    {9, 100, 23220},
    {9, 300, 232.2},     {10, -50, 124800000}, {10, -40, 55200000}, {10, 0, 3833000},   {10, 25, 1000000},
    {10, 100, 43900},    {10, 300, 389.4},     {11, 25, 10000},     {11, 250, 37.5}, // shares the YSI10H
                                                                                     // table
};

TEST_F(SensorLibraryTest, TablesPassExactlyThroughTheTellingRowsAndFallStrictlyBetweenThem)
{
    for (const TTellingRow& row : kTellingRows) {
        SCOPED_TRACE(testing::Message() << SensorTypeName(row.code).toStdString() << " at " << row.degrees);
        // Exact equality is intended: a resistance that is itself a table entry must give the
        // whole degree without any interpolation error.
        EXPECT_EQ(ResistanceToTemperature(row.code, row.ohms), row.degrees);
        EXPECT_NEAR(TemperatureToResistance(row.code, row.degrees), row.ohms, 1e-9);
    }
    // Codes 0 to 11 have tables; code 12 and above do not.
    for (std::uint8_t code = 0; code < 12; ++code) {
        const auto table = SensorTypeRecord(code).table;
        const auto& range = SensorTypeRecord(code).ranges[2];
        // The table holds one entry per whole degree with both ends included, so code 0, from -75
        // to 135, needs 135 + 75 + 1 = 211 entries.
        ASSERT_EQ(table.size(), static_cast<std::size_t>(range.maximum - range.minimum + 1));
        for (std::size_t i = 1; i < table.size(); ++i)
            ASSERT_GT(table[i - 1], table[i]) << SensorTypeName(code).toStdString() << " index " << i;
    }
    // Between two telling rows every whole degree lies strictly between their resistances.
    for (std::size_t n = 1; n < kTellingRows.size(); ++n) {
        const TTellingRow& a = kTellingRows[n - 1];
        const TTellingRow& b = kTellingRows[n];
        // Neighbours of different codes don't bound each other. Code 5 ends at -80 with 596.4 ohms
        // and code 6 starts at -50 with 412839.8, so without this skip the degrees between would
        // be checked against unrelated limits.
        if (a.code != b.code)
            continue;
        for (int t = a.degrees + 1; t < b.degrees; ++t) {
            const double r = TemperatureToResistance(a.code, t);
            EXPECT_LT(r, a.ohms);
            EXPECT_GT(r, b.ohms);
        }
    }
}

TEST_F(SensorLibraryTest, ConversionsInterpolateAndStopAtTheSelectedRange)
{
    struct Case
    {
        std::uint8_t code;
        double ohms;
        double degrees;
    };
    // The arithmetic mean of the resistances at 0 and 1 degrees must come back as 0.5 within 1e-9,
    // which holds only if the interpolation is linear in ohms.
    const double midway = (64880.0 + TemperatureToResistance(0, 1)) / 2;
    const std::vector<Case> cases = {
        {0, midway, 0.5}, // halfway between two whole degrees
        {0, 1.0e9, -75},  // colder than the table: the range minimum
        {0, 1.0, 135},    // hotter: the range maximum
        {0, -145.0, 135}, // negative ohms from a count of -5000
        {12, 20000, 0},   // "---" has no table
        {13, 20000, 0},   {200, 20000, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ResistanceToTemperature(c.code, c.ohms), c.degrees, 1e-9) << int(c.code) << " " << c.ohms;
    // Degrees outside the range take the resistance at its nearest end: 500 is treated as 135, and
    // -500 as -75.
    EXPECT_EQ(TemperatureToResistance(0, 500), 501.6);
    EXPECT_EQ(TemperatureToResistance(0, -500), 8220000);
    EXPECT_EQ(TemperatureToResistance(12, 25), 0);

    // Column 1 narrows code 0 to -70..125. The same 1 ohm that gave 125 here gave 135 under column
    // 2, so the limit follows the selected column and not the end of the table.
    SelectSensorTableColumn(1);
    EXPECT_EQ(SensorMinimumTemperature(0), -70);
    EXPECT_EQ(SensorMaximumTemperature(0), 125);
    EXPECT_EQ(ResistanceToTemperature(0, 1.0), 125);
    // A column without ranges reports 0 for both limits, yet conversions must not be clamped to 0.
    SelectSensorTableColumn(7);
    EXPECT_EQ(SensorMinimumTemperature(0), 0);
    EXPECT_EQ(SensorMaximumTemperature(0), 0);
    // No range: the conversions stay inside the table.
    EXPECT_EQ(ResistanceToTemperature(4, 1.0), -120);
    EXPECT_EQ(SensorMinimumTemperature(13), 0);
}

TEST_F(SensorLibraryTest, NamesAndClamps)
{
    EXPECT_EQ(SensorTypeName(0), "AT203");
    EXPECT_EQ(SensorTypeName(11), "YSI10HT");
    EXPECT_EQ(SensorTypeName(13), "???");
    EXPECT_EQ(SensorTypeDescription(8), "Cryo 5X");
    EXPECT_EQ(SensorTypeDescription(13), "unknown ");
    EXPECT_EQ(HumiditySensorName(2), "SHT21");
    EXPECT_EQ(HumiditySensorName(4), "?");
    EXPECT_EQ(HumiditySensorName(7), "?");
    EXPECT_EQ(ClampSensorTypeIndex(13), 13);
    EXPECT_EQ(ClampSensorTypeIndex(14), 13);
    EXPECT_EQ(ClampHumiditySensorIndex(4), 4);
    EXPECT_EQ(ClampHumiditySensorIndex(9), 4);
    // These limits depend on column 2, selected in SetUp.
    EXPECT_EQ(SensorMinimumTemperature(8), -224);
    EXPECT_EQ(SensorMaximumTemperature(2), 250);
    EXPECT_EQ(SensorLibraryVersionText(), "6.01");
}

TEST_F(SensorLibraryTest, JovBridgeAndHumidityFormulas)
{
    EXPECT_DOUBLE_EQ(JovBridgeCountToResistance(0), 20000.0);
    // Count 0 gives 20000 ohms, which is exactly the 25 degree entry of code 0.
    EXPECT_EQ(JovCountToTemperature(0, 0), 25.0);
    EXPECT_EQ(JovResistanceToBridgeCount(20000.0), 0);
    EXPECT_EQ(JovBridgeCountToResistance(5000), kJovOpenBridgeOhms);
    EXPECT_EQ(JovBridgeCountToResistance(6000), kJovOpenBridgeOhms);
    // An open bridge reads as a very high resistance, so the result stops at the coldest end of
    // the range.
    EXPECT_EQ(JovCountToTemperature(0, 5000), -75.0);
    // The round trip holds only inside ±5000: counts of 5000 and 6000 give the same resistance, so
    // 6000 could not be recovered.
    for (int count : {-4999, -3000, -1, 1, 1234, 4999})
        EXPECT_EQ(JovResistanceToBridgeCount(JovBridgeCountToResistance(count)), count);
    EXPECT_EQ(JovResistanceToBridgeCount(1.0e12), 5000);
    EXPECT_DOUBLE_EQ(JovSensorCountToValue(0, 1600), 35.46756);
    EXPECT_DOUBLE_EQ(JovSensorCountToValue(1, 3200), 100.0);
    // The count that gives 100 for sensor 1 gives 0 here, so the zero comes from the sensor index
    // and not from the count.
    EXPECT_EQ(JovSensorCountToValue(2, 3200), 0.0);
}

TEST(LogEncodingTable, FollowsTheLogarithmicRule)
{
    const TLogEncodingTable& table = LogEncodingTable();
    // Entries equal their index up to 39, then the steps widen: 3 between 52 and 53, 42 between
    // 126 and 127.
    const std::vector<std::pair<int, int>> entries = {
        {0, 0},     {1, 1},     {39, 39},    {40, 41},    {52, 65},    {53, 68},   {54, 71},
        {122, 941}, {123, 977}, {124, 1015}, {125, 1054}, {126, 1095}, {127, 1137}};
    for (const auto& [index, value] : entries)
        EXPECT_EQ(table[index], value) << index;
    // The top bit is the sign and the low seven bits index the table: 0x85 is index 5 negated,
    // 0xFF is index 127 giving -1137, and 0x80 is a negated zero.
    EXPECT_EQ(JovDifferenceOfByte(0x05), 5);
    EXPECT_EQ(JovDifferenceOfByte(0x85), -5);
    EXPECT_EQ(JovDifferenceOfByte(0xFF), -1137);
    EXPECT_EQ(JovDifferenceOfByte(0x80), 0);
}

} // namespace
} // namespace kvw
