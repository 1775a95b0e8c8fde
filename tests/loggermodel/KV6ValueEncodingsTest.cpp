/*
 * Checks the conversions between the logger's packed integer fields and real values: hundredths,
 * Kelvin hundredths, 24-bit and 40-bit fields, half units, quarter-hour offsets, seconds since
 * 2000 or 1980 and version numbers. The decoders are fed raw bytes or integers, and the encoders
 * are pushed past both ends of their range and given NaN to pin where they clamp. The 24-bit
 * encoders run through Stored, which hands back the three bytes they wrote.
 */
#include "foundation/DateTimeValue.h"
#include "loggermodel/KV6ValueEncodings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace kvw {
namespace {

using Bytes3 = std::array<std::uint8_t, 3>;

Bytes3 Stored(void (*put)(double, TField3), double value)
{
    // The 0xAA fill makes a byte that the encoder leaves unwritten show up in the comparison.
    Bytes3 field{0xAA, 0xAA, 0xAA};
    put(value, field);
    return field;
}

TEST(ValueEncodings, Hundredths16ClampAtTheField)
{
    struct Case { double value; std::int16_t stored; };
    // 327.671 gives 32767.1 and rounds into range, while 400.0 clamps. Ties go to the even number:
    // 0.015 is 1.5 and becomes 2, 0.025 is 2.5 and also becomes 2. NaN is stored as the lowest
    // value.
    const Case cases[] = {
        {400.0, 0x7FFF},  {327.67, 32767},  {327.671, 32767}, {-327.68, -32768}, {-327.69, -32768},
        {-400.0, -32768}, {21.5, 2150},     {-0.005, 0},      {0.015, 2},        {0.025, 2},
        {std::nan(""), -32768},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealToInt16Hundredths(c.value), c.stored) << c.value;
    EXPECT_DOUBLE_EQ(Int16HundredthsToReal(-32768), -327.68);
    EXPECT_DOUBLE_EQ(SmallIntHundredthsToReal(2150), 21.5);
    EXPECT_DOUBLE_EQ(Int32HundredthsToReal(-2000000000), -20000000.0);
}

TEST(ValueEncodings, KelvinHundredthsBelowFreezingStaySigned)
{
    struct Case { std::uint32_t kelvin; double celsius; };
    // The subtraction of 27315 has to be signed: 27314 must give -0.01, where unsigned arithmetic
    // would wrap to a huge number.
    const Case cases[] = {{27315, 0.0}, {29465, 21.5}, {25315, -20.0}, {0, -273.15}, {27314, -0.01}};
    for (const Case& c : cases) {
        EXPECT_NEAR(KelvinHundredthsToCelsiusExact(c.kelvin), c.celsius, 1e-12) << c.kelvin;
        EXPECT_NEAR(KelvinHundredthsToCelsius(c.kelvin), c.celsius, 1e-9) << c.kelvin;
    }
    EXPECT_DOUBLE_EQ(KelvinHundredthsToCelsiusExact(0xFFFFFFFFu), (4294967295.0 - 27315) / 100);
}

TEST(ValueEncodings, TwentyFourAndFortyBitFields)
{
    // The lowest byte comes first, so 56 34 12 reads as 0x123456. In the signed readers bit 23 is
    // the sign, which makes 00 00 80 the minimum, -0x800000.
    const Bytes3 positive{0x56, 0x34, 0x12};
    const Bytes3 negative{0x00, 0x00, 0x80};
    const Bytes3 minusOne{0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Unsigned24Of(positive), 0x123456u);
    EXPECT_EQ(Unsigned24OfEx(minusOne), 0xFFFFFFu);
    EXPECT_EQ(Signed24Of(positive), 0x123456);
    EXPECT_EQ(Signed24Of(negative), -0x800000);
    EXPECT_EQ(Signed24Of(minusOne), -1);
    EXPECT_DOUBLE_EQ(Unsigned24ToReal(minusOne), 16777215.0);
    EXPECT_DOUBLE_EQ(Unsigned24HundredthsToReal(minusOne), 167772.15);
    EXPECT_DOUBLE_EQ(Signed24HundredthsToReal(minusOne), -0.01);

    const Bytes3 kelvin{0x19, 0x73, 0x00};  // 29465 = 21.50 degC
    EXPECT_NEAR(Kelvin24ToCelsius(kelvin), 21.5, 1e-9);
    EXPECT_NEAR(Signed24KelvinToCelsius(kelvin), 21.5, 1e-12);
    // Read as signed, FF FF FF is -1, and (-1 - 27315) / 100 = -273.16.
    EXPECT_NEAR(Signed24KelvinToCelsius(minusOne), -273.16, 1e-12);

    // The fifth byte is the highest one, so the result needs more than 32 bits.
    const std::array<std::uint8_t, 5> forty{0x01, 0x02, 0x03, 0x04, 0xFF};
    EXPECT_EQ(Unsigned40Of(forty), 0xFF04030201ull);
}

TEST(ValueEncodings, TwentyFourBitEncodersClamp)
{
    struct Case { void (*put)(double, TField3); double value; Bytes3 stored; };
    // 21.5 + 273.15 = 294.65 is stored as 29465 = 0x7319, lowest byte first. Results below 0 and
    // NaN become 0, and those above 0xFFFFFF stay at 0xFFFFFF.
    const Case cases[] = {
        {PutCelsiusAsKelvin24, 21.5, {0x19, 0x73, 0x00}},
        {PutCelsiusAsKelvin24, -273.15, {0x00, 0x00, 0x00}},
        {PutCelsiusAsKelvin24, -300.0, {0x00, 0x00, 0x00}},
        {PutCelsiusAsKelvin24, 167772.16 - 273.15 - 0.01, {0xFF, 0xFF, 0xFF}},
        {PutCelsiusAsKelvin24, 1e9, {0xFF, 0xFF, 0xFF}},
        {PutCelsiusAsKelvin24, std::nan(""), {0x00, 0x00, 0x00}},
        {PutHundredths24, 1.5, {0x96, 0x00, 0x00}},
        {PutHundredths24, 167772.14, {0xFE, 0xFF, 0xFF}},
        {PutHundredths24, 167772.16, {0xFF, 0xFF, 0xFF}},
        {PutHundredths24, -5.0, {0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stored(c.put, c.value), c.stored) << c.value;

    Bytes3 field{};
    PutUnsigned24Clamped(0xFFFFFE, field);
    EXPECT_EQ(field, (Bytes3{0xFE, 0xFF, 0xFF}));
    PutUnsigned24Clamped(0x12345678, field);
    EXPECT_EQ(field, (Bytes3{0xFF, 0xFF, 0xFF}));
}

TEST(ValueEncodings, HalfUnitsAndQuarterHourOffsets)
{
    // The value is doubled and then rounded, ties to even: 0.25 gives 0.5 and stores 0, 0.75 gives
    // 1.5 and stores 2.
    const std::pair<double, int> halves[] = {{-1.0, 0},    {0.0, 0},     {0.25, 0},   {0.75, 2},
                                             {63.5, 127},  {127.5, 255}, {127.6, 255}, {std::nan(""), 0}};
    for (const auto& [value, stored] : halves)
        EXPECT_EQ(RealToHalfUnitsByte(value), stored) << value;
    EXPECT_DOUBLE_EQ(HalfUnitsByteToReal(255), 127.5);

    // A day has 96 quarter hours, so 5.5 hours is 22. The result is held between -48 (-12 hours)
    // and 56 (+14 hours), which is why a whole day gives 56 and not 96.
    const std::pair<double, int> offsets[] = {
        {1.0, 56},          {-1.0, -48},         {14.0 / 24, 56},       {-12.0 / 24, -48}, {5.5 / 24, 22},
        {-3.75 / 24, -15},  {0.0, 0},            {-22.0 / 24, -48},     {std::nan(""), 0}};
    for (const auto& [days, stored] : offsets)
        EXPECT_EQ(DaysToQuarterHours(days), stored) << days * 24;
    EXPECT_DOUBLE_EQ(QuarterHoursToDays(22), 5.5 / 24);
    EXPECT_DOUBLE_EQ(QuarterHoursToDays(-48), -0.5);
}

TEST(ValueEncodings, SecondsSince2000And1980)
{
    EXPECT_DOUBLE_EQ(Seconds2000ToDateTime(0), EncodeDate(2000, 1, 1));
    EXPECT_DOUBLE_EQ(Seconds2000ToDateTime(86400 + 3600), EncodeDate(2000, 1, 2) + 1.0 / 24);
    EXPECT_DOUBLE_EQ(Seconds1980ToDateTime(0), EncodeDate(1980, 1, 1));
    EXPECT_EQ(DateTimeToSeconds2000(EncodeDate(2000, 1, 2)), 86400u);
    EXPECT_EQ(DateTimeToSeconds2000(EncodeDate(1999, 12, 31)), 0u);
    // 200 years are about 6.3e9 seconds, more than 32 bits hold, so the result stops at the
    // maximum. Dates before 2000 stop at 0.
    EXPECT_EQ(DateTimeToSeconds2000(EncodeDate(2200, 1, 1)), 0xFFFFFFFFu);
    const TDateTime instant = EncodeDateTime(2024, 2, 29, 13, 45, 7, 0);
    EXPECT_NEAR(Seconds2000ToDateTime(DateTimeToSeconds2000(instant)), instant, 1e-9);
}

TEST(ValueEncodings, FirmwareVersionAndJovLoggerType)
{
    // The last two decimal digits are the minor number: 312 is 3 and 12, 65535 is 655 and 35.
    EXPECT_EQ(SplitFirmwareVersion(312), (TVersionNumber{3, 12, 0, 0}));
    EXPECT_EQ(SplitFirmwareVersion(7), (TVersionNumber{0, 7, 0, 0}));
    EXPECT_EQ(SplitFirmwareVersion(65535), (TVersionNumber{655, 35, 0, 0}));
    EXPECT_EQ(ClampJovLoggerType(4), 4);
    EXPECT_EQ(ClampJovLoggerType(5), 4);
    EXPECT_EQ(ClampJovLoggerType(255), 4);
}

}  // namespace
}  // namespace kvw
