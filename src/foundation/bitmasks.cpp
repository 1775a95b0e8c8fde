/*
 * Answers questions about the bits of one byte by table lookup.
 */
#include "foundation/bitmasks.h"

#include <stdexcept>
#include <string>

namespace kvw {

int BitCount8(std::uint8_t b)
{
    // For 0xB5 the nibbles 5 and 11 give 2 + 3 = 5.
    return kNibbleBitCounts[b & 0x0F] + kNibbleBitCounts[b >> 4];
}

bool TestBitOfByte(int n, std::uint8_t b)
{
    if (n < 0 || n > 7)
        throw std::out_of_range("bit number " + std::to_string(n) + " outside 0..7");
    return (b & kBitMasks[static_cast<std::size_t>(n)]) != 0;
}

} // namespace kvw
