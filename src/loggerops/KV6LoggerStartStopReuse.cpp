#include "loggerops/KV6LoggerStartStopReuse.h"

#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6MDIChildForm.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6ProgressIndication.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggerops/KV6LoggerIdentity.h"
#include "loggerops/KV6LoggerOperationEventLines.h"
#include "loggerops/KV6LoggerOperationWindow.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggerops/KV6LoggerQueryRead.h"
#include "loggerops/KV6RecalibrationExpiryOperations.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include <optional>

namespace kvw {

namespace {

constexpr int kSummaryTab = 0;
constexpr TDateTime kRecentSaveSpan = 1.0 / 1440.0;  // one minute
constexpr TKV6InterfaceResult kCannotReuseInStartDelay = 101;
constexpr TKV6InterfaceResult kCannotReuseWhenReady = 102;
// The start results that say for certain that the logger did not start: refused in its mode, or
// its mode read back after the command.
constexpr TKV6InterfaceResult kStartRefusedStartDelay = 93;
constexpr TKV6InterfaceResult kStartRefusedLogging = 94;
constexpr TKV6InterfaceResult kStartRefusedStopped = 95;
constexpr TKV6InterfaceResult kFailedToStart = 104;
constexpr TKV6InterfaceResult kFailedToReuse = 106;
// The stop results that say for certain that the logger did not stop.
constexpr TKV6InterfaceResult kStopRefusedStartDelay = 98;
constexpr TKV6InterfaceResult kStopRefusedStopped = 99;
constexpr TKV6InterfaceResult kStopRefusedReady = 100;
constexpr TKV6InterfaceResult kFailedToStop = 105;

// The confirmations name the logger the window shows, as its title does, so that the answer is
// about that logger and no other.
QString NamingLogger(const QString& question, const TKV6MDIChildDataForm& window)
{
    const TKV6LoggerDataSet& d = window.DataSet();
    QString name = SafeFormat(TranslateText(QStringLiteral("Logger %s"), 533), {d.FormattedSerialNumber});
    if (!d.LoggerDescription.trimmed().isEmpty())
        name += QStringLiteral(" (%1)").arg(d.LoggerDescription.trimmed());
    return question + QStringLiteral("\r\r") + name;
}

// The answer to a confirmation: the user's, or Yes without asking while its [Prompts] setting is
// off (the dialog's box switches it off).
enum class TAnswer : std::uint8_t { Yes, No, YesNotAsked };

TAnswer Confirmed(const QString& name, bool& askFlag, const QString& question, const TKV6MDIChildDataForm& window,
                  int helpContext)
{
    if (!askFlag)
        return TAnswer::YesNotAsked;
    return ShowConfirmDialog(name, NamingLogger(question, window), helpContext, askFlag) == mrYes ? TAnswer::Yes
                                                                                                  : TAnswer::No;
}

void ShowResultError(const QString& caller, const QString& format, const QString& resultText, int helpContext)
{
    CloseCurrentLoggerInterfaceIfOpen(caller);
    CloseLoggerOperationProgressAndShowError(caller, SafeFormat(format, {resultText}), helpContext);
}

// A command, or the read back after it, that met another logger in the reader: said and logged as
// it stands, and nothing of that logger is shown in the window.
void TellOtherLogger(TKV6LoggerInterface& facade, const QString& caller, int helpContext)
{
    const TKV6InterfaceResult code = facade.LastResultCode();
    const QString text = facade.LastResultText();
    EventLogError(text);
    CloseCurrentLoggerInterfaceIfOpen(caller);
    CloseLoggerOperationProgressAndShowError(caller, text, helpContext);
    facade.SetLoggerError(caller, code, text);
}

// After a question on screen the logger is asked nothing more unless it is still the target.
bool TargetAfterQuestionOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerTarget& target,
                           int helpContext)
{
    if (!OpenCurrentLoggerInterfaceOK(caller))  // it says why
        return false;
    if (TargetStillAnswersOK(facade, caller, target))
        return true;
    if (facade.LastResultCode() == kNotTheLoggerRead)
        TellOtherLogger(facade, caller, helpContext);
    else
        ShowResultError(caller, QStringLiteral("Error accessing logger information (%s)"), facade.GetResultCodeText(),
                        LoggerOperationHelp::AccessingInformation);
    return false;
}

// The outcome of a mode change the logger took: a change whose information could not be read
// back afterwards is not confirmed to its caller, and a script's run does not end as a success.
void TellReadBack(TKV6LoggerInterface& facade, const QString& caller, bool readBack, TKV6InterfaceResult result,
                  const QString& change)
{
    if (readBack) {
        facade.SetLoggerResultOK();
        return;
    }
    facade.SetLoggerError(caller, result,
                          SafeFormat(QStringLiteral("Logger %s, but its information could not be read back (%s). "
                                                    "Query the logger."),
                                     {change, ResultCodeText(result)}));
}

bool LoggerHasStarted(const TKV6LoggerInterface& facade)
{
    const TKV6LoggerMode mode = facade.GetLoggerMode();
    return mode == KV6LoggerMode::StartDelay || mode == KV6LoggerMode::Logging;
}

// After a start: the progress line, the read back from the target and the recalibration's summary check.
bool ReadBackAfterStart(TKV6LoggerInterface& facade, TLoggerTarget& target)
{
    static const QString caller = QStringLiteral("DoStartLogger");
    ShowLoggerOperationProgress(QStringLiteral("Checking logger has started ..."));
    if (!ReadBackFromTargetOK(facade, caller, target, QStringLiteral("started")))
        return false;
    if (facade.RecalExpirySupported())
        CheckForRecalibrationAdjustmentOnSummaryRead(caller, facade);
    // Another logger met by the adjustment after the start: the start itself is told, not lost in it.
    if (facade.LastResultCode() == kNotTheLoggerRead)
        facade.SetLoggerError(caller, kNotTheLoggerRead,
                              QStringLiteral("Logger %1 was started; then another logger answered in its place and was "
                                             "left as it is (%2)")
                                  .arg(LoggerSerialNumberText(target.SerialNumber()), facade.LastResultText()));
    return true;
}

}  // namespace

// A start that failed otherwise may have been taken by the logger: its acknowledgement, or the
// answer to the mode read after it, may be what was lost.
bool StartMayHaveTaken(TKV6InterfaceResult result)
{
    return result != KV6Result::OK && result != kStartRefusedStartDelay && result != kStartRefusedLogging &&
           result != kStartRefusedStopped && result != kFailedToStart;
}

QString MayHaveStartedText(TKV6InterfaceResult result, const QString& serialNumberText)
{
    return SafeFormat(QStringLiteral("Logger %smay have started: its mode could not be read back (%s). Query the "
                                     "logger before starting or re-using it."),
                      {serialNumberText.isEmpty() ? QString() : serialNumberText + QLatin1Char(' '),
                       ResultCodeText(result)});
}

bool ReuseMayHaveTaken(TKV6InterfaceResult result)
{
    return result != KV6Result::OK && result != kCannotReuseInStartDelay && result != kCannotReuseWhenReady &&
           result != kFailedToReuse;
}

QString MayHaveReusedText(TKV6InterfaceResult result, const QString& serialNumberText)
{
    return SafeFormat(QStringLiteral("Logger %smay have been re-used: its mode could not be read back (%s). Query "
                                     "the logger before starting or re-using it."),
                      {serialNumberText.isEmpty() ? QString() : serialNumberText + QLatin1Char(' '),
                       ResultCodeText(result)});
}

void DoStartLogger(TLoggerTarget& target)
{
    static const QString caller = QStringLiteral("DoStartLogger");
    if (!BeginLoggerOperation(QStringLiteral("start logger"), QStringLiteral("Starting logger...")))
        return;
    const TLoggerOperationFinally finally(caller + QStringLiteral("/finally"));
    const TLoggerOperationTargetScope scope(target);
    // The logger is identified and shown first: the question names it, and the start reaches it alone.
    TKV6MDIChildDataForm* window = nullptr;
    if (!GetKV6MDIChildForLoggerOperation(caller, window) || !TargetInReaderOK(target, caller, true))
        return;
    TKV6LoggerInterface& facade = *LoggerOperationsInterface();
    const TAnswer answer = Confirmed(caller, GlobalSettings().Prompts.Starting,
                                     TranslateText(QStringLiteral("Do you wish to start the Kelvanorix logger ?"), 579),
                                     *window, ModeChangeHelp::ConfirmStart);
    if (answer == TAnswer::No ||
        (answer == TAnswer::Yes && !TargetAfterQuestionOK(facade, caller, target, ModeChangeHelp::Starting)))
        return;
    if (!facade.LoggerIsConfigured()) {
        CloseCurrentLoggerInterfaceIfOpen(caller);
        CloseLoggerOperationProgressAndShowError(caller, QStringLiteral("Logger is unconfigured"),
                                                 ModeChangeHelp::Unconfigured);
        return;
    }
    if (!CheckLoggerBatteryOK(facade) || !RequireReawakenLoggerOK(caller) ||
        !CheckForRecalExpiryOnStartLogger(caller, facade))
        return;
    ShowLoggerOperationProgress(Translate(QStringLiteral("Starting logger ...")));
    if (!RequireReawakenLoggerOK(caller))
        return;
    facade.StartLogger(target.SerialNumber());
    TKV6InterfaceResult started = facade.LastResultCode();
    if (started == kNotTheLoggerRead) {
        TellOtherLogger(facade, caller, ModeChangeHelp::Starting);
        return;
    }
    bool unconfirmed = StartMayHaveTaken(started);
    const bool readBack = ReadBackAfterStart(facade, target);
    const TKV6InterfaceResult readBackResult = facade.LastResultCode();
    if (readBackResult == kNotTheLoggerRead) {  // the command reached the target, taken out after it
        target.MayHaveChanged(TLoggerChange::Started);
        TellOtherLogger(facade, caller, ModeChangeHelp::Starting);
        return;
    }
    if (readBack && unconfirmed) {  // the logger's information tells what the mode read could not
        unconfirmed = false;
        if (LoggerHasStarted(facade))
            started = KV6Result::OK;
    }
    window->UpdateFromLoggerInterface(facade);
    CloseCurrentLoggerInterfaceIfOpen(caller);
    window->SetChildActiveTab(kSummaryTab);
    if (unconfirmed) {
        CloseLoggerOperationProgressAndShowError(
            caller, SafeFormat(QStringLiteral("The logger may have started (%s)"), {ResultCodeText(started)}),
            QStringLiteral("Its mode could not be read back after the start command. Query the logger to see "
                           "whether it is logging before starting or re-using it."),
            ModeChangeHelp::Starting);
        target.MayHaveChanged(TLoggerChange::Started);
        EventLogWarning(MayHaveStartedText(started, LoggerSerialNumberText(target.SerialNumber())));
        facade.SetLoggerError(caller, started, MayHaveStartedText(started));
        return;
    }
    if (started != KV6Result::OK) {
        ShowResultError(caller, QStringLiteral("Error starting logger (%s)"), ResultCodeText(started),
                        ModeChangeHelp::Starting);
        facade.SetLoggerErrorCode(caller, started);
        return;
    }
    if (!readBack)  // started all the same: the window lacks its fresh information
        CloseLoggerOperationProgressAndShowError(
            caller, SafeFormat(QStringLiteral("Error reading logger information: %s"), {ResultCodeText(readBackResult)}),
            LoggerOperationHelp::AccessingInformation);
    target.Changed(TLoggerChange::Started);
    KeepLoggerOperationWindow();
    EventLogOK(LoggerStartedEventText(window->DataSet()));
    TellReadBack(facade, caller, readBack, readBackResult, QStringLiteral("started"));
}

void DoStartLogger()
{
    TLoggerTarget target;
    DoStartLogger(target);
}

namespace {

// A stop whose answer, or the check after it, was lost may have been taken.
bool StopMayHaveTaken(TKV6InterfaceResult result)
{
    return result != KV6Result::OK && result != kStopRefusedStartDelay && result != kStopRefusedStopped &&
           result != kStopRefusedReady && result != kFailedToStop;
}

// The logger's information read back after such a stop tells whether it took it: true with the
// result OK when it reads Stopped, or with the stop's failure when it reads otherwise. When it
// cannot be read, the logger may have stopped: said and logged, naming it, and false.
bool StopReadBackOK(TKV6MDIChildDataForm& window, TKV6LoggerInterface& facade, TLoggerTarget& target)
{
    static const QString caller = QStringLiteral("DoStopLogger");
    const TKV6InterfaceResult stopped = facade.LastResultCode();
    const QString unconfirmed = facade.LastResultText();
    ShowLoggerOperationProgress(Translate(QStringLiteral("Reading logger information ...")));
    const bool readBack = ReadBackFromTargetOK(facade, caller, target, QStringLiteral("stopped"));
    if (facade.LastResultCode() == kNotTheLoggerRead) {  // the command reached the target, taken out after it
        TellOtherLogger(facade, caller, ModeChangeHelp::Stopping);
        return false;
    }
    if (readBack) {
        if (facade.GetLoggerMode() == KV6LoggerMode::Stopped)
            facade.SetLoggerResultOK();
        else
            facade.SetLoggerError(caller, stopped, unconfirmed);
        return true;
    }
    window.SetChildActiveTab(kSummaryTab);
    const QString text = unconfirmed.contains(LoggerSerialNumberText(target.SerialNumber()))
                             ? unconfirmed
                             : SafeFormat(QStringLiteral("Logger %s may have been stopped: its mode could not be read "
                                                         "back (%s). Query the logger before starting or re-using it."),
                                          {LoggerSerialNumberText(target.SerialNumber()), ResultCodeText(stopped)});
    EventLogWarning(text);
    CloseCurrentLoggerInterfaceIfOpen(caller);
    CloseLoggerOperationProgressAndShowError(caller, text, ModeChangeHelp::Stopping);
    facade.SetLoggerError(caller, stopped, text);
    return false;
}

}  // namespace

void DoStopLogger(TLoggerTarget& target)
{
    static const QString caller = QStringLiteral("DoStopLogger");
    if (!BeginLoggerOperation(QStringLiteral("stop logger"), QStringLiteral("Stopping logger...")))
        return;
    const TLoggerOperationFinally finally(caller + QStringLiteral("/finally"));
    const TLoggerOperationTargetScope scope(target);
    TKV6MDIChildDataForm* window = nullptr;
    if (!GetKV6MDIChildForLoggerOperation(caller, window) || !TargetInReaderOK(target, caller, true))
        return;
    TKV6LoggerInterface& facade = *LoggerOperationsInterface();
    const TAnswer answer = Confirmed(caller, GlobalSettings().Prompts.Stopping,
                                     TranslateText(QStringLiteral("Do you wish to stop the Kelvanorix logger ?"), 580),
                                     *window, ModeChangeHelp::ConfirmStop);
    QString phrase;
    if (answer == TAnswer::No ||
        (answer == TAnswer::Yes && !TargetAfterQuestionOK(facade, caller, target, ModeChangeHelp::Stopping)) ||
        !CheckForPasswordInLogger(phrase))
        return;
    ShowLoggerOperationProgress(Translate(QStringLiteral("Stopping logger...")));
    facade.StopLogger(target.SerialNumber());
    if (facade.LastResultCode() == kNotTheLoggerRead) {
        TellOtherLogger(facade, caller, ModeChangeHelp::Stopping);
        return;
    }
    if (StopMayHaveTaken(facade.LastResultCode()) && !StopReadBackOK(*window, facade, target))
        return;
    window->UpdateFromLoggerInterface(facade);
    window->SetChildActiveTab(kSummaryTab);
    if (facade.LastResultCode() != KV6Result::OK) {
        ShowResultError(caller, QStringLiteral("Error stopping logger (%s)"), facade.GetResultCodeText(),
                        ModeChangeHelp::Stopping);
        return;
    }
    KeepLoggerOperationWindow();
    EventLogOK(LoggerStoppedEventText(window->DataSet()));
}

void DoStopLogger()
{
    TLoggerTarget target;
    DoStopLogger(target);
}

namespace {

// This run's last save of the trip the logger holds now, if any.
std::optional<SavedLoggerTrip> SavedTripOf(const TLoggerIdentity& now)
{
    for (const SavedLoggerTrip& saved : GlobalProgramState().SavedLoggerTrips) {
        const TLoggerIdentity trip{.serialNumber = saved.SerialNumber, .loggerClass = saved.LoggerClass,
                                   .tripStart = saved.TripStart};
        if (IsSameTrip(trip, now))
            return saved;
    }
    return std::nullopt;
}

// Samples the logger holds that this run did not take: beyond what the run's read of it took (a
// script's read), or else beyond the trip this run saved last from it.
struct TUnreadSamples {
    int held = 0;
    int taken = 0;
    bool byRead = false;
};

std::optional<TUnreadSamples> UnreadSamples(const TKV6LoggerInterface& facade, const TLoggerTarget& target)
{
    const int held = facade.GetSamplesLogged();
    if (const std::optional<int>& read = target.SamplesRead()) {
        if (held == *read)
            return std::nullopt;
        return TUnreadSamples{held, *read, true};
    }
    const std::optional<SavedLoggerTrip> saved = SavedTripOf(LoggerIdentityOf(facade));
    if (!saved || saved->SamplesLogged == held)
        return std::nullopt;
    return TUnreadSamples{held, saved->SamplesLogged, false};
}

QString UnreadSamplesText(const TUnreadSamples& unread)
{
    return SafeFormat(unread.byRead ? QStringLiteral("The logger holds %s samples; %s were read.")
                                    : QStringLiteral("The logger holds %s samples; %s were read and saved."),
                      {QString::number(unread.held), QString::number(unread.taken)});
}

// A script's re-use after its read: a logger that holds samples the read did not take is not
// re-used, as that would erase them unread.
bool ReadTookEverySampleOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerTarget& target)
{
    const std::optional<TUnreadSamples> unread = UnreadSamples(facade, target);
    if (!unread || !unread->byRead)
        return true;
    const QString text =
        SafeFormat(QStringLiteral("Logger %s was not re-used: %s Re-using it would erase the samples not read."),
                   {LoggerSerialNumberText(target.SerialNumber()), UnreadSamplesText(*unread)});
    EventLogError(text);
    CloseCurrentLoggerInterfaceIfOpen(caller);
    CloseLoggerOperationProgressAndShowError(caller, text, ModeChangeHelp::ReadBeforeReuse);
    facade.SetLoggerError(caller, kFailedToReuse, text);
    return false;
}

// The re-use question: it names the logger, and a logger that holds samples this run did not save
// is said to, with its default No and whatever the [Prompts] setting.
TAnswer ReuseConfirmed(const TKV6LoggerInterface& facade, const TLoggerTarget& target,
                       const TKV6MDIChildDataForm& window)
{
    static const QString caller = QStringLiteral("DoReuseLogger");
    const QString question = TranslateText(QStringLiteral("Do you wish to re-use the Kelvanorix logger ?"), 581);
    const std::optional<TUnreadSamples> unread = UnreadSamples(facade, target);
    if (!unread)
        return Confirmed(caller, GlobalSettings().Prompts.Reusing, question, window, ModeChangeHelp::ConfirmReuse);
    const QString text = NamingLogger(question, window) + QStringLiteral("\r\r") + UnreadSamplesText(*unread) +
                         QStringLiteral(" Re-using it erases all of them.");
    return ShowQuestionDefaultNoAfterProgress(caller, text, ModeChangeHelp::ConfirmReuse) == mrYes ? TAnswer::Yes
                                                                                                  : TAnswer::No;
}

// A logger this re-use stopped logged on until the stop: samples it took after the read before the
// re-use are told as before any re-use (a script's re-use refuses them). Its information is read
// again for that.
bool NoSamplesUnsavedSinceOK(TKV6MDIChildDataForm& window, TKV6LoggerInterface& facade, TLoggerTarget& target)
{
    static const QString caller = QStringLiteral("DoReuseLogger");
    if (!ReadBackAfterModeChange(facade, caller, [&facade] { facade.ReadKernelInformation(); })) {
        ShowResultError(caller, QStringLiteral("Error reading logger information: %s"), facade.GetResultCodeText(),
                        LoggerOperationHelp::AccessingInformation);
        return false;
    }
    if (!TargetInReaderOK(target, caller, true) || !ReadTookEverySampleOK(facade, caller, target))
        return false;
    if (!UnreadSamples(facade, target))
        return true;
    if (ReuseConfirmed(facade, target, window) == TAnswer::Yes)
        return TargetAfterQuestionOK(facade, caller, target, ModeChangeHelp::Reusing);
    facade.SetLoggerError(caller, KV6Result::Canceled,
                          QStringLiteral("User canceled out of re-using a logger holding samples not saved"));
    return false;
}

// Offers to read and save the trip unless this run saved the trip as the logger holds it now
// within the last minute.
void ReadBeforeReuse(TKV6MDIChildDataForm& window, TKV6LoggerInterface& facade, const TLoggerTarget& target)
{
    static const QString caller = QStringLiteral("DoReuseLogger");
    const std::optional<SavedLoggerTrip> trip = SavedTripOf(LoggerIdentityOf(facade));
    const bool savedJustNow = trip && trip->SamplesLogged == facade.GetSamplesLogged() &&
                              LoggerOperationServices().nowUTC() - trip->SavedUTC <= kRecentSaveSpan;
    if (savedJustNow)
        return;
    CloseLoggerOperationProgress(caller);
    int response = mrCancel;
    ShowVerifyDialog(NamingLogger(QStringLiteral("The data from this logger has not been recently read. Do you wish "
                                                 "to read the data and save it before re-using the logger ?"),
                                  window),
                     response, ModeChangeHelp::ReadBeforeReuse);
    if (response == mrNo) {
        facade.SetLoggerError(caller, KV6Result::OK, QStringLiteral("User elected not to read data before reuse"));
        return;
    }
    if (response != mrYes) {
        facade.SetLoggerError(caller, KV6Result::Canceled,
                              QStringLiteral("User canceled out of verify to read data before reuse"));
        return;
    }
    // The read is of the logger the question was about, and of no other put in meanwhile.
    if (!TargetAfterQuestionOK(facade, caller, target, ModeChangeHelp::ReadingBeforeReuse))
        return;
    ShowLoggerOperationProgress(QStringLiteral("Reading logger data ..."));
    ReadLoggerDataIntoChild(window, false);
    if (facade.LastResultCode() != KV6Result::OK) {
        if (facade.LastResultCode() != kNotTheLoggerRead)  // said already
            CloseLoggerOperationProgressAndShowError(
                caller, SafeFormat(QStringLiteral("Error reading logger data (%s)"), {facade.GetResultCodeText()}),
                ModeChangeHelp::ReadingBeforeReuse);
        return;
    }
    int dialogResult = 0;
    TKV6InterfaceResult saved = KV6Result::OK;
    SaveKV6DatafileAs(window, dialogResult, saved);
    facade.SetLoggerErrorCode(caller, saved);
}

// Stops a logger that still logs, after asking; true when the pass phrase was given for it.
bool StopBeforeReuse(TKV6MDIChildDataForm& window, TKV6LoggerInterface& facade, const TLoggerTarget& target)
{
    static const QString caller = QStringLiteral("DoReuseLogger");
    CloseLoggerOperationProgress(caller);
    PromptsSettings& prompts = GlobalSettings().Prompts;
    const int answer = prompts.Stopping
                           ? ShowConfirmDialog(caller,
                                               QStringLiteral("This logger must be stopped before it can be reused. "
                                                              "Do you wish to stop the logger ?"),
                                               ModeChangeHelp::ConfirmStop, prompts.Stopping)
                           : int(mrYes);
    if (answer != mrYes) {
        facade.SetLoggerError(caller, KV6Result::Canceled,
                              QStringLiteral("User canceled out of stop before reuse verify dialog"));
        return false;
    }
    ShowLoggerOperationProgress(QStringLiteral("Checking logger for reuse ..."));
    QString phrase;
    if (!TargetAfterQuestionOK(facade, caller, target, ModeChangeHelp::Stopping) ||
        !CheckForPasswordInLogger(phrase))
        return false;
    ShowLoggerOperationProgress(Translate(QStringLiteral("Stopping logger...")));
    facade.StopLogger(target.SerialNumber());
    if (facade.LastResultCode() == kNotTheLoggerRead) {
        TellOtherLogger(facade, caller, ModeChangeHelp::Stopping);
        return true;
    }
    window.UpdateFromLoggerInterface(facade);
    if (facade.LastResultCode() == KV6Result::OK) {
        KeepLoggerOperationWindow();  // the logger changed: the window shows it as it is now
        EventLogOK(LoggerStoppedEventText(window.DataSet()));
    } else {  // said here: the re-use below does not run and would not tell it
        ShowResultError(caller, QStringLiteral("Error stopping logger (%s)"), facade.GetResultCodeText(),
                        ModeChangeHelp::Stopping);
    }
    return true;
}

void ReuseNow(TKV6MDIChildDataForm& window, TKV6LoggerInterface& facade, TLoggerTarget& target)
{
    static const QString caller = QStringLiteral("DoReuseLogger");
    ShowLoggerOperationProgress(Translate(QStringLiteral("Reusing logger ...")));
    facade.ReuseLogger(target.SerialNumber());
    TKV6InterfaceResult reused = facade.LastResultCode();
    if (reused == kNotTheLoggerRead) {
        TellOtherLogger(facade, caller, ModeChangeHelp::Reusing);
        return;
    }
    const QString reusedText = facade.GetResultCodeText();
    bool unconfirmed = ReuseMayHaveTaken(reused);
    ShowLoggerOperationProgress(Translate(QStringLiteral("Reading logger information ...")));
    const bool readBack = ReadBackFromTargetOK(facade, caller, target, QStringLiteral("re-used"));
    const TKV6InterfaceResult readBackResult = facade.LastResultCode();
    if (readBackResult == kNotTheLoggerRead) {  // the command reached the target, taken out after it
        target.MayHaveChanged(TLoggerChange::Reused);
        TellOtherLogger(facade, caller, ModeChangeHelp::Reusing);
        return;
    }
    if (readBack)
        ShowKernelInformationInChild(window);
    if (readBack && unconfirmed) {  // the logger's information tells what the lost answer could not
        unconfirmed = false;
        if (facade.GetLoggerMode() == KV6LoggerMode::Ready)
            reused = KV6Result::OK;
    }
    window.SetChildActiveTab(kSummaryTab);
    if (unconfirmed) {
        ShowResultError(caller, QStringLiteral("The logger may have been re-used (%s)"), ResultCodeText(reused),
                        ModeChangeHelp::Reusing);
        target.MayHaveChanged(TLoggerChange::Reused);
        EventLogWarning(MayHaveReusedText(reused, LoggerSerialNumberText(target.SerialNumber())));
        facade.SetLoggerError(caller, reused, MayHaveReusedText(reused));
        return;
    }
    // A refused re-use is told even when the logger's information was read back afterwards.
    if (reused != KV6Result::OK) {
        ShowResultError(caller, QStringLiteral("Error reusing logger (%s)"), reusedText, ModeChangeHelp::Reusing);
        facade.SetLoggerErrorCode(caller, reused);
        return;
    }
    if (!readBack)  // re-used all the same: the window lacks its fresh information
        CloseLoggerOperationProgressAndShowError(
            caller, SafeFormat(QStringLiteral("Error reading logger information: %s"), {ResultCodeText(readBackResult)}),
            LoggerOperationHelp::AccessingInformation);
    target.Changed(TLoggerChange::Reused);
    KeepLoggerOperationWindow();
    EventLogOK(LoggerReusedEventText(window.DataSet()));
    TellReadBack(facade, caller, readBack, readBackResult, QStringLiteral("re-used"));
    // Its next start would wait for the spent date's span: said, not left to be found.
    if (const QString kept = facade.StartDateKeptByReuse(); !kept.isEmpty()) {
        EventLogError(kept);
        CloseLoggerOperationProgressAndShowError(caller, kept, ModeChangeHelp::Reusing);
    }
}

}  // namespace

void DoReuseLogger(TLoggerTarget& target)
{
    static const QString caller = QStringLiteral("DoReuseLogger");
    if (!BeginLoggerOperation(QStringLiteral("reuse logger"), QStringLiteral("Reusing logger...")))
        return;
    const TLoggerOperationFinally finally(caller + QStringLiteral("/finally"));
    const TLoggerOperationTargetScope scope(target);
    if (!OpenInterfaceIDLoggerReadModeAndSNLeaveOpenOK(caller, QStringLiteral("Reusing logger ...")) ||
        !TargetInReaderOK(target, caller, false))
        return;
    TKV6LoggerInterface& facade = *LoggerOperationsInterface();
    const TKV6LoggerMode mode = facade.GetLoggerMode();
    if (mode == KV6LoggerMode::Ready || mode == KV6LoggerMode::StartDelay) {
        const bool ready = mode == KV6LoggerMode::Ready;
        facade.SetLoggerErrorCode(caller, ready ? kCannotReuseWhenReady : kCannotReuseInStartDelay);
        ShowResultError(caller, QStringLiteral("Unable to reuse logger (%s)"), facade.GetResultCodeText(),
                        ready ? ModeChangeHelp::ReuseReady : ModeChangeHelp::ReuseStartDelay);
        return;
    }
    // The logger is identified and shown first: the question names it, and the re-use reaches it alone.
    TKV6MDIChildDataForm* window = nullptr;
    if (!GetKV6MDIChildForLoggerOperation(caller, window) || !TargetInReaderOK(target, caller, true) ||
        !ReadTookEverySampleOK(facade, caller, target))
        return;
    const TAnswer answer = ReuseConfirmed(facade, target, *window);
    if (answer == TAnswer::No ||
        (answer == TAnswer::Yes && !TargetAfterQuestionOK(facade, caller, target, ModeChangeHelp::Reusing)))
        return;
    if (!CheckLoggerBatteryOK(facade) || !RequireReawakenLoggerOK(caller) ||
        !CheckForRecalExpiryOnReuseLogger(caller, facade))
        return;
    ReadBeforeReuse(*window, facade, target);
    bool phraseGiven = false;
    const bool stopping = facade.LastResultCode() == KV6Result::OK && facade.GetLoggerMode() == KV6LoggerMode::Logging;
    if (stopping)
        phraseGiven = StopBeforeReuse(*window, facade, target);
    QString phrase;
    if (facade.LastResultCode() == KV6Result::OK &&
        TargetAfterQuestionOK(facade, caller, target, ModeChangeHelp::Reusing) &&
        (!stopping || NoSamplesUnsavedSinceOK(*window, facade, target)) &&
        (phraseGiven || CheckForPasswordInLogger(phrase)))
        ReuseNow(*window, facade, target);
}

void DoReuseLogger()
{
    TLoggerTarget target;
    DoReuseLogger(target);
}

}  // namespace kvw
