#pragma once

#include <cstddef>
#include <cstdint>

namespace kvw {

// Reflected CRC-32 register (polynomial EDB88320h) without the final inversion: callers compare
// or add the register as it stands. "123456789" from FFFFFFFFh ends as 340BC6D9h.

// The table is a compile-time constant; kept for callers that prepare it at start-up.
void BuildCRC32Table();

void CRC32Init(std::uint32_t& crc);

// Any length is taken: the 16-bit count of older callers was only a limit of theirs.
void CRC32Update(std::uint32_t& crc, const void* buffer, std::size_t length);

} // namespace kvw
