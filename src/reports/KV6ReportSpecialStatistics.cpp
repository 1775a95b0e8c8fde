/*
 * Prints the optional statistics blocks of one channel: temperature totals, growth, cooling,
 * refrigeration index, kinetic mean and product integrity. PrintSpecialStatistics goes through a
 * table that pairs a display setting with a print function and runs the chosen ones in table
 * order. The functions mostly lay out figures already held in the channel's ColdChain record; the
 * largest rise is searched for here. Data set and settings are only read, and output goes to the
 * report as rows or fixed-width lines. Marker rows, durations and value texts come from the
 * helpers of the statistics page, so both parts print them alike.
 */
#include "foundation/DateTimeValue.h"
#include "reports/KV6ReportStatisticsPage.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/RIStatistics.h"
#include "reports/KV6ReportPrimitives.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <optional>
#include <array>

namespace kvw {

namespace {

constexpr double kRIThreshold = 7.0; // °C: the lower threshold of the refrigeration index

QString T(const char* text, int id = 0) { return ReportText(text, id); }

// The caption is joined in front of the translated title, so a translation covers the title alone
// and never sees the channel's name.
QString Title(const TKV6LoggerDataSet& d, int channel, const char* title)
{
    return d.ChannelCaption(channel) + QStringLiteral(" - ") + T(title);
}

QString Duration(const TKV6LoggerDataSet& d, std::int64_t samples) { return StatisticsDurationText(d, samples); }

// Measures from the start marker to the end marker through the data set, whereas Duration
// multiplies a count of samples by the sample period.
QString MarkedDuration(const TKV6LoggerDataSet& d)
{
    return HoursMinutesSecondsText(d.SampleRangeDuration(d.StartSample, d.EndSample));
}

QString TimeOf(const TKV6LoggerDataSet& d, std::int32_t sample)
{
    return DataSetLongDateLongTimeZoneIfChangesText(d, d.SampleTime(sample));
}

// A setting outside the list takes the nearest unit: -1 gives minutes and 7 gives weeks. The array
// holds the untranslated words and T runs on each call, so keeping it static does not freeze the
// language.
QString TTVUnitText(int multiplier)
{
    static const std::array<const char*, 4> units{"minutes", "hours", "days", "weeks"};
    return T(units.at(static_cast<std::size_t>(std::clamp(multiplier, 0, 3))));
}

// Shared by the brief and the full block, which differ in their title and in the table that
// follows.
void PrintTTVHeading(TKV6Report& r, const TKV6LoggerDataSet& d, int channel, const char* title)
{
    const StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    const TTTVStatistics& t = d.Channel(channel).ColdChain.TTVStatistics;
    r.NoticeParagraph(Title(d, channel, title));
    r.StatisticsRow(T("Logger"), d.FormattedSerialNumber);
    r.StatisticsUnitRow(T("Sample Period"), HoursMinutesSecondsText(d.SamplePeriod),
                        u'(' + SampleRateText(d.SamplePeriod) + u')');
    r.StatisticsUnitRow(T("TTV Period"),
                        SafeFormat(QStringLiteral("%11.2f"), {s.TTVDuration}) + u' ' + TTVUnitText(s.TTVMultiplier),
                        u'(' + CountText(QStringLiteral("sample"), t.SamplesPerPeriod) + u')');
    // The first count is the setting, the second the number of periods in the calculated record,
    // so the two can differ.
    r.StatisticsRow(T("Periods Specified"), SafeFormat(QStringLiteral("%8d"), {s.TTVPeriodsToShow}));
    r.StatisticsRow(T("Periods Shown"), SafeFormat(QStringLiteral("%8d"), {static_cast<int>(t.PeriodCount)}));
    PrintStartMarkerRow(r, d, channel);
    r.HalfLineGap();
}

// One line per period with the degrees below and above the limits, then the totals. The heading
// reserves 11 characters for each value; the lines use three spaces plus the value text, so the
// columns line up only while TemperatureDeltaText0 gives eight characters.
void PrintBriefTTV(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    const TTTVStatistics& t = d.Channel(channel).ColdChain.TTVStatistics;
    PrintTTVHeading(r, d, channel, "Total Temperature Value (TTV) Statistics (Summary)");
    r.MonospacedAnnotationLine(SafeFormat(QStringLiteral("%6s%11s%11s"), {T("Period"), T("Below"), T("Above")}));
    // The second bound keeps the index inside the per-period arrays, whatever count the record
    // carries.
    for (int p = 0; p < std::min<int>(t.PeriodCount, kTTVPeriodCount); ++p) {
        const auto j = static_cast<std::size_t>(p);
        r.MonospacedDataLine(SafeFormat(QStringLiteral("%6d   %s   %s"), {p + 1, TemperatureDeltaText0(t.PeriodDegreesBelow[j]),
                                                                          TemperatureDeltaText0(t.PeriodDegreesAbove[j])}));
    }
    r.HalfLineGap();
    // The totals are the record's own and are not added up from the lines above.
    r.MonospacedDataLine(SafeFormat(QStringLiteral("%6s   %s   %s"), {T("Totals"), TemperatureDeltaText0(t.DegreesBelow),
                                                                       TemperatureDeltaText0(t.DegreesAbove)}));
}

void PrintFullTTV(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    const StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    const TTTVStatistics& t = d.Channel(channel).ColdChain.TTVStatistics;
    r.EnsureReportLines(7);
    PrintTTVHeading(r, d, channel, "Total Temperature Value (TTV) Statistics");
    // Both heading lines use this one format, so "Min" stands above "Temp" in the same column. The
    // widths add up to 103 characters, and the data and totals lines below have to keep the same
    // sequence of 6, 8 and 11. Changing a width here means changing it there too.
    const QString header = QStringLiteral("%6s%8s%8s%8s%8s%11s%8s%8s%11s%8s%11s%8s");
    r.MonospacedAnnotationLine(SafeFormat(header, {T("Period"), T("Min"), T("Max"), T("Mean"), T("Lower"), T("Time"),
                                                   T("TTV"), T("Upper"), T("Time"), T("TTV"), T("Time"), T("TTV")}));
    r.MonospacedAnnotationLine(SafeFormat(header, {T("Number"), T("Temp"), T("Temp"), T("Temp"), T("Limit"), T("Below"),
                                                   T("Below"), T("Limit"), T("Above"), T("Above"), T("Outside"),
                                                   T("Outside")}));
    // Pads the time to the 11 characters its column has in the heading.
    const auto hours = [](double days) { return SafeFormat(QStringLiteral("%11s"), {HoursMinutesSecondsText(days)}); };
    for (int p = 0; p < std::min<int>(t.PeriodCount, kTTVPeriodCount); ++p) {
        const auto j = static_cast<std::size_t>(p);
        // The limits come from the settings and the results from the record, joined by the same
        // period index, since each period has its own pair of limits. The last two columns are
        // sums: 2 hours below and 1 hour above give 3 hours outside.
        r.MonospacedDataLine(QString::number(p + 1).rightJustified(6) + DisplayTemperatureFixed8(t.PeriodMinimum[j]) +
                             DisplayTemperatureFixed8(t.PeriodMaximum[j]) + DisplayTemperatureFixed8(t.PeriodMean[j]) +
                             DisplayTemperatureFixed8(s.TTVLower[j]) + hours(t.PeriodTimeBelow[j]) +
                             TemperatureDeltaText0(t.PeriodDegreesBelow[j]) + DisplayTemperatureFixed8(s.TTVUpper[j]) +
                             hours(t.PeriodTimeAbove[j]) + TemperatureDeltaText0(t.PeriodDegreesAbove[j]) +
                             hours(t.PeriodTimeBelow[j] + t.PeriodTimeAbove[j]) +
                             TemperatureDeltaText0(t.PeriodDegreesBelow[j] + t.PeriodDegreesAbove[j]));
    }
    // Minimum, maximum, mean and both limits have no total, so blanks of the same width hold their
    // columns open.
    const QString blank8(8, u' ');
    r.MonospacedDataLine(T("Totals").rightJustified(6) + blank8 + blank8 + blank8 + blank8 + hours(t.TimeBelow) +
                         TemperatureDeltaText0(t.DegreesBelow) + blank8 + hours(t.TimeAbove) +
                         TemperatureDeltaText0(t.DegreesAbove) + hours(t.TimeBelow + t.TimeAbove) +
                         TemperatureDeltaText0(t.DegreesBelow + t.DegreesAbove));
}

// The format must take two whole numbers, start marker first and end marker second. This holds for
// each translation of it as well, because T is applied before the numbers are filled in.
QString MarkedRangeSentence(const TKV6LoggerDataSet& d, const char* format)
{
    return SafeFormat(T(format), {d.StartSample, d.EndSample});
}

// Prints the four growth figures of the record, with and without lag, to one decimal: 2.34 appears
// as 2.3 generations. The two sentences of the introduction are translated separately and joined
// by a space.
void PrintGrowth(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    const TPHIStatistics& g = d.Channel(channel).ColdChain.PHIStatistics;
    r.NoticeParagraph(Title(d, channel, "Bacterial Growth Statistics"));
    r.NoticeParagraph(MarkedRangeSentence(d, "The following growth statistics pertain to the data between the start "
                                             "and end markers (samples %d through %d).") +
                      u' ' + T("These growth statistics are a guide only and do not represent any actual measured growth."));
    PrintMarkerRows(r, d, channel);
    const auto generations = [](double v) { return SafeFormat(T("%1.1f generations"), {v}); };
    r.StatisticsRow(T("Anaerobic Growth"), generations(g.AnaerobicGrowth));
    r.StatisticsRow(T("Aerobic Growth"), generations(g.AerobicGrowth));
    r.StatisticsRow(T("Anaerobic Growth with Lag"), generations(g.AnaerobicGrowthWithLag));
    r.StatisticsRow(T("Aerobic Growth with Lag"), generations(g.AerobicGrowthWithLag));
}

// Prints the highest marked temperature, then one line per cooling zone with its last sample, end
// temperature, elapsed time and rate. Each zone ends at its own threshold from the settings, while
// the samples and rates come from the calculated record.
void PrintRateOfCooling(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    const StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    const TROCStatistics& roc = d.Channel(channel).ColdChain.ROCStatistics;
    const TStatisticsRecord2& marked = d.Channel(channel).Statistics.at(ChannelStatistics::StartToEnd);
    r.NoticeParagraph(Title(d, channel, "Rate of Cooling Statistics"));
    r.NoticeParagraph(MarkedRangeSentence(d, "The following rate of cooling statistics pertain to the data between the "
                                             "start and end markers (samples %d through %d)."));
    PrintMarkerRows(r, d, channel);
    r.HalfLineGap();
    // MaximumIndex counts from 0 and sample times are asked for by a number from 1, so index 41 is
    // sample 42.
    r.StatisticsUnitRow(T("Maximum", 805), DisplayTemperatureFixed8(marked.Maximum) + u' ' + TemperatureUnitText(),
                        u'(' + TimeOf(d, marked.MaximumIndex + 1) + u')');
    r.HalfLineGap();
    r.MonospacedAnnotationLine(
        QStringLiteral("  Zone   Ends at     ============ Date and Time ============  Ending    Elapsed    Rate"));
    r.MonospacedAnnotationLine(
        QStringLiteral("          Sample                                                Temp       Time    (deg/min)"));
    // At least one zone is printed even for a setting of 0, and the upper bound keeps the index
    // inside the stage arrays.
    const int zones = std::clamp(s.ROCZonesToShow, 1, kROCStageCount);
    // A dash set to the right in nine characters, the width of a printed rate.
    const QString none = QStringLiteral("%1").arg(QStringLiteral("-"), 9);
    for (int i = 0; i < zones; ++i) {
        const auto j = static_cast<std::size_t>(i);
        const double threshold = s.ROCTemperature.at(j);
        // A zone the trip never entered was not crossed: no sample, time or rate belongs to it.
        if (!roc.ROCStageReached[j]) {
            // The columns are 21, 39, 8, 11 and 9 characters wide, as in the line for a zone that
            // was reached. The empty text of width 10 stands where the sample number would be.
            r.MonospacedDataLine(SafeFormat(QStringLiteral("%6d%10s     "), {i + 1, QString()}) +
                                 PadOrCutToWidth(T("Not reached"), 39) + DisplayTemperatureFixed8(threshold) +
                                 SafeFormat(QStringLiteral("%11s"), {QStringLiteral("-")}) + none);
            continue;
        }
        const double elapsed = roc.ROCStageSamples[j] * d.SamplePeriod;
        // A zone without samples has no rate: a division by its zero seconds would print garbage.
        const QString rate = elapsed > 0
                                 ? SafeFormat(QStringLiteral("%9.3f"), {ToDisplayTemperatureDelta(roc.ROCStageRate[j])})
                                 : none;
        // ROCStageEnd is used both as the printed number and for the time without adding 1, so it
        // already counts from 1, unlike MaximumIndex above.
        r.MonospacedDataLine(SafeFormat(QStringLiteral("%6d%10d     "), {i + 1, roc.ROCStageEnd[j]}) +
                             PadOrCutToWidth(TimeOf(d, roc.ROCStageEnd[j]), 39) + DisplayTemperatureFixed8(threshold) +
                             SafeFormat(QStringLiteral("%11s"), {HoursMinutesSecondsText(elapsed)}) + rate);
    }
    // The zone number in these two texts is the limited count from above, so it names the last
    // line of the table. Both values are sample counts that Duration turns into times.
    r.MonospacedDataLine(QStringLiteral("  ") +
                         SafeFormat(T("Total from maximum temperature (flag 1) to end of zone %d  %19s"),
                                    {zones, Duration(d, roc.ROCTotalSamples)}));
    r.MonospacedDataLine(QStringLiteral("  ") +
                         SafeFormat(T("Total from flag 2 to end of zone %d                        %19s"),
                                    {zones, Duration(d, roc.ROCSamplesAfterFirstStage)}));
}

// The largest rise above the lowest value so far, over the marked samples. A missing sample is no
// reading: it neither lowers the minimum nor rises above it, as in the alert's own search.
double LargestRise(const TKV6LoggerDataSet& d, int channel)
{
    // For readings of 8, 5, missing, 7, 4, 5 the lowest value goes 8, 5, 5, 4, 4 and the rises are
    // 0, 0, 2, 0, 1, so the result is 2. A steady fall, or a range without readings, gives 0.
    const TSampleValues values = d.SampleValues(channel);
    std::optional<double> lowest;
    double rise = 0;
    // Samples count from 1. Cutting the range at both ends keeps a marker outside the record from
    // reading samples that do not exist.
    for (std::int32_t i = std::max(d.StartSample, 1); i <= d.EndSample && i <= d.SamplesLogged; ++i) {
        const double v = values(i);
        if (!IsPresentValue(v))
            continue;
        // The minimum is updated before the rise is taken, so a new lowest value gives a rise of 0
        // and never a negative one.
        lowest = lowest ? std::min(*lowest, v) : v;
        rise = std::max(rise, v - *lowest);
    }
    return rise;
}

void PrintCoolingAlerts(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    const TColdChainStatistics& cold = d.Channel(channel).ColdChain;
    r.NoticeParagraph(Title(d, channel, "Product Cooling Alerts"));
    PrintMarkerRows(r, d, channel);
    // Printed whether or not there was an alert. It is a difference between two readings, hence
    // the delta form of the text.
    r.StatisticsRow(T("Maximum Rise"), DisplayTemperatureDeltaFixed8(LargestRise(d, channel)) + u' ' + TemperatureUnitText());
    r.StatisticsRow(T("Duration"), MarkedDuration(d));
    // The alert and its sample come from the calculated record and not from the rise just printed.
    // The sample number is used only when the flag is set.
    if (cold.CoolingRiseDetected) {
        r.StatisticsRow(T("Alert Occurred At"), SafeFormat(T("sample %d"), {cold.CoolingRiseSample}));
        r.StatisticsRow(T("Time"), TimeOf(d, cold.CoolingRiseSample));
        r.StatisticsRow(T("Temperature"), StatisticsValueText(d, channel, d.GetSampleValue(channel, cold.CoolingRiseSample)));
    } else {
        r.StatisticsUnitRow(T("Alert"), T("None"), T("(no abnormal cooling between start and end samples)"));
    }
}

void PrintRefrigerationIndex(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    const StatisticsSettings& settings = GlobalSettings().Statistics;
    const TRIStatisticsRecord& ri = d.Channel(channel).ColdChain.RIStatistics;
    r.NoticeParagraph(Title(d, channel, "Refrigeration Index (RI) Statistics"));
    r.NoticeParagraph(MarkedRangeSentence(d, "The following growth statistics pertain to the data between the start "
                                             "and end markers (samples %d through %d).") +
                      u' ' + T("They are a guide only and do not represent any actual measured growth.") + u' ' +
                      T("For more information, see the on-line help (press F1)."));
    r.StatisticsRow(T("Duration"), MarkedDuration(d));
    r.StatisticsRow(T("Product Type"), T(RIProductProfile(settings.RIProductType).Name));
    r.StatisticsRow(T("Sample Period"), HoursMinutesSecondsText(d.SamplePeriod));
    // The one setting chooses both texts, so the starting state and the note on lag cannot
    // disagree.
    r.StatisticsUnitRow(T("Starting Temperature"), settings.RIStartingTemperatureIsHot ? T("hot") : T("cold"),
                        settings.RIStartingTemperatureIsHot ? T("(5 generations of lag applied)") : T("(no lag applied)"));
    // RIValues starts at the start marker, so a sample's place in it is its distance from that
    // marker: with the marker at 100, sample 120 is entry 20. A number of zero or less, one before
    // the marker or one past the last value counts as not reached, which keeps the lookup below
    // inside the list.
    const std::int32_t reached = ri.RIFirstBelowSeven;
    const std::int32_t offset = reached - d.StartSample;
    const bool known = reached > 0 && offset >= 0 && offset < static_cast<std::int32_t>(ri.RIValues.size());
    r.StatisticsUnitRow(T("Lower Threshhold"), DisplayTemperatureWithUnit(kRIThreshold),
                        known ? SafeFormat(T("(reached at %s)"), {TimeOf(d, reached)}) : T("(not reached)"));
    if (known) {
        r.StatisticsRow(T("RI at lower threshhold"), RefrigerationIndexText(ri.RIValues.at(static_cast<std::size_t>(offset))));
        r.StatisticsRow(T("Time to cool to threshhold"), HoursMinutesSecondsText(d.SampleRangeDuration(d.StartSample, reached)));
    }
    // The error flag replaces only the final figure; the rows above are printed regardless.
    r.StatisticsRow(T("RI at End Sample"), ri.RIError ? T("Error in calculation") : RefrigerationIndexText(ri.RIFinal));
}

void PrintMKT(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    const TColdChainStatistics& cold = d.Channel(channel).ColdChain;
    r.NoticeParagraph(Title(d, channel, "Mean Kinetic Temperature (MKT) Statistics"));
    PrintMarkerRows(r, d, channel);
    // The duration and the sample period stand beside the result because they tell which stretch
    // of data the mean covers.
    r.StatisticsRow(T("Duration"), MarkedDuration(d));
    r.StatisticsRow(T("Sample Period"), HoursMinutesSecondsText(d.SamplePeriod));
    r.StatisticsRow(T("Activation Energy"), ActivationEnergyText(GlobalSettings().StatisticsDisplay.MKTDeltaH));
    // Three decimals, as the statistics view, the graph's MKT line and the exports give it.
    r.StatisticsRow(T("Mean Kinetic Temperature"),
                    cold.MKTError ? T("Error in calculation") : DisplayTemperature3WithUnit(cold.MKT));
}

void PrintProductIntegrity(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    const TKV6LoggerChannel& c = d.Channel(channel);
    const TPIPStatisticsRecord& pi = c.ColdChain.PIPStatistics;
    const QString upper = DisplayTemperatureWithUnit(c.DisplayUpperLimit);
    const QString lower = DisplayTemperatureWithUnit(c.DisplayLowerLimit);
    // MinimumSample is a sample number, and its value is read from the data set again. The text is
    // made once and used in three rows, so the labels and the minimum row show the same figure.
    const QString minimum = StatisticsValueText(d, channel, d.GetSampleValue(channel, pi.MinimumSample));
    r.NoticeParagraph(Title(d, channel, "Product Integrity Statistics"));
    PrintMarkerRows(r, d, channel);
    // This duration is the record's own total, not the marked duration that the other blocks
    // print.
    r.StatisticsRow(T("Duration"), HoursMinutesSecondsText(pi.TotalTime));
    r.StatisticsRow(T("Cool Zone"), SafeFormat(QStringLiteral("%s - %s"), {lower, upper}));
    r.StatisticsRow(T("Mean Temperature in Cool Zone"), DisplayTemperatureWithUnit(pi.MeanTemperature));
    r.StatisticsRow(SafeFormat(T("Time to Cool to %s"), {upper}), HoursMinutesSecondsText(pi.AmbientTimeBefore));
    r.StatisticsRow(SafeFormat(T("Time to Cool to Minimum (%s)"), {minimum}), HoursMinutesSecondsText(pi.TimeToMinimum));
    r.StatisticsRow(SafeFormat(T("Time to Warm from Minimum (%s)"), {minimum}),
                    HoursMinutesSecondsText(pi.MinimumToExitTime));
    r.StatisticsRow(SafeFormat(T("Time in Cool Zone (%s - %s)"), {lower, upper}), HoursMinutesSecondsText(pi.CoolZoneTime));
    r.StatisticsRow(SafeFormat(T("Time Below %s"), {lower}), HoursMinutesSecondsText(pi.BelowTime));
    r.StatisticsRow(T("Time Warming"), HoursMinutesSecondsText(pi.AmbientTimeAfter));
    r.StatisticsRow(T("Minimum Temperature"), minimum);
    r.HalfLineGap();
    // The result is running text that may not fit on one line, so it goes out as a wrapped row.
    r.LabelWrappedTextRow(T("Product Integrity Summary"), pi.ResultText);
}

} // namespace

// The order of the table is the order on the page. The brief temperature totals take precedence
// over the full ones, so the two never appear together. A new block needs a function of the same
// signature, an entry here and a larger array size.
void PrintSpecialStatistics(TKV6Report& r, const TKV6LoggerDataSet& d, int channel)
{
    const StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    const std::array<std::pair<bool, void (*)(TKV6Report&, const TKV6LoggerDataSet&, int)>, 8> blocks{{
        {s.ShowBriefTTVStatistics, PrintBriefTTV},
        {!s.ShowBriefTTVStatistics && s.ShowTTVStatistics, PrintFullTTV},
        {s.ShowGrowthStatistics, PrintGrowth},
        {s.ShowROCStatistics, PrintRateOfCooling},
        {s.ShowProductCoolingAlerts, PrintCoolingAlerts},
        {s.ShowRIStatistics, PrintRefrigerationIndex},
        {s.ShowMKTStatistics, PrintMKT},
        {s.ShowProductIntegrityStatistics, PrintProductIntegrity},
    }};
    for (const auto& [shown, print] : blocks) {
        if (!shown)
            continue;
        print(r, d, channel);
        r.HalfLineGap();
    }
}

} // namespace kvw
