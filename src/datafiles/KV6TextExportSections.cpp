/*
 * Turns a data set into the blocks of a text export: header, samples, general statistics, TTV,
 * growth and rate of cooling. Each public section reads the data set through the window, formats
 * the values and passes them to the writer, which keeps the text and the result code. The sections
 * return nothing, so a failure shows only in the writer's result; the samples loop alone tests it,
 * to stop early. Table rows are in part joined by hand with the delimiter from the settings, which
 * therefore has to agree with the separator the writer was built with.
 */
#include "datafiles/KV6TextExportSections.h"

#include "datafiles/KV6TextExportWriter.h"
#include "foundation/FormattingUtilities.h"
#include "loggermodel/KV6ChannelsOfMode.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Rounding.h"
#include "foundation/StringUtilities.h"
#include "foundation/TerminationRequest.h"
#include "foundation/TimingUtilities.h"
#include "foundation/TimezoneUtilities.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/MetaStringsRoutines.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kvw {

namespace {

constexpr int kUserDataLines = 5;
// Further lines of a longer comment are left out: a text of 14 lines gives Line1 to Line11.
constexpr int kMaxCommentLines = 11;
// The day that time stamp form 4 counts its seconds from, on the same day scale as the sample
// times.
constexpr double kDay1980 = 29221.0;

QString Int(std::int64_t value) { return QString::number(value); }
// Periods are held as fractions of a day, so 1/96 of a day comes out as 900.
QString Seconds0(double days) { return ExportNumber("%1.0f", days * kSecondsPerDay); }

// Shared by the general statistics and the rate-of-cooling section, so both quote the same
// maximum. The result refers into the data set and must not outlive it.
const TStatisticsRecord2& MarkedRange(const TKV6LoggerDataSet& dataSet)
{
    return dataSet.Channel(1).Statistics[ChannelStatistics::StartToEnd];
}

// Numbers the comments from 1 in the order the data set holds them. That number is part of each
// label, so a reader can gather the lines of one comment again.
void WriteComments(TTextExportWriter& out, const TKV6LoggerDataSet& dataSet)
{
    int k = 0;
    for (const TKV6CommentEntry& comment : dataSet.Comments) {
        ++k;
        const auto label = [k](const char* format) { return SafeFormat(QString::fromLatin1(format), {k}); };
        // A comment nobody edited holds zero as its date of editing, which is no instant to show.
        const auto date = [&dataSet](TDateTime utc) {
            return IsValidDate(utc) ? UTCToDisplayShortDateLongTimeZoneIfOtherText(dataSet, utc) : QString();
        };
        // Plain labels, as padded ones are cut to 16 characters: "Comment1 Created" just fits, but
        // "Comment10 Created" would lose its last letter.
        out.PlainLabelLine(label("Comment%d Created"), date(comment.UTCDateTimeCreated));
        out.PlainLabelLine(label("Comment%d Edited"), date(comment.UTCDateTimeEdited));
        out.PlainLabelLine(label("Comment%d Date"),
                           DataSetShortDateLongTimeZoneIfChangesText(dataSet, comment.LDSDateTimePosition));
        // A missing value still gets its line, with nothing after the label, so each comment has
        // the same fixed lines before its text.
        out.PlainLabelLine(label("Comment%d Value"),
                           IsPresentValue(comment.ValuePosition) ? ExportNumber("%1.3f", comment.ValuePosition) : QString());
        out.PlainLabelLine(label("Comment%d Author"), comment.Author);
        out.PlainLabelLine(label("Comment%d Editor"), comment.Editor);
        out.PlainLabelLine(label("Comment%d Title"), comment.Title);
        // The text is stored as one comma-text string and has to be split before its lines can be
        // numbered.
        TCommaTextStringList lines;
        lines.SetCommaText(comment.Text);
        for (int n = 1; n <= std::min<int>(int(lines.size()), kMaxCommentLines); ++n)
            out.PlainLabelLine(SafeFormat(QStringLiteral("Comment%d Line%d"), {k, n}), lines[n - 1]);
    }
}

// Puts three fields on one line, label, time and date, where LabelLine has room for two. The zone
// is joined to the time, so it adds no field of its own.
void DateLine(TTextExportWriter& out, const TKV6LoggerDataSet& dataSet, const QString& label, TDateTime time)
{
    out.Field(TTextExportWriter::Label(label));
    out.Field(DataSetDisplayLongTimeText(dataSet, time) + DataSetZoneIfChangesText(dataSet, time));
    out.QuotedValue(DataSetDisplayShortDateText(dataSet, time));
    out.LineEnd();
}

// Which channels a group sums, by the exported-values setting and the parameter the window shows.
std::array<bool, 4> SummedChannels(int exported, int shown)
{
    // Indexed by channel number, so entry 0 stays unused. A channel counts only if the exported
    // set contains it and the window shows it: exported set 5 sums channel 3 alone while parameter
    // 4 is shown, and channels 3 and 1 while parameter 5 is shown.
    std::array<bool, 4> use{};
    switch (exported) {
    case 1: use[1] = shown == 1 || shown == 3 || shown == 5; break;
    case 2: use[2] = shown == 2 || shown == 3; break;
    case 3:
        use[1] = shown == 1 || shown == 3;
        use[2] = shown == 2 || shown == 3;
        break;
    case 4: use[3] = shown == 4 || shown == 5; break;
    case 5:
        use[3] = shown == 4 || shown == 5;
        use[1] = shown == 5;
        break;
    // An unknown setting leaves all channels off, and the groups then come out without values.
    default: break;
    }
    return use;
}

// A group of missing readings leaves its field empty. Only summed channels are written: one the
// trip does not hold, or the window does not show, has no readings to average.
void WriteGroupValues(TTextExportWriter& out, const std::vector<int>& written, const std::array<bool, 4>& summed,
                      const std::array<double, 4>& mean)
{
    // Writes the means of one group in the order of the written list, with separators only between
    // them; the separator between two groups is the caller's.
    constexpr int kHumidityDecimals = 1;
    bool first = true;
    for (const int channel : written) {
        const auto c = std::size_t(channel);
        // Skipped before the separator is written, so an unsummed channel leaves no empty column,
        // unlike a summed one whose mean is missing.
        if (!summed[c]) continue;
        if (!first) out.Separator();
        first = false;
        // Channels other than 2 are temperatures and are converted to the display unit. A missing
        // mean writes nothing, but the separator of the next channel still follows, which keeps
        // the columns in place.
        if (channel != 2)
            out.WriteDisplayTemperature(mean[c]);
        else if (IsPresentValue(mean[c]))
            // By its decimal value, as the screens show it: 64.55 is 64.6 whichever side of the
            // half its binary neighbour lies.
            out.WriteStoredValue(mean[c], kHumidityDecimals);
    }
}

// Writes the stamp at the head of a line and the separator after it. The stamp is one field,
// except in form 1, where date and time are two.
void WriteTimeStamp(TTextExportWriter& out, int form, TDateTime time)
{
    constexpr int kDayFractionDecimals = 6;
    constexpr int kDayFractionWidth = 13;
    switch (form) {
    case 1:
        out.QuotedValue(ShortDateText(time));
        out.Separator();
        out.QuotedValue(LongTimeText(time));
        break;
    // Takes five characters from the fourth on, so 14:25:30 gives 25:30; this counts on two digits
    // and a sign for the hours.
    case 2: out.Write(LongTimeText(time).mid(3, 5)); break;
    case 3: out.Write(LongTimeText(time)); break;
    // Rounded because a difference of day fractions is seldom a whole number of seconds in binary.
    // A time of 29222.5 is 1.5 days after the base and gives 129600.
    case 4: out.Write(Int(Round((time - kDay1980) * kSecondsPerDay))); break;
    // The width pads on the left to line the stamps up: 29222.5 becomes 29222.500000, twelve
    // characters, with one blank before it.
    case 5: out.WriteNumber(time, kDayFractionDecimals, kDayFractionWidth); break;
    // Returns before the separator, so a line without a stamp starts directly with its first
    // value.
    default: return;
    }
    out.Separator();
}

// For the rows that are joined by hand. A number outside 1 to 3 gives a blank, so there is always
// something between two fields.
QString SeparatorText(int delimiter)
{
    switch (delimiter) {
    case 1: return QStringLiteral("\t");
    case 2: return QStringLiteral(",");
    case 3: return QStringLiteral(";");
    default: return QStringLiteral(" ");
    }
}

} // namespace


// Writes the trip's identity, settings and times as label lines. The comments stand in the middle
// and vary in number, so the lines after them have no fixed position and must be found by label.
void WriteExportHeader(TTextExportWriter& out, IDataWindowView& window, const ProgramSettings& settings)
{
    const TKV6LoggerDataSet& dataSet = window.DataSet();
    out.LabelLine(TranslateText(QStringLiteral("Serial Number"), 900), dataSet.FormattedSerialNumber);
    // The number is added before the label is cut to 16 characters, so a translation longer than
    // 14 would push it off the end.
    for (int n = 1; n <= kUserDataLines; ++n)
        out.LabelLine(TranslateText(QStringLiteral("User Data"), 901) + QLatin1Char(' ') + Int(n),
                      EncodedUserDataToDisplayText(dataSet.GetUserDataLine(n)));
    WriteComments(out, dataSet);
    out.LabelLine(TranslateText(QStringLiteral("Sample Period"), 903), Seconds0(dataSet.SamplePeriod));
    out.LabelLine(TranslateText(QStringLiteral("Units"), 904), TemperatureUnitText());
    out.LabelLine(TranslateText(QStringLiteral("Total samples"), 905), Int(dataSet.SamplesLogged));
    out.LabelLine(TranslateText(QStringLiteral("Start sample"), 906), Int(dataSet.StartSample));
    out.LabelLine(TranslateText(QStringLiteral("End sample"), 907), Int(dataSet.EndSample));
    out.LabelLine(TranslateText(QStringLiteral("Averaging"), 908), Int(settings.ExportOptions.Averaging));
    DateLine(out, dataSet, TranslateText(QStringLiteral("Started"), 909), dataSet.LDSDateOfFirstSample);
    DateLine(out, dataSet, TranslateText(QStringLiteral("Stopped"), 910), dataSet.LDSDateOfLastSample);
    // Started and Stopped are display times, the sample lines' time stamps the stored UTC times:
    // each is named, with the zone the trip was recorded in (labels are cut to 16 characters).
    out.LabelLine(Translate(QStringLiteral("Start/Stop in")), DataSetDisplayTimeZoneDescription(dataSet));
    // The offset stored with the samples decides the wording: with a relative time base the stamps
    // count from the start of the trip and belong to no zone.
    out.LabelLine(Translate(QStringLiteral("Sample times in")),
                  ClassifyUTCOffset(dataSet.TimeZoneOffsetSamplesRead) == kOffsetRelativeTimeBase
                      ? Translate(QStringLiteral("days from the start"))
                      : QStringLiteral("UTC"));
    out.LabelLine(Translate(QStringLiteral("Recorded in")), DataSetRecordedZoneText(dataSet));
    out.LineEnd();
}

// Each pass of the outer loop writes one averaged group, and onLine counts the groups on the
// current line. With samples 1 to 10, an averaging of 4 and 2 columns, the groups 1-4 and 5-8
// share the first line and 9-10 stands alone on the second.
void WriteExportSamples(TTextExportWriter& out, IDataWindowView& window, const ProgramSettings& settings)
{
    const TKV6LoggerDataSet& dataSet = window.DataSet();
    const ExportOptionsSettings& options = settings.ExportOptions;
    // The whole trip, unless the setting picks the visible part of the graph (1) or the samples
    // from start to end (2).
    std::int32_t first = 1, last = dataSet.SamplesLogged;
    if (options.SampleRange == 1) {
        first = dataSet.GraphFirstVisibleSample();
        last = dataSet.GraphLastVisibleSample();
    } else if (options.SampleRange == 2) {
        first = dataSet.StartSample;
        last = dataSet.EndSample;
    }
    // Sample numbers start at 1. Both ends are held inside the trip; a trip without samples gets
    // last = 0, so the loop does not run and only the closing line end is written.
    first = std::max(first, 1);
    last = std::min(last, dataSet.SamplesLogged);
    // A hand-edited settings file must not make a group or a line empty: the loop would never end.
    const int averaging = std::max(options.Averaging, 1);
    const int columns = std::max(options.Columns, 1);
    std::array<bool, 4> use = SummedChannels(options.ExportedData, window.GetChildDisplayedParameter());
    // Narrowed before the loop because both the summing and the writing of a group go by this
    // array; a channel without samples then takes no part in either.
    for (int c = 1; c <= 3; ++c) use[std::size_t(c)] = use[std::size_t(c)] && !dataSet.Channel(c).Samples.empty();
    const std::vector<int> written = ChannelsOfMode(options.ExportedData);
    // A cursor over the markers reads what MarkerCountAtSample reads (the first entry not below the
    // sample) in one pass instead of a scan per sample.
    auto marker = dataSet.Markers.begin();
    int onLine = 0;
    // There is no step in this header: the inner loop moves the sample on. The result is tested so
    // that a failed writer ends a long export early.
    for (std::int32_t sample = first; sample <= last && out.Result() == KV6Result::OK;) {
        // A long export holds the GUI thread: a request to end is looked at on every line.
        if (onLine == 0 && TerminationRequested()) {
            out.Abort();
            break;
        }
        // One stamp serves the whole line and is the time of the first sample of its first group,
        // not the middle of the averaged span.
        if (onLine == 0) WriteTimeStamp(out, options.DateFormat, dataSet.SampleTime(sample));
        std::array<double, 4> sum{}, mean{};
        std::array<int, 4> present{};
        bool marked = false;
        // Added in 64 bits, as a very large averaging would overflow 32. The last group may be
        // shorter: from sample 9 with an averaging of 4 and last = 10, it ends at 10 and not at
        // 12.
        const std::int32_t groupEnd = std::min<std::int64_t>(std::int64_t(sample) + averaging - 1, last);
        for (; sample <= groupEnd; ++sample) {
            for (int channel = 1; channel <= 3; ++channel) {
                const double value = dataSet.GetSampleValue(channel, sample);
                // Missing values stay out of the mean; a group of only missing values shows as missing.
                if (use[std::size_t(channel)] && IsPresentValue(value)) {
                    sum[std::size_t(channel)] += value;
                    ++present[std::size_t(channel)];
                }
            }
            while (marker != dataSet.Markers.end() && marker->SampleNumber < sample) ++marker;
            // One marked sample marks the whole group, and an entry with a count of zero does not.
            // The cursor only moves forward, so the markers have to be in ascending order of
            // sample number; those before the first exported sample are passed over on the way.
            marked = marked || (marker != dataSet.Markers.end() && marker->SampleNumber == sample &&
                                marker->NumberOfMarkers > 0);
        }
        // Divided by the number of present readings, not by the averaging: 2, 4, missing and 6
        // give 12 / 3 = 4.
        for (std::size_t c = 1; c <= 3; ++c) mean[c] = present[c] > 0 ? sum[c] / present[c] : kMissingSampleValue;
        WriteGroupValues(out, written, use, mean);
        // Joined to the last value without a separator, so a mark does not shift the columns.
        if (marked && settings.View.ShowMarkers) out.WriteUtf8("*");
        ++onLine;
        // The sample already stands one past the group here, so sample > last means that was the
        // final group. Its line is closed even when part filled, and no separator is left hanging
        // at the end.
        if (onLine >= columns || sample > last) {
            out.LineEnd();
            onLine = 0;
        } else {
            out.Separator();
        }
    }
    out.LineEnd();
}

// All figures are those of channel 1 between the start and end samples. The labels are fixed
// English words, unlike the translated ones of the header, and all fit in 16 characters.
void WriteExportGeneralStatistics(TTextExportWriter& out, IDataWindowView& window)
{
    const TKV6LoggerDataSet& dataSet = window.DataSet();
    const TKV6LoggerChannel& channel = dataSet.Channel(1);
    const TStatisticsRecord2& s = MarkedRange(dataSet);
    // A count of samples times the period: 12 samples at 1/96 of a day make 0.125 day, three
    // hours.
    const auto time = [&dataSet](std::int32_t count) { return DurationHoursText(count * dataSet.SamplePeriod); };
    // Duration is a number of samples with both ends counted, so start 5 and end 14 give 10. It is
    // worked out in 64 bits, so the subtraction cannot overflow.
    const std::pair<const char*, QString> lines[] = {
        {"Start Sample", Int(dataSet.StartSample)},
        {"End Sample", Int(dataSet.EndSample)},
        {"Duration", Int(std::int64_t(dataSet.EndSample) - dataSet.StartSample + 1)},
        {"Mean", ExportDisplayTemperature(s.Mean)},
        {"Minimum", ExportDisplayTemperature(s.Minimum)},
        {"Maximum", ExportDisplayTemperature(s.Maximum)},
        {"Upper Limit", ExportDisplayTemperature(channel.DisplayUpperLimit)},
        {"Time Above", time(s.CountAbove)},
        {"Samples Above", Int(s.CountAbove)},
        {"Percent Above", ExportNumber("%1.1f", s.PercentAbove)},
        {"Lower Limit", ExportDisplayTemperature(channel.DisplayLowerLimit)},
        {"Time Below", time(s.CountBelow)},
        {"Samples Below", Int(s.CountBelow)},
        {"Percent Below", ExportNumber("%1.1f", s.PercentBelow)},
        {"Time Outside", time(s.CountOutside)},
        {"Samples Outside", Int(s.CountOutside)},
        {"Percent Outside", ExportNumber("%1.1f", s.PercentOutside)},
    };
    for (const auto& [label, value] : lines) out.LabelLine(QString::fromLatin1(label), value);
    out.LineEnd();
}

namespace {

// Times as hours:minutes:seconds, as every screen shows them; a bare day fraction reads as
// anything but a time.
QString Hours(double days) { return DurationHoursText(days).trimmed(); }

// The common head of the brief and the full form. The quoted rows do without it, as they repeat
// these values in each row.
void TTVLabelLines(TTextExportWriter& out, const TKV6LoggerDataSet& dataSet, const TTTVStatistics& ttv,
                   const ProgramSettings& settings)
{
    out.LabelLine(TranslateText(QStringLiteral("Serial Number"), 900), dataSet.FormattedSerialNumber);
    out.LabelLine(TranslateText(QStringLiteral("Sample Period"), 903), Seconds0(dataSet.SamplePeriod));
    out.LabelLine(QStringLiteral("TTV Period"), Hours(ttv.PeriodLength));
    // The number of periods asked for in the settings; the next line has the number the statistics
    // hold, and the two may differ.
    out.LabelLine(QStringLiteral("Periods"), Int(settings.StatisticsDisplay.TTVPeriodsToShow));
    out.LabelLine(QStringLiteral("Periods Shown"), Int(ttv.PeriodCount));
    out.LabelLine(TranslateText(QStringLiteral("Start sample"), 906), Int(dataSet.StartSample));
    out.LineEnd();
}

// Uses the conversion for differences, as degrees beyond a limit are not a reading: a difference
// of 5 Celsius is 9 Fahrenheit, while a reading of 5 is 41.
QString Degrees(double value) { return ExportNumber("%1.3f", ToDisplayTemperatureDelta(value)); }

// One row per period with only the degrees below and above. The rows are joined by hand and carry
// no quote characters, whatever the writer's setting.
void TTVBrief(TTextExportWriter& out, const TKV6LoggerDataSet& dataSet, const TTTVStatistics& ttv,
              const ProgramSettings& settings, const QString& sep)
{
    TTVLabelLines(out, dataSet, ttv, settings);
    for (const char* column : {"Period Number", "TTV Below", "TTV Above"}) out.Field(QString::fromLatin1(column));
    out.LineEnd();
    for (int p = 0; p < ttv.PeriodCount; ++p)
        out.Write(Int(p + 1) + sep + Degrees(ttv.PeriodDegreesBelow[std::size_t(p)]) + sep +
                  Degrees(ttv.PeriodDegreesAbove[std::size_t(p)]) + QStringLiteral("\r\n"));
    out.LineEnd();
}

// Always uses double quotes and commas, whatever delimiter and quoting the export has. The items
// go in as they are, so none of them may contain a double quote.
QString DoubleQuotedRow(const QStringList& items)
{
    QStringList quoted;
    for (const QString& item : items) quoted << QLatin1Char('"') + item + QLatin1Char('"');
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// Each row is a complete record: the trip's own values are repeated for every period, so a row can
// be imported without the lines around it.
void TTVRows(TTextExportWriter& out, const TKV6LoggerDataSet& dataSet, const TTTVStatistics& ttv,
             const ProgramSettings& settings)
{
    // Ten names in the order of the ten values below; a change to one list has to be made in the
    // other.
    if (settings.ExportOptions.IncludeMSAccessHeaderRow)
        out.Write(DoubleQuotedRow({QStringLiteral("Serial No"), QStringLiteral("Sample Period"),
                                   QStringLiteral("Start Sample"), QStringLiteral("Start Sample DateTime"),
                                   QStringLiteral("TTV Period"), QStringLiteral("Periods Specified"),
                                   QStringLiteral("Periods Shown"), QStringLiteral("Period Number"),
                                   QStringLiteral("TTV Below"), QStringLiteral("TTV Above")}));
    const TDateTime start = dataSet.StartSampleTime();
    // The period length stays a fraction of a day here, one hour being 0.041667, where the label
    // lines of the other forms show hours, minutes and seconds.
    for (int p = 0; p < ttv.PeriodCount; ++p)
        out.Write(DoubleQuotedRow({dataSet.FormattedSerialNumber, Seconds0(dataSet.SamplePeriod), Int(dataSet.StartSample),
                                   DataSetShortDateLongTimeZoneIfChangesText(dataSet, start),
                                   ExportNumber("%1.6f", ttv.PeriodLength), Int(settings.StatisticsDisplay.TTVPeriodsToShow),
                                   Int(ttv.PeriodCount), Int(p + 1), Degrees(ttv.PeriodDegreesBelow[std::size_t(p)]),
                                   Degrees(ttv.PeriodDegreesAbove[std::size_t(p)])}));
}

// Writes a row for each period and then one for the whole span. Both kinds go through the same
// lambda, which keeps their twelve columns in the order of the names.
void TTVFull(TTextExportWriter& out, const TKV6LoggerDataSet& dataSet, const TTTVStatistics& ttv,
             const ProgramSettings& settings, const QString& sep)
{
    TTVLabelLines(out, dataSet, ttv, settings);
    for (const char* column : {"Period Number", "Min Temp", "Max Temp", "Mean Temp", "Lower Limit", "Time Below",
                               "TTV Below", "Upper Limit", "Time Above", "TTV Above", "Time Outside"})
        out.Field(QString::fromLatin1(column));
    out.QuotedValue(QStringLiteral("TTV Outside"));
    out.LineEnd();
    // The two outside columns are not stored but added up here: 2 hours below and 1 hour above
    // give 3 hours outside, and the degrees likewise.
    const auto row = [&](const QString& number, double minimum, double maximum, double mean, const QString& lower,
                         double below, double degreesBelow, const QString& upper, double above, double degreesAbove) {
        out.Write(QStringList{number, ExportDisplayTemperature(minimum), ExportDisplayTemperature(maximum),
                              ExportDisplayTemperature(mean), lower, Hours(below), Degrees(degreesBelow), upper,
                              Hours(above), Degrees(degreesAbove), Hours(below + above),
                              Degrees(degreesBelow + degreesAbove)}
                      .join(sep) +
                  QStringLiteral("\r\n"));
    };
    const StatisticsDisplaySettings& display = settings.StatisticsDisplay;
    for (int p = 0; p < ttv.PeriodCount; ++p) {
        const auto i = std::size_t(p);
        // The limits come from the settings and the figures from the statistics, matched by index
        // alone, so both must describe the same periods.
        row(Int(p + 1), ttv.PeriodMinimum[i], ttv.PeriodMaximum[i], ttv.PeriodMean[i],
            ExportDisplayTemperature(display.TTVLower[i]), ttv.PeriodTimeBelow[i], ttv.PeriodDegreesBelow[i],
            ExportDisplayTemperature(display.TTVUpper[i]), ttv.PeriodTimeAbove[i], ttv.PeriodDegreesAbove[i]);
    }
    // The row for the whole span has no number, and its limits stay empty because each period has
    // its own; the empty strings hold their columns.
    row(QString(), ttv.Minimum, ttv.Maximum, ttv.Mean, QString(), ttv.TimeBelow, ttv.DegreesBelow, QString(),
        ttv.TimeAbove, ttv.DegreesAbove);
    out.LineEnd();
    out.LineEnd();
}

} // namespace

void WriteExportTTV(TTextExportWriter& out, IDataWindowView& window, const ProgramSettings& settings)
{
    const TKV6LoggerDataSet& dataSet = window.DataSet();
    // A copy, so that the period count can be capped without touching the data set. The count
    // bounds the loops that index the period arrays in all three forms.
    TTTVStatistics ttv = dataSet.Channel(1).ColdChain.TTVStatistics;
    ttv.PeriodCount = std::min<std::uint16_t>(ttv.PeriodCount, kTTVPeriodCount);
    const QString sep = SeparatorText(settings.ExportOptions.FieldDelimiter);
    // The brief form wins when both settings are on; the quoted rows come out only if it is off.
    if (settings.StatisticsDisplay.ShowBriefTTVStatistics)
        TTVBrief(out, dataSet, ttv, settings, sep);
    else if (settings.ExportOptions.ExportMSAccessTTV)
        TTVRows(out, dataSet, ttv, settings);
    else
        TTVFull(out, dataSet, ttv, settings, sep);
}

// Only reads figures already worked out for channel 1; nothing is calculated here.
void WriteExportGrowth(TTextExportWriter& out, IDataWindowView& window)
{
    const TPHIStatistics& phi = window.DataSet().Channel(1).ColdChain.PHIStatistics;
    out.LabelLine(TranslateText(QStringLiteral("Anaerobic Growth"), 824), ExportNumber("%1.1f", phi.AnaerobicGrowth));
    out.LabelLine(TranslateText(QStringLiteral("Aerobic Growth"), 825), ExportNumber("%1.1f", phi.AerobicGrowth));
    out.LabelLine(TranslateText(QStringLiteral("Anaerobic Growth with Lag"), 826),
                  ExportNumber("%1.1f", phi.AnaerobicGrowthWithLag));
    out.LabelLine(TranslateText(QStringLiteral("Aerobic Growth with Lag"), 827), ExportNumber("%1.1f", phi.AerobicGrowthWithLag));
    out.LineEnd();
}

// Writes a row for each cooling zone, from the temperature it starts at down to its own threshold,
// then two totals of the seconds spent.
void WriteExportROC(TTextExportWriter& out, IDataWindowView& window, const ProgramSettings& settings)
{
    const TKV6LoggerDataSet& dataSet = window.DataSet();
    const TROCStatistics& roc = dataSet.Channel(1).ColdChain.ROCStatistics;
    const StatisticsDisplaySettings& display = settings.StatisticsDisplay;
    // Held to the range of the stage arrays, as the setting is used as an index; at least one zone
    // is written.
    const int zones = std::clamp(display.ROCZonesToShow, 1, kROCStageCount);
    const double maximum = MarkedRange(dataSet).Maximum;
    const QString sep = SeparatorText(settings.ExportOptions.FieldDelimiter);
    out.LabelLine(TranslateText(QStringLiteral("Start Sample"), 820), Int(dataSet.StartSample));
    out.LabelLine(TranslateText(QStringLiteral("End Sample"), 821), Int(dataSet.EndSample));
    out.LabelLine(TranslateText(QStringLiteral("Maximum"), 805), ExportNumber("%8.2f", ToDisplayTemperature(maximum)));
    out.LabelLine(QStringLiteral("Zones"), Int(zones));
    for (const char* column : {"Zone", "Sample", "Date", "Time", "Temperature", "Seconds"})
        out.Field(Translate(QString::fromLatin1(column)));
    // The unit is put in after translating, so a translation has to keep the %s.
    out.QuotedValue(SafeFormat(Translate(QStringLiteral("Rate (%s/min)")), {TemperatureUnitText()}));
    out.LineEnd();
    std::int64_t total = 0, afterFirst = 0;
    for (int n = 1; n <= zones; ++n) {
        const auto i = std::size_t(n - 1);
        const QString threshold = ExportDisplayTemperature(display.ROCTemperature[i]);
        // A zone the trip never entered has no sample, time or rate: numbers there would read as
        // a crossing that did not happen.
        if (!roc.ROCStageReached[i]) {
            // Seven columns like any other row: number, note, empty date and time, threshold, then
            // empty seconds and rate. The zone adds nothing to either total.
            out.Write(Int(n) + sep);
            out.Field(Translate(QStringLiteral("Not reached")));
            out.Field(QString());
            out.Field(QString());
            out.Write(threshold + sep + sep + QStringLiteral("\r\n"));
            continue;
        }
        const std::int32_t sample = roc.ROCStageEnd[i];
        const TDateTime time = dataSet.SampleTime(sample);
        const auto seconds = Round(roc.ROCStageSamples[i] * dataSet.SamplePeriod * kSecondsPerDay);
        // The first zone starts at the maximum, a later one at the threshold before it, but never
        // above the maximum. With a maximum of 50 and thresholds of 60 and 40, zone 2 starts at 50
        // and drops 10, not 20.
        const double from = n == 1 ? maximum : std::min(display.ROCTemperature[i - 1], maximum);
        const double drop = ToDisplayTemperatureDelta(from - display.ROCTemperature[i]);
        // Degrees per minute: a drop of 20 in 600 seconds is 2.000. A zone passed in no time gets
        // zero instead of a division by zero.
        const double rate = seconds == 0 ? 0.0 : drop * 60.0 / double(seconds);
        out.Write(Int(n) + sep + Int(sample) + sep);
        out.Field(DataSetShortDateText(dataSet, time));
        out.Field(DataSetLongTimeText(dataSet, time) + DataSetZoneIfChangesText(dataSet, time));
        out.Write(threshold + sep + Int(seconds) + sep + ExportNumber("%1.3f", rate) + QStringLiteral("\r\n"));
        total += seconds;
        // Leaves out zone 1, the way down from the maximum: zones of 600, 900 and 300 seconds give
        // a total of 1800 and 1200 here.
        if (n >= 2) afterFirst += seconds;
    }
    // Plain labels again, since these sentences are far longer than the 16 characters a padded
    // label keeps.
    out.PlainLabelLine(SafeFormat(Translate(QStringLiteral("Total seconds from maximum to end of zone %d")), {zones}),
                       Int(total));
    out.PlainLabelLine(SafeFormat(Translate(QStringLiteral("Total seconds from zone 2 to end of zone %d")), {zones}),
                       Int(afterFirst));
}

} // namespace kvw
