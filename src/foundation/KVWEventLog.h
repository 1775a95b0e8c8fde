#pragma once

// Writers on the program's one event log. The shell installs the log at start-up and removes it
// when the main window closes; without a log the writers do nothing.

#include <QString>

namespace kvw {

class TEventLogFile;

void SetProgramEventLog(TEventLogFile* log);
TEventLogFile* ProgramEventLog();

void EventLogNote(const QString& text);
void EventLogOK(const QString& text);
void EventLogInfo(const QString& text);
void EventLogWarning(const QString& text);
void EventLogError(const QString& text);

}  // namespace kvw
