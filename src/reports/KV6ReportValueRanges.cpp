/*
 * Works out which stretch of time and values a report's graph covers, and the statistics that go
 * with it. A sample-range option is first resolved by ViewOption; RangeByResolvedOption then turns
 * it into start, end, top and bottom, and WindowStatisticsByResolvedOption adds records for the
 * visible samples. Functions taking a window read its data set and the SampleRange setting at each
 * call; those taking a data set get the option from the caller or fix it to the whole record.
 * ReportContentOf gathers range and statistics under one resolved option.
 */
#include "reports/KV6ReportValueRanges.h"

#include "loggermodel/DataWindowView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <algorithm>

namespace kvw {

namespace {

constexpr int kHumidityChannel = 2;

const TStatisticsRecord2& RangeRecord(const TKV6LoggerDataSet& d, int channel, int option)
{
    // Any option but BetweenMarkers reads the statistics of all samples, so this record does not
    // describe what a graph window shows.
    return d.Channel(channel).Statistics.at(option == ReportSampleRange::BetweenMarkers ? ChannelStatistics::StartToEnd
                                                                                       : ChannelStatistics::AllSamples);
}

// The printed graph plots humidity so that it reads off Fahrenheit labels.
double Extreme(const TKV6LoggerDataSet& d, int channel, int option, bool top)
{
    const TStatisticsRecord2& r = RangeRecord(d, channel, option);
    const double value = top ? r.Maximum : r.Minimum;
    // Humidity 50 becomes (50 - 32) × 5 / 9 = 10, the place that a Fahrenheit label marks as 50.
    // Channels other than 2 pass through unchanged.
    return channel == kHumidityChannel && DisplayUnitIsFahrenheit() ? FahrenheitToCelsius(value) : value;
}

double ExtremeByCode(const TKV6LoggerDataSet& d, std::uint8_t code, int option, bool top)
{
    // With two channels the range must hold both, so the larger maximum or the smaller minimum
    // wins. An unknown code gives 0 for top and bottom alike.
    const auto pick = [top](double a, double b) { return top ? std::max(a, b) : std::min(a, b); };
    switch (code) {
    case 1: return Extreme(d, 1, option, top);
    case 2: return Extreme(d, kHumidityChannel, option, top);
    case 3: return pick(Extreme(d, 1, option, top), Extreme(d, kHumidityChannel, option, top));
    case 4: return Extreme(d, 3, option, top);
    case 5: return pick(Extreme(d, 1, option, top), Extreme(d, 3, option, top));
    default: return 0;
    }
}

// The visible graph window of a data set that holds no view (no window ever kept its size, and no
// span came with its file), or one that does not show the trip, is the whole trip.
int ViewOption(const TKV6LoggerDataSet& d, int option)
{
    return option == ReportSampleRange::GraphWindow && !d.GraphViewShowsTrip() ? ReportSampleRange::WholeRecord
                                                                                 : option;
}

} // namespace

int ReportSampleRangeSetting()
{
    // A stored setting outside the range is pulled to the nearest end: 7 counts as 2, -1 as 0.
    return std::clamp(GlobalSettings().Printing.SampleRange, 0, 2);
}

namespace {

// The range by an option already resolved with ViewOption: the view is checked once a report.
TReportGraphRange RangeByResolvedOption(const TKV6LoggerDataSet& d, std::uint8_t code, int option)
{
    switch (option) {
    case ReportSampleRange::WholeRecord:
        return {d.SampleTime(1), d.SampleTime(d.SamplesLogged), ExtremeByCode(d, code, option, true),
                ExtremeByCode(d, code, option, false)};
    case ReportSampleRange::GraphWindow:
        // A window zoomed to the whole trip adds edges in pixels, which differ with its size: the
        // whole trip's range prints alike from every window and route.
        if (d.GraphViewIsWholeTrip())
            return RangeByResolvedOption(d, code, ReportSampleRange::WholeRecord);
        // These are the window's own edges, so the parameter code plays no part here. The
        // recursion above goes one level deep, as the WholeRecord case returns at once.
        return {d.GraphLDSDateTimeAtLeft, d.GraphRightEdgeTime(), d.GraphLoggedValueAtTop, d.GraphBottomValue()};
    default:
        return {d.SampleTime(d.StartSample), d.SampleTime(d.EndSample), ExtremeByCode(d, code, option, true),
                ExtremeByCode(d, code, option, false)};
    }
}

std::array<std::optional<TStatisticsRecord2>, 3> WindowStatisticsByResolvedOption(const TKV6LoggerDataSet& d,
                                                                                    int option)
{
    std::array<std::optional<TStatisticsRecord2>, 3> records;
    if (option != ReportSampleRange::GraphWindow)
        return records;
    // Entry 0 belongs to channel 1 and entry 2 to channel 3; a channel without samples keeps an
    // empty entry. A window on the whole trip still gets its records here, although its graph
    // range is taken from the whole record.
    for (int channel = 1; channel <= 3; ++channel)
        if (!d.Channel(channel).Samples.empty())
            records.at(static_cast<std::size_t>(channel - 1)) = VisibleSamplesStatistics(d, channel);
    return records;
}

} // namespace

TDateTime GetGraphStartTimeByOption(const TKV6LoggerDataSet& d, int option)
{
    // Code 0 is enough since only the time is kept; the values that come with it are dropped.
    return RangeByResolvedOption(d, 0, ViewOption(d, option)).Start;
}

TDateTime GetGraphEndTimeByOption(const TKV6LoggerDataSet& d, int option)
{
    return RangeByResolvedOption(d, 0, ViewOption(d, option)).End;
}

double GetGraphTopValueByOption(const TKV6LoggerDataSet& d, std::uint8_t code, int option)
{
    return RangeByResolvedOption(d, code, ViewOption(d, option)).Top;
}

double GetGraphBottomValueByOption(const TKV6LoggerDataSet& d, std::uint8_t code, int option)
{
    return RangeByResolvedOption(d, code, ViewOption(d, option)).Bottom;
}

TDateTime GetReportGraphStartDateTime(IDataWindowView& window)
{
    return GetGraphStartTimeByOption(window.DataSet(), ReportSampleRangeSetting());
}

TDateTime GetReportGraphEndDateTime(IDataWindowView& window)
{
    return GetGraphEndTimeByOption(window.DataSet(), ReportSampleRangeSetting());
}

double GetReportGraphTopValue(IDataWindowView& window)
{
    return GetGraphTopValueByOption(window.DataSet(), window.GetChildDisplayedParameter(), ReportSampleRangeSetting());
}

double GetReportGraphBottomValue(IDataWindowView& window)
{
    return GetGraphBottomValueByOption(window.DataSet(), window.GetChildDisplayedParameter(),
                                       ReportSampleRangeSetting());
}

TReportGraphRange GetReportGraphRange(IDataWindowView& window)
{
    return ReportContentOf(window).Graph;
}

std::array<std::optional<TStatisticsRecord2>, 3> ReportWindowStatistics(const TKV6LoggerDataSet& d, int sampleRange)
{
    return WindowStatisticsByResolvedOption(d, ViewOption(d, sampleRange));
}

TReportContent ReportContentOf(const TKV6LoggerDataSet& d, std::uint8_t displayedParameter, int sampleRange)
{
    // Resolving once keeps graph and statistics on the same range. SampleRange below keeps the
    // option as asked for: GraphWindow on a data set whose view does not show the trip stays
    // GraphWindow there, while the graph covers the whole record and WindowStatistics holds three
    // empty entries.
    const int option = ViewOption(d, sampleRange);
    TReportContent content;
    content.DisplayedParameter = displayedParameter;
    content.SampleRange = sampleRange;
    content.Graph = RangeByResolvedOption(d, displayedParameter, option);
    content.WindowStatistics = WindowStatisticsByResolvedOption(d, option);
    return content;
}

TReportContent ReportContentOf(IDataWindowView& window)
{
    return ReportContentOf(window.DataSet(), window.GetChildDisplayedParameter(), ReportSampleRangeSetting());
}

TDateTime GetFullGraphStartDateTime(const TKV6LoggerDataSet& d)
{
    return GetGraphStartTimeByOption(d, ReportSampleRange::WholeRecord);
}

TDateTime GetFullGraphEndDateTime(const TKV6LoggerDataSet& d)
{
    return GetGraphEndTimeByOption(d, ReportSampleRange::WholeRecord);
}

double GetFullGraphTopValue(const TKV6LoggerDataSet& d)
{
    // LoggingMode serves as the code here instead of a window's displayed parameter, so what a
    // window has on show does not choose the channels.
    return GetGraphTopValueByOption(d, d.LoggingMode, ReportSampleRange::WholeRecord);
}

double GetFullGraphBottomValue(const TKV6LoggerDataSet& d)
{
    return GetGraphBottomValueByOption(d, d.LoggingMode, ReportSampleRange::WholeRecord);
}

TReportGraphRange GetFullGraphRange(const TKV6LoggerDataSet& d)
{
    return {GetFullGraphStartDateTime(d), GetFullGraphEndDateTime(d), GetFullGraphTopValue(d),
            GetFullGraphBottomValue(d)};
}

} // namespace kvw
