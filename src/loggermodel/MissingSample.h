#pragma once

// A logged value of -123456.78 means "no value"; the test is made on the stored value, before any
// conversion. A value that is not a number is no reading either: it never shows as a figure.
// Inline, as every statistics loop asks it of each sample: a call there would make the loop keep
// its sums in memory instead of registers.

#include <cmath>

namespace kvw {

inline constexpr double kMissingSampleValue = -123456.78;
inline constexpr double kMissingSampleTolerance = 0.0001;

inline bool IsPresentValue(double value)
{
    return std::isfinite(value) && !(std::fabs(value - kMissingSampleValue) <= kMissingSampleTolerance);
}

}  // namespace kvw
