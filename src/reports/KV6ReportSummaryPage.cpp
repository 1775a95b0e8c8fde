/*
 * Writes a logger's summary and user-data sections as rows of a TKV6Report. PrintSummaryPage
 * drives the printing helpers in page order: each sends its rows to the report as it goes, so the
 * order of the calls is the order on paper, and the data set is only read. LoggerMode decides
 * between the programming block and the trip block, and the displayed-parameter code passed down
 * through them decides which channels' alarm delays and limits appear. Where ProgrammingNotKnown
 * is set, both sections print a notice in place of values that may be out of date.
 */
#include "reports/KV6ReportSummaryPage.h"

#include "datafiles/KV6KVXFileDeclarations.h"
#include "datawindow/views/KV6SummaryView.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "reports/KV6ReportOptions.h"
#include "reports/KV6ReportPrimitives.h"
#include "settings/ProgramSettings.h"

#include <exception>

namespace kvw {

namespace {

namespace Mode {
// The order of these values counts too: PrintChannelLimits takes a mode above StartDelay as a
// logger that has started, so 3 and 4 count as started and 1 and 2 do not.
constexpr std::uint8_t Ready = 1;
constexpr std::uint8_t StartDelay = 2;
constexpr std::uint8_t Logging = 3;
constexpr std::uint8_t Stopped = 4;
} // namespace Mode

constexpr int kStatusLength = 48;
constexpr int kLoopAdditionLength = 24;

// These class tests decide which rows a logger gets. LoggerClass values 1 and 2 are treated alike,
// and a class outside 1 to 4 meets none of the tests, so the rows behind them drop out without a
// message.
bool IsJov(const TKV6LoggerDataSet& d) { return d.LoggerClass == 1 || d.LoggerClass == 2; }
bool IsPavo(const TKV6LoggerDataSet& d) { return d.LoggerClass == 3; }
bool IsOrvo(const TKV6LoggerDataSet& d) { return d.LoggerClass == 4; }
// Holds for the sources that SourceNotice can name as a logger or a file; 0 (no data) and values
// above 6 fail, which leaves out the read date and the yolt block.
bool FromLoggerOrFile(const TKV6LoggerDataSet& d) { return d.DataSource >= 1 && d.DataSource <= 6; }

QString T(const char* text, int id = 0) { return ReportText(text, id); }
QString OnOff(bool flag) { return FlagOnOffText(flag); }
QString LongDateTime(const TKV6LoggerDataSet& d, TDateTime t)
{
    return DataSetLongDateLongTimeZoneIfChangesText(d, t);
}

QString SourceNotice(const TKV6LoggerDataSet& d)
{
    switch (d.DataSource) {
    case 0: return T("No data loaded");
    case 1:
    case 2: return SafeFormat(T("Data shown is from logger %s"), {d.FormattedSerialNumber});
    case 3: return SafeFormat(T("Data shown is from local file %s"), {d.DataFileID});
    case 4: return SafeFormat(T("Data shown is from local .KV file %s"), {d.DataFileID});
    case 5: return SafeFormat(T("Data shown is from Web file %s"), {d.DataFileID});
    case 6: return SafeFormat(T("Data shown is from Web .KV file %s"), {d.DataFileID});
    default: return T("Unknown data source");
    }
}

QString StatusText(const TKV6LoggerDataSet& d)
{
    // Both flags are needed: a full logger whose Overwriting flag is set while LoopOverwrite is
    // off reads as "(not stopped)" when logging and "(full)" when stopped.
    const bool overwriting = d.Overwriting && d.LoopOverwrite;
    QString text;
    // The mode is tested before the sample period, so a logging or stopped logger keeps its state
    // even where LacksItsSamplePeriod holds. A full, looping logger that is still logging reads
    // "full (overwriting)"; a stopped one that filled up without looping reads "Stopped (full)".
    if (d.LoggerMode == Mode::Logging) {
        text = !d.Full ? T("Logging")
                       : T("full", 985) + u' ' + (overwriting ? T("(overwriting)", 780) : T("(not stopped)", 781));
    } else if (d.LoggerMode == Mode::Stopped) {
        text = T("Stopped");
        if (d.Full)
            text += u' ' + (overwriting ? T("(overwriting)", 780) : T("(full)", 782));
    } else if (LacksItsSamplePeriod(d)) {
        text = T("Not ready");
    } else {
        // The mode's name goes through ReportText like the fixed texts. Its UTF-8 copy is a
        // temporary that lives until the end of this full expression, so the pointer is valid
        // during the call but must not be kept beyond it.
        text = ReportText(LoggerModeName(d.LoggerMode).toUtf8().constData());
    }
    return text.left(kStatusLength);
}

void PrintIdentity(TKV6Report& r, const TKV6LoggerDataSet& d)
{
    const ProgramSettings& s = GlobalSettings();
    if (s.Printing.DigestStatus && d.DataSource >= 3 && d.DataSource <= 6)
        r.LabelValueWrappedTextRow(T("File Digest"), DigestStatusName(d.DigestStatus),
                                   DigestStatusExplanation(d.DigestStatus));
    r.LabelValueWrappedTextRow(T("Date Timezone Format"), DataSetDisplayTimeZoneName(d),
                               DataSetDisplayTimeZoneDescription(d));
    r.LabelValueRow(T("Recorded in timezone"), DataSetRecordedZoneText(d));
    // In the zone the "Date Timezone Format" row names; in local time naming its own where it is
    // another than the trip's (printed in winter, a summer trip).
    r.LabelValueRow(T("Date Printed", 987), UTCToDisplayLongDateTimeZoneIfOtherText(d, NowUTC()));
    if (FromLoggerOrFile(d))
        r.LabelValueRow(T("Date logger was read"), LongDateTime(d, d.LDSDateTimeSamplesRead));
    r.LabelValueRow(T("Logger"), d.LoggerDescription);
    r.LabelValueRow(T("Serial Number", 900), d.FormattedSerialNumber);
    if (s.Summary.ShowOwnerName)
        r.LabelValueRow(T("Owner Name"), IsAllBlanks(d.OwnerName) ? QStringLiteral("<none>") : d.OwnerName);
    if (s.Summary.ShowBatteryStatus) {
        // A negative remaining percentage prints as zero: -3.2 becomes 0. The diagnostics display
        // shows three decimals instead of none, and the number is used only when
        // BatteryRemainingAvailable is set.
        const double percent = std::max(0.0, d.BatteryRemainingPercent);
        const QString format = ReportOptions().DiagnosticsDisplay ? QStringLiteral("%1.3f %%") : QStringLiteral("%1.0f %%");
        r.LabelValueRow(T("Battery Left"),
                        d.BatteryRemainingAvailable ? SafeFormat(format, {percent}) : T("not available"));
    }
    if (s.Summary.ShowManufactureDate || ReportOptions().DiagnosticsDisplay)
        r.LabelValueRow(T("Manufactured", 777), UTCToDisplayLongDateTimeZoneIfOtherText(d, d.ManufactureUTCDate));
    r.HalfLineGap();
}

// Pavo loggers keep their own unit; a unit other than the display's gets notes in display units.
void PrintYoltSettings(TKV6Report& r, const TKV6LoggerDataSet& d)
{
    const bool differ = d.UnitsFahrenheit != DisplayUnitIsFahrenheit();
    const QString loggerUnit = d.UnitsFahrenheit ? QStringLiteral("°F") : QStringLiteral("°C");
    // Converts to the unit the logger does not use, which is the display's unit only because `row`
    // calls this when the two differ. A span must leave out the 32 degree offset: a resolution of
    // 0.5 °C is a step of 0.9 °F, whereas the same number converted as a reading would give 32.9
    // °F.
    const auto toDisplay = [&](double v, bool difference) {
        if (difference)
            return d.UnitsFahrenheit ? FahrenheitSpanToCelsius(v) : CelsiusSpanToFahrenheit(v);
        return d.UnitsFahrenheit ? LoggerFahrenheitToCelsius(v) : LoggerCelsiusToFahrenheit(v);
    };
    const auto row = [&](const QString& label, double value, bool difference) {
        const QString note = differ ? SafeFormat(QStringLiteral("(%s %s)"),
                                                 {TwoDecimalsText(toDisplay(value, difference)), TemperatureUnitText()})
                                    : QString();
        r.LabelValueNoteRow(label, SafeFormat(QStringLiteral("%s %s"), {TwoDecimalsText(value), loggerUnit}), note);
    };
    r.NoticeParagraph(T("Yolt Programmed Parameters"));
    r.LabelValueNoteRow(T("Logger Units"), d.GetTemperatureUnitName(),
                        differ ? SafeFormat(T("NOTE - logger units (%s) are set differently to display units (%s)"),
                                            {d.GetTemperatureUnitName(), TemperatureUnitText()})
                               : QString());
    row(T("Min Temperature"), d.MinimumTemperature, false);
    row(T("Max Temperature"), d.MaximumTemperature, false);
    row(T("Resolution"), d.Resolution, true);
}

void PrintCalibration(TKV6Report& r, const TKV6LoggerDataSet& d)
{
    const QString expiry = LongDateTime(d, d.DisplayedRecalExpiryUTCDate);
    // Expiry minus now, so the span is positive before the date and negative after it. Both texts
    // are prepared for every status, though only 4 and 5 print them.
    const QString span = u'(' + ShortSpanText(d.DisplayedRecalExpiryUTCDate - NowUTC()) + u')';
    const auto onItsOwn = [&d](TDateTime utc) { return UTCToDisplayLongDateTimeZoneIfOtherText(d, utc); };
    // Each status from 4 to 7 has its own wording; any other prints no calibration row, and only
    // the gap below follows.
    switch (d.RecalExpiryStatus) {
    case 4:
        r.LabelValueNoteRow(T("Calibration expired"), expiry, span);
        r.LabelValueRow(T("WARNING"), T("This logger can no longer be used"));
        break;
    case 5:
        r.LabelValueNoteRow(T("Calibration expires"), expiry, span);
        r.LabelValueNoteRow(T("WARNING"), T("CALIBRATION DUE"),
                            T("The calibration period for this logger expires in less than three weeks"));
        break;
    case 6:
        r.LabelValueNoteRow(T("Calibration"), T("current"),
                            SafeFormat(T("expires %s"), {onItsOwn(d.DisplayedRecalExpiryUTCDate)}));
        break;
    case 7:
        // The end of the grace period is worked out from ManufactureUTCDate and GracePeriod, not
        // taken from the recalibration expiry that the other cases show.
        r.LabelValueNoteRow(T("Calibration"), T("In grace period"),
                            SafeFormat(T("ends %s"), {onItsOwn(d.ManufactureUTCDate + d.GracePeriod)}));
        break;
    default: break;
    }
    r.HalfLineGap();
}

QString AlarmDelayText(const TKV6LoggerDataSet& d, int channel)
{
    return CountText(QStringLiteral("sample"), d.Channel(channel).AlarmDelay);
}

void PrintAlarmDelays(TKV6Report& r, const TKV6LoggerDataSet& d, std::uint8_t code)
{
    const QString plain = T("Alarm Delay");
    const QString temperature = T("Temperature Alarm Delay");
    const QString humidity = T("Humidity Alarm Delay");
    // The code names the channels on display: 1 for temperature, 2 for humidity, 3 for both. Codes
    // 4 and 5, which PrintLimits does know, fall to the default and print no delay.
    switch (code) {
    case 1:
        if (IsJov(d) || IsPavo(d))
            r.LabelValueRow(plain, AlarmDelayText(d, 1));
        else if (IsOrvo(d))
            r.LabelValueRow(temperature, AlarmDelayText(d, 1));
        break;
    case 2:
        // A Jov logger's delay is read from channel 1 whichever of the three codes is shown, while
        // an Orvo logger has one delay for channel 1 and another for channel 2.
        if (IsJov(d))
            r.LabelValueRow(plain, AlarmDelayText(d, 1));
        else if (IsOrvo(d))
            r.LabelValueRow(humidity, AlarmDelayText(d, 2));
        break;
    case 3:
        if (IsJov(d))
            r.LabelValueRow(plain, AlarmDelayText(d, 1));
        else if (IsOrvo(d))
            r.TwoPairRow(temperature, AlarmDelayText(d, 1), humidity, AlarmDelayText(d, 2));
        r.HalfLineGap();
        break;
    default: break;
    }
}

QString LimitValueText(const TKV6LoggerChannel& c, double value)
{
    // An absent limit yields an empty text, as does a LoggedParameter other than 1 or 2, so the
    // row keeps its label and shows no number.
    if (!IsPresentValue(value))
        return {};
    if (c.LoggedParameter == 1)
        return DisplayTemperatureWithUnit(value);
    if (c.LoggedParameter == 2)
        return SafeFormat(QStringLiteral("%1.2f %s"), {value, HumidityUnitText()});
    return {};
}

void PrintChannelLimits(TKV6Report& r, const TKV6LoggerDataSet& d, const QString& name, int channel)
{
    const TKV6LoggerChannel& c = d.Channel(channel);
    const TStatisticsRecord2& all = c.Statistics.at(ChannelStatistics::AllSamples);
    // Before the start nothing can have been exceeded, so the state column stays empty. That is
    // the case whenever PrintProgramming leads here, as it runs only in modes 1 and 2.
    const bool started = d.LoggerMode > Mode::StartDelay;
    const auto row = [&](const QString& label, double limit, bool exceeded, std::int32_t firstIndex) {
        // A limit that is not a number was never set: nothing can have exceeded it.
        const bool set = IsPresentValue(limit);
        const QString state = !started || !set ? QString() : exceeded ? T("(exceeded)") : T("(not exceeded)");
        // The date needs more than the flag: samples must be present and the statistics record
        // must have Status 0, because firstIndex comes from that record. If either fails, the row
        // still says "(exceeded)", but without a date.
        const bool when = started && set && exceeded && !c.Samples.empty() && all.Status == 0;
        // The index counts from 0 and SampleTime from 1, hence the added one: a first sample
        // already beyond the limit has index 0 and prints SampleTime(1).
        r.TwoPairRow(SafeFormat(label, {name}), LimitValueText(c, limit), state,
                     when ? LongDateTime(d, d.SampleTime(firstIndex + 1)) : QString());
    };
    row(T("Upper %s Limit"), c.UpperLimit, c.UpperLimitExceeded, all.FirstAboveIndex);
    row(T("Lower %s Limit"), c.LowerLimit, c.LowerLimitExceeded, all.FirstBelowIndex);
}

void PrintLimits(TKV6Report& r, const TKV6LoggerDataSet& d, std::uint8_t code)
{
    // Codes 4 and 5 show channel 3, so their labels carry the sensor's location; with code 5 that
    // is what tells the temperatures of channels 1 and 3 apart.
    const auto sensor = [&](int channel) {
        return SafeFormat(T("Temperature (%s sensor)"), {d.ChannelSensorLocationName(channel)});
    };
    switch (code) {
    case 1: PrintChannelLimits(r, d, T("Temperature"), 1); break;
    case 2: PrintChannelLimits(r, d, T("Humidity"), 2); break;
    case 3:
        PrintChannelLimits(r, d, T("Temperature"), 1);
        PrintChannelLimits(r, d, T("Humidity"), 2);
        break;
    case 4: PrintChannelLimits(r, d, sensor(3), 3); break;
    case 5:
        PrintChannelLimits(r, d, sensor(1), 1);
        PrintChannelLimits(r, d, sensor(3), 3);
        break;
    default: break;
    }
    r.HalfLineGap();
}

void PrintButtonRows(TKV6Report& r, const TKV6LoggerDataSet& d)
{
    if (IsJov(d) || IsOrvo(d))
        r.TwoPairRow(T("Start with Button", 756), OnOff(d.StartWithButton), T("Mark with button", 760),
                     OnOff(d.MarkWithButton));
    else if (IsPavo(d))
        r.TwoPairRow(T("Start with Button", 756), OnOff(d.StartWithButton), QString(), QString());
}

void PrintProgramming(TKV6Report& r, const TKV6LoggerDataSet& d, std::uint8_t code)
{
    r.LabelValueRow(T("Start Delay", 754), HoursMinutesSecondsText(d.StartDelay));
    if (IsJov(d) || IsOrvo(d)) {
        // A start time counts only when it is enabled and not zero; an enabled flag with a zero
        // date prints as disabled, not as the date that zero stands for.
        r.LabelValueRow(T("Start Time/Date", 755),
                        d.StartOnDateTimeEnable && d.StartOnUTCDateTime != 0
                            ? UTCToDisplayLongDateTimeZoneIfOtherText(d, d.StartOnUTCDateTime)
                            : T("disabled"));
        r.HalfLineGap();
    }
    PrintButtonRows(r, d);
    r.TwoPairRow(T("Stop with Button", 757), OnOff(d.StopWithButton), T("Loop Overwrite", 761),
                 OnOff(d.LoopOverwrite));
    if (IsJov(d))
        r.LabelValueRow(T("Safe Range Entry", 762), OnOff(d.Channel(1).SREEnable));
    r.HalfLineGap();
    PrintAlarmDelays(r, d, code);
    PrintLimits(r, d, code);
}

void PrintTrip(TKV6Report& r, const TKV6LoggerDataSet& d, std::uint8_t code)
{
    // In a trip the delay is printed only if the data set says it is available, whereas
    // PrintProgramming prints it unconditionally.
    if (d.StartDelayAvailable)
        r.LabelValueRow(T("Start Delay", 754), HoursMinutesSecondsText(d.StartDelay));
    r.LabelValueRow(T("Samples in Logger"), IntToThousandsText(d.SamplesLogged));
    r.HalfLineGap();
    r.LabelValueRow(T("Started"), LongDateTime(d, d.LDSDateStarted));
    if (IsOrvo(d)) {
        // Three outcomes follow: a known offset with a zone name, a known offset alone, or
        // "Unknown". A UTC offset does not settle the zone, as several share one, so the name is
        // given as probable.
        const QString zone = DataSetStartZoneKnown(d) ? DataSetStartZoneName(d) : QString();
        if (!zone.isEmpty())
            r.LabelValueNoteRow(T("In timezone"), UTCOffsetText(d.TimeZoneOffsetStarted),
                                SafeFormat(T("(probably %s)"), {zone}));
        else if (DataSetStartZoneKnown(d))
            r.LabelValueRow(T("In timezone"), UTCOffsetText(d.TimeZoneOffsetStarted));
        else
            r.LabelValueRow(T("In timezone"), T("Unknown"));
    }
    r.LabelValueRow(T("First Sample", 768), LongDateTime(d, d.LDSDateOfFirstSample));
    r.LabelValueRow(T("Last Sample", 769), LongDateTime(d, d.LDSDateOfLastSample));
    r.HalfLineGap();
    PrintButtonRows(r, d);
    QString loop = OnOff(d.LoopOverwrite);
    // The note is cut before it is joined, leading space included, so the limit never shortens the
    // on/off state itself.
    if (d.LoopOverwrite)
        loop += (u' ' + (d.Overwriting ? T("(overwriting)", 780) : T("(not yet overwriting)", 786))).left(kLoopAdditionLength);
    r.TwoPairRow(T("Stop with Button", 757), OnOff(d.StopWithButton), T("Loop Overwrite", 761), loop);
    if (IsJov(d) || IsOrvo(d)) {
        const bool sre = d.Channel(1).SREEnable;
        r.LabelValueRow(T("Safe Range Entry", 762), OnOff(sre) + (sre ? u' ' + T("(not yet entered)", 788) : QString()));
    }
    if (IsOrvo(d)) {
        r.TwoPairRow(T("Lower Limit External Alarm"), OnOff(d.LowerLimitExternalAlarm), T("Safe range External Alarm"),
                     OnOff(d.SREExternalAlarm));
        r.TwoPairRow(T("Upper Limit External Alarm"), OnOff(d.UpperLimitExternalAlarm), T("Low Battery External Alarm"),
                     OnOff(d.LowBatteryExternalAlarm));
    }
    r.HalfLineGap();
    PrintAlarmDelays(r, d, code);
    PrintLimits(r, d, code);
    r.HalfLineGap();
}

void PrintCounters(TKV6Report& r, const TKV6LoggerDataSet& d)
{
    r.HalfLineGap();
    r.TwoPairRow(T("Total Samples", 771), IntToThousandsField(d.TotalSamples, 12), T("Logger Version", 773),
                 d.GetFirmwareVersionText());
    r.TwoPairRow(T("Total Uses", 772), IntToThousandsField(d.TotalTrips, 12), T("Memory", 775),
                 SafeFormat(QStringLiteral("%s (%s)"), {KilobytesText(d.LoggerCapacity), IntToThousandsText(d.LoggerCapacity)}));
    r.HalfLineGap();
}

} // namespace

// `displayedParameter` is the code handed on to the delay and limit helpers. Nothing is caught
// here, so an exception from a helper ends the page part-way and reaches the caller, unlike in
// PrintUserDataPage.
void PrintSummaryPage(TKV6Report& report, const TKV6LoggerDataSet* dataSet, std::uint8_t displayedParameter)
{
    if (!dataSet)
        return;
    const TKV6LoggerDataSet& d = *dataSet;
    report.PrintReportSectionTitle(T("Summary"));
    report.NoticeParagraph(SourceNotice(d));
    PrintIdentity(report, d);
    if (!d.ProgrammingNotKnown && IsPavo(d) && GlobalSettings().Summary.ShowYoltSettings && FromLoggerOrFile(d))
        PrintYoltSettings(report, d);
    PrintCalibration(report, d);
    report.LabelValueRow(T("Logger Status", 986), StatusText(d));
    // Since a parameter write not read back the programming last read is no longer the logger's.
    if (d.ProgrammingNotKnown) {
        // The early return skips the logging mode, sample period, delays and limits. Identity,
        // calibration and status are already printed by now, and the counters still follow.
        report.LabelValueRow(T("Programming"), T("not known: query the logger"));
        PrintCounters(report, d);
        return;
    }
    report.LabelValueRow(T("Logging"), LoggingModeName(d.LoggingMode));
    report.LabelValueNoteRow(T("Sample Period", 903), HoursMinutesSecondsText(d.SamplePeriod),
                             u'(' + SampleRateText(d.SamplePeriod) + u')');
    // A mode outside these four prints neither block, and the page goes straight on to the
    // counters.
    if (d.LoggerMode == Mode::Ready || d.LoggerMode == Mode::StartDelay)
        PrintProgramming(report, d, displayedParameter);
    else if (d.LoggerMode == Mode::Logging || d.LoggerMode == Mode::Stopped)
        PrintTrip(report, d, displayedParameter);
    PrintCounters(report, d);
}

void PrintUserDataPage(TKV6Report& report, const TKV6LoggerDataSet& d)
{
    try {
        // An empty string is set to 0 lines without asking CommaTextFieldCount, so it ends in the
        // "No User Data" notice whatever that function would return for it.
        const int lines = d.UserData.isEmpty() ? 0 : CommaTextFieldCount(d.UserData);
        // Since a parameter write not read back the user data last read may no longer be the logger's.
        if (d.ProgrammingNotKnown) {
            report.NoticeParagraph(T("User Data"));
            report.LabelValueRow(T("User Data", 770), T("not known: query the logger"));
        } else if (lines > 0) {
            report.NoticeParagraph(T("User Data"));
            for (int n = 1; n <= lines; ++n)
                report.LabelLeftValueRow(T("User Data", 770) + u' ' + QString::number(n), d.GetUserDataLineDisplayText(n));
        } else {
            report.NoticeParagraph(T("No User Data"));
        }
        report.HalfLineGap();
    } catch (const std::exception& error) {
        // The page ends here; the report goes on with its next section.
        RecordException(QStringLiteral("PrintUserDataPage"), QString::fromUtf8(error.what()));
    }
}

} // namespace kvw
