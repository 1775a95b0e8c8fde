/*
 * Pins down the text that printf-like format strings produce. Two tables drive the work: one pairs
 * formats and arguments with exact results, the other lists faults that SafeFormatFS reports as
 * text and FormatChecked throws. Further tests cover separators taken from settings or from the
 * default locale, random format strings that must not raise, and float texts compared with a
 * Python script. Most calls pass invariant settings explicitly, so the machine's locale does not
 * affect them.
 */
#include "foundation/FormattingUtilities.h"

#include "foundation/Rounding.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>

namespace kvw {
namespace {

// Starts from the invariant settings and changes only separators, so 1234.5 under %n reads
// 1.234,50 instead of 1,234.50.
TFormatSettings GermanSettings()
{
    TFormatSettings s = InvariantFormatSettings();
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'.';
    return s;
}

// One row: a UTF-8 format, its arguments and the exact text. An explicit index also moves the
// position the next plain directive reads from, so "%1:s %0:s %s" with a and b gives "b a b". The
// argument's own width decides the hexadecimal digits of a negative number: -1 gives eight F
// digits as an int and sixteen as a 64-bit integer.
struct FormatCase
{
    const char* format;
    FormatArgs args;
    const char* expected;
};

class SafeFormatTable : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(SafeFormatTable, GivesTheExpectedText)
{
    const FormatCase& c = GetParam();
    // Ties round away from zero in the text (0.125 gives 0.13, -2.5 gives -3), and a result that
    // rounds to zero loses its sign, so -0.001 gives 0.00.
    EXPECT_EQ(SafeFormatFS(QString::fromUtf8(c.format), c.args, InvariantFormatSettings()).toStdString(),
              c.expected)
        << c.format;
}

// Only the numeric value is formatted; nothing here reads through the address.
const void* const kPointer = reinterpret_cast<const void*>(std::uintptr_t{0xBEEF});

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Directives, SafeFormatTable,
    ::testing::Values(
        FormatCase{"%%", {}, "%"},
        FormatCase{"100%% of %d", {7}, "100% of 7"},
        FormatCase{"%s/%s: %d", {"a", QStringLiteral("b"), 3}, "a/b: 3"},
        FormatCase{"[%5d|%-5d|%.3d]", {42, 42, -5}, "[   42|42   |-005]"},
        FormatCase{"%d", {std::int64_t{-9000000000}}, "-9000000000"},
        FormatCase{"%d", {4000000000u}, "4000000000"},
        FormatCase{"%u", {-1}, "4294967295"},
        FormatCase{"%x %2.2x %X", {255, 10, -1}, "FF 0A FFFFFFFF"},
        FormatCase{"%x", {std::int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
        FormatCase{"%8.8p", {kPointer}, "0000BEEF"},
        FormatCase{"%f", {3.14159}, "3.14"},
        FormatCase{"%.2f", {0.125}, "0.13"},
        FormatCase{"%.1f", {20.25}, "20.3"},
        FormatCase{"%.0f", {2.5}, "3"},
        FormatCase{"%.0f", {-2.5}, "-3"},
        FormatCase{"%.2f", {-0.001}, "0.00"},
        FormatCase{"%.1f", {9.96}, "10.0"},
        FormatCase{"%8.3f|%-8.1f|", {-1.25, 0.05}, "  -1.250|0.1     |"},
        FormatCase{"%n", {1234567.891}, "1,234,567.89"},
        FormatCase{"%.0n", {999.5}, "1,000"},
        FormatCase{"%e", {1.0}, "1.00000000000000E+000"},
        FormatCase{"%.3e", {-12345.0}, "-1.23E+004"},
        FormatCase{"%g", {0.5}, "0.5"},
        FormatCase{"%g", {1e20}, "1E+020"},
        FormatCase{"%g", {0.00001}, "1E-005"},
        FormatCase{"%g", {123456.0}, "123456"},
        FormatCase{"%f", {std::numeric_limits<double>::infinity()}, "INF"},
        FormatCase{"%.3s|%5s|%-3s|", {"abcdef", 'x', QChar(u'y')}, "abc|    x|y  |"},
        FormatCase{"%s%s%s", {u'é', QStringView(u"vw"), std::string("€")}, "évw€"},
        FormatCase{"%d %d %x", {short{-3}, std::uint8_t{200}, std::uint64_t{1} << 40}, "-3 200 10000000000"},
        FormatCase{"%1:s %0:s %s", {"a", "b"}, "b a b"},
        FormatCase{"%*d|%-*d|%.*f", {4, 7, 3, 8, 1, 2.25}, "   7|8  |2.3"},
        FormatCase{"%d", {1, 2, 3}, "1"},
        FormatCase{"%D %S", {5, "t"}, "5 t"}));
// clang-format on

struct ErrorCase
{
    const char* format;
    FormatArgs args;
};

class SafeFormatErrors : public ::testing::TestWithParam<ErrorCase>
{
};

// Each row goes through both entry points, which must agree on what counts as a fault. That
// includes a field width of 2000000000, which is refused rather than padded, and a Boolean, which
// no directive accepts.
TEST_P(SafeFormatErrors, GiveTheErrorTextInsteadOfRaising)
{
    const ErrorCase& c = GetParam();
    const QString format = QString::fromUtf8(c.format);
    const QString text = SafeFormatFS(format, c.args, InvariantFormatSettings());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Exception: "))) << text.toStdString();
    // The format is quoted unchanged at the end, so the faulty string can be found from the text
    // alone.
    EXPECT_TRUE(text.endsWith(QStringLiteral(" in format string \"") + format + u'"')) << text.toStdString();
    EXPECT_THROW(FormatChecked(format, c.args, InvariantFormatSettings()), EFormatError);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, SafeFormatErrors,
    ::testing::Values(
        ErrorCase{"%d", {1.5}},              // float to an integer directive
        ErrorCase{"%f", {1}},                // integer to a float directive
        ErrorCase{"%s %s", {"one"}},         // too few arguments
        ErrorCase{"%d", {true}},             // Booleans take no directive
        ErrorCase{"%s", {kPointer}},
        ErrorCase{"%p", {1}},
        ErrorCase{"%k", {1}},                // unknown type
        ErrorCase{"abc %", {}},              // directive cut off
        ErrorCase{"%5.", {}},
        ErrorCase{"%*d", {1.0, 2}},          // "*" needs an integer
        ErrorCase{"%3:d", {1, 2}},           // index past the list
        ErrorCase{"%*d", {2000000000, 1}},   // no gigabyte of padding
        ErrorCase{"%99999999d", {1}}));
// clang-format on

TEST(SafeFormat, GermanSettingsGiveCommaDecimals)
{
    const TFormatSettings de = GermanSettings();
    EXPECT_EQ(SafeFormatFS("%.2f|%n|%e", {0.125, 1234.5, 1.5}, de).toStdString(),
              "0,13|1.234,50|1,50000000000000E+000");
}

TEST(SafeFormat, FollowsTheDefaultLocale)
{
    // The default locale is shared by the whole process, so it is saved first and put back before
    // the comparisons. Each text is made while its own locale is in force.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = SafeFormat("%.1f", {2.25});
    QLocale::setDefault(QLocale::c());
    const QString plain = SafeFormat("%.1f", {2.25});
    QLocale::setDefault(saved);
    EXPECT_EQ(german.toStdString(), "2,3");
    EXPECT_EQ(plain.toStdString(), "2.3");
}

TEST(SafeFormat, TextRoundingDiffersFromRound)
{
    // The same tie goes to 3 in text and to 2 in Round, so neither can stand in for the other.
    EXPECT_EQ(SafeFormatFS("%.0f", {2.5}, InvariantFormatSettings()).toStdString(), "3");
    EXPECT_EQ(Round(2.5), 2);
}

// Whatever the format string and the arguments, the result is a text: either the formatted one or the error text.
TEST(SafeFormat, NeverRaisesForRandomFormats)
{
    // The percent sign appears three times to make directives more frequent, and k is a type
    // letter the formatter rejects.
    const QString alphabet = QStringLiteral("%%%-*.:0123456789dDsSxXfFeEgGnNupPk a");
    const FormatArgs pool = {7, -1, std::int64_t{1} << 40, 2.5, -0.125, "text", u'c', true, kPointer, 0};
    QRandomGenerator random(77);
    for (int round = 0; round < 20000; ++round) {
        QString format;
        // The upper bound is exclusive: 1 to 11 characters here and 0 to 4 arguments below, so
        // both missing and surplus arguments can occur.
        const int length = random.bounded(1, 12);
        for (int k = 0; k < length; ++k)
            format += alphabet.at(random.bounded(static_cast<int>(alphabet.size())));
        FormatArgs args;
        const int count = random.bounded(0, 5);
        for (int k = 0; k < count; ++k)
            args.push_back(pool[static_cast<size_t>(random.bounded(static_cast<int>(pool.size())))]);
        QString text;
        ASSERT_NO_THROW(text = SafeFormatFS(format, args, InvariantFormatSettings())) << format.toStdString();
        // Either outcome is accepted, but an error text still has to close with the quoted format.
        if (text.startsWith(QStringLiteral("Exception: "))) {
            EXPECT_TRUE(text.endsWith(u'"' + format + u'"')) << format.toStdString();
        }
    }
}

// Fixed and scientific texts of many values, ties included, against Python's decimal arithmetic.
TEST(SafeFormat, FloatTextsAgreeWithAnIndependentDecimalRounding)
{
    QRandomGenerator random(20240305);
    QByteArray input;
    struct Sample
    {
        double value;
        int decimals;
        int precision;
    };
    std::vector<Sample> samples;
    for (int k = 0; k < 3000; ++k) {
        const int scale = random.bounded(-12, 16);
        double value = random.generateDouble() * std::pow(10.0, scale);
        // Every third value is an integer below 100000 divided by 2 to 32; 81 / 4, for example, is
        // 20.25, a tie at one decimal.
        if (k % 3 == 0) // exact binary ties such as 0.125, 20.25, 2.5
            value = std::ldexp(static_cast<double>(random.bounded(1, 100000)), -random.bounded(1, 6));
        if (k % 2 == 1)
            value = -value;
        // The sign has to be settled before this point, since the sample and the line sent to
        // Python must carry the same value. Decimals run from 0 to 8 and precision from 1 to 15.
        samples.push_back({value, random.bounded(0, 9), random.bounded(1, 16)});
        // Hexadecimal without the locale's decimal mark: Python's float.fromhex reads it exactly.
        char hex[64];
        const auto written = std::to_chars(hex, hex + sizeof hex, value, std::chars_format::hex);
        input += QByteArray(hex, written.ptr - hex) + ' ' + QByteArray::number(samples.back().decimals) + ' ' +
                 QByteArray::number(samples.back().precision) + '\n';
    }
    QByteArray output;
    ASSERT_EQ(test::RunPython("foundation/float_text_check.py", {}, &output, input), 0);
    const QStringList lines = QString::fromLatin1(output).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(samples.size()));
    for (size_t k = 0; k < samples.size(); ++k) {
        const Sample& c = samples[k];
        // Each star takes its number from the argument just before the value. Under %e that number
        // counts significant digits, not decimals: 3 gives -1.23E+004 for -12345.
        const QString ours = FormatChecked("%.*f\t%.*e", {c.decimals, c.value, c.precision, c.value},
                                           InvariantFormatSettings());
        ASSERT_EQ(ours.toStdString(), lines[static_cast<qsizetype>(k)].toStdString()) << "sample " << k;
    }
}

} // namespace
} // namespace kvw
