#include "loggermodel/MissingSample.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace kvw {
namespace {

// The quick tests must agree with the plain definition on every edge: the marker's own tolerance
// band to the last bit, the bound of the common case, the largest and smallest doubles, and values
// that are no numbers, whatever their sign.
TEST(MissingSample, PresentExactlyWhenFiniteAndOffTheMarker)
{
    const auto plain = [](double v) {
        return std::isfinite(v) && !(std::fabs(v - kMissingSampleValue) <= kMissingSampleTolerance);
    };
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 25.5, kMax, -kMax, kInf, -kInf, kNaN, -kNaN,
                                  std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                                  kMissingSampleValue, -kMissingSampleValue, 1000, -1000,
                                  std::nextafter(1000.0, kInf), std::nextafter(-1000.0, -kInf), 1e300, -1e300};
    for (const double edge : {kMissingSampleValue - kMissingSampleTolerance, kMissingSampleValue + kMissingSampleTolerance,
                              kMissingSampleValue}) {
        double below = edge, above = edge;
        for (int step = 0; step < 40; ++step) {
            values.push_back(below = std::nextafter(below, -kInf));
            values.push_back(above = std::nextafter(above, kInf));
        }
    }
    for (const double v : values)
        EXPECT_EQ(IsPresentValue(v), plain(v)) << std::hexfloat << v;
    EXPECT_FALSE(IsPresentValue(kMissingSampleValue));
    EXPECT_FALSE(IsPresentValue(kMissingSampleValue + 0.00009));
    EXPECT_TRUE(IsPresentValue(kMissingSampleValue + 0.00011));
}

}  // namespace
}  // namespace kvw
