#pragma once

// The event-log lines of the logger operations: a heading and name,value pairs, each ended by a
// semicolon, filled from the data set the operation left in its window.

#include <QString>

namespace kvw {

class TKV6LoggerDataSet;

QString LoggerSamplesReadEventText(const TKV6LoggerDataSet& dataSet);
QString LoggerStartedEventText(const TKV6LoggerDataSet& dataSet);
QString LoggerStoppedEventText(const TKV6LoggerDataSet& dataSet);
QString LoggerReusedEventText(const TKV6LoggerDataSet& dataSet);

}  // namespace kvw
