#pragma once

// Product integrity: a state machine over a three-sample moving average classifies the marked
// range against the cool zone between the channel's display limits, times each zone and names
// the result in a sentence.

#include "loggermodel/ColdChainStatisticsRecords.h"
#include "loggermodel/DataWindowView.h"

#include <QString>

namespace kvw {

// The result sentence (untranslated) for an end state, a start zone and whether the marked
// range's minimum lies below the cool zone.
QString ProductIntegrityResultText(std::uint8_t endState, std::uint8_t startZone, bool minimumBelow);

// Fills the channel's ColdChain.PIPStatistics; every field is set afresh, so nothing of an
// earlier range survives.
void CalculateProductIntegrityStatistics(IDataWindowView& window, int channel);

} // namespace kvw
