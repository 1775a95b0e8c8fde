#pragma once

// Compact number forms of the logger memory images: little-endian words, counts of seconds or of
// 2-second units, and values stored with every byte negated. Conversions to counts clamp to the
// field (negative spans give 0, spans past the field give all ones) and round halves to even.

#include "foundation/DateTimeType.h"

#include <cstdint>
#include <span>

namespace kvw {

std::uint16_t WordFromBuffer(std::span<const std::uint8_t, 2> bytes);
std::uint16_t BytesToWord(std::uint8_t low, std::uint8_t high);
std::uint32_t BytesToLongWord(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

// Each byte b becomes (256 - b) mod 256, with no carry between bytes.
std::uint16_t NegateBytes16(std::uint16_t value);
std::uint32_t NegateBytes32(std::uint32_t value);
inline std::uint32_t NegateBytesOfSeconds32(std::uint32_t value) { return NegateBytes32(value); }
inline std::uint32_t NegateBytesOfTwoSecondUnits32(std::uint32_t value) { return NegateBytes32(value); }

TDateTime Seconds16ToDateTime(std::uint16_t seconds);
TDateTime SecondsToDateTime(std::uint32_t seconds);
TDateTime SignedSecondsToDateTime(std::int32_t seconds);
TDateTime TwoSecondUnits16ToDateTime(std::uint16_t units);
TDateTime TwoSecondUnits32ToDateTime(std::uint32_t units);

TDateTime NegatedSeconds16ToDateTime(std::uint16_t stored);
TDateTime NegatedSeconds32ToDateTime(std::uint32_t stored);
TDateTime SignedNegatedSeconds32ToDateTime(std::uint32_t stored);
TDateTime ByteNegatedSeconds32ToDateTime(std::uint32_t stored);
TDateTime ByteNegatedTwoSecondUnits32ToDateTime(std::uint32_t stored);

std::uint16_t DateTimeToSeconds16(TDateTime span);
std::uint32_t DateTimeToSeconds32(TDateTime span);
std::uint16_t DateTimeToTwoSecondUnits16(TDateTime span);
std::uint32_t DateTimeToTwoSecondUnits32(TDateTime span);

std::uint16_t DateTimeToNegatedSeconds16(TDateTime span);
std::uint32_t DateTimeToNegatedSeconds32(TDateTime span);
std::uint32_t DateTimeToByteNegatedTwoSecondUnits32(TDateTime span);

}  // namespace kvw
