#pragma once

// The values pages list the logged values of the report's channels several to a line, each line
// led by its date and time; the comments section lists the graph comments with their number,
// title, position, authorship and text.

#include <cstdint>

namespace kvw {

class TKV6Report;
class TKV6LoggerDataSet;

// sampleRange 2 prints the samples between the markers, the others every sample.
void PrintValuesPage(TKV6Report& report, const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter,
                     int sampleRange);
void PrintCommentsSection(TKV6Report& report, const TKV6LoggerDataSet& dataSet);

} // namespace kvw
