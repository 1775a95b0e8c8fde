#pragma once

// The Statistics tab's page: the general statistics tables of the shown channels.

#include "datawindow/KV6TextPage.h"

#include <cstdint>

namespace kvw {

class TKV6LoggerDataSet;

// Hours:minutes:seconds of a number of days, right-aligned in 10 characters.
QString StatisticsDurationText(double days);

// displayedParameter in the codes of LoggingMode; showGeneral is [Statistics Display] Show General Statistics.
TTextPage BuildStatisticsPage(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter, bool showGeneral);

}  // namespace kvw
