#pragma once

// Ampere-hours of the battery types a logger reports (TKV6BatteryType 0..11), shared by the
// families' battery estimates.

#include <array>
#include <cstdint>

namespace kvw {

inline constexpr std::array<double, 12> kBatteryTypeCapacityAH = {0.55, 0.55, 0.55, 0.56, 1.0, 0.9,
                                                                  0.7,  1.4,  2.0,  3.0,  4.0, 5.0};

// Types above 11 have no entry: 0.
inline double BatteryTypeCapacityAH(std::uint8_t type) {
    return type < kBatteryTypeCapacityAH.size() ? kBatteryTypeCapacityAH[type] : 0.0;
}

}  // namespace kvw
