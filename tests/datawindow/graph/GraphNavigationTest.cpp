/*
 * Checks the arithmetic that turns menu commands, wheel turns, drags and scroll bar positions into
 * a new graph view, without opening a window. Nearly all cases start from the same sample view, a
 * plain value of left time, top value, two scales and a pixel size. The functions under test take
 * a view and return a changed one, so a test can chain calls or compare the result with the view
 * it started from. Expected numbers are worked out by hand from that view's scales, and tolerances
 * appear where adding small spans to day numbers near 45000 loses digits.
 */
#include "datawindow/graph/GraphNavigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvw {
namespace {

// The fields are left time, pixels per day, top value, pixels per value, width and height. At 1024
// pixels per day, a power of two, fractions such as 2.5 / 1024 are exact in a double, which the
// rounding cases need to hit a true half.
TGraphView SampleView()
{
    return {45000.0, 1024.0, 20.0, 76.8, 1001, 601};
}

TEST(GraphGeometry, PixelsAreClampedBeforeRoundingHalvesToEven)
{
    const TGraphView v = SampleView();
    struct Case {
        double time;
        int x;
    };
    // A thousand days either side of the left edge is 1,024,000 pixels, far beyond the clamp at
    // 32768. Clamping has to come before the conversion to int, because converting an out-of-range
    // double or a NaN is undefined; a NaN ends at the lower bound.
    const Case cases[] = {{45000.0, 0},
                          {45000.0 + 2.5 / 1024, 2},  // a half goes to the even neighbour
                          {45000.0 + 3.5 / 1024, 4},
                          {44000.0, -32768},
                          {46000.0, 32768},
                          {std::numeric_limits<double>::quiet_NaN(), -32768}};
    for (const Case& c : cases)
        EXPECT_EQ(v.XAtTime(c.time), c.x) << c.time;
    EXPECT_EQ(v.YAtValue(20.0 - 10.0 / 76.8), 10);
    EXPECT_EQ(v.YAtValue(-1e9), 32768);
    EXPECT_DOUBLE_EQ(v.TimeSpan(), 1000.0 / 1024);  // width - 1 pixels
    // Height is used whole here, while the time span above uses width - 1, so the two axes differ
    // by one pixel in how they count.
    EXPECT_DOUBLE_EQ(v.ValueSpan(), 601 / 76.8);
    EXPECT_DOUBLE_EQ(v.RightEdgeTime(), 45000.0 + 1001.0 / 1024);
}

TEST(GraphNavigation, ScalesStayWithinTheirLimits)
{
    struct Case {
        double asked;
        double day;
        double value;
    };
    // Each row asks both clamps for the same scale: 1 lies below both minimums, 1e7 above both
    // maximums and 100 within both. A NaN yields the minimum, so no later division or
    // multiplication carries it into a view.
    const Case cases[] = {{1, 1024.0 / 365, 1.536},
                          {1e7, 1474560, 7680},
                          {100, 100, 100},
                          {std::numeric_limits<double>::quiet_NaN(), 1024.0 / 365, 1.536}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ClampPixelsPerDay(c.asked), c.day) << c.asked;
        EXPECT_DOUBLE_EQ(ClampPixelsPerValue(c.asked), c.value) << c.asked;
    }
    // A one-second span on a wide surface would need more than the limit: the limit is stored.
    TGraphView v = SampleView();
    v.Width = 2001;
    // 2000 pixels for one second would be 172,800,000 pixels per day, against a limit of
    // 1,474,560.
    v = SetTimeAtRight(v, v.LeftTime + 1.0 / 86400);
    EXPECT_DOUBLE_EQ(v.PixelsPerDay, kMaximumPixelsPerDay);
}

TEST(GraphNavigation, ZoomToRangeOfDegenerateRecords)
{
    const TGraphView v = SampleView();
    // Arguments run top, bottom, end, start. Equal ends would divide by zero, so minimum spans
    // take their place. With the default borders of 10 pixels, 1001 - 1 - 20 = 980 pixels show one
    // minute, and 1,411,200 pixels per day is still just under the limit.
    const TGraphView point = ZoomToRange(v, 5, 5, 45000.5, 45000.5);
    EXPECT_DOUBLE_EQ(point.PixelsPerDay, (1001 - 21) * 1440.0);  // a one-minute span
    EXPECT_DOUBLE_EQ(point.PixelsPerValue, (601 - 20) / 0.1);    // a value span of 0.1
    EXPECT_EQ(point.XAtTime(45000.5), 10);
    EXPECT_NEAR(point.ValueAtCentre(), 5, 1e-9);

    const TGraphView day = ZoomToRange(v, 10, 0, 45001, 45000);
    EXPECT_EQ(day.XAtTime(45000), 10);
    EXPECT_EQ(day.XAtTime(45001), 1001 - 11);
    EXPECT_NEAR(day.ValueAtCentre(), 5, 1e-9);
}

// Zoom All shows every sample: a range wider than the smallest scale allows gets a scale of its
// own, the samples land on the borders kept for labels and flags, and a zoom from such a scale
// never jumps back across the limit.
TEST(GraphNavigation, ZoomToRangeShowsAnyRangeWithinItsBorders)
{
    const TGraphView v = SampleView();
    const TZoomBorders borders{70, 21, 18, 45};
    struct Case {
        const char* name;
        double top, bottom;
        TDateTime start, end;
    };
    // The wide rows need scales under the normal minimums: two years across 1001 pixels is less
    // than 1.4 pixels per day where the minimum is about 2.8, and 1000 degrees over 601 pixels is
    // about 0.6 where it is 1.536. Clamping there would push samples off the surface.
    const Case cases[] = {{"a day of fridge values", 8, 2, 45000, 45001},
                          {"a reading of 1024 among room temperatures", 1024, 23.457, 45000, 45000.02},
                          {"two years", 30, -30, 45000, 45730},
                          {"below absolute zero and above the top limit", 900, -400, 45000, 45000.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGraphView z = ZoomToRange(v, c.top, c.bottom, c.end, c.start, borders);
        EXPECT_EQ(z.XAtTime(c.start), borders.Left);
        EXPECT_EQ(z.XAtTime(c.end), v.Width - 1 - borders.Right);
        EXPECT_EQ(z.YAtValue(c.top), borders.Top);
        EXPECT_EQ(z.YAtValue(c.bottom), v.Height - borders.Bottom);
    }

    const TGraphView wide = ZoomToRange(v, 1024, 23.457, 45730, 45000, borders);
    // The checks that follow mean something only when both scales start below their minimums,
    // hence the asserts.
    ASSERT_LT(wide.PixelsPerValue, kMinimumPixelsPerValue);
    ASSERT_LT(wide.PixelsPerDay, kMinimumPixelsPerDay);
    // Zooming out from here must leave the scale alone. Clamping it to the minimum would raise it,
    // so a zoom out would magnify the graph.
    EXPECT_DOUBLE_EQ(ZoomAboutCentreValue(wide, 1 / kMenuZoomFactor).PixelsPerValue, wide.PixelsPerValue);
    EXPECT_DOUBLE_EQ(ZoomAboutTime(wide, 45100, 1 / kMenuZoomFactor).PixelsPerDay, wide.PixelsPerDay);
    const TGraphView out = WheelZoom(wide, 300, 200, false);
    EXPECT_DOUBLE_EQ(out.PixelsPerValue, wide.PixelsPerValue);
    EXPECT_DOUBLE_EQ(out.PixelsPerDay, wide.PixelsPerDay);
    // Zooming in multiplies the small scale itself rather than starting from the minimum.
    EXPECT_DOUBLE_EQ(ZoomAboutCentreValue(wide, kMenuZoomFactor).PixelsPerValue,
                     wide.PixelsPerValue * kMenuZoomFactor);

    // A surface too small for the borders keeps 10 pixels on each side.
    TGraphView tiny = v;
    tiny.Width = 60;
    tiny.Height = 50;
    const TGraphView small = ZoomToRange(tiny, 10, 0, 45001, 45000, borders);
    EXPECT_EQ(small.XAtTime(45000), 10);
    EXPECT_EQ(small.YAtValue(10), 10);
}

TEST(GraphNavigation, ZoomsKeepTheirFixedPoint)
{
    const TGraphView v = SampleView();
    const TDateTime cursor = v.LeftTime + 300 / v.PixelsPerDay;
    // The factors 1e9 and 1e-9 run into the scale limits, so the left time must be derived from
    // the scale after clamping, not from the one asked for. The position is compared unrounded,
    // since whole pixels would hide a small drift.
    for (double factor : {kMenuZoomFactor, 1 / kMenuZoomFactor, 1e9, 1e-9}) {
        const TGraphView z = ZoomAboutTime(v, cursor, factor);
        EXPECT_NEAR((cursor - z.LeftTime) * z.PixelsPerDay, 300, 1e-4) << factor;  // the cursor keeps its place
    }
    EXPECT_DOUBLE_EQ(ZoomAboutTime(v, cursor, 1.5).PixelsPerDay, 1536);

    const TGraphView y = ZoomAboutCentreValue(v, 1.5);
    EXPECT_DOUBLE_EQ(y.PixelsPerValue, 76.8 * 1.5);
    EXPECT_NEAR(y.ValueAtCentre(), v.ValueAtCentre(), 1e-9);

    // Ctrl+wheel: what was under the pointer stays under it, also once a limit is reached.
    for (bool in : {true, false}) {
        // Reaching the time limits from 1024 takes a total factor of 1440 inwards and 365
        // outwards, which the 40 turns must cover. The reference time and value are read again
        // before each turn, so rounding errors don't add up across turns.
        TGraphView w = v;
        for (int turn = 0; turn < 40; ++turn) {
            const double t = w.TimeAtX(250), value = w.ValueAtY(120);
            w = WheelZoom(w, 250, 120, in);
            EXPECT_NEAR(w.TimeAtX(250), t, 1e-9);
            EXPECT_NEAR(w.ValueAtY(120), value, 1e-9);
        }
        EXPECT_DOUBLE_EQ(w.PixelsPerDay, in ? kMaximumPixelsPerDay : kMinimumPixelsPerDay);
    }
}

TEST(GraphNavigation, PlacingTimesAndValues)
{
    const TGraphView v = SampleView();
    const TDateTime t = 45010;
    // The given time lands a tenth of the span from the named edge, so some context stays visible
    // beyond it.
    EXPECT_DOUBLE_EQ(SetTimeNearLeft(v, t).LeftTime, t - 0.1 * v.TimeSpan());
    EXPECT_DOUBLE_EQ(SetTimeNearRight(v, t).LeftTime, t - 0.9 * v.TimeSpan());
    EXPECT_DOUBLE_EQ(CentreOnTime(v, t).TimeAtCentre(), t);
    EXPECT_DOUBLE_EQ(CentreOnValue(v, -3).ValueAtCentre(), -3);

    const TGraphView between = ZoomToTimes(v, 45001, 45003);
    EXPECT_DOUBLE_EQ(between.PixelsPerDay, 1000 / 2.0);
    EXPECT_NEAR(between.LeftTime, 45001, 1e-9);
    const TGraphView values = ZoomToValues(v, 20, -20);
    EXPECT_DOUBLE_EQ(values.PixelsPerValue, 601 / 40.0);
    EXPECT_NEAR(values.TopValue, 20, 1e-9);

    // The picture follows the drag: 100 pixels to the right brings in earlier times, and 50 pixels
    // up brings in lower values.
    const TGraphView panned = PanView(v, 100, -50);
    EXPECT_DOUBLE_EQ(panned.LeftTime, v.LeftTime - 100 / 1024.0);
    EXPECT_DOUBLE_EQ(panned.TopValue, v.TopValue - 50 / 76.8);
}

TEST(GraphNavigation, ZoomRectangleOfTenPixelsZooms)
{
    const TGraphView v = SampleView();
    struct Case {
        int x1, y1, x2, y2;
        bool zooms;
    };
    // Both corner pixels count, so 100 to 108 is 9 pixels and 100 to 109 is 10. One side that is
    // too short is enough to refuse the zoom. The last row normalises to left 100, top 50, right
    // 300, bottom 250.
    const Case cases[] = {{100, 100, 108, 140, false},  // 9 wide
                          {100, 100, 140, 108, false},  // 9 high
                          {100, 100, 109, 109, true},
                          {300, 250, 100, 50, true}};   // dragged up and left
    for (const Case& c : cases) {
        const TZoomRectangle r = NormalisedZoomRectangle(c.x1, c.y1, c.x2, c.y2);
        const std::optional<TGraphView> z = ZoomToRectangle(v, r);
        ASSERT_EQ(z.has_value(), c.zooms) << c.x2 << "," << c.y2;
        if (!z)
            continue;
        EXPECT_DOUBLE_EQ(z->LeftTime, v.TimeAtX(r.Left));
        EXPECT_DOUBLE_EQ(z->TopValue, v.ValueAtY(r.Top));
        EXPECT_NEAR(z->TimeAtRight(), v.TimeAtX(r.Right()), 1e-9);
        EXPECT_NEAR(z->ValueAtBottom(), v.ValueAtY(r.Bottom()), 1e-9);
    }
}

TEST(GraphNavigation, VerticalMovesStopAtTheirLimits)
{
    TGraphView v = SampleView();
    // One move is a full view height, 601 / 76.8 or about 7.8 degrees, so the loops run well past
    // each limit. Upwards the top value is what stops; downwards it is the value at the bottom
    // edge.
    for (int i = 0; i < 100; ++i)
        v = MoveTopValueBy(v, v.ValueSpan());
    EXPECT_DOUBLE_EQ(v.TopValue, kHighestTopValue);
    for (int i = 0; i < 200; ++i)
        v = MoveTopValueBy(v, -v.ValueSpan());
    EXPECT_NEAR(v.ValueAtBottom(), kAbsoluteZero, 1e-9);
    // Data shown above 350 can be scrolled to.
    for (int i = 0; i < 300; ++i)
        v = MoveTopValueBy(v, v.ValueSpan(), 1100);
    EXPECT_DOUBLE_EQ(v.TopValue, 1100);
}

TEST(GraphNavigation, ScrollBarMapping)
{
    const TGraphView v = SampleView();
    const double s = v.TimeSpan();
    // Ten days of samples: the ends leave the first (last) sample 5 % from the edge.
    const TScrollRange r = XScrollRange(v, 45000, 45010);
    EXPECT_DOUBLE_EQ(r.Low, 45000 - 0.05 * s);
    EXPECT_DOUBLE_EQ(r.High, 45010 - 0.95 * s);
    // Reaching an end moves the thumb to the margin instead of leaving it at 0, so position 0
    // still differs from the remembered one and can be recognised again.
    const TScrollResult first = ApplyXScrollChange(v, r, ClassifyScrollChange(0, 500, true), 0);
    EXPECT_EQ(first.Position, kScrollEndMargin);
    EXPECT_EQ(first.View.XAtTime(45000), static_cast<int>(std::lround(0.05 * (v.Width - 1))));
    const TScrollResult last = ApplyXScrollChange(v, r, ClassifyScrollChange(kScrollMaximum, 500, true), kScrollMaximum);
    EXPECT_EQ(last.Position, kScrollMaximum - kScrollEndMargin);
    EXPECT_NEAR(last.View.TimeAtRight() - 45010, 0.05 * s, 1e-9);

    // Position and view agree both ways.
    for (int position : {3, 1234, 500000, 999997}) {
        TGraphView at = v;
        at.LeftTime = LeftTimeAtXScroll(r, position);
        EXPECT_EQ(XScrollPosition(at, r), position);
    }
    TGraphView far = v;
    far.LeftTime = 50000;
    EXPECT_EQ(XScrollPosition(far, r), kScrollMaximum - kScrollEndMargin);

    // Samples that fit in the view: the thumb rests at 3 and any drag shows the first sample 5 % in.
    const TScrollRange shortRange = XScrollRange(v, 45000, 45000.2);
    EXPECT_EQ(XScrollPosition(v, shortRange), kScrollEndMargin);
    EXPECT_DOUBLE_EQ(ApplyXScrollChange(v, shortRange, TScrollMove::ToPosition, 700000).View.LeftTime,
                     shortRange.Low);

    const TScrollRange y = YScrollRange(v, 30, -10);
    for (int position : {3, 250000, 999997}) {
        TGraphView at = v;
        at.TopValue = TopValueAtYScroll(y, position);
        EXPECT_EQ(YScrollPosition(at, y), position);
    }
}

TEST(GraphNavigation, ScrollChangesByDifference)
{
    struct Case {
        int position, remembered;
        bool dragged;
        TScrollMove move;
    };
    // The kind of move is read from the distance to the remembered position: 1 is a step, 2 a
    // page, more a jump. A drag of 1 is still a jump, and the two ends are recognised whatever the
    // distance.
    const Case cases[] = {{0, 3, false, TScrollMove::ToFirst},         {kScrollMaximum, 5, false, TScrollMove::ToLast},
                          {498, 500, false, TScrollMove::PageBack},    {499, 500, false, TScrollMove::StepBack},
                          {501, 500, false, TScrollMove::StepForward}, {502, 500, false, TScrollMove::PageForward},
                          {501, 500, true, TScrollMove::ToPosition},   {700, 500, false, TScrollMove::ToPosition}};
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyScrollChange(c.position, c.remembered, c.dragged), c.move) << c.position;

    const TGraphView v = SampleView();
    // The range reaches 1000 days to either side, so neither move meets an end. The position
    // argument of 0 has no effect on steps and pages, which start from the view itself.
    const TScrollRange r = XScrollRange(v, 44000, 46000);
    EXPECT_DOUBLE_EQ(ApplyXScrollChange(v, r, TScrollMove::StepForward, 0).View.LeftTime, v.LeftTime + 0.05 * v.TimeSpan());
    EXPECT_DOUBLE_EQ(ApplyXScrollChange(v, r, TScrollMove::PageBack, 0).View.LeftTime, v.LeftTime - v.TimeSpan());
    const TScrollRange y = YScrollRange(v, 30, -10);
    // Values grow upwards while scroll positions grow downwards, so a step back raises the top
    // value and a page forward lowers it.
    EXPECT_DOUBLE_EQ(ApplyYScrollChange(v, y, TScrollMove::StepBack, 0).View.TopValue, v.TopValue + 0.05 * v.ValueSpan());
    EXPECT_DOUBLE_EQ(ApplyYScrollChange(v, y, TScrollMove::PageForward, 0).View.TopValue, v.TopValue - v.ValueSpan());
}

}  // namespace
}  // namespace kvw
