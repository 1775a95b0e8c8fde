#pragma once

// A data file keeps each sample with three decimals. Values read from a logger are held at that
// precision as they enter a data set, rounded as the file's writer rounds them: a trip read, the
// same trip saved and reopened, and every report of either then give the same figures.

#include <vector>

namespace kvw {

inline constexpr int kStoredSampleDecimals = 3;

// The value a data file gives back for `value`; values that are not finite are kept as they are.
double AtStoredSamplePrecision(double value);
void HoldAtStoredSamplePrecision(std::vector<double>& samples);

}  // namespace kvw
