#include "foundation/UTCDateAndTimeUtilities.h"

#include "foundation/DateTimeValue.h"
#include <QDateTime>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace kvw {

namespace {

constexpr int kLastWeek = 5;
constexpr TDateTime kUnboundedBefore = std::numeric_limits<TDateTime>::lowest();
constexpr TDateTime kUnboundedAfter = std::numeric_limits<TDateTime>::max();

std::mutex tableLock;
std::shared_ptr<const TDaylightSavingTable> table;

std::shared_ptr<const TDaylightSavingTable> CurrentTable()
{
    const std::lock_guard guard(tableLock);
    if (!table)
        table = std::make_shared<const TDaylightSavingTable>(SystemTimeZoneInformation());
    return table;
}

int TransitionDay(const TZoneTransitionRule& rule, const QDate& firstOfMonth)
{
    const int first = firstOfMonth.dayOfWeek() % 7;
    const int day = rule.dayOfWeek >= first ? rule.dayOfWeek - first + 1 : rule.dayOfWeek - first + 8;
    if (rule.week >= 1 && rule.week <= 4)
        return day + 7 * (rule.week - 1);
    if (rule.week == kLastWeek) {
        QDate last(firstOfMonth.year(), firstOfMonth.month(), firstOfMonth.daysInMonth());
        for (int step = 0; step <= 8 && last.dayOfWeek() % 7 != rule.dayOfWeek; ++step)
            last = last.addDays(-1);
        return last.day();
    }
    return 1;
}

}  // namespace

TDateTime LocalNow()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime NowUTC()
{
    return QDateTimeToDateTime(QDateTime::currentDateTimeUtc());
}

TDateTime SystemClockSetSinceFirstAsked()
{
    // Against the time since boot, which a setting of the clock does not move and a suspend does
    // not stop: a logger's counters count on through a computer's sleep, as the clock does.
    const auto offset = [] {
        timespec sinceBoot{};
        ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
        return NowUTC() - (double(sinceBoot.tv_sec) + double(sinceBoot.tv_nsec) * 1e-9) / 86400.0;
    };
    static const TDateTime first = offset();
    return offset() - first;
}

TDateTime ZoneTransitionDate(const TZoneTransitionRule& rule, int year)
{
    if (rule.year == 0 && rule.month == 0 && rule.week == 0)
        return 0.0;
    if (year == -1)
        year = QDate::currentDate().year();
    const QDate firstOfMonth(year, rule.month, 1);
    if (!firstOfMonth.isValid() || rule.dayOfWeek < 0 || rule.dayOfWeek > 6)
        return 0.0;
    const QDate date(year, rule.month, TransitionDay(rule, firstOfMonth));
    const QTime time(rule.hour, rule.minute, rule.second, rule.millisecond);
    if (!date.isValid() || !time.isValid())
        return 0.0;
    return QDateTimeToDateTime(QDateTime(date, time, Qt::UTC));
}

TDaylightSavingTable::TDaylightSavingTable(TTimeZoneInformation zone) : zone_(std::move(zone)) {}

TDateTime TDaylightSavingTable::DaylightStartLocal(int year) const
{
    return ZoneTransitionDate(zone_.daylightDate, year);
}

TDateTime TDaylightSavingTable::DaylightEndLocal(int year) const
{
    return ZoneTransitionDate(zone_.standardDate, year);
}

TDaylightSavingRow TDaylightSavingTable::Row(int year) const
{
    if (zone_.state != TZoneState::Standard && zone_.state != TZoneState::Daylight)
        return {};
    const TDateTime start = DaylightStartLocal(year);
    const TDateTime end = DaylightEndLocal(year);
    if (start == 0.0 || end == 0.0)
        return {};
    // The start is given in standard local time, the end in daylight local time.
    return {start - StandardOffsetMinutes(zone_) / kMinutesPerDay, end - DaylightOffsetMinutes(zone_) / kMinutesPerDay};
}

bool TDaylightSavingTable::IsDaylightSavingAt(TDateTime utc) const
{
    const QDate date = DateOf(utc);
    if (!date.isValid())
        return false;
    const int year = date.year();
    const TDaylightSavingRow row = Row(year);
    if (row.start <= year || row.end <= year)
        return false;
    // Compared in whole milliseconds: the instants are sums of days and offsets in floating point.
    const qint64 at = DateTimeToTimeStamp(utc);
    const qint64 start = DateTimeToTimeStamp(row.start);
    const qint64 end = DateTimeToTimeStamp(row.end);
    if (start < end)
        return start <= at && at < end;
    // Daylight saving across the new year: in force from its start, up to its end, alike.
    return at >= start || at < end;
}

TDateTime TDaylightSavingTable::UTCToLocalDateTime(TDateTime utc) const
{
    const int minutes = IsDaylightSavingAt(utc) ? DaylightOffsetMinutes(zone_) : StandardOffsetMinutes(zone_);
    return IncDateTime(utc, minutes / kMinutesPerDay);
}

TDateTime TDaylightSavingTable::LocalToUTCDateTime(TDateTime local) const
{
    const TDateTime daylight = IncDateTime(local, -DaylightOffsetMinutes(zone_) / kMinutesPerDay);
    if (IsDaylightSavingAt(daylight))
        return daylight;
    return IncDateTime(local, -StandardOffsetMinutes(zone_) / kMinutesPerDay);
}

TLocalOffsetSpan TDaylightSavingTable::OffsetSpanAt(TDateTime utc) const
{
    TLocalOffsetSpan span{kUnboundedBefore, kUnboundedAfter};
    const QDate date = DateOf(utc);
    if (!date.isValid())
        return span;
    // One rule serves every year: the changes of the years either side bound any instant.
    const qint64 at = DateTimeToTimeStamp(utc);
    for (int year = date.year() - 1; year <= date.year() + 1; ++year) {
        const TDaylightSavingRow row = Row(year);
        if (row.start <= year || row.end <= year)
            continue;
        for (const TDateTime change : {row.start, row.end}) {
            if (DateTimeToTimeStamp(change) <= at)
                span.From = std::max(span.From, change);
            else
                span.Until = std::min(span.Until, change);
        }
    }
    return span;
}

bool TLocalOffsetSpan::Holds(TDateTime utc) const
{
    const bool unbounded = From == kUnboundedBefore && Until == kUnboundedAfter;
    if (unbounded || !DateOf(utc).isValid())
        return unbounded;
    // In whole milliseconds, as the changes are compared.
    const qint64 at = DateTimeToTimeStamp(utc);
    const bool after = From == kUnboundedBefore || DateTimeToTimeStamp(From) <= at;
    return after && (Until == kUnboundedAfter || at < DateTimeToTimeStamp(Until));
}

void BuildDaylightSavingTable()
{
    auto built = std::make_shared<const TDaylightSavingTable>(SystemTimeZoneInformation());
    const std::lock_guard guard(tableLock);
    table = std::move(built);
}

TDateTime DaylightStartLocal(int year)
{
    return TDaylightSavingTable(SystemTimeZoneInformation()).DaylightStartLocal(year);
}

TDateTime DaylightEndLocal(int year)
{
    return TDaylightSavingTable(SystemTimeZoneInformation()).DaylightEndLocal(year);
}

bool IsDaylightSavingAt(TDateTime utc)
{
    return CurrentTable()->IsDaylightSavingAt(utc);
}

TDateTime UTCToLocalDateTime(TDateTime utc)
{
    return CurrentTable()->UTCToLocalDateTime(utc);
}

TDateTime LocalToUTCDateTime(TDateTime local)
{
    return CurrentTable()->LocalToUTCDateTime(local);
}

TLocalOffsetSpan LocalOffsetSpanAt(TDateTime utc)
{
    return CurrentTable()->OffsetSpanAt(utc);
}

QString LocalTimezoneAndOffsetTextAt(TDateTime utc)
{
    // Days before the base date count their time of day forward: the offset is the span between them.
    const auto minutes =
        static_cast<int>(std::lround(DateTimeDifference(UTCToLocalDateTime(utc), utc) * kMinutesPerDay));
    const QString name = LocalTimezoneAbbreviationAt(utc, minutes);
    const QString offset = SignedHHMMText(minutes);
    return name == offset ? offset : name + QLatin1Char(' ') + offset;
}

}  // namespace kvw
