#include "foundation/CRC32.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace kvw {
namespace {

TEST(CRC32, RegisterEndsWithoutFinalInversion)
{
    struct Case
    {
        std::string data;
        std::uint32_t expected;
    } const cases[] = {
        {"123456789", 0x340BC6D9u}, // the complement of the standard check value CBF43926h
        {"", 0xFFFFFFFFu},          // no bytes leave the register unchanged
        {std::string(1, '\0'), 0x2DFD1072u},
    };
    BuildCRC32Table();
    for (const auto& c : cases) {
        std::uint32_t crc = 0;
        CRC32Init(crc);
        CRC32Update(crc, c.data.data(), c.data.size());
        EXPECT_EQ(crc, c.expected) << c.data;
    }
}

TEST(CRC32, AgreesWithZlibOverPiecesBeyondSixteenBits)
{
    std::vector<std::uint8_t> data(200000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7919u >> 3);
    std::uint32_t crc = 0;
    CRC32Init(crc);
    CRC32Update(crc, data.data(), 70000); // more than one 16-bit count in one call
    CRC32Update(crc, data.data() + 70000, data.size() - 70000);
    const uLong reference = crc32(0L, data.data(), static_cast<uInt>(data.size()));
    EXPECT_EQ(crc, static_cast<std::uint32_t>(~reference));
}

} // namespace
} // namespace kvw
