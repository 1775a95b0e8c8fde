/*
 * Checks the arithmetic behind the graph's axes and trace: the choice of time and value steps,
 * major grid lines, the margin around the values and the cutting of lines at the plot's edge. The
 * functions get plain numbers or a geometry made on the spot, so these tests need no window,
 * report or settings and do not depend on each other. Times are fractions of a day and lengths are
 * millimetres.
 */
#include "reports/KV6ReportGraphPlotting.h"
#include "reports/KV6ReportGraphScales.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

constexpr double kSecond = 1.0 / 86400;

TEST(ReportGraphScales, TimeStepIsTheFinestThatLeavesRoomForALabel)
{
    struct Case {
        double label;  // mm
        double range;  // days across a 180 mm plot
        double minor;  // seconds
        double major;
    };
    const Case cases[] = {
        {6, 10.0 / 1440, 30, 300},                // ten minutes: 30 s steps, 5 min majors
        {6, 1, 3600, 6 * 3600},                   // one day
        {6, 30, 2 * 86400, 20 * 86400},           // a month
        {6, 1.0 / 86400, 1, 10},                  // finer than the table: 1 s and 10 s
        {6, 100000, 400 * 86400, 400 * 86400},    // coarser than the table keeps its first entry
    };
    for (const Case& c : cases) {
        // The second argument is the scale in mm per day. One day on 180 mm makes an hour 7.5 mm
        // wide, enough for a 6 mm label, while half an hour would get only 3.75 mm. For 100000
        // days even the 400-day step is just 0.72 mm wide, yet it is still returned.
        const TTimeSteps s = ChooseTimeStepsForWidth(c.label, 180 / c.range);
        EXPECT_NEAR(s.Minor() / kSecond, c.minor, 1e-6) << c.range;
        EXPECT_NEAR(s.Major() / kSecond, c.major, 1e-6) << c.range;
    }
}

TEST(ReportGraphScales, SecondChoiceOfTheTimeStepFollowsItsParts)
{
    EXPECT_EQ(SecondTimeStepChoice(30 * kSecond), TTimeLabelKind::LongTime);
    // The choice looks at the parts of the step as a clock shows them: 30 seconds have a seconds
    // part, 3600 seconds an hours part. A step with neither falls through to the date.
    EXPECT_EQ(SecondTimeStepChoice(3600 * kSecond), TTimeLabelKind::ShortTime);
    EXPECT_EQ(SecondTimeStepChoice(600 * kSecond), TTimeLabelKind::ShortDate); // minutes have no hours part
    EXPECT_EQ(SecondTimeStepChoice(2), TTimeLabelKind::ShortDate);
}

TEST(ReportGraphScales, ValueStepsFollowTheOneTwoFiveRule)
{
    struct Case {
        double span, major, minor;
        int decimals;
    };
    // A major step of 2 is split into four minor steps, and one of 1 or 5 into five. The spans
    // 0.99 and 1 lie on either side of a change: the major step jumps from 0.2 to 0.5.
    const Case cases[] = {{0.1, 0.05, 0.01, 2}, {0.3, 0.1, 0.02, 2}, {0.99, 0.2, 0.05, 2}, {1, 0.5, 0.1, 1},
                          {7, 2, 0.5, 1},       {12, 5, 1, 0},       {999, 200, 50, 0}};
    for (const Case& c : cases) {
        const TValueSteps s = ChooseValueSteps(c.span);
        EXPECT_NEAR(s.Major, c.major, 1e-12) << c.span;
        EXPECT_NEAR(s.Minor, c.minor, 1e-12) << c.span;
        // The decimals follow the minor step, not the major: span 7 has majors of 2 but needs one
        // decimal for its 0.5 steps.
        EXPECT_EQ(ValueStepDecimals(s.Minor), c.decimals) << c.span;
    }
}

TEST(ReportGraphScales, MajorLinesLieOnWholeMultiples)
{
    EXPECT_TRUE(IsMajorGridPosition(10, 5));
    EXPECT_TRUE(IsMajorGridPosition(-10, 5));
    // Allows for the rounding that builds up when grid positions are found by repeated addition.
    EXPECT_TRUE(IsMajorGridPosition(9.9999999, 5));
    EXPECT_FALSE(IsMajorGridPosition(7.5, 5));
    // A step of zero has no multiples, so the answer is false and nothing is divided by it.
    EXPECT_FALSE(IsMajorGridPosition(1, 0));
}

TEST(ReportGraphScales, EqualTopAndBottomGiveASpanOfOneTenth)
{
    TReportGraphGeometry g;
    SetGraphValueRange(g, 4, 4);
    // Plotting divides by the span, so equal limits must not leave it at zero.
    EXPECT_DOUBLE_EQ(g.ValueSpan, 0.1);
    SetGraphValueRange(g, 10, 0);
    // A range of 10 gets a margin of 2.5 percent at each end: the top becomes 10 + 0.25 and the
    // span 10 + 2 * 0.25.
    EXPECT_DOUBLE_EQ(g.ValueTop, 10.25);
    EXPECT_DOUBLE_EQ(g.ValueSpan, 10.5);
}

TEST(ReportGraphScales, SegmentsAreCutAtThePlotEdge)
{
    const QRectF plot(QPointF(0, 0), QPointF(100, 50));
    struct Case {
        QPointF a, b;
        bool kept;
        QPointF ca, cb;
    };
    const Case cases[] = {
        {{10, 10}, {20, 20}, true, {10, 10}, {20, 20}},     // inside
        {{90, 10}, {110, 10}, true, {90, 10}, {100, 10}},   // across the right edge
        {{-10, -5}, {110, 55}, true, {0, 0}, {100, 50}},    // through two corners
        {{110, 10}, {120, 40}, false, {}, {}},              // both ends right of the plot
        {{-5, 60}, {50, 70}, false, {}, {}},                // below the plot
    };
    for (const Case& c : cases) {
        // ClipSegment moves the end points in place, so it works on copies. For a segment that is
        // not kept, the points are not looked at afterwards.
        QPointF a = c.a, b = c.b;
        ASSERT_EQ(ClipSegment(plot, a, b), c.kept);
        if (!c.kept)
            continue;
        EXPECT_NEAR(a.x(), c.ca.x(), 1e-9);
        EXPECT_NEAR(a.y(), c.ca.y(), 1e-9);
        EXPECT_NEAR(b.x(), c.cb.x(), 1e-9);
        EXPECT_NEAR(b.y(), c.cb.y(), 1e-9);
    }
}

} // namespace
} // namespace kvw
