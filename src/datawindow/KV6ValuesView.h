#pragma once

// The Values tab: samples as text in columns, paged by sample number.

#include "datawindow/KV6TextPage.h"

#include <cstdint>

namespace kvw {

class TKV6LoggerDataSet;

struct TValuesLayout {
    int Fit = 1;     // columns that fit the surface (C)
    int Columns = 1; // values per line (L), at least 1
};

// availableWidth is the surface width less the date and time cells and the 4-pixel margin.
TValuesLayout ValuesColumnLayout(int availableWidth, int columnWidth, bool autoWrap, int columnsSetting);

// n raised to 1 and lowered to the samples logged.
std::int32_t ValuesClampFirstSample(std::int32_t n, std::int32_t samplesLogged);

enum class TValuesKey { PageUp, PageDown, Up, Down };
std::int32_t ValuesFirstSampleAfterKey(std::int32_t first, TValuesKey key, bool ctrl, int columns, int rows,
                                       std::int32_t samplesLogged);

// The vertical scroll bar counts samples.
struct TValuesScrollMetrics {
    int Maximum = 100;
    int SmallChange = 1;
    int LargeChange = 1;
};
// A large change past the bar's 32767 cannot be set and leaves the previous one.
TValuesScrollMetrics ValuesScrollMetrics(std::int32_t samplesLogged, int columns, int rows, int previousLargeChange);
int ValuesScrollPosition(std::int32_t firstSample, std::int32_t samplesLogged, int maximum);
// The first sample for a bar position, kept on the column grid of the current first sample.
std::int32_t ValuesFirstSampleAtPosition(int position, int maximum, std::int32_t samplesLogged,
                                         std::int32_t firstSample, int columns);

struct TValuesColours {
    QColor Above;
    QColor InRange;
    QColor Below;
};
// Limit colouring of a temperature channel's value with [View] ShowLimits (TTV periods aside).
QColor TemperatureLimitColour(double value, double lower, double upper, bool showLimits, const TValuesColours& colours);

// The text of sample i of the shown channels: temperatures in the display unit and humidity with two
// decimals; two channels joined by ", ".
QString ValuesSampleText(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter, std::int32_t sample);

// Rows of the tab from the first sample, layout.Columns samples to a line; only the columns that
// fit are written, followed by " ..." when more are configured.
TTextPage BuildValuesPage(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter, std::int32_t firstSample,
                          const TValuesLayout& layout, int rows);

}  // namespace kvw
