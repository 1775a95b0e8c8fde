#pragma once

// The statistics section of a report: channel warnings, the record's time span, the general
// statistics of each shown channel over the chosen sample ranges, the statistics an Orvo logger
// accumulated itself, and the special statistics of the temperature channels. It only prints what
// the statistics calculators left in the data set.

#include "loggermodel/StatisticsLibrary2.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace kvw {

class TKV6Report;
class TKV6LoggerDataSet;

// Nothing without a data set. sampleRange: 0 all samples only, 1 also the visible graph window
// (whose statistics, by channel 1..3, the report brings), 2 also the samples between the markers.
void PrintStatisticsPage(TKV6Report& report, const TKV6LoggerDataSet* dataSet, std::uint8_t displayedParameter,
                         int sampleRange, const std::array<std::optional<TStatisticsRecord2>, 3>& windowStatistics);

// Shared with the special statistics.
QString StatisticsValueText(const TKV6LoggerDataSet& dataSet, int channel, double value);
QString StatisticsPreciseText(const TKV6LoggerDataSet& dataSet, int channel, double value);
QString StatisticsDurationText(const TKV6LoggerDataSet& dataSet, std::int64_t samples);
void PrintMarkerRows(TKV6Report& report, const TKV6LoggerDataSet& dataSet, int channel);
// The first of the two: the TTV statistics run from the start marker and show only it.
void PrintStartMarkerRow(TKV6Report& report, const TKV6LoggerDataSet& dataSet, int channel);
// The special statistics of a temperature channel, in their order.
void PrintSpecialStatistics(TKV6Report& report, const TKV6LoggerDataSet& dataSet, int channel);

} // namespace kvw
