/*
 * Copies the statistics and the marked samples of a data window to an .xls workbook.
 * DoCopyDataSetSamplesToExcelFile settles the path with the user, has BuildExcelWorkbook fill a
 * workbook, saves it, logs the outcome and may open the result. The header, TTV, ROC and sample
 * blocks are written through one TExcelSheet and share its row counter, so the order of the calls
 * is the layout of the sheet. The cell formats must be registered before the first block, as cells
 * refer to them by number. Failures while building or saving end in a single handler.
 */
#include "datafiles/KV6SaveToExcelFile.h"

#include "datafiles/KV6ExportWindows.h"
#include "datafiles/KV6TextExportWriter.h"
#include "datafiles/XlsWorkbook.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FormatSettings.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/kwmessage.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/MetaStringsRoutines.h"
#include "settings/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <variant>

namespace kvw {

namespace {

constexpr int kExcelDialogHelp = 30522;
constexpr int kExcelCreateErrorHelp = 100022;
constexpr int kExcelOpenErrorHelp = 100023;
constexpr double kAutofitFactor = 1.1;
constexpr int kUserDataLines = 5;

// Format numbers handed out by one workbook, so they mean nothing in another. BuildExcelWorkbook
// fills them before a cell is written.
struct TExcelFormats {
    int General = 0, Integer = 0, TwoDecimals = 0, Duration = 0, DateTime = 0, UTCDateTime = 0;
    // A date cell's format names its zone: this pattern and the zone, except days from the start.
    std::function<QString(const QString&)> DateTimeNamed;
};

// A type of its own so that the cell writer can tell a duration from a plain number. The unit is
// days, as the workbook's time formats expect: 1.5 shows as 36:00:00 under [h]:mm:ss, where the
// brackets let the hours run past 24.
struct TDuration {
    double Days = 0;
};
// Sample dates stand in local time, the statistics' dates at UTC: each format names its zone. A
// sample of a trip in real UTC times stands at the offset in force at it, whose zone its own format
// names; other trips' samples at today's offset.
struct TDateTimeCell {
    TDateTime Value = 0;
    bool UTC = false;
    int Format = -1;  // a format of its own instead of the two above
};
// monostate: no value, the cell stays empty.
using TCellValue = std::variant<std::monostate, QString, double, TDuration, TDateTimeCell>;

// A writing position on the sheet. Labelled and Headings finish their row and move on, while Cell
// stays on it, so a caller filling a row cell by cell has to call NextRow itself. The workbook and
// the formats are held by reference and must outlive this object.
class TExcelSheet {
public:
    TExcelSheet(TXlsWorkbook& book, const TExcelFormats& formats) : book_(book), formats_(formats) {}

    int Row() const { return row_; }
    // Same effect as NextRow; the two names let the caller show whether a row is left blank or has
    // been filled.
    void SkipRow() { ++row_; }
    void NextRow() { ++row_; }

    // The last argument replaces the two-decimals format for plain numbers and has no effect on
    // texts, durations or dates. A negative value means no replacement, since format numbers start
    // at 0.
    void Cell(int column, const TCellValue& value, int twoDecimalsOr = -1)
    {
        if (std::holds_alternative<std::monostate>(value))
            return;
        if (const auto* text = std::get_if<QString>(&value))
            book_.SetCellText(row_, column, *text, formats_.General);
        else if (const auto* number = std::get_if<double>(&value))
            book_.SetCellNumber(row_, column, *number, twoDecimalsOr < 0 ? formats_.TwoDecimals : twoDecimalsOr);
        else if (const auto* duration = std::get_if<TDuration>(&value))
            book_.SetCellNumber(row_, column, duration->Days, formats_.Duration);
        else if (const auto* date = std::get_if<TDateTimeCell>(&value))
            book_.SetCellNumber(row_, column, date->Value, FormatOf(*date));
    }

    // Label in A, value in B under a name formed from the label.
    void Labelled(const QString& text, const TCellValue& value)
    {
        const QString label = Translate(text);
        book_.SetCellText(row_, 1, label, formats_.General);
        Cell(2, value);
        // The name follows the translated label, so it changes with the program's language. Spaces
        // and full stops are dropped because a label with spaces is no valid name: "Std Dev.
        // Temperature" on row 7 gives StdDevTemperature for =$B$7:$B$7. The name is added even
        // when the value cell stays empty.
        QString name = label;
        name.remove(QLatin1Char(' ')).remove(QLatin1Char('.'));
        book_.AddName(name, 1, SafeFormat(QStringLiteral("=$%s$%d:$%s$%d"), {QStringLiteral("B"), row_, QStringLiteral("B"), row_}));
        ++row_;
    }

    void Headings(const QStringList& titles)
    {
        int column = 1;
        for (const QString& title : titles) book_.SetCellText(row_, column++, Translate(title), formats_.General);
        ++row_;
    }

    TXlsWorkbook& Book() { return book_; }
    const TExcelFormats& Formats() const { return formats_; }

    // A sample's UTC time in local time at the offset in force at it, in the format of that zone.
    TDateTimeCell LocalDateTime(TDateTime utc)
    {
        const TDateTime local = UTCToLocalDateTime(utc);
        // The difference of two date numbers is seldom exact, so it is rounded to whole minutes to
        // serve as a map key: an offset of +1 hour is about 0.0416667 days and gives 60.
        const auto minutes = static_cast<int>(std::lround((local - utc) * kMinutesPerDay));
        auto format = localFormats_.find(minutes);
        // One format is added for each offset met, not for each sample. A trip that crosses a
        // clock change by an hour thus adds two formats, however many samples it has.
        if (format == localFormats_.end()) {
            const int added = book_.AddFormat(formats_.DateTimeNamed(LocalTimezoneAndOffsetTextAt(utc)));
            format = localFormats_.emplace(minutes, added).first;
        }
        return {local, false, format->second};
    }

private:
    int FormatOf(const TDateTimeCell& date) const
    {
        // A format of its own wins over the UTC flag; -1 stands for none, as 0 can be a real
        // format number.
        if (date.Format >= 0)
            return date.Format;
        return date.UTC ? formats_.UTCDateTime : formats_.DateTime;
    }

    TXlsWorkbook& book_;
    const TExcelFormats& formats_;
    // Rows count from 1, as in the cell references, so the number goes into the name formulas
    // unchanged.
    int row_ = 1;
    std::map<int, int> localFormats_;  // by offset in minutes
};

const TStatisticsRecord2& MarkedRange(const TKV6LoggerDataSet& dataSet, int channel)
{
    return dataSet.Channel(channel).Statistics[ChannelStatistics::StartToEnd];
}

// Gives text, not a number, so the cell keeps its three decimals instead of taking the
// two-decimals format. The value is converted to the display unit first.
QString Text3(double celsius) { return ExportNumber("%1.3f", ToDisplayTemperature(celsius)); }

// A channel the trip does not hold keeps its rows and names, so that sheets and macros find them
// where they expect, but gets no figures: zeros would read as readings.
TCellValue IfHeld(const TKV6LoggerChannel& channel, double value)
{
    return channel.Samples.empty() ? TCellValue{} : TCellValue{value};
}

// The same for a figure of the marked samples, which also needs them counted: a channel the window
// does not show has no statistics calculated.
TCellValue IfCounted(const TKV6LoggerChannel& channel, const TStatisticsRecord2& record, double value)
{
    return record.Status != 0 || record.Count < 1 ? TCellValue{} : IfHeld(channel, value);
}

// Each block depends on its include setting alone, and missing figures still take their rows. The
// row of a figure therefore follows from the settings and not from the trip, which lets macros
// rely on it.
void HeaderValues(TExcelSheet& sheet, const TKV6LoggerDataSet& dataSet, const CopyToExcelSettings& include)
{
    const TKV6LoggerChannel& t = dataSet.Channel(1);
    const TKV6LoggerChannel& h = dataSet.Channel(2);
    const TStatisticsRecord2& ts = MarkedRange(dataSet, 1);
    const TStatisticsRecord2& hs = MarkedRange(dataSet, 2);
    // The conversion to the display unit runs before the check, and its result is dropped when the
    // channel has no counted samples. Humidity has no display unit to convert to.
    const auto temperature = [&t, &ts](double celsius) { return IfCounted(t, ts, ToDisplayTemperature(celsius)); };
    const auto humidity = [&h, &hs](double value) { return IfCounted(h, hs, value); };
    if (include.IncludeSerialNumber) sheet.Labelled(QStringLiteral("Serial Number"), dataSet.FormattedSerialNumber);
    // All five lines get a row and a numbered name, Shipping Data 1 to Shipping Data 5, so an
    // empty line does not move the rows below it.
    if (include.IncludeShippingData)
        for (int n = 1; n <= kUserDataLines; ++n)
            sheet.Labelled(QStringLiteral("Shipping Data %1").arg(n), EncodedUserDataToDisplayText(dataSet.GetUserDataLine(n)));
    if (include.IncludeSamplePeriod) sheet.Labelled(QStringLiteral("Sample Period"), TDuration{dataSet.SamplePeriod});
    // Limits belong to the channel and are not calculated from the marked samples, so they need
    // the channel to hold samples but not its statistics to be counted.
    if (include.IncludeTLimits) {
        sheet.Labelled(QStringLiteral("Upper Temperature Limit"), IfHeld(t, ToDisplayTemperature(t.DisplayUpperLimit)));
        sheet.Labelled(QStringLiteral("Lower Temperature Limit"), IfHeld(t, ToDisplayTemperature(t.DisplayLowerLimit)));
    }
    if (include.IncludeTMean) {
        sheet.Labelled(QStringLiteral("Mean Temperature"), temperature(ts.Mean));
        // A spread scales with the unit but has no offset.
        sheet.Labelled(QStringLiteral("Std Dev. Temperature"), IfCounted(t, ts, ToDisplayTemperatureDelta(ts.StandardDeviation)));
    }
    if (include.IncludeTMax) sheet.Labelled(QStringLiteral("Maximum Temperature"), temperature(ts.Maximum));
    if (include.IncludeTMin) sheet.Labelled(QStringLiteral("Minimum Temperature"), temperature(ts.Minimum));
    if (include.IncludeHLimits) {
        sheet.Labelled(QStringLiteral("Upper Humidity Limit"), IfHeld(h, h.DisplayUpperLimit));
        sheet.Labelled(QStringLiteral("Lower Humidity Limit"), IfHeld(h, h.DisplayLowerLimit));
    }
    if (include.IncludeHMean) {
        sheet.Labelled(QStringLiteral("Mean Humidity"), humidity(hs.Mean));
        sheet.Labelled(QStringLiteral("Std Dev. Humidity"), humidity(hs.StandardDeviation));
    }
    if (include.IncludeHMax) sheet.Labelled(QStringLiteral("Maximum Humidity"), humidity(hs.Maximum));
    if (include.IncludeHMin) sheet.Labelled(QStringLiteral("Minimum Humidity"), humidity(hs.Minimum));
    const TColdChainStatistics& cold = t.ColdChain;
    if (include.IncludeRI) sheet.Labelled(QStringLiteral("Refrigeration Index"), cold.RIStatistics.RIFinal);
    if (include.IncludePHI) {
        const TPHIStatistics& phi = cold.PHIStatistics;
        sheet.Labelled(QStringLiteral("Process Hygeine Index Aerobic Growth"), phi.AerobicGrowth);
        sheet.Labelled(QStringLiteral("Process Hygeine Index Anaerobic Growth"), phi.AnaerobicGrowth);
        sheet.Labelled(QStringLiteral("Process Hygeine Index Aerobic Growth with Lag"), phi.AerobicGrowthWithLag);
        sheet.Labelled(QStringLiteral("Process Hygeine Index Anaerobic Growth with Lag"), phi.AnaerobicGrowthWithLag);
    }
    if (include.IncludeBC) {
        // Both branches write the same two labels, so the rows and names exist whether or not a
        // rise was found. The time is written at UTC and the sample number leads to both time and
        // temperature.
        if (cold.CoolingRiseDetected) {
            sheet.Labelled(QStringLiteral("Product Cooling Alert Time"), TDateTimeCell{dataSet.SampleTime(cold.CoolingRiseSample), true});
            sheet.Labelled(QStringLiteral("Product Cooling Alert Temperature"), Text3(dataSet.GetSampleValue(1, cold.CoolingRiseSample)));
        } else {
            sheet.Labelled(QStringLiteral("Product Cooling Alert Time"), Translate(QStringLiteral("Never")));
            sheet.Labelled(QStringLiteral("Product Cooling Alert Temperature"), Translate(QStringLiteral("None")));
        }
    }
    if (include.IncludeMKT) sheet.Labelled(QStringLiteral("Mean Kinetic Temperature"), Text3(cold.MKT));
    if (include.IncludePI) {
        const TPIPStatisticsRecord& pi = cold.PIPStatistics;
        sheet.Labelled(QStringLiteral("Product Integrity Total Time"), TDuration{pi.TotalTime});
        sheet.Labelled(QStringLiteral("Product Integrity Mean Temperature in Cool Zone"), Text3(pi.MeanTemperature));
        sheet.Labelled(QStringLiteral("Product Integrity Time to Cool to Upper Limit"), TDuration{pi.AmbientTimeBefore});
        sheet.Labelled(QStringLiteral("Product Integrity Time to Cool to Minimum"), TDuration{pi.TimeToMinimum});
        sheet.Labelled(QStringLiteral("Product Integrity Time to Warm from Minimum"), TDuration{pi.MinimumToExitTime});
        sheet.Labelled(QStringLiteral("Product Integrity Time in Cool Zone"), TDuration{pi.CoolZoneTime});
        sheet.Labelled(QStringLiteral("Product Integrity Time Below Lower Limit"), TDuration{pi.BelowTime});
        sheet.Labelled(QStringLiteral("Product Integrity Time to Warm"), TDuration{pi.AmbientTimeAfter});
        // Taken from the statistics of the marked samples; the other product integrity figures
        // come from the PIP record.
        sheet.Labelled(QStringLiteral("Product Integrity Minimum Temperature"), Text3(ts.Minimum));
        sheet.Labelled(QStringLiteral("Product Integrity Summary"), pi.ResultText);
    }
}

// Writes nothing, the total alone, or the total with a table of the periods. The detailed setting
// takes precedence over the brief one.
void TTVValues(TExcelSheet& sheet, const TKV6LoggerDataSet& dataSet, const ProgramSettings& settings)
{
    const CopyToExcelSettings& include = settings.CopyToExcel;
    const TTTVStatistics& ttv = dataSet.Channel(1).ColdChain.TTVStatistics;
    const double total = ttv.DegreesBelow + ttv.DegreesAbove;
    // Left out when the detailed block follows, which writes the same label itself; otherwise the
    // same name would be added to the workbook twice.
    if (include.IncludeBriefTTV && !include.IncludeDetailedTTV) sheet.Labelled(QStringLiteral("Total Temperature Value"), total);
    if (!include.IncludeDetailedTTV) return;
    sheet.SkipRow();
    sheet.Labelled(QStringLiteral("Total Temperature Value"), total);
    sheet.Headings({QStringLiteral("TTV Period"), QStringLiteral("Min"), QStringLiteral("Max"), QStringLiteral("Mean"),
                    QStringLiteral("Lower Limit"), QStringLiteral("Time Below"), QStringLiteral("TTV Below"),
                    QStringLiteral("Upper Limit"), QStringLiteral("Time Above"), QStringLiteral("TTV Above"),
                    QStringLiteral("Time Outside"), QStringLiteral("TTV Outside")});
    // The stored count is held to the size of the period arrays, so a larger one cannot index past
    // their end. A count of 0 leaves the headings without rows.
    const int periods = std::min<int>(ttv.PeriodCount, kTTVPeriodCount);
    for (int p = 0; p < periods; ++p) {
        const auto i = std::size_t(p);
        // The twelve cells must stay in the order of the headings above, as each is placed by its
        // position here. The last two are sums: 0.25 days below and 0.5 days above give 0.75,
        // shown as 18:00:00.
        const TCellValue cells[] = {
            double(p + 1), ttv.PeriodMinimum[i], ttv.PeriodMaximum[i], ttv.PeriodMean[i],
            settings.StatisticsDisplay.TTVLower[i], TDuration{ttv.PeriodTimeBelow[i]}, ttv.PeriodDegreesBelow[i],
            settings.StatisticsDisplay.TTVUpper[i], TDuration{ttv.PeriodTimeAbove[i]}, ttv.PeriodDegreesAbove[i],
            TDuration{ttv.PeriodTimeBelow[i] + ttv.PeriodTimeAbove[i]}, ttv.PeriodDegreesBelow[i] + ttv.PeriodDegreesAbove[i]};
        int column = 1;
        for (const TCellValue& cell : cells) {
            // Column 1 is the period number and is shown without decimals. The other plain numbers
            // get two, and the durations use their own format.
            sheet.Cell(column, cell, column == 1 ? sheet.Formats().Integer : -1);
            ++column;
        }
        sheet.NextRow();
    }
}

void ROCValues(TExcelSheet& sheet, const TKV6LoggerDataSet& dataSet, const ProgramSettings& settings)
{
    const TROCStatistics& roc = dataSet.Channel(1).ColdChain.ROCStatistics;
    // Held between 1 and the number of stages, so a setting of 0 still shows one zone and one too
    // large cannot read past the arrays.
    const int zones = std::clamp(settings.StatisticsDisplay.ROCZonesToShow, 1, kROCStageCount);
    sheet.SkipRow();
    // Stages are counted in samples, and samples times the period in days give the duration: 90
    // samples at 10 minutes are 900 minutes or 0.625 days, shown as 15:00:00.
    sheet.Labelled(QStringLiteral("ROC Duration from maximum to end of last zone"), TDuration{roc.ROCTotalSamples * dataSet.SamplePeriod});
    sheet.Labelled(QStringLiteral("ROC Duration from zone 2 to end of last zone"),
                   TDuration{roc.ROCSamplesAfterFirstStage * dataSet.SamplePeriod});
    sheet.Headings({QStringLiteral("ROC Zone"), QStringLiteral("ROC Date"), QStringLiteral("ROC Ending Temperature"),
                    QStringLiteral("ROC Duration"), QStringLiteral("ROC Rate")});
    for (int n = 1; n <= zones; ++n) {
        // Zones count from 1 for the reader, the arrays from 0.
        const auto i = std::size_t(n - 1);
        sheet.Cell(1, double(n), sheet.Formats().Integer);
        // Written before the date in column 2, which is harmless because cells are addressed by
        // column. The zone number and its ending temperature come before the test, so they appear
        // for unreached zones too.
        sheet.Cell(3, settings.StatisticsDisplay.ROCTemperature[i]);
        // A zone the trip never entered has no date, duration or rate to give.
        if (roc.ROCStageReached[i]) {
            sheet.Cell(2, TDateTimeCell{dataSet.SampleTime(roc.ROCStageEnd[i]), true});
            sheet.Cell(4, TDuration{roc.ROCStageSamples[i] * dataSet.SamplePeriod});
            sheet.Cell(5, roc.ROCStageRate[i]);
        } else {
            // The text takes the place of the date; the duration and rate cells of this row stay
            // empty.
            sheet.Cell(2, Translate(QStringLiteral("Not reached")));
        }
        sheet.NextRow();
    }
    // Leaves a blank row between the zones and the headings of the samples.
    sheet.SkipRow();
}

// Title is the heading on the sheet and Name the workbook name of the column's cells. They differ
// for "Temperature 2", as a workbook name cannot hold a space.
struct TSampleColumn {
    const char* Title;
    const char* Name;
    int Channel; // 0 the date
};

constexpr TSampleColumn kTemperatureColumn{"Temperature", "Temperature", 1};
constexpr TSampleColumn kHumidityColumn{"Humidity", "Humidity", 2};
constexpr TSampleColumn kTemperature2Column{"Temperature 2", "Temperature2", 3};

// The order of the result is the order on the sheet. With the date, mode 5 gives Date in A,
// Temperature in B and Temperature 2 in C; without it the channels start at A.
std::vector<TSampleColumn> SampleColumns(const TKV6LoggerDataSet& dataSet, bool withDate)
{
    std::vector<TSampleColumn> columns;
    if (withDate) columns.push_back({"Date", "Date", 0});
    // The mode is a code and not a channel number: mode 4 reads channel 3, and mode 3 reads
    // channels 1 and 2. A known mode keeps its columns even when a channel holds no samples.
    switch (dataSet.LoggingMode) {
    case 1: columns.push_back(kTemperatureColumn); break;
    case 2: columns.push_back(kHumidityColumn); break;
    case 3: columns.insert(columns.end(), {kTemperatureColumn, kHumidityColumn}); break;
    case 4: columns.push_back(kTemperature2Column); break;
    case 5: columns.insert(columns.end(), {kTemperatureColumn, kTemperature2Column}); break;
    default:
        // A file that never said what was logged (mode 0 or an unknown code) still holds its
        // readings: every channel with samples gets its column, or the sheet keeps only dates.
        for (const TSampleColumn& c : {kTemperatureColumn, kHumidityColumn, kTemperature2Column})
            if (!dataSet.Channel(c.Channel).Samples.empty()) columns.push_back(c);
        break;
    }
    return columns;
}

// Writes one row for each sample of the marked range and names the cells of each column. It throws
// when the range does not fit, which the caller reports as a failed save.
void SampleValues(TExcelSheet& sheet, IDataWindowView& window, const ProgramSettings& settings)
{
    // Has to come before StartSample and EndSample are read below, so that the rows follow the
    // normalised markers.
    window.NormaliseChildMarkers();
    const TKV6LoggerDataSet& dataSet = window.DataSet();
    const std::vector<TSampleColumn> columns = SampleColumns(dataSet, settings.CopyToExcel.IncludeDate);
    QStringList titles;
    for (const TSampleColumn& c : columns) titles << QString::fromLatin1(c.Title);
    sheet.Headings(titles);
    // Samples count from 1. The marked range is cut to what was logged: a start of 0 becomes 1,
    // and an end of 500 with 480 samples logged becomes 480.
    const std::int32_t first = std::max(dataSet.StartSample, 1);
    const std::int32_t last = std::min(dataSet.EndSample, dataSet.SamplesLogged);
    // An empty range leaves the headings alone on the sheet and adds no column names, as there are
    // no cells for them to refer to.
    if (last < first) return;
    const int firstRow = sheet.Row();
    // The left side is the row of the last sample: from row 20, samples 1 to 100 end at 20 + 99 =
    // 119. The sum is made in 64 bits so that a huge range cannot wrap round and pass, and the
    // test comes before the first sample is written.
    if (std::int64_t(firstRow) + (last - first) > kXlsMaxRows)
        throw std::runtime_error("The samples do not fit on one worksheet");
    // Read once before the loop, so that rows using today's offset cannot differ if the clock
    // changes during the export.
    const double offset = CurrentUTCOffsetDays();
    const bool ownOffset = ClassifyUTCOffset(dataSet.TimeZoneOffsetSamplesRead) == kOffsetValid;
    for (std::int32_t sample = first; sample <= last; ++sample) {
        int column = 1;
        for (const TSampleColumn& c : columns) {
            if (c.Channel == 0) {
                const TDateTime t = dataSet.SampleTime(sample);
                // With a valid offset stored at the reading, a valid time is converted at the
                // offset in force at that sample. Otherwise today's offset is simply added, and
                // the shared local format is used: 12:00 at +2 hours becomes 14:00.
                sheet.Cell(column, ownOffset && IsValidDate(t) ? sheet.LocalDateTime(t) : TDateTimeCell{t + offset});
            } else {
                const double value = dataSet.GetSampleValue(c.Channel, sample);
                // A missing value leaves its cell empty rather than showing the marker number.
                if (IsPresentValue(value)) sheet.Cell(column, c.Channel == 2 ? value : ToDisplayTemperature(value));
            }
            // Moves on even when the cell was left empty, so that the next channel stays under its
            // own heading.
            ++column;
        }
        sheet.NextRow();
    }
    // The row counter already stands one past the last sample.
    const int lastRow = sheet.Row() - 1;
    int column = 1;
    for (const TSampleColumn& c : columns) {
        const QString letters = XlsColumnLetters(column++);
        // The name covers the sample cells without the heading. For the second column and rows 20
        // to 119 it refers to =$B$20:$B$119.
        sheet.Book().AddName(Translate(QString::fromLatin1(c.Name)), 1,
                             SafeFormat(QStringLiteral("=$%s$%d:$%s$%d"), {letters, firstRow, letters, lastRow}));
    }
}

// The part of the event log entry that success and failure share. It is made of key and value
// pairs closed by semicolons, so the text put before it must end in one as well.
QString EventLogTail(const TKV6LoggerDataSet& dataSet, const QString& path)
{
    const QFileInfo info(path);
    return SafeFormat(QStringLiteral("Name,%s;Path,%s;Logger,%s;Samples,%d;Sample Period,%s;From,%s;Until,%s;"),
                      {info.fileName(), info.absolutePath(), dataSet.FormattedSerialNumber, dataSet.SamplesLogged,
                       DurationHoursText(dataSet.SamplePeriod),
                       DataSetShortDateLongTimeZoneText(dataSet, dataSet.StartSampleTime()),
                       DataSetShortDateLongTimeZoneText(dataSet, dataSet.EndSampleTime())});
}

// A folder chosen earlier may have gone since: blaming an open file would send the user looking in
// the wrong place.
QString ExcelCreateErrorText(const QString& path)
{
    // The folder is looked at only now, after the failure, so the message tells its state at that
    // moment.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return TranslateFormat(QStringLiteral("Unable to create spreadsheet file %s (folder %s does not exist)"),
                               {path, folder});
    return TranslateFormat(QStringLiteral("Unable to create spreadsheet file %s (file is probably open)"), {path});
}

// The path to write, after the dialogs; empty when the user stopped.
QString ChooseExcelPath(const TKV6LoggerDataSet& dataSet, ProgramSettings& settings)
{
    // Done before the file name is formed, and not taken back when the user cancels one of the
    // dialogs below.
    if (dataSet.DataSource == KV6DataSetSource::Logger) IncrementSequenceNumber();
    QString path = QDir(settings.Preferences.SaveXLSFilesFolder).filePath(ExportFileNameFor(dataSet, QStringLiteral("xls")));
    GraphDisplaySettings& graph = settings.GraphDisplay;
    if (graph.PromptForExcelFilename) {
        TExportFileDialogRequest request;
        request.Title = Translate(QStringLiteral("Save Excel Spreadsheet File"));
        request.Filter = Translate(QStringLiteral("Excel Files")) + QStringLiteral(" (*.xls)|*.xls|") +
                         Translate(QStringLiteral("All Files")) + QStringLiteral(" (*.*)|*.*");
        request.DefaultExtension = QStringLiteral("xls");
        request.FileName = path;
        request.HelpContext = kExcelDialogHelp;
        // The dialog is given the overwrite question to ask, so this branch returns without the
        // check made further down.
        request.OverwritePrompt = graph.PromptBeforeOverwritingExcelFile;
        IExportWindows* windows = ExportWindows();
        // With no export windows available there is nobody to ask, which counts as a cancel.
        if (!windows || !windows->DoSaveExcelFileDialog(request)) return {};
        // The dialog returns its choice in the request. The folder is kept in the settings once
        // the user has accepted, so the next export starts from it.
        settings.Preferences.SaveXLSFilesFolder = QFileInfo(request.FileName).absolutePath();
        return request.FileName;
    }
    // Without the file dialog the user is asked here, and only if a file would be replaced. Any
    // answer but OK or Yes stops the export.
    if (graph.PromptBeforeOverwritingExcelFile && QFileInfo::exists(path)) {
        const int answer = ShowConfirmDialog(QStringLiteral("DoCopyDataSetSamplesToExcelFile"),
                                             TranslateFormat(QStringLiteral("OK to overwrite file  %s?"), {path}), 0,
                                             graph.PromptBeforeOverwritingExcelFile);
        if (answer != mrOk && answer != mrYes) return {};
    }
    return path;
}

// The screen's long time pattern (this system's tokens) in the workbook's, so that the sheet keeps
// the clock the user reads everywhere else: "n" minutes become "m"; an am/pm element stays (and
// with it the 12-hour clock, in both); other punctuation is literal.
QString ExcelTimeFormat(const QString& pattern)
{
    static const QString kAmPm = QStringLiteral("am/pm");
    QString result;
    bool quoted = false;
    // "h:nn:ss am/pm" becomes "h:mm:ss am/pm", and "HH.nn" becomes "hh\.mm". The order of the
    // tests matters: quoted text first, then am/pm, then single letters.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'"') {
            quoted = !quoted;
            result += c;
        } else if (quoted) {
            // Copied unchanged, so that an n or s inside literal text is not taken for minutes or
            // seconds.
            result += c;
        } else if (QStringView(pattern).mid(i, kAmPm.size()).compare(kAmPm, Qt::CaseInsensitive) == 0) {
            // Matched as a whole before the letter tests, which would drop the a, p and m and
            // leave a stray slash. The index moves one short of its length because the loop adds
            // the last step.
            result += pattern.mid(i, kAmPm.size());
            i += kAmPm.size() - 1;
        } else if (c == u'n' || c == u'N') {
            result += u'm';
        } else if (c == u'h' || c == u'H' || c == u's' || c == u'S') {
            result += c.toLower();
        } else if (c.isLetter()) {
            continue; // milliseconds and the like have no place in a sample's time
        } else if (c == u':' || c == u' ') {
            result += c;
        } else {
            // A backslash makes the workbook show the next character as it is instead of reading
            // it as a format code.
            result += u'\\';
            result += c;
        }
    }
    // A dropped letter can leave its space behind: "h:nn:ss z" would otherwise end in a blank.
    return result.trimmed();
}

} // namespace

// Joins the locale's short date and its long time with a space, so both parts follow the same
// locale. A date of "dd.MM.yyyy" gives "dd.mm.yyyy" in front of the time.
QString ExcelDateTimeFormat(const QLocale& locale)
{
    // Qt's date letters to the workbook's: months, days and years keep their counts; literal
    // text is quoted the workbook's way.
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            // Qt quotes literal text with apostrophes and the workbook with double quotes, so "d
            // 'de' MMM" becomes d "de" mmm.
            result += QLatin1Char('"');
        } else if (!quoted && (c == QLatin1Char('M') || c == QLatin1Char('d') || c == QLatin1Char('y'))) {
            result += c.toLower();
        } else if (!quoted && c.isLetter()) {
            continue; // weekday or era letters have no place in a short date cell
        } else {
            result += c;
        }
    }
    return result + QLatin1Char(' ') + ExcelTimeFormat(FormatSettingsFromLocale(locale).LongTimeFormat);
}

// Fills an empty workbook and leaves saving to the caller. The formats live in this function and
// the sheet only refers to them, so the sheet must not be kept beyond it.
void BuildExcelWorkbook(TXlsWorkbook& book, IDataWindowView& window, const ProgramSettings& settings)
{
    TExcelFormats formats;
    formats.General = book.DefaultFormat();
    formats.Integer = book.AddFormat(QStringLiteral("0"));
    formats.TwoDecimals = book.AddFormat(QStringLiteral("0.00"));
    formats.Duration = book.AddFormat(QStringLiteral("[h]:mm:ss;@"));
    const TKV6LoggerDataSet& dataSet = window.DataSet();
    // A sheet has no label for its dates: each date cell names its zone, except days from the start.
    const QString dateFormat = ExcelDateTimeFormat(QLocale());
    const bool zoned = ClassifyUTCOffset(dataSet.TimeZoneOffsetSamplesRead) != kOffsetRelativeTimeBase;
    const auto named = [=](const QString& zone) {
        // The zone is quoted so that its letters are not read as format codes: for UTC the date
        // pattern is followed by " UTC" in double quotes. A trip in days from the start has no
        // zone to name and gets the bare pattern.
        return zoned ? dateFormat + QStringLiteral("\" %1\"").arg(zone) : dateFormat;
    };
    formats.DateTimeNamed = named;
    formats.DateTime = book.AddFormat(named(CurrentTimezoneAndOffsetText()));
    formats.UTCDateTime = book.AddFormat(named(QStringLiteral("UTC")));
    TExcelSheet sheet(book, formats);
    // Each block starts on the row where the one before it stopped, so the settings that leave out
    // a block move the samples up.
    HeaderValues(sheet, dataSet, settings.CopyToExcel);
    TTVValues(sheet, dataSet, settings);
    if (settings.CopyToExcel.IncludeROC) ROCValues(sheet, dataSet, settings);
    SampleValues(sheet, window, settings);
    // Left to the end, when column A has all its cells. Without the date column its width is not
    // touched.
    if (settings.CopyToExcel.IncludeDate) book.AutofitColumn(1, kAutofitFactor);
}

// Works on the program's global settings, in which a folder chosen in the dialog is remembered.
// Its outcome reaches the user through dialogs and the event log, as nothing is returned.
void DoCopyDataSetSamplesToExcelFile(IDataWindowView& window)
{
    ProgramSettings& settings = GlobalSettings();
    const TKV6LoggerDataSet& dataSet = window.DataSet();
    // The comparison relies on the order of the data sources: those below Logger are refused with
    // the same message as a window showing another tab.
    if (window.GetChildActiveTab() != ChildTab::Graph || dataSet.DataSource < KV6DataSetSource::Logger) {
        ShowInformationPanelMessage(Translate(QStringLiteral("Function requires graph view")));
        return;
    }
    const QString path = ChooseExcelPath(dataSet, settings);
    // The user stopped, so there is neither an error message nor a log entry.
    if (path.isEmpty()) return;
    const QString fileName = QFileInfo(path).fileName();
    try {
        TXlsWorkbook book;
        BuildExcelWorkbook(book, window, settings);
        QString error;
        // SaveToFile reports failure by its return value and a text; throwing sends it down the
        // same path as a failure while building.
        if (!book.SaveToFile(path, error)) throw std::runtime_error(error.toStdString());
    } catch (const std::exception& e) {
        const QString message = QString::fromStdString(e.what());
        RecordException(QStringLiteral("DoCopySamplesToExcelFile"), message);
        // The dialog names the likely cause for the user, while the exception's own text goes to
        // the exception record and the event log.
        ShowErrorDialog(ExcelCreateErrorText(path), kExcelCreateErrorHelp);
        EventLogError(SafeFormat(QStringLiteral("Error saving Excel spreadsheet to file: %s;Error,%s;"), {fileName, message}) +
                      EventLogTail(dataSet, path));
        return;
    }
    // Logged before the attempt to open the file, so a failed opening does not change the record
    // of a successful save.
    EventLogOK(SafeFormat(QStringLiteral("Excel spreadsheet saved to file: %s;"), {fileName}) + EventLogTail(dataSet, path));
    if (!settings.GraphDisplay.OpenSpreadsheetAfterCopy) return;
    IExportWindows* windows = ExportWindows();
    if (!windows || !windows->OpenDocument(path)) {
        // The spreadsheet is written; only showing it failed, which is told, not reported as an error.
        ShowMessageForm(TranslateFormat(QStringLiteral("The spreadsheet is saved as %s, but it could not be opened "
                                                       "to show it."),
                                        {path}),
                        TMsgDlgType::mtInformation, Buttons({mbOK}), kExcelOpenErrorHelp);
    }
}

} // namespace kvw
