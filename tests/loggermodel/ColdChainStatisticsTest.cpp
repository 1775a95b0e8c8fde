#include "loggermodel/ColdChainStatistics.h"

#include "ColdChainTestWindow.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/MKTStatistics.h"
#include "loggermodel/ProductIntegrityStatistics.h"
#include "loggermodel/RIStatistics.h"
#include "loggermodel/ROCStatistics.h"
#include "loggermodel/TTVStatistics.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::ColdChainWindow;
using test::StatisticsSettingsGuard;

// The displayed parameter picks the temperature channels; humidity never gets these statistics.
TEST(ColdChainStatistics, DisplayedParameterChoosesTheChannels)
{
    struct Case
    {
        std::uint8_t displayed;
        bool ch1, ch3;
    };
    const Case cases[] = {{1, true, false}, {2, false, false}, {3, true, false}, {4, false, true},
                          {5, true, true},  {0, false, false}, {9, false, false}};
    for (const Case& c : cases) {
        StatisticsSettingsGuard settings;
        ColdChainWindow window({2, 8, 25});
        window.SetChannel(2, {50, 60, 70});
        window.SetChannel(3, {2, 8, 25});
        window.displayed = c.displayed;
        window.selection = GraphParameterSelection::BothTemperatures;
        CalculateAllStatistics(window);
        const bool expected[] = {c.ch1, false, c.ch3};
        for (int channel = 1; channel <= 3; ++channel) {
            const TColdChainStatistics& r = window.Results(channel);
            const bool done = expected[channel - 1];
            EXPECT_EQ(r.MKT != 0, done) << int(c.displayed) << " channel " << channel;
            EXPECT_EQ(r.TTVStatistics.PeriodCount != 0, done) << int(c.displayed) << " channel " << channel;
            EXPECT_EQ(r.PIPStatistics.ResultText.isEmpty(), !done)
                << int(c.displayed) << " channel " << channel;
            // 25 °C at most: the third zone (down to 7.22 °C) is the first the trip entered.
            EXPECT_EQ(r.ROCStatistics.ROCStageReached[2], done) << int(c.displayed) << " channel " << channel;
            EXPECT_EQ(r.RIStatistics.RIValues.empty(), !done) << int(c.displayed) << " channel " << channel;
            EXPECT_EQ(r.PHIStatistics.AnaerobicGrowth != 0, done)
                << int(c.displayed) << " channel " << channel;
            EXPECT_EQ(r.CoolingRiseDetected, done) << int(c.displayed) << " channel " << channel;
        }
        if (c.ch1) {
            EXPECT_NEAR(window.Results(1).MKT, 17.02, 0.005);
        }
    }
}

// The second temperature shown alone: its start-to-end record is not among those the view's
// selection fills, yet rate of cooling and product integrity measure the marked range.
TEST(ColdChainStatistics, SecondTemperatureWithoutItsGeneralRecord)
{
    StatisticsSettingsGuard settings;
    ColdChainWindow window({});
    window.SetChannel(1, {0, 0, 0, 0, 0});
    window.SetChannel(3, {60, 5, 5, 5, 5});
    window.dataSet.EndSample = 5;
    window.dataSet.Channel(3).DisplayLowerLimit = 2;
    window.dataSet.Channel(3).DisplayUpperLimit = 8;
    window.displayed = 4;
    window.selection = GraphParameterSelection::Temperature;
    CalculateAllStatistics(window);
    EXPECT_EQ(window.dataSet.Channel(3).Statistics[ChannelStatistics::StartToEnd].Status, 1);
    const TColdChainStatistics& r = window.Results(3);
    EXPECT_EQ(r.ROCStatistics.ROCStageSamples[0], 1);
    EXPECT_NEAR(r.ROCStatistics.ROCStageRate[0], 60 - 54.44, 1e-9);
    EXPECT_EQ(r.PIPStatistics.MinimumSample, 2);
    EXPECT_EQ(r.PIPStatistics.CoolZoneEntrySample, 4);
    EXPECT_EQ(r.PIPStatistics.ResultText,
              "Product started in ambient, cooled to cool zone and remained there");
}

TEST(ColdChainStatistics, DivideOrZeroBy)
{
    EXPECT_EQ(DivideOrZeroBy(4, 2), 0.5);
    EXPECT_EQ(DivideOrZeroBy(0, 2), 0);
    EXPECT_EQ(DivideOrZeroBy(-2, 3), -1.5);
}

// A missing sample is no reading: the no-value marker must not pass for a deep frost anywhere.
TEST(ColdChainStatistics, MissingSamplesAreNoReadings)
{
    constexpr double M = -123456.78;
    StatisticsSettingsGuard settings;
    {
        ColdChainWindow window({M, 2, M, 8, 25, M});
        CalculateMKTStatistics(window, 1);
        EXPECT_FALSE(window.Results().MKTError);
        EXPECT_NEAR(window.Results().MKT, 17.02, 0.005);  // the MKT of 2, 8 and 25
    }
    {
        ColdChainWindow window({M, 5, M, 6, 7.5});
        CalculateBCAStatistics(window, 1);
        EXPECT_FALSE(window.Results().CoolingRiseDetected);  // 7.5 is 2.5 above the lowest, 5
    }
    {
        settings.Display().TTVDuration = 1;
        settings.Display().TTVMultiplier = 1;  // hours: one period of four quarter hours
        ColdChainWindow window({4, M, 6, 8}, 15.0 / 1440);
        CalculateTTVStatistics(window, 1);
        const TTTVStatistics& t = window.Results().TTVStatistics;
        ASSERT_EQ(t.PeriodCount, 1);
        EXPECT_DOUBLE_EQ(t.PeriodMean[0], 6.0);
        EXPECT_DOUBLE_EQ(t.PeriodMinimum[0], 4.0);
        EXPECT_DOUBLE_EQ(t.Mean, 6.0);
        EXPECT_DOUBLE_EQ(t.Minimum, 4.0);
    }
    {
        ColdChainWindow window({20, 20, M, 20, 20});
        CalculateRIStatistics(window, 1);
        EXPECT_EQ(window.Results().RIStatistics.RIFirstBelowSeven, -1);
        EXPECT_GT(window.Results().RIStatistics.RIFinal, 0.0);
    }
    {
        // Cooling from 30 through the first zone: a gap on the way ends no zone early.
        ColdChainWindow window({60, 58, M, 57, 50, 20});
        CalculateAllStatistics(window);
        EXPECT_EQ(window.Results().ROCStatistics.ROCStageEnd[0], 5);
        EXPECT_EQ(window.Results().ROCStatistics.ROCStageSamples[0], 4);
    }
    {
        ColdChainWindow window({M, 5, 5, M, 5});
        window.dataSet.Channel(1).DisplayUpperLimit = 8;
        window.dataSet.Channel(1).DisplayLowerLimit = 2;
        CalculateAllStatistics(window);
        const TPIPStatisticsRecord& pi = window.Results().PIPStatistics;
        EXPECT_EQ(pi.StartZone, pi.EndState);  // in the cool zone throughout
        EXPECT_DOUBLE_EQ(pi.MeanTemperature, 5.0);
    }
}

} // namespace
} // namespace kvw
