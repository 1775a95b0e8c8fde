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
    return d.Channel(channel).Statistics.at(option == ReportSampleRange::BetweenMarkers ? ChannelStatistics::StartToEnd
                                                                                       : ChannelStatistics::AllSamples);
}

// The printed graph plots humidity so that it reads off Fahrenheit labels.
double Extreme(const TKV6LoggerDataSet& d, int channel, int option, bool top)
{
    const TStatisticsRecord2& r = RangeRecord(d, channel, option);
    const double value = top ? r.Maximum : r.Minimum;
    return channel == kHumidityChannel && DisplayUnitIsFahrenheit() ? FahrenheitToCelsius(value) : value;
}

double ExtremeByCode(const TKV6LoggerDataSet& d, std::uint8_t code, int option, bool top)
{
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
    return std::clamp(GlobalSettings().Printing.SampleRange, 0, 2);
}

TDateTime GetGraphStartTimeByOption(const TKV6LoggerDataSet& d, int option)
{
    option = ViewOption(d, option);
    switch (option) {
    case ReportSampleRange::WholeRecord: return d.SampleTime(1);
    case ReportSampleRange::GraphWindow: return d.GraphLDSDateTimeAtLeft;
    default: return d.SampleTime(d.StartSample);
    }
}

TDateTime GetGraphEndTimeByOption(const TKV6LoggerDataSet& d, int option)
{
    option = ViewOption(d, option);
    switch (option) {
    case ReportSampleRange::WholeRecord: return d.SampleTime(d.SamplesLogged);
    case ReportSampleRange::GraphWindow: return d.GraphRightEdgeTime();
    default: return d.SampleTime(d.EndSample);
    }
}

double GetGraphTopValueByOption(const TKV6LoggerDataSet& d, std::uint8_t code, int option)
{
    option = ViewOption(d, option);
    if (option == ReportSampleRange::GraphWindow)
        return d.GraphLoggedValueAtTop;
    return ExtremeByCode(d, code, option, true);
}

double GetGraphBottomValueByOption(const TKV6LoggerDataSet& d, std::uint8_t code, int option)
{
    option = ViewOption(d, option);
    if (option == ReportSampleRange::GraphWindow)
        return d.GraphBottomValue();
    return ExtremeByCode(d, code, option, false);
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
    std::array<std::optional<TStatisticsRecord2>, 3> records;
    if (ViewOption(d, sampleRange) != ReportSampleRange::GraphWindow)
        return records;
    for (int channel = 1; channel <= 3; ++channel)
        if (!d.Channel(channel).Samples.empty())
            records.at(static_cast<std::size_t>(channel - 1)) = VisibleSamplesStatistics(d, channel);
    return records;
}

TReportContent ReportContentOf(const TKV6LoggerDataSet& d, std::uint8_t displayedParameter, int sampleRange)
{
    TReportContent content;
    content.DisplayedParameter = displayedParameter;
    content.SampleRange = sampleRange;
    content.Graph = {GetGraphStartTimeByOption(d, sampleRange), GetGraphEndTimeByOption(d, sampleRange),
                     GetGraphTopValueByOption(d, displayedParameter, sampleRange),
                     GetGraphBottomValueByOption(d, displayedParameter, sampleRange)};
    content.WindowStatistics = ReportWindowStatistics(d, sampleRange);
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
