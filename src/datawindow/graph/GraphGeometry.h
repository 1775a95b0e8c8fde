#pragma once

// The graph's coordinate system: the four view numbers kept in the data set and the surface size,
// as one value type that keys the layer caches, and the mappings between pixels and data every
// painter, hit test and navigation step uses. Times are data-set date-times in days; values are on
// the internal scale (degrees Celsius; humidity placed through HumidityToGraphValue).

#include "foundation/DateTimeType.h"

#include <cstdint>

namespace kvw {

class TKV6LoggerDataSet;

inline constexpr double kGraphMinutesPerDay = 1440.0;
inline constexpr double kGraphOneMinute = 1.0 / kGraphMinutesPerDay;
inline constexpr double kGraphPixelLimit = 32768.0;

struct TGraphView {
    TDateTime LeftTime = 0;
    double PixelsPerDay = 1024.0;
    double TopValue = 0;
    double PixelsPerValue = 76.8;
    int Width = 0;
    int Height = 0;

    bool operator==(const TGraphView&) const = default;

    // Pixel positions, limited to -32768..32768 before rounding (halves to even).
    int XAtTime(TDateTime time) const;
    int YAtValue(double value) const;
    // A pixel distance as days or value units (a scale that is not positive taken as 1).
    double PixelsToDays(double pixels) const;
    double PixelsToValue(double pixels) const;
    TDateTime TimeAtX(double x) const { return LeftTime + PixelsToDays(x); }
    double ValueAtY(double y) const { return TopValue - PixelsToValue(y); }
    // The time span of the surface is width - 1 pixels; the value span its full height.
    double TimeSpan() const { return PixelsToDays(Width - 1); }
    double ValueSpan() const { return PixelsToValue(Height); }
    TDateTime TimeAtRight() const { return LeftTime + TimeSpan(); }
    TDateTime TimeAtCentre() const { return LeftTime + TimeSpan() / 2; }
    double ValueAtBottom() const { return TopValue - ValueSpan(); }
    double ValueAtCentre() const { return TopValue - ValueSpan() / 2; }
    // The data set's edges: the full width and height in pixels (GraphRightEdgeTime, GraphBottomValue).
    TDateTime RightEdgeTime() const { return LeftTime + Width / PixelsPerDay; }
    double BottomEdgeValue() const { return TopValue - Height / PixelsPerValue; }
};

// The edges of a view whatever the size of the surface showing it: what a file and the
// previous-files list keep, so that a window of another width shows the same span.
struct TGraphSpan {
    TDateTime Left = 0, Right = 0;
    double Top = 0, Bottom = 0;

    bool operator==(const TGraphSpan&) const = default;
    bool Valid() const;  // a time and a value span, in finite numbers
};
TGraphSpan GraphSpanOf(const TGraphView& view);            // its edges at its size
TGraphSpan HeldGraphSpanOf(const TKV6LoggerDataSet& dataSet);  // the span it holds (see HasGraphSpan)

// Not above -32768 (a NaN included) gives -32768, never a wrapped value.
int GraphPixel(double product);

TGraphView GraphViewOf(const TKV6LoggerDataSet& dataSet);
void StoreGraphView(TKV6LoggerDataSet& dataSet, const TGraphView& view);

// Humidity numbers are placed where the axis label shows the same number.
double HumidityToGraphValue(double humidity, bool fahrenheit);
double HumidityToGraphValue(double humidity);  // with the display unit of the settings

// The value of a sample as the graph places it: channel 2 (humidity) through HumidityToGraphValue.
double GraphValueOfSample(const TKV6LoggerDataSet& dataSet, int channel, std::int32_t sample, bool fahrenheit);
// The present sample of the channel nearest to n, the earlier one on a tie; 0 when the channel
// holds no reading at all.
std::int32_t NearestPresentSample(const TKV6LoggerDataSet& dataSet, int channel, std::int32_t n);

// The largest and smallest value of the shown channels over all samples (humidity placed through
// HumidityToGraphValue); a channel without samples counts as 0, but a second channel without
// samples is left out.
double GetChildDisplayedMaximum(const TKV6LoggerDataSet& dataSet, int displayedParameter, bool fahrenheit);
double GetChildDisplayedMinimum(const TKV6LoggerDataSet& dataSet, int displayedParameter, bool fahrenheit);

// The sample under an x position: 1 for a sample period not above 1 ms (recorded as a trap).
std::int32_t GetGraphSampleAtX(const TKV6LoggerDataSet& dataSet, double x);

}  // namespace kvw
