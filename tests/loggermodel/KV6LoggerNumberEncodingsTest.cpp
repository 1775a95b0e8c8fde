/*
 * Checks how time spans, held as fractions of a day, become counts of seconds or two-second units
 * and back. Some stored forms are negated, either as a whole number and then byte by byte, or byte
 * by byte only, and each reader must undo exactly what its writer did. Expected stored values are
 * literals, and loops then confirm that writing and reading return the same second.
 */
#include "loggermodel/KV6LoggerNumberEncodings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvw {
namespace {

constexpr double kSecond = 1.0 / 86400.0;

TEST(NumberEncodings, ByteAssembly)
{
    // The low byte comes first in the arguments, and also in the buffer below.
    EXPECT_EQ(BytesToWord(0x34, 0x12), 0x1234);
    EXPECT_EQ(BytesToLongWord(0x78, 0x56, 0x34, 0x12), 0x12345678u);
    EXPECT_EQ(BytesToLongWord(0xFF, 0xFF, 0xFF, 0xFF), 0xFFFFFFFFu);
    const std::array<std::uint8_t, 2> word{0xCD, 0xAB};
    EXPECT_EQ(WordFromBuffer(word), 0xABCD);
}

TEST(NumberEncodings, PerByteNegationHasNoCarry)
{
    // Each byte is negated modulo 256 on its own: 0102h gives FFFEh, while ordinary negation would
    // borrow across bytes and give FEFEh. Bytes 00h and 80h are their own negation.
    const std::pair<std::uint16_t, std::uint16_t> words[] = {
        {0x0102, 0xFFFE}, {0x0000, 0x0000}, {0x0100, 0xFF00}, {0x8080, 0x8080}, {0xFFFF, 0x0101}};
    for (const auto& [in, out] : words)
        EXPECT_EQ(NegateBytes16(in), out) << in;
    const std::pair<std::uint32_t, std::uint32_t> longs[] = {
        {0x00000001, 0x000000FF}, {0x80000000, 0x80000000}, {0x01020304, 0xFFFEFDFC}, {0, 0}};
    for (const auto& [in, out] : longs) {
        EXPECT_EQ(NegateBytes32(in), out) << in;
        // Applying it twice restores the input, so one function serves for writing and reading.
        EXPECT_EQ(NegateBytes32(NegateBytes32(in)), in);
        EXPECT_EQ(NegateBytesOfSeconds32(in), out);
        EXPECT_EQ(NegateBytesOfTwoSecondUnits32(in), out);
    }
}

TEST(NumberEncodings, SpansToCountsClampAndRoundHalvesToEven)
{
    struct Case { double span; std::uint32_t s16, s32, u16, u32; };
    // Negative spans and NaN give 0, and spans too long for a field give its maximum. The long
    // fifth-last digit run is 4294967295 seconds, or 2147483647.5 units, which rounds to the even
    // 2147483648.
    const Case cases[] = {
        {-0.5, 0, 0, 0, 0},
        {0.0, 0, 0, 0, 0},
        {1 * kSecond, 1, 1, 0, 0},          // one second is half a 2-second unit: to the even 0
        {3 * kSecond, 3, 3, 2, 2},          // 1.5 units: to the even 2
        {5 * kSecond, 5, 5, 2, 2},          // 2.5 units: to the even 2
        {65535 * kSecond, 65535, 65535, 32768, 32768},
        {1.0, 65535, 86400, 43200, 43200},  // one day overflows the 16-bit seconds
        {2.0, 65535, 172800, 65535, 86400},
        {49710.269618055555554, 65535, 4294967295u, 65535, 2147483648u},
        {1e9, 65535, 4294967295u, 65535, 4294967295u},
        {std::nan(""), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTimeToSeconds16(c.span), c.s16) << c.span;
        EXPECT_EQ(DateTimeToSeconds32(c.span), c.s32) << c.span;
        EXPECT_EQ(DateTimeToTwoSecondUnits16(c.span), c.u16) << c.span;
        EXPECT_EQ(DateTimeToTwoSecondUnits32(c.span), c.u32) << c.span;
    }
}

TEST(NumberEncodings, CountsToSpans)
{
    EXPECT_DOUBLE_EQ(Seconds16ToDateTime(65535), 65535 * kSecond);
    EXPECT_DOUBLE_EQ(SecondsToDateTime(4294967295u), 4294967295.0 * kSecond);
    EXPECT_DOUBLE_EQ(SignedSecondsToDateTime(-86400), -1.0);
    EXPECT_DOUBLE_EQ(TwoSecondUnits16ToDateTime(43200), 1.0);
    // Doubling this count in 32 bits would overflow, so the arithmetic has to be done in floating
    // point.
    EXPECT_DOUBLE_EQ(TwoSecondUnits32ToDateTime(4294967295u), 4294967295.0 * 2 * kSecond);
}

TEST(NumberEncodings, NegatedFormsStoreAndReadBack)
{
    // Stored forms worked out by hand: -1 = FFFFh, per byte 0101h; -256 = FF00h, per byte 0100h.
    EXPECT_EQ(DateTimeToNegatedSeconds16(1 * kSecond), 0x0101);
    EXPECT_EQ(DateTimeToNegatedSeconds16(256 * kSecond), 0x0100);
    EXPECT_EQ(DateTimeToNegatedSeconds16(0.0), 0x0000);
    EXPECT_EQ(DateTimeToNegatedSeconds16(-1.0), 0x0000);
    EXPECT_EQ(DateTimeToNegatedSeconds16(1.0), 0x00FF);  // clamped to 65535 s: -65535 is 0001h
    EXPECT_EQ(DateTimeToNegatedSeconds32(1e9), 0x000000FFu);  // clamped to FFFFFFFFh s
    EXPECT_EQ(DateTimeToNegatedSeconds32(1 * kSecond), 0x01010101u);
    // Only the per-byte step applies here: 4 seconds are 2 units, and 02h becomes FEh while the
    // zero bytes stay zero.
    EXPECT_EQ(DateTimeToByteNegatedTwoSecondUnits32(4 * kSecond), 0x000000FEu);

    // All 65536 values are tried. Rounding absorbs the tiny error of the day fraction, and ASSERT
    // stops at the first failure.
    for (std::uint32_t seconds = 0; seconds <= 65535; ++seconds) {
        const std::uint16_t stored = DateTimeToNegatedSeconds16(seconds * kSecond);
        ASSERT_EQ(std::lround(NegatedSeconds16ToDateTime(stored) * 86400), long(seconds));
    }
    // The counter needs 64 bits, since a 32-bit one would wrap and never pass the limit. The
    // stride keeps the loop to some 9400 samples.
    for (std::uint64_t seconds = 0; seconds <= 4294967295u; seconds += 65521 * 7) {
        const std::uint32_t stored = DateTimeToNegatedSeconds32(seconds * kSecond);
        ASSERT_EQ(std::llround(NegatedSeconds32ToDateTime(stored) * 86400), (long long)seconds);
    }
    // The stride does not land on the largest count, so it is checked separately.
    const std::uint32_t last = DateTimeToNegatedSeconds32(4294967295.0 * kSecond);
    EXPECT_EQ(std::llround(NegatedSeconds32ToDateTime(last) * 86400), 4294967295LL);

    // A span that can be negative: -10 s is stored as the per-byte negation of +10.
    EXPECT_DOUBLE_EQ(SignedNegatedSeconds32ToDateTime(NegateBytes32(10)), -10 * kSecond);
    // FFFFFFF6h is -10 as a signed number; the reader undoes the byte step, reads -10 and negates
    // it to +10.
    EXPECT_DOUBLE_EQ(SignedNegatedSeconds32ToDateTime(NegateBytes32(0xFFFFFFF6u)), 10 * kSecond);
    EXPECT_DOUBLE_EQ(ByteNegatedSeconds32ToDateTime(0x000000FF), 1 * kSecond);
    EXPECT_DOUBLE_EQ(ByteNegatedTwoSecondUnits32ToDateTime(DateTimeToByteNegatedTwoSecondUnits32(1.0)), 1.0);
}

}  // namespace
}  // namespace kvw
