/*
 * Converts between the graph's pixels and its times and values, and moves the view by that
 * arithmetic. The near-left, near-right and centring setters keep the scale and shift the left or
 * top edge; the at-right and at-bottom setters keep that edge and change the scale.
 */
#include "datawindow/KV6GraphViewGeometry.h"

#include "datawindow/KV6MDIChildForm.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <algorithm>

namespace kvw {

namespace {

constexpr double kOneMinute = 1.0 / 1440.0;
constexpr double kMinimumValueSpan = 0.1;

}  // namespace

double GraphTimeSpan(const TKV6LoggerDataSet& d)
{
    // The lower bound of 1 rules out a division by zero. A width of 1441 pixels at 1440 pixels per
    // day spans 1 day.
    return (d.GraphWidthPixels - 1) / std::max(1.0, d.GraphPixelsPerDay);
}

double GraphValueSpan(const TKV6LoggerDataSet& d)
{
    return d.GraphHeightPixels / std::max(1.0, d.GraphPixelsPerLoggedValue);
}

TDateTime GraphTimeAtCentre(const TKV6LoggerDataSet& d)
{
    return d.GraphLDSDateTimeAtLeft + GraphTimeSpan(d) / 2;
}

double GraphValueAtCentre(const TKV6LoggerDataSet& d)
{
    // Values fall from top to bottom, so the centre lies half a span below the top.
    return d.GraphLoggedValueAtTop - GraphValueSpan(d) / 2;
}

void SetChildGraphTimeNearLeft(TKV6MDIChildDataForm& window, TDateTime time)
{
    window.SetChildGraphLDSDateTimeAtLeft(time - 0.1 * GraphTimeSpan(window.DataSet()));
}

void SetChildGraphTimeNearRight(TKV6MDIChildDataForm& window, TDateTime time)
{
    window.SetChildGraphLDSDateTimeAtLeft(time - 0.9 * GraphTimeSpan(window.DataSet()));
}

void CentreChildGraphOnTime(TKV6MDIChildDataForm& window, TDateTime time)
{
    window.SetChildGraphLDSDateTimeAtLeft(time - GraphTimeSpan(window.DataSet()) / 2);
}

void SetChildGraphTimeAtRight(TKV6MDIChildDataForm& window, TDateTime time)
{
    const TKV6LoggerDataSet& d = window.DataSet();
    // With the left edge at day 10, time 12 and 801 pixels, the scale becomes 800 / 2 = 400 pixels
    // per day. A time at or before the left edge counts as one minute.
    window.SetChildGraphPixelsPerDay((d.GraphWidthPixels - 1) / std::max(time - d.GraphLDSDateTimeAtLeft, kOneMinute));
}

void SetChildGraphValueAtBottom(TKV6MDIChildDataForm& window, double value)
{
    const TKV6LoggerDataSet& d = window.DataSet();
    window.SetChildGraphPixelsPerLoggedValue(d.GraphHeightPixels /
                                             std::max(d.GraphLoggedValueAtTop - value, kMinimumValueSpan));
}

void CentreChildGraphOnValue(TKV6MDIChildDataForm& window, double value)
{
    window.SetChildGraphValueAtTop(value + GraphValueSpan(window.DataSet()) / 2);
}

}  // namespace kvw
