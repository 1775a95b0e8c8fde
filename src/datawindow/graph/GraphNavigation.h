#pragma once

// How the user moves the graph's view: scale limits, zooms (to a range, about a time, about the
// centre, about the pointer, to a dragged rectangle), placing a time or value, panning, the two
// scroll bars' mapping onto the data, and the limits of vertical moves. Plain functions of the
// view (and of the data range where one is needed); the window stores the result and repaints.

#include "datawindow/graph/GraphGeometry.h"

#include <optional>

namespace kvw {

inline constexpr double kMinimumPixelsPerDay = 1024.0 / 365.0;  // one year across 1024 pixels
inline constexpr double kMaximumPixelsPerDay = 1024.0 * 1440.0;  // one minute across 1024 pixels
inline constexpr double kMinimumPixelsPerValue = 1.536;          // 500 units across 768 pixels
inline constexpr double kMaximumPixelsPerValue = 7680.0;         // 0.1 unit across 768 pixels
inline constexpr double kMinimumValueSpan = 0.1;
inline constexpr double kHighestTopValue = 350.0;
inline constexpr double kAbsoluteZero = -273.15;
inline constexpr double kMenuZoomFactor = 1.5;
inline constexpr double kWheelZoomFactor = 1.33;
inline constexpr int kZoomRectangleMinimum = 10;
inline constexpr int kScrollMaximum = 1000000;
inline constexpr int kScrollEndMargin = 3;

double ClampPixelsPerDay(double pixels);
double ClampPixelsPerValue(double pixels);

// Placing and scaling (every scale goes through its limits).
TGraphView SetTimeAtRight(TGraphView view, TDateTime time);  // scale so that time meets the right edge
TGraphView SetValueAtBottom(TGraphView view, double value);  // scale so that value meets the bottom
TGraphView SetTimeNearLeft(TGraphView view, TDateTime time);   // time at a tenth of the width
TGraphView SetTimeNearRight(TGraphView view, TDateTime time);  // at nine tenths
TGraphView CentreOnTime(TGraphView view, TDateTime time);
TGraphView CentreOnValue(TGraphView view, double value);

// Room kept round a range zoomed to, in pixels: by default 10 on each side; the data window keeps
// its value labels, time labels and sample flags clear of the samples.
struct TZoomBorders {
    int Left = 10, Top = 10, Right = 10, Bottom = 10;
};
// A value and time range within the borders. The scale limits yield where the range needs less
// than their smallest scale, so that the whole range is always shown.
TGraphView ZoomToRange(TGraphView view, double topValue, double bottomValue, TDateTime endTime, TDateTime startTime,
                       const TZoomBorders& borders = {});
// A span's edges at the view's edges (the full width and height, as GraphRightEdgeTime and
// GraphBottomValue measure them); a scale leaves its limits only as Zoom All's may.
TGraphView FitToSpan(TGraphView view, const TGraphSpan& span);
// Horizontal zoom by a factor (above 1 zooms in) keeping the time at its place on the screen.
TGraphView ZoomAboutTime(TGraphView view, TDateTime time, double factor);
// Vertical zoom by a factor about the centre value.
TGraphView ZoomAboutCentreValue(TGraphView view, double factor);
// Both axes by the wheel factor about a point; the time and value under it stay under it.
TGraphView WheelZoom(TGraphView view, double x, double y, bool zoomIn);
// Left edge at start, end at the right edge, centred on their middle.
TGraphView ZoomToTimes(TGraphView view, TDateTime start, TDateTime end);
TGraphView ZoomToValues(TGraphView view, double top, double bottom);

// The view of a pan: the view at the press moved by the pointer's travel since then.
TGraphView PanView(const TGraphView& atPress, double dx, double dy);

// A dragged zoom rectangle, normalised: left and top the smaller coordinates, width and height
// counting both end pixels.
struct TZoomRectangle {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TZoomRectangle&) const = default;
    int Right() const { return Left + Width - 1; }
    int Bottom() const { return Top + Height - 1; }
};
TZoomRectangle NormalisedZoomRectangle(int x1, int y1, int x2, int y2);
// The view of a released zoom rectangle; none when it is narrower or lower than 10 pixels.
std::optional<TGraphView> ZoomToRectangle(const TGraphView& view, const TZoomRectangle& rectangle);

// Vertical moves by the scroll bar or the keys: the top at most 350 (or the highest top the data
// shown needs), the bottom not below -273.15.
TGraphView MoveTopValueBy(TGraphView view, double delta, double highestTop = kHighestTopValue);
TGraphView LimitTopValue(TGraphView view, double highestTop = kHighestTopValue);

// The scroll bars. Horizontally the first sample stands 5 % from the left edge at one end and the
// last sample 5 % from the right edge at the other; vertically the data maximum 5 % below the top
// and the minimum 5 % above the bottom.
struct TScrollRange {
    double Low = 0;
    double High = 0;
};
TScrollRange XScrollRange(const TGraphView& view, TDateTime firstSample, TDateTime lastSample);
TScrollRange YScrollRange(const TGraphView& view, double maximum, double minimum);
int XScrollPosition(const TGraphView& view, const TScrollRange& range);
int YScrollPosition(const TGraphView& view, const TScrollRange& range);
TDateTime LeftTimeAtXScroll(const TScrollRange& range, int position);
double TopValueAtYScroll(const TScrollRange& range, int position);

// What a scroll-bar change asks for, told from the difference to the remembered position.
enum class TScrollMove { ToFirst, ToLast, PageBack, StepBack, StepForward, PageForward, ToPosition };
TScrollMove ClassifyScrollChange(int position, int remembered, bool thumbDragged);
// The new left time or top value of a change, and the position the bar is then left at.
struct TScrollResult {
    TGraphView View;
    int Position = 0;
};
TScrollResult ApplyXScrollChange(const TGraphView& view, const TScrollRange& range, TScrollMove move, int position);
TScrollResult ApplyYScrollChange(const TGraphView& view, const TScrollRange& range, TScrollMove move, int position);

}  // namespace kvw
