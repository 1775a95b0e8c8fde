#pragma once

#include "foundation/DateTimeType.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace kvw {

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

// A span of days added to a date-time. Before the base date a value is its (negative) day minus
// the time of day, so a plain sum would move such a time, or one a shift takes across the base,
// the wrong way; the sum is taken on the running day count instead.
TDateTime IncDateTime(TDateTime value, double days);
double DateTimeDifference(TDateTime later, TDateTime earlier);  // in days, the inverse of the above

// Milliseconds since the 1899-12-30 base, rounded as the original did; the inverse gives back the day fraction form.
qint64 DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(qint64 milliseconds);

}  // namespace kvw
