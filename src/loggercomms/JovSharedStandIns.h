#pragma once

// Data-set value types the Jov image code fills. They mirror the data set's own types so that
// the switch to those is a change of namespace; nothing outside the Jov units uses them.

#include <cstdint>
#include <vector>

namespace kvw::jovshared {

using TDynamicArrayOfDouble = std::vector<double>;

// A sample number (1-based) and how many marks fell on it.
struct TMarkerEntry {
    std::int32_t SampleNumber = 0;
    std::int32_t NumberOfMarkers = 0;
    friend bool operator==(const TMarkerEntry&, const TMarkerEntry&) = default;
};
using TMarkerList = std::vector<TMarkerEntry>;

struct TKV6CalibrationPoint {
    double Raw = 0.0;  // the engine's own form; not stored in files
    double Value = 0.0;
    double Correction = 0.0;
};
using TKV6CalibrationPoints = std::vector<TKV6CalibrationPoint>;

}  // namespace kvw::jovshared
