#include "loggermodel/KV6DateFormattingRoutines.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FormatSettings.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/Rounding.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kvw {

namespace {

enum DisplayMode
{
    kLocalTime = 0,
    kUTC = 1,
    kTableZone = 2
};

int DisplayModeSetting()
{
    return ProgramFolderOptions().DisplayTimeZoneMode;
}
int DisplayZoneSetting()
{
    return ProgramFolderOptions().DisplayTimeZoneIndex;
}

// Languages whose users may ask for their own date patterns under choice 1.
bool LocaleTakesUserPatterns()
{
    switch (QLocale().language()) {
    case QLocale::Chinese:
    case QLocale::Japanese:
    case QLocale::Korean:
    case QLocale::Thai:
    case QLocale::Vietnamese:
        return true;
    default:
        return false;
    }
}

QString ChosenDatePattern(const QString& userPattern, const QString& localePattern)
{
    const int choice = GlobalSettings().GeneralOptions.RegionalDatesFormat;
    const bool useUser = choice == 2 || (choice == 1 && LocaleTakesUserPatterns() && IsNotBlank(userPattern));
    return useUser ? userPattern : localePattern;
}

std::uint8_t OffsetClass(const TKV6LoggerDataSet& dataSet)
{
    return ClassifyUTCOffset(dataSet.TimeZoneOffsetSamplesRead);
}

QString Joined(const QString& a, const QString& b)
{
    return a + QLatin1Char(' ') + b;
}

// A date-time that stands for an instant: a valid date, or one of a day before the base date (an
// edited file's), which the sentinels between -1 and 0 cannot be mistaken for.
bool IsInstant(TDateTime time)
{
    return IsValidDate(time) || (time <= -1.0 && DateOf(time).isValid());
}

// In local time the times of a trip that holds real UTC instants stand at the offset in force at
// each; the other time bases hold no instant whose offset could be looked up.
bool AtOwnOffset(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return DisplayModeSetting() == kLocalTime && OffsetClass(dataSet) == kOffsetValid && IsInstant(time);
}

using DateWriter = QString (*)(TDateTime);
using DayWriter = QString (*)(double);

QString DataSetDateText(const TKV6LoggerDataSet& dataSet, TDateTime time, DayWriter day, DateWriter date)
{
    switch (OffsetClass(dataSet)) {
    case kOffsetRelativeTimeBase:
        return day(DataSetToDisplayTime(dataSet, time));
    case kOffsetInvalid:
        return QStringLiteral("???");
    default:
        return date(DataSetToDisplayTime(dataSet, time));
    }
}

} // namespace

TDateTime DataSetToDisplayTime(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    // Relative time bases count days from the start: a zone shift would move them to another day.
    if (OffsetClass(dataSet) == kOffsetRelativeTimeBase)
        return time;
    if (AtOwnOffset(dataSet, time))
        return UTCToLocalDateTime(time);
    // One shift, added once: a time before the base date moves by the span like any other.
    const double toLocal = dataSet.UTCToCurrentLocalTime(time) - time;
    switch (DisplayModeSetting()) {
    case kUTC:
        return IncDateTime(time, toLocal - CurrentUTCOffsetDays());
    case kTableZone:
        return IncDateTime(time, toLocal - CurrentUTCOffsetDays() + TimezoneOffsetDays(DisplayZoneSetting()));
    default:
        return IncDateTime(time, toLocal);
    }
}

TDateTime DisplayTimeToDataSetTime(const TKV6LoggerDataSet& dataSet, TDateTime shown, TDateTime near)
{
    if (AtOwnOffset(dataSet, shown)) {
        // A wall-clock time of the hour repeated when daylight saving ends stands for two instants:
        // the one at the offset `near` was shown at, where that offset gives this time back.
        if (IsValidDate(near)) {
            const TDateTime atNearOffset =
                IncDateTime(shown, -DateTimeDifference(UTCToLocalDateTime(near), near));
            if (DateTimeToTimeStamp(UTCToLocalDateTime(atNearOffset)) == DateTimeToTimeStamp(shown))
                return atNearOffset;
        }
        return LocalToUTCDateTime(shown);
    }
    // Elsewhere the shift is one offset for the whole trip: taking it at the time it gives undoes
    // it, and asking once more at the result holds should it ever depend on the time.
    const TDateTime first = shown - (DataSetToDisplayTime(dataSet, shown) - shown);
    return shown - (DataSetToDisplayTime(dataSet, first) - first);
}

TDateTime UTCToDisplayTime(TDateTime utc)
{
    switch (DisplayModeSetting()) {
    case kUTC:
        return utc;
    case kTableZone:
        return IncDateTime(utc, TimezoneOffsetDays(DisplayZoneSetting()));
    default:
        // A date shown on its own is read at the offset in force at that date, not today's.
        return IsInstant(utc) ? UTCToLocalDateTime(utc) : IncDateTime(utc, CurrentUTCOffsetDays());
    }
}

QString GetDisplayTimeZoneNameAt(TDateTime utc)
{
    if (DisplayModeSetting() != kLocalTime || !IsInstant(utc))
        return GetDisplayTimeZoneName();
    const auto offsetMinutes =
        static_cast<int>(Round(DateTimeDifference(UTCToLocalDateTime(utc), utc) * kMinutesPerDay));
    return LocalTimezoneAbbreviationAt(utc, offsetMinutes);
}

QString DataSetDisplayZoneAt(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return AtOwnOffset(dataSet, time) ? GetDisplayTimeZoneNameAt(time) : GetDisplayTimeZoneAbbreviation();
}

namespace {

// The local zones the times a trip shows (its start, samples and reading) pass through, in their
// order: at most the two of a daylight-saving rule, however many changes the trip crosses.
QStringList TripLocalZones(const TKV6LoggerDataSet& dataSet, QString (*zoneAt)(TDateTime))
{
    // Ordered by their distance from the base date: days before it count their time of day forward.
    const auto earlier = [](TDateTime a, TDateTime b) { return DateTimeDifference(a, b) < 0; };
    std::optional<TDateTime> from, to;
    const TDateTime shown[] = {dataSet.LDSDateStarted, dataSet.LDSDateOfFirstSample, dataSet.LDSDateOfLastSample,
                              dataSet.LDSDateTimeSamplesRead};
    for (const TDateTime t : shown) {
        if (!IsInstant(t))
            continue;
        from = from && earlier(*from, t) ? *from : t;
        to = to && earlier(t, *to) ? *to : t;
    }
    if (!from)
        from = to = NowUTC();
    QStringList zones{zoneAt(*from)};
    for (TDateTime t = *from; zones.size() < 2;) {
        t = LocalOffsetSpanAt(t).Until;
        if (earlier(*to, t))
            break;
        if (const QString zone = zoneAt(t); !zones.contains(zone))
            zones << zone;
    }
    return zones;
}

}  // namespace

QString DataSetDisplayTimeZoneName(const TKV6LoggerDataSet& dataSet)
{
    if (!AtOwnOffset(dataSet, NowUTC()))
        return GetDisplayTimeZoneName();
    return TripLocalZones(dataSet, GetDisplayTimeZoneNameAt).join(u'/');
}

QString DataSetDisplayTimeZoneDescription(const TKV6LoggerDataSet& dataSet)
{
    if (!AtOwnOffset(dataSet, NowUTC()))
        return GetDisplayTimeZoneDescription();
    const QStringList zones = TripLocalZones(dataSet, LocalTimezoneAndOffsetTextAt);
    if (zones.size() == 1)
        return QStringLiteral("local time (%1)").arg(zones.front());
    return QStringLiteral("local time, each at the offset in force then (%1)")
        .arg(zones.join(QStringLiteral(", ")));
}

QString GetDisplayTimeZoneAbbreviation()
{
    switch (DisplayModeSetting()) {
    case kLocalTime:
        return CurrentTimezoneAbbreviation();
    case kUTC:
        return QStringLiteral("UTC");
    case kTableZone:
        return TimezoneAbbreviation(DisplayZoneSetting());
    default:
        return QStringLiteral("???");
    }
}

bool DataSetStartZoneKnown(const TKV6LoggerDataSet& dataSet)
{
    // Offset 0 in the unknown row is what a data set holds when nothing wrote a start zone.
    const bool written = dataSet.TimeZoneOffsetStarted != 0 || dataSet.TimeZoneIDStarted != 0;
    return written && ClassifyUTCOffset(dataSet.TimeZoneOffsetStarted) == kOffsetValid;
}

QString DataSetStartZoneName(const TKV6LoggerDataSet& dataSet)
{
    // The row names a zone whatever its season ("GMT" for London): beside a summer offset that
    // would name the other one.
    const TDateTime tripStart = dataSet.LDSDateOfInitialSample > 0 ? dataSet.LDSDateOfInitialSample
                                : dataSet.StartOnUTCDateTime > 0   ? dataSet.StartOnUTCDateTime
                                : dataSet.LDSDateStarted > 0       ? dataSet.LDSDateStarted
                                                                   : NowUTC();
    const int minutes = static_cast<int>(Round(dataSet.TimeZoneOffsetStarted * kMinutesPerDay));
    const QString abbreviation = TimezoneAbbreviationOfOffset(dataSet.TimeZoneIDStarted, tripStart, minutes);
    if (!abbreviation.isEmpty())
        return abbreviation;
    if (dataSet.TimeZoneIDStarted != 0)
        return TimezoneName(dataSet.TimeZoneIDStarted);
    // The row "Unknown": the logger was started where the table has no row. "Unknown" would read
    // as the zone's name; the zone the trip was read in stands in where it kept that offset then.
    return ZoneNameOfOffset(dataSet.TimeZoneNameSamplesRead.trimmed(), tripStart, minutes);
}

QString DataSetRecordedZoneText(const TKV6LoggerDataSet& dataSet)
{
    // A logger that keeps the zone it was started in recorded the trip there, wherever it is read.
    if (DataSetStartZoneKnown(dataSet)) {
        const QString offset = SignedHHMMText(static_cast<int>(Round(dataSet.TimeZoneOffsetStarted * kMinutesPerDay)));
        const QString name = DataSetStartZoneName(dataSet);
        return name.isEmpty() || name.startsWith(QLatin1String("Unknown")) ? offset
                                                                          : QStringLiteral("%1 (%2)").arg(name, offset);
    }
    // Jov and Pavo loggers count in whatever local time they were started in and keep no zone: the
    // zone of the computer that read them says nothing of where they were started.
    constexpr std::uint8_t kLastClassWithoutZone = 3;
    const bool keepsNoZone = dataSet.LoggerClass >= 1 && dataSet.LoggerClass <= kLastClassWithoutZone;
    const QString unknown = keepsNoZone ? QStringLiteral("Not kept by this logger") : QStringLiteral("Unknown");
    if (OffsetClass(dataSet) != kOffsetValid)
        return unknown;
    const QString offset = SignedHHMMText(static_cast<int>(Round(dataSet.TimeZoneOffsetSamplesRead * kMinutesPerDay)));
    const QString name = dataSet.TimeZoneNameSamplesRead.trimmed();
    const QString readIn = name.isEmpty() ? offset : QStringLiteral("%1 (%2)").arg(name, offset);
    return QStringLiteral("%1 - read in %2").arg(unknown, readIn);
}

QString DisplayLongDateText(TDateTime value)
{
    const GeneralOptionsSettings& options = GlobalSettings().GeneralOptions;
    return SafeDateTimeToString(
        ChosenDatePattern(options.AlwaysUseLongDate, CurrentFormatSettings()->LongDateFormat), value);
}

QString DisplayShortDateText(TDateTime value)
{
    const GeneralOptionsSettings& options = GlobalSettings().GeneralOptions;
    return SafeDateTimeToString(
        ChosenDatePattern(options.AlwaysUseShortDate, CurrentFormatSettings()->ShortDateFormat), value);
}

QString DisplayLongTimeText(TDateTime value)
{
    return SafeDateTimeToString(CurrentFormatSettings()->LongTimeFormat, value);
}

QString DisplayShortTimeText(TDateTime value)
{
    return SafeDateTimeToString(CurrentFormatSettings()->ShortTimeFormat, value);
}

QString DisplayLongDateLongTimeText(TDateTime value)
{
    return Joined(DisplayLongDateText(value), DisplayLongTimeText(value));
}

QString DisplayDayNumberText(double days)
{
    return SafeFormat(QStringLiteral("Day %d"), {Trunc(days + 0.99999999)});
}

QString DataSetLongDateText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return DataSetDateText(dataSet, time, DayNumberText, LongDateText);
}
QString DataSetShortDateText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    // A day before the base date (an edited file's) is a date, not the sentinel its value resembles.
    const DateWriter anyDay = [](TDateTime shown) {
        return SafeDateTimeToString(DefaultFormatSettings().ShortDateFormat, shown);
    };
    return DataSetDateText(dataSet, time, DayNumberText, IsInstant(time) ? anyDay : ShortDateText);
}
QString DataSetDisplayLongDateText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return DataSetDateText(dataSet, time, DisplayDayNumberText, DisplayLongDateText);
}
QString DataSetDisplayShortDateText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return DataSetDateText(dataSet, time, DisplayDayNumberText, DisplayShortDateText);
}

QString DataSetLongTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return LongTimeText(DataSetToDisplayTime(dataSet, time));
}
QString DataSetShortTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return ShortTimeText(DataSetToDisplayTime(dataSet, time));
}
QString DataSetDisplayLongTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return DisplayLongTimeText(DataSetToDisplayTime(dataSet, time));
}
QString DataSetShortDateLongTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return Joined(DataSetShortDateText(dataSet, time), DataSetLongTimeText(dataSet, time));
}
QString DataSetShortDateLongTimeZoneText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return Joined(DataSetShortDateLongTimeText(dataSet, time), DataSetDisplayZoneAt(dataSet, time));
}
QString DataSetLongDateLongTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return Joined(DataSetLongDateText(dataSet, time), DataSetLongTimeText(dataSet, time));
}
QString DataSetLongDateTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return DataSetLongDateLongTimeText(dataSet, time);
}
QString DataSetLongDateShortTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return Joined(DataSetLongDateText(dataSet, time), DataSetShortTimeText(dataSet, time));
}
QString DataSetLongDateLongTimeZoneText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return Joined(DataSetLongDateLongTimeText(dataSet, time), DataSetDisplayZoneAt(dataSet, time));
}
QString DataSetLongDateTimeZoneText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return DataSetLongDateLongTimeZoneText(dataSet, time);
}
QString DataSetLongDateShortTimeZoneText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return Joined(DataSetLongDateShortTimeText(dataSet, time), DataSetDisplayZoneAt(dataSet, time));
}
QString DataSetDisplayDateTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return Joined(DataSetDisplayShortDateText(dataSet, time), DataSetDisplayLongTimeText(dataSet, time));
}
QString DataSetDisplayLongDateTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return Joined(DataSetDisplayLongDateText(dataSet, time), DataSetDisplayLongTimeText(dataSet, time));
}

bool DataSetShowsSeveralZones(const TKV6LoggerDataSet& dataSet)
{
    return AtOwnOffset(dataSet, NowUTC()) && TripLocalZones(dataSet, GetDisplayTimeZoneNameAt).size() > 1;
}

QString DataSetZoneIfChangesText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    if (!AtOwnOffset(dataSet, time))
        return {};
    const QString zone = DataSetDisplayZoneAt(dataSet, time);
    const bool labelled = TripLocalZones(dataSet, GetDisplayTimeZoneNameAt) == QStringList{zone};
    return labelled ? QString() : QLatin1Char(' ') + zone;
}

QString DataSetLongDateLongTimeZoneIfChangesText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return DataSetLongDateLongTimeText(dataSet, time) + DataSetZoneIfChangesText(dataSet, time);
}

QString DataSetShortDateLongTimeZoneIfChangesText(const TKV6LoggerDataSet& dataSet, TDateTime time)
{
    return DataSetShortDateLongTimeText(dataSet, time) + DataSetZoneIfChangesText(dataSet, time);
}

QString UTCToDisplayDateTimeOrNeverText(TDateTime utc)
{
    return DateTimeOrNeverText(UTCToDisplayTime(utc));
}
QString UTCToDisplayDateTimeZoneText(TDateTime utc)
{
    return Joined(UTCToDisplayDateTimeOrNeverText(utc), GetDisplayTimeZoneNameAt(utc));
}
QString UTCToDisplayLongDateTimeText(TDateTime utc)
{
    return LongDateTimeText(UTCToDisplayTime(utc));
}
QString UTCToDisplayShortDateText(TDateTime utc)
{
    return DisplayShortDateText(UTCToDisplayTime(utc));
}
QString UTCToDisplayLongDateText(TDateTime utc)
{
    return DisplayLongDateText(UTCToDisplayTime(utc));
}
QString UTCToDisplayLongTimeText(TDateTime utc)
{
    return DisplayLongTimeText(UTCToDisplayTime(utc));
}
QString UTCToDisplayShortDateLongTimeText(TDateTime utc)
{
    return Joined(UTCToDisplayShortDateText(utc), UTCToDisplayLongTimeText(utc));
}
QString UTCToDisplayLongDateLongTimeText(TDateTime utc)
{
    return Joined(UTCToDisplayLongDateText(utc), UTCToDisplayLongTimeText(utc));
}
QString UTCToDisplayLongDateLongTimeZoneText(TDateTime utc)
{
    return Joined(UTCToDisplayLongDateLongTimeText(utc), GetDisplayTimeZoneNameAt(utc));
}

QString UTCToDisplayStampZoneText(TDateTime utc)
{
    // The display time is a wall-clock time: written as one, never moved by the computer's zone.
    const QDateTime shown = DateTimeToQDateTime(UTCToDisplayTime(utc), Qt::UTC);
    return Joined(shown.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), GetDisplayTimeZoneNameAt(utc));
}

QString DisplayZoneIfOtherText(const TKV6LoggerDataSet& dataSet, TDateTime utc)
{
    // UTC and a zone of the table have one offset all year: only local time changes with the date.
    if (DisplayModeSetting() != kLocalTime || !IsInstant(utc))
        return {};
    const auto offsetMinutes =
        static_cast<int>(Round(DateTimeDifference(UTCToLocalDateTime(utc), utc) * kMinutesPerDay));
    const QString zone = LocalTimezoneAbbreviationAt(utc, offsetMinutes);
    // The label names the zones of a trip in real UTC times, and today's offset for any other.
    const bool labelled = AtOwnOffset(dataSet, NowUTC())
                              ? TripLocalZones(dataSet, GetDisplayTimeZoneNameAt) == QStringList{zone}
                              : offsetMinutes == CurrentUTCOffsetMinutes();
    return labelled ? QString() : QLatin1Char(' ') + zone;
}

QString UTCToDisplayLongDateTimeZoneIfOtherText(const TKV6LoggerDataSet& dataSet, TDateTime utc)
{
    return UTCToDisplayLongDateTimeText(utc) + DisplayZoneIfOtherText(dataSet, utc);
}

QString UTCToDisplayShortDateLongTimeZoneIfOtherText(const TKV6LoggerDataSet& dataSet, TDateTime utc)
{
    return UTCToDisplayShortDateLongTimeText(utc) + DisplayZoneIfOtherText(dataSet, utc);
}

namespace {
// A local wall-clock time (a file's dates) stands for the instant of the offset in force at it.
TDateTime LocalToUTC(TDateTime local)
{
    return IsInstant(local) ? LocalToUTCDateTime(local) : IncDateTime(local, -CurrentUTCOffsetDays());
}
} // namespace

QString LocalToDisplayLongDateTimeText(TDateTime local)
{
    return UTCToDisplayLongDateTimeText(LocalToUTC(local));
}
QString LocalToDisplayLongDateTimeZoneText(TDateTime local)
{
    return Joined(LocalToDisplayLongDateTimeText(local), GetDisplayTimeZoneNameAt(LocalToUTC(local)));
}

} // namespace kvw
