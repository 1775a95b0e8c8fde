/*
 * Checks the rules for choosing the displayed parameter as plain functions, and then the data
 * window itself: its tabs, scale limits, zoom, painting and keys. Tests that need samples load a
 * fixture file through the same function that opens local files, while the others make an empty
 * window on the stack. Keys are sent as real events, so they pass through the window's own event
 * handling. Results are read back from the window's getters and its data set.
 */
#include "DataWindowTestScope.h"

#include "datawindow/KV6MDIChildSelection.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "datawindow/graph/GraphPaintContext.h"
#include "datawindow/graph/GraphPainters.h"
#include "datawindow/graph/GraphPictures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace kvw {
namespace {

TEST(ChildSelection, DisplayedParameterFollowsLoggingMode)
{
    struct Case {
        std::uint8_t mode;
        std::uint8_t selection;
        std::uint8_t shown;
    };
    // Modes 1, 2 and 4 show their own number whatever is selected. Mode 3 honours a selection of 2
    // but turns 4 into 3, and mode 5 honours 4 and 1 but turns 2 into 5. With mode 0 the selection
    // passes through unchanged.
    const Case cases[] = {{1, 3, 1}, {2, 1, 2}, {4, 1, 4}, {3, 4, 3}, {3, 2, 2}, {5, 2, 5},
                          {5, 4, 4}, {5, 1, 1}, {0, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ChildDisplayedParameter(c.mode, c.selection), c.shown) << int(c.mode) << "/" << int(c.selection);
    // A value out of range becomes 1 and not the nearest bound: 9 gives 1, not 5.
    for (int s : {0, 9, -1})
        EXPECT_EQ(ClampParameterSelection(s), 1);
    EXPECT_EQ(ClampParameterSelection(5), 5);
}

TEST(ChildSelection, KeypadPlusCyclesAllowedSelections)
{
    struct Case {
        std::uint8_t loggerType;
        std::vector<int> cycle;
    };
    // Each list ends where it began, so the step back to the start is tested too. Logger type 0
    // has nothing to switch to and stays at 1.
    const Case cases[] = {{1, {1, 2, 3, 1}}, {2, {1, 4, 5, 1}}, {0, {1, 1}}};
    for (const Case& c : cases)
        for (std::size_t i = 0; i + 1 < c.cycle.size(); ++i)
            EXPECT_EQ(NextAllowedParameterSelection(c.loggerType, static_cast<std::uint8_t>(c.cycle[i])), c.cycle[i + 1])
                << int(c.loggerType);
}

class DataWindow : public ::testing::Test {
protected:
    // The result may be null when loading fails, so callers assert on it before using the window.
    static TKV6MDIChildDataForm* OpenFixture()
    {
        return LoadKelvanorixLocalDataFileIntoNewChild(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")));
    }
    // As a fixture member it is made before the test body and destroyed after it, so a window on
    // the stack of a test ends while the scope still exists.
    test::DataWindowTestScope scope_;
};

TEST_F(DataWindow, NewWindowIsEmptyOnTheSummaryTab)
{
    TKV6MDIChildDataForm window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("-- none --"));
    EXPECT_EQ(window.GetChildActiveTab(), ChildTab::Summary);
    EXPECT_FALSE(window.DataSaved());
    EXPECT_EQ(window.GetChildGraphParameterSelection(), 0);
    window.SetChildActiveTab(ChildTab::Values);
    EXPECT_EQ(window.GetChildActiveTab(), ChildTab::Values);
    // There is no tab 7; the request is ignored and the Values tab stays active.
    window.SetChildActiveTab(7);
    EXPECT_EQ(window.GetChildActiveTab(), ChildTab::Values);
}

TEST_F(DataWindow, ScaleLimitsAndMarkers)
{
    TKV6MDIChildDataForm window;
    // Requests beyond the limits are moved to the limit: 1 pixel per day is raised to 1024 / 365,
    // about 2.8, and 1e7 is lowered to 1474560. One pixel per logged value is likewise raised to
    // 1.536.
    window.SetChildGraphPixelsPerDay(1);
    EXPECT_DOUBLE_EQ(window.DataSet().GraphPixelsPerDay, 1024.0 / 365.0);
    window.SetChildGraphPixelsPerDay(1e7);
    EXPECT_DOUBLE_EQ(window.DataSet().GraphPixelsPerDay, 1474560.0);
    window.SetChildGraphPixelsPerLoggedValue(1);
    EXPECT_DOUBLE_EQ(window.DataSet().GraphPixelsPerLoggedValue, 1.536);

    window.SetChildStartAndEndSamples(5, 9);
    EXPECT_EQ(window.DataSet().StartSample, 0); // no samples: both markers stay 0
    EXPECT_EQ(window.DataSet().EndSample, 0);
}

TEST_F(DataWindow, ZoomOfDegenerateRecordsAndClampedPixels)
{
    TKV6MDIChildDataForm window;
    window.resize(983, 609);
    window.show();
    struct Case {
        double top;
        double bottom;
        double end;
        double start;
        double timeSpan;
        double valueSpan;
    };
    // The first row has no extent in time or value. The zoom then works with a span of one minute
    // (1/1440 day) and 0.1 units, since a span of 0 would mean dividing by zero. The second row is
    // an ordinary range of one day and ten units.
    const Case cases[] = {{5, 5, 45000.5, 45000.5, 1.0 / 1440, 0.1}, {10, 0, 45001, 45000, 1.0, 10.0}};
    // The samples keep clear of the value labels, the time labels and the flags.
    const TZoomBorders b = GraphDataBorders(CurrentGraphSettings().AxisFont, window.GetChildDisplayedParameter());
    EXPECT_GT(b.Left, 40);
    EXPECT_GT(b.Bottom, 30);
    EXPECT_GE(b.Top, GraphFlagPicture(5).height());
    for (const Case& c : cases) {
        window.ZoomChildGraphToRange(c.top, c.bottom, c.end, c.start);
        const TKV6LoggerDataSet& d = window.DataSet();
        ASSERT_GT(d.GraphWidthPixels, 21);
        // The start lies on pixel Left and the end on pixel width - Right - 1, so the time span
        // covers width - Left - Right - 1 pixels. The height is used without such a 1.
        EXPECT_DOUBLE_EQ(d.GraphPixelsPerDay, (d.GraphWidthPixels - b.Left - b.Right - 1) / c.timeSpan);
        EXPECT_DOUBLE_EQ(d.GraphPixelsPerLoggedValue, (d.GraphHeightPixels - b.Top - b.Bottom) / c.valueSpan);
        EXPECT_EQ(window.GetGraphXAtLDSDateTime(c.start), b.Left);
    }
    struct Pixel {
        double time;
        int x;
    };
    // The last zoom shows day 45000 to 45001, so both times lie far outside the graph and their
    // pixels stop at -32768 and 32768. In the vertical checks below the signs turn round, because
    // y grows downwards: a very low value gives the large positive pixel.
    const Pixel pixels[] = {{44000, -32768}, {48000, 32768}};
    for (const Pixel& p : pixels)
        EXPECT_EQ(window.GetGraphXAtLDSDateTime(p.time), p.x);
    EXPECT_EQ(window.GetGraphYAtLoggedValue(-1e9), 32768);
    EXPECT_EQ(window.GetGraphYAtLoggedValue(1e9), -32768);
}

TEST_F(DataWindow, LoadsFixtureAndEveryTabPaints)
{
    TKV6MDIChildDataForm* opened = OpenFixture();
    ASSERT_NE(opened, nullptr);
    TKV6MDIChildDataForm& window = *opened;
    window.resize(983, 609);
    EXPECT_TRUE(window.DataSaved());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("File fixture-plain.kvx"));
    ASSERT_GT(window.DataSet().SamplesLogged, 0);
    EXPECT_GE(window.DataSet().StartSample, 1);
    EXPECT_LE(window.DataSet().EndSample, window.DataSet().SamplesLogged);
    window.show();

    for (int tab : {ChildTab::Summary, ChildTab::Graph, ChildTab::Statistics, ChildTab::Values}) {
        window.SetChildActiveTab(tab);
        QWidget* page = window.ChildTabPage(tab);
        ASSERT_NE(page, nullptr);
        const QImage image = page->grab().toImage();
        ASSERT_FALSE(image.isNull()) << tab;
        std::set<QRgb> colours;
        // Every third pixel in both directions is enough to tell painted text from an empty page
        // and keeps the count quick.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        // The graph is a cream placeholder; text tabs must show more than their background.
        EXPECT_GE(colours.size(), tab == ChildTab::Graph ? 1U : 3U) << "tab " << tab;
    }
}

TEST_F(DataWindow, KeypadPlusAndValuesPaging)
{
    TKV6MDIChildDataForm* opened = OpenFixture();
    ASSERT_NE(opened, nullptr);
    TKV6MDIChildDataForm& window = *opened;
    window.resize(983, 609);
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and the window has reacted when press returns.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&window, &event);
    };
    // Sets type and mode by hand, so the order 2, 3, 1 does not depend on the logger that wrote
    // the fixture. Mode 3 is one in which these selections can be shown.
    window.DataSet().LoggerType = 1;
    window.DataSet().LoggingMode = 3;
    window.SetChildGraphParameterSelection(1);
    for (int expected : {2, 3, 1}) {
        press(Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(window.GetChildGraphParameterSelection(), expected);
    }
    press(Qt::Key_Plus, Qt::NoModifier); // the main keyboard's "+" is not the switch
    EXPECT_EQ(window.GetChildGraphParameterSelection(), 1);

    const std::int32_t samples = window.DataSet().SamplesLogged;
    // Moving down by one must reach sample 2, so the fixture needs at least two samples.
    ASSERT_GE(samples, 2);
    window.SetChildActiveTab(ChildTab::Values);
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(window.ValuesFirstSample(), 2);
    press(Qt::Key_PageDown, Qt::NoModifier);
    press(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_LE(window.ValuesFirstSample(), samples);
    // One step and two pages went down, so three pages up are enough to come back; the view must
    // then stop at sample 1 and not run below it.
    press(Qt::Key_PageUp, Qt::NoModifier);
    press(Qt::Key_PageUp, Qt::NoModifier);
    press(Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_EQ(window.ValuesFirstSample(), 1);
}

}  // namespace
}  // namespace kvw
