#include "foundation/FloatDigits.h"

#include <gtest/gtest.h>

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
    for (const double whole : {0.0, 1.0, 2.0, 17.0, 23.0, 999.0, 123456.0, 4503599.0, 3.9e15 * unit}) {
        for (const double digit : {0.0, 4.0, 7.0, 9.0}) {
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
    std::uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 4000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const double scale = std::pow(10.0, static_cast<int>(state % 14) - 6);
        common.push_back((static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * scale);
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

} // namespace
} // namespace kvw
