/*
 * Converts between data-set times or values and pixel positions, moves the view's numbers in and
 * out of the data set, and finds samples and extremes as the graph places them. Data goes to
 * pixels through GraphPixel, which limits a position before it becomes an integer, while the way
 * back stays in double. Samples and extremes of the humidity channel both pass through
 * HumidityToGraphValue, so they can be compared on one scale. Nothing is remembered between calls:
 * the data set and the view passed in hold all the state.
 */
#include "datawindow/graph/GraphGeometry.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/Rounding.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace kvw {

namespace {
constexpr double kOneMillisecond = 1.0 / 86400000.0;
constexpr int kHumidityChannel = 2;
}  // namespace

int GraphPixel(double product)
{
    // Written as a negation so that a NaN, for which every comparison is false, is caught here
    // too; converting one to int would be undefined.
    if (!(product > -kGraphPixelLimit))
        return static_cast<int>(-kGraphPixelLimit);
    // Only the upper limit is left to apply, and it must come before the cast: a far-off time
    // would overflow an int.
    return static_cast<int>(Round(std::min(product, kGraphPixelLimit)));
}

int TGraphView::XAtTime(TDateTime time) const
{
    return GraphPixel((time - LeftTime) * PixelsPerDay);
}

int TGraphView::YAtValue(double value) const
{
    // Pixel rows grow downwards, so a value below the top gives a positive row: 2 units below it
    // at 76.8 pixels a unit is 153.6, row 154.
    return GraphPixel((TopValue - value) * PixelsPerValue);
}

// A scale below one pixel a unit is one Zoom All chose to show a wide range whole: it converts as
// it stands. Only a scale that is not positive is taken as one pixel a unit.
double TGraphView::PixelsToDays(double pixels) const
{
    return pixels / (PixelsPerDay > 0 ? PixelsPerDay : 1.0);
}

double TGraphView::PixelsToValue(double pixels) const
{
    return pixels / (PixelsPerValue > 0 ? PixelsPerValue : 1.0);
}

TGraphView GraphViewOf(const TKV6LoggerDataSet& d)
{
    // The values fill TGraphView by position, so this order must follow its member order; swapped
    // doubles would still compile.
    return {d.GraphLDSDateTimeAtLeft, d.GraphPixelsPerDay,   d.GraphLoggedValueAtTop,
            d.GraphPixelsPerLoggedValue, d.GraphWidthPixels, d.GraphHeightPixels};
}

void StoreGraphView(TKV6LoggerDataSet& d, const TGraphView& view)
{
    // Writes the six fields GraphViewOf reads. The right and bottom edges that HeldGraphSpanOf
    // returns are separate fields and stay as they were.
    d.GraphLDSDateTimeAtLeft = view.LeftTime;
    d.GraphPixelsPerDay = view.PixelsPerDay;
    d.GraphLoggedValueAtTop = view.TopValue;
    d.GraphPixelsPerLoggedValue = view.PixelsPerValue;
    d.GraphWidthPixels = view.Width;
    d.GraphHeightPixels = view.Height;
}

bool TGraphSpan::Valid() const
{
    // The two comparisons already fail for a NaN. The finite tests turn away infinite edges, such
    // as the right edge of a view with a width but zero pixels a day.
    return Right > Left && Top > Bottom && std::isfinite(Left) && std::isfinite(Right) && std::isfinite(Top) &&
           std::isfinite(Bottom);
}

TGraphSpan GraphSpanOf(const TGraphView& view)
{
    return {view.LeftTime, view.RightEdgeTime(), view.TopValue, view.BottomEdgeValue()};
}

TGraphSpan HeldGraphSpanOf(const TKV6LoggerDataSet& d)
{
    return {d.GraphLDSDateTimeAtLeft, d.GraphLDSDateTimeAtRight, d.GraphLoggedValueAtTop, d.GraphLoggedValueAtBottom};
}

double HumidityToGraphValue(double humidity, bool fahrenheit)
{
    // With Fahrenheit shown, a humidity of 50 is placed at 10 degrees Celsius, the height whose
    // label reads 50.
    return fahrenheit ? FahrenheitToCelsius(humidity) : humidity;
}

double HumidityToGraphValue(double humidity)
{
    return HumidityToGraphValue(humidity, DisplayUnitIsFahrenheit());
}

double GraphValueOfSample(const TKV6LoggerDataSet& d, int channel, std::int32_t sample, bool fahrenheit)
{
    const double value = d.GetSampleValue(channel, sample);
    return channel == kHumidityChannel ? HumidityToGraphValue(value, fahrenheit) : value;
}

namespace {

// A channel without samples, or whose samples are all missing, has no extreme to show.
bool ChannelHasReadings(const TKV6LoggerDataSet& d, int channel)
{
    const TKV6LoggerChannel& c = d.Channel(channel);
    return !c.Samples.empty() && c.Statistics.at(ChannelStatistics::AllSamples).Count > 0;
}

// Call only after ChannelHasReadings has returned true: the record's extremes mean nothing while
// its count is zero.
double ChannelExtreme(const TKV6LoggerDataSet& d, int channel, bool maximum, bool fahrenheit)
{
    const TStatisticsRecord2& all = d.Channel(channel).Statistics.at(ChannelStatistics::AllSamples);
    const double value = maximum ? all.Maximum : all.Minimum;
    return channel == kHumidityChannel ? HumidityToGraphValue(value, fahrenheit) : value;
}

// Over the shown channels that hold readings; 0 when none does.
double DisplayedExtreme(const TKV6LoggerDataSet& d, int parameter, bool maximum, bool fahrenheit)
{
    // Channel numbers start at 1, so a 0 here marks an unused place and is skipped in the loop
    // below.
    std::array<int, 2> shown{};
    switch (parameter) {
    case 1: shown = {1, 0}; break;
    case 2: shown = {2, 0}; break;
    case 3: shown = {1, 2}; break;
    case 4: shown = {3, 0}; break;
    case 5: shown = {1, 3}; break;
    default: return 0;
    }
    // Starts empty rather than at 0, which would win wrongly: for channel maxima of -20 and -5 the
    // result must be -5, not 0.
    std::optional<double> extreme;
    for (const int channel : shown) {
        if (channel == 0 || !ChannelHasReadings(d, channel))
            continue;
        const double value = ChannelExtreme(d, channel, maximum, fahrenheit);
        extreme = !extreme ? value : maximum ? std::max(*extreme, value) : std::min(*extreme, value);
    }
    return extreme.value_or(0);
}

}  // namespace

double GetChildDisplayedMaximum(const TKV6LoggerDataSet& d, int displayedParameter, bool fahrenheit)
{
    return DisplayedExtreme(d, displayedParameter, true, fahrenheit);
}

double GetChildDisplayedMinimum(const TKV6LoggerDataSet& d, int displayedParameter, bool fahrenheit)
{
    return DisplayedExtreme(d, displayedParameter, false, fahrenheit);
}

std::int32_t NearestPresentSample(const TKV6LoggerDataSet& d, int channel, std::int32_t n)
{
    // The bounds are tested first, so the search may step past either end without reading a sample
    // that does not exist.
    const auto present = [&](std::int32_t i) {
        return i >= 1 && i <= d.SamplesLogged && IsPresentValue(d.GetSampleValue(channel, i));
    };
    // Widens by one sample on both sides and stops once both have left the data. From 5 it tries
    // 5, 4, 6, 3, 7; an n outside the data walks in to the nearer end.
    for (std::int32_t step = 0; n - step >= 1 || n + step <= d.SamplesLogged; ++step) {
        if (present(n - step))
            return n - step;
        if (present(n + step))
            return n + step;
    }
    return 0;
}

std::int32_t GetGraphSampleAtX(const TKV6LoggerDataSet& d, double x)
{
    if (!(d.SamplePeriod > kOneMillisecond)) {
        RecordException(QStringLiteral("GetGraphSampleAtX"), QStringLiteral("Trap (SamplePeriod = 0)"));
        return 1;
    }
    // The position counts from 1 and may be fractional. With hourly samples and a left edge two
    // hours after the first one, x = 0 gives 2 + 1 = 3.
    const double position =
        (x / d.GraphPixelsPerDay + d.GraphLDSDateTimeAtLeft - d.LDSDateOfFirstSample) / d.SamplePeriod + 1;
    return d.ClampedSampleIndex(position);
}

}  // namespace kvw
