#pragma once

#include <vector>

namespace kvw {

// The channels a logging mode records, or a displayed or exported parameter of the same numbering
// shows: 1 temperature, 2 humidity, 3 both, 4 the second temperature, 5 both temperatures.
inline std::vector<int> ChannelsOfMode(int mode)
{
    switch (mode) {
    case 1: return {1};
    case 2: return {2};
    case 3: return {1, 2};
    case 4: return {3};
    case 5: return {1, 3};
    default: return {};
    }
}

}  // namespace kvw
