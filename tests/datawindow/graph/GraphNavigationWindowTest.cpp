/*
 * Drives a real data window with synthetic keys, mouse moves, wheel turns and scroll bar actions,
 * and checks where the view and the cursor end up. The shared fixture loads a ten-day ramp of
 * samples, sends its events straight to the graph image and reads the view back from the data set
 * after each action. Expected positions are worked out from a view snapshot taken before the
 * action, so the order of snapshot, event and check matters. Separate tests without the fixture
 * build their own window, for channels with missing readings and for a window with no data.
 */
#include "GraphTrip.h"

#include "datawindow/KV6ViewCommands.h"
#include "foundation/ScriptedPresenter.h"

#include <QScrollBar>
#include <QTest>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvw {
namespace {

// Rises steadily, so the extremes are the end samples: Ramp(1) = 0.01 and Ramp(1441) = 14.41. The
// scroll range check below relies on this.
double Ramp(int sample)
{
    return 0.01 * sample;
}

// Ten days of ten-minute samples shown in a real data window, driven like a user would.
class GraphNavigationWindow : public ::testing::Test {
protected:
    // 1441 samples have 1440 gaps of ten minutes between them, which is 14400 minutes or exactly
    // ten days.
    void SetUp() override { test::ShowTrip(window, 1441, 0, 1, {{1, 1, Ramp, 30, -30}}); }
    TKV6GraphTab& Graph() { return window.Graph(); }
    QWidget* Image() { return &Graph().GraphImage(); }
    // Builds a new view on each call. A copy kept in a local therefore stays as it was while later
    // calls show the effect of an event.
    TGraphView View() { return GraphViewOf(window.DataSet()); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(Image(), Qt::Key(key), modifiers); }
    // A move with the left button held; real moves carry the keyboard's modifiers.
    void DragTo(QPoint at, Qt::KeyboardModifiers modifiers)
    {
        // A move changes no button, so the button argument is NoButton and the held left button
        // goes in the button state. sendEvent returns after delivery, so the result can be checked
        // on the next line.
        QMouseEvent event(QEvent::MouseMove, at, Image()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(Image(), &event);
    }
    void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers)
    {
        // The turn goes in the angle delta, where 120 is one notch of a common wheel; the pixel
        // delta stays empty.
        QWheelEvent event(at, Image()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Image(), &event);
    }

    // Members are destroyed in reverse order, so the window goes first, while the presenter and
    // the settings scope still exist.
    test::GraphSettingsScope settings;
    TScriptedPresenter presenter;
    TKV6MDIChildDataForm window;
};

TEST_F(GraphNavigationWindow, PagingKeysMoveTheTopWithinItsLimits)
{
    const TGraphView before = View();
    Key(Qt::Key_PageUp);
    // A page is the full height of the view. Paging changes the position and not the scale, so the
    // span taken before still holds in the sums below.
    EXPECT_NEAR(View().TopValue, before.TopValue + before.ValueSpan(), 1e-9);
    Key(Qt::Key_Up);
    EXPECT_NEAR(View().TopValue, before.TopValue + before.ValueSpan() + Graph().Grid().ValueStep, 1e-9);
    // Shift turns the small ValueStep of the arrow key into the larger ValueMajor, hence one step
    // up and one major interval down in the expected sum.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_NEAR(View().TopValue, before.TopValue + before.ValueSpan() + Graph().Grid().ValueStep - Graph().Grid().ValueMajor,
                1e-9);
    // Far more presses than needed, so the view runs into its limit and has to stay there. Upwards
    // it is the top edge that stops, at 350.
    for (int i = 0; i < 400; ++i)
        Key(Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(View().TopValue, 350);
    for (int i = 0; i < 400; ++i)
        Key(Qt::Key_PageDown);
    // Downwards the bottom edge is the one that stops, at absolute zero, whatever the height of
    // the view.
    EXPECT_NEAR(View().ValueAtBottom(), -273.15, 1e-9);
    // The keys must carry the scroll bar along. Its position is compared with the one computed
    // from the current view and the highest and lowest readings, 14.41 and 0.01.
    EXPECT_EQ(Graph().YScrollbar().value(), YScrollPosition(View(), YScrollRange(View(), Ramp(1441), Ramp(1))));
}

TEST_F(GraphNavigationWindow, ArrowKeysMoveTheCursorAndTheView)
{
    TKV6LoggerDataSet& d = window.DataSet();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    // The cursor starts at sample 1, so two steps bring it to 3.
    EXPECT_EQ(d.CursorSample, 3);
    Key(Qt::Key_Left);
    EXPECT_EQ(d.CursorSample, 2);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    EXPECT_EQ(d.CursorSample, 1);  // kept at the first sample

    // Shift moves the view by the major interval and the cursor with it.
    const TGraphView before = View();
    const double major = Graph().Grid().TimeMajor;
    // With a major interval no longer than a sample period, the cursor check below could hardly
    // tell a move by the interval from a move by one sample.
    ASSERT_GT(major, d.SamplePeriod);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(View().LeftTime, before.LeftTime + major, 1e-9);
    // The interval need not be a whole number of samples, so the cursor goes to the sample nearest
    // to its old time plus the interval.
    EXPECT_EQ(d.CursorSample, d.NearestSampleAtTime(d.SampleTime(1) + major));
    const double step = Graph().Grid().TimeStep;
    const TGraphView shifted = View();
    Key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);  // Shift wins
    EXPECT_NEAR(View().LeftTime, shifted.LeftTime - Graph().Grid().TimeMajor, 1e-9);
    Key(Qt::Key_Right, Qt::ControlModifier);
    // Ctrl alone moves by the small TimeStep, counted from where the Shift move before it left the
    // view.
    EXPECT_NEAR(View().LeftTime, shifted.LeftTime - Graph().Grid().TimeMajor + step, 1e-9);

    // A cursor moved past the right edge brings the view along.
    window.ZoomChildGraphToRange(1, 0, d.SampleTime(20), d.SampleTime(1));
    window.RefreshChildViews();
    // Standing on the last visible sample, the cursor must leave the view with the next step to
    // the right.
    window.SetChildCursorSample(d.GraphLastVisibleSample());
    Key(Qt::Key_Right);
    EXPECT_LE(d.CursorSample, d.GraphLastVisibleSample());
    // The view moves just far enough to put the cursor's sample on the right edge, so the left
    // edge lies one time span before it.
    EXPECT_NEAR(View().LeftTime, d.SampleTime(d.CursorSample) - View().TimeSpan(), 1e-9);
    // End and Home jump over nearly the whole trip, far beyond the 190 minutes in view, so the
    // view has to follow in both directions.
    Key(Qt::Key_End);
    EXPECT_EQ(d.CursorSample, 1441);
    EXPECT_LE(d.CursorSample, d.GraphLastVisibleSample());
    Key(Qt::Key_Home);
    EXPECT_EQ(d.CursorSample, 1);
    EXPECT_GE(d.CursorSample, d.GraphFirstVisibleSample());
}

TEST_F(GraphNavigationWindow, CtrlWheelZoomsAboutThePointerAndTheWheelAloneScrolls)
{
    const QPoint at(300, 200);
    const TGraphView before = View();
    Wheel(at, 120, Qt::ControlModifier);
    // One notch multiplies the horizontal scale by 1.33. The time and the value under the pointer
    // must stay at the same pixel, which is what makes it a zoom about the pointer.
    EXPECT_DOUBLE_EQ(View().PixelsPerDay, before.PixelsPerDay * 1.33);
    EXPECT_NEAR(View().TimeAtX(at.x()), before.TimeAtX(at.x()), 1e-9);
    EXPECT_NEAR(View().ValueAtY(at.y()), before.ValueAtY(at.y()), 1e-9);
    EXPECT_EQ(Graph().PointerShape(), GraphPointer::WheelZoom);
    Wheel(at, -120, Qt::ControlModifier);
    // The notch back must undo the first one, so it divides by 1.33. Multiplying by 0.67 instead
    // would leave the scale at 0.89 of where it began.
    EXPECT_NEAR(View().PixelsPerDay, before.PixelsPerDay, 1e-6);

    const double top = View().TopValue;
    Wheel(at, 120, Qt::NoModifier);  // as the Up key
    EXPECT_NEAR(View().TopValue, top + Graph().Grid().ValueStep, 1e-9);
}

TEST_F(GraphNavigationWindow, ScrollBarArrowsTroughAndThumb)
{
    QScrollBar& bar = Graph().XScrollbar();
    const TKV6LoggerDataSet& d = window.DataSet();
    window.SetChildGraphPixelsPerDay(2000);  // about half a day across: ten days to scroll through
    window.RefreshChildViews();
    const TGraphView before = View();
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // An arrow moves by 5 % of the visible time. The page step after it adds a full span, which
    // makes 1.05 spans from the start.
    EXPECT_NEAR(View().LeftTime, before.LeftTime + 0.05 * before.TimeSpan(), 1e-9);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_NEAR(View().LeftTime, before.LeftTime + 1.05 * before.TimeSpan(), 1e-9);
    EXPECT_EQ(bar.value(), XScrollPosition(View(), XScrollRange(View(), d.LDSDateOfFirstSample, d.LDSDateOfLastSample)));

    bar.setValue(bar.maximum());  // the thumb dragged to the end
    // Setting the bar to its end scrolls the view there, and the bar then settles 3 units short of
    // the maximum. The other end mirrors this with a value of 3.
    EXPECT_EQ(bar.value(), bar.maximum() - 3);
    // The view may pass the last sample by 5 % of its span. With half a day across, that is 0.025
    // days or 36 minutes.
    EXPECT_NEAR(View().TimeAtRight() - d.LDSDateOfLastSample, 0.05 * View().TimeSpan(), 1e-9);
    bar.setValue(0);
    EXPECT_EQ(bar.value(), 3);
    EXPECT_NEAR(d.LDSDateOfFirstSample - View().LeftTime, 0.05 * View().TimeSpan(), 1e-9);

    QScrollBar& vertical = Graph().YScrollbar();
    const double top = View().TopValue;
    // The vertical bar counts downwards, so subtracting a step raises the top of the view.
    vertical.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_NEAR(View().TopValue, top + 0.05 * View().ValueSpan(), 1e-9);
}

TEST_F(GraphNavigationWindow, ClickDragAndRectangleZoom)
{
    TKV6LoggerDataSet& d = window.DataSet();
    const TGraphView start = View();
    QTest::mouseClick(Image(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 100));
    EXPECT_EQ(d.CursorSample, d.NearestSampleAtTime(start.TimeAtX(400)));
    // Kept to show that the Ctrl-click at another x leaves the cursor alone. Neither click may
    // move the view, as the panning sums below still start from the first snapshot.
    const std::int32_t cursor = d.CursorSample;
    QTest::mouseClick(Image(), Qt::LeftButton, Qt::ControlModifier, QPoint(200, 100));
    EXPECT_EQ(d.CursorSample, cursor);  // a Ctrl-click does not move the cursor

    // Panning: the press point travels with the pointer.
    QTest::mousePress(Image(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    DragTo(QPoint(350, 320), Qt::NoModifier);
    QTest::mouseRelease(Image(), Qt::LeftButton, Qt::NoModifier, QPoint(350, 320));
    // Dragging 50 pixels left shows later times, and dragging 20 pixels down shows higher values,
    // so both the left time and the top value grow.
    EXPECT_NEAR(View().LeftTime, start.LeftTime + 50 / start.PixelsPerDay, 1e-9);
    EXPECT_NEAR(View().TopValue, start.TopValue + 20 / start.PixelsPerValue, 1e-9);

    // Ctrl-drag: 9 pixels wide does not zoom, 10 x 10 does.
    const TGraphView panned = View();
    // The width counts both end pixels: 100 to 108 is 9 and 100 to 109 is 10. The first drag is 41
    // pixels tall, so its width alone rules out the zoom.
    QTest::mousePress(Image(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
    DragTo(QPoint(108, 140), Qt::ControlModifier);
    EXPECT_TRUE(Graph().ZoomRectangleActive());
    EXPECT_FALSE(Graph().GraphImage().Layers().Fixed(GraphLayer::ZoomRectangle).IsEmpty());
    QTest::mouseRelease(Image(), Qt::LeftButton, Qt::ControlModifier, QPoint(108, 140));
    EXPECT_EQ(View(), panned);
    // The rectangle has its own layer, which must be emptied on release even when no zoom follows.
    EXPECT_TRUE(Graph().GraphImage().Layers().Fixed(GraphLayer::ZoomRectangle).IsEmpty());

    QTest::mousePress(Image(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
    DragTo(QPoint(109, 109), Qt::ControlModifier);
    QTest::mouseRelease(Image(), Qt::LeftButton, Qt::ControlModifier, QPoint(109, 109));
    // The corners of the rectangle become the edges of the new view. The expected values come from
    // the view before the zoom, since that is the one the pixels were chosen in.
    EXPECT_NEAR(View().LeftTime, panned.TimeAtX(100), 1e-9);
    EXPECT_NEAR(View().TopValue, panned.ValueAtY(100), 1e-9);
    EXPECT_NEAR(View().TimeAtRight(), panned.TimeAtX(109), 1e-9);

    // Releasing Ctrl before the button cancels the zoom.
    const TGraphView zoomed = View();
    QTest::mousePress(Image(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
    DragTo(QPoint(300, 300), Qt::ControlModifier);
    // The press and the move carried Ctrl and the release does not, so the modifiers of the
    // release decide whether to zoom.
    QTest::mouseRelease(Image(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(View(), zoomed);
    test::SaveGraphArtefact(window, QStringLiteral("zoomed"));
}

// A humidity channel whose every sample is missing has no extreme: the first view and the vertical
// scroll range follow the temperatures alone instead of stretching to 0.
TEST(GraphNavigationWithAChannelOfMissingSamples, TheFirstViewAndScrollRangeFollowTheOtherChannel)
{
    test::GraphSettingsScope settings;
    TScriptedPresenter presenter;
    TKV6MDIChildDataForm window;
    // Channel 1 runs from 20.01 at sample 1 to 21.45 at sample 145. A view fitted to it lies well
    // inside 15 to 25, while one that also took in 0 would not.
    test::ShowTrip(window, 145, 0, 3,
                   {{1, 1, [](int s) { return 20 + 0.01 * s; }, 30, 10},
                    {2, 2, [](int) { return kMissingSampleValue; }, 90, 10}});
    // With another parameter shown, the channel of missing samples might play no part and the
    // checks would prove nothing.
    ASSERT_EQ(window.GetChildDisplayedParameter(), 3);
    const TGraphView view = GraphViewOf(window.DataSet());
    EXPECT_GT(view.ValueAtBottom(), 15);
    EXPECT_LT(view.TopValue, 25);

    // Zoomed in and scrolled to the bottom end, the lowest temperature stands 5 % above the bottom edge.
    window.SetChildGraphPixelsPerLoggedValue(2000);
    window.RefreshChildViews();
    QScrollBar& bar = window.Graph().YScrollbar();
    bar.setValue(bar.maximum());
    const TGraphView bottom = GraphViewOf(window.DataSet());
    // The lowest reading is 20.01. If the view were 500 pixels high, its span would be 0.25 and
    // its bottom edge would stand at 19.9975.
    EXPECT_NEAR(bottom.ValueAtBottom(), 20.01 - 0.05 * bottom.ValueSpan(), 1e-9);
}

// Going to a sample without a reading, marked missing or not a number, moves the cursor there but
// leaves the height of the view alone.
TEST(GraphNavigationWithoutAReading, GoingToTheSampleKeepsTheHeight)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (const double value : {kMissingSampleValue, kNaN, kInfinity, -kInfinity}) {
        // Names the current value in a failure message, as the four rounds share the same checks.
        SCOPED_TRACE(value);
        test::GraphSettingsScope settings;
        TScriptedPresenter presenter;
        TKV6MDIChildDataForm window;
        test::ShowTrip(window, 145, 0, 1, {{1, 1, [value](int s) { return s == 50 ? value : 5.0; }}});
        // A height far from the readings of 5.0, so that any attempt to bring a value into view
        // would show as a changed top.
        window.SetChildGraphValueAtTop(300);
        window.RefreshChildViews();
        GoToSampleInChild(window, 50);
        EXPECT_EQ(window.DataSet().CursorSample, 50);
        EXPECT_DOUBLE_EQ(GraphViewOf(window.DataSet()).TopValue, 300);
    }
}

// Going to a sample whose temperature is missing brings its humidity into view instead.
TEST(GraphNavigationWithAMissingTemperature, GoingToTheSampleShowsItsHumidity)
{
    test::GraphSettingsScope settings;
    TScriptedPresenter presenter;
    TKV6MDIChildDataForm window;
    test::ShowTrip(window, 145, 0, 3,
                   {{1, 1, [](int s) { return s == 50 ? kMissingSampleValue : 5.0; }},
                    {2, 2, [](int) { return 60.0; }, 90, 10}});
    // Puts both 5 and 60 above the view, so the view has to move before the humidity can be seen.
    window.SetChildGraphValueAtTop(-100);
    window.RefreshChildViews();
    GoToSampleInChild(window, 50);
    EXPECT_EQ(window.DataSet().CursorSample, 50);
    // The cursor's channel must change to the one that has a reading here, as the temperature
    // offers no height to go to.
    EXPECT_EQ(window.CursorChannel(), 2);
    const TGraphView view = GraphViewOf(window.DataSet());
    EXPECT_LE(60, view.TopValue);
    EXPECT_GE(60, view.ValueAtBottom());
}

TEST(GraphNavigationWithoutData, GraphKeysAreRefusedAndPassedOn)
{
    test::GraphSettingsScope settings;
    TScriptedPresenter presenter;
    TKV6MDIChildDataForm window;
    window.resize(983, 609);
    window.show();
    window.SetChildActiveTab(ChildTab::Graph);
    const TGraphView before = GraphViewOf(window.DataSet());
    // A graph key without data returns false and reports why on the panel. The view must not
    // change.
    EXPECT_FALSE(window.Graph().GraphKeyDown(Qt::Key_PageUp, Qt::NoModifier));
    EXPECT_EQ(GraphViewOf(window.DataSet()), before);
    // Stops the test if there is no message, because front() needs a list that is not empty.
    ASSERT_EQ(presenter.PanelMessages.size(), 1);
    EXPECT_TRUE(presenter.PanelMessages.front().startsWith(QStringLiteral("No data is loaded.")));
    // The result is false here too, so the unchanged message count is what tells a key that is no
    // graph key from a refused one.
    EXPECT_FALSE(window.Graph().GraphKeyDown(Qt::Key_A, Qt::NoModifier));
    EXPECT_EQ(presenter.PanelMessages.size(), 1);  // other keys are not graph keys
}

}  // namespace
}  // namespace kvw
