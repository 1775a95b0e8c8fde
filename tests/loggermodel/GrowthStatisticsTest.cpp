#include "ColdChainTestWindow.h"
#include "foundation/ExceptionRecorder.h"
#include "loggermodel/PHIStatistics.h"
#include "loggermodel/RIStatistics.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <thread>

namespace kvw {
namespace {

using test::ColdChainWindow;
using test::StatisticsSettingsGuard;

constexpr double kTenMinutes = 10.0 / 1440;
constexpr double kHour = 1.0 / 24;

TEST(GrowthRates, PiecesOfTheTwoModels)
{
    struct Case
    {
        double t, anaerobic, aerobic, lag;
    };
    const Case cases[] = {
        {6, 0.1098, 0.1098, 1.05656}, // no aerobic piece of its own at 6: the anaerobic rate
        {20, 0.716, 0.856, 18.57},    {30, 1.149, 1.369, 40.31},  {30.5, 1.17065, 1.3735, 41.26577625},
        {40, 1.328, 1.63, 52.13},     {41, 1.33, 1.63, 52.16811},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AnaerobicGrowthRate(c.t), c.anaerobic, 1e-9) << c.t;
        EXPECT_NEAR(AerobicGrowthRate(c.t), c.aerobic, 1e-9) << c.t;
        EXPECT_NEAR(GrowthLagConsumption(c.t), c.lag, 1e-4) << c.t;
    }
}

TEST(PHIStatistics, GrowthWithAndWithoutLag)
{
    StatisticsSettingsGuard settings;
    struct Case
    {
        double t;
        int samples;
        double period;
        TPHIStatistics growth;
    };
    const double a20 = 0.716 * 0.716 / 6, b20 = 0.856 * 0.856 / 6;
    const Case cases[] = {
        {4, 50, kTenMinutes, {}},  // below 6: nothing
        {46, 50, kTenMinutes, {}}, // above 45: nothing
        // The lag budget of 60.3 loses 3.095 a sample: growth with lag starts at the 21st.
        {20, 20, kTenMinutes, {20 * a20, 20 * b20, 0, 0}},
        {20, 25, kTenMinutes, {25 * a20, 25 * b20, 5 * a20, 5 * b20}},
        // Periods below one second count as one second: 3600 samples an hour.
        {45, 2, 0, {2 * 1.33 * 1.33 / 3600, 2 * 1.63 * 1.63 / 3600, 0, 0}},
    };
    for (const Case& c : cases) {
        ColdChainWindow window(std::vector<double>(static_cast<std::size_t>(c.samples), c.t), c.period);
        window.dataSet.Channel(1).ColdChain.PHIStatistics.AerobicGrowth = 99;
        CalculatePHIStatistics(window, 1);
        const TPHIStatistics& g = window.Results().PHIStatistics;
        EXPECT_NEAR(g.AnaerobicGrowth, c.growth.AnaerobicGrowth, 1e-9) << c.t << " " << c.samples;
        EXPECT_NEAR(g.AerobicGrowth, c.growth.AerobicGrowth, 1e-9) << c.t << " " << c.samples;
        EXPECT_NEAR(g.AnaerobicGrowthWithLag, c.growth.AnaerobicGrowthWithLag, 1e-9)
            << c.t << " " << c.samples;
        EXPECT_NEAR(g.AerobicGrowthWithLag, c.growth.AerobicGrowthWithLag, 1e-9) << c.t << " " << c.samples;
    }
}

// Growth is worked out once per distinct value and kept for the thread's next pass: a pass under
// another sample period must not reuse it, and every pass equals one on a fresh thread.
TEST(PHIStatistics, PeriodChangesGiveTheGrowthOfAFreshCalculation)
{
    std::vector<double> trip(3000);
    for (std::size_t i = 0; i < trip.size(); ++i)
        trip[i] = std::round((25 + 30 * std::sin(static_cast<double>(i) * 0.004)) * 100) / 100;
    const auto growthFor = [&trip](double period) {
        StatisticsSettingsGuard settings;
        ColdChainWindow window(trip, period);
        CalculatePHIStatistics(window, 1);
        return window.Results().PHIStatistics;
    };
    for (const double period : {kTenMinutes, kHour, kTenMinutes, 0.0}) {
        const TPHIStatistics growth = growthFor(period);
        TPHIStatistics fresh;
        std::thread([&] { fresh = growthFor(period); }).join();
        EXPECT_GT(growth.AnaerobicGrowth, 0) << period;
        EXPECT_EQ(growth.AnaerobicGrowth, fresh.AnaerobicGrowth) << period;
        EXPECT_EQ(growth.AerobicGrowth, fresh.AerobicGrowth) << period;
        EXPECT_EQ(growth.AnaerobicGrowthWithLag, fresh.AnaerobicGrowthWithLag) << period;
        EXPECT_EQ(growth.AerobicGrowthWithLag, fresh.AerobicGrowthWithLag) << period;
    }
}

TEST(PHIStatistics, OnlyMarkedSamplesCount)
{
    StatisticsSettingsGuard settings;
    ColdChainWindow window({20, 45, 20, 20}, kTenMinutes);
    window.dataSet.StartSample = 2;
    window.dataSet.EndSample = 2;
    CalculatePHIStatistics(window, 1);
    EXPECT_NEAR(window.Results().PHIStatistics.AnaerobicGrowth, 1.33 * 1.33 / 6, 1e-12);
}

// 25 hourly samples at 20 degrees for a carcass: 24 intervals, each adding a 24th of a day's
// growth at the rate 0.8766940667546989 (the square-root model with the carcass factors).
TEST(RIStatistics, RunningIndexOverTheIntervals)
{
    struct Case
    {
        bool lag;
        double final;
    };
    for (const Case& c : {Case{false, 5.552865510387627}, Case{true, 5.552865510387627 - 1.5}}) {
        StatisticsSettingsGuard settings;
        settings.Statistics().RIStartingTemperatureIsHot = c.lag;
        ColdChainWindow window(std::vector<double>(25, 20.0), kHour);
        CalculateRIStatistics(window, 1);
        const TRIStatisticsRecord& ri = window.Results().RIStatistics;
        EXPECT_FALSE(ri.RIError);
        ASSERT_EQ(ri.RIValues.size(), 25u);
        EXPECT_EQ(ri.RIValues[0], 0.0);
        EXPECT_NEAR(ri.RIFinal, c.final, 1e-9);
        EXPECT_EQ(ri.RIFinal, ri.RIValues.back());
        EXPECT_EQ(ri.RIFirstBelowSeven, -1);
    }
}

TEST(RIStatistics, LagHidesTheFirstGrowth)
{
    StatisticsSettingsGuard settings;
    settings.Statistics().RIStartingTemperatureIsHot = true;
    const double perInterval = 0.8766940667546989 * 0.8766940667546989 * 24 * 0.30103;
    // Each interval adds 0.4: growths 0.4, 0.8, 1.2, 1.6, 2.0.
    ColdChainWindow window(std::vector<double>(6, 20.0), 0.4 / perInterval);
    CalculateRIStatistics(window, 1);
    const std::vector<double> expected{0, 0, 0, 0, 0.1, 0.5};
    const TRIStatisticsRecord& ri = window.Results().RIStatistics;
    ASSERT_EQ(ri.RIValues.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(ri.RIValues[k], expected[k], 1e-9) << k;
}

TEST(RIStatistics, ColdTripsAndShortRanges)
{
    StatisticsSettingsGuard settings;
    ColdChainWindow cold({8, 6, 5, 8.9, 3}, kHour); // marked interval means 5.5, 6.95, 5.95
    cold.dataSet.StartSample = 2;
    CalculateRIStatistics(cold, 1);
    EXPECT_EQ(cold.Results().RIStatistics.RIValues, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(cold.Results().RIStatistics.RIFirstBelowSeven, 2);

    ColdChainWindow single({20, 20, 20}, kHour);
    single.dataSet.StartSample = single.dataSet.EndSample = 2;
    CalculateRIStatistics(single, 1);
    EXPECT_EQ(single.Results().RIStatistics.RIValues, std::vector<double>{0});
    EXPECT_EQ(single.Results().RIStatistics.RIFinal, 0);

    // Values are capped at 49.55, where the model's rate is 0.
    ColdChainWindow hot({60, 80}, kHour);
    CalculateRIStatistics(hot, 1);
    EXPECT_EQ(hot.Results().RIStatistics.RIFinal, 0);
}

// Quantised trips hold runs of equal values and the index is recalculated over changing ranges:
// each running value must still be the exact sum of the intervals' growths, which a window of that
// one interval gives on its own, with nothing left over from an earlier, longer range.
TEST(RIStatistics, RepeatedValuesAndRecalculationsKeepTheExactSums)
{
    StatisticsSettingsGuard settings;
    const std::vector<double> trip{20, 20, 20, 35.5, 35.5, 6, 6, 8, 20, 20, 20, 49.9, 55, 12, 12};
    const auto intervalGrowth = [](double a, double b) {
        ColdChainWindow one({a, b}, kHour);
        CalculateRIStatistics(one, 1);
        return one.Results().RIStatistics.RIFinal;
    };
    ColdChainWindow window(std::vector<double>(40, 30.0), kHour);
    CalculateRIStatistics(window, 1); // a longer, warmer range first
    window.SetChannel(1, trip);
    window.dataSet.EndSample = static_cast<std::int32_t>(trip.size());
    CalculateRIStatistics(window, 1);
    const TRIStatisticsRecord& ri = window.Results().RIStatistics;
    ASSERT_EQ(ri.RIValues.size(), trip.size());
    double expected = 0;
    EXPECT_EQ(ri.RIValues[0], 0.0);
    for (std::size_t k = 1; k < trip.size(); ++k) {
        expected += intervalGrowth(trip[k - 1], trip[k]);
        EXPECT_EQ(ri.RIValues[k], expected) << k;
    }
    EXPECT_EQ(ri.RIFirstBelowSeven, 6); // 35.5..6 has the mean 20.75; 6..6 is the first below 7
}

TEST(RIStatistics, ProductTypesAndTheirClamp)
{
    const auto finalFor = [](int type) {
        StatisticsSettingsGuard settings;
        settings.Statistics().RIProductType = type;
        ColdChainWindow window(std::vector<double>(25, 20.0), kHour);
        CalculateRIStatistics(window, 1);
        EXPECT_FALSE(window.Results().RIStatistics.RIError) << type;
        return window.Results().RIStatistics.RIFinal;
    };
    EXPECT_EQ(finalFor(0), finalFor(1)); // carcass and boxed trim share a profile
    EXPECT_NE(finalFor(2), finalFor(0));
    EXPECT_EQ(finalFor(9), finalFor(5)); // beyond the table: the last profile
    EXPECT_EQ(finalFor(-4), finalFor(0));
    EXPECT_STREQ(RIProductProfile(255).Name, "Recovered meat products");
}

// One product and sample period after another on the same thread: each running index is exactly
// the one a calculation on a thread of its own gives, with nothing reused from the run before.
TEST(RIStatistics, SettingChangesGiveTheIndexOfAFreshCalculation)
{
    std::vector<double> trip(2000 + 11);
    for (std::size_t i = 0; i < trip.size(); ++i)
        trip[i] = std::round((25 + 30 * std::sin(static_cast<double>(i) * 0.004)) * 100) / 100;
    const auto indexFor = [&trip](int type, double period) {
        StatisticsSettingsGuard settings;
        settings.Statistics().RIProductType = type;
        ColdChainWindow window(trip, period);
        CalculateRIStatistics(window, 1);
        EXPECT_FALSE(window.Results().RIStatistics.RIError) << type;
        return window.Results().RIStatistics.RIValues;
    };
    const struct
    {
        int type;
        double period;
    } runs[] = {{0, kHour / 4}, {3, kHour / 4}, {0, kHour / 4}, {0, kHour / 60}, {4, kHour / 60}};
    for (const auto& run : runs) {
        const std::vector<double> values = indexFor(run.type, run.period);
        std::vector<double> fresh;
        std::thread([&] { fresh = indexFor(run.type, run.period); }).join();
        ASSERT_EQ(values.size(), trip.size());
        EXPECT_EQ(values, fresh) << run.type << " " << run.period;
    }
}

TEST(RIStatistics, NonFiniteValuesSetTheError)
{
    StatisticsSettingsGuard settings;
    ColdChainWindow window({20, 20}, std::numeric_limits<double>::infinity());
    CalculateRIStatistics(window, 1);
    const TRIStatisticsRecord& ri = window.Results().RIStatistics;
    EXPECT_TRUE(ri.RIError);
    EXPECT_TRUE(ri.RIValues.empty());
    EXPECT_EQ(ri.RIFinal, 0);
    EXPECT_EQ(LastHandledException().routine, "CalculateRIStatistics");
    // The index stops at the interval that overflows: the first cold interval is kept only when it
    // came before. An infinite period makes even the first cold interval's growth no number.
    const struct {
        std::vector<double> values;
        double period;
        std::int32_t firstBelowSeven;
    } stops[] = {
        {{5, 5, 20, 20}, 1e308, 1},
        {{20, 20, 5, 5}, 1e308, -1},
        {{5, 5, 20}, std::numeric_limits<double>::infinity(), -1},
        {{kMissingSampleValue, 5, 5, 5, 20, 20}, 1e308, 2},
    };
    for (const auto& stop : stops) {
        ColdChainWindow overflowing(stop.values, stop.period);
        CalculateRIStatistics(overflowing, 1);
        EXPECT_TRUE(overflowing.Results().RIStatistics.RIError) << stop.values.size();
        EXPECT_EQ(overflowing.Results().RIStatistics.RIFirstBelowSeven, stop.firstBelowSeven) << stop.values.size();
    }
    // A sample that is not a finite number is no reading: its intervals add no growth, as a
    // missing one's. An infinite one is not taken for the hottest reading either.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const std::vector<double>& values :
         {std::vector<double>{20, nan, 20}, std::vector<double>{nan, 20}, std::vector<double>{20, inf, 20, 20},
          std::vector<double>{inf, 20}, std::vector<double>{20, 20, -inf}}) {
        std::vector<double> missing = values;
        for (double& v : missing)
            v = std::isfinite(v) ? v : kMissingSampleValue;
        ColdChainWindow withNonFinite(values, kHour);
        ColdChainWindow withMissing(missing, kHour);
        CalculateRIStatistics(withNonFinite, 1);
        CalculateRIStatistics(withMissing, 1);
        EXPECT_FALSE(withNonFinite.Results().RIStatistics.RIError);
        EXPECT_EQ(withNonFinite.Results().RIStatistics.RIValues, withMissing.Results().RIStatistics.RIValues);
        EXPECT_EQ(withNonFinite.Results().RIStatistics.RIFinal, withMissing.Results().RIStatistics.RIFinal);
    }
}

// A channel holding fewer values than the trip's samples (a damaged file) reads 0 for the rest,
// as every other page does.
TEST(RIStatistics, SamplesPastTheChannelReadAsZero)
{
    StatisticsSettingsGuard settings;
    ColdChainWindow shortChannel({20, kMissingSampleValue, 20, 30}, kHour);
    shortChannel.dataSet.SamplesLogged = shortChannel.dataSet.EndSample = 7;
    ColdChainWindow zeros({20, kMissingSampleValue, 20, 30, 0, 0, 0}, kHour);
    CalculateRIStatistics(shortChannel, 1);
    CalculateRIStatistics(zeros, 1);
    const TRIStatisticsRecord& ri = shortChannel.Results().RIStatistics;
    EXPECT_EQ(ri.RIValues.size(), 7u);
    EXPECT_EQ(ri.RIValues, zeros.Results().RIStatistics.RIValues);
    EXPECT_EQ(ri.RIFirstBelowSeven, 5);
    EXPECT_EQ(ri.RIFirstBelowSeven, zeros.Results().RIStatistics.RIFirstBelowSeven);
    EXPECT_GT(ri.RIFinal, 0.0);
}

TEST(RIStatistics, ChartScale)
{
    struct Case
    {
        std::uint8_t displayed;
        double first, third, maximum, step;
    };
    const Case cases[] = {
        {1, 0.003, 9, 0.01, 0.005}, {3, 0.05, 0, 0.05, 0.005}, {1, 0.1, 0, 0.1, 0.01}, {1, 0.3, 0, 0.3, 0.05},
        {1, 1.0, 0, 1.0, 0.1},      {1, 2.0, 0, 2.0, 0.2},     {1, 5.0, 0, 5.0, 0.5},  {1, 10, 0, 10, 1},
        {1, 20, 0, 20, 2},          {1, 50, 0, 50, 5},         {1, 250, 0, 100, 10},   {4, 9, 0.5, 0.5, 0.05},
        {5, 0.5, 3, 3, 0.5},        {5, 3, 0.5, 3, 0.5},       {2, 3, 3, 7, 1}, // humidity keeps the previous
                                                                                // maximum of 7
    };
    for (const Case& c : cases) {
        ColdChainWindow window({});
        window.displayed = c.displayed;
        window.dataSet.Channel(1).ColdChain.RIStatistics.RIFinal = c.first;
        window.dataSet.Channel(3).ColdChain.RIStatistics.RIFinal = c.third;
        window.dataSet.Channel(1).ColdChain.RIStatistics.RIChartMaximum = 7;
        SetRIChartScale(window);
        const TRIStatisticsRecord& chart = window.Results(1).RIStatistics;
        EXPECT_DOUBLE_EQ(chart.RIChartMaximum, c.maximum) << int(c.displayed) << " " << c.first;
        EXPECT_DOUBLE_EQ(chart.RIChartRange, c.maximum);
        EXPECT_EQ(chart.RIChartMinimum, 0);
        EXPECT_DOUBLE_EQ(chart.RIChartStep, c.step) << int(c.displayed) << " " << c.first;
        EXPECT_EQ(window.Results(3).RIStatistics.RIChartMaximum, 0);
    }
}

} // namespace
} // namespace kvw
