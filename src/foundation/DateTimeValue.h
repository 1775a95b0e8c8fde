#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace kvw {

// A date-time as the original language held it: days since 1899-12-30 00:00, the fraction being
// the time of day. For negative values the fraction still counts forwards from midnight of the
// day given by the integral part (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

inline constexpr double kMillisecondsPerDay = 86400000.0;
inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr double kMinutesPerDay = 1440.0;
inline constexpr double kHoursPerDay = 24.0;
inline constexpr TDateTime kDateDelta1970 = 25569.0;  // 1970-01-01 as a TDateTime

QDate DateTimeBaseDate();

// Conversions in one place; a value that is not finite or outside years 1..9999 gives an invalid QDateTime.
// The TDateTime carries no zone: `timeSpec` says how to read the wall-clock value.
QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec timeSpec = Qt::UTC);
TDateTime QDateTimeToDateTime(const QDateTime& value);  // the value's own wall clock (in its own zone)

TDateTime EncodeDate(int year, int month, int day);  // 0 for an invalid date
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
bool TryEncodeDate(int year, int month, int day, TDateTime* out);
QDate DateOf(TDateTime value);
QTime TimeOf(TDateTime value);  // rounded to the millisecond

// Milliseconds since the 1899-12-30 base, rounded as the original did; the inverse gives back the day fraction form.
qint64 DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(qint64 milliseconds);

}  // namespace kvw
