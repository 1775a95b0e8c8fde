#include "loggermodel/StatisticsLibrary2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvw {
namespace {

TEST(StatisticsRecord, ThreeSamplesAgainstTwoLimits)
{
    TStatisticsRecord2 r;
    CalculateStatisticsRecord(0, 2, r, true, true, true, {1.0, 3.0, 2.0}, 2.5, 1.5);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.FirstIndex, 0);
    EXPECT_EQ(r.LastIndex, 2);
    EXPECT_EQ(r.Count, 3);
    EXPECT_EQ(r.CountBelow, 1);
    EXPECT_EQ(r.FirstBelowIndex, 0);
    EXPECT_EQ(r.CountAbove, 1);
    EXPECT_EQ(r.FirstAboveIndex, 1);
    EXPECT_EQ(r.CountWithin, 1);
    EXPECT_EQ(r.CountOutside, 2);
    EXPECT_DOUBLE_EQ(r.PercentOutside, 200.0 / 3);
    EXPECT_DOUBLE_EQ(r.PercentWithin, 100.0 / 3);
    EXPECT_DOUBLE_EQ(r.LargestStep, 2.0);
    EXPECT_EQ(r.LargestStepIndex, 1);
    EXPECT_DOUBLE_EQ(r.Maximum, 3.0);
    EXPECT_EQ(r.MaximumIndex, 1);
    EXPECT_DOUBLE_EQ(r.Minimum, 1.0);
    EXPECT_EQ(r.MinimumIndex, 0);
    EXPECT_DOUBLE_EQ(r.Range, 2.0);
    EXPECT_DOUBLE_EQ(r.Total, 6.0);
    EXPECT_DOUBLE_EQ(r.Mean, 2.0);
    EXPECT_DOUBLE_EQ(r.Variance, 1.0);
    EXPECT_DOUBLE_EQ(r.StandardDeviation, 1.0);
    EXPECT_DOUBLE_EQ(r.MaximumDeviation, 1.0);
    EXPECT_EQ(r.MaximumDeviationIndex, 1);  // the minimum lies as far and does not replace it
    EXPECT_DOUBLE_EQ(r.RegressionSlope, 0.5);
    EXPECT_DOUBLE_EQ(r.RegressionIntercept, 1.5);
    EXPECT_DOUBLE_EQ(r.CorrelationSquared, 0.25);
    EXPECT_NEAR(r.HannMean, 2.0 + 1.0 / 3, 1e-12);  // weights 0, 1, 0 over n = 3
    EXPECT_DOUBLE_EQ(r.UpperLimit, 2.5);
    EXPECT_DOUBLE_EQ(r.LowerLimit, 1.5);
    EXPECT_TRUE(r.ErrorText.isEmpty());
}

TEST(StatisticsRecord, BasicFormLeavesRegressionAndHannAtZero)
{
    TStatisticsRecord2 r;
    CalculateStatisticsRecordBasic(0, 2, r, {1.0, 3.0, 2.0}, 2.5, 1.5);
    EXPECT_EQ(r.Status, 0);
    EXPECT_DOUBLE_EQ(r.Variance, 1.0);
    EXPECT_EQ(r.RegressionSlope, 0.0);
    EXPECT_EQ(r.RegressionIntercept, 0.0);
    EXPECT_EQ(r.CorrelationSquared, 0.0);
    EXPECT_EQ(r.HannMean, 0.0);
}

TEST(StatisticsRecord, EdgesOfTheRangeAndOfTheValues)
{
    struct Case { const char* name; std::vector<double> samples; int first, last; int status; };
    const Case cases[] = {
        {"empty", {}, 0, 0, 1},
        {"first after last", {1, 2, 3}, 2, 1, 1},
        {"last past the end", {1, 2, 3}, 0, 3, 1},
        {"negative first", {1, 2, 3}, -1, 1, 1},
        {"one sample", {4.5}, 0, 0, 0},
        // Values that are not numbers are no readings, like missing ones.
        {"not a number", {1, std::nan(""), 3}, 0, 2, 0},
        {"infinite", {1, std::numeric_limits<double>::infinity()}, 0, 1, 0},
        {"overflowing sum", {1e308, 1e308}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        TStatisticsRecord2 r;
        r.Mean = 99;  // a stale value must not survive
        CalculateStatisticsRecordBasic(c.first, c.last, r, c.samples, 10, 0);
        EXPECT_EQ(r.Status, c.status) << c.name;
        EXPECT_NE(r.Mean, 99) << c.name;
    }
    TStatisticsRecord2 r;
    CalculateStatisticsRecordBasic(0, 0, r, {4.5}, 10, 0);
    EXPECT_EQ(r.Variance, 0.0);
    EXPECT_EQ(r.StandardDeviation, 0.0);
    EXPECT_EQ(r.MaximumDeviation, 0.0);

    CalculateStatisticsRecordBasic(0, 1, r, {1e308, 1e308}, 10, 0);
    EXPECT_EQ(r.ErrorText, QStringLiteral("Exception Invalid floating point operation at 00000000"));

    CalculateStatisticsRecordBasic(0, 2, r, {}, 10, 0);
    EXPECT_EQ(r, (TStatisticsRecord2{.Status = 1, .FirstIndex = 0, .LastIndex = 2, .UpperLimit = 10}));
}

TEST(StatisticsRecord, LimitsTiesAndEqualExtremes)
{
    TStatisticsRecord2 r;
    // Values on a limit count as within; equal extremes and equal steps keep the first index.
    CalculateStatisticsRecordBasic(1, 6, r, {100, 5, 5, 1, 1, 2, 1}, 5, 1);
    EXPECT_EQ(r.CountWithin, 6);
    EXPECT_EQ(r.CountOutside, 0);
    EXPECT_EQ(r.MaximumIndex, 1);
    EXPECT_EQ(r.MinimumIndex, 3);
    EXPECT_DOUBLE_EQ(r.LargestStep, -4.0);  // the first sample of the range has no step
    EXPECT_EQ(r.LargestStepIndex, 3);

    CalculateStatisticsRecordBasic(0, 2, r, {0, 1, 0}, 5, -5);
    EXPECT_DOUBLE_EQ(r.LargestStep, 1.0);
    EXPECT_EQ(r.LargestStepIndex, 1);

    ClearStatisticsRecord(r);
    EXPECT_EQ(r, TStatisticsRecord2{});
    EXPECT_EQ(r.Status, 1);
}

// A missing sample (the no-value marker) is no reading: wherever it stands, the figures are those
// of the present samples 1, 3, 2 alone, with their own array indexes.
TEST(StatisticsRecord, MissingSamplesTakeNoPart)
{
    constexpr double M = -123456.78;
    struct Case { const char* where; std::vector<double> samples; int maximumIndex, minimumIndex, stepIndex; };
    const Case cases[] = {
        {"start", {M, 1, 3, 2}, 2, 1, 2},
        {"middle", {1, M, 3, 2}, 2, 0, 2},
        {"end", {1, 3, 2, M}, 1, 0, 1},
        {"several", {M, 1, M, M, 3, 2, M}, 4, 1, 4},
    };
    for (const Case& c : cases) {
        TStatisticsRecord2 r;
        const int last = static_cast<int>(c.samples.size()) - 1;
        CalculateStatisticsRecord(0, last, r, true, true, true, c.samples, 2.5, 1.5);
        EXPECT_EQ(r.Status, 0) << c.where;
        EXPECT_EQ(r.FirstIndex, 0) << c.where;
        EXPECT_EQ(r.LastIndex, last) << c.where;
        EXPECT_EQ(r.Count, 3) << c.where;
        EXPECT_DOUBLE_EQ(r.Total, 6.0) << c.where;
        EXPECT_DOUBLE_EQ(r.Mean, 2.0) << c.where;
        EXPECT_DOUBLE_EQ(r.Variance, 1.0) << c.where;
        EXPECT_DOUBLE_EQ(r.Minimum, 1.0) << c.where;
        EXPECT_DOUBLE_EQ(r.Maximum, 3.0) << c.where;
        EXPECT_EQ(r.MinimumIndex, c.minimumIndex) << c.where;
        EXPECT_EQ(r.MaximumIndex, c.maximumIndex) << c.where;
        EXPECT_DOUBLE_EQ(r.LargestStep, 2.0) << c.where;  // from 1 to 3, over any gap
        EXPECT_EQ(r.LargestStepIndex, c.stepIndex) << c.where;
        EXPECT_EQ(r.CountBelow, 1) << c.where;
        EXPECT_EQ(r.CountAbove, 1) << c.where;
        EXPECT_EQ(r.CountWithin, 1) << c.where;
        EXPECT_DOUBLE_EQ(r.PercentAbove, 100.0 / 3) << c.where;
        EXPECT_DOUBLE_EQ(r.PercentWithin, 100.0 / 3) << c.where;
        EXPECT_NEAR(r.HannMean, 2.0 + 1.0 / 3, 1e-12) << c.where;  // weights 0, 1, 0 over the present three
        EXPECT_GT(r.CorrelationSquared, 0.0) << c.where;
    }

    // Nothing present: nothing measured, as for an empty range.
    TStatisticsRecord2 r;
    CalculateStatisticsRecordBasic(0, 2, r, {M, M, M}, 10, 0);
    EXPECT_EQ(r, (TStatisticsRecord2{.Status = 1, .FirstIndex = 0, .LastIndex = 2, .UpperLimit = 10}));
}

}  // namespace
}  // namespace kvw
