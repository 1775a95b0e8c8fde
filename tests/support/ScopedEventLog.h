#pragma once

// An event log of the test's own, in a folder of its own, as the program's for the scope: the lines
// a step records are read back from it, and no later test writes into it.

#include "foundation/EventLogFile.h"
#include "foundation/KVWEventLog.h"

#include <QTemporaryDir>

#include <memory>

namespace kvw::test {

class ScopedEventLog {
public:
    ScopedEventLog()
        : log_(OpenEventLogFile(folder_.path(), QStringLiteral("Test Event Log "), 100, false))
    {
        SetProgramEventLog(log_.get());
    }
    ~ScopedEventLog() { SetProgramEventLog(nullptr); }
    ScopedEventLog(const ScopedEventLog&) = delete;
    ScopedEventLog& operator=(const ScopedEventLog&) = delete;

    // The line recorded last.
    QString LastLine() const { return log_->GetLine(log_->GetTotalLines()); }

private:
    QTemporaryDir folder_;
    std::unique_ptr<TEventLogFile> log_;
};

}  // namespace kvw::test
