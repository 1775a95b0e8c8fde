#pragma once

// Bacterial growth over the marked range from two temperature-rate models, anaerobic and aerobic,
// each without and with a lag phase. Temperatures in degrees Celsius.

#include "loggermodel/DataWindowView.h"

namespace kvw {

// Growth rates per hour; meaningful on 6..45 degrees, where the calculation uses them.
double AnaerobicGrowthRate(double t);
// At exactly 6 degrees the aerobic model has no piece of its own and takes the anaerobic rate.
double AerobicGrowthRate(double t);
// Lag consumed per hour.
double GrowthLagConsumption(double t);

// Fills the channel's ColdChain.PHIStatistics. Samples above 45 or below 6 degrees add nothing.
void CalculatePHIStatistics(IDataWindowView& window, int channel);

} // namespace kvw
