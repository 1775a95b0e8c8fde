/*
 * Checks the texts shown for logger serial numbers, from packed 32-bit values with a letter prefix
 * and from plain numbers, and the start values of the serial interface holder. The two text tests
 * run tables of value and expected text.
 */
#include "loggermodel/KV6SerialNumbers.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(SerialNumbers, PrintedFormWithOneOrTwoLetterPrefix)
{
    // 0x60001234 carries 0x1234 = 4660, padded to seven digits after one letter. Two letters leave
    // six digits, so 0x5FFFFFFF stops at 999999 where 0x0FFFFFFF stops at 9999999.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x60001234, "R0004660"}, {0x4700002A, "DT000042"}, {0x5F0F423F, "LC999999"}, {0x5FFFFFFF, "LC999999"},
        {0x00000000, "?0000000"}, {0x0FFFFFFF, "?9999999"}, {0x1098967F, "?9999999"}, {0x40000001, "D0000001"},
        {0x51000000, "L?000000"}, {0xF0000007, "C0000007"}, {0xE5F5E0FF, "X9999999"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(LoggerSerialNumberText(value), QLatin1String(text)) << std::hex << value;
}

TEST(SerialNumbers, PlainFormAndItsWords)
{
    // 99999998 is the last value printed as digits.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {12345, "00012345"},       {1, "00000001"},         {99999998, "99999998"},
        {99999999, "invalid"},     {100000000, "invalid"},  {0, "blank"},
        {0xFFFFFFFF, "uninitialised"}, {0xFFFFFFFE, "not programmed"}, {0xFFFFFFFD, "invalid"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(SerialNumberText(value), QLatin1String(text)) << value;
}

TEST(SerialNumbers, SerialInterfaceHolderKeepsItsTimeouts)
{
    TKelvanorixSerialInterface holder;
    EXPECT_EQ(holder.FirstTimeout(), 700);
    EXPECT_EQ(holder.SecondTimeout(), 400);
    EXPECT_EQ(holder.SerialInterface(), nullptr);
}

}  // namespace
}  // namespace kvw
