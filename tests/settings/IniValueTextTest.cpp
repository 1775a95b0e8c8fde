/*
 * Checks the conversion between numbers and the text stored for them: integers and floats are
 * parsed, and floats are formatted and parsed again. Text that is not wholly a number must give
 * nullopt instead of a partial value.
 */
#include "settings/IniValueText.h"

#include "support/QStringPrinter.h"
#include "support/ScopedLocale.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(IniValueText, IntegersReadInDecimalAndHexadecimal)
{
    struct Case
    {
        const char* text;
        std::optional<qint64> expected;
    };
    // The sign stands before the hexadecimal prefix, so "-$10" is -16. The value 4294967296 is 2
    // to the 32nd and must not be cut to 32 bits, while twenty nines exceed 64 bits and are
    // refused.
    const Case cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+3", 3},
        {"$1F", 31},
        {"0x1f", 31},
        {"-$10", -16},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"$", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"4294967296", 4294967296LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIniInteger(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(IniValueText, FloatsReadWithPointOrComma)
{
    struct Case
    {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"83.14472", 83.14472}, {"83,14472", 83.14472}, {"-20", -20.0},         {"1E-5", 1e-5},
        {"2,5E3", 2500.0},      {" 7.22 ", 7.22},       {"", std::nullopt},     {"1,234.5", std::nullopt},
        {"nan", std::nullopt},  {"inf", std::nullopt},  {"12 C", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIniFloat(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(IniValueText, FloatsWrittenInGeneralFormWithPointWhateverTheLocale)
{
    // German writes a decimal comma, so formatting by locale would give "83,14472".
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    struct Case
    {
        double value;
        const char* expected;
    };
    // Fifteen significant digits are kept, which turns 0.30000000000000004 into "0.3".
    const Case cases[] = {
        {150.0 / 86400.0, "0.00173611111111111"},
        {83.14472, "83.14472"},
        {-40.0, "-40"},
        {0.5, "0.5"},
        {0.0, "0"},
        {36526.0, "36526"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {1.5e-7, "1.5E-7"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {0.1 + 0.2, "0.3"},
        {std::nan(""), "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatIniFloat(c.value), QString::fromLatin1(c.expected)) << c.expected;
        if (std::isfinite(c.value)) {
            // The tolerance is relative, since digits beyond the fifteenth are lost. NaN is
            // skipped because it is stored as "0".
            EXPECT_NEAR(*ParseIniFloat(FormatIniFloat(c.value)), c.value, std::fabs(c.value) * 1e-14);
        }
    }
}

} // namespace
} // namespace kvw
