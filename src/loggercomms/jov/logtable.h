#pragma once

// The Jov difference table: a sample byte b below 80h adds entry b to the previous count, a byte
// above 80h subtracts entry b - 80h; 80h itself is a marker. Logarithmic steps from 1 to 1137.

#include <array>
#include <cstdint>

namespace kvw {

inline constexpr int kLogEncodingTableSize = 128;
using TLogEncodingTable = std::array<std::uint16_t, kLogEncodingTableSize>;

TLogEncodingTable BuildLogEncodingTable();
const TLogEncodingTable& LogEncodingTable(); // built once on first use

inline constexpr std::uint8_t kJovMarkerByte = 0x80;
// The signed difference a sample byte stands for; 0 for the marker byte.
int JovDifferenceOfByte(std::uint8_t value);

} // namespace kvw
