/*
 * Carries a logger operation from guard to clean-up around one interface object that is installed
 * from outside. BeginLoggerOperation takes the guard, the composite steps open the port, identify
 * the logger and read its mode, serial number or kernel information, and TLoggerOperationFinally
 * winds everything up when the scope ends. Outcomes travel mainly through the interface's last
 * result code, which the Boolean steps turn into true or false, so another interface call put
 * between a step and its test can change the verdict. The guard, the remembered class, the
 * progress tick and the replaceable services share one static state that has no lock.
 */
#include "loggerops/KV6LoggerOperations.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/GivenHooks.h"
#include "foundation/KV6DelayRoutines.h"
#include "foundation/KV6ProgressIndication.h"
#include "foundation/ODShell.h"
#include "foundation/StringUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/kwmessage.h"
#include "foundation/ui/WindowsUtilitiesKeys.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggerops/KV6LoggerOperationWindow.h"
#include "loggerops/KV6RecalibrationExpiryOperations.h"
#include "platform/ComPortMapping.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace kvw {

namespace {

// Counts reads, not retries: with 3, at most two re-awakenings take place between them.
constexpr int kReadBackAttempts = 3;

// One instance serves the whole program. The name and start time have meaning only while busy is
// true; the remembered class outlives an operation and is handed to the interface when the port is
// next opened.
struct TLoggerOperationState {
    bool busy = false;
    QString name;
    TDateTime startTime = 0;
    TKV6LoggerClass rememberedClass = KV6LoggerClass::NotIdentified;
    // Half the minimum, not the minimum itself: now - lastProgressTick then gives about 2^62,
    // which is past any interval, so the first throttled update is shown. Subtracting the full
    // minimum would overflow the signed type.
    std::int64_t lastProgressTick = std::numeric_limits<std::int64_t>::min() / 2;
    TKV6LoggerInterface* facade = nullptr;
    TLoggerOperationServices services = DefaultLoggerOperationServices();
};

// Built on the first call, so code that runs during static initialisation elsewhere can already
// use it. Building it also fills in the default services.
TLoggerOperationState& State()
{
    static TLoggerOperationState state;
    return state;
}

// Counts from the first call, which returns about 0, so only differences between two values mean
// anything. Unlike the local time it does not jump when the computer's clock is set.
std::int64_t SteadyMilliseconds()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// The program's record, with the packet and command channels of the command line and the Debug page
// switched on in it: byte 1 is the engines' packet trace, byte 2 their command trace.
TLoggerInterfaceDebugOptions ProgramDebugOptions()
{
    // A startup flag only switches a channel on: one that is already on in the copied switches
    // stays on when the flag is false.
    const ProgramState& state = GlobalProgramState();
    TLoggerInterfaceDebugOptions result;
    result.Switches = state.DebugOptions.Switches;
    result.Value = state.DebugOptions.Word;
    if (state.Startup.DebugPackets)
        result.Switches[1] = 1;
    if (state.Startup.DebugCommands)
        result.Switches[2] = 1;
    return result;
}

// Accepts a null interface, so the error routines can build their text even when none is
// installed.
QString ResultCodeTextOf(const TKV6LoggerInterface* facade)
{
    return facade ? facade->GetResultCodeText() : ResultCodeText(KV6Result::InterfaceNotAssigned);
}

// A missing interface counts as a failure. After true the pointer is therefore known to be
// non-null, which the callers rely on when they go on to use it.
bool ResultOK(const TKV6LoggerInterface* facade)
{
    return facade && facade->LastResultCode() == KV6Result::OK;
}

}  // namespace

TLoggerOperationServices DefaultLoggerOperationServices()
{
    TLoggerOperationServices services;
    services.monotonicMs = SteadyMilliseconds;
    services.localNow = LocalNow;
    services.nowUTC = NowUTC;
    services.wait = [](std::uint32_t milliseconds) { DelayWithAbort(milliseconds); };
    services.capsLockOn = IsCapsLockOn;
    // Reads the setting at each call, so a changed port number counts from the next time the port
    // is opened.
    services.chooseCOMPort = [] { return GlobalSettings().GeneralOptions.COMPort; };
    return services;
}

void SetLoggerOperationServices(const TLoggerOperationServices& services)
{
    // Starts from the defaults, not from the services now in use: a member replaced by an earlier
    // call and left empty in this one goes back to its default.
    TLoggerOperationServices merged = DefaultLoggerOperationServices();
    TakeEachGiven(merged, services);
    State().services = std::move(merged);
    // A tick of another clock says nothing about this one.
    State().lastProgressTick = TLoggerOperationState{}.lastProgressTick;
}

const TLoggerOperationServices& LoggerOperationServices()
{
    return State().services;
}

void SetLoggerOperationsInterface(TKV6LoggerInterface* facade)
{
    // Null removes the interface but keeps the remembered class. A new interface overwrites that
    // class with its own preferred one.
    State().facade = facade;
    if (facade)
        State().rememberedClass = facade->GetPreferredLoggerClass();
}

TKV6LoggerInterface* LoggerOperationsInterface()
{
    return State().facade;
}

TKV6LoggerClass RememberedLoggerClass()
{
    return State().rememberedClass;
}

// ---- guard ---------------------------------------------------------------------------------------

bool BeginLoggerOperation(const QString& name, const QString& /*caption*/)
{
    TLoggerOperationState& state = State();
    // A refused call leaves the running operation's name and start time untouched. Create a
    // TLoggerOperationFinally only after true was returned: its destructor does not check who
    // holds the guard, so after a refusal it would close the port and release the guard of the
    // operation still running.
    if (state.busy) {
        ShowInformationPanelMessage(SafeFormat(QStringLiteral("Logger operation is already underway (%s)"), {state.name}));
        return false;
    }
    state.busy = true;
    state.name = name;
    state.startTime = state.services.localNow();
    return true;
}

void EndLoggerOperation(const QString& /*caller*/)
{
    // Releases the guard whoever calls. The reference LoggerOperationName returned reads as empty
    // from here on, so copy the name if it is needed later.
    TLoggerOperationState& state = State();
    state.busy = false;
    state.name.clear();
    state.startTime = 0;
}

bool LoggerOperationBusy()
{
    return State().busy;
}

const QString& LoggerOperationName()
{
    return State().name;
}

TDateTime LoggerOperationStartTime()
{
    return State().startTime;
}

TLoggerOperationFinally::~TLoggerOperationFinally()
{
    // A destructor that lets an exception out ends the program, so a failing step is recorded here
    // instead.
    try {
        RestoreLoggerOperationWindowUnlessKept();
        CloseCurrentLoggerInterfaceIfOpen(caller_);
        CloseLoggerOperationProgress(caller_);
    } catch (const std::exception& e) {
        RecordException(caller_, QString::fromLocal8Bit(e.what()));
    }
    // Outside the try block, so the guard is released even when a step above threw a standard
    // exception; otherwise each later operation would be refused. It comes last so that no second
    // operation can begin while the port is still being closed.
    EndLoggerOperation(caller_);
}

// ---- progress and errors -------------------------------------------------------------------------

void ShowLoggerOperationProgress(const QString& text)
{
    UpdateProgress(text, 0, 0);
    if (const TKV6LoggerInterface* facade = LoggerOperationsInterface())
        facade->LogLine(text);
}

void CloseLoggerOperationProgress(const QString& caller)
{
    HideProgress(caller);
}

void CloseLoggerOperationProgressAndShowError(const QString& caller, const QString& message, int helpContext)
{
    // Logged first, so the line is written before the dialog holds up the code; the progress
    // window goes next so that it does not stand beside the error.
    if (const TKV6LoggerInterface* facade = LoggerOperationsInterface())
        facade->LogLine(QStringLiteral("%1/%2: %3").arg(caller, QStringLiteral("CloseLoggerOperationProgressAndShowError"),
                                                        message));
    CloseLoggerOperationProgress(caller);
    ShowErrorDialog(message, helpContext);
}

void CloseLoggerOperationProgressAndShowError(const QString& caller, const QString& message, const QString& detail,
                                              int helpContext)
{
    if (const TKV6LoggerInterface* facade = LoggerOperationsInterface())
        facade->LogLine(QStringLiteral("%1/%2: %3, %4")
                            .arg(caller, QStringLiteral("CloseLoggerOperationProgressAndShowError"), message, detail));
    CloseLoggerOperationProgress(caller);
    ShowErrorDialogTwoTexts(message, detail, helpContext);
}

void UpdateOccasionalProgress(bool throttle, std::int64_t count, const QString& text, std::int64_t total,
                              bool* aborted)
{
    // Works out text and bar from count and total. With count 512 of 2048 it shows "(25 %)" and a
    // bar at 512 of 2048; with no known total it shows the bytes so far and a full bar, 100 of
    // 100. An exception is recorded and goes no further, so a display failure does not break off
    // the read that reports its progress.
    TLoggerOperationState& state = State();
    try {
        const std::int64_t now = state.services.monotonicMs();
        // A throttled call returns before the abort flag is looked at, so a click on the abort
        // button reaches the caller with the next update that is shown.
        if (throttle && now - state.lastProgressTick < kOccasionalProgressIntervalMs)
            return;
        QString shown;
        std::int64_t position = 100;
        std::int64_t maximum = 100;
        if (total > 0) {
            // A count above the total is held at 100 %: 300 of 200 would give 150, and the bar
            // position is cut to 200 in the same way. Rounding can show 100 % shortly before the
            // end, as 199 of 200 is 99.5.
            const double percent = std::min(100.0, std::round(double(count) * 100.0 / double(total)));
            shown = SafeFormat(QStringLiteral("%s (%d %%)"), {text, static_cast<int>(percent)});
            position = std::min(count, total);
            maximum = total;
        } else {
            shown = SafeFormat(QStringLiteral("%s (%s bytes)"), {text, QLocale().toString(qlonglong(count))});
        }
        if (aborted)
            UpdateProgressWithAbort(shown, position, maximum, *aborted);
        else
            UpdateProgress(shown, position, maximum);
        // The clock is read again after drawing, so the interval runs from the end of the update
        // and a slow display cannot use up the time meant for the read.
        state.lastProgressTick = state.services.monotonicMs();
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("UpdateOccasionalProgress"), QString::fromLocal8Bit(e.what()));
    }
}

void LoggerReadProgress(void* /*argument*/, int /*phase*/, int done, int total, bool& abort)
{
    // Works without an interface too; the serial number in the text is then blank. The phase is
    // ignored, so the percentage follows done and total alone.
    const TKV6LoggerInterface* facade = LoggerOperationsInterface();
    const QString serial = facade ? facade->GetSerialNumberText() : QString();
    UpdateOccasionalProgress(true, done, SafeFormat(QStringLiteral("Reading %s"), {serial}), total, &abort);
}

// ---- steps -----------------------------------------------------------------------------------------

void LogOperationStep(const QString& caller, const QString& routine, const QString& text)
{
    // Tested here so that the line is not put together when debug output is off.
    if (ODSEnabled())
        ODSLogText(QStringLiteral("%1/%2: %3").arg(caller, routine, text));
}

void UpdateCurrentLoggerClass(const QString& caller)
{
    // Called after each identification or wake-up. It asks the interface only for what it already
    // holds, so the last result code is still that of the step before when the caller tests it.
    const TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!ResultOK(facade))
        return;
    const TKV6LoggerClass found = facade->GetLoggerClass();
    // A failed or empty identification keeps the class remembered so far, so one silent logger
    // does not lose what the next opening starts from.
    if (found == KV6LoggerClass::NoLogger || found == KV6LoggerClass::NotIdentified)
        return;
    // What is remembered is the interface's preferred class, not the class just found; the found
    // class only decides whether to update.
    State().rememberedClass = facade->GetPreferredLoggerClass();
    LogOperationStep(caller, QStringLiteral("UpdateCurrentLoggerClass"),
                     QStringLiteral("Current logger class assigned to %1").arg(LoggerClassName(State().rememberedClass)));
}

bool DetectLoggerOK()
{
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return false;
    if (facade->FastDetect())
        return true;
    // A logger hears only its family's rate: the Jov1 and Jov3 2400 baud, the others 19200. The
    // rate the port has now (the last logger's) is tried first, so a logger that stays is found at once.
    TKV6LoggerInterfaceCOMPort& port = facade->Port();
    // Taken before the loop changes the rate. With the port at 19200 only 2400 is left to try, and
    // the other way round; at any other rate both are tried, 19200 first.
    const int current = port.GetBaudIndex();
    for (const int rate : {kBaudIndex19200, kBaudIndex2400}) {
        // A port that is closed, or was closed by a failed attempt, gets no new rate: the
        // remaining rounds are passed over and the result is false.
        if (rate == current || !facade->LoggerInterfaceIsOpen())
            continue;
        // The rate is not put back after a failure. Starting from 19200 with no logger answering,
        // the port is left at 2400, and the next detection begins there.
        port.SetSerialBaudrateDefaultLines(rate);
        if (facade->FastDetect())
            return true;
    }
    return false;
}

bool IDLoggerClassTypeVersionOK()
{
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return false;
    // The call's outcome is read from the last result code two lines down. The class update
    // between them does not disturb it.
    facade->IDLoggerClassTypeVersion();
    UpdateCurrentLoggerClass(QStringLiteral("IDLoggerClassTypeVersionOK"));
    return ResultOK(facade);
}

bool IDLoggerClassTypeVersionSerialNumberLockedOK()
{
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return false;
    facade->IDLoggerClassTypeVersionSerialNumberLocked();
    UpdateCurrentLoggerClass(QStringLiteral("IDLoggerClassTypeVersionSerialNumberLockedOK"));
    return ResultOK(facade);
}

bool ReawakenLoggerOK(const QString& caller)
{
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return false;
    // A wake-up also identifies as far as the class update is concerned: on success the remembered
    // class follows the logger that answered.
    facade->ReawakenLogger();
    UpdateCurrentLoggerClass(caller + QStringLiteral("/ReawakenLoggerOK"));
    return ResultOK(facade);
}

bool OpenCurrentLoggerInterfaceOK(const QString& caller)
{
    static const QString routine = QStringLiteral("OpenCurrentLoggerInterfaceOK");
    TLoggerOperationState& state = State();
    // Asked even when the port turns out to be open already, because the service behind it may
    // also refresh the display. The number is used only for opening: an open port stays as it is
    // although the choice now names another.
    const int comNumber = state.services.chooseCOMPort();
    TKV6LoggerInterface* facade = state.facade;
    if (!facade) {
        CloseLoggerOperationProgressAndShowError(caller, QStringLiteral("Logger interface not found"),
                                                 LoggerOperationHelp::InterfaceNotFound);
        return false;
    }
    // Handed at every operation, so that a channel switched on the Debug page counts from the next one.
    facade->SetDebugOptions(ProgramDebugOptions());
    if (facade->LoggerInterfaceIsOpen()) {
        if (ODSEnabled())
            ODSLogText(QStringLiteral("%1/%2 COM%3 already open").arg(caller, routine).arg(facade->GetCOMPort()));
        return true;
    }
    if (ODSEnabled())
        ODSLogText(QStringLiteral("%1/%2 COM%3 not open - opening").arg(caller, routine).arg(comNumber));
    const GeneralOptionsSettings& options = GlobalSettings().GeneralOptions;
    // A negative delay in the settings becomes 0; cast directly to unsigned, -1 would be a wait of
    // over four billion milliseconds.
    facade->SetDelayAfterOpening(
        options.COMPortDelayAfterOpening ? std::uint32_t(std::max(0, options.COMPortDelayAfterOpeningmS)) : 0);
    // Clamped before the cast to 16 bits, which would otherwise wrap: 65537 would become 1 and
    // open COM1.
    facade->OpenPort(std::uint16_t(std::clamp(comNumber, 0, 65535)));
    if (facade->LastResultCode() != KV6Result::OK) {
        CloseLoggerOperationProgressAndShowError(caller, SafeFormat(QStringLiteral("Unable to open COM%d"), {comNumber}),
                                                 PortOpenFailureDetail(comNumber, facade->Port().Port().LastError()),
                                                 LoggerOperationHelp::UnableToOpenPort);
        return false;
    }
    // Only a newly opened port gets the remembered class, so identification can start from the
    // last logger's family; an interface that was already open keeps its own preference.
    facade->SetPreferredLoggerClass(state.rememberedClass);
    return true;
}

void CloseCurrentLoggerInterface(const QString& caller)
{
    if (TKV6LoggerInterface* facade = LoggerOperationsInterface())
        facade->CloseLoggerInterface(caller + QStringLiteral("/CloseCurrentLoggerInterface"));
}

void CloseCurrentLoggerInterfaceIfOpen(const QString& caller)
{
    const TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (facade && facade->LoggerInterfaceIsOpen())
        CloseCurrentLoggerInterface(caller);
}

bool RequireReawakenLoggerOK(const QString& caller)
{
    // The wake-up is tried only when the port opened. On success the port stays open for the
    // caller's next step.
    if (OpenCurrentLoggerInterfaceOK(caller) && ReawakenLoggerOK(caller))
        return true;
    CloseCurrentLoggerInterfaceIfOpen(caller);
    CloseLoggerOperationProgressAndShowError(
        caller, SafeFormat(QStringLiteral("Error accessing logger information (%s)"), {ResultCodeTextOf(LoggerOperationsInterface())}),
        LoggerOperationHelp::AccessingInformation);
    return false;
}

namespace {

// The read's failure with the logger meant, and the family identified in its place where it is
// another. Before a first read only the family is known: the serial number is part of what failed.
QString KernelReadFailureText(const TKV6LoggerInterface* facade, const std::optional<TLoggerIdentity>& expected)
{
    // Builds one of four texts: the bare failure, the failure with the family found, with the
    // expected serial number, or with both the expected number and the other family. An expected
    // identity that names no logger is treated like none.
    const QString failure = SafeFormat(QStringLiteral("Error reading logger information: %s"), {ResultCodeTextOf(facade)});
    const TKV6LoggerClass identified = facade ? facade->GetLoggerClass() : KV6LoggerClass::NotIdentified;
    TLoggerIdentity inReader;
    inReader.loggerClass = identified;
    if (!expected || !LoggerIdentified(*expected))
        return LoggerIdentified(inReader)
                   ? failure + QStringLiteral(" (a %1 logger, its serial number not read)").arg(LoggerClassName(identified))
                   : failure;
    const QString meant = LoggerSerialNumberText(expected->serialNumber);
    // The serial number in the reader was not read, so the expected one is filled in. Both
    // identities then carry the same number and only the class can tell them apart.
    inReader.serialNumber = expected->serialNumber;
    if (LoggerIdentified(inReader) && !IsSameLoggerUnit(*expected, inReader))
        return failure + QStringLiteral(" (logger %1 identified, a %2 logger in the reader)")
                             .arg(meant, LoggerClassName(inReader.loggerClass));
    return failure + QStringLiteral(" (logger %1)").arg(meant);
}

}  // namespace

bool RequireReadKernelInformationOK(const QString& caller, const QString& progressText,
                                    const std::optional<TLoggerIdentity>& expected)
{
    if (!IsBlank(progressText))
        ShowLoggerOperationProgress(progressText);
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (facade)
        facade->ReadKernelInformation();
    // Also catches a missing interface, for which no read took place. Past this block the pointer
    // is non-null.
    if (!ResultOK(facade)) {
        CloseCurrentLoggerInterfaceIfOpen(caller);
        // Another logger answering during the read: the text names both.
        const QString text = facade && facade->LastResultCode() == kNotTheLoggerRead
                                 ? facade->LastResultText()
                                 : KernelReadFailureText(facade, expected);
        CloseLoggerOperationProgressAndShowError(caller, text, LoggerOperationHelp::AccessingInformation);
        return false;
    }
    if (!facade->RecalExpirySupported())
        return true;
    // Runs on a good read only, since it needs the identity the read delivered. With no expected
    // logger the one just read is named, which ties the adjustment to that unit.
    CheckForRecalibrationAdjustmentOnSummaryRead(caller, *facade,
                                                 expected ? *expected : LoggerNamedBy(*facade));
    // Another logger answered the adjustment's check: the information read is not of the logger in
    // the reader, whose serial number the check has read over it.
    if (facade->LastResultCode() == kNotTheLoggerRead) {
        CloseCurrentLoggerInterfaceIfOpen(caller);
        CloseLoggerOperationProgressAndShowError(caller, facade->LastResultText(),
                                                 LoggerOperationHelp::AccessingInformation);
        return false;
    }
    return true;
}

namespace {

// The port tried, so that a user or a script whose settings name another port sees which one.
QString PortTriedText(const TKV6LoggerInterface* facade)
{
    if (!facade)
        return {};
    // Gives "Port tried: COM3" when the port map knows no device for the number, and adds the
    // device in brackets when it does.
    const int comNumber = facade->GetCOMPort();
    const QString device = GlobalComPortMap().DeviceForCOM(comNumber);
    return device.isEmpty() ? QStringLiteral("Port tried: COM%1").arg(comNumber)
                            : QStringLiteral("Port tried: COM%1 (%2)").arg(comNumber).arg(device);
}

void ShowIdentificationError(const QString& caller)
{
    // Taken while the port is still as the failed identification left it, before the close below.
    // It is empty only when there is no interface, and the shorter error is used then.
    const QString portTried = PortTriedText(LoggerOperationsInterface());
    CloseCurrentLoggerInterfaceIfOpen(caller);
    const QString message =
        SafeFormat(QStringLiteral("Error identifying logger (%s)"), {ResultCodeTextOf(LoggerOperationsInterface())});
    if (portTried.isEmpty())
        CloseLoggerOperationProgressAndShowError(caller, message, LoggerOperationHelp::IdentifyingLogger);
    else
        CloseLoggerOperationProgressAndShowError(caller, message, portTried, LoggerOperationHelp::IdentifyingLogger);
}

}  // namespace

bool OpenInterfaceIDLoggerLeaveOpenOK(const QString& caller, const QString& progressText)
{
    if (!IsBlank(progressText))
        ShowLoggerOperationProgress(progressText);
    if (!OpenCurrentLoggerInterfaceOK(caller))
        return false;
    if (IDLoggerClassTypeVersionOK())
        return true;
    ShowIdentificationError(caller);
    return false;
}

namespace {

bool OpenInterfaceIDLoggerReadModeAndSNOnceLeaveOpenOK(const QString& caller, const QString& progressText)
{
    // On false the error has been shown and the port closed already, so nothing is added here. On
    // true the interface is known to exist and needs no null test below.
    if (!OpenInterfaceIDLoggerLeaveOpenOK(caller, progressText))
        return false;
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    facade->ReadLoggerMode();
    if (!ResultOK(facade)) {
        CloseCurrentLoggerInterfaceIfOpen(caller);
        CloseLoggerOperationProgressAndShowError(
            caller, SafeFormat(QStringLiteral("Error reading logger mode (%s)"), {ResultCodeTextOf(facade)}),
            LoggerOperationHelp::ReadingMode);
        return false;
    }
    facade->ReadSerialNumber();
    if (!ResultOK(facade)) {
        // Told, so that a command that stops here does not end without a word.
        CloseCurrentLoggerInterfaceIfOpen(caller);
        CloseLoggerOperationProgressAndShowError(
            caller, SafeFormat(QStringLiteral("Error reading logger serial number (%s)"), {ResultCodeTextOf(facade)}),
            LoggerOperationHelp::ReadingMode);
        return false;
    }
    return true;
}

}  // namespace

bool OpenInterfaceIDLoggerReadModeAndSNLeaveOpenOK(const QString& caller, const QString& progressText)
{
    // The second after another family's logger answered the reads of the first.
    constexpr int kIdentificationsAtMost = 2;
    // Each round repeats the whole sequence, so mode and serial number come from the same
    // identification. The port is still open in the second round, which therefore goes straight on
    // to identifying. If the family is not confirmed after round 2, the port is closed and the
    // error shown.
    for (int identification = 1;; ++identification) {
        if (!OpenInterfaceIDLoggerReadModeAndSNOnceLeaveOpenOK(caller, progressText))
            return false;
        if (LoggerOperationsInterface()->FamilyConfirmedOK())
            return true;
        if (identification == kIdentificationsAtMost) {
            CloseCurrentLoggerInterfaceIfOpen(caller);
            CloseLoggerOperationProgressAndShowError(
                caller, QStringLiteral("Error identifying logger (loggers of two families answered)"),
                LoggerOperationHelp::IdentifyingLogger);
            return false;
        }
    }
}

bool OpenInterfaceIDLoggerReadKernelLeaveOpenOK(const QString& caller, const QString& progressText,
                                                const std::optional<TLoggerIdentity>& expected)
{
    if (!IsBlank(progressText))
        ShowLoggerOperationProgress(progressText);
    if (!OpenCurrentLoggerInterfaceOK(caller))
        return false;
    // The caller's text is the stem of both later ones: "Checking for logger ..." becomes
    // "Checking for logger ... identifying logger", then "Checking for logger ... reading logger
    // information".
    ShowLoggerOperationProgress(progressText + QStringLiteral(" identifying logger"));
    if (IDLoggerClassTypeVersionOK())
        return RequireReadKernelInformationOK(caller, progressText + QStringLiteral(" reading logger information"),
                                              expected);
    ShowIdentificationError(caller);
    return false;
}

bool CheckForLoggerOKEx(const QString& caller, bool closeAfterwards, const std::optional<TLoggerIdentity>& expected)
{
    const bool found =
        OpenInterfaceIDLoggerReadKernelLeaveOpenOK(caller + QStringLiteral("/CheckForLoggerOKEx"),
                                                   QStringLiteral("Checking for logger ..."), expected);
    // Only success needs closing here; the failing steps have closed the port themselves.
    if (found && closeAfterwards)
        CloseCurrentLoggerInterface(caller);
    return found;
}

bool CheckForLoggerAndLeaveOpenOK(const QString& caller, const std::optional<TLoggerIdentity>& expected)
{
    return CheckForLoggerOKEx(caller, false, expected);
}

bool ReadBackAfterModeChange(TKV6LoggerInterface& facade, const QString& caller,
                             const std::function<void()>& readInformation)
{
    // Read, test, wake up, read again: the third failed read returns without another wake-up. The
    // callback's only way to report its outcome is the last result code of this same interface, so
    // it must read through it.
    for (int attempt = 1;; ++attempt) {
        readInformation();
        if (facade.LastResultCode() == KV6Result::OK)
            return true;
        if (attempt == kReadBackAttempts)
            return false;
        // A logger that does not answer its wake-up is not read again: its family is no longer
        // known, and the wake-up's failure is the reason.
        if (!ReawakenLoggerOK(caller))
            return false;
    }
}

void DoViewMemoryReportFile() {}

}  // namespace kvw
