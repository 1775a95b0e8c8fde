/*
 * Generates reports from made-up trips and checks the drawing commands recorded for them instead
 * of comparing pictures. Generate leaves its result in the global report state, where AllTexts and
 * CountShapes read it, so they must be called before the next report replaces it. Settings are
 * global too and have to be changed before generating, with Calculate() called again where
 * statistics depend on them. Positions and widths are millimetres on paper, with Y growing
 * downwards. The last test asks TraceLimitClass directly and needs no report.
 */
#include "reports/KV6ReportGeneration.h"
#include "support/TestSupport.h"
#include "reports/KV6ReportGraphMarks.h"

#include "ReportTestSupport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvw {
namespace {

using test::ReportSettingsScope;
using test::ReportTripWindow;

// Takes the graph range from the window anew on each call, so changes to its data or zoom must be
// made beforehand.
bool Generate(ReportTripWindow& window, std::uint8_t code)
{
    const TReportGraphRange r = GetReportGraphRange(window);
    return GenerateFinalPrintImage(window.dataSet, code, ReportSampleRangeSetting(), r.Start, r.End, r.Top, r.Bottom);
}

// Returns one entry for each text drawn. On this list contains() matches a whole entry, while
// filter() also finds a part of one; the tests rely on the difference, for example to find a flag
// labelled exactly "1".
QStringList AllTexts()
{
    QStringList texts;
    for (int p = 0; p < GetReportPageCount(); ++p)
        texts += ReportState().Stream.PageTexts(p);
    return texts;
}

int CountShapes(const std::function<bool(const TReportCommand&)>& match)
{
    int n = 0;
    const TReportStream& s = ReportState().Stream;
    for (int p = 0; p < s.PageCount(); ++p)
        for (const TReportCommand& c : s.Page(p).Commands)
            n += match(c) ? 1 : 0;
    return n;
}

// A white disc with a grey outline, 1.2 mm wide. Colour and width together tell it from other
// ellipses, such as the 0.2 mm dots of a dense trace. The width is a difference of two
// coordinates, hence the tolerance.
bool IsRing(const TReportCommand& c)
{
    return c.Shape == TReportShape::Ellipse && c.Filled && c.Fill == qRgb(255, 255, 255) &&
           c.Colour == qRgb(128, 128, 128) && std::fabs(c.X2 - c.X1 - 1.2) < 1e-6;
}

TEST(ReportGraphPage, LoggerWithoutSamplesGetsTheNoticeInsteadOfAGraph)
{
    ReportSettingsScope scope;
    ReportTripWindow window(0);
    window.dataSet.DataSource = KV6DataSetSource::Kernel;
    ASSERT_TRUE(Generate(window, 3));
    // The notice may be drawn as several texts, so they are joined and the white space evened out
    // before searching for the sentence.
    const QString text = AllTexts().join(u' ').simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Graph")));
    EXPECT_TRUE(text.contains(QStringLiteral("you must read the samples first.")));
    EXPECT_TRUE(text.contains(QStringLiteral("File/Read Logger")));
    EXPECT_FALSE(AllTexts().contains(QStringLiteral("Time")));
}

// A damaged file may carry any first-sample date: the graph's time grid must not overflow on it.
TEST(ReportGraphPage, OutOfRangeFirstSampleDatesPrint)
{
    ReportSettingsScope scope;
    scope.GraphOnly();
    // Dates are counted in days. 1e20 is beyond a 64-bit integer, and 1e308 becomes infinite when
    // multiplied by the 86400 seconds of a day.
    for (const double first : {1e20, 1e308, -1e308, -1e20}) {
        SCOPED_TRACE(first);
        ReportTripWindow window(30);
        window.dataSet.LDSDateOfFirstSample = first;
        // Worked out from the new first date, so it must follow the line above. Near 1e20
        // neighbouring doubles lie 16384 apart, so adding minutes changes nothing and the graph
        // may get a time span of zero.
        window.dataSet.LDSDateOfLastSample = window.dataSet.SampleTime(30);
        window.ZoomToAll();
        window.Calculate();
        EXPECT_TRUE(Generate(window, 1));
    }
}

TEST(ReportGraphPage, SampleRingsOnlyBelowFiftyVisibleSamples)
{
    ReportSettingsScope scope;
    scope.GraphOnly();
    scope.Printing().SampleRange = 0;
    for (const int samples : {30, 49, 50, 200}) {
        ReportTripWindow window(samples);
        ASSERT_TRUE(Generate(window, 1));
        const int rings = CountShapes(IsRing);
        // The limit lies between 49 and 50. Below it up to three samples may go without a ring: 30
        // samples need at least 27 rings, 49 need 46.
        if (samples < 50)
            EXPECT_GE(rings, samples - 3) << samples;
        else
            EXPECT_EQ(rings, 0) << samples;
    }
}

TEST(ReportGraphPage, ExcursionBetweenPrintedPointsIsKept)
{
    // 20000 samples on about 150 mm: many samples share each 0.1 mm column; the one-sample spike to
    // 12 °C must still reach its height, and the trace's cost follows the columns.
    ReportSettingsScope scope;
    scope.GraphOnly();
    scope.Printing().SampleRange = 0;
    ReportTripWindow window(20000);
    window.displayed = 1;
    ASSERT_TRUE(Generate(window, 1));
    QRectF plot;
    // Starts far below the page, because the highest point of the trace is the one with the
    // smallest Y.
    double highest = 1e9;
    int traceLines = 0;
    for (const TReportCommand& c : ReportState().Stream.Page(0).Commands) {
        // The plot's frame is recognised as the black rectangle without a fill; the expected
        // height of the spike is measured from it.
        if (c.Shape == TReportShape::Rectangle && !c.Filled && c.Colour == qRgb(0, 0, 0))
            plot = QRectF(QPointF(c.X1, c.Y1), QPointF(c.X2, c.Y2));
        if (c.Shape == TReportShape::Line && std::fabs(c.PenWidth - 0.2f) < 1e-6) {
            highest = std::min({highest, c.Y1, c.Y2});
            ++traceLines;
        }
        // Points closer than the pen's width are joined by the round caps alone.
        if (c.Shape == TReportShape::Ellipse && c.Filled && std::fabs(c.X2 - c.X1 - 0.2) < 1e-6) {
            highest = std::min(highest, (c.Y1 + c.Y2) / 2);
            ++traceLines;
        }
    }
    RenderStreamPageToImage(1, 150).save(kvw::test::ArtefactPath(QStringLiteral("reports/dense-trace.png")));
    ASSERT_GT(plot.height(), 50);
    // Allows four shapes for each 0.1 mm column: a plot 150 mm wide has 1500 columns and so fewer
    // than 6000 shapes, far less than one for each of the 20000 samples.
    EXPECT_LT(traceLines, 4 * plot.width() / 0.1);
    // The axis starts at 12.25, a margin of 0.25 above the spike, and spans 10.5. The spike
    // therefore lies 0.25 / 10.5, about 2.4 percent of the plot's height, below the top edge.
    const double spikeY = plot.top() + (12.25 - 12) / 10.5 * plot.height();
    EXPECT_NEAR(highest, spikeY, 0.01);
}

TEST(ReportGraphPage, MKTAboveTheVisibleRangeShowsOnlyItsLabel)
{
    ReportSettingsScope scope;
    scope.GraphOnly();
    GlobalSettings().StatisticsDisplay.ShowMKTStatistics = true;
    ReportTripWindow window;
    const TReportGraphRange r = GetReportGraphRange(window);
    // The full time range, but only the values from 1.0 to 2.5, which puts the MKT above the plot.
    // The label must still appear once, with the note. The second report uses the window's own
    // range and must drop the note.
    ASSERT_TRUE(GenerateFinalPrintImage(window.dataSet, 1, 1, r.Start, r.End, 2.5, 1.0));
    const QStringList mkt = AllTexts().filter(QStringLiteral("MKT = "));
    ASSERT_EQ(mkt.size(), 1);
    EXPECT_TRUE(mkt.first().endsWith(QStringLiteral("(above visible plot)"))) << mkt.first().toStdString();
    ASSERT_TRUE(Generate(window, 1));
    const QStringList inside = AllTexts().filter(QStringLiteral("MKT = "));
    ASSERT_EQ(inside.size(), 1);
    EXPECT_FALSE(inside.first().contains(QStringLiteral("visible plot")));
}

TEST(ReportGraphPage, RateOfCoolingFlagReplacesTheMaximumFlag)
{
    ReportSettingsScope scope;
    scope.GraphOnly();
    ReportTripWindow window;
    window.displayed = 1;
    const auto northArrows = [] {
        return CountShapes([](const TReportCommand& c) {
            return c.Shape == TReportShape::Polygon && c.Fill == qRgb(255, 0, 0);
        });
    };
    ASSERT_TRUE(Generate(window, 1));
    const int withMaximum = northArrows();
    EXPECT_FALSE(AllTexts().contains(QStringLiteral("1")));
    GlobalSettings().StatisticsDisplay.ShowROCStatistics = true;
    // The statistics were worked out before the setting changed, so they have to be calculated
    // again before the next report.
    window.Calculate();
    ASSERT_TRUE(Generate(window, 1));
    // One red arrow fewer: the maximum flag is gone, and the flag labelled "1" stands in its
    // place.
    EXPECT_EQ(northArrows(), withMaximum - 1);
    EXPECT_TRUE(AllTexts().contains(QStringLiteral("1")));
}

TEST(ReportGraphPage, LongCommentTitleIsCutAndEndsInDots)
{
    ReportSettingsScope scope;
    scope.GraphOnly();
    ReportTripWindow window;
    // Eighty of the widest letters cannot fit. The title must be drawn once, cut to fewer than 60
    // characters with the dots included.
    window.dataSet.Comments.front().Title = QString(80, u'W');
    ASSERT_TRUE(Generate(window, 1));
    const QStringList cut = AllTexts().filter(QStringLiteral("WWW"));
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut.first().endsWith(QStringLiteral("..")));
    EXPECT_LT(cut.first().size(), 60);
    scope.Printing().GraphCommentsIndexOnly = true;
    ASSERT_TRUE(Generate(window, 1));
    EXPECT_TRUE(AllTexts().filter(QStringLiteral("WWW")).isEmpty());
}

TEST(ReportGraphPage, FullPageLandscapeGraphAloneTurnsTheWholeReport)
{
    ReportSettingsScope scope;
    PrintingSettings& p = scope.Printing();
    // With summary and statistics off the graph is the only page, so the page itself becomes
    // landscape, 297 mm wide like A4 on its side.
    p.Summary = false;
    p.Statistics = false;
    p.GraphFullPageLandscape = true;
    ReportTripWindow window;
    ASSERT_TRUE(Generate(window, 3));
    ASSERT_EQ(GetReportPageCount(), 1);
    EXPECT_TRUE(ReportState().Stream.Page(0).Landscape);
    EXPECT_DOUBLE_EQ(ReportState().Stream.Page(0).Size.width(), 297);
}

TEST(ReportGraphPage, TraceColourFollowsTimeTemperaturePeriodsOrLimits)
{
    ReportSettingsScope scope;
    ReportTripWindow window(40);
    TKV6LoggerDataSet& d = window.dataSet;
    // All samples get the same value, so the answer depends only on the limits in force. The
    // result 0 stands for inside and 1 for above.
    d.Channel(1).Samples.assign(40, 6.5);
    EXPECT_EQ(TraceLimitClass(d, 1, 5), 0);
    GlobalSettings().View.ShowLimits = false;
    d.Channel(1).Samples.assign(40, 9);
    EXPECT_EQ(TraceLimitClass(d, 1, 5), 0);
    GlobalSettings().View.ShowLimits = true;
    EXPECT_EQ(TraceLimitClass(d, 1, 5), 1);
    StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    // From here the limits of the periods replace the ordinary ones: sample 5 at 9 degrees was
    // above the limit before and is now inside.
    s.ShowTTVStatistics = true;
    s.TTVDuration = 10; // minutes: periods of ten samples
    s.TTVMultiplier = 0;
    s.TTVUpper.fill(10);
    s.TTVLower.fill(8);
    // Lowers the upper limit of the second period only. Sample 5 falls in the first ten samples
    // and sample 15 in the second ten, so the same 9 degrees gives two different answers.
    s.TTVUpper[1] = 5;
    window.Calculate();
    EXPECT_EQ(TraceLimitClass(d, 1, 5), 0);  // period 1: 8..10
    EXPECT_EQ(TraceLimitClass(d, 1, 15), 1); // period 2: above 5
    d.Channel(1).ColdChain.TTVStatistics.SamplesPerPeriod = 0;
    EXPECT_EQ(TraceLimitClass(d, 1, 15), 0); // no periods: inside, not a division by zero
}

} // namespace
} // namespace kvw
