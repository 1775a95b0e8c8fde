#pragma once

// Fixed-point forms in which the loggers store temperatures, limits, time-zone offsets and times
// (little-endian; "hundredths" is the value times 100 as an integer). Encoders clamp to their
// field and round halves to even; a value that is not a number stores the field's lowest code.

#include "foundation/DateTimeType.h"
#include "foundation/VersionUtilities.h"

#include <cstdint>
#include <span>

namespace kvw {

using TBytes3 = std::span<const std::uint8_t, 3>;
using TBytes5 = std::span<const std::uint8_t, 5>;
using TField3 = std::span<std::uint8_t, 3>;

inline constexpr double kKelvinOffset = 273.15;
inline constexpr std::int32_t kKelvinOffsetHundredths = 27315;
inline constexpr std::uint32_t kMaxUnsigned24 = 0xFFFFFF;
inline constexpr TDateTime kEpoch2000 = 36526.0;
inline constexpr TDateTime kEpoch1980 = 29221.0;

double Int16HundredthsToReal(std::int16_t value);
inline double SmallIntHundredthsToReal(std::int16_t value) { return Int16HundredthsToReal(value); }
inline double Int16HundredthsToRealEx(std::int16_t value) { return Int16HundredthsToReal(value); }
double Int32HundredthsToReal(std::int32_t value);

double KelvinHundredthsToCelsius(std::uint32_t value);
double KelvinHundredthsToCelsiusExact(std::uint32_t value);

std::uint32_t Unsigned24Of(TBytes3 bytes);
inline std::uint32_t Unsigned24OfEx(TBytes3 bytes) { return Unsigned24Of(bytes); }
std::int32_t Signed24Of(TBytes3 bytes);
std::uint64_t Unsigned40Of(TBytes5 bytes);
double Unsigned24ToReal(TBytes3 bytes);
double Unsigned24HundredthsToReal(TBytes3 bytes);
double Signed24HundredthsToReal(TBytes3 bytes);
double Kelvin24ToCelsius(TBytes3 bytes);
double Signed24KelvinToCelsius(TBytes3 bytes);

// Below -327.68 (and not a number) 8000h, above 327.67 7FFFh.
std::int16_t RealToInt16Hundredths(double value);
inline std::int16_t RealToInt16HundredthsEx(double value) { return RealToInt16Hundredths(value); }
std::uint8_t RealToHalfUnitsByte(double value);
double HalfUnitsByteToReal(std::uint8_t value);

void PutUnsigned24Clamped(std::uint32_t value, TField3 destination);
void PutCelsiusAsKelvin24(double celsius, TField3 destination);
void PutHundredths24(double value, TField3 destination);  // negative values store 0

// Time-zone offsets in quarter hours, -12 h .. +14 h.
double QuarterHoursToDays(std::int8_t quarterHours);
std::int8_t DaysToQuarterHours(double days);

TDateTime Seconds2000ToDateTime(std::uint32_t seconds);
std::uint32_t DateTimeToSeconds2000(TDateTime value);
TDateTime Seconds1980ToDateTime(std::uint32_t seconds);

TVersionNumber SplitFirmwareVersion(std::uint16_t version);  // 312 -> 3.12.0.0
std::uint8_t ClampJovLoggerType(std::uint8_t value);

}  // namespace kvw
