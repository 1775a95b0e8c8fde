/*
 * Turns spans in days into integer counts and back, and applies the byte-wise negation some stored
 * fields carry. The encoders all pass through SpanToCount, which does the limiting and rounding,
 * so the narrowing casts after it lose no bits. The negated forms chain the same small steps: a
 * decoder undoes the byte negation first and then, where there is one, the negation of the whole
 * word, in the reverse order of its encoder.
 */
#include "loggermodel/KV6LoggerNumberEncodings.h"

#include "foundation/Rounding.h"

namespace kvw {

namespace {

// A span in days as a count of `unitsPerDay` units, limited to 0..maximum, halves to even.
std::uint64_t SpanToCount(TDateTime span, double unitsPerDay, std::uint64_t maximum)
{
    const double units = span * unitsPerDay;
    if (!(units > 0.0))
        return 0;  // negative spans and NaN
    // Tested before rounding, so an infinite or huge span never reaches the integer conversion. A
    // count just under the limit can still round up to it, but not past it.
    if (units >= double(maximum))
        return maximum;
    return static_cast<std::uint64_t>(Round(units));
}

constexpr double kTwoSecondUnitsPerDay = kSecondsPerDay / 2.0;

}  // namespace

std::uint16_t WordFromBuffer(std::span<const std::uint8_t, 2> bytes)
{
    return BytesToWord(bytes[0], bytes[1]);
}

std::uint16_t BytesToWord(std::uint8_t low, std::uint8_t high)
{
    return static_cast<std::uint16_t>(high * 256u + low);
}

std::uint32_t BytesToLongWord(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    // Each byte is widened before its shift; as a plain int, a b3 of 80h or more would be shifted
    // into the sign bit.
    return std::uint32_t(b0) | std::uint32_t(b1) << 8 | std::uint32_t(b2) << 16 | std::uint32_t(b3) << 24;
}

// Negates the two halves apart, so 0102h gives FFFEh, where negating the whole word would give
// FEFEh. Applying it twice returns the original value.
std::uint16_t NegateBytes16(std::uint16_t value)
{
    const auto low = static_cast<std::uint8_t>(-static_cast<std::uint8_t>(value));
    const auto high = static_cast<std::uint8_t>(-static_cast<std::uint8_t>(value >> 8));
    return BytesToWord(low, high);
}

std::uint32_t NegateBytes32(std::uint32_t value)
{
    return std::uint32_t(NegateBytes16(static_cast<std::uint16_t>(value))) |
           std::uint32_t(NegateBytes16(static_cast<std::uint16_t>(value >> 16))) << 16;
}

TDateTime Seconds16ToDateTime(std::uint16_t seconds)
{
    return seconds / kSecondsPerDay;
}

TDateTime SecondsToDateTime(std::uint32_t seconds)
{
    return seconds / kSecondsPerDay;
}

TDateTime SignedSecondsToDateTime(std::int32_t seconds)
{
    return seconds / kSecondsPerDay;
}

TDateTime TwoSecondUnits16ToDateTime(std::uint16_t units)
{
    return units * 2.0 / kSecondsPerDay;
}

TDateTime TwoSecondUnits32ToDateTime(std::uint32_t units)
{
    // Doubling in floating point keeps counts above 7FFFFFFFh from wrapping.
    return units * 2.0 / kSecondsPerDay;
}

TDateTime NegatedSeconds16ToDateTime(std::uint16_t stored)
{
    // The negation is done as int, and the cast brings it back to 16 bits: stored 0101h becomes
    // FFFFh, then -65535, then 1 second.
    return Seconds16ToDateTime(static_cast<std::uint16_t>(-NegateBytes16(stored)));
}

TDateTime NegatedSeconds32ToDateTime(std::uint32_t stored)
{
    return SecondsToDateTime(0u - NegateBytes32(stored));
}

TDateTime SignedNegatedSeconds32ToDateTime(std::uint32_t stored)
{
    // The last step reads the bits as signed: stored 000000FFh becomes 1, then FFFFFFFFh, which is
    // -1 second.
    return SignedSecondsToDateTime(static_cast<std::int32_t>(0u - NegateBytes32(stored)));
}

TDateTime ByteNegatedSeconds32ToDateTime(std::uint32_t stored)
{
    return SecondsToDateTime(NegateBytes32(stored));
}

TDateTime ByteNegatedTwoSecondUnits32ToDateTime(std::uint32_t stored)
{
    return TwoSecondUnits32ToDateTime(NegateBytes32(stored));
}

std::uint16_t DateTimeToSeconds16(TDateTime span)
{
    return static_cast<std::uint16_t>(SpanToCount(span, kSecondsPerDay, 0xFFFF));
}

std::uint32_t DateTimeToSeconds32(TDateTime span)
{
    return static_cast<std::uint32_t>(SpanToCount(span, kSecondsPerDay, 0xFFFFFFFF));
}

std::uint16_t DateTimeToTwoSecondUnits16(TDateTime span)
{
    return static_cast<std::uint16_t>(SpanToCount(span, kTwoSecondUnitsPerDay, 0xFFFF));
}

std::uint32_t DateTimeToTwoSecondUnits32(TDateTime span)
{
    return static_cast<std::uint32_t>(SpanToCount(span, kTwoSecondUnitsPerDay, 0xFFFFFFFF));
}

std::uint16_t DateTimeToNegatedSeconds16(TDateTime span)
{
    // Limiting comes before both negations, so a negative span is stored as 0 and an overlong one
    // as 00FFh.
    return NegateBytes16(static_cast<std::uint16_t>(-DateTimeToSeconds16(span)));
}

std::uint32_t DateTimeToNegatedSeconds32(TDateTime span)
{
    return NegateBytes32(0u - DateTimeToSeconds32(span));
}

std::uint32_t DateTimeToByteNegatedTwoSecondUnits32(TDateTime span)
{
    return NegateBytes32(DateTimeToTwoSecondUnits32(span));
}

}  // namespace kvw
