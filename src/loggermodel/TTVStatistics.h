#pragma once

// Time-temperature periods: the marked range cut into periods of a set length, each measured
// against its own limits. Settings: [Statistics Display] "TTV Duration", "TTV Multiplier",
// "TTV Periods to Show" and the "TTV lower n" / "TTV upper n" limits.

#include "loggermodel/DataWindowView.h"

#include <cstdint>

namespace kvw {

// Days per unit of the period length: minutes, hours, days, weeks. A unit outside the table is
// taken as the nearest one.
double TTVDayFactor(int multiplier);

// Samples that make one period: 1 for a sample period below 1 ms, else the rounded ratio, at
// least 1 and at most what a 32-bit count holds. -1 when the ratio is not a number.
std::int32_t TTVSamplesPerPeriod(double periodLength, double samplePeriod);

// Fills the channel's ColdChain.TTVStatistics; a channel without samples is left as it was.
// At most 20 periods are taken whatever the setting says, and a period begins only while marked
// samples remain.
void CalculateTTVStatistics(IDataWindowView& window, int channel);

} // namespace kvw
