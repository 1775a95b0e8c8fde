#pragma once

// Writers on the program's one event log. The shell installs the log at start-up and removes it
// when the main window closes; without a log the writers do nothing.

#include "foundation/EventLogFile.h"

#include <QString>

#include <memory>

namespace kvw {

inline const QString kProgramEventLogPrefix = QStringLiteral("KVW Event Log ");
inline constexpr int kProgramEventLogLinesPerFile = 10000;

// The program's log: the event-log folder of the local data folder, plain files of 10000 lines.
std::unique_ptr<TEventLogFile> OpenProgramEventLog(TEventLogFile::TClock clock = {});

void SetProgramEventLog(TEventLogFile* log);
TEventLogFile* ProgramEventLog();

void EventLogNote(const QString& text);
void EventLogOK(const QString& text);
void EventLogInfo(const QString& text);
void EventLogWarning(const QString& text);
void EventLogError(const QString& text);

}  // namespace kvw
