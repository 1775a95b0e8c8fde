/*
 * Converts instants between UTC and the computer's local time and works out the offset,
 * daylight-saving state and span of constant offset around them. The free conversion functions
 * share one immutable table, built on first use and replaced under a lock; each call holds its own
 * reference, so a replacement cannot disturb it. For an offset the table asks the zone database
 * first and falls back on the yearly rules when it has no database or the instant has no valid
 * QDateTime.
 */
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

std::shared_ptr<const TDaylightSavingTable> SystemTable()
{
    return std::make_shared<const TDaylightSavingTable>(SystemTimeZoneInformation(), QTimeZone::systemTimeZone());
}

std::shared_ptr<const TDaylightSavingTable> CurrentTable()
{
    // The lock covers the build too, so callers that meet on first use get the same table.
    const std::lock_guard guard(tableLock);
    if (!table)
        table = SystemTable();
    return table;
}

// Milliseconds from the base date: days before it count their time of day forward, so a plain
// comparison of two such values would misorder the times of one day.
qint64 MillisecondsSinceBase(TDateTime value)
{
    return std::llround(DateTimeDifference(value, 0.0) * kMillisecondsPerDay);
}

// Day of the month for a weekday rule, counting Sunday as 0; Qt numbers it 7, hence the remainder.
// In a month starting on a Wednesday (3), the second Sunday is 0 - 3 + 8 = 5, then 5 + 7 = 12.
// Week 5 is the last such weekday, searched backwards from the month's end; a week outside 1 to 5
// gives day 1.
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
    // Set once, by the first call, which therefore returns about zero. Setting the clock an hour
    // forward afterwards adds about 1/24.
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
    // UTC only labels the wall-clock fields here, so no daylight-saving gap of the computer's zone
    // can shift them.
    return QDateTimeToDateTime(QDateTime(date, time, Qt::UTC));
}

TDaylightSavingTable::TDaylightSavingTable(TTimeZoneInformation zone, QTimeZone database)
    : zone_(std::move(zone)), database_(std::move(database))
{
}

TDateTime TDaylightSavingTable::DaylightStartLocal(int year) const
{
    return ZoneTransitionDate(zone_.daylightDate, year);
}

TDateTime TDaylightSavingTable::DaylightEndLocal(int year) const
{
    return ZoneTransitionDate(zone_.standardDate, year);
}

// Each change is moved to UTC by the offset in force just before it. With offsets of 60 and 120
// minutes, a start at 02:00 and an end at 03:00 both become 01:00 UTC.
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
    if (database_.isValid()) {
        const QDateTime at = DateTimeToQDateTime(utc, Qt::UTC);
        if (at.isValid())
            return database_.isDaylightTime(at);
    }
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
    // The start instant already counts as daylight saving, the end instant no longer does.
    if (start < end)
        return start <= at && at < end;
    // Daylight saving across the new year: in force from its start, up to its end, alike.
    return at >= start || at < end;
}

int TDaylightSavingTable::RuleOffsetSecondsAt(TDateTime utc) const
{
    const int minutes = IsDaylightSavingAt(utc) ? DaylightOffsetMinutes(zone_) : StandardOffsetMinutes(zone_);
    return minutes * 60;
}

int TDaylightSavingTable::OffsetSecondsAt(TDateTime utc) const
{
    const QDateTime at = database_.isValid() ? DateTimeToQDateTime(utc, Qt::UTC) : QDateTime();
    return at.isValid() ? database_.offsetFromUtc(at) : RuleOffsetSecondsAt(utc);
}

TDateTime TDaylightSavingTable::UTCToLocalDateTime(TDateTime utc) const
{
    return IncDateTime(utc, OffsetSecondsAt(utc) / kSecondsPerDay);
}

// The local value is passed to OffsetSecondsAt as if it were UTC. Offsets stay below a day, so the
// two probes still lie on either side of the true instant.
TDateTime TDaylightSavingTable::LocalToUTCDateTime(TDateTime local) const
{
    if (database_.isValid()) {
        // The offsets a day either side hold across any one change: a time repeated when the offset
        // falls is the first of the two, one skipped when it rises is read at the offset before.
        const int before = OffsetSecondsAt(IncDateTime(local, -1.0));
        const int after = OffsetSecondsAt(IncDateTime(local, 1.0));
        const TDateTime atBefore = IncDateTime(local, -before / kSecondsPerDay);
        // A candidate is right only if the offset at it is the one used to reach it. When +1 hour
        // becomes +2 at 01:00 UTC, a skipped 02:30 gives 01:30 UTC by the old offset and 00:30 by
        // the new; neither agrees, so 01:30 UTC is returned, 03:30 local.
        if (OffsetSecondsAt(atBefore) == before)
            return atBefore;
        const TDateTime atAfter = IncDateTime(local, -after / kSecondsPerDay);
        return OffsetSecondsAt(atAfter) == after ? atAfter : atBefore;
    }
    // Trying the daylight offset first gives a repeated time its earlier instant; a skipped time
    // fails the test and takes the standard offset.
    const TDateTime daylight = IncDateTime(local, -DaylightOffsetMinutes(zone_) / kMinutesPerDay);
    if (IsDaylightSavingAt(daylight))
        return daylight;
    return IncDateTime(local, -StandardOffsetMinutes(zone_) / kMinutesPerDay);
}

TLocalOffsetSpan TDaylightSavingTable::OffsetSpanAt(TDateTime utc) const
{
    TLocalOffsetSpan span{kUnboundedBefore, kUnboundedAfter};
    const QDateTime instant = database_.isValid() ? DateTimeToQDateTime(utc, Qt::UTC) : QDateTime();
    if (instant.isValid()) {
        // previousTransition looks strictly before its argument; the added millisecond lets a
        // change exactly at the instant open the span.
        const QDateTime from = database_.previousTransition(instant.addMSecs(1)).atUtc;
        const QDateTime until = database_.nextTransition(instant).atUtc;
        if (from.isValid())
            span.From = QDateTimeToDateTime(from.toUTC());
        if (until.isValid())
            span.Until = QDateTimeToDateTime(until.toUTC());
        return span;
    }
    const QDate date = DateOf(utc);
    if (!date.isValid())
        return span;
    // One rule serves every year: the changes of the years either side bound any instant.
    const qint64 at = DateTimeToTimeStamp(utc);
    for (int year = date.year() - 1; year <= date.year() + 1; ++year) {
        const TDaylightSavingRow row = Row(year);
        if (row.start <= year || row.end <= year)
            continue;
        // Keeps the nearest change on each side. For an instant in January the lower one may be
        // last autumn's, which is why the year before is visited.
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
    // A span open at both ends holds for any value, even one without a valid date; a span with a
    // known change refuses such a value.
    const bool unbounded = From == kUnboundedBefore && Until == kUnboundedAfter;
    if (unbounded || !DateOf(utc).isValid())
        return unbounded;
    // In whole milliseconds, as the changes are compared.
    const qint64 at = MillisecondsSinceBase(utc);
    // The open ends are recognised by value first, as those extreme numbers do not fit a count of
    // milliseconds.
    const bool after = From == kUnboundedBefore || MillisecondsSinceBase(From) <= at;
    return after && (Until == kUnboundedAfter || at < MillisecondsSinceBase(Until));
}

void BuildDaylightSavingTable()
{
    // Built before the lock is taken, so readers wait only for the swap.
    auto built = SystemTable();
    const std::lock_guard guard(tableLock);
    table = std::move(built);
}

// Reads the zone anew on each call, where the conversions keep to the shared table.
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

int LocalUTCOffsetSecondsAt(TDateTime utc)
{
    return CurrentTable()->OffsetSecondsAt(utc);
}

QString LocalTimezoneAndOffsetTextAt(TDateTime utc)
{
    const int seconds = LocalUTCOffsetSecondsAt(utc);
    // The abbreviation is looked up by whole minutes: -12652 seconds (-03:30:52) rounds to -211. A
    // name equal to the offset text is written only once.
    const QString name = LocalTimezoneAbbreviationAt(utc, static_cast<int>(std::lround(seconds / 60.0)));
    const QString offset = SignedOffsetText(seconds);
    return name == offset ? offset : name + QLatin1Char(' ') + offset;
}

}  // namespace kvw
