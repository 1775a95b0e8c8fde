#pragma once

#include "foundation/DateTimeType.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace kvw {

struct TFormatSettings;

// Date-times not above 0.000001 are sentinels: "Never" (zero), "Unknown" or "Invalid".
bool IsValidDate(TDateTime value);  // 0.000001 < value < 401768 (2999-12-31)
QString SentinelDateText(TDateTime value);

// Clocks.
std::int64_t PerformanceCounterMilliseconds();
// Days since the user's last keyboard or mouse input; 0 unless the user interface installed a
// source of the milliseconds since that input.
double UserIdleTime();
void SetUserIdleTimeSource(std::function<std::int64_t()> millisecondsSinceLastInput);

// Taken once as the program starts, for the version and diagnostics reports.
TDateTime RunStartDateTime();
std::int64_t RunStartPerformanceMilliseconds();

// Durations in words ("3 days, 4 hours"); "None" for a value that is not a duration.
QString DurationInWords(double days);
QString DurationInWordsMinutes(double days);
QString DurationInWordsExact(double days);

QString RelativeTimeText(double days);  // "in ..." or "... ago"
QString RelativeTimeMinutesText(double days);
QString RelativeTimeExactText(double days);
QString RelativeTimeOrNever(TDateTime from, TDateTime to);
QString RelativeTimeMinutesBetween(TDateTime from, TDateTime to);
QString RelativeTimeExactOrNever(TDateTime from, TDateTime to);
QString TimeUntilText(TDateTime value);  // against the local clock
QString RelativeToNowText(TDateTime value);
QString RelativeToNowMinutesText(TDateTime value);
QString RelativeToUTCNowText(TDateTime value);

// Compact durations ("2d 3h 4m 5s", "-5s"); the precise form gives "250ms", "2.5s" below 10 s.
QString CompactDurationText(double days);
QString CompactDurationTextFS(const TFormatSettings& settings, double days);
QString PreciseDurationText(double days);
QString PreciseDurationTextFS(const TFormatSettings& settings, double days);
QString CompactDurationShortString(double days);  // negative taken as 0

// Short spans ("1 week, 3 days"), rounded up by a margin that grows with the span.
QString ShortSpanText(double days);
QString RelativeShortSpanText(double days);

// Date texts by the locale's patterns; "----" for a value that cannot be shown. The first three
// format sentinels like any value, the others show "Never", "Unknown" or "Invalid" for them.
QString LongDateText(TDateTime value);
QString LongTimeText(TDateTime value);
QString ShortTimeText(TDateTime value);
QString ShortDateText(TDateTime value);
QString LongDateTimeText(TDateTime value);
QString ShortDateShortTimeText(TDateTime value);
QString DateTimeOrNeverText(TDateTime value);  // short date and long time

QString UTCDateTimeText(TDateTime value);  // "dd-mm-yyyy HH:nn:ss UTC", for logger debug lines
// A UTC value shown on the local clock with the offset in force now; "--" up to 1 ms.
QString UTCToLocalDateTimeText(TDateTime utc);
QString UTCToLocalDateTimeTextFS(const TFormatSettings& settings, TDateTime utc);

}  // namespace kvw
