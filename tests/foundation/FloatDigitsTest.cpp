/*
 * Checks two writers of fixed decimal text character by character. WriteFixedChars has to agree
 * with FixedText on seeded pseudo-random values, extremes and values around decimal ties;
 * WriteShortestFixedChars has to agree with a Python script given the same values. Both writers
 * fill the caller's buffer and return the end of the text, so the length is end - buffer.
 */
#include "foundation/FloatDigits.h"

#include "support/TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <charconv>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kvw {
namespace {

std::vector<double> ValuesNearHalves(int decimals)
{
    // Halves of the last decimal and the values a few steps either side: where the quick binary
    // rounding and the decimal digits could part.
    std::vector<double> values;
    const double unit = std::pow(10.0, -decimals);
    // The last entry keeps whole / unit near 3.9e15 at every decimal count, below 2^52, where a
    // double can still hold the added 0.5.
    for (const double whole : {0.0, 1.0, 2.0, 17.0, 23.0, 999.0, 123456.0, 4503599.0, 3.9e15 * unit}) {
        for (const double digit : {0.0, 4.0, 7.0, 9.0}) {
            // With one decimal, whole 1 and digit 4 this gives (10 + 4 + 0.5) * 0.1, about 1.45,
            // halfway between 1.4 and 1.5.
            const double half = (std::floor(whole / unit) + digit + 0.5) * unit;
            for (const double value : {half, -half}) {
                double below = value;
                double above = value;
                values.push_back(value);
                for (int step = 0; step < 3; ++step) {
                    below = std::nextafter(below, -1e300);
                    above = std::nextafter(above, 1e300);
                    values.push_back(below);
                    values.push_back(above);
                }
            }
        }
    }
    return values;
}

TEST(FixedChars, AgreeWithFixedTextAtEveryDecimalCount)
{
    std::vector<double> common{0, -0.0, 0.005, -0.004, 0.125, 2.675, 1.005, 23.0625, -123456.78, 1e-300, 1e15,
                               4e15, 1e300, -1e308, std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    // A fixed nonzero seed repeats the same values on each run; this shift-and-xor generator would
    // stay at zero if started there.
    std::uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 4000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const double scale = std::pow(10.0, static_cast<int>(state % 14) - 6);
        // The top 53 bits over 2^53 give [0, 1), so the value lies in [-0.5, 0.5) times a scale
        // from 10^-6 to 10^7.
        common.push_back((static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * scale);
        // Sixteenths are exact in binary, so true ties such as 0.125 at two decimals can turn up.
        // The cast comes before the subtraction because unsigned arithmetic would wrap below zero.
        common.push_back(static_cast<double>(static_cast<std::int64_t>(state % 400000) - 200000) / 16.0);
    }
    for (int decimals = 0; decimals <= kMaxFixedCharsDecimals; ++decimals) {
        std::vector<double> values = common;
        const std::vector<double> halves = ValuesNearHalves(decimals);
        values.insert(values.end(), halves.begin(), halves.end());
        for (const double value : values) {
            char buffer[kFixedCharsCapacity];
            const char* end = WriteFixedChars(buffer, value, decimals);
            ASSERT_EQ(QString::fromLatin1(buffer, end - buffer), FixedText(value, decimals, u'.'))
                << value << " at " << decimals << " decimals";
        }
    }
}

// Stored samples (three decimals), their halves at every count of decimals, means of two and
// values far from three decimals, against Python's decimal arithmetic on the value's shortest text.
TEST(FixedChars, ShortestDigitsRoundHalfAwayFromZero)
{
    // The nearest double to 9.95 lies slightly below the half, yet its shortest text is 9.95, so
    // one decimal has to give 10.0 and not 9.9.
    std::vector<double> values{0, -0.0, 0.05, -0.05, 0.04, 9.95, 99.95, -99.95, 64.55, 64.45, 1e20, 1e-300,
                               123456.785, std::numeric_limits<double>::max()};
    for (int k = -1200; k <= 1200; ++k) {
        values.push_back(64.0 + k / 1000.0);
        values.push_back(k / 100.0 + 0.005);
    }
    for (int k = 0; k < 300; ++k)
        values.push_back((50.0 + k / 100.0 + 50.0 + (k + 1) / 100.0) / 2);
    QByteArray input;
    for (const double value : values)
        for (int decimals = 0; decimals <= 4; ++decimals) {
            char hex[64];
            // Hexadecimal hands over the exact double. to_chars adds no terminating zero, so the
            // length comes from written.ptr.
            const auto written = std::to_chars(hex, hex + sizeof hex, value, std::chars_format::hex);
            input += QByteArray(hex, written.ptr - hex) + ' ' + QByteArray::number(decimals) + '\n';
        }
    QByteArray output;
    ASSERT_EQ(test::RunPython(QStringLiteral("foundation/shortest_fixed_check.py"), {}, &output, input), 0);
    const QStringList lines = QString::fromLatin1(output).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(values.size() * 5));
    // Answers are matched by position, so this loop has to nest values and decimals as the input
    // loop did.
    qsizetype line = 0;
    for (const double value : values)
        for (int decimals = 0; decimals <= 4; ++decimals) {
            char buffer[kFixedCharsCapacity];
            const char* end = WriteShortestFixedChars(buffer, value, decimals);
            ASSERT_EQ(QString::fromLatin1(buffer, end - buffer), lines[line++]) << value << " at " << decimals;
        }
}

} // namespace
} // namespace kvw
