// A value read from a logger is held as a data file gives it back: three decimals, halves away
// from zero on the value's exact decimal digits. Expected values from Python's decimal module
// (Decimal(v).quantize(Decimal("0.001"), ROUND_HALF_UP)), written out here.

#include "loggermodel/StoredSamplePrecision.h"

#include "loggermodel/MissingSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kvw {
namespace {

TEST(StoredSamplePrecision, ValuesAreHeldAtThreeDecimals)
{
    const struct {
        double value;
        double held;
        const char* why;
    } cases[] = {
        {23.4567, 23.457, "a fourth decimal"},
        {23.4375, 23.438, "a sixteenth of a degree: an exact half, away from zero"},
        {-40.0625, -40.063, "and below zero"},
        {0.0625, 0.063, "not to even"},
        {2.0005, 2.001, "the double lies just above the half"},
        {1.0005, 1.0, "the double lies just below the half"},
        {99.9995, 99.999, "likewise"},
        {0.1 + 0.2, 0.3, "a sum's last bit"},
        {20.49 - 40.03, -19.54, "a difference's last bits"},
        {5.07, 5.07, "three decimals already"},
        {0.0004, 0.0, "below the last decimal"},
        {1234567.8915, 1234567.891, "a large value"},
        {kMissingSampleValue, kMissingSampleValue, "the missing-sample marker"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtStoredSamplePrecision(c.value), c.held) << c.why;

    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(AtStoredSamplePrecision(inf), inf);
    EXPECT_EQ(AtStoredSamplePrecision(-inf), -inf);
    EXPECT_TRUE(std::isnan(AtStoredSamplePrecision(std::numeric_limits<double>::quiet_NaN())));

    std::vector<double> samples{23.4375, -40.0625, 5.07};
    HoldAtStoredSamplePrecision(samples);
    EXPECT_EQ(samples, (std::vector<double>{23.438, -40.063, 5.07}));
}

}  // namespace
}  // namespace kvw
