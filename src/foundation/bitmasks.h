#pragma once

#include <array>
#include <cstdint>

namespace kvw {

// Masks by bit number 0..7 and the set-bit counts of the sixteen nibbles.
inline constexpr std::array<std::uint8_t, 8> kBitMasks{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
inline constexpr std::array<std::uint8_t, 16> kNibbleBitCounts{0, 1, 1, 2, 1, 2, 2, 3,
                                                               1, 2, 2, 3, 2, 3, 3, 4};

// Number of set bits (0..8).
int BitCount8(std::uint8_t b);

// True when bit n of b is set. A bit number above 7 is a caller's fault: it raises std::out_of_range
// rather than reading past the mask table.
bool TestBitOfByte(int n, std::uint8_t b);

} // namespace kvw
