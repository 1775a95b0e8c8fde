#include "loggermodel/ROCStatistics.h"

#include "ColdChainTestWindow.h"
#include "loggermodel/GeneralStatisticsPasses.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::ColdChainWindow;
using test::StatisticsSettingsGuard;

// 50, 55, then from 60 down by 0.5 a one-minute sample to 5 (sample 113).
std::vector<double> CoolingTrip()
{
    std::vector<double> values{50, 55};
    for (double v = 60; v >= 5; v -= 0.5)
        values.push_back(v);
    return values;
}

struct Expected
{
    std::array<bool, 5> reached;
    std::array<std::int32_t, 5> samples;
    std::array<std::int32_t, 5> end;
    std::array<double, 5> rate;
    std::int32_t total, afterFirst;
};

void ExpectStages(const TROCStatistics& roc, const Expected& e, const char* name)
{
    for (std::size_t s = 0; s < 5; ++s) {
        EXPECT_EQ(roc.ROCStageReached[s], e.reached[s]) << name << " stage " << s + 1;
        EXPECT_EQ(roc.ROCStageSamples[s], e.samples[s]) << name << " stage " << s + 1;
        EXPECT_EQ(roc.ROCStageEnd[s], e.end[s]) << name << " stage " << s + 1;
        EXPECT_NEAR(roc.ROCStageRate[s], e.rate[s], 1e-9) << name << " stage " << s + 1;
    }
    EXPECT_EQ(roc.ROCTotalSamples, e.total) << name;
    EXPECT_EQ(roc.ROCSamplesAfterFirstStage, e.afterFirst) << name;
}

TEST(ROCStatistics, StagesFromTheWarmestSampleDown)
{
    struct Case
    {
        const char* name;
        std::vector<double> values;
        Expected e;
    };
    const Case cases[] = {
        // 12 samples from 60 to 54.5 in stage 1: (60 - 54.44) / 12 degrees a minute.
        {"cooling",
         CoolingTrip(),
         {{true, true, true, true, false},
          {12, 55, 39, 5, 0},
          {15, 70, 109, 113, 113},
          {(60 - 54.44) / 12, (54.44 - 26.67) / 55, (26.67 - 7.22) / 39, 0, 0},
          106,
          94}},
        // Already below the first two thresholds: those stages were never entered, and the third
        // cools from the maximum, not from the second threshold.
        {"below first",
         {20, 18, 10, 5},
         {{false, false, true, true, false},
          {0, 0, 3, 1, 0},
          {1, 1, 4, 4, 4},
          {0, 0, (20 - 7.22) / 3, 0, 0},
          3,
          3}},
        // Never as warm as any threshold in use: no stage in use was entered.
        {"cold trip",
         {5, 7, 6, 4},
         {{false, false, false, true, false}, {0, 0, 0, 3, 0}, {2, 2, 2, 4, 4}, {}, 0, 0}},
        // Never below the second threshold: stage 2 ends with the marked range.
        {"stays warm",
         {60, 50, 40, 30},
         {{true, true, false, false, false},
          {1, 3, 0, 0, 0},
          {2, 4, 4, 4, 4},
          {60 - 54.44, (54.44 - 26.67) / 3, 0, 0, 0},
          4,
          3}},
        {"empty", {}, {{false, false, false, false, false}, {}, {}, {}, 0, 0}},
    };
    for (const Case& c : cases) {
        StatisticsSettingsGuard settings;
        ColdChainWindow window(c.values);
        CalculateAllStatistics(window);
        ExpectStages(window.Results().ROCStatistics, c.e, c.name);
    }
}

// Five stages at most, whatever a hand-edited settings file says.
TEST(ROCStatistics, StagesInUseAreClamped)
{
    EXPECT_EQ(ROCStagesInUse(7), 5);
    EXPECT_EQ(ROCStagesInUse(3), 3);
    EXPECT_EQ(ROCStagesInUse(-2), 0);

    StatisticsSettingsGuard settings;
    settings.Display().ROCZonesToShow = 7;
    settings.Display().ROCTemperature = {50, 40, 30, 20, 10};
    ColdChainWindow window({55, 45, 35, 25, 15, 5});
    CalculateAllStatistics(window);
    ExpectStages(
        window.Results().ROCStatistics,
        {{true, true, true, true, true}, {1, 1, 1, 1, 1}, {2, 3, 4, 5, 6}, {5, 10, 10, 10, 10}, 5, 4},
        "seven");

    settings.Display().ROCZonesToShow = 0;
    CalculateAllStatistics(window);
    EXPECT_EQ(window.Results().ROCStatistics.ROCStageRate[0], 0);
    EXPECT_EQ(window.Results().ROCStatistics.ROCTotalSamples, 0);
}

// A start-to-end record left from other markers is not trusted: the walk starts at the warmest
// marked sample.
TEST(ROCStatistics, RecordOfOtherMarkersIsNotUsed)
{
    StatisticsSettingsGuard settings;
    ColdChainWindow window({90, 80, 60, 50, 40});
    CalculateGeneralStatisticsStartToEnd(window); // over samples 1..5: maximum 90 at sample 1
    window.dataSet.StartSample = 3;
    CalculateROCStatistics(window, 1);
    const TROCStatistics& roc = window.Results().ROCStatistics;
    EXPECT_EQ(roc.ROCStageSamples[0], 1);
    EXPECT_EQ(roc.ROCStageEnd[0], 4);
    EXPECT_NEAR(roc.ROCStageRate[0], 60 - 54.44, 1e-9);
}

} // namespace
} // namespace kvw
