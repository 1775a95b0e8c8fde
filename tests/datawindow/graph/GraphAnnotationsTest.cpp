/*
 * Checks the planning half of the graph annotations, the functions that decide on positions, flags
 * and spans before anything is painted. They are given plain numbers or statistics records filled
 * by hand and return values that can be compared directly. Sample numbers count from 1, while the
 * maximum's index in the channel statistics counts from 0.
 */
#include "datawindow/graph/GraphAnnotations.h"

#include "loggermodel/ColdChainStatisticsRecords.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(GraphAnnotations, LevelLineCases)
{
    using T = TLevelLinePlan::TText;
    struct Case {
        int xs, xe;
        TLevelLinePlan plan;
    };
    // On a graph 500 pixels wide, an end that lies in view stops the line three pixels short of
    // it: 100 to 300 draws from 103 to 297. A line that comes in from the left begins at 7, beside
    // the arrow. If both ends lie off the same side there is no line, and its two positions stay
    // 0.
    const int w = 500;
    const Case cases[] = {
        {-50, -10, {true, false, false, false, false, 0, 0, T::AfterLeftArrow}},  // all left: arrow and text only
        {-50, 600, {true, true, false, false, true, 7, w - 7, T::AfterLeftArrow}},
        {-50, 300, {true, false, false, true, true, 7, 297, T::AfterLeftArrow}},
        {600, 700, {false, true, false, false, false, 0, 0, T::RightAligned}},
        {100, 300, {false, false, true, true, true, 103, 297, T::LeftOfStart}},
        {100, 900, {false, true, true, false, true, 103, w - 1, T::LeftOfStart}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanLevelLine(c.xs, c.xe, w), c.plan) << c.xs << "," << c.xe;
}

TEST(GraphAnnotations, RIAxis)
{
    // The axis leaves 24 pixels free above and below, so 400 pixels stand for 0 to 2, and the
    // value 1 falls at 24 + 200 = 224.
    EXPECT_EQ(RIAxisY(2, 2, 0, 448), 24);   // top
    EXPECT_EQ(RIAxisY(0, 2, 0, 448), 424);  // bottom: height - 24
    EXPECT_EQ(RIAxisY(1, 2, 0, 448), 224);
    EXPECT_EQ(RIAxisY(0, 0, 0, 448), 24);   // an empty scale puts its single tick at the top
    const std::vector<double> ticks = RIAxisTicks(0.3, 0, 0.05);
    ASSERT_EQ(ticks.size(), 7U);             // 0 .. 0.3, the top tick kept despite rounding
    EXPECT_NEAR(ticks.back(), 0.3, 1e-12);
}

TEST(GraphAnnotations, RateOfCoolingFlagsStartAtTheMaximumAndFollowCrossedThresholds)
{
    TKV6LoggerDataSet d;
    d.SamplesLogged = 10;
    d.StartSample = 1;
    d.EndSample = 10;
    TKV6LoggerChannel& c = d.Channel(1);
    c.Samples = {60, 58, 50, 30, 20, 10, 6, 3, 1, 1};
    c.Statistics[ChannelStatistics::StartToEnd].MaximumIndex = 0;  // sample 1
    c.Statistics[ChannelStatistics::StartToEnd].Count = 10;
    TROCStatistics& roc = c.ColdChain.ROCStatistics;
    // Matches the samples above: 50 at sample 3 is the first below 54.44, 20 at sample 5 the first
    // below 26.67, 6 at sample 7 the first below 7.22 and 1 at sample 9 the first below 2.0.
    // Nothing gets down to -5.
    roc.ROCStageReached = {true, true, true, true, false};
    roc.ROCStageEnd = {3, 5, 7, 9, 10};
    const double thresholds[] = {54.44, 26.67, 7.22, 2.0, -5.0};
    const std::vector<TGraphFlag> three = RateOfCoolingFlags(d, 1, 3, thresholds);
    // Each pair is a picture and a sample. Picture 8 marks the start and 13 the last threshold
    // asked for, so sample 3 has picture 9 here but 13 when one threshold is wanted.
    const std::vector<TGraphFlag> expected = {{8, 1}, {9, 3}, {10, 5}, {13, 7}};
    EXPECT_EQ(three, expected);
    const std::vector<TGraphFlag> one = RateOfCoolingFlags(d, 1, 1, thresholds);
    EXPECT_EQ(one, (std::vector<TGraphFlag>{{8, 1}, {13, 3}}));
    // Threshold 5 was never crossed: no end flag.
    const std::vector<TGraphFlag> five = RateOfCoolingFlags(d, 1, 5, thresholds);
    EXPECT_EQ(five.back(), (TGraphFlag{12, 9}));
    // The number of thresholds must be from 1 to 5; outside that there are no flags, not even the
    // one at the start.
    EXPECT_TRUE(RateOfCoolingFlags(d, 1, 0, thresholds).empty());
    EXPECT_TRUE(RateOfCoolingFlags(d, 1, 6, thresholds).empty());
}

TEST(GraphAnnotations, ProductIntegritySpansByStateAndZone)
{
    // One record serves all cases, which change just its end state and start zone. Its samples are
    // in time order, so each span can be traced to the two fields it runs between.
    TPIPStatisticsRecord r;
    r.FirstSample = 1;
    r.CoolZoneEntrySample = 10;
    r.BelowEntrySample = 20;
    r.MinimumSample = 25;
    r.CoolZoneReentrySample = 30;
    r.AmbientExitSample = 40;
    r.LastSample = 50;
    struct Case {
        std::uint8_t state, zone;
        bool below;
        std::vector<std::pair<QString, std::pair<int, int>>> spans;
        bool meanLine;
    };
    // The start zone picks the first span and the end state the last: zone 1 starts with cooling,
    // 1 to 10, and state 5 ends with warming, 40 to 50. The two spans around the minimum follow in
    // each case that has spans. State 5 with zone 3 is planned when the product went below the
    // cool zone, and is empty otherwise.
    const Case cases[] = {
        {2, 2, false, {{"Time in cool zone", {1, 50}}, {"Time to cool to min.", {1, 25}}, {"Time to warm from min.", {25, 40}}}, true},
        {3, 3, true, {{"Time below cool zone", {1, 50}}, {"Time to cool to min.", {1, 25}}, {"Time to warm from min.", {25, 40}}}, false},
        {4, 1, true,
         {{"Time to cool", {1, 10}}, {"Time in cool zone", {10, 20}}, {"Time below cool zone", {20, 30}},
          {"Time in cool zone", {30, 50}}, {"Time to cool to min.", {1, 25}}, {"Time to warm from min.", {25, 40}}},
         true},
        {5, 2, false,
         {{"Time in cool zone", {1, 40}}, {"Time warming", {40, 50}}, {"Time to cool to min.", {1, 25}},
          {"Time to warm from min.", {25, 40}}},
         true},
        {5, 3, true,
         {{"Time below cool zone", {1, 30}}, {"Time in cool zone", {30, 40}}, {"Time warming", {40, 50}},
          {"Time to cool to min.", {1, 25}}, {"Time to warm from min.", {25, 40}}},
         false},
        {1, 1, false, {}, false},  // never reached the cool zone: not in the table
        {5, 3, false, {}, false},
    };
    for (const Case& c : cases) {
        r.EndState = c.state;
        r.StartZone = c.zone;
        const TPIPPlan plan = ProductIntegrityPlan(r, c.below);
        // An assertion that stops the test, because the loop below indexes the plan's spans by the
        // expected count.
        ASSERT_EQ(plan.Spans.size(), c.spans.size()) << int(c.state) << int(c.zone);
        for (std::size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_EQ(plan.Spans[i].Label, c.spans[i].first) << int(c.state) << int(c.zone) << " span " << i;
            EXPECT_EQ(plan.Spans[i].From, c.spans[i].second.first);
            EXPECT_EQ(plan.Spans[i].To, c.spans[i].second.second);
        }
        EXPECT_EQ(plan.MeanLine, c.meanLine) << int(c.state) << int(c.zone);
    }
}

}  // namespace
}  // namespace kvw
