#pragma once

// Refrigeration index: E. coli growth predicted by a square-root model for a product profile,
// as a running value per sample interval over the marked range. Settings: [Statistics]
// "RI Product Type" and "RI Starting Temperature Is Hot" (a lag of 1.5 before growth shows).

#include "loggermodel/DataWindowView.h"

#include <QString>

namespace kvw {

struct TRIProductProfile
{
    const char* Name;
    double PH;
    double Lactate; // mM
    double WaterActivity;
};

inline constexpr int kRIProductTypeCount = 6;

// The profile of a product type; a type outside 0..5 is taken as the nearest one.
const TRIProductProfile& RIProductProfile(int productType);

// Fills the channel's ColdChain.RIStatistics after putting the window's markers in order. A
// calculation that meets a value it cannot use (not finite) sets RIError, empties RIValues and
// leaves RIFinal 0.
void CalculateRIStatistics(IDataWindowView& window, int channel);

// The RI chart's axis from the final RI of the displayed channels, always on channel 1's record.
void SetRIChartScale(IDataWindowView& window);

} // namespace kvw
