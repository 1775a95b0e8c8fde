#include "datawindow/graph/GraphGeometry.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/Rounding.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <algorithm>

namespace kvw {

namespace {
constexpr double kOneMillisecond = 1.0 / 86400000.0;
constexpr int kHumidityChannel = 2;
}  // namespace

int GraphPixel(double product)
{
    if (!(product > -kGraphPixelLimit))
        return static_cast<int>(-kGraphPixelLimit);
    return static_cast<int>(Round(std::min(product, kGraphPixelLimit)));
}

int TGraphView::XAtTime(TDateTime time) const
{
    return GraphPixel((time - LeftTime) * PixelsPerDay);
}

int TGraphView::YAtValue(double value) const
{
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
    return {d.GraphLDSDateTimeAtLeft, d.GraphPixelsPerDay,   d.GraphLoggedValueAtTop,
            d.GraphPixelsPerLoggedValue, d.GraphWidthPixels, d.GraphHeightPixels};
}

void StoreGraphView(TKV6LoggerDataSet& d, const TGraphView& view)
{
    d.GraphLDSDateTimeAtLeft = view.LeftTime;
    d.GraphPixelsPerDay = view.PixelsPerDay;
    d.GraphLoggedValueAtTop = view.TopValue;
    d.GraphPixelsPerLoggedValue = view.PixelsPerValue;
    d.GraphWidthPixels = view.Width;
    d.GraphHeightPixels = view.Height;
}

double HumidityToGraphValue(double humidity, bool fahrenheit)
{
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

double ChannelExtreme(const TKV6LoggerDataSet& d, int channel, bool maximum, bool fahrenheit)
{
    const TKV6LoggerChannel& c = d.Channel(channel);
    if (c.Samples.empty())
        return 0;
    const TStatisticsRecord2& all = c.Statistics.at(ChannelStatistics::AllSamples);
    const double value = maximum ? all.Maximum : all.Minimum;
    return channel == kHumidityChannel ? HumidityToGraphValue(value, fahrenheit) : value;
}

double DisplayedExtreme(const TKV6LoggerDataSet& d, int parameter, bool maximum, bool fahrenheit)
{
    const auto pick = [maximum](double a, double b) { return maximum ? std::max(a, b) : std::min(a, b); };
    const auto extreme = [&](int channel) { return ChannelExtreme(d, channel, maximum, fahrenheit); };
    const auto withSecond = [&](int second) {
        return d.Channel(second).Samples.empty() ? extreme(1) : pick(extreme(1), extreme(second));
    };
    switch (parameter) {
    case 1: return extreme(1);
    case 2: return extreme(2);
    case 3: return withSecond(2);
    case 4: return extreme(3);
    case 5: return withSecond(3);
    default: return 0;
    }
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

std::int32_t GetGraphSampleAtX(const TKV6LoggerDataSet& d, double x)
{
    if (!(d.SamplePeriod > kOneMillisecond)) {
        RecordException(QStringLiteral("GetGraphSampleAtX"), QStringLiteral("Trap (SamplePeriod = 0)"));
        return 1;
    }
    const double position =
        (x / d.GraphPixelsPerDay + d.GraphLDSDateTimeAtLeft - d.LDSDateOfFirstSample) / d.SamplePeriod + 1;
    return d.ClampedSampleIndex(position);
}

}  // namespace kvw
