#pragma once

// Rate of cooling: from the warmest point of the marked range the product is followed down
// through up to five thresholds; per stage the samples, where it ended and the rate in degrees per
// minute. Settings: [Statistics Display] "ROC zones to Show" and "ROC temperature n".

#include "loggermodel/DataWindowView.h"

#include <array>

namespace kvw {

// Stages in use: the setting cut to the five stages the results hold.
int ROCStagesInUse(int zonesToShow);

// Fills the channel's ColdChain.ROCStatistics. The walk uses all five thresholds (highest first);
// rates are given for the stages in use. A stage counts as reached only when the product was at
// or above its threshold: a trip that started colder never entered the stages above it. A marked
// range without samples leaves every stage empty and unreached.
void CalculateROCStatistics(IDataWindowView& window, int channel);

} // namespace kvw
