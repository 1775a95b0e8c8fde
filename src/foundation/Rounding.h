#pragma once

#include <cmath>
#include <cstdint>

namespace kvw {

// The original language's Round: halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Text formatting rounds differently (halves away from zero on the decimal text): see SafeFormat.
inline std::int64_t Round(double value)
{
    return static_cast<std::int64_t>(std::nearbyint(value));  // default FE_TONEAREST is half to even
}

inline std::int64_t Trunc(double value)
{
    return static_cast<std::int64_t>(std::trunc(value));
}

inline double Frac(double value)
{
    return value - std::trunc(value);
}

}  // namespace kvw
