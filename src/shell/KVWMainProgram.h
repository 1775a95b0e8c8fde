#pragma once

// The main routine: this run's start-up log, the single-instance check with the hand-over of
// file names, the program's forms, the initialisation and the message loop.

#include <QStringList>

namespace kvw {

// Runs the program with the process's arguments (arguments[0] is the program); returns the
// process's exit code.
int RunMainProgram(const QStringList& arguments);

// True while a debugger traces this process.
bool DebuggerPresent();

// The build's time stamp as the start-up log shows it: local time and UTC.
QString BuildDateText();

} // namespace kvw
