#pragma once
// The date-time type and its units, apart from the conversions (DateTimeValue.h): the many
// declarations that only hold or pass a date-time need this much, and no Qt header.

namespace kvw {

// A date-time as data files, settings and loggers' images hold it: days since 1899-12-30 00:00,
// the fraction being the time of day. For negative values the fraction still counts forwards from
// midnight of the day given by the integral part (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

inline constexpr double kMillisecondsPerDay = 86400000.0;
inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr double kMinutesPerDay = 1440.0;
inline constexpr double kHoursPerDay = 24.0;
inline constexpr TDateTime kDateDelta1970 = 25569.0;  // 1970-01-01 as a TDateTime

} // namespace kvw
