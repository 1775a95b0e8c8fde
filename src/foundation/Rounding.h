#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace kvw {

// An integral double as a 64-bit integer: NaN gives 0 and values beyond the range its nearest end,
// where a plain conversion is undefined. Dates and samples from files may be any of these.
inline std::int64_t SaturatedInt64(double integral)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(integral))
        return 0;
    if (integral >= kTwoTo63)
        return std::numeric_limits<std::int64_t>::max();
    if (integral < -kTwoTo63)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(integral);
}

// The original language's Round: halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Text formatting rounds differently (halves away from zero on the decimal text): see SafeFormat.
inline std::int64_t Round(double value)
{
    return SaturatedInt64(std::nearbyint(value));  // default FE_TONEAREST is half to even
}

inline std::int64_t Trunc(double value)
{
    return SaturatedInt64(std::trunc(value));
}

inline double Frac(double value)
{
    return value - std::trunc(value);
}

}  // namespace kvw
