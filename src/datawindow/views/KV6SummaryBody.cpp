/*
 * Writes the summary page of one data set as rows of label and value. Paint sets the font and four
 * tab stops, then calls the blocks in page order: file, logger, calibration, state, samples,
 * programming, user data and totals. The blocks share the surface and its cursor, so the order of
 * calls is the order on the page, and a block depends on the tab stops set before it. A lost
 * factory configuration replaces the page by a caution box, and programming not known leaves out
 * the blocks that show it. The free functions phrase the status and the start time from the data
 * set alone.
 */
#include "datawindow/views/KV6SummaryBody.h"

#include "loggermodel/KV6ChannelsOfMode.h"
#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/views/KV6SummaryView.h"
#include "datawindow/views/KV6ViewCommon.h"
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
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <QFileInfo>

#include <cmath>

namespace kvw {

namespace src = KV6DataSetSource;

namespace {

// The two Jov classes are tested as a range, so their numbers have to stay adjacent.
constexpr std::uint8_t kJovClassFirst = 1;
constexpr std::uint8_t kJovClassLast = 2;
constexpr std::uint8_t kPavoClass = 3;
constexpr std::uint8_t kOrvoClass = 4;
constexpr int kUserDataLinesShown = 19;
// Date and time values count in days, so a second is this fraction of 1. Calibration takes a grace
// period no longer than this as none.
constexpr double kOneSecond = 1.0 / 86400.0;
constexpr int kFirstColumnPadding = 32;
constexpr int kColumnPadding = 16;

namespace Mode = KV6LoggerMode;

namespace Recal {
// These values are compared with RecalExpiryStatus of the data set, so they cannot be renumbered
// here alone.
constexpr std::uint8_t Expired = 4;
constexpr std::uint8_t Warning = 5;
constexpr std::uint8_t InPeriod = 6;
constexpr std::uint8_t InGracePeriod = 7;
}  // namespace Recal

QString OnOff(bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); }

// The two modes in which the page shows samples, safe range status and the logger's own
// statistics.
bool LoggingOrStopped(std::uint8_t mode) { return mode == Mode::Logging || mode == Mode::Stopped; }

// The zone name is looked up with the UTC time, not the converted one, so a date on the other side
// of a clock change carries the name valid on that date.
QString UTCLongDateShortTimeZone(TDateTime utc)
{
    const TDateTime shown = UTCToDisplayTime(utc);
    return DisplayLongDateText(shown) + QLatin1Char(' ') + DisplayShortTimeText(shown) + QLatin1Char(' ') +
           GetDisplayTimeZoneNameAt(utc);
}

// The offset an Orvo kept at its start, with the zone it probably stands for where that is known.
QString StartZoneText(const TKV6LoggerDataSet& d)
{
    if (!DataSetStartZoneKnown(d))
        return QStringLiteral("Unknown");
    const QString offset = TimeOffsetHHNNText(d.TimeZoneOffsetStarted);
    const QString zone = DataSetStartZoneName(d);
    // An offset alone can belong to several zones, hence the cautious wording; without a name the
    // offset stands by itself.
    return zone.isEmpty() ? offset : SafeFormat(QStringLiteral("%s (probably %s)"), {offset, zone});
}

}  // namespace

TSummaryBody::TSummaryBody(TKV6MDIChildDataForm& window, TChildFormPaintBox& surface)
    : window_(window), d_(window.DataSet()), s_(surface), options_(GlobalSettings().Summary),
      annotation_(WinColourToQColor(GlobalSettings().SummaryDisplay.AnnotationColor)),
      data_(WinColourToQColor(GlobalSettings().SummaryDisplay.DataColor))
{
}

// Writes one row of up to four columns. The value is written even when empty, and an empty third
// text is written when a fourth follows, so that the fourth keeps its own column.
void TSummaryBody::Label(const QString& label, const QString& value, const QString& third, const QString& fourth)
{
    s_.CursorX = s_.LeftMargin;
    s_.WriteAtNextTabColoured(label, annotation_);
    s_.WriteAtNextTabColoured(value, data_);
    if (!third.isEmpty() || !fourth.isEmpty())
        s_.WriteAtNextTabColoured(third, data_);
    if (!fourth.isEmpty())
        s_.WriteAtNextTabColoured(fourth, data_);
    s_.NewLine();
}

// The unit follows the channel's LoggedParameter rather than the channel number.
QString TSummaryBody::ValueText(int channel, double value) const
{
    return LoggedValueWithUnitText(d_.Channel(channel).LoggedParameter, value);
}

// For example, a start set to 10:00:00 may come back 0.3 seconds short. That is 35999.7 seconds
// into the day, which rounds to 36000, so the text reads 10:00:00 and not 09:59:59.
QString StartAtDisplayText(double utc)
{
    // The page's zone label names the zones of the trip's times; a start still to come may lie in
    // another, so it names its own. A start is typed in whole seconds, and the loggers' counters
    // give it back a fraction either side.
    const double whole = std::round(utc * kSecondsPerDay) / kSecondsPerDay;
    return UTCToDisplayLongDateTimeText(whole) + QLatin1Char(' ') + GetDisplayTimeZoneNameAt(whole);
}

// True for a logger in Ready mode whose start date is available, enabled, set (0 means none) and
// later than the time the data was read. The comparison is with that time and not with the
// present, so the answer for a stored file does not change as time passes.
bool WaitsForItsStartDate(const TKV6LoggerDataSet& d)
{
    return d.LoggerMode == KV6LoggerMode::Ready && d.StartOnDateTimeAvailable && d.StartOnDateTimeEnable &&
           d.StartOnUTCDateTime != 0 && d.StartOnUTCDateTime > d.LDSDateTimeSamplesRead;
}

// Applies to the two Jov classes in Ready mode; a sample period of zero or less counts as none.
bool LacksItsSamplePeriod(const TKV6LoggerDataSet& d)
{
    return d.LoggerMode == KV6LoggerMode::Ready && d.SamplePeriod <= 0 && d.LoggerClass >= kJovClassFirst &&
           d.LoggerClass <= kJovClassLast;
}

// Only the text changes: LoggerMode stays Ready, and StateLines still takes its Ready branch.
QString LoggerStatusText(const TKV6LoggerDataSet& d)
{
    return LacksItsSamplePeriod(d) ? QStringLiteral("Not ready") : LoggerModeName(d.LoggerMode);
}

QString TSummaryBody::DateTimeText(double dataSetTime) const
{
    return DataSetLongDateLongTimeZoneIfChangesText(d_, dataSetTime);
}

// Sets up the page and runs the blocks.
void TSummaryBody::Paint()
{
    // True when the data set comes from a logger and not from a file. It chooses the wording of
    // the caution and whether the file lines appear.
    const bool logger = d_.DataSource == src::Kernel || d_.DataSource == src::Logger;
    if (!d_.FactoryConfigOK) {
        // Recovering data is mentioned only for a logger source with recoverable samples; a file
        // gets the shorter text.
        s_.CautionBox(s_.CursorX, s_.CursorY,
                      logger && d_.LoggedSamplesRecoverable
                          ? QStringLiteral("This logger has lost its configuration but still contains logged data.\r\r"
                                           "You may be able to read the data stored in the logger, but you will not be "
                                           "able to use the logger again and it should be returned to Kelvanorix.")
                          : QStringLiteral("This logger has lost its configuration.\r\rYou will not be able to use the "
                                           "logger again and it should be returned to Kelvanorix."),
                      s_.RuleRight - s_.CursorX);
        s_.NewLine();
        return;
    }
    // The font has to be assigned before the tab stops, because their widths are measured in it.
    s_.AssignFont(SettingsQFont(GlobalSettings().SummaryDisplay.Text), annotation_);
    // Stands for a long entry, a number with a full date and time, and sets the width of the value
    // columns.
    const QString sample = QStringLiteral("12345.67891234 10/11/2013 10:08:42 a.m.");
    s_.ClearTabStops();
    s_.AddTabStop(s_.TextWidth(QStringLiteral("Safe range (Temperature Ch.1 External)")) + kFirstColumnPadding,
                  TTabKind::Left);
    s_.AddTabStop(s_.TextWidth(sample) + s_.TextWidth(QStringLiteral("--------")) + kColumnPadding, TTabKind::Left);
    // The third and fourth columns hold the notes, such as the state of a limit and the time it
    // was first exceeded.
    for (int i = 0; i < 2; ++i)
        s_.AddTabStop(s_.TextWidth(sample) + s_.TextWidth(QStringLiteral("----")) + kColumnPadding, TTabKind::Left);
    Label(QStringLiteral("Display Timezone:"),
          QStringLiteral("Dates and times are shown in %1").arg(DataSetDisplayTimeZoneDescription(d_)));
    Label(QStringLiteral("Recorded in timezone:"), DataSetRecordedZoneText(d_));
    s_.NewLine();
    if (!logger)
        FileLines();
    LoggerLines();
    // The programming shown is the last read of it: since a write not read back it is not known.
    const bool programmed = !d_.ProgrammingNotKnown;
    if (programmed && options_.ShowYoltSettings && d_.LoggerClass == kPavoClass)
        YoltBlock();
    Calibration();
    StateLines();
    SampleLines();
    // StateLines makes the same test and says that the programming is not known. Sample lines and
    // totals do not depend on it and are printed in both cases.
    if (programmed) {
        ButtonLines();
        LimitsBlock();
        s_.NewLine();
        if (options_.ShowExternalAlarmEnables && d_.LoggerClass == kOrvoClass)
            ExternalAlarms();
        UserData();
    }
    s_.NewLine();
    Label(QStringLiteral("Total samples:"), IntToThousandsText(d_.TotalSamples));
    Label(QStringLiteral("Total trips:"), IntToThousandsText(d_.TotalTrips));
    // The logger's own statistics are kept to class Orvo and to modes with a trip to report.
    if (d_.LoggerClass == kOrvoClass && LoggingOrStopped(d_.LoggerMode)) {
        s_.SeparatorLine();
        LoggerStatistics();
    }
    s_.EndLine();
}

// Splits the file's identifier into name and folder and adds the result of the integrity check, so
// that line appears for files and not for loggers.
void TSummaryBody::FileLines()
{
    const bool web = d_.DataSource == src::WebFile || d_.DataSource == src::WebLegacyFile;
    if (web) {
        const QString path = d_.DataWebFileID;
        // A web identifier is split as plain text at its last slash: trips/may/run.dat has it at
        // 9, which gives run.dat and trips/may/. Without a slash the position is -1, so the whole
        // text becomes the name and the folder stays empty.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        Label(QStringLiteral("File:"), path.mid(slash + 1));
        Label(QStringLiteral("Folder:"), slash >= 0 ? path.left(slash + 1) : QString());
    } else {
        const QFileInfo file(d_.DataFileID);
        Label(QStringLiteral("File:"), file.fileName());
        // The path of /data/run.dat comes back as /data, so a slash is added to match the form of
        // the web branch.
        Label(QStringLiteral("Folder:"), file.absolutePath() + QLatin1Char('/'));
    }
    Label(QStringLiteral("Integrity:"), DigestStatusName(d_.DigestStatus));
}

void TSummaryBody::LoggerLines()
{
    Label(QStringLiteral("Logger:"), d_.LoggerDescription);
    Label(QStringLiteral("Logger Version:"),
          QStringLiteral("%1.%2").arg(d_.GetFirmwareVersionText()).arg(d_.FirmwareBuildNumber));
    Label(QStringLiteral("Serial Number:"), d_.FormattedSerialNumber);
    Label(QStringLiteral("Memory:"), KilobytesText(d_.LoggerCapacity));
    // An owner name made up of blanks counts as none.
    if (options_.ShowOwnerName)
        Label(QStringLiteral("Owner:"), d_.OwnerName.trimmed().isEmpty() ? QStringLiteral("<none>") : d_.OwnerName);
    // The line appears for a locked logger only; there is no line saying that it is not locked.
    if (d_.Locked)
        Label(QStringLiteral("Locked:"), QStringLiteral("Yes"));
    if (options_.ShowBatteryStatus)
        Label(QStringLiteral("Battery remaining:"),
              d_.BatteryRemainingAvailable ? SafeFormat(QStringLiteral("%1.0f %%"), {d_.BatteryRemainingPercent})
                                           : QStringLiteral("not available"));
    if (options_.ShowManufactureDate)
        Label(QStringLiteral("Manufactured:"), UTCToDisplayLongDateTimeZoneIfOtherText(d_, d_.ManufactureUTCDate));
}

// Shows the programmed values in the logger's own unit. Where the display uses the other unit, a
// third column repeats them in brackets in the display unit and a note points out the difference;
// otherwise that column stays empty.
void TSummaryBody::YoltBlock()
{
    const bool loggerFahrenheit = d_.UnitsFahrenheit;
    const bool differ = loggerFahrenheit != DisplayUnitIsFahrenheit();
    const QString loggerUnit = TemperatureUnitName(loggerFahrenheit ? 1 : 0);
    // The argument is in Celsius: for a Fahrenheit logger 5 goes out as 41.00, for a Celsius
    // logger as 5.00.
    const auto inLoggerUnit = [&](double c) { return SafeFormat(QStringLiteral("%1.2f"), {loggerFahrenheit ? CelsiusToFahrenheit(c) : c}); };
    s_.SeparatorLine();
    s_.SetFontColour(annotation_);
    s_.WriteLine(Translate(QStringLiteral("Yolt Programmed Parameters")));
    s_.NewLine();
    Label(QStringLiteral("Logger Units:"), loggerUnit,
          differ ? SafeFormat(QStringLiteral("NOTE - logger units (%s) are set differently to display units (%s)"),
                              {loggerUnit, DisplayTemperatureUnitName()})
                 : QString());
    Label(QStringLiteral("Min. Temperature:"), inLoggerUnit(d_.MinimumTemperature),
          differ ? QStringLiteral("(%1)").arg(DisplayTemperatureWithUnit(d_.MinimumTemperature)) : QString());
    Label(QStringLiteral("Max. Temperature:"), inLoggerUnit(d_.MaximumTemperature),
          differ ? QStringLiteral("(%1)").arg(DisplayTemperatureWithUnit(d_.MaximumTemperature)) : QString());
    // A resolution is a difference, so it is scaled without the offset of 32: 0.5 °C becomes 0.90
    // °F, where the conversion for readings would give 32.90.
    const double resolution = loggerFahrenheit ? CelsiusDeltaToFahrenheit(d_.Resolution) : d_.Resolution;
    Label(QStringLiteral("Resolution:"), SafeFormat(QStringLiteral("%s %s"), {TwoDecimalsText(resolution), loggerUnit}),
          differ ? SafeFormat(QStringLiteral("(%s %s)"), {TwoDecimalsText(ToDisplayTemperatureDelta(d_.Resolution)),
                                                          DisplayTemperatureUnitName()})
                 : QString());
    s_.SeparatorLine();
}

// Each known status gives one calibration line with the date and its distance from now; only the
// grace period adds a second line.
void TSummaryBody::Calibration()
{
    const TDateTime expiry = d_.DisplayedRecalExpiryUTCDate;
    switch (d_.RecalExpiryStatus) {
    case Recal::Expired:
        Label(QStringLiteral("Calibration:"), SafeFormat(QStringLiteral("expired %s (%s)"),
                                                         {UTCLongDateShortTimeZone(expiry), d_.RelativeToNowText(expiry)}));
        break;
    case Recal::Warning:
        Label(QStringLiteral("Calibration:"), SafeFormat(QStringLiteral("expires %s (WARNING - %s)"),
                                                         {UTCLongDateShortTimeZone(expiry), d_.TimeFromNowText(expiry)}));
        break;
    case Recal::InPeriod:
        Label(QStringLiteral("Calibration:"), SafeFormat(QStringLiteral("expires %s (%s)"),
                                                         {UTCLongDateShortTimeZone(expiry), d_.TimeFromNowText(expiry)}));
        break;
    case Recal::InGracePeriod:
        // The end of the grace period is printed for data straight from a logger. A file in the
        // same status gets the calibration line alone.
        if ((d_.DataSource == src::Kernel || d_.DataSource == src::Logger) && d_.GracePeriod > kOneSecond) {
            // The grace period runs on from the expiry date the logger shows.
            const TDateTime graceEnd = expiry + d_.GracePeriod;
            Label(QStringLiteral("Grace Period:"), SafeFormat(QStringLiteral("expires %s (%s)"),
                                                              {UTCLongDateShortTimeZone(graceEnd), d_.TimeFromNowText(graceEnd)}));
        }
        Label(QStringLiteral("Calibration:"), SafeFormat(QStringLiteral("expires %s (%s)"),
                                                         {UTCLongDateShortTimeZone(expiry), d_.TimeFromNowText(expiry)}));
        break;
    default: break; // no calibration line, but the logger's lines still stand apart from its state
    }
    s_.NewLine();
}

// Writes the status, which needs no knowledge of the programming, and then the programmed mode,
// period and start.
void TSummaryBody::StateLines()
{
    Label(QStringLiteral("Logger Status:"), LoggerStatusText(d_));
    if (d_.ProgrammingNotKnown) {
        Label(QStringLiteral("Programming:"), QStringLiteral("not known: query the logger"));
        s_.NewLine();
        return;
    }
    Label(QStringLiteral("Logging:"), LoggingModeName(d_.LoggingMode));
    Label(QStringLiteral("Sample period:"), CompactDurationText(d_.SamplePeriod));
    // Both flags are needed: a start date may be enabled only where the logger offers one.
    const bool atTime = d_.StartOnDateTimeAvailable && d_.StartOnDateTimeEnable;
    if (d_.LoggerMode == Mode::Ready) {
        // A start date that had already passed when the data was read fails this test, and the row
        // falls back to the start delay if there is one.
        if (WaitsForItsStartDate(d_))
            Label(QStringLiteral("Logging will start:"), StartAtDisplayText(d_.StartOnUTCDateTime));
        else if (d_.StartDelayAvailable)
            Label(QStringLiteral("Start delay:"), CompactDurationText(d_.StartDelay));
    } else if (d_.LoggerMode == Mode::StartDelay) {
        // Here the flags decide without a look at the date. If no date is in force, the row shows
        // what remains of the delay and not its programmed length.
        if (atTime)
            Label(QStringLiteral("Logging will start:"), StartAtDisplayText(d_.StartOnUTCDateTime));
        else
            Label(QStringLiteral("Start delay remains:"), CompactDurationText(d_.StartDelayRemaining));
    }
}

// Prints nothing unless the logger is logging or stopped, since the trip's times and counts belong
// to those modes.
void TSummaryBody::SampleLines()
{
    if (!LoggingOrStopped(d_.LoggerMode))
        return;
    QString samples = IntToThousandsText(d_.SamplesLogged);
    // At most one note is added, the most specific first. With 10,000 samples taken and 8,000
    // held, it says that the oldest 2,000 of 10,000 were overwritten; the plain notes follow only
    // when nothing has been lost that way.
    if (SamplesWereOverwritten(d_))
        samples += QLatin1Char(' ') +
                   SafeFormat(Translate(QStringLiteral("(overwriting: the oldest %s of %s taken were overwritten)")),
                              {IntToThousandsText(d_.AllSamplesLogged - d_.SamplesLogged),
                               IntToThousandsText(d_.AllSamplesLogged)});
    else if (d_.Overwriting)
        samples += QLatin1Char(' ') + Translate(QStringLiteral("(overwriting)"));
    else if (d_.Full)
        samples += QLatin1Char(' ') + Translate(QStringLiteral("(full)"));
    Label(QStringLiteral("Samples in logger:"), samples);
    s_.NewLine();
    Label(QStringLiteral("Logger started:"), DateTimeText(d_.LDSDateStarted));
    if (d_.LoggerClass == kOrvoClass) {
        Label(QStringLiteral("Started in timezone:"), StartZoneText(d_));
    }
    Label(QStringLiteral("First sample:"), DateTimeText(d_.LDSDateOfFirstSample));
    Label(QStringLiteral("Last sample:"), DateTimeText(d_.LDSDateOfLastSample));
    // A data set with source Kernel gets no row for the time of reading.
    if (d_.DataSource != src::Kernel)
        Label(QStringLiteral("Data read:"), DateTimeText(d_.LDSDateTimeSamplesRead));
    s_.NewLine();
}

void TSummaryBody::ButtonLines()
{
    Label(QStringLiteral("Loop overwrite:"), OnOff(d_.LoopOverwrite));
    Label(QStringLiteral("Start with button:"), OnOff(d_.StartWithButton));
    Label(QStringLiteral("Stop with button:"), OnOff(d_.StopWithButton));
    // The rows follow the class: Pavo has no mark button row, and the three rows after this one
    // are for Orvo alone.
    if (d_.LoggerClass != kPavoClass)
        Label(QStringLiteral("Mark with button:"), OnOff(d_.MarkWithButton));
    if (d_.LoggerClass == kOrvoClass) {
        Label(QStringLiteral("Reuse with button:"), OnOff(d_.ReuseWithButton));
        Label(QStringLiteral("Mark with event:"), OnOff(d_.MarkWithEvent));
        Label(QStringLiteral("Enable LED:"), OnOff(d_.EnableLED));
    }
    s_.NewLine();
}

void TSummaryBody::AlarmDelayLine(int channel)
{
    Label(SafeFormat(QStringLiteral("%s %s:"), {d_.ChannelCaption(channel), Translate(QStringLiteral("Alarm Delay"))}),
          QString::number(d_.Channel(channel).AlarmDelay));
}

// Writes a row for the upper and one for the lower limit: the limit, whether it was exceeded, and
// the time of the first sample beyond it.
void TSummaryBody::LimitLines(int channel)
{
    const TKV6LoggerChannel& c = d_.Channel(channel);
    // Relies on the numeric order of the modes: Logging and every value above it count as started.
    const bool started = d_.LoggerMode >= Mode::Logging;
    // The record for all samples is used, so moving the markers does not change the times shown
    // here.
    const TStatisticsRecord2& all = c.Statistics.at(ChannelStatistics::AllSamples);
    // The record's indexes count from 0; a count of 0 means no such sample.
    const auto line = [&](const char* which, double limit, bool exceeded, std::int32_t count, std::int32_t index) {
        QString state;
        QString when;
        if (started && IsPresentValue(limit)) {  // a limit that is not a number was never set
            state = exceeded ? Translate(QStringLiteral("(exceeded)")) : Translate(QStringLiteral("(not exceeded)"));
            // The exceeded flag and the statistics are separate fields, so the flag can be set
            // with no sample to date it. The last column then stays empty. The count has to be
            // tested before the index is used; index 41 gives the time of sample 42.
            if (exceeded && !c.Samples.empty() && count > 0) {
                const TDateTime time = d_.SampleTime(index + 1);
                when = DataSetDisplayLongDateTimeText(d_, time) + DataSetZoneIfChangesText(d_, time);
            }
        }
        Label(TranslateFormat(QStringLiteral("%s %s Limit"), {d_.ChannelCaption(channel), QString::fromLatin1(which)}),
              ValueText(channel, limit), state, when);
    };
    // The upper limit is paired with the first sample above it and the lower with the first below;
    // exchanging them would date the wrong event.
    line("Upper", c.UpperLimit, c.UpperLimitExceeded, all.CountAbove, all.FirstAboveIndex);
    line("Lower", c.LowerLimit, c.LowerLimitExceeded, all.CountBelow, all.FirstBelowIndex);
}

void TSummaryBody::SafeRangeLines(int channel)
{
    const TKV6LoggerChannel& c = d_.Channel(channel);
    const QString name = SafeFormat(QStringLiteral("%s safe range"), {d_.ChannelCaption(channel)});
    Label(SafeFormat(QStringLiteral("%s:"), {name}), OnOff(c.SREEnable));
    // With the safe range off, its delay, limit and status are left out.
    if (!c.SREEnable)
        return;
    Label(SafeFormat(QStringLiteral("%s delay:"), {name}), QString::number(c.SREDelay));
    Label(SafeFormat(QStringLiteral("%s limit:"), {name}), QString::number(c.SRELimit));
    if (LoggingOrStopped(d_.LoggerMode))
        Label(SafeFormat(QStringLiteral("%s status:"), {name}), SafeRangeStatusName(c.SafeRangeStatus));
}

// The layout depends on the class; a class outside the three groups prints no rows.
void TSummaryBody::LimitsBlock()
{
    if (d_.LoggerClass >= 1 && d_.LoggerClass <= kJovClassLast) {
        // For these classes the alarm delay and the safe range are printed once for the logger and
        // read from channel 1, whichever channels are logged.
        Label(QStringLiteral("Alarm Delay:"), QString::number(d_.Channel(1).AlarmDelay));
        for (int channel : ChannelsOfMode(d_.LoggingMode))
            if (channel != 3)
                LimitLines(channel);
        const TKV6LoggerChannel& first = d_.Channel(1);
        Label(QStringLiteral("Safe range enable:"), OnOff(first.SREEnable));
        if (first.SREEnable && LoggingOrStopped(d_.LoggerMode))
            Label(QStringLiteral("Safe range status:"), SafeRangeStatusName(first.SafeRangeStatus));
    } else if (d_.LoggerClass == kPavoClass) {
        // One channel is shown here, without asking which channels the logging mode covers.
        AlarmDelayLine(1);
        LimitLines(1);
    } else if (d_.LoggerClass == kOrvoClass) {
        // Here each logged channel has its own delay, limits and safe range, so the rows are
        // grouped by channel.
        for (int channel : ChannelsOfMode(d_.LoggingMode)) {
            AlarmDelayLine(channel);
            LimitLines(channel);
            SafeRangeLines(channel);
        }
    }
}

// These switches belong to the logger as a whole and are read from the data set, not from a
// channel.
void TSummaryBody::ExternalAlarms()
{
    Label(QStringLiteral("Lower Limit Ext. Alarm:"), OnOff(d_.LowerLimitExternalAlarm));
    Label(QStringLiteral("Upper Limit Ext. Alarm:"), OnOff(d_.UpperLimitExternalAlarm));
    Label(QStringLiteral("Safe Range Ext. Alarm:"), OnOff(d_.SREExternalAlarm));
    Label(QStringLiteral("Low Battery Ext. Alarm:"), OnOff(d_.LowBatteryExternalAlarm));
    s_.NewLine();
}

// Prints the user data line by line, up to a fixed number.
void TSummaryBody::UserData()
{
    TCommaTextStringList lines;
    // The list serves only to count the lines; their text is fetched from the data set by a number
    // that starts at 1.
    lines.SetCommaText(d_.UserData);
    const int count = static_cast<int>(lines.size());
    // Before the start the lines show the placeholders the start will expand.
    const bool ready = d_.LoggerMode == Mode::Ready;
    const auto text = [&](int n) { return ready ? d_.GetUserDataLineMetaText(n) : d_.GetUserDataLineDisplayText(n); };
    // The first line is printed without a look at the count, so the label appears even when there
    // is no user data.
    Label(Translate(QStringLiteral("User Data:")), text(1));
    for (int n = 2; n <= std::min(count, kUserDataLinesShown); ++n)
        Label(QString(), text(n));
    // With 25 lines the first 19 are shown and this row follows; with exactly 19 it does not.
    if (count > kUserDataLinesShown)
        Label(QString(), QStringLiteral("(more ...)"));
    s_.NewLine();
}

void TSummaryBody::LoggerStatistics()
{
    if (!d_.FactoryConfigOK)
        s_.CautionBox(s_.CursorX, s_.CursorY,
                      QStringLiteral("Logger is unconfigured\r\rThis logger has lost its configuration information and "
                                     "the statistical data that follows (accumulated by the logger) may not be reliable."),
                      s_.RuleRight - s_.CursorX);
    // The switch comes from the settings of the statistics display, so one option governs these
    // figures on both pages.
    if (!GlobalSettings().StatisticsDisplay.ShowOrvoLoggerStatistics)
        return;
    s_.AssignFont(SettingsQFont(GlobalSettings().SummaryDisplay.Text), annotation_);
    // The count is that of the whole trip, including samples that were overwritten since.
    s_.WriteLine(SafeFormat(QStringLiteral("Statistics from Logger (accumulated over entire trip of %s)"),
                            {CountText(QStringLiteral("sample"), d_.AllSamplesLogged)}));
    for (int channel : ChannelsOfMode(d_.LoggingMode)) {
        const TKV6LoggerChannel& c = d_.Channel(channel);
        const QString caption = d_.ChannelCaption(channel);
        // The mean has three decimals and picks its unit by channel number, 2 being humidity,
        // while the extremes below go through ValueText and follow the logged parameter.
        Label(SafeFormat(QStringLiteral("%s Mean:"), {caption}),
              channel == 2 ? Humidity3WithUnitText(c.LoggedSamplesMean) : DisplayTemperature3WithUnit(c.LoggedSamplesMean));
        Label(SafeFormat(QStringLiteral("%s Max.:"), {caption}), ValueText(channel, c.LoggedSamplesMaximum));
        Label(SafeFormat(QStringLiteral("%s Min.:"), {caption}), ValueText(channel, c.LoggedSamplesMinimum));
        s_.NewLine();
    }
}

}  // namespace kvw
