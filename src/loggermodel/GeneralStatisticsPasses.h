#pragma once

// The passes that fill the general statistics records of the channels a data window shows, and the
// one entry point run whenever samples, markers, limits or the graph view change.

#include "loggermodel/DataWindowView.h"
#include "loggermodel/StatisticsLibrary2.h"

namespace kvw {

void CalculateGeneralStatisticsAllSamples(IDataWindowView& window);
void CalculateGeneralStatisticsStartToEnd(IDataWindowView& window);
void CalculateGeneralStatisticsGraphRange(IDataWindowView& window);
// A channel's statistics over the samples within the graph view as it stands, with its display
// limits. The window's own graph-range record follows its size only, so a zoom or a scroll leaves
// it behind: what shows or prints the visible window's statistics takes them from here.
TStatisticsRecord2 VisibleSamplesStatistics(const TKV6LoggerDataSet& dataSet, int channel);

// The special statistics of a window, run in this order by CalculateColdChainStatistics. Each
// calculator installs its step at start-up; a step left empty is skipped.
using TWindowStatisticsStep = void (*)(IDataWindowView& window);
struct TColdChainStatisticsSteps {
    TWindowStatisticsStep BCA = nullptr;
    TWindowStatisticsStep MKT = nullptr;
    TWindowStatisticsStep PHI = nullptr;
    TWindowStatisticsStep RI = nullptr;
    TWindowStatisticsStep ROC = nullptr;
    TWindowStatisticsStep TTV = nullptr;
    TWindowStatisticsStep ProductIntegrity = nullptr;
};
TColdChainStatisticsSteps& ColdChainStatisticsSteps();

void CalculateColdChainStatistics(IDataWindowView& window);
// All samples, start to end, the special statistics (which read the start-to-end records), then
// the graph range.
void CalculateAllStatistics(IDataWindowView& window);

}  // namespace kvw
