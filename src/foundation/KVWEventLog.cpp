/*
 * Routes the program's log entries to one shared log pointer. Opening a log does not install it:
 * the caller keeps the returned object and passes its pointer to SetProgramEventLog.
 */
#include "foundation/KVWEventLog.h"

#include "foundation/ProgramFolders.h"

namespace kvw {

namespace {

// Not owned; set it to null before the log is destroyed, or the next entry uses a dangling
// pointer.
TEventLogFile* GEventLog = nullptr;

void Write(TEventLogEntryKind kind, const QString& text)
{
    if (GEventLog) GEventLog->WriteEntry(kind, text);
}

}  // namespace

std::unique_ptr<TEventLogFile> OpenProgramEventLog(TEventLogFile::TClock clock)
{
    return OpenEventLogFile(GetEventLogFolder(), kProgramEventLogPrefix, kProgramEventLogLinesPerFile, false,
                            std::move(clock));
}

void SetProgramEventLog(TEventLogFile* log)
{
    GEventLog = log;
}

TEventLogFile* ProgramEventLog()
{
    return GEventLog;
}

void EventLogNote(const QString& text) { Write(TEventLogEntryKind::Note, text); }
void EventLogOK(const QString& text) { Write(TEventLogEntryKind::OK, text); }
void EventLogInfo(const QString& text) { Write(TEventLogEntryKind::Info, text); }
void EventLogWarning(const QString& text) { Write(TEventLogEntryKind::Warning, text); }
void EventLogError(const QString& text) { Write(TEventLogEntryKind::Error, text); }

}  // namespace kvw
