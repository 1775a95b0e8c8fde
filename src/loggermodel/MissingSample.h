#pragma once

// A logged value of -123456.78 means "no value"; the test is made on the stored value, before any
// conversion. A value that is not a number is no reading either: it never shows as a figure.
// Inline, as every statistics loop asks it of each sample: a call there would make the loop keep
// its sums in memory instead of registers.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kvw {

inline constexpr double kMissingSampleValue = -123456.78;
inline constexpr double kMissingSampleTolerance = 0.0001;

// Present: finite, and farther than the tolerance from the marker. For a finite value the
// distance is finite too (the marker is far smaller than the largest double), and infinite or
// not-a-number values give an infinite or not-a-number distance: present exactly when the
// distance lies above the tolerance and at most the largest double. The bits of a non-negative
// double order as its value does, and those of infinity and NaN lie above all finite ones, so the
// two bounds take one unsigned comparison of the bits.
inline bool IsPresentValue(double value)
{
    // Any value within a thousand degrees is a reading, the marker lying far outside: the common
    // case takes one comparison.
    constexpr double kSurelyPresent = 1000;
    static_assert(-kMissingSampleValue - kMissingSampleTolerance > kSurelyPresent);
    if (std::fabs(value) <= kSurelyPresent) [[likely]]
        return true;
    constexpr std::uint64_t kTolerance = std::bit_cast<std::uint64_t>(kMissingSampleTolerance);
    constexpr std::uint64_t kLargest = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::max());
    const std::uint64_t distance = std::bit_cast<std::uint64_t>(std::fabs(value - kMissingSampleValue));
    return distance - (kTolerance + 1) < kLargest - kTolerance;
}

}  // namespace kvw
