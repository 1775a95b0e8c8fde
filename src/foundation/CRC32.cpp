/*
 * Computes a table-driven CRC-32, one byte a step. The register belongs to the caller and nothing
 * else is kept between calls, so CRC32Init comes first and data may then be passed to CRC32Update
 * in pieces, in order, with the same result as in one call.
 */
#include "foundation/CRC32.h"

#include <array>

namespace kvw {

namespace {

constexpr std::uint32_t Polynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t value = n;
        // Each entry is the effect of shifting one byte out bit by bit.
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) ? (value >> 1) ^ Polynomial : value >> 1;
        table[n] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();

} // namespace

void BuildCRC32Table()
{
    // The table is a compile-time constant; nothing is left to build.
}

void CRC32Init(std::uint32_t& crc)
{
    crc = 0xFFFFFFFFu;
}

void CRC32Update(std::uint32_t& crc, const void* buffer, std::size_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ Table[(crc ^ bytes[i]) & 0xFFu];
}

} // namespace kvw
