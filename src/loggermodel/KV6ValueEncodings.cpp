/*
 * Converts between the loggers' fixed-point fields and ordinary numbers. The 24-bit readers all
 * start from Unsigned24Of, and the 24-bit writers limit their value before PutThreeBytes stores
 * it. Kelvin fields hold hundredths above absolute zero, so writing adds the offset before
 * scaling, while the readers take it off either after the division or, in hundredths, before it.
 */
#include "loggermodel/KV6ValueEncodings.h"

#include "foundation/Rounding.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"

#include <algorithm>

namespace kvw {

namespace {

// value * 100 to the nearest integer, limited to 0..FFFFFFh; not a number gives 0.
std::uint32_t HundredthsClamped24(double value)
{
    const double hundredths = value * 100.0;
    if (!(hundredths > 0.0))
        return 0;
    // Checked before rounding, so infinity also ends here and not in the integer conversion.
    if (hundredths >= double(kMaxUnsigned24))
        return kMaxUnsigned24;
    return static_cast<std::uint32_t>(Round(hundredths));
}

}  // namespace

double Int16HundredthsToReal(std::int16_t value)
{
    return value / 100.0;
}

double Int32HundredthsToReal(std::int32_t value)
{
    return value / 100.0;
}

// Takes the offset off in floating point, so the last digits can differ from those of
// KelvinHundredthsToCelsiusExact, which subtracts whole hundredths.
double KelvinHundredthsToCelsius(std::uint32_t value)
{
    return value / 100.0 - kKelvinOffset;
}

double KelvinHundredthsToCelsiusExact(std::uint32_t value)
{
    // Signed and wide: below 0 degC the difference is negative and must not wrap.
    return double(std::int64_t(value) - kKelvinOffsetHundredths) / 100.0;
}

std::uint32_t Unsigned24Of(TBytes3 bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16;
}

std::int32_t Signed24Of(TBytes3 bytes)
{
    const std::uint32_t raw = Unsigned24Of(bytes);
    // Bit 23 is the sign, and taking off 2^24 extends it: FFFFFFh gives -1 and 800000h gives
    // -8388608.
    return (raw & 0x800000u) ? std::int32_t(raw) - 0x1000000 : std::int32_t(raw);
}

std::uint64_t Unsigned40Of(TBytes5 bytes)
{
    std::uint64_t value = 0;
    // Runs from the last byte down, so bytes[0] ends up lowest.
    for (int i = 4; i >= 0; --i)
        value = value << 8 | bytes[static_cast<std::size_t>(i)];
    return value;
}

double Unsigned24ToReal(TBytes3 bytes)
{
    return Unsigned24Of(bytes);
}

double Unsigned24HundredthsToReal(TBytes3 bytes)
{
    return Unsigned24Of(bytes) / 100.0;
}

double Signed24HundredthsToReal(TBytes3 bytes)
{
    return Signed24Of(bytes) / 100.0;
}

double Kelvin24ToCelsius(TBytes3 bytes)
{
    return Unsigned24Of(bytes) / 100.0 - kKelvinOffset;
}

double Signed24KelvinToCelsius(TBytes3 bytes)
{
    return (Signed24Of(bytes) - kKelvinOffsetHundredths) / 100.0;
}

std::int16_t RealToInt16Hundredths(double value)
{
    if (!(value >= -327.68))
        return INT16_MIN;  // 8000h, also for a value that is not a number
    if (value > 327.67)
        return INT16_MAX;
    // The product can land slightly off the decimal value, so the rounded result is limited in 64
    // bits before it is narrowed.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(Round(value * 100.0), INT16_MIN, INT16_MAX));
}

// Covers 0 to 127.5 in steps of 0.5, with ties going to the even count: 20.25 is 40.5 units and
// stores 40, while 20.75 is 41.5 and stores 42.
std::uint8_t RealToHalfUnitsByte(double value)
{
    if (!(value >= 0.0))
        return 0;
    if (value > 127.5)
        return 255;
    return static_cast<std::uint8_t>(Round(value * 2.0));
}

double HalfUnitsByteToReal(std::uint8_t value)
{
    return value / 2.0;
}

void PutUnsigned24Clamped(std::uint32_t value, TField3 destination)
{
    PutThreeBytes(std::min(value, kMaxUnsigned24), destination);
}

// 20 degC is stored as 29315. Anything at or below -273.15, or not a number, stores 0, which
// Kelvin24ToCelsius reads back as -273.15.
void PutCelsiusAsKelvin24(double celsius, TField3 destination)
{
    PutThreeBytes(HundredthsClamped24(celsius + kKelvinOffset), destination);
}

void PutHundredths24(double value, TField3 destination)
{
    PutThreeBytes(HundredthsClamped24(value), destination);
}

double QuarterHoursToDays(std::int8_t quarterHours)
{
    return quarterHours / 96.0;
}

std::int8_t DaysToQuarterHours(double days)
{
    // Comparisons with NaN are false, so the clamp below could not limit it.
    if (days != days)
        return 0;
    // The upper limit falls just short of 14/24, but times 96 it is 55.9999997 and still rounds to
    // 56 quarter hours; the lower one gives -48.
    const double limited = std::clamp(days, -0.5, 0.58333333);
    return static_cast<std::int8_t>(Round(limited * 96.0));
}

TDateTime Seconds2000ToDateTime(std::uint32_t seconds)
{
    return seconds / kSecondsPerDay + kEpoch2000;
}

// Times before the 2000 epoch give 0, through the limit in DateTimeToSeconds32.
std::uint32_t DateTimeToSeconds2000(TDateTime value)
{
    return DateTimeToSeconds32(value - kEpoch2000);
}

TDateTime Seconds1980ToDateTime(std::uint32_t seconds)
{
    return seconds / kSecondsPerDay + kEpoch1980;
}

TVersionNumber SplitFirmwareVersion(std::uint16_t version)
{
    // The last two decimal digits become a plain number, so 305 gives 3.5, not 3.05.
    return TVersionNumber{static_cast<std::uint16_t>(version / 100), static_cast<std::uint16_t>(version % 100), 0, 0};
}

// Types above 4 are all reported as 4, so 7 becomes 4.
std::uint8_t ClampJovLoggerType(std::uint8_t value)
{
    return value < 5 ? value : 4;
}

}  // namespace kvw
