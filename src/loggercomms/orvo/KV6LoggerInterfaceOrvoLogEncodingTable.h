#pragma once

// The Orvo sample stream codes a change of a channel's count per byte:
// 00h no change, 01h..7Eh +step, 81h..FEh -step, 7Fh end (not wrapped), 80h marker or start flag,
// FFh end (wrapped). Steps grow by one up to 39, then by about 4 % each.

#include <array>
#include <cstdint>

namespace kvw {

inline constexpr std::uint8_t kOrvoLogEnd = 0x7F;
inline constexpr std::uint8_t kOrvoLogMarker = 0x80;
inline constexpr std::uint8_t kOrvoLogEndOverwritten = 0xFF;

extern const std::array<int, 127> OrvoLogEncodingTable;

// The signed change a byte stands for; the three control codes give 0.
int DecodeOrvoLogByte(std::uint8_t value);

}  // namespace kvw
