/*
 * Feeds short hand-made trips through the statistics pass and checks the product integrity record
 * it leaves in the window's results. The expected figures rest on two views of the same samples:
 * zone changes follow the average of the latest three samples, so they come later than the raw
 * readings suggest, while the minimum is a raw reading. One test covers the start zone, end state
 * and sentence, one the sample numbers and times, and one a marked part of the trip. Sample
 * numbers count from 1.
 */
#include "loggermodel/ProductIntegrityStatistics.h"

#include "ColdChainTestWindow.h"
#include "loggermodel/GeneralStatisticsPasses.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::ColdChainWindow;
using test::StatisticsSettingsGuard;

// Times are fractions of a day, as the sample period handed to the window is.
constexpr double kMinute = 1.0 / 1440;

// One-minute samples against a cool zone of 2..8 degrees, through the whole statistics pass.
TPIPStatisticsRecord Integrity(const std::vector<double>& values)
{
    ColdChainWindow window(values, kMinute);
    window.dataSet.Channel(1).DisplayLowerLimit = 2;
    window.dataSet.Channel(1).DisplayUpperLimit = 8;
    // A leftover from an earlier run: trips that never come back into the zone expect 0 here, so
    // the pass has to clear the field and not just leave it unset.
    window.dataSet.Channel(1).ColdChain.PIPStatistics.CoolZoneReentrySample = 99;
    CalculateAllStatistics(window);
    return window.Results().PIPStatistics;
}

TEST(ProductIntegrity, EveryResultSentence)
{
    struct Case
    {
        std::vector<double> values;
        // Start: 1 ambient, 2 in the zone, 3 below it. End: 1 never cooled, 2 stayed in the zone,
        // 3 stayed below, 4 came back from below, 5 warmed to ambient.
        std::uint8_t start, end;
        const char* text;
    };
    // Start and end do not settle the sentence alone: 1 and 5 occur with two texts. In {20, 5, 5,
    // 5, 1, 20, 20, 20} the average falls no lower than 11/3, yet the single reading of 1 is
    // enough for "cooled below". End state 4 also holds when the trip sinks again, as the case
    // ending in 0, 0, 0 shows.
    const Case cases[] = {
        {{20, 20, 20}, 1, 1, "Product did not reach cool zone"},
        {{5, 5, 11, 5, 5},
         2,
         2,
         "Product started in cool zone and remained there"}, // the spike averages to 7
        {{20, 5, 5, 5, 5}, 1, 2, "Product started in ambient, cooled to cool zone and remained there"},
        {{20, 5, 0, 0, 0, 0},
         1,
         3,
         "Product started in ambient and cooled below cool zone and remained there"},
        {{5, 0, 0, 0}, 2, 3, "Product started in cool zone and cooled to below cool zone"},
        {{0, 0, 0}, 3, 3, "Product started below cool zone and remained there"},
        {{20, 5, 0, 0, 0, 5, 5, 5},
         1,
         4,
         "Product started in ambient, finished in cool zone, and cooled below cool zone for a time"},
        {{5, 0, 0, 0, 5, 5, 5}, 2, 4, "Product started in cool zone and cooled below cool zone for a time"},
        {{5, 0, 0, 0, 5, 5, 0, 0, 0},
         2,
         4,
         "Product started in cool zone and cooled below cool zone for a time"},
        {{0, 0, 5, 5, 5}, 3, 4, "Product started below cool zone and finished in cool zone"},
        {{20, 5, 5, 5, 5, 20, 20, 20},
         1,
         5,
         "Product started in ambient, finished in ambient, and entered cool zone for a time"},
        {{5, 20, 20}, 2, 5, "Product started in cool zone and finished in ambient"},
        {{20, 5, 5, 5, 1, 20, 20, 20},
         1,
         5,
         "Product started in ambient, finished in ambient, and cooled below cool zone for a time"},
        {{5, 1, 20, 20},
         2,
         5,
         "Product started in cool zone, finished in ambient, and cooled below cool zone for a time"},
        {{0, 0, 5, 5, 20, 20}, 3, 5, "Product started below cool zone and finished in ambient"},
        {{8, 8}, 2, 2, "Product started in cool zone and remained there"}, // a limit value is in the zone
    };
    for (const Case& c : cases) {
        const TPIPStatisticsRecord r = Integrity(c.values);
        EXPECT_EQ(r.StartZone, c.start) << c.text;
        EXPECT_EQ(r.EndState, c.end) << c.text;
        EXPECT_EQ(r.ResultText, QString::fromUtf8(c.text));
        EXPECT_EQ(r.FirstSample, 1);
        EXPECT_EQ(r.LastSample, static_cast<std::int32_t>(c.values.size()));
        // Each sample stands for a whole period: three samples make three minutes, not the two
        // between first and last.
        EXPECT_DOUBLE_EQ(r.TotalTime, static_cast<double>(c.values.size()) * kMinute);
    }
    // The flag matters as well as the zones: {5, 0, 0, 0} gives 2 and 3 a proper sentence above,
    // but with false the same pair has none. Starts of 5 and 0 lie outside the three start zones
    // and get the same fallback.
    EXPECT_EQ(ProductIntegrityResultText(2, 3, false), "Unknown result for product integrity profile");
    EXPECT_EQ(ProductIntegrityResultText(5, 3, false), "Unknown result for product integrity profile");
    EXPECT_EQ(ProductIntegrityResultText(0, 1, false), "Unknown result for product integrity profile");
}

TEST(ProductIntegrity, TimesOfEachZone)
{
    // Each time counts the samples at both of its ends, so neighbouring stages share one. In the
    // first case the average is 10 at sample 3 and 5 at sample 4, the entry; it passes 8 at sample
    // 6, the exit. That gives 4 minutes before (1 to 4), 3 in the zone (4 to 6) and 3 after (6 to
    // 8). Without an exit, the last sample stands in for it.
    struct Case
    {
        std::vector<double> values;
        std::array<std::int32_t, 5> samples; // cool zone entry, below entry, minimum, re-entry, ambient exit
        std::array<double, 8> minutes; // ambient before, to minimum, first, second, minimum to exit, below,
                                       // after, cool zone
        double mean;
    };
    const Case cases[] = {
        // Cools in at 4, dips to 1 at 5 without the average leaving the zone, warms out at 6.
        {{20, 5, 5, 5, 1, 20, 20, 20}, {4, 0, 5, 0, 6}, {4, 5, 3, 0, 2, 0, 3, 3}, 12},
        // Never cools: the mean stays 0.
        {{20, 20, 20}, {0, 0, 1, 0, 3}, {0, 1, 0, 0, 0, 0, 0, 0}, 0},
        // In the zone throughout: the first stay is the whole trip.
        {{5, 6, 4}, {1, 0, 3, 0, 3}, {0, 3, 3, 0, 1, 0, 0, 3}, 5},
        // Below from 3 to 6, back in until the end.
        {{5, 0, 0, 0, 5, 5, 5}, {1, 3, 2, 6, 7}, {0, 2, 3, 2, 6, 4, 0, 5}, 20.0 / 7},
        // Still below at the end: nothing more is measured, the mean stays 0.
        {{0, 0, 0}, {1, 1, 1, 0, 3}, {0, 1, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        const TPIPStatisticsRecord r = Integrity(c.values);
        const std::array<std::int32_t, 5> samples{r.CoolZoneEntrySample, r.BelowEntrySample, r.MinimumSample,
                                                  r.CoolZoneReentrySample, r.AmbientExitSample};
        EXPECT_EQ(samples, c.samples) << c.values.size() << " " << c.values[0];
        const std::array<double, 8> times{r.AmbientTimeBefore,  r.TimeToMinimum,     r.CoolZoneTimeFirst,
                                          r.CoolZoneTimeSecond, r.MinimumToExitTime, r.BelowTime,
                                          r.AmbientTimeAfter,   r.CoolZoneTime};
        for (std::size_t k = 0; k < times.size(); ++k)
            EXPECT_NEAR(times[k], c.minutes[k] * kMinute, 1e-12)
                << c.values.size() << " " << c.values[0] << " time " << k;
        EXPECT_DOUBLE_EQ(r.MeanTemperature, c.mean) << c.values.size() << " " << c.values[0];
    }
}

TEST(ProductIntegrity, MarkedRangeOnly)
{
    StatisticsSettingsGuard settings;
    ColdChainWindow window({20, 20, 5, 5, 20}, kMinute);
    window.dataSet.Channel(1).DisplayLowerLimit = 2;
    window.dataSet.Channel(1).DisplayUpperLimit = 8;
    // The average must not reach back past the start mark: with samples 1 and 2 included, sample 3
    // would average 15 and the trip would start in ambient.
    window.dataSet.StartSample = 3;
    window.dataSet.EndSample = 4;
    CalculateAllStatistics(window);
    const TPIPStatisticsRecord& r = window.Results().PIPStatistics;
    EXPECT_EQ(r.StartZone, PIPState::CoolZone);
    EXPECT_EQ(r.EndState, PIPState::CoolZone);
    // Numbered within the whole channel, not from the mark; sample 4 is equally cold, and the
    // first one keeps the place.
    EXPECT_EQ(r.MinimumSample, 3);
    EXPECT_DOUBLE_EQ(r.MeanTemperature, 5);
    EXPECT_DOUBLE_EQ(r.TotalTime, 2 * kMinute);
}

} // namespace
} // namespace kvw
