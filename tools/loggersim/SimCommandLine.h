#pragma once

// The simulator's command line: one or more loggers (separated by --then) presented on one line,
// the faults on the line and how the loggers take turns.

#include "SimLoggerSetup.h"
#include "SimPtyPump.h"

#include <QStringList>

#include <vector>

namespace kvw::sim {

struct TSimCommandLine {
    std::vector<TSimLoggerSetup> loggers;
    TSimFaults faults;
    bool pace = false;
    int swapEverySeconds = 0;  // 0: the next logger only on SIGUSR1
    // By exchange (SimPtyPump.h): the second logger after exchange swapAfter, the first back
    // backAfter exchanges later; an answer lost or held back. 0: none.
    int swapAfter = 0;
    int backAfter = 0;
    int lostAnswer = 0;
    int lateAnswer = 0;
    int lateMs = 1500;
    bool help = false;
    QString error;             // empty when the line was understood
};

TSimCommandLine ParseSimCommandLine(const QStringList& arguments);
QString SimUsage();

}  // namespace kvw::sim
