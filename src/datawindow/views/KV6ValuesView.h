#pragma once

// The Values tab: the shown channels' samples as text in as many columns as fit (or a fixed
// number), optionally led by date and time and separated by day lines, coloured by limits or
// time periods, marked samples flagged. It pages by sample number rather than by pixels.

#include <QColor>

#include <cstdint>

namespace kvw {

class TKV6MDIChildDataForm;
class TKV6LoggerDataSet;
struct ValuesDisplaySettings;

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
// Limit colouring of a temperature channel (1 or 3) at sample i: by the TTV period limits while
// [Statistics Display] Show TTV Statistics is on, else by the display limits while [View]
// ShowLimits is on, else the in-range colour.
QColor TemperatureSampleColour(const TKV6LoggerDataSet& dataSet, int channel, std::int32_t sample,
                               const TValuesColours& colours);

// The paint callback of the Values surface.
void PaintChildValues(TKV6MDIChildDataForm& window);
// The vertical bar's metrics and position from the window's first sample and layout.
void RecalculateValuesYScrollbarMetrics(TKV6MDIChildDataForm& window);
void AdjustValuesYScrollbarPosition(TKV6MDIChildDataForm& window);
void DoValuesPaintboxYScrollbarChange(TKV6MDIChildDataForm& window, int position);
// Paging keys; true when the key was one of them (Left and Right scroll the surface instead).
bool DoValuesKeyDown(TKV6MDIChildDataForm& window, int key, bool ctrl);
void DoValuesMouseWheel(TKV6MDIChildDataForm& window, bool ctrl, int delta);

}  // namespace kvw
