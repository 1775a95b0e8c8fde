#pragma once

// The graph section of a report: its heading, optional serial-number and user-data rows, and the
// framed graph of the report's time and value range with grid, traces, limit and mean lines,
// statistics annotations, flags and comment labels.

#include "foundation/DateTimeType.h"

#include <cstdint>

namespace kvw {

class TKV6Report;
class TKV6LoggerDataSet;

// heightPercent of the usable section height: 100 for a full landscape page, else [Printing]
// GraphHeight. Nothing is drawn without a data set.
void PrintGraphPage(TKV6Report& report, const TKV6LoggerDataSet* dataSet, std::uint8_t displayedParameter,
                    TDateTime startTime, TDateTime endTime, double valueTop, double valueBottom,
                    double heightPercent);

} // namespace kvw
