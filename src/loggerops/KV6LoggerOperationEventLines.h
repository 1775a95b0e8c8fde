#pragma once

// The event-log lines of the logger operations: a heading and name,value pairs, each ended by a
// semicolon, filled from the data set the operation left in its window.

#include <QString>

namespace kvw {

class TKV6LoggerDataSet;
struct TLoggerAccount;
struct TNamedParameterSet;

QString LoggerSamplesReadEventText(const TKV6LoggerDataSet& dataSet);
QString LoggerStartedEventText(const TKV6LoggerDataSet& dataSet);
QString LoggerStoppedEventText(const TKV6LoggerDataSet& dataSet);
QString LoggerReusedEventText(const TKV6LoggerDataSet& dataSet);
// The parameters the window wrote to logger `serialNumberText` (a start at a date as "Start At" in
// UTC), from the set `setName` when it has a name.
QString LoggerProgrammedEventText(const QString& serialNumberText, const TNamedParameterSet& set,
                                  const QString& setName, int loggingMode);
// The record of an action done, with the figures the logger held when read back after it, or, when
// it could not be read back, the logger and why.
QString LoggerActionRecordText(const TLoggerAccount& account);

}  // namespace kvw
