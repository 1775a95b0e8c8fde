#pragma once

// The operations that change a logger's mode: start (Ready to Start delay or Logging), stop (to
// Stopped) and re-use (Stopped to Ready, offering first to read and save the trip and stopping a
// logger that still logs). The outcome is the logger interface's result code.

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <functional>

namespace kvw {

class TKV6LoggerInterface;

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

void DoStartLogger();
// A start result that does not rule out that the logger started (a lost acknowledgement or a lost
// answer to the mode read after it), and what the user is then told: to query the logger.
bool StartMayHaveTaken(TKV6InterfaceResult result);
QString MayHaveStartedText(TKV6InterfaceResult result);
void DoStopLogger();
void DoReuseLogger();
// The same for a re-use: what the user is told when the re-use could not be read back.
bool ReuseMayHaveTaken(TKV6InterfaceResult result);
QString MayHaveReusedText(TKV6InterfaceResult result);
// The logger's information read back after a command that changed its mode, by `readInformation`
// (one read into the logger interface, or into a window). A lost or garbled answer is asked again
// after a re-awakening, three reads in all, so that one bad reply neither hides the change nor
// reports it as failed; true once a read succeeded.
bool ReadBackAfterModeChange(TKV6LoggerInterface& facade, const QString& caller,
                             const std::function<void()>& readInformation);

}  // namespace kvw
