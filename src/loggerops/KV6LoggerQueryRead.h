#pragma once

// The two operations that bring a logger into a data window: the query (its kernel information,
// the Summary of a logger not read, optionally with a current reading of each logged quantity)
// and the read of its samples.

#include <QString>

class QWidget;

namespace kvw {

class TKV6MDIChildDataForm;
class TLoggerTarget;
class TOperationEnd;

namespace QueryReadHelp {
inline constexpr int ConversionResults = 907905;
inline constexpr int CannotBeRead = 907912;
inline constexpr int ReadingLogger = 907901;
}  // namespace QueryReadHelp

void DoQueryLogger(bool takeReadings);
// The calling form is not used.
void DoReadLogger(QWidget* callingForm, bool rawDump);
// A script's read, of `target` alone when it names a logger already; it names the logger read otherwise.
void DoReadLogger(TLoggerTarget& target);
// The samples into the window, the read's account in `end`: read (its record's figures), or not,
// naming another logger answering in its place; told by the operation's end.
void ReadLoggerDataIntoChild(TKV6MDIChildDataForm& window, bool rawDump, TOperationEnd& end);
// One current reading of a parameter kind (1 temperature, 2 humidity, 3 second temperature).
void QueryLoggerChannel(TKV6MDIChildDataForm& window, int kind, const QString& word);

// The file the raw transfer of a read with a dump goes to: inside [Preferences] Save KV Files
// Folder, named after the logger.
QString LoggerMemoryDumpFileName(const TKV6MDIChildDataForm& window);

}  // namespace kvw
