/*
 * Turns logged samples into the lines of a text page and does the arithmetic for moving through
 * them. The sample at the top of the page is the shared quantity: keys and scroll bar positions
 * are turned into a new first sample, which is clamped to the record, and the page is then built
 * from it. Samples are numbered from 1. The functions keep no state, so the caller holds the first
 * sample, the layout and the previous large change between calls.
 */
#include "datawindow/KV6ValuesView.h"

#include "foundation/ProgramFolders.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

constexpr int kHumidityChannel = 2;

QString ChannelValueText(const TKV6LoggerDataSet& d, int channel, std::int32_t sample)
{
    const double v = d.GetSampleValue(channel, sample);
    return channel == kHumidityChannel ? HumidityValueText(v) : DisplayTemperatureText(v);
}

}  // namespace

// A width of 430 with columns of 100 gives a Fit of 4. With wrapping on, Columns follows Fit but
// stays at least 1, so a surface narrower than one column has a Fit of 0 and still steps by one
// sample per line.
TValuesLayout ValuesColumnLayout(int availableWidth, int columnWidth, bool autoWrap, int columnsSetting)
{
    TValuesLayout layout;
    layout.Fit = columnWidth > 0 ? availableWidth / columnWidth : 0;
    layout.Columns = std::max(autoWrap ? layout.Fit : columnsSetting, 1);
    return layout;
}

// An empty record gives 1, which lies past its last sample; BuildValuesPage then writes no sample
// rows.
std::int32_t ValuesClampFirstSample(std::int32_t n, std::int32_t samplesLogged)
{
    return std::min(std::max(n, 1), std::max(samplesLogged, 1));
}

// With 5 columns and 20 rows, PageDown from sample 1 goes to 101 and Down goes to 6. Ctrl makes
// the line keys move by one sample, which shifts the column grid; it has no effect on paging.
std::int32_t ValuesFirstSampleAfterKey(std::int32_t first, TValuesKey key, bool ctrl, int columns, int rows,
                                       std::int32_t samplesLogged)
{
    const std::int32_t page = static_cast<std::int32_t>(rows) * columns;
    const std::int32_t line = ctrl ? 1 : columns;
    switch (key) {
    case TValuesKey::PageUp: first -= page; break;
    case TValuesKey::PageDown: first += page; break;
    case TValuesKey::Up: first -= line; break;
    case TValuesKey::Down: first += line; break;
    }
    return ValuesClampFirstSample(first, samplesLogged);
}

TValuesScrollMetrics ValuesScrollMetrics(std::int32_t samplesLogged, int columns, int rows, int previousLargeChange)
{
    constexpr std::int64_t kScrollLimit = 32767;
    TValuesScrollMetrics m;
    m.Maximum = std::max(samplesLogged, 100);
    m.SmallChange = std::max(columns, 1);
    // The product is formed in 64 bits so that it cannot overflow before it is compared with the
    // limit.
    const std::int64_t large = std::max<std::int64_t>(static_cast<std::int64_t>(columns) * rows, 1);
    m.LargeChange = large > kScrollLimit ? previousLargeChange : static_cast<int>(large);
    return m;
}

// Scales the first sample to the bar's range, which is wider than the record when fewer than 100
// samples are logged: sample 20 of 40 on a bar of 100 gives position 50.
int ValuesScrollPosition(std::int32_t firstSample, std::int32_t samplesLogged, int maximum)
{
    const double position = std::round(static_cast<double>(firstSample) / std::max(samplesLogged, 1) * maximum);
    return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(maximum)));
}

// With 200 samples, first sample 5 and 4 columns, position 50 of 100 aims at sample 100. The
// distance of 95 holds 23 whole lines, so the result is 5 + 92 = 97.
std::int32_t ValuesFirstSampleAtPosition(int position, int maximum, std::int32_t samplesLogged,
                                         std::int32_t firstSample, int columns)
{
    const auto s = static_cast<std::int32_t>(std::round(static_cast<double>(position) / std::max(maximum, 1) *
                                                        samplesLogged));
    const int step = std::max(columns, 1);
    // Integer division truncates toward zero, as the grid step does in both directions.
    return ValuesClampFirstSample(firstSample + step * ((s - firstSample) / step), samplesLogged);
}

// A value equal to a limit counts as in range, because both comparisons are strict.
QColor TemperatureLimitColour(double value, double lower, double upper, bool showLimits, const TValuesColours& colours)
{
    if (!showLimits)
        return colours.InRange;
    if (value < lower)
        return colours.Below;
    if (value > upper)
        return colours.Above;
    return colours.InRange;
}

QString ValuesSampleText(const TKV6LoggerDataSet& d, std::uint8_t displayedParameter, std::int32_t sample)
{
    QStringList parts;
    for (int channel : {1, 2, 3})
        if (SelectionShowsChannel(displayedParameter, channel))
            parts.append(ChannelValueText(d, channel, sample));
    return parts.join(QStringLiteral(", "));
}

TTextPage BuildValuesPage(const TKV6LoggerDataSet& d, std::uint8_t displayedParameter, std::int32_t firstSample,
                          const TValuesLayout& layout, int rows)
{
    TTextPage page;
    if (d.DataSource == KV6DataSetSource::None || d.DataSource == KV6DataSetSource::Kernel) {
        AddTextLine(page, QStringLiteral("You cannot view the logged sample values because there is no data currently "
                                         "loaded.\r\rUse the File/Read Logger function to read data from the logger."));
        return page;
    }
    AddTextLine(page, QStringLiteral("Dates and times are shown in %1").arg(GetDisplayTimeZoneDescription()));
    AddBlankLine(page);
    const int perLine = std::max(layout.Columns, 1);
    std::int32_t sample = ValuesClampFirstSample(firstSample, d.SamplesLogged);
    for (int row = 0; row < rows && sample <= d.SamplesLogged; ++row) {
        TPageLine line;
        for (int k = 1; k <= perLine && sample <= d.SamplesLogged; ++k, ++sample) {
            // Samples in columns that do not fit still advance the counter, so each line starts
            // Columns samples after the one before. With Columns 6 and Fit 4, samples 5 and 6 are
            // skipped, the dots stand in the fifth place, and the next line starts at sample 7.
            if (k > layout.Fit) {
                if (k == layout.Fit + 1)
                    line.Items.push_back({QStringLiteral(" ..."), kDataColour});
                continue;
            }
            const int marks = d.MarkerCountAtSample(sample);
            QString text = ValuesSampleText(d, displayedParameter, sample);
            // One marker adds "*" and three add "*3"; the purple colour applies to the whole item.
            if (marks > 0)
                text += marks > 1 ? QStringLiteral("*%1").arg(marks) : QStringLiteral("*");
            line.Items.push_back({text, marks > 0 ? QColor(0x80, 0x00, 0x80) : kDataColour});
        }
        page.push_back(line);
    }
    return page;
}

}  // namespace kvw
