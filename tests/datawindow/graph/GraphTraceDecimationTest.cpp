/*
 * Checks how DecimateTrace reduces a range of samples to one entry per occupied pixel column. A
 * table of small traces pins the exact columns: position, sample range, extremes, line starts and
 * markers. A second test feeds a long noisy trace and compares the extremes of each column with a
 * direct scan of its samples. Both build a block index from the same values they pass for
 * decimation.
 */
#include "datawindow/graph/GraphTraceDecimation.h"

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <gtest/gtest.h>

#include <random>

namespace kvw {
namespace {

// Short name that keeps the tables of values below readable.
constexpr double M = kMissingSampleValue;

// The expected form of one column, in the order the case table fills it in.
struct ColumnShape {
    int x;
    std::int32_t first, last;
    double minimum, maximum;
    // lastMarker is for an end marker on a column that holds earlier samples too; a final sample
    // alone in its column sets marker instead.
    bool startsLine, marker, lastMarker;
};

void ExpectColumns(const std::vector<TTraceColumn>& columns, const std::vector<ColumnShape>& expected,
                   const char* name)
{
    // The sizes must match before the loop indexes columns. A failure leaves just this helper, so
    // the remaining cases still run.
    ASSERT_EQ(columns.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TTraceColumn& c = columns[i];
        const ColumnShape& e = expected[i];
        EXPECT_EQ(c.X, e.x) << name << " column " << i;
        EXPECT_EQ(c.FirstSample, e.first) << name << " column " << i;
        EXPECT_EQ(c.LastSample, e.last) << name << " column " << i;
        EXPECT_DOUBLE_EQ(c.Minimum, e.minimum) << name << " column " << i;
        EXPECT_DOUBLE_EQ(c.Maximum, e.maximum) << name << " column " << i;
        EXPECT_EQ(c.StartsLine, e.startsLine) << name << " column " << i;
        EXPECT_EQ(c.Marker, e.marker) << name << " column " << i;
        EXPECT_EQ(c.LastMarker, e.lastMarker) << name << " column " << i;
    }
}

TEST(TraceDecimation, EdgeCases)
{
    // One day across 1000 pixels; a sample period in pixels per case.
    const TGraphView view{0, 1000, 0, 1, 1000, 100};
    struct Case {
        const char* name;
        std::vector<double> values;
        double pixelsPerSample;
        // Sample numbers count from 1 and the range includes both ends.
        std::int32_t first, last;
        std::vector<ColumnShape> columns;
    };
    const Case cases[] = {
        {"one sample", {5}, 10, 1, 1, {{0, 1, 1, 5, 5, true, true, false}}},
        {"sparse: every point 20 px apart gets a marker",
         {1, 2, 3},
         20,
         1,
         3,
         {{0, 1, 1, 1, 1, true, true, false}, {20, 2, 2, 2, 2, false, true, false}, {40, 3, 3, 3, 3, false, true, false}}},
        {"19 px apart: only the first and the last",
         {1, 2, 3},
         19,
         1,
         3,
         {{0, 1, 1, 1, 1, true, true, false}, {19, 2, 2, 2, 2, false, false, false}, {38, 3, 3, 3, 3, false, true, false}}},
        {"vertical step inside a column",
         {1, 9, 4, 2},
         0.4,
         1,
         4,
         {{0, 1, 2, 1, 9, true, true, false}, {1, 3, 4, 2, 4, false, false, true}}},
        {"a gap breaks the line and restarts with a marker",
         {1, 2, M, 4, 5},
         5,
         1,
         5,
         {{0, 1, 1, 1, 1, true, true, false},
          {5, 2, 2, 2, 2, false, false, false},
          {15, 4, 4, 4, 4, true, true, false},
          {20, 5, 5, 5, 5, false, true, false}}},
        {"the last sample missing: no end marker",
         {1, 2, M},
         5,
         1,
         3,
         {{0, 1, 1, 1, 1, true, true, false}, {5, 2, 2, 2, 2, false, false, false}}},
        {"a range entering from the left starts a line without a marker",
         {1, 2, 3, 4},
         30,
         2,
         3,
         {{30, 2, 2, 2, 2, true, false, false}, {60, 3, 3, 3, 3, false, true, false}}},
        {"samples past the right edge are cut by the range only",
         {1, 2, 3, 4, 5},
         400,
         1,
         5,
         {{0, 1, 1, 1, 1, true, true, false},
          {400, 2, 2, 2, 2, false, true, false},
          {800, 3, 3, 3, 3, false, true, false},
          {1200, 4, 4, 4, 4, false, true, false},
          {1600, 5, 5, 5, 5, false, true, false}}},
        {"all missing", {M, M}, 1, 1, 2, {}},
    };
    for (const Case& c : cases) {
        // The first sample stands at time 0 and the view spans one day, so dividing by 1000 turns
        // pixels into a period in days: 20 px gives 0.02, which puts sample 3 at 0.04 days, x =
        // 40.
        const TTraceSamples samples{c.values, 0, c.pixelsPerSample / 1000};
        const TTraceBlockIndex index(samples.Values);
        ExpectColumns(DecimateTrace(view, samples, c.first, c.last, index), c.columns, c.name);
    }
}

TEST(TraceDecimation, DenseTraceKeepsEveryExtremeAndCostsColumns)
{
    // A fixed seed repeats the same noise on each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-10, 10);
    std::vector<double> values(131072);
    for (double& v : values)
        v = noise(random);
    // Index 70000 is sample 70001, at x = 70000 * 1920 / 131072, about 1025.4. The missing sample
    // after it falls in the same column, so the spike must survive beside a gap.
    values[70000] = 99;   // a spike inside one column
    values[70001] = M;
    const TGraphView view{0, 1920, 0, 1, 1920, 100};
    // The samples fill the whole day, about 68 to a pixel.
    const TTraceSamples samples{values, 0, 1.0 / static_cast<double>(values.size())};
    const TTraceBlockIndex index(samples.Values);
    const std::vector<TTraceColumn> columns = DecimateTrace(view, samples, 1, static_cast<std::int32_t>(values.size()), index);
    // Sample 131072 lies at x = 1919.985, which rounds to 1920.
    ASSERT_EQ(columns.size(), 1921U);  // x 0..1920: the last sample stands on the right edge
    double highest = -1e9;
    int markers = 0;
    for (const TTraceColumn& c : columns) {
        highest = std::max(highest, c.Maximum);
        markers += c.Marker + c.LastMarker;
        // Cross-check each column against a plain scan.
        double lo = 1e9, hi = -1e9;
        // FirstSample and LastSample count from 1, hence the s - 1. A column without a present
        // sample would leave lo at 1e9 and fail below.
        for (std::int32_t s = c.FirstSample; s <= c.LastSample; ++s)
            if (values[static_cast<std::size_t>(s - 1)] != M) {
                lo = std::min(lo, values[static_cast<std::size_t>(s - 1)]);
                hi = std::max(hi, values[static_cast<std::size_t>(s - 1)]);
            }
        ASSERT_DOUBLE_EQ(c.Minimum, lo);
        ASSERT_DOUBLE_EQ(c.Maximum, hi);
    }
    EXPECT_DOUBLE_EQ(highest, 99);
    EXPECT_EQ(markers, 2);  // sample 1 and the last sample only
    // The missing sample lies inside a column that has other readings, so it must not break the
    // line. The first column is left out because a line begins there.
    EXPECT_TRUE(std::none_of(columns.begin() + 1, columns.end(), [](const TTraceColumn& c) { return c.StartsLine; }));
}

}  // namespace
}  // namespace kvw
