#pragma once

// The first section of a report: what the data set is and where it came from, the logger's
// identity, programming and state, its alarm delays and limits and its counters; then the logger's
// user-data lines.

#include <cstdint>

namespace kvw {

class TKV6Report;
class TKV6LoggerDataSet;

// Nothing without a data set.
void PrintSummaryPage(TKV6Report& report, const TKV6LoggerDataSet* dataSet, std::uint8_t displayedParameter);
void PrintUserDataPage(TKV6Report& report, const TKV6LoggerDataSet& dataSet);

} // namespace kvw
