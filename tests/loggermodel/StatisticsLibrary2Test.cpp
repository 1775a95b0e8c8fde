/*
 * Checks the statistics record computed over an inclusive index range of a sample array. Small
 * inputs with figures worked out by hand pin down each formula, the tie rules, the failure status
 * and the treatment of missing samples. Long generated trips are then compared, mostly bit for
 * bit, with a plain loop kept here as the reference. That loop and the calculation must therefore
 * agree on which samples count, on the order of the sum and on which index wins a tie.
 */
#include "loggermodel/StatisticsLibrary2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace kvw {
namespace {

TEST(StatisticsRecord, ThreeSamplesAgainstTwoLimits)
{
    TStatisticsRecord2 r;
    // The upper limit comes before the lower one. Against 2.5 and 1.5, the sample 1 is below, 3
    // above and 2 within.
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
    // The steps are +2 and -1; a step is filed under the index of its later sample.
    EXPECT_DOUBLE_EQ(r.LargestStep, 2.0);
    EXPECT_EQ(r.LargestStepIndex, 1);
    EXPECT_DOUBLE_EQ(r.Maximum, 3.0);
    EXPECT_EQ(r.MaximumIndex, 1);
    EXPECT_DOUBLE_EQ(r.Minimum, 1.0);
    EXPECT_EQ(r.MinimumIndex, 0);
    EXPECT_DOUBLE_EQ(r.Range, 2.0);
    EXPECT_DOUBLE_EQ(r.Total, 6.0);
    EXPECT_DOUBLE_EQ(r.Mean, 2.0);
    // Squared deviations 1, 1 and 0 are divided by n - 1, so 2 / 2.
    EXPECT_DOUBLE_EQ(r.Variance, 1.0);
    EXPECT_DOUBLE_EQ(r.StandardDeviation, 1.0);
    EXPECT_DOUBLE_EQ(r.MaximumDeviation, 1.0);
    EXPECT_EQ(r.MaximumDeviationIndex, 1);  // the minimum lies as far and does not replace it
    // Over positions 0, 1, 2 the products of deviations sum to 1 and the squared positions to 2:
    // slope 1 / 2, intercept 2 - 0.5 * 1. The squared correlation is 1 * 1 / (2 * 2).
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
    // The full form finds 0.5, 1.5, 0.25 and 2.33 for these samples, so zeros here mean the extra
    // figures were skipped, not that they came out as zero.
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
    // Both indexes are inclusive, so last may be at most size - 1. Status is 0 when figures were
    // produced and 1 when there was nothing to measure or the calculation failed.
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
    // With one sample, the divisor n - 1 would be 0; the spread figures have to be 0 instead of a
    // division's result.
    TStatisticsRecord2 r;
    CalculateStatisticsRecordBasic(0, 0, r, {4.5}, 10, 0);
    EXPECT_EQ(r.Variance, 0.0);
    EXPECT_EQ(r.StandardDeviation, 0.0);
    EXPECT_EQ(r.MaximumDeviation, 0.0);

    // Each reading is finite, but their sum, 2e308, is beyond the largest double, about 1.8e308.
    // This is reported as an error, unlike an infinite reading, which is passed over.
    CalculateStatisticsRecordBasic(0, 1, r, {1e308, 1e308}, 10, 0);
    EXPECT_EQ(r.ErrorText, QStringLiteral("Exception Invalid floating point operation at 00000000"));

    // The record still holds the overflow's results. A refused range has to reset them, keeping
    // just the requested indexes and limits.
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

    // Up 1 and down 1 are equal in size, so the earlier step stays, with its sign.
    CalculateStatisticsRecordBasic(0, 2, r, {0, 1, 0}, 5, -5);
    EXPECT_DOUBLE_EQ(r.LargestStep, 1.0);
    EXPECT_EQ(r.LargestStepIndex, 1);

    ClearStatisticsRecord(r);
    EXPECT_EQ(r, TStatisticsRecord2{});
    // A blank record already reads as not calculated.
    EXPECT_EQ(r.Status, 1);
}

// A missing sample (the no-value marker) is no reading: wherever it stands, the figures are those
// of the present samples 1, 3, 2 alone, with their own array indexes.
TEST(StatisticsRecord, MissingSamplesTakeNoPart)
{
    constexpr double M = -123456.78;
    // The gaps move only the indexes. In the last case the present samples stand at 1, 4 and 5, so
    // the maximum and the step from 1 to 3 are both filed under 4.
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
        // The samples rise overall, so this is above zero whether gaps count as distance (3/7 in
        // the middle case) or not (0.25).
        EXPECT_GT(r.CorrelationSquared, 0.0) << c.where;
    }

    // Nothing present: nothing measured, as for an empty range.
    TStatisticsRecord2 r;
    CalculateStatisticsRecordBasic(0, 2, r, {M, M, M}, 10, 0);
    EXPECT_EQ(r, (TStatisticsRecord2{.Status = 1, .FirstIndex = 0, .LastIndex = 2, .UpperLimit = 10}));
}

// The figures a plain walk over the present samples gives, in their order: the pass must give the
// same bits on long trips whatever it does to get there.
struct TWalkedFigures {
    // An index of -1 means no extreme yet, so the first present sample sets both, whatever its
    // sign. The first-above and first-below indexes stay 0 when their count is 0.
    std::int32_t Count = 0, MaximumIndex = -1, MinimumIndex = -1, LargestStepIndex = 0;
    std::int32_t CountAbove = 0, CountBelow = 0, CountBoth = 0, FirstAbove = 0, FirstBelow = 0;
    double Total = 0, Maximum = 0, Minimum = 0, LargestStep = 0;
};

TWalkedFigures Walk(const std::vector<double>& x, int first, int last, double upper, double lower)
{
    TWalkedFigures w;
    // Empty until a present sample is seen, so the first one has no step; skipped samples leave it
    // alone, so a step spans a gap.
    std::optional<double> previous;
    for (int i = first; i <= last; ++i) {
        const double v = x[static_cast<std::size_t>(i)];
        // NaN needs its own test: its distance from the marker is NaN too, and that comparison is
        // false.
        if (std::isnan(v) || std::isinf(v) || std::fabs(v - -123456.78) <= 0.0001)
            continue;
        ++w.Count;
        w.Total += v;
        if (w.MaximumIndex < 0 || v > w.Maximum)
            w.Maximum = v, w.MaximumIndex = i;
        if (w.MinimumIndex < 0 || v < w.Minimum)
            w.Minimum = v, w.MinimumIndex = i;
        // Sizes are compared but the signed step is kept; the strict test leaves ties with the
        // earlier index.
        if (previous && std::fabs(v - *previous) > std::fabs(w.LargestStep))
            w.LargestStep = v - *previous, w.LargestStepIndex = i;
        previous = v;
        // The count rises only for samples above the limit, and its old value of 0 picks out the
        // first of them.
        if (v > upper && w.CountAbove++ == 0)
            w.FirstAbove = i;
        if (v < lower && w.CountBelow++ == 0)
            w.FirstBelow = i;
        // Possible only when upper is less than lower: with 2 and 8, a reading of 5 is both above
        // and below.
        w.CountBoth += v > upper && v < lower ? 1 : 0;
    }
    return w;
}

TEST(StatisticsRecord, LongTripsGiveTheFiguresOfASampleBySampleWalk)
{
    constexpr double M = -123456.78;
    const auto wave = [](int n, double period, double quantum) {
        std::vector<double> x(static_cast<std::size_t>(n));
        // One swing takes about 6.28 * period samples, on a slow climb of 0.001 a sample. A coarse
        // quantum makes neighbours near a crest equal, which exercises the tie rules.
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t>(i)] = std::round((5 + 6 * std::sin(i / period) + i * 0.001) / quantum) * quantum;
        return x;
    };
    struct Case {
        const char* name;
        std::vector<double> samples;
        double upper, lower;
    };
    std::vector<Case> cases;
    cases.push_back({"rising slowly: a new maximum in every stretch", wave(3000, 400, 0.01), 8, 2});
    cases.push_back({"unrounded swings", wave(2999, 37.3, 1e-9), 10.5, -0.5});
    std::vector<double> spiky = wave(4000, 250, 0.01);
    for (const int at : {31, 32, 63, 64, 65, 1000, 3967, 3999})
        spiky[static_cast<std::size_t>(at)] = M;  // missing on and beside block edges
    spiky[2500] = 40;    // a late spike: new maximum and largest steps
    spiky[2501] = -30;   // and a new minimum right after
    spiky[3100] = 1500;  // a reading beyond a thousand degrees
    spiky[3200] = std::numeric_limits<double>::quiet_NaN();  // no number and no end: no readings
    spiky[3300] = std::numeric_limits<double>::infinity();
    cases.push_back({"missing samples, spikes and a large reading", spiky, 8, 2});
    std::vector<double> flat(1000, 4.0);
    // The steps up to 9 and back to 4 are both 5 in size, so index 700 has to be kept.
    flat[700] = 9;  // the first sample above comes late
    flat[900] = -0.0;
    flat[901] = 0.0;  // equal extremes: the first keeps its index
    cases.push_back({"flat with a late excursion", flat, 8, 2});
    cases.push_back({"above from the first sample on", std::vector<double>(200, 12.0), 8, 2});
    cases.push_back({"below from the first sample on", std::vector<double>(200, 1.0), 8, 2});
    cases.push_back({"limits the wrong way round", wave(1500, 90, 0.01), 2, 8});
    std::vector<double> gappy = wave(2048, 120, 0.01);
    // Any seven samples in a row contain a gap, so no longer stretch is free of them.
    for (std::size_t i = 0; i < gappy.size(); i += 7)
        gappy[i] = M;
    cases.push_back({"every seventh missing", gappy, 6, 4});

    for (const Case& c : cases) {
        const int last = static_cast<int>(c.samples.size()) - 1;
        // Later starts shift the data against the beginning of the range, so block edges counted
        // from there fall on other samples. From 33, the gaps at 31 and 32 are left out.
        for (const int first : {0, 1, 33}) {
            SCOPED_TRACE(testing::Message() << c.name << ", from " << first);
            TStatisticsRecord2 r;
            CalculateStatisticsRecordBasic(first, last, r, c.samples, c.upper, c.lower);
            const TWalkedFigures w = Walk(c.samples, first, last, c.upper, c.lower);
            ASSERT_EQ(r.Status, 0);
            EXPECT_EQ(r.Count, w.Count);
            EXPECT_EQ(r.Total, w.Total);  // the same sum in the same order: the same bits
            EXPECT_EQ(r.Maximum, w.Maximum);
            EXPECT_EQ(r.MaximumIndex, w.MaximumIndex);
            EXPECT_EQ(r.Minimum, w.Minimum);
            EXPECT_EQ(r.MinimumIndex, w.MinimumIndex);
            EXPECT_EQ(r.LargestStep, w.LargestStep);
            EXPECT_EQ(r.LargestStepIndex, w.LargestStepIndex);
            EXPECT_EQ(r.CountAbove, w.CountAbove);
            EXPECT_EQ(r.FirstAboveIndex, w.FirstAbove);
            EXPECT_EQ(r.CountBelow, w.CountBelow);
            EXPECT_EQ(r.FirstBelowIndex, w.FirstBelow);
            // Samples beyond both limits are in both counts, so they are taken off once.
            EXPECT_EQ(r.CountOutside, w.CountAbove + w.CountBelow - w.CountBoth);
        }
    }
}

}  // namespace
}  // namespace kvw
