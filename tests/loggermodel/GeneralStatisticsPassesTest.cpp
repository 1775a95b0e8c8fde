/*
 * Checks which statistics records a calculation fills, over which samples, and in what order the
 * passes run. Each test fills a fake window with values that reveal their channel and sample
 * number, moves markers, view or selection, runs the passes and reads the records back from the
 * data set. A record's Status tells the outcome: 0 once it is calculated, 1 while it is not. The
 * cold-chain steps are a global table, which one test replaces for its own duration and then puts
 * back.
 */
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <gtest/gtest.h>

#include <string>

namespace kvw {
namespace {

class FakeDataWindow : public IDataWindowView {
public:
    TKV6LoggerDataSet& DataSet() override { return dataSet; }
    std::uint8_t GetChildGraphParameterSelection() const override { return selection; }
    // Answers from the same field as the selection, so a test here cannot set the two apart.
    std::uint8_t GetChildDisplayedParameter() const override { return selection; }
    int GetChildActiveTab() const override { return ChildTab::Statistics; }
    void NormaliseChildMarkers() override { NormaliseDataSetMarkers(dataSet); }

    TKV6LoggerDataSet dataSet;
    std::uint8_t selection = GraphParameterSelection::Temperature;
};

// Three channels of ten samples each; markers on samples 2..4, the view shows samples 3..6.
void FillWindow(FakeDataWindow& window)
{
    TKV6LoggerDataSet& ds = window.dataSet;
    ds.SamplesLogged = 10;
    ds.LDSDateOfFirstSample = 100.0;
    // A power of two has an exact binary value, so the sample times and the left edge below carry
    // no rounding error that could move a sample across the edge of the view.
    ds.SamplePeriod = 1.0 / 1024;
    // Two periods after the first sample is sample 3. At 1024 pixels a day one sample takes one
    // pixel, so a width of 3 pixels ends at sample 6.
    ds.GraphLDSDateTimeAtLeft = 100.0 + 2.0 / 1024;
    ds.GraphPixelsPerDay = 1024.0;
    ds.GraphWidthPixels = 3;
    ds.StartSample = 2;
    ds.EndSample = 4;
    for (int c = 1; c <= 3; ++c) {
        TKV6LoggerChannel& channel = ds.Channel(c);
        for (int i = 1; i <= 10; ++i)
            channel.Samples.push_back(c * 100.0 + i);
        // The limits lie halfway between samples, so no value equals a limit: samples 1 and 2 fall
        // below, 9 and 10 above.
        channel.DisplayLowerLimit = c * 100.0 + 2.5;
        channel.DisplayUpperLimit = c * 100.0 + 8.5;
    }
}

TEST(GeneralStatisticsPasses, ViewSelectionChoosesTheChannels)
{
    struct Case { std::uint8_t selection; bool ch1, ch2, ch3; };
    // The values 0 and 6 select no channel, so every record must keep the Status of 1 it started
    // with.
    const Case cases[] = {{1, true, false, false}, {2, false, true, false}, {3, true, true, false},
                          {4, false, false, true}, {5, true, false, true},  {0, false, false, false},
                          {6, false, false, false}};
    for (const Case& c : cases) {
        FakeDataWindow window;
        FillWindow(window);
        window.selection = c.selection;
        CalculateAllStatistics(window);
        const bool expected[] = {c.ch1, c.ch2, c.ch3};
        for (int channel = 1; channel <= 3; ++channel)
            for (const TStatisticsRecord2& record : window.dataSet.Channel(channel).Statistics)
                EXPECT_EQ(record.Status, expected[channel - 1] ? 0 : 1)
                    << "selection " << int(c.selection) << " channel " << channel;
        EXPECT_EQ(window.dataSet.Channel(4).Statistics[0].Status, 1);
    }
}

TEST(GeneralStatisticsPasses, ChannelsNotShownKeepTheirRecords)
{
    FakeDataWindow window;
    FillWindow(window);
    // A reference into the data set, so the check after the calculation sees any overwriting. Had
    // channel 3 been calculated, its mean would be 305.5 and not 42.
    TStatisticsRecord2& kept = window.dataSet.Channel(3).Statistics[ChannelStatistics::AllSamples];
    kept.Status = 0;
    kept.Mean = 42.0;
    window.selection = GraphParameterSelection::TemperatureHumidity;
    CalculateAllStatistics(window);
    EXPECT_EQ(kept.Mean, 42.0);
    // The mean of 201 to 210 shows that the calculation did run for a selected channel.
    EXPECT_EQ(window.dataSet.Channel(2).Statistics[ChannelStatistics::AllSamples].Mean, 205.5);
}

TEST(GeneralStatisticsPasses, AllMarkedAndGraphRanges)
{
    FakeDataWindow window;
    FillWindow(window);
    window.selection = GraphParameterSelection::BothTemperatures;
    CalculateAllStatistics(window);
    for (int c : {1, 3}) {
        const auto& stats = window.dataSet.Channel(c).Statistics;
        const double base = c * 100.0;
        const TStatisticsRecord2& all = stats[ChannelStatistics::AllSamples];
        EXPECT_EQ(all.FirstIndex, 0);
        EXPECT_EQ(all.LastIndex, 9);
        EXPECT_EQ(all.Count, 10);
        EXPECT_DOUBLE_EQ(all.Mean, base + 5.5);
        EXPECT_EQ(all.CountBelow, 2);  // limits are the display limits
        EXPECT_EQ(all.CountAbove, 2);
        EXPECT_DOUBLE_EQ(all.UpperLimit, base + 8.5);

        const TStatisticsRecord2& marked = stats[ChannelStatistics::StartToEnd];
        EXPECT_EQ(marked.FirstIndex, 1);
        // Records count samples from 0 and markers from 1, so markers 2 and 4 become indexes 1 and
        // 3.
        EXPECT_EQ(marked.LastIndex, 3);
        EXPECT_DOUBLE_EQ(marked.Mean, base + 3.0);
        // These two return sample numbers counted from 1, like the markers. The values rise
        // steadily, so the extremes lie at the markers themselves.
        EXPECT_EQ(window.dataSet.MaximumSampleInRange(c), 4);
        EXPECT_EQ(window.dataSet.MinimumSampleInRange(c), 2);

        const TStatisticsRecord2& graph = stats[ChannelStatistics::GraphRange];
        EXPECT_EQ(graph.FirstIndex, 2);  // samples 3..6 are visible
        EXPECT_EQ(graph.LastIndex, 5);
        EXPECT_DOUBLE_EQ(graph.Mean, base + 4.5);
    }
}

TEST(GeneralStatisticsPasses, ReversedMarkersAndEmptyChannelsStayUncalculated)
{
    FakeDataWindow window;
    FillWindow(window);
    window.dataSet.StartSample = 5;
    window.dataSet.EndSample = 2;
    // Only the values go; SamplesLogged stays 10, so the channel is shorter than the trip claims.
    window.dataSet.Channel(1).Samples.clear();
    window.selection = GraphParameterSelection::TemperatureHumidity;
    CalculateAllStatistics(window);
    EXPECT_EQ(window.dataSet.Channel(1).Statistics[ChannelStatistics::AllSamples].Status, 1);
    EXPECT_EQ(window.dataSet.Channel(1).Statistics[ChannelStatistics::AllSamples].Count, 0);
    EXPECT_EQ(window.dataSet.Channel(2).Statistics[ChannelStatistics::StartToEnd].Status, 1);
    // Reversed markers spoil only the marked range: the same channel still gets its record over
    // all samples.
    EXPECT_EQ(window.dataSet.Channel(2).Statistics[ChannelStatistics::AllSamples].Status, 0);

    // The widest range the markers can express: its length does not fit in 32 bits. The record is
    // expected to stay uncalculated rather than be cut down to the trip's ten samples.
    window.dataSet.StartSample = std::numeric_limits<std::int32_t>::min();
    window.dataSet.EndSample = std::numeric_limits<std::int32_t>::max();
    CalculateGeneralStatisticsStartToEnd(window);
    EXPECT_EQ(window.dataSet.Channel(2).Statistics[ChannelStatistics::StartToEnd].Status, 1);
}

// The whole pass copies a record whose range is that of the all-samples record: every record must
// be what its own pass gives, whichever ranges coincide.
TEST(GeneralStatisticsPasses, WholePassEqualsThePassesOneByOne)
{
    struct Case {
        const char* name;
        std::int32_t start, end;
        std::int32_t graphWidth;  // pixels of one sample each, from sample 3 on
        // With -1 the view starts one sample before the trip, and 12 pixels carry it past the
        // tenth sample, so it covers all of them. With 2 and a width of 3 it shows samples 3 to 6.
        double graphLeft;         // samples from the first
    };
    const Case cases[] = {
        {"markers and graph over all samples", 1, 10, 12, -1},
        {"markers over all, graph on a part", 1, 10, 3, 2},
        {"markers on a part, graph over all", 2, 4, 12, -1},
        {"markers and graph on parts", 2, 4, 3, 2},
    };
    for (const Case& c : cases) {
        FakeDataWindow whole;
        FillWindow(whole);
        whole.selection = GraphParameterSelection::TemperatureHumidity;
        whole.dataSet.StartSample = c.start;
        whole.dataSet.EndSample = c.end;
        whole.dataSet.GraphWidthPixels = c.graphWidth;
        whole.dataSet.GraphLDSDateTimeAtLeft = 100.0 + c.graphLeft / 1024;
        // Index 4 is sample 5, which lies inside the view of samples 3 to 6 but outside markers 2
        // to 4, so a record copied from the wrong range would show a different minimum and mean.
        whole.dataSet.Channel(2).Samples[4] = -1e6;  // something for the extremes and the limits
        // Copied after the set-up and before any calculation, so both windows start from the same
        // data and empty records.
        FakeDataWindow apart = whole;
        CalculateAllStatistics(whole);
        CalculateGeneralStatisticsAllSamples(apart);
        CalculateGeneralStatisticsStartToEnd(apart);
        CalculateGeneralStatisticsGraphRange(apart);
        for (int channel : {1, 2})
            for (std::size_t which : {ChannelStatistics::AllSamples, ChannelStatistics::StartToEnd,
                                      ChannelStatistics::GraphRange})
                EXPECT_EQ(whole.dataSet.Channel(channel).Statistics[which],
                          apart.dataSet.Channel(channel).Statistics[which])
                    << c.name << ", channel " << channel << ", record " << which;
    }
}

// Kept outside the test because the step lambdas capture nothing; the static note below is within
// their reach for the same reason.
std::string gSteps;

TEST(GeneralStatisticsPasses, SpecialStatisticsRunBetweenTheMarkedAndGraphPasses)
{
    // A copy, since ColdChainStatisticsSteps hands out the shared table itself. The checks below
    // do not end the test when they fail, so the last line still restores it.
    const TColdChainStatisticsSteps saved = ColdChainStatisticsSteps();
    // Each step notes its letter and whether the passes around it have run for channel 1.
    static auto note = [](IDataWindowView& window, char letter) {
        const auto& stats = window.DataSet().Channel(1).Statistics;
        gSteps += letter;
        gSteps += stats[ChannelStatistics::StartToEnd].Status == 0 ? '+' : '-';
        gSteps += stats[ChannelStatistics::GraphRange].Status == 0 ? '+' : '-';
    };
    TColdChainStatisticsSteps& steps = ColdChainStatisticsSteps();
    steps.BCA = [](IDataWindowView& w) { note(w, 'B'); };
    steps.MKT = [](IDataWindowView& w) { note(w, 'M'); };
    steps.PHI = [](IDataWindowView& w) { note(w, 'P'); };
    steps.RI = [](IDataWindowView&) { throw std::runtime_error("no samples"); };  // recorded, not raised
    steps.ROC = [](IDataWindowView& w) { note(w, 'R'); };
    steps.TTV = nullptr;
    steps.ProductIntegrity = [](IDataWindowView& w) { note(w, 'I'); };

    FakeDataWindow window;
    FillWindow(window);
    gSteps.clear();
    EXPECT_NO_THROW(CalculateAllStatistics(window));
    EXPECT_EQ(gSteps, "B+-M+-P+-R+-I+-");
    EXPECT_EQ(window.dataSet.Channel(1).Statistics[ChannelStatistics::GraphRange].Status, 0);
    ColdChainStatisticsSteps() = saved;
}

// A channel holding more values than the trip's SamplesLogged is measured over the trip's samples,
// as the Summary, the graph and the Values page count them.
TEST(GeneralStatisticsPasses, AllSamplesStopAtSamplesLogged)
{
    FakeDataWindow window;
    FillWindow(window);
    // The channels still hold ten values each; only the trip's count shrinks. The end marker moves
    // along to stay within the trip.
    window.dataSet.SamplesLogged = 3;
    window.dataSet.EndSample = 3;
    CalculateAllStatistics(window);
    const TStatisticsRecord2& all = window.dataSet.Channel(1).Statistics[ChannelStatistics::AllSamples];
    EXPECT_EQ(all.Status, 0);
    EXPECT_EQ(all.LastIndex, 2);
    EXPECT_EQ(all.Count, 3);
    // Sample 3 of channel 1 is 103; a maximum of 110 would mean the values beyond the trip had
    // been read.
    EXPECT_DOUBLE_EQ(all.Maximum, 103.0);
}

}  // namespace
}  // namespace kvw
