#pragma once

// The automatic mode's per-logger sequence: wait for a logger, identify it, read, save and
// distribute its trip, re-use, program and start it as [Auto Mode] asks, report the outcome and
// wait for its removal; then the next logger. Each step runs only while the mode runs and the
// logger interface's result is 0; a failing step leaves its result code there.

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace kvw {

class TfrmKV6AutoMode;
class TKV6LoggerInterface;
class TKV6MDIChildDataForm;
struct TNamedParameterSet;

// Result codes of the mode's own steps.
namespace AutoModeResult {
inline constexpr TKV6InterfaceResult LoggerLocked = 9;
inline constexpr TKV6InterfaceResult OpeningSerialInterface = 50;
inline constexpr TKV6InterfaceResult CannotProgramUnlessReady = 92;
inline constexpr TKV6InterfaceResult StartNotPossibleWhenStopped = 95;
inline constexpr TKV6InterfaceResult WrongMode = 97;
inline constexpr TKV6InterfaceResult CannotReuse = 101;
inline constexpr TKV6InterfaceResult FailedToStart = 104;
inline constexpr TKV6InterfaceResult FailedToStop = 105;
inline constexpr TKV6InterfaceResult FailedToReuse = 106;
inline constexpr TKV6InterfaceResult StopAccessFailed = 109;
inline constexpr TKV6InterfaceResult ReuseAccessFailed = 110;
inline constexpr TKV6InterfaceResult ModeAfterParameters = 153;
inline constexpr TKV6InterfaceResult NamedSetNotFound = 154;
inline constexpr TKV6InterfaceResult NamedSetNotLoaded = 155;
inline constexpr TKV6InterfaceResult NoColourInNamedSet = 156;
inline constexpr TKV6InterfaceResult ColourMismatch = 157;
inline constexpr TKV6InterfaceResult ErrorCreatingFolder = 159;
inline constexpr TKV6InterfaceResult ErrorSavingReport = 163;
inline constexpr TKV6InterfaceResult ErrorPrintingReport = 167;
inline constexpr TKV6InterfaceResult ErrorEmailingFiles = 168;
}  // namespace AutoModeResult

// Steps the sequence hands to other parts of the program; the shell installs them at start-up.
// A step left empty fails with CommandNotSupported and says so in the log.
struct TAutoModeSteps {
    // Hands the set to the logger interface and writes it into the logger `serialNumber` alone (no
    // pass phrases); a failure returns its result code and the interface's error text.
    std::function<TKV6InterfaceResult(TKV6LoggerInterface& facade, std::uint32_t serialNumber,
                                      const TNamedParameterSet& set, QString& errorText)>
        writeParameters;
};
TAutoModeSteps& AutoModeSteps();

// Runs the sequence until the mode stops; the port is open for the whole run and closed after it.
void RunAutoModeSequence(TfrmKV6AutoMode& form, TKV6MDIChildDataForm& work);

// "Identified %s logger %s %s": the class names of the mode's log.
QString AutoModeLoggerClassName(TKV6LoggerClass loggerClass);

}  // namespace kvw
