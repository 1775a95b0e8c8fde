/*
 * Checks which item on the graph answers when the pointer rests at a given pixel, and the lines
 * its hint shows. The fixture fills a real window with a two-channel trip, moves the start marker,
 * recalculates the statistics and refreshes the views, in that order. Each test turns a sample and
 * a value into pixels through the current view and passes them to BuildGraphHint by way of Hint.
 * Several items can lie under one pixel, so the points are chosen to keep other candidates away or
 * to set two against each other.
 */
#include "GraphTrip.h"

#include "datawindow/graph/GraphAnnotations.h"
#include "datawindow/graph/GraphComments.h"
#include "datawindow/graph/GraphHints.h"
#include "datawindow/graph/GraphPaintContext.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/Kwformat.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// A dual-temperature trip: the first channel warms slowly from 4 degrees, the second cools from
// -29.5 by half a degree a sample. Start marker at sample 10, the refrigeration index shown.
double First(int sample)
{
    return 4.0 + 0.02 * sample;
}

double Second(int sample)
{
    return -30.0 + 0.5 * sample;
}

class GraphHintsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlobalSettings().StatisticsDisplay.ShowRIStatistics = true;
        GlobalSettings().View.ShowMean = true;
        test::ShowTrip(window, 60, 2, 5, {{1, 1, First}, {3, 1, Second, 20, -40}});
        window.DataSet().StartSample = 10;
        // The marker has to be set before this call, because the refrigeration index is expected
        // to begin at sample 10 and the range's mean to differ from that of all samples.
        CalculateAllStatistics(window);
        window.RefreshChildViews();
    }
    TGraphView View() { return GraphViewOf(window.DataSet()); }
    int X(std::int32_t sample) { return View().XAtTime(window.DataSet().SampleTime(sample)); }
    // Builds the pointer from the pixel, the sample nearest to its time and a comment index, where
    // -1 means no comment, then splits the hint into lines. An empty hint comes back as a list
    // with one empty string, not as an empty list.
    QStringList Hint(int x, int y, int comment = -1, TGraphHintOptions options = {})
    {
        const TKV6LoggerDataSet& d = window.DataSet();
        const TGraphPointer pointer{x, y, d.NearestSampleAtTime(View().TimeAtX(x)), comment};
        return BuildGraphHint(d, CurrentGraphSettings(), options, window.GetChildDisplayedParameter(), pointer)
            .split(QLatin1Char('\r'));
    }

    // Declared before the window, so it is constructed first and destroyed last and spans the
    // window's whole life.
    test::GraphSettingsScope settings;
    TKV6MDIChildDataForm window;
};

TEST_F(GraphHintsWindow, AllSamplesMeanOfTheSecondChannelCoversTheWholeRecord)
{
    const TKV6LoggerDataSet& d = window.DataSet();
    ASSERT_EQ(window.GetChildDisplayedParameter(), 5);
    const double mean = d.Channel(3).Statistics.at(ChannelStatistics::AllSamples).Mean;
    // The second channel rises evenly from -29.5 at sample 1 to 0 at sample 60, so its mean is
    // (-29.5 + 0) / 2 = -14.75.
    ASSERT_NEAR(mean, -14.75, 1e-9);
    // Before the start marker, so the range's own mean does not answer first.
    const QStringList hint = Hint(X(5), View().YAtValue(mean));
    ASSERT_GE(hint.size(), 5) << hint.join(u'|').toStdString();
    EXPECT_EQ(hint[0], d.ChannelCaption(3));
    EXPECT_EQ(hint[1], QStringLiteral("Mean temperature of all samples"));
    EXPECT_EQ(hint[2], QStringLiteral("Mean = ") + DisplayTemperature3WithUnit(-14.75));
    EXPECT_EQ(hint[3], QStringLiteral("Samples = 60"));
    EXPECT_EQ(hint[4], QStringLiteral("Duration = ") + d.SampleRangeDurationText(1, 60));
    // Shows that the duration check above can tell the two ranges apart: a hint that counted from
    // the start marker would give another text.
    EXPECT_NE(d.SampleRangeDurationText(1, 60), d.SampleRangeDurationText(10, 60));
}

TEST_F(GraphHintsWindow, FirstRefrigerationIndexSampleIsTheStartSample)
{
    const TKV6LoggerDataSet& d = window.DataSet();
    const TRIStatisticsRecord& ri = d.Channel(1).ColdChain.RIStatistics;
    ASSERT_FALSE(ri.RIValues.empty());
    // The index is drawn on an axis of its own, scaled between the chart's minimum and maximum, so
    // its height can't be taken from YAtValue as a temperature's can.
    const int y = RIAxisY(ri.RIValues[0], ri.RIChartMaximum, ri.RIChartMinimum, View().Height);
    ASSERT_GT(std::abs(y - View().YAtValue(First(10))), 10) << "the trace would answer first";
    const QStringList hint = Hint(X(10), y);
    ASSERT_GE(hint.size(), 7) << hint.join(u'|').toStdString();
    EXPECT_EQ(hint[0], d.ChannelCaption(1));
    EXPECT_TRUE(hint[1].startsWith(QStringLiteral("RI value at this sample = ")));
    // Index values are numbered from the start sample, so the first is 1 while the same hint names
    // logger sample 10 further down.
    EXPECT_EQ(hint[2], QStringLiteral("RI Sample = 1"));
    EXPECT_EQ(hint[4], d.ChannelCaption(1) + QStringLiteral(" = ") + DisplayTemperatureWithUnit(First(10)));
    EXPECT_EQ(hint[5], QStringLiteral("Sample = 10"));
}

TEST_F(GraphHintsWindow, LimitLinesTraceAndAxis)
{
    // At sample 30 the traces read 4.6 and -15, so neither is near the limit line at 8.
    const TKV6LoggerDataSet& d = window.DataSet();
    // A limit line needs no caption line.
    EXPECT_EQ(Hint(X(30), View().YAtValue(8)).first(),
              d.ChannelCaption(1) + QStringLiteral(" display upper limit = ") + DisplayTemperatureWithUnit(8));
    // On the trace: the sample under the pointer.
    const QStringList trace = Hint(X(40), View().YAtValue(Second(40)));
    // Second(40) is -10 and First(40) is 4.8, so the pointer rests on the second trace, well away
    // from the first.
    ASSERT_GE(trace.size(), 4) << trace.join(u'|').toStdString();
    EXPECT_EQ(trace[0], d.ChannelCaption(3));
    EXPECT_EQ(trace[1], QStringLiteral("Temperature = ") + DisplayTemperatureWithUnit(Second(40)));
    EXPECT_EQ(trace[2], QStringLiteral("Sample = 40"));
    // At the left edge, away from everything else, the axis.
    EXPECT_EQ(Hint(4, View().YAtValue(-5)).first(), QStringLiteral("Both temperature channel values in ") +
                                                          TemperatureUnitText());
}

TEST_F(GraphHintsWindow, WithHintingOffOnlyCommentsAnswer)
{
    TKV6LoggerDataSet& d = window.DataSet();
    // The comment sits exactly on the trace at sample 40, so one pointer position can be answered
    // by either, and the options decide which.
    TKV6CommentEntry entry = NewCommentEntry(d.SampleTime(40), Second(40), QStringLiteral("ann"), QStringLiteral("ann"), 45000);
    entry.Title = QStringLiteral("Door");
    d.Comments.push_back(entry);
    d.ShowGraphComments = true;
    const int x = X(40), y = View().YAtValue(Second(40));
    // The first flag turns on hints for the graph itself, the second those for comments.
    const TGraphHintOptions commentsOnly{false, true};
    EXPECT_EQ(Hint(x, y, 0, commentsOnly).first(), QStringLiteral("\"Door\""));
    EXPECT_EQ(Hint(x, y, -1, commentsOnly), QStringList{QString()});
    // Comment hints off: the trace answers even over a comment.
    EXPECT_EQ(Hint(x, y, 0, {true, false})[2], QStringLiteral("Sample = 40"));
    // Hidden comments give no hint.
    d.ShowGraphComments = false;
    // The comment's index is still passed in, so it is the data set's flag that silences it; with
    // graph hints off, the trace doesn't step in.
    EXPECT_EQ(Hint(x, y, 0, commentsOnly), QStringList{QString()});
}

}  // namespace
}  // namespace kvw
