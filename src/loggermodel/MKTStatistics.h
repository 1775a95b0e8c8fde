#pragma once

// Mean kinetic temperature and the product cooling-rise check of the marked range of one channel.
// Both put the window's markers in order first. Settings: [Statistics Display] "MKTDeltaH" and
// "Max Product Cooling Rise".

#include "loggermodel/DataWindowView.h"

namespace kvw {

inline constexpr double kMKTGasConstant = 8.314472; // J/(mol K)

// MKT in degrees Celsius into the channel's ColdChain.MKT; -273.15 for a range without samples.
// A calculation that cannot give a finite temperature (activation energy 0, a value at or below
// absolute zero, an overflow) sets MKTError and MKT 0.
void CalculateMKTStatistics(IDataWindowView& window, int channel);

// The first marked sample that lies more than the set rise above the lowest value so far.
// CoolingRiseSample keeps its old value when no rise is found.
void CalculateBCAStatistics(IDataWindowView& window, int channel);

} // namespace kvw
