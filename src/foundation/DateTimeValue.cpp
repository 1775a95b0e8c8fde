/*
 * Converts date-times between the day-number form, millisecond stamps, Qt's types and calendar
 * fields. Below zero the fraction still runs forwards from midnight, so the number is not a linear
 * scale there. Arithmetic therefore goes through a running day count and back, while the other
 * conversions split off whole days and treat the fraction as a magnitude.
 */
#include "foundation/DateTimeValue.h"

#include <cmath>

namespace kvw {

QDate DateTimeBaseDate()
{
    return QDate(1899, 12, 30);
}

namespace {

// The running count of days since the base (-0.25 for 29 December 18:00) and back.
double DaysSinceBase(TDateTime value)
{
    if (value >= 0)
        return value;
    const double days = std::trunc(value);
    return days + std::fabs(value - days);
}

TDateTime DateTimeOfDaysSinceBase(double days)
{
    if (days >= 0)
        return days;
    // For -0.25, whole is -1 and the part after it 0.75, giving -1.75: 29 December 18:00.
    const double whole = std::floor(days);
    return whole - (days - whole);
}

}  // namespace

TDateTime IncDateTime(TDateTime value, double days)
{
    const TDateTime sum = value + days;
    // Plain addition is right only while both ends are at or after the base. From 0.25, half a day
    // back would give -0.25; the way through the running count gives -1.75.
    if (value >= 0 && sum >= 0)
        return sum;
    return DateTimeOfDaysSinceBase(DaysSinceBase(value) + days);
}

double DateTimeDifference(TDateTime later, TDateTime earlier)
{
    return DaysSinceBase(later) - DaysSinceBase(earlier);
}

// The stamp keeps the day-number form, scaled to milliseconds: -1.25 gives -108000000, which is
// not the time elapsed since the base.
qint64 DateTimeToTimeStamp(TDateTime value)
{
    // Whole days and the time of day apart, so that negative values keep a forward fraction.
    const double days = std::trunc(value);
    const double fraction = std::fabs(value - days);
    const qint64 ms = static_cast<qint64>(std::llround(fraction * kMillisecondsPerDay));
    return static_cast<qint64>(days) * 86400000LL + (value < 0 ? -ms : ms);
}

TDateTime TimeStampToDateTime(qint64 milliseconds)
{
    // Division truncates towards zero and the remainder takes the sign, so -108000000 splits into
    // -1 day and -21600000 ms, and gives -1.25 again.
    const qint64 days = milliseconds / 86400000LL;
    const qint64 rest = milliseconds % 86400000LL;
    const double fraction = static_cast<double>(rest < 0 ? -rest : rest) / kMillisecondsPerDay;
    const double d = static_cast<double>(days);
    return milliseconds < 0 ? d - fraction : d + fraction;
}

QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec timeSpec)
{
    // NaN, infinities and values from 10000-01-01 on give an invalid QDateTime, which callers must
    // test for.
    if (!std::isfinite(value) || value < -693593.0 || value >= 2958466.0)
        return {};
    const double days = std::trunc(value);
    double fraction = std::fabs(value - days);
    qint64 ms = std::llround(fraction * kMillisecondsPerDay);
    qint64 dayCount = static_cast<qint64>(days);
    if (ms >= 86400000LL) {  // a fraction that rounds up to the next midnight
        ms -= 86400000LL;
        dayCount += value < 0 ? -1 : 1;
    }
    const QDate date = DateTimeBaseDate().addDays(dayCount);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), timeSpec);
}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return 0.0;
    const qint64 days = DateTimeBaseDate().daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
    return days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
}

bool TryEncodeDate(int year, int month, int day, TDateTime* out)
{
    const QDate date(year, month, day);
    // On failure *out is left untouched.
    if (year < 1 || year > 9999 || !date.isValid())
        return false;
    *out = static_cast<double>(DateTimeBaseDate().daysTo(date));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime value = 0.0;
    // A date that does not exist gives 0.0, the same as 1899-12-30; use TryEncodeDate to tell them
    // apart.
    return TryEncodeDate(year, month, day, &value) ? value : 0.0;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    // The fields are not checked: hour 24 simply gives 1.0.
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMillisecondsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, millisecond);
    // Before the base the time is subtracted, so 1899-12-29 06:00 is -1 - 0.25 = -1.25.
    return date < 0 ? date - time : date + time;
}

QDate DateOf(TDateTime value)
{
    return DateTimeToQDateTime(value).date();
}

QTime TimeOf(TDateTime value)
{
    return DateTimeToQDateTime(value).time();
}

}  // namespace kvw
