/*
 * Prints the statistics page of a report: warnings, the times of the whole record, then the blocks
 * of each selected channel. PrintStatisticsPage takes the temperature channels 1 and 3 first and
 * humidity last, and sends data sets from the kernel to a short page with logger-held figures and
 * a notice. General blocks are printed from ready-made records whose indexes count from 0, while
 * the data set numbers its samples from 1, so 1 is added on the way. The value, duration and
 * marker helpers at the end also serve the special statistics.
 */
#include "reports/KV6ReportStatisticsPage.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "reports/KV6ReportPrimitives.h"
#include "reports/KV6ReportValueRanges.h"
#include "settings/ProgramSettings.h"

#include <cmath>

namespace kvw {

namespace {

// Channels are numbered from 1. This one carries humidity; the other two that the page prints are
// treated as temperatures.
constexpr int kHumidityChannel = 2;

QString T(const char* text, int id = 0) { return ReportText(text, id); }

QString SampleCount(std::int64_t count) { return CountText(QStringLiteral("sample"), count); }

QString SampleAtText(const TKV6LoggerDataSet& d, int channel, std::int32_t sample)
{
    const double value = d.GetSampleValue(channel, sample);
    // A missing sample has no value to print, only its time.
    if (!IsPresentValue(value))
        return u'(' + DataSetLongDateLongTimeZoneIfChangesText(d, d.SampleTime(sample)) + u')';
    return u'(' + DataSetLongDateLongTimeZoneIfChangesText(d, d.SampleTime(sample)) + QStringLiteral(",  ") +
           StatisticsValueText(d, channel, value) + u')';
}

// The result is set into the middle of the warning sentences, hence the small letters. Temperature
// adds the caption because two channels can carry it, which humidity does not need.
QString ChannelName(const TKV6LoggerDataSet& d, int channel)
{
    if (channel == kHumidityChannel)
        return T("humidity");
    return SafeFormat(T("temperature (%s)"), {d.ChannelCaption(channel)});
}

// At most one warning is printed per channel. An internal error makes the values unreliable
// altogether, so it takes the place of the saturation warning.
void PrintWarnings(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    const TKV6LoggerChannel& c = d.Channel(channel);
    const QString name = ChannelName(d, channel);
    if (c.InternalError) {
        r.NoticeParagraph(T("WARNING"));
        r.NoticeParagraph(SafeFormat(T("An internal error has occcurred reading the %s values from this logger."), {name}) +
                          u' ' + T("The recorded values and statistical data are not reliable."));
        r.HalfLineGap();
    } else if (c.MaximumSaturation || c.MinimumSaturation) {
        r.NoticeParagraph(T("WARNING"));
        r.NoticeParagraph(
            SafeFormat(T("The data read from this logger shows indication of saturation in the %s values."), {name}) +
            u' ' +
            SafeFormat(T("The %s has probably exceeded the range of the logger.  The recorded values and statistical "
                         "data should not be relied upon."),
                       {name}));
    }
}

// Prints the heading and the three rows for time, samples and percentage. The id is that of the
// heading, and the rows use the next three: 807 leads to 808, 809 and 810. An id of 0 passes 0 for
// each row, so a block without numbers of its own does not pick up the ids 1 to 3.
void PrintLimitBlock(TKV6Report& r, const TKV6LoggerDataSet& d, const QString& heading, const char* time,
                     const char* samples, const char* percentage, std::int32_t count, double percent, int id)
{
    r.StatisticsHeadingLine(heading);
    r.HalfLineGap();
    // The time is worked out from the same count that the next row prints, so the two always
    // agree.
    r.IndentedStatisticsRow(2, T(time, id > 0 ? id + 1 : 0), StatisticsDurationText(d, count));
    r.IndentedStatisticsRow(2, T(samples, id > 0 ? id + 2 : 0), IntToThousandsText(count));
    r.IndentedStatisticsRow(2, T(percentage, id > 0 ? id + 3 : 0), SafeFormat(QStringLiteral("%8.1f"), {percent}));
}

// The time beside the maximum and the minimum is that of the block's own extreme, so that each
// value and its time describe the same sample.
void PrintGeneralBlock(TKV6Report& r, const TKV6LoggerDataSet& d, int channel, const TStatisticsRecord2& s,
                       const QString& title)
{
    r.NoticeParagraph(d.ChannelCaption(channel) + QStringLiteral(" - ") + title);
    // Indexes 0 to 99 become samples 1 to 100. Both ends belong to the block, so its length is
    // last - first + 1, here 100 samples.
    const std::int32_t first = s.FirstIndex + 1, last = s.LastIndex + 1;
    r.StatisticsUnitRow(T("Record starts at sample"), IntToThousandsText(first), SampleAtText(d, channel, first));
    r.StatisticsUnitRow(T("and ends at sample"), IntToThousandsText(last), SampleAtText(d, channel, last));
    r.StatisticsUnitRow(T("Duration of record"), StatisticsDurationText(d, last - first + 1),
                        u'(' + SampleCount(last - first + 1) + u')');
    r.HalfLineGap();
    // Mean and deviation are calculated figures and get three decimals through the precise text;
    // the extremes are single readings and use the ordinary one.
    r.StatisticsRow(T("Mean", 804), StatisticsPreciseText(d, channel, s.Mean));
    r.StatisticsRow(T("Standard Deviation"), StatisticsPreciseText(d, channel, s.StandardDeviation));
    r.StatisticsUnitRow(T("Maximum", 805), StatisticsValueText(d, channel, s.Maximum),
                        u'(' + DataSetLongDateLongTimeZoneIfChangesText(d, d.SampleTime(s.MaximumIndex + 1)) +
                            u')');
    r.StatisticsUnitRow(T("Minimum", 806), StatisticsValueText(d, channel, s.Minimum),
                        u'(' + DataSetLongDateLongTimeZoneIfChangesText(d, d.SampleTime(s.MinimumIndex + 1)) +
                            u')');
    r.HalfLineGap();
    const QString upper = StatisticsValueText(d, channel, s.UpperLimit);
    const QString lower = StatisticsValueText(d, channel, s.LowerLimit);
    PrintLimitBlock(r, d, SafeFormat(T("Upper Limit (%s)", 807), {upper}), "Time Above", "Samples Above",
                    "Percentage Above ", s.CountAbove, s.PercentAbove, 807);
    r.HalfLineGap();
    PrintLimitBlock(r, d, SafeFormat(T("Lower Limit (%s)", 811), {lower}), "Time Below", "Samples Below",
                    "Percentage Below ", s.CountBelow, s.PercentBelow, 811);
    r.HalfLineGap();
    // This block has no text ids, so it passes 0. The three rows for the samples outside follow it
    // with ids of their own.
    PrintLimitBlock(r, d, SafeFormat(T("Both Limits (between %s and %s)"), {lower, upper}), "Time Inside",
                    "Samples Inside", "Percentage Inside", s.CountWithin, s.PercentWithin, 0);
    r.IndentedStatisticsRow(2, T("Time Outside", 816), StatisticsDurationText(d, s.CountOutside));
    r.IndentedStatisticsRow(2, T("Samples Outside", 817), IntToThousandsText(s.CountOutside));
    r.IndentedStatisticsRow(2, T("Percentage Outside", 818), SafeFormat(QStringLiteral("%8.1f"), {s.PercentOutside}));
    r.HalfLineGap();
}

// With 500 samples logged this is true for the indexes 0 to 499. Such a block would repeat the one
// for all samples, so the callers leave it out.
bool SpansAllSamples(const TKV6LoggerDataSet& d, const TStatisticsRecord2& s)
{
    return s.FirstIndex == 0 && s.LastIndex + 1 == d.SamplesLogged;
}

using TWindowStatistics = std::array<std::optional<TStatisticsRecord2>, 3>;

// Prints the block for all samples and at most one more, chosen by sampleRange: the stretch
// between the markers or the visible graph window. A status of 0 marks a record that could be
// calculated.
void PrintGeneralBlocks(TKV6Report& r, const TKV6LoggerDataSet& d, int channel, int sampleRange,
                        const TWindowStatistics& windowStatistics)
{
    const auto& records = d.Channel(channel).Statistics;
    const TStatisticsRecord2& all = records.at(ChannelStatistics::AllSamples);
    if (all.Status == 0) {
        PrintGeneralBlock(r, d, channel, all, T("Statistics for All Samples", 988));
    } else if (!d.Channel(channel).Samples.empty()) {
        // A block that cannot be calculated is told, not left out without a word.
        r.NoticeParagraph(d.ChannelCaption(channel) + QStringLiteral(" - ") + T("Statistics for All Samples", 988));
        r.NoticeParagraph(StatisticsUnavailableText(all));
        r.HalfLineGap();
    }
    const TStatisticsRecord2& marked = records.at(ChannelStatistics::StartToEnd);
    if (sampleRange == ReportSampleRange::BetweenMarkers && marked.Status == 0 && !SpansAllSamples(d, marked))
        PrintGeneralBlock(r, d, channel, marked, T("Statistics for Samples Between Start and End Markers", 989));
    // The array has a place for each of the three channels, so channel 1 is entry 0. An empty
    // entry means that no window figures were handed over, and the test for it must come before
    // the status is read.
    const std::optional<TStatisticsRecord2>& window = windowStatistics.at(static_cast<std::size_t>(channel - 1));
    if (sampleRange == ReportSampleRange::GraphWindow && window && window->Status == 0 && !SpansAllSamples(d, *window))
        PrintGeneralBlock(r, d, channel, *window, T("Statistics for Samples in Visible Graph Window"));
}

// These figures were kept by the logger itself and are not worked out from the samples read. The
// test for the logger class stands here so that callers need not make it; other classes print
// nothing.
void PrintLoggerHeldStatistics(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    if (d.LoggerClass != 4)
        return;
    const TKV6LoggerChannel& c = d.Channel(channel);
    const bool humidity = channel == kHumidityChannel;
    // AllSamplesLogged is the count for the entire trip, apart from SamplesLogged, which the rest
    // of the page uses.
    r.NoticeParagraph(d.ChannelCaption(channel) + QStringLiteral(" - ") +
                      SafeFormat(T("Statistics from Logger (accumulated over entire trip of %s)"),
                                 {SampleCount(d.AllSamplesLogged)}));
    r.StatisticsRow(humidity ? T("Mean Humidity") : T("Mean Temperature"),
                    StatisticsPreciseText(d, channel, c.LoggedSamplesMean));
    r.StatisticsRow(humidity ? T("Max. Humidity") : T("Max. Temperature"),
                    StatisticsValueText(d, channel, c.LoggedSamplesMaximum));
    r.StatisticsRow(humidity ? T("Min. Humidity") : T("Min. Temperature"),
                    StatisticsValueText(d, channel, c.LoggedSamplesMinimum));
    r.HalfLineGap();
}

// Without samples nothing can be calculated, so the logger's own figures are all there is to show,
// followed by advice to read the data. The channels run 1, 3, humidity, as on the full page.
void PrintKernelOnly(TKV6Report& r, const TKV6LoggerDataSet& d, std::uint8_t code)
{
    if (GlobalSettings().StatisticsDisplay.ShowOrvoLoggerStatistics)
        for (const int channel : {1, 3, kHumidityChannel})
            if (SelectionShowsChannel(code, channel))
                PrintLoggerHeldStatistics(r, d, channel);
    r.PrintReportSectionTitle(T("No data loaded"));
    r.NoticeParagraph(
        T("In order to display or print the detailed statistical data from the logger you must read the samples first.") +
        u' ' + T("Use the File/Read Logger function of Kelvanorix to read the logged data."));
}

} // namespace

// The channel's logged parameter picks the unit: 1 is temperature and 2 is humidity, with two
// decimals, so 45.678 prints as 45.68. Any other parameter gives a dash instead of a number
// without a unit.
QString StatisticsValueText(const TKV6LoggerDataSet& d, int channel, double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("-");  // a limit or a sum that is not a number is no figure
    switch (d.Channel(channel).LoggedParameter) {
    case 1: return DisplayTemperatureWithUnit(value);
    case 2: return SafeFormat(QStringLiteral("%1.2f %s"), {value, HumidityUnitText()});
    default: return QStringLiteral("-");
    }
}

// Differs from StatisticsValueText in giving three decimals, for means and deviations that fall
// between two readings.
QString StatisticsPreciseText(const TKV6LoggerDataSet& d, int channel, double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("-");  // a limit or a sum that is not a number is no figure
    switch (d.Channel(channel).LoggedParameter) {
    case 1: return DisplayTemperature3WithUnit(value);
    case 2: return SafeFormat(QStringLiteral("%1.3f %s"), {value, HumidityUnitText()});
    default: return QStringLiteral("-");
    }
}

// Each sample stands for one full period, so 100 samples taken every 5 minutes last 500 minutes,
// or 8 hours 20 minutes, and not 99 periods. The count becomes a double before the multiplication.
QString StatisticsDurationText(const TKV6LoggerDataSet& d, std::int64_t samples)
{
    return HoursMinutesSecondsText(static_cast<double>(samples) * d.SamplePeriod);
}

// Kept apart from PrintMarkerRows because the TTV heading shows the start marker without the end
// marker.
void PrintStartMarkerRow(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    r.StatisticsUnitRow(T("Start Marker is at Sample", 820), SafeFormat(QStringLiteral("%8d"), {d.StartSample}),
                        SampleAtText(d, channel, d.StartSample));
}

void PrintMarkerRows(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    PrintStartMarkerRow(r, d, channel);
    r.StatisticsUnitRow(T("End Marker is at Sample", 821), SafeFormat(QStringLiteral("%8d"), {d.EndSample}),
                        SampleAtText(d, channel, d.EndSample));
}

void PrintStatisticsPage(TKV6Report& r, const TKV6LoggerDataSet* dataSet, std::uint8_t code, int sampleRange,
                         const TWindowStatistics& windowStatistics)
{
    // Without a data set nothing is printed, not even the section title.
    if (!dataSet)
        return;
    const TKV6LoggerDataSet& d = *dataSet;
    const StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    r.PrintReportSectionTitle(T("Statistics"));
    // A data set from the kernel leaves here, before the rows below ask for the times of its first
    // and last samples.
    if (d.DataSource == KV6DataSetSource::Kernel) {
        PrintKernelOnly(r, d, code);
        return;
    }
    // The warnings for all selected channels come before any figure, so a reader meets them first.
    for (const int channel : {1, kHumidityChannel, 3})
        if (SelectionShowsChannel(code, channel))
            PrintWarnings(r, d, channel);
    r.StatisticsUnitRow(T("First Sample was at", 801),
                        DataSetLongDateLongTimeZoneIfChangesText(d, d.SampleTime(1)), QString());
    // Samples count from 1, so the number of samples logged is also the number of the last one.
    r.StatisticsUnitRow(T("Last Sample was at ", 802),
                        DataSetLongDateLongTimeZoneIfChangesText(d, d.SampleTime(d.SamplesLogged)),
                        QString());
    r.StatisticsUnitRow(T("Total Duration", 803), StatisticsDurationText(d, d.SamplesLogged),
                        u'(' + SampleCount(d.SamplesLogged) + u')');
    r.HalfLineGap();
    // Within a channel the order is general, logger-held, then special blocks. The settings are
    // tested here for the first two, while PrintSpecialStatistics tests its own.
    for (const int channel : {1, 3}) {
        if (!SelectionShowsChannel(code, channel))
            continue;
        if (s.ShowGeneralStatistics)
            PrintGeneralBlocks(r, d, channel, sampleRange, windowStatistics);
        if (s.ShowOrvoLoggerStatistics)
            PrintLoggerHeldStatistics(r, d, channel);
        PrintSpecialStatistics(r, d, channel);
    }
    // Humidity comes after both temperatures and gets no special blocks, as those deal with
    // temperature.
    if (SelectionShowsChannel(code, kHumidityChannel) && s.ShowGeneralStatistics) {
        PrintGeneralBlocks(r, d, kHumidityChannel, sampleRange, windowStatistics);
        if (s.ShowOrvoLoggerStatistics)
            PrintLoggerHeldStatistics(r, d, kHumidityChannel);
    }
}

} // namespace kvw
