#pragma once

// The cold-chain statistics of a data window's temperature channels and what they share: the
// channel choice by the displayed parameter, the marked-range record they read, and a guarded
// division.

#include "loggermodel/DataWindowView.h"
#include "loggermodel/StatisticsLibrary2.h"

#include <QString>

namespace kvw {

class TKV6LoggerDataSet;
struct TKV6LoggerChannel;

// c / a, or 0 when the divisor a is 0. (The shell's DivideOrZero takes numerator and denominator;
// the two must not share a name in one program.)
double DivideOrZeroBy(double a, double c);

// Runs `calculate` for the temperature channels the window displays: channel 1 for the displayed
// parameter 1, 3 or 5, channel 3 for 4 or 5. Humidity gets none of the cold-chain statistics.
void ForEachColdChainChannel(IDataWindowView& window, void (*calculate)(IDataWindowView&, int));

// The channel's start-to-end record when it covers the current markers and display limits; else
// the record calculated afresh into `scratch`. A record left from other markers, or one the view's
// channel selection skipped, would otherwise start the walks outside the marked range.
const TStatisticsRecord2& MarkedRangeRecord(const TKV6LoggerDataSet& dataSet,
                                            const TKV6LoggerChannel& channel, TStatisticsRecord2& scratch);

// The seven cold-chain steps, for CalculateColdChainStatistics.
void RunBCAStatistics(IDataWindowView& window);
void RunMKTStatistics(IDataWindowView& window);
void RunPHIStatistics(IDataWindowView& window);
void RunRIStatistics(IDataWindowView& window);
void RunROCStatistics(IDataWindowView& window);
void RunTTVStatistics(IDataWindowView& window);
void RunProductIntegrityStatistics(IDataWindowView& window);

} // namespace kvw
