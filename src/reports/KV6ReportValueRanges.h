#pragma once

// The time and value range of a printed graph, chosen by the report's sample-range option
// ([Printing] Sample Range): 0 the whole record, 1 what the data window's graph shows, 2 the part
// between the start and end markers. The same option chooses the samples of the statistics and
// values pages.

#include "foundation/DateTimeType.h"
#include "loggermodel/StatisticsLibrary2.h"

#include <array>
#include <cstdint>
#include <optional>

namespace kvw {

class IDataWindowView;
class TKV6LoggerDataSet;

namespace ReportSampleRange {
inline constexpr int WholeRecord = 0;
inline constexpr int GraphWindow = 1;
inline constexpr int BetweenMarkers = 2;
} // namespace ReportSampleRange

// [Printing] Sample Range limited to 0..2.
int ReportSampleRangeSetting();

TDateTime GetGraphStartTimeByOption(const TKV6LoggerDataSet& dataSet, int option);
TDateTime GetGraphEndTimeByOption(const TKV6LoggerDataSet& dataSet, int option);
// Channel extremes by the displayed-parameter code; 0 for any code outside 1..5.
double GetGraphTopValueByOption(const TKV6LoggerDataSet& dataSet, std::uint8_t code, int option);
double GetGraphBottomValueByOption(const TKV6LoggerDataSet& dataSet, std::uint8_t code, int option);

struct TReportGraphRange
{
    TDateTime Start = 0;
    TDateTime End = 0;
    double Top = 0;
    double Bottom = 0;
};

// What a report of a data set holds, by one rule for every route that makes one (the window's print
// and PDF, e-mail, the web store, the command line and the automatic mode): the displayed
// parameter, the sample range, the graph's range and the statistics of the samples in the graph
// window. A view that does not show the trip (GraphViewShowsTrip) is taken as the whole trip; a view
// the window zoomed to the whole trip, not moved since, prints the whole trip's range at any size.
struct TReportContent
{
    std::uint8_t DisplayedParameter = 1;
    int SampleRange = ReportSampleRange::GraphWindow;
    TReportGraphRange Graph;
    // By channel 1..3: the statistics of the samples within the graph's times, calculated as the
    // report is made; none where the report has no graph window.
    std::array<std::optional<TStatisticsRecord2>, 3> WindowStatistics;
};

TReportContent ReportContentOf(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter,
                               int sampleRange);
// A data window's report: its displayed parameter and [Printing] Sample Range.
TReportContent ReportContentOf(IDataWindowView& window);
// The graph-window statistics a report of this data set and sample range holds.
std::array<std::optional<TStatisticsRecord2>, 3> ReportWindowStatistics(const TKV6LoggerDataSet& dataSet,
                                                                         int sampleRange);

// A data window's report range by the setting.
TDateTime GetReportGraphStartDateTime(IDataWindowView& window);
TDateTime GetReportGraphEndDateTime(IDataWindowView& window);
double GetReportGraphTopValue(IDataWindowView& window);
double GetReportGraphBottomValue(IDataWindowView& window);
TReportGraphRange GetReportGraphRange(IDataWindowView& window);

// The whole record with the data set's logging mode, where no window is at hand.
TDateTime GetFullGraphStartDateTime(const TKV6LoggerDataSet& dataSet);
TDateTime GetFullGraphEndDateTime(const TKV6LoggerDataSet& dataSet);
double GetFullGraphTopValue(const TKV6LoggerDataSet& dataSet);
double GetFullGraphBottomValue(const TKV6LoggerDataSet& dataSet);
TReportGraphRange GetFullGraphRange(const TKV6LoggerDataSet& dataSet);

} // namespace kvw
