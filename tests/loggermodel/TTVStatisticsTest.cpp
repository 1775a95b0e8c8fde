#include "loggermodel/TTVStatistics.h"

#include "loggermodel/MissingSample.h"

#include "ColdChainTestWindow.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>

namespace kvw {
namespace {

using test::ColdChainWindow;
using test::StatisticsSettingsGuard;

constexpr double kQuarterHour = 15.0 / 1440;

std::vector<double> Ramp(int count) // 1, 2, 3, ...
{
    std::vector<double> values(static_cast<std::size_t>(count));
    std::iota(values.begin(), values.end(), 1.0);
    return values;
}

TEST(TTVStatistics, PeriodsOfTheSetLength)
{
    struct Case
    {
        int periodsToShow;
        std::int32_t endSample;
        int periods;
        std::vector<double> means;
        double mean, maximum;
    };
    const Case cases[] = {
        {14, 100, 3, {24.5, 72.5, 98.5}, 50.5, 100}, // 48, 48 and 4 samples
        {3, 100, 3, {24.5, 72.5, 98.5}, 50.5, 100},
        {2, 100, 2, {24.5, 72.5}, 48.5, 96}, // later samples are not considered at all
        {14, 96, 2, {24.5, 72.5}, 48.5, 96}, // ends on a boundary: no empty third period
        {14, 10, 1, {5.5}, 5.5, 10},
    };
    for (const Case& c : cases) {
        StatisticsSettingsGuard settings;
        settings.Display().TTVPeriodsToShow = c.periodsToShow;
        ColdChainWindow window(Ramp(100), kQuarterHour);
        window.dataSet.EndSample = c.endSample;
        CalculateTTVStatistics(window, 1);
        const TTTVStatistics& t = window.Results().TTVStatistics;
        EXPECT_DOUBLE_EQ(t.PeriodLength, 0.5);
        EXPECT_EQ(t.SamplesPerPeriod, 48);
        ASSERT_EQ(t.PeriodCount, c.periods) << c.periodsToShow << " " << c.endSample;
        for (std::size_t j = 0; j < c.means.size(); ++j)
            EXPECT_DOUBLE_EQ(t.PeriodMean[j], c.means[j]) << j;
        EXPECT_DOUBLE_EQ(t.Mean, c.mean);
        EXPECT_DOUBLE_EQ(t.Minimum, 1.0);
        EXPECT_DOUBLE_EQ(t.Maximum, c.maximum);
        EXPECT_DOUBLE_EQ(t.PeriodMaximum[0], std::min(48.0, c.maximum));
    }
}

TEST(TTVStatistics, TimeAndDegreesOutsideEachPeriodsLimits)
{
    StatisticsSettingsGuard settings;
    settings.Display().TTVDuration = 4;
    settings.Display().TTVMultiplier = 0; // minutes: four 1-minute samples a period
    settings.Display().TTVLower[0] = 2;
    settings.Display().TTVUpper[0] = 5;
    // Period 2 keeps the default limits of 0: negatives count below, positives above.
    ColdChainWindow window({1, 2, 5, 7, -1.5, 0, 3, -2});
    CalculateTTVStatistics(window, 1);
    const TTTVStatistics& t = window.Results().TTVStatistics;
    const double minute = 1.0 / 1440;
    ASSERT_EQ(t.PeriodCount, 2);
    EXPECT_EQ(t.SamplesPerPeriod, 4);
    // A value equal to a limit counts neither below nor above.
    EXPECT_DOUBLE_EQ(t.PeriodTimeBelow[0], minute);
    EXPECT_DOUBLE_EQ(t.PeriodDegreesBelow[0], 1.0);
    EXPECT_DOUBLE_EQ(t.PeriodTimeAbove[0], minute);
    EXPECT_DOUBLE_EQ(t.PeriodDegreesAbove[0], 2.0);
    EXPECT_DOUBLE_EQ(t.PeriodTimeBelow[1], 2 * minute);
    EXPECT_DOUBLE_EQ(t.PeriodDegreesBelow[1], 3.5);
    EXPECT_DOUBLE_EQ(t.PeriodTimeAbove[1], minute);
    EXPECT_DOUBLE_EQ(t.PeriodDegreesAbove[1], 3.0);
    EXPECT_DOUBLE_EQ(t.TimeBelow, 3 * minute);
    EXPECT_DOUBLE_EQ(t.DegreesBelow, 4.5);
    EXPECT_DOUBLE_EQ(t.TimeAbove, 2 * minute);
    EXPECT_DOUBLE_EQ(t.DegreesAbove, 5.0);
    EXPECT_DOUBLE_EQ(t.PeriodMaximum[0], 7);
    EXPECT_DOUBLE_EQ(t.PeriodMinimum[1], -2);
    EXPECT_DOUBLE_EQ(t.Minimum, -2);
    EXPECT_DOUBLE_EQ(t.Maximum, 7);
}

// A missing sample takes its time in its period and nothing else: no mean, extreme, time or
// degrees outside the limits. Expected values worked out by hand from the present samples.
TEST(TTVStatistics, GapsCountInNoFigure)
{
    constexpr double M = kMissingSampleValue;
    StatisticsSettingsGuard settings;
    settings.Display().TTVDuration = 4;
    settings.Display().TTVMultiplier = 0;  // minutes: four 1-minute samples a period
    settings.Display().TTVLower[0] = 2;
    settings.Display().TTVUpper[0] = 5;
    settings.Display().TTVUpper[2] = 3;
    // Periods 2 and 4 keep the default limits of 0; period 2 is all gap, period 4 ends the trip.
    ColdChainWindow window({3, M, 6, 1, M, M, M, M, M, -1, 4, M, M, 2});
    CalculateTTVStatistics(window, 1);
    const TTTVStatistics& t = window.Results().TTVStatistics;
    const double minute = 1.0 / 1440;
    ASSERT_EQ(t.PeriodCount, 4);
    struct Period
    {
        double mean, minimum, maximum, timeBelow, degreesBelow, timeAbove, degreesAbove;
    };
    const Period periods[] = {
        {10.0 / 3, 1, 6, minute, 1, minute, 1},
        {0, 327.67, -273.15, 0, 0, 0, 0},  // no reading: the extremes stay at their starts
        {1.5, -1, 4, minute, 1, minute, 1},
        {2, 2, 2, 0, 0, minute, 2},
    };
    for (std::size_t j = 0; j < std::size(periods); ++j) {
        SCOPED_TRACE(j + 1);
        const Period& p = periods[j];
        EXPECT_DOUBLE_EQ(t.PeriodMean[j], p.mean);
        EXPECT_DOUBLE_EQ(t.PeriodMinimum[j], p.minimum);
        EXPECT_DOUBLE_EQ(t.PeriodMaximum[j], p.maximum);
        EXPECT_DOUBLE_EQ(t.PeriodTimeBelow[j], p.timeBelow);
        EXPECT_DOUBLE_EQ(t.PeriodDegreesBelow[j], p.degreesBelow);
        EXPECT_DOUBLE_EQ(t.PeriodTimeAbove[j], p.timeAbove);
        EXPECT_DOUBLE_EQ(t.PeriodDegreesAbove[j], p.degreesAbove);
    }
    EXPECT_DOUBLE_EQ(t.Mean, 2.5);  // 3, 6, 1, -1, 4 and 2
    EXPECT_DOUBLE_EQ(t.Minimum, -1);
    EXPECT_DOUBLE_EQ(t.Maximum, 6);
    EXPECT_DOUBLE_EQ(t.TimeBelow, 2 * minute);
    EXPECT_DOUBLE_EQ(t.DegreesBelow, 2);
    EXPECT_DOUBLE_EQ(t.TimeAbove, 3 * minute);
    EXPECT_DOUBLE_EQ(t.DegreesAbove, 4);
}

// The results hold 20 periods: a hand-edited setting above that is cut there, and units outside
// the table are taken as the nearest one.
TEST(TTVStatistics, SettingsOutOfRangeAreClamped)
{
    StatisticsSettingsGuard settings;
    settings.Display().TTVPeriodsToShow = 25;
    settings.Display().TTVDuration = 1;
    settings.Display().TTVMultiplier = -3; // minutes
    ColdChainWindow window(Ramp(30), 1.0 / 1440);
    CalculateTTVStatistics(window, 1);
    const TTTVStatistics& t = window.Results().TTVStatistics;
    EXPECT_EQ(t.PeriodCount, 20);
    EXPECT_EQ(t.SamplesPerPeriod, 1);
    EXPECT_DOUBLE_EQ(t.PeriodMean[19], 20.0);
    EXPECT_DOUBLE_EQ(t.Mean, 10.5);

    EXPECT_DOUBLE_EQ(TTVDayFactor(0), 1.0 / 1440);
    EXPECT_DOUBLE_EQ(TTVDayFactor(1), 1.0 / 24);
    EXPECT_DOUBLE_EQ(TTVDayFactor(2), 1.0);
    EXPECT_DOUBLE_EQ(TTVDayFactor(3), 7.0);
    EXPECT_DOUBLE_EQ(TTVDayFactor(200), 7.0);
}

TEST(TTVStatistics, SamplesPerPeriod)
{
    const double second = 1.0 / 86400;
    struct Case
    {
        double length, period;
        std::int32_t samples;
    };
    const Case cases[] = {
        {0.5, kQuarterHour, 48},
        {2.5 * second, second, 2}, // halves to even
        {3.5 * second, second, 4},
        {0.1 * second, second, 1}, // at least one
        {0, second, 1},
        {1.0, 0.0005 * second, 1}, // a sample period below 1 ms
        {1e12, second, std::numeric_limits<std::int32_t>::max()},
        {std::numeric_limits<double>::quiet_NaN(), second, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTVSamplesPerPeriod(c.length, c.period), c.samples) << c.length << " " << c.period;
}

TEST(TTVStatistics, ChannelWithoutSamplesOrUnusableLengthKeepsNoPeriods)
{
    StatisticsSettingsGuard settings;
    ColdChainWindow empty({});
    empty.dataSet.Channel(1).ColdChain.TTVStatistics.PeriodCount = 7;
    CalculateTTVStatistics(empty, 1);
    EXPECT_EQ(empty.Results().TTVStatistics.PeriodCount, 7); // left as it was

    settings.Display().TTVDuration = std::numeric_limits<double>::quiet_NaN();
    ColdChainWindow window(Ramp(5));
    window.dataSet.Channel(1).ColdChain.TTVStatistics.PeriodCount = 7;
    CalculateTTVStatistics(window, 1);
    EXPECT_EQ(window.Results().TTVStatistics.PeriodCount, 0);
}

} // namespace
} // namespace kvw
