#include "loggermodel/ColdChainStatistics.h"

#include "ColdChainTestWindow.h"
#include "loggermodel/GeneralStatisticsPasses.h"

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
            EXPECT_EQ(r.ROCStatistics.ROCStageReached[0], done) << int(c.displayed) << " channel " << channel;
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

} // namespace
} // namespace kvw
