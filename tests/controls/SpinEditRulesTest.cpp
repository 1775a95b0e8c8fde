/*
 * Tests the number rules behind the spin edits as plain values and strings, without a widget or an
 * event loop. Text is read into a number, the number is stepped, limited and snapped, and the
 * result is formatted again; SteppedText covers that whole path and the other tests take its
 * parts. The decimal separator is passed in as an argument, so no locale has to be set. ExitText
 * returns nothing when the typed text may stand.
 */
#include "controls/SpinEditRules.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Passing 0 for both min and max means no limits, as the cases with 1000 and -5 show.
TFSpinEditRules Rules(float min, float max, float increment, bool detent)
{
    TFSpinEditRules rules;
    rules.MinValue = min;
    rules.MaxValue = max;
    rules.Increment = increment;
    rules.Detent = detent;
    return rules;
}

// In the first case 98.95 + 0.2 is 99.15, which is limited to 99; that is 495 increments, so
// snapping leaves it alone. In the third, 1.8 is 3.6 increments of 0.5 and ends on 4 of them,
// 2.00. Snapping needs both Detent and an increment other than 0.
TEST(FSpinEditRules, StepsLimitAndSnapToTheIncrement)
{
    const struct
    {
        TFSpinEditRules rules;
        const char* text;
        bool up;
        const char* stepped;
    } cases[] = {
        {Rules(0, 99, 0.2F, true), "98.95", true, "99.00"},   // limited, then snapped
        {Rules(0, 99, 0.2F, true), "0.1", false, "0.00"},     // 0.1 - 0.2 limited to 0
        {Rules(0, 0, 0.5F, true), "1.3", true, "2.00"},       // 1.8 snaps up
        {Rules(0, 0, 0.5F, true), "-1.3", false, "-2.00"},    // -1.8 snaps away from zero
        {Rules(0, 0, 1.0F, false), "1000", true, "1001.00"},  // no limits
        {Rules(0, 0, 1.0F, false), "-5", false, "-6.00"},
        {Rules(0, 0, 0.0F, true), "3", true, "3.00"},         // no increment: nothing to snap to
        {Rules(10, 20, 1.0F, false), "abc", true, "11.00"},   // no number reads as the minimum
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rules.SteppedText(QString::fromLatin1(c.text), c.up, u'.'), QString::fromLatin1(c.stepped))
            << c.text;
}

TEST(FSpinEditRules, TextHasSevenSignificantDigitsAndTheLocaleSeparator)
{
    TFSpinEditRules rules;
    // Seven significant digits of 123456.789 are 123456.8, and the second decimal is then filled
    // with a zero.
    EXPECT_EQ(rules.ValueText(123456.789F, u'.'), QStringLiteral("123456.80"));
    EXPECT_EQ(rules.ValueText(0.125F, u'.'), QStringLiteral("0.13")); // halves away from zero
    EXPECT_EQ(rules.ValueText(0.005F, u'.'), QStringLiteral("0.00")); // a float just below 0.005
    // The value rounds to zero and must not keep its minus sign as "-0.00".
    EXPECT_EQ(rules.ValueText(-0.001F, u'.'), QStringLiteral("0.00"));
    EXPECT_EQ(rules.ValueText(1.5F, u','), QStringLiteral("1,50"));
    // Eleven digits before the point are more than the seven that count, so the exponent form is
    // used.
    EXPECT_EQ(rules.ValueText(1.5e10F, u'.'), QStringLiteral("1.5E+10"));
    rules.Precision = 0;
    EXPECT_EQ(rules.ValueText(2.5F, u'.'), QStringLiteral("3"));

    float value = 0;
    EXPECT_TRUE(rules.ReadNumber(QStringLiteral(" 1,25 "), u',', value));
    EXPECT_FLOAT_EQ(value, 1.25F);
    EXPECT_TRUE(rules.ReadNumber(QStringLiteral("1.25"), u',', value)); // never a group separator
    EXPECT_FLOAT_EQ(value, 1.25F);
    // A point and a comma both read as the decimal mark, so a text with two marks is no number.
    EXPECT_FALSE(rules.ReadNumber(QStringLiteral("1.2,5"), u',', value));
    EXPECT_FALSE(rules.ReadNumber(QStringLiteral("1.000.000"), u',', value));
    EXPECT_TRUE(rules.ReadNumber(QStringLiteral("1,25"), u'.', value));
    EXPECT_FLOAT_EQ(value, 1.25F);
    // Beyond the largest float, about 3.4e38, so it is refused instead of becoming infinite.
    EXPECT_FALSE(rules.ReadNumber(QStringLiteral("1e39"), u'.', value));
    EXPECT_FALSE(rules.ReadNumber(QString(), u'.', value));
}

// Text that is no number reads as the minimum, so with limits "abc" is corrected to -10.00.
// Without limits there is no minimum to fall back on and even "abc" is left alone.
TEST(FSpinEditRules, LeavingCorrectsOnlyWhatTheLimitsRefuse)
{
    const TFSpinEditRules limited = Rules(-10, 99, 1, false);
    const TFSpinEditRules unlimited = Rules(0, 0, 1, false);
    EXPECT_EQ(limited.ExitText(QStringLiteral("150"), u'.'), QStringLiteral("99.00"));
    EXPECT_EQ(limited.ExitText(QStringLiteral("-20"), u'.'), QStringLiteral("-10.00"));
    EXPECT_EQ(limited.ExitText(QStringLiteral("abc"), u'.'), QStringLiteral("-10.00"));
    EXPECT_EQ(limited.ExitText(QStringLiteral("50"), u'.'), std::nullopt);
    EXPECT_EQ(unlimited.ExitText(QStringLiteral("abc"), u'.'), std::nullopt);
    EXPECT_EQ(unlimited.ExitText(QStringLiteral("-1e6"), u'.'), std::nullopt);
}

TEST(HexSpinEditRules, ReadsWritesAndStepsWithinThirtyTwoBits)
{
    THexSpinEditRules rules;
    EXPECT_EQ(rules.ReadValue(QStringLiteral("ffff")), 65535U);
    // 65535 + 1 is 0x10000. Four digits are the least that is written, not the most, so the fifth
    // appears.
    EXPECT_EQ(rules.ValueText(rules.SteppedValue(65535, true)), QStringLiteral("10000"));
    EXPECT_EQ(rules.ValueText(0x1A), QStringLiteral("001A"));
    EXPECT_EQ(rules.ReadValue(QStringLiteral("123456789")), 0U); // past 32 bits
    EXPECT_EQ(rules.ReadValue(QStringLiteral("-1")), 0U);
    EXPECT_EQ(rules.SteppedValue(0xFFFFFFFFU, true), 0xFFFFFFFFU); // stops, never wraps
    rules.Increment = 2;
    // 1 - 2 would wrap round in unsigned arithmetic; the step stops at 0 instead.
    EXPECT_EQ(rules.SteppedValue(1, false), 0U);
    EXPECT_EQ(rules.SteppedValue(0, false), 0U);
    EXPECT_EQ(rules.SteppedValue(5, false), 3U);

    rules.MinValue = 0x10;
    rules.MaxValue = 0x20;
    EXPECT_EQ(rules.ValueText(0x30), QStringLiteral("0020"));
    EXPECT_EQ(rules.ExitText(QStringLiteral("zz")), QStringLiteral("0010"));
    // Read as hex, 18 is 24, which lies between 0x10 and 0x20 and so needs no correction.
    EXPECT_EQ(rules.ExitText(QStringLiteral("18")), std::nullopt);
}

// The field accepted says whether the edit's own rules take the character. Code 8 passes an
// enabled editor without that and is refused by a disabled one, while 3 passes both. 13 is refused
// even though it is a control character.
TEST(SpinEditChars, ControlCharactersPassAndTheDisabledEditorRefusesTyping)
{
    const struct
    {
        char16_t c;
        bool accepted;
        bool enabled;
        bool valid;
    } cases[] = {
        {u'5', true, true, true},   {u'x', false, true, false}, {13, false, true, false}, // carriage return
        {8, false, true, true},     {3, false, true, true},     {u'5', true, false, false},
        {8, false, false, false},   {3, false, false, true},    {u' ', false, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidSpinEditChar(QChar(c.c), c.accepted, c.enabled), c.valid) << int(c.c) << c.enabled;
}

} // namespace
} // namespace kvw
