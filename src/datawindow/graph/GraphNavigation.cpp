/*
 * Computes new graph views from old ones for zooming, centring, panning and scrolling, holding no
 * state of its own: each move returns a changed copy of the view it is given. Zooms settle the
 * scale first, through its limits, and then derive the left time or top value from the scale
 * actually reached. Scrolling runs in steps: a scroll range is built from the view and the data,
 * the bar's change is classified as a kind of move, and applying that move yields both the view
 * and the position the bar is to keep.
 */
#include "datawindow/graph/GraphNavigation.h"

#include "foundation/Rounding.h"

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

// Decides only whether a surface has room for the asked borders; the fallback borders take their
// own 10 from the defaults of TZoomBorders, so the two belong together.
constexpr int kZoomBorder = 10;
constexpr double kScrollMargin = 0.05;
constexpr double kStepFraction = 0.05;

// Keeps a resting bar 3 away from both ends, because ClassifyScrollChange reads the end positions
// as jumps to the first or last data. The margin leaves room for a page change of 2: from 3 the
// bar goes to 1, which still counts as PageBack and not as ToFirst.
int LimitedScrollPosition(double position)
{
    if (!(position >= kScrollEndMargin))
        return kScrollEndMargin;  // also for a position that is not a number
    // The limit is applied before the cast, since converting a double beyond the range of int is
    // undefined.
    return static_cast<int>(Round(std::min(position, double(kScrollMaximum - kScrollEndMargin))));
}

// A zoom by a factor never crosses a scale limit the wrong way: from a scale Zoom All set beyond
// a limit, zooming further out keeps the scale and zooming in moves it towards the limits.
double ScaledWithin(double current, double factor, double lowest, double highest)
{
    const double scaled = current * factor;
    if (std::isnan(scaled))
        return lowest;
    // Widening the bounds to the current scale is what spares an out-of-limit scale from jumping.
    // With a lowest of 2.8 and a current scale of 1, a factor of 0.5 stays at 1, while a factor of
    // 1.5 gives 1.5, still below the limit but nearer to it.
    return std::clamp(scaled, std::min(lowest, current), std::max(highest, current));
}

// A scale that fits a range: at most the highest, and below the lowest only as far as the range needs.
double FittingScale(double pixels, double lowest, double highest)
{
    if (std::isnan(pixels))
        return lowest;
    // The lower bound follows the wanted scale down, so in effect only the highest limits it: a
    // wanted 1.4 under a lowest of 2.8 stays 1.4.
    return std::clamp(pixels, std::min(lowest, pixels), highest);
}

}  // namespace

double ClampPixelsPerDay(double pixels)
{
    // std::clamp would hand a NaN straight back, as both its comparisons are false, so it is
    // caught first.
    if (std::isnan(pixels))
        return kMinimumPixelsPerDay;
    return std::clamp(pixels, kMinimumPixelsPerDay, kMaximumPixelsPerDay);
}

double ClampPixelsPerValue(double pixels)
{
    if (std::isnan(pixels))
        return kMinimumPixelsPerValue;
    return std::clamp(pixels, kMinimumPixelsPerValue, kMaximumPixelsPerValue);
}

// Scales from the left time, which stays put, so that must be set beforehand. The last pixel
// column is Width - 1: with a width of 1001 and a time 10 days from the left, 1000 / 10 gives 100
// pixels per day. A time at or before the left edge counts as one minute away, which keeps the
// divisor positive.
TGraphView SetTimeAtRight(TGraphView view, TDateTime time)
{
    view.PixelsPerDay = ClampPixelsPerDay((view.Width - 1) / std::max(time - view.LeftTime, kGraphOneMinute));
    return view;
}

// Measures over the full height, not Height - 1 as the time axis does. A height of 768 over the
// smallest span of 0.1 gives 7680, just the highest scale.
TGraphView SetValueAtBottom(TGraphView view, double value)
{
    view.PixelsPerValue = ClampPixelsPerValue(view.Height / std::max(view.TopValue - value, kMinimumValueSpan));
    return view;
}

TGraphView SetTimeNearLeft(TGraphView view, TDateTime time)
{
    view.LeftTime = time - 0.1 * view.TimeSpan();
    return view;
}

TGraphView SetTimeNearRight(TGraphView view, TDateTime time)
{
    view.LeftTime = time - 0.9 * view.TimeSpan();
    return view;
}

TGraphView CentreOnTime(TGraphView view, TDateTime time)
{
    view.LeftTime = time - view.TimeSpan() / 2;
    return view;
}

// Values fall towards the bottom of the view, so half the span is added here where CentreOnTime
// subtracts it.
TGraphView CentreOnValue(TGraphView view, double value)
{
    view.TopValue = value + view.ValueSpan() / 2;
    return view;
}

// The two ends of either range may come in any order, as only their distance, their minimum and
// their middle are used.
TGraphView ZoomToRange(TGraphView view, double topValue, double bottomValue, TDateTime endTime, TDateTime startTime,
                       const TZoomBorders& borders)
{
    // A surface too small for the borders keeps the plain 10-pixel ones.
    const TZoomBorders fallback;
    // Both axes fall back together when either lacks room. A width of 200 with side borders of 100
    // and 85 leaves 15 pixels, not more than 20, so all four borders become 10.
    const bool room = view.Width - borders.Left - borders.Right > 2 * kZoomBorder &&
                      view.Height - borders.Top - borders.Bottom > 2 * kZoomBorder;
    const TZoomBorders& b = room ? borders : fallback;
    const double width = view.Width - b.Left - b.Right - 1;
    const double height = view.Height - b.Top - b.Bottom;
    view.PixelsPerDay = FittingScale(width / std::max(std::fabs(endTime - startTime), kGraphOneMinute),
                                     kMinimumPixelsPerDay, kMaximumPixelsPerDay);
    // Needs the new scale already in place, because the border is turned from pixels into days
    // with it.
    view.LeftTime = std::min(startTime, endTime) - view.PixelsToDays(b.Left);
    // With a height of 420, borders of 10 and values 30 to 10, the room is 400 and the scale 20.
    // The top value becomes 20 + 210 / 20 = 30.5, which puts 30 at pixel 10 and 10 at pixel 410.
    view.PixelsPerValue = FittingScale(height / std::max(std::fabs(topValue - bottomValue), kMinimumValueSpan),
                                       kMinimumPixelsPerValue, kMaximumPixelsPerValue);
    // The middle value in the middle of the room between the top and bottom borders.
    view.TopValue = (topValue + bottomValue) / 2 + (b.Top + height / 2) / view.PixelsPerValue;
    return view;
}

TGraphView FitToSpan(TGraphView view, const TGraphSpan& span)
{
    view.LeftTime = span.Left;
    view.TopValue = span.Top;
    // A surface of no size yet keeps its scales: the span is fitted again once it has one.
    if (view.Width > 0)
        view.PixelsPerDay =
            FittingScale(view.Width / (span.Right - span.Left), kMinimumPixelsPerDay, kMaximumPixelsPerDay);
    if (view.Height > 0)
        view.PixelsPerValue =
            FittingScale(view.Height / (span.Top - span.Bottom), kMinimumPixelsPerValue, kMaximumPixelsPerValue);
    return view;
}

// A time 4 days from the left at 100 pixels per day stands at pixel 400. Doubling the scale makes
// the distance 4 * 100 / 200 = 2 days, again pixel 400.
TGraphView ZoomAboutTime(TGraphView view, TDateTime time, double factor)
{
    const double before = view.PixelsPerDay;
    view.PixelsPerDay = ScaledWithin(before, factor, kMinimumPixelsPerDay, kMaximumPixelsPerDay);
    // The scale actually reached decides the shift, so a limited zoom still keeps the time in place.
    view.LeftTime = time - (time - view.LeftTime) * before / view.PixelsPerDay;
    return view;
}

TGraphView ZoomAboutCentreValue(TGraphView view, double factor)
{
    // Read before the scale changes, since the value at the centre depends on it.
    const double centre = view.ValueAtCentre();
    view.PixelsPerValue = ScaledWithin(view.PixelsPerValue, factor, kMinimumPixelsPerValue, kMaximumPixelsPerValue);
    return CentreOnValue(view, centre);
}

TGraphView WheelZoom(TGraphView view, double x, double y, bool zoomIn)
{
    // The time and value under the pointer are taken at the old scales; the edges are then worked
    // back from them at the new ones.
    const TDateTime time = view.TimeAtX(x);
    const double value = view.ValueAtY(y);
    const double factor = zoomIn ? kWheelZoomFactor : 1.0 / kWheelZoomFactor;
    view.PixelsPerDay = ScaledWithin(view.PixelsPerDay, factor, kMinimumPixelsPerDay, kMaximumPixelsPerDay);
    view.PixelsPerValue = ScaledWithin(view.PixelsPerValue, factor, kMinimumPixelsPerValue, kMaximumPixelsPerValue);
    view.LeftTime = time - x / view.PixelsPerDay;
    view.TopValue = value + y / view.PixelsPerValue;
    return view;
}

TGraphView ZoomToTimes(TGraphView view, TDateTime start, TDateTime end)
{
    // The left time comes first because SetTimeAtRight measures from it. The final centring
    // matters when the scale was limited and the end missed the right edge.
    view.LeftTime = start;
    view = SetTimeAtRight(view, end);
    return CentreOnTime(view, (start + end) / 2);
}

TGraphView ZoomToValues(TGraphView view, double top, double bottom)
{
    view.TopValue = top;
    view = SetValueAtBottom(view, bottom);
    return CentreOnValue(view, (top + bottom) / 2);
}

// Works from the view at the press and the whole travel, not from the previous move, so rounding
// does not build up during a drag.
TGraphView PanView(const TGraphView& atPress, double dx, double dy)
{
    TGraphView view = atPress;
    view.LeftTime = atPress.LeftTime - atPress.PixelsToDays(dx);
    view.TopValue = atPress.TopValue + atPress.PixelsToValue(dy);
    return view;
}

// Dragging from x 30 back to 12 gives a left of 12 and a width of 19, so Right() is 30 again.
TZoomRectangle NormalisedZoomRectangle(int x1, int y1, int x2, int y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1};
}

std::optional<TGraphView> ZoomToRectangle(const TGraphView& view, const TZoomRectangle& r)
{
    if (r.Width < kZoomRectangleMinimum || r.Height < kZoomRectangleMinimum)
        return std::nullopt;
    TGraphView zoomed = view;
    // All four edges are read from the untouched view; reading them from the one being changed
    // would mix old and new scales.
    zoomed.LeftTime = view.TimeAtX(r.Left);
    zoomed.TopValue = view.ValueAtY(r.Top);
    zoomed = SetTimeAtRight(zoomed, view.TimeAtX(r.Right()));
    return SetValueAtBottom(zoomed, view.ValueAtY(r.Bottom()));
}

// The upper limit is applied last and wins when both cannot hold. A span of 700 asks for a top of
// at least 426.85, yet with the default limit the top becomes 350.
TGraphView LimitTopValue(TGraphView view, double highestTop)
{
    view.TopValue = std::min(std::max(view.TopValue, view.ValueSpan() + kAbsoluteZero),
                             std::max(kHighestTopValue, highestTop));
    return view;
}

TGraphView MoveTopValueBy(TGraphView view, double delta, double highestTop)
{
    view.TopValue += delta;
    return LimitTopValue(view, highestTop);
}

// With 10 days visible and samples from day 0 to day 100, the left time runs from -0.5 to 90.5.
// Data no longer than 0.9 of the visible span leaves High at or below Low, and the bar then has
// nothing to scroll.
TScrollRange XScrollRange(const TGraphView& view, TDateTime firstSample, TDateTime lastSample)
{
    const double span = view.TimeSpan();
    return {firstSample - kScrollMargin * span, lastSample - (1 - kScrollMargin) * span};
}

// The range holds top values: a span of 20 over data from 0 to 40 gives 19 to 41.
TScrollRange YScrollRange(const TGraphView& view, double maximum, double minimum)
{
    const double span = view.ValueSpan();
    return {minimum + (1 - kScrollMargin) * span, maximum + kScrollMargin * span};
}

int XScrollPosition(const TGraphView& view, const TScrollRange& r)
{
    if (!(r.High > r.Low))
        return kScrollEndMargin;
    return LimitedScrollPosition((view.LeftTime - r.Low) * kScrollMaximum / (r.High - r.Low));
}

// Runs against the values, with the highest top at position 0. In a range of 19 to 41, a top value
// of 30 gives 500000.
int YScrollPosition(const TGraphView& view, const TScrollRange& r)
{
    if (!(r.Low < r.High))
        return kScrollEndMargin;
    return LimitedScrollPosition((r.High - view.TopValue) * kScrollMaximum / (r.High - r.Low));
}

TDateTime LeftTimeAtXScroll(const TScrollRange& r, int position)
{
    return r.High > r.Low ? r.Low + (r.High - r.Low) * position / kScrollMaximum : r.Low;
}

double TopValueAtYScroll(const TScrollRange& r, int position)
{
    return r.Low < r.High ? r.High - (r.High - r.Low) * position / kScrollMaximum : r.High;
}

// The ends are tested before the drag flag, so a thumb dragged right to an end also goes exactly
// there. The remembered position must be the one the last change left, as steps and pages are told
// only by a difference of 1 or 2.
TScrollMove ClassifyScrollChange(int position, int remembered, bool thumbDragged)
{
    if (position <= 0)
        return TScrollMove::ToFirst;
    if (position >= kScrollMaximum)
        return TScrollMove::ToLast;
    if (thumbDragged)
        return TScrollMove::ToPosition;
    switch (position - remembered) {
    case -2: return TScrollMove::PageBack;
    case -1: return TScrollMove::StepBack;
    case 1: return TScrollMove::StepForward;
    case 2: return TScrollMove::PageForward;
    default: return TScrollMove::ToPosition;
    }
}

namespace {

// The signed distance of a step or page move, in visible spans; 0 for the other moves.
double SpansOf(TScrollMove move)
{
    switch (move) {
    case TScrollMove::PageBack: return -1;
    case TScrollMove::StepBack: return -kStepFraction;
    case TScrollMove::StepForward: return kStepFraction;
    case TScrollMove::PageForward: return 1;
    default: return 0;
    }
}

}  // namespace

TScrollResult ApplyXScrollChange(const TGraphView& view, const TScrollRange& r, TScrollMove move, int position)
{
    TGraphView moved = view;
    switch (move) {
    case TScrollMove::ToFirst: moved.LeftTime = r.Low; return {moved, kScrollEndMargin};
    case TScrollMove::ToLast: moved.LeftTime = r.High; return {moved, kScrollMaximum - kScrollEndMargin};
    case TScrollMove::ToPosition: moved.LeftTime = LeftTimeAtXScroll(r, position); return {moved, position};
    // Steps and pages go by the visible span, whatever the length of the data, so the bar's
    // position is recomputed from the view reached.
    default: moved.LeftTime += SpansOf(move) * view.TimeSpan(); return {moved, XScrollPosition(moved, r)};
    }
}

TScrollResult ApplyYScrollChange(const TGraphView& view, const TScrollRange& r, TScrollMove move, int position)
{
    TGraphView moved = view;
    int kept = position;
    switch (move) {
    case TScrollMove::ToFirst: moved.TopValue = r.High; kept = kScrollEndMargin; break;
    case TScrollMove::ToLast: moved.TopValue = r.Low; kept = kScrollMaximum - kScrollEndMargin; break;
    case TScrollMove::ToPosition: moved.TopValue = TopValueAtYScroll(r, position); break;
    // Back moves have a negative distance, so subtracting it raises the top value and shows higher
    // values.
    default: moved.TopValue -= SpansOf(move) * view.ValueSpan(); break;
    }
    // Passing the range's High lets data that needs a top above 350 still be reached. Limiting
    // comes before the position is recomputed, so after a step the bar matches the limited view.
    moved = LimitTopValue(moved, r.High);
    if (move != TScrollMove::ToFirst && move != TScrollMove::ToLast && move != TScrollMove::ToPosition)
        kept = YScrollPosition(moved, r);
    return {moved, kept};
}

}  // namespace kvw
