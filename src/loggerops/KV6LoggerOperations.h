#pragma once

// The machinery every user operation on a logger shares: the guard that lets one operation run at
// a time, the progress texts, the error routine, and the Boolean steps that open the port,
// identify the logger and read its kernel information. A step that returns false has already
// closed the port, logged its line and shown its error. Everything runs on the GUI thread; the
// waits inside pump events, so a second command can arrive while an operation runs and the guard
// turns it away.

#include "foundation/DateTimeType.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace kvw {

class TKV6LoggerInterface;

// Help contexts of the framework's messages.
namespace LoggerOperationHelp {
inline constexpr int InterfaceNotFound = 907916;
inline constexpr int UnableToOpenPort = 50570;
inline constexpr int AccessingInformation = 907902;
inline constexpr int IdentifyingLogger = 907900;
inline constexpr int ReadingMode = 907906;
}  // namespace LoggerOperationHelp

// What the operations ask of the computer and of the layers above; tests replace members.
struct TLoggerOperationServices {
    std::function<std::int64_t()> monotonicMs;  // throttles and time-outs
    std::function<TDateTime()> localNow;
    std::function<TDateTime()> nowUTC;
    std::function<void(std::uint32_t milliseconds)> wait;  // pumps events while it waits
    std::function<bool()> capsLockOn;
    // The shell's COM-port choice (the USB reader's port when wanted and found, else [General
    // Options] COM Port); it also updates the main window's port panel. The default takes the setting.
    std::function<int()> chooseCOMPort;
};
TLoggerOperationServices DefaultLoggerOperationServices();
// Members left empty keep their defaults.
void SetLoggerOperationServices(const TLoggerOperationServices& services);
const TLoggerOperationServices& LoggerOperationServices();

// The program's one logger interface (not owned); the shell installs it at start-up and removes
// it at shutdown. The remembered logger class starts as the interface's preferred class.
void SetLoggerOperationsInterface(TKV6LoggerInterface* facade);
TKV6LoggerInterface* LoggerOperationsInterface();
TKV6LoggerClass RememberedLoggerClass();

// ---- operation guard ---------------------------------------------------------------------------
bool BeginLoggerOperation(const QString& name, const QString& caption);
void EndLoggerOperation(const QString& caller);
bool LoggerOperationBusy();
const QString& LoggerOperationName();
TDateTime LoggerOperationStartTime();

// The "finally" of an operation: closes the port if open, hides the progress window and releases
// the guard, on every path out of the scope.
class TLoggerOperationFinally {
public:
    explicit TLoggerOperationFinally(QString caller) : caller_(std::move(caller)) {}
    ~TLoggerOperationFinally();
    TLoggerOperationFinally(const TLoggerOperationFinally&) = delete;
    TLoggerOperationFinally& operator=(const TLoggerOperationFinally&) = delete;

private:
    QString caller_;
};

// ---- progress and errors -----------------------------------------------------------------------
void ShowLoggerOperationProgress(const QString& text);
void CloseLoggerOperationProgress(const QString& caller);
void CloseLoggerOperationProgressAndShowError(const QString& caller, const QString& message, int helpContext);
void CloseLoggerOperationProgressAndShowError(const QString& caller, const QString& message, const QString& detail,
                                              int helpContext);

// Progress with a bar during long reads, at most one update every 150 ms when throttled; the
// abort flag becomes true once the user clicked the progress window's abort button.
inline constexpr std::int64_t kOccasionalProgressIntervalMs = 150;
void UpdateOccasionalProgress(bool throttle, std::int64_t count, const QString& text, std::int64_t total,
                              bool* aborted = nullptr);
// The sample read's progress callback: "Reading %s" with the logger's serial number.
void LoggerReadProgress(void* argument, int phase, int done, int total, bool& abort);

// ---- steps on the logger interface -------------------------------------------------------------
// Debug line "caller/routine: text".
void LogOperationStep(const QString& caller, const QString& routine, const QString& text);
void UpdateCurrentLoggerClass(const QString& caller);
bool DetectLoggerOK();
bool IDLoggerClassTypeVersionOK();
bool IDLoggerClassTypeVersionSerialNumberLockedOK();
bool ReawakenLoggerOK(const QString& caller);
bool OpenCurrentLoggerInterfaceOK(const QString& caller);
void CloseCurrentLoggerInterface(const QString& caller);
void CloseCurrentLoggerInterfaceIfOpen(const QString& caller);
bool RequireReawakenLoggerOK(const QString& caller);
// The kernel read of an operation; the recalibration adjustment after it writes only to `expected`
// (the logger the operation acts on), or, with none, to the logger just read.
bool RequireReadKernelInformationOK(const QString& caller, const QString& progressText,
                                    const std::optional<TLoggerIdentity>& expected = {});
bool OpenInterfaceIDLoggerLeaveOpenOK(const QString& caller, const QString& progressText);
bool OpenInterfaceIDLoggerReadModeAndSNLeaveOpenOK(const QString& caller, const QString& progressText);
bool OpenInterfaceIDLoggerReadKernelLeaveOpenOK(const QString& caller, const QString& progressText,
                                                const std::optional<TLoggerIdentity>& expected = {});
bool CheckForLoggerOKEx(const QString& caller, bool closeAfterwards, const std::optional<TLoggerIdentity>& expected = {});
// The logger's information read back after a command that changed its mode, by `readInformation`
// (one read into the logger interface, or into a window). A lost or garbled answer is asked again
// after a re-awakening, three reads in all, so that one bad reply neither hides the change nor
// reports it as failed; true once a read succeeded.
bool ReadBackAfterModeChange(TKV6LoggerInterface& facade, const QString& caller,
                             const std::function<void()>& readInformation);
bool CheckForLoggerAndLeaveOpenOK(const QString& caller, const std::optional<TLoggerIdentity>& expected = {});

// The "view memory report file" command: does nothing.
void DoViewMemoryReportFile();

// Why a COM port could not be opened, for the second part of the open error: the device, the
// system's reason and, for a device the account may not open, the group that owns it. The port's
// own reason is used when the device opens again on a second look.
QString PortOpenFailureDetail(int comNumber, const QString& portReason);
QString PortOpenFailureDetailFor(const QString& devicePath, int error);

}  // namespace kvw
