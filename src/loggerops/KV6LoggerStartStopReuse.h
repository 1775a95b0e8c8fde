#pragma once

// The operations that change a logger's mode: start (Ready to Start delay or Logging), stop (to
// Stopped) and re-use (Stopped to Ready, offering first to read and save the trip and stopping a
// logger that still logs). The outcome is the logger interface's result code.

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

namespace kvw {

namespace ModeChangeHelp {
inline constexpr int ConfirmStart = 50080;
inline constexpr int ConfirmStop = 50090;
inline constexpr int ConfirmReuse = 50070;
inline constexpr int ReadBeforeReuse = 50420;
inline constexpr int Unconfigured = 907914;
inline constexpr int Starting = 907907;
inline constexpr int Stopping = 907908;
inline constexpr int ReuseReady = 907927;
inline constexpr int ReuseStartDelay = 907926;
inline constexpr int ReadingBeforeReuse = 907902;
inline constexpr int Reusing = 907904;
}  // namespace ModeChangeHelp

class TLoggerTarget;

// Each acts on `target` alone: the logger a script's run identified before, or, while the target
// names none yet, the logger the operation identifies, which it then names. Without a target (the
// window's commands) the operation acts on the logger it identifies.
void DoStartLogger(TLoggerTarget& target);
void DoStopLogger(TLoggerTarget& target);
void DoReuseLogger(TLoggerTarget& target);
void DoStartLogger();
void DoStopLogger();
void DoReuseLogger();
}  // namespace kvw
