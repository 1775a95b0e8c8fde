// The re-use of a logger: offered first to read and save its trip, stopping it first when it still
// logs, and refused where it would erase samples not read.

#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6MDIChildForm.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggerops/KV6LoggerIdentity.h"
#include "loggerops/KV6LoggerModeChangeSteps.h"
#include "loggerops/KV6LoggerOperationAccounts.h"
#include "loggerops/KV6LoggerOperationWindow.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerQueryRead.h"
#include "loggerops/KV6LoggerStartStopReuse.h"
#include "loggerops/KV6RecalibrationExpiryOperations.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include <optional>

namespace kvw {

namespace {

const QString kReuseCaller = QStringLiteral("DoReuseLogger");
constexpr TDateTime kRecentSaveSpan = 1.0 / 1440.0;  // one minute
constexpr TKV6InterfaceResult kCannotReuseInStartDelay = 101;
constexpr TKV6InterfaceResult kCannotReuseWhenReady = 102;
constexpr TKV6InterfaceResult kFailedToReuse = 106;

bool IsJov(const TKV6LoggerInterface& facade)
{
    const TKV6LoggerClass c = facade.GetLoggerClass();
    return c == KV6LoggerClass::Jov1Jov3 || c == KV6LoggerClass::Jov3a;
}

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

// Refused by the logger's mode: Ready (unless a Jov without its period, which a re-use sets) or in
// its start delay. Said in the window's own words.
bool RefusedInItsModeOK(TKV6LoggerInterface& facade, bool periodKnown, TOperationEnd& end)
{
    const TKV6LoggerMode mode = facade.GetLoggerMode();
    const bool ready = mode == KV6LoggerMode::Ready;
    if (!ready && mode != KV6LoggerMode::StartDelay)
        return false;
    if (ready && IsJov(facade) && (!periodKnown || facade.GetSamplePeriod() <= 0))
        return false;
    const TKV6InterfaceResult code = ready ? kCannotReuseWhenReady : kCannotReuseInStartDelay;
    CloseCurrentLoggerInterfaceIfOpen(kReuseCaller);
    CloseLoggerOperationProgressAndShowError(kReuseCaller,
                                             SafeFormat(QStringLiteral("Unable to reuse logger (%s)"), {ResultText(code)}),
                                             ready ? ModeChangeHelp::ReuseReady : ModeChangeHelp::ReuseStartDelay);
    end.NotDone(ResultText(code), code);
    end.MessageShown();
    return true;
}

// A script's re-use after its read: a logger that holds samples the read did not take is not
// re-used, as that would erase them unread.
bool ReadTookEverySampleOK(TKV6LoggerInterface& facade, const TLoggerTarget& target, TOperationEnd& end)
{
    const std::optional<TUnreadSamples> unread = UnreadSamples(facade, target);
    if (!unread || !unread->byRead)
        return true;
    end.NotDone(UnreadSamplesText(*unread) + QStringLiteral(" Re-using it would erase the samples not read."),
                kFailedToReuse);
    CloseCurrentLoggerInterfaceIfOpen(kReuseCaller);
    CloseLoggerOperationProgressAndShowError(kReuseCaller, LoggerAccountText(end.Account()), ModeChangeHelp::ReadBeforeReuse);
    end.MessageShown();
    return false;
}

// The re-use question: it names the logger, and a logger that holds samples this run did not save
// is said to, with its default No and whatever the [Prompts] setting.
TAnswer ReuseConfirmed(const TKV6LoggerInterface& facade, const TLoggerTarget& target,
                       const TKV6MDIChildDataForm& window)
{
    const QString question = TranslateText(QStringLiteral("Do you wish to re-use the Kelvanorix logger ?"), 581);
    const std::optional<TUnreadSamples> unread = UnreadSamples(facade, target);
    if (!unread)
        return Confirmed(kReuseCaller, GlobalSettings().Prompts.Reusing, question, window, ModeChangeHelp::ConfirmReuse);
    const QString text = NamingLogger(question, window) + QStringLiteral("\r\r") + UnreadSamplesText(*unread) +
                         QStringLiteral(" Re-using it erases all of them.");
    return ShowQuestionDefaultNoAfterProgress(kReuseCaller, text, ModeChangeHelp::ConfirmReuse) == mrYes ? TAnswer::Yes
                                                                                                   : TAnswer::No;
}

// A logger this re-use stopped logged on until the stop: samples it took after the read before the
// re-use are told as before any re-use (a script's re-use refuses them). The stop's read back tells.
bool NoSamplesUnsavedSinceOK(TKV6MDIChildDataForm& window, TKV6LoggerInterface& facade, TLoggerTarget& target,
                             TOperationEnd& end)
{
    if (!ReadTookEverySampleOK(facade, target, end))
        return false;
    if (!UnreadSamples(facade, target))
        return true;
    if (ReuseConfirmed(facade, target, window) == TAnswer::Yes)
        return TargetAfterQuestionOK(facade, kReuseCaller, target, end);
    facade.SetLoggerError(kReuseCaller, KV6Result::Canceled,
                          QStringLiteral("User canceled out of re-using a logger holding samples not saved"));
    end.Declined();
    return false;
}

// Offers to read and save the trip unless this run saved the trip as the logger holds it now
// within the last minute, or the logger holds none (Ready: a Jov a re-use left without its period).
// False when the re-use must not go on.
bool ReadBeforeReuseOK(TKV6MDIChildDataForm& window, TKV6LoggerInterface& facade, TLoggerTarget& target,
                       TOperationEnd& end)
{
    const std::optional<SavedLoggerTrip> trip = SavedTripOf(LoggerIdentityOf(facade));
    const bool savedJustNow = trip && trip->SamplesLogged == facade.GetSamplesLogged() &&
                              LoggerOperationServices().nowUTC() - trip->SavedUTC <= kRecentSaveSpan;
    if (savedJustNow || facade.GetLoggerMode() == KV6LoggerMode::Ready)
        return true;
    CloseLoggerOperationProgress(kReuseCaller);
    int response = mrCancel;
    ShowVerifyDialog(NamingLogger(QStringLiteral("The data from this logger has not been recently read. Do you wish "
                                                 "to read the data and save it before re-using the logger ?"),
                                  window),
                     response, ModeChangeHelp::ReadBeforeReuse);
    if (response == mrNo) {
        facade.SetLoggerError(kReuseCaller, KV6Result::OK, QStringLiteral("User elected not to read data before reuse"));
        return true;
    }
    if (response != mrYes) {
        facade.SetLoggerError(kReuseCaller, KV6Result::Canceled,
                              QStringLiteral("User canceled out of verify to read data before reuse"));
        end.Declined();
        return false;
    }
    // The read is of the logger the question was about, and of no other put in meanwhile.
    if (!TargetAfterQuestionOK(facade, kReuseCaller, target, end))
        return false;
    ShowLoggerOperationProgress(QStringLiteral("Reading logger data ..."));
    TOperationEnd read(TLoggerAction::Read, target);
    ReadLoggerDataIntoChild(window, false, read);
    const bool taken = read.Account().Done();
    read.Tell(kReuseCaller, ModeChangeHelp::ReadingBeforeReuse);
    if (!taken) {
        // The read told why; the re-use that cannot follow says only that it was not made.
        end.NotDone(QStringLiteral("its trip could not be read first"), facade.LastResultCode());
        end.MessageShown();
        return false;
    }
    int dialogResult = 0;
    TKV6InterfaceResult saved = KV6Result::OK;
    SaveKV6DatafileAs(window, dialogResult, saved);
    facade.SetLoggerErrorCode(kReuseCaller, saved);
    if (saved == KV6Result::Canceled)
        end.Declined();
    else if (saved != KV6Result::OK)
        end.StepFailed(facade);
    return saved == KV6Result::OK;
}

// Why a re-use did not follow its stop, which was not done and read back.
QString StopNotKnownText(TActionOutcome stop)
{
    switch (stop) {
    case TActionOutcome::Done:
        return QStringLiteral("its information could not be read back after its stop");
    case TActionOutcome::MayHaveBeenDone:
        return QStringLiteral("its stop could not be confirmed");
    case TActionOutcome::NotDone:
        break;
    }
    return QStringLiteral("it was not stopped");
}

// Stops a logger that still logs, after asking, as a stop of its own (told and recorded as one);
// true when it stopped, with `phraseGiven` when its pass phrase was given for it.
bool StopBeforeReuseOK(TKV6MDIChildDataForm& window, TKV6LoggerInterface& facade, TLoggerTarget& target,
                       TOperationEnd& end, bool& phraseGiven)
{
    CloseLoggerOperationProgress(kReuseCaller);
    PromptsSettings& prompts = GlobalSettings().Prompts;
    const int answer =
        prompts.Stopping
            ? ShowConfirmDialog(kReuseCaller,
                                NamingLogger(QStringLiteral("This logger must be stopped before it can be reused. "
                                                            "Do you wish to stop the logger ?"),
                                             window),
                                ModeChangeHelp::ConfirmStop, prompts.Stopping)
            : int(mrYes);
    if (answer != mrYes) {
        facade.SetLoggerError(kReuseCaller, KV6Result::Canceled,
                              QStringLiteral("User canceled out of stop before reuse verify dialog"));
        end.Declined();
        return false;
    }
    ShowLoggerOperationProgress(QStringLiteral("Checking logger for reuse ..."));
    TOperationEnd stop(TLoggerAction::Stop, target);
    QString phrase;
    if (TargetAfterQuestionOK(facade, kReuseCaller, target, stop) && PhraseGivenOK(phrase, stop)) {
        phraseGiven = true;
        StopTargetOK(facade, kReuseCaller, target, window, stop);
    }
    const TActionOutcome outcome = stop.Account().outcome;
    const bool stopped = stop.Account().Done() && stop.Account().readBack != nullptr;
    const bool declined = stop.Account().declined;
    // A stop not done as asked is told in the re-use's message, before the re-use it kept from
    // being made; a step that showed its own message has told the user already.
    const bool toldByStep = stop.WasMessageShown();
    if (!stopped)
        stop.MessageShown();
    stop.Tell(kReuseCaller, ModeChangeHelp::Stopping);
    if (stopped)
        return true;
    if (declined) {
        end.Declined();
        end.MessageShown();
        return false;
    }
    end.NotDone(StopNotKnownText(outcome), facade.LastResultCode());
    if (toldByStep)
        end.MessageShown();
    else
        end.AddBeforeMessage(AccountMessage(stop.Account()));
    return false;
}

void ReuseNow(TKV6MDIChildDataForm& window, TKV6LoggerInterface& facade, TLoggerTarget& target, TOperationEnd& end)
{
    ShowLoggerOperationProgress(Translate(QStringLiteral("Reusing logger ...")));
    facade.ReuseLogger(target.SerialNumber());
    end.TakeCommand(facade);
    target.TripChanges();
    ReadBackAfterCommand(facade, kReuseCaller, target, window, end, {KV6LoggerMode::Ready}, kFailedToReuse);
    if (end.Account().Done() && end.Account().readBack != nullptr)
        KeepLoggerOperationWindow();
}

// Everything the re-use asks and checks before its command; true when the command may go.
bool ReuseAllowedOK(TKV6LoggerInterface& facade, TLoggerTarget& target, TKV6MDIChildDataForm& window,
                    TOperationEnd& end, bool& phraseGiven)
{
    if (RefusedInItsModeOK(facade, true, end) || !ReadTookEverySampleOK(facade, target, end))
        return false;
    const TAnswer answer = ReuseConfirmed(facade, target, window);
    if (answer == TAnswer::No) {
        end.Declined();
        return false;
    }
    if (answer == TAnswer::Yes && !TargetAfterQuestionOK(facade, kReuseCaller, target, end))
        return false;
    if (!CheckLoggerBatteryOK(facade)) {
        end.Declined();
        return false;
    }
    if (!LoggerAwakeOK(kReuseCaller, end))
        return false;
    if (!CheckForRecalExpiryOnReuseLogger(kReuseCaller, facade)) {
        if (facade.LastResultCode() == kCalibrationPeriodExpired)
            end.StepFailed(facade);
        else
            end.Declined();
        return false;
    }
    if (!ReadBeforeReuseOK(window, facade, target, end))
        return false;
    if (facade.GetLoggerMode() == KV6LoggerMode::Logging &&
        (!StopBeforeReuseOK(window, facade, target, end, phraseGiven) ||
         !NoSamplesUnsavedSinceOK(window, facade, target, end)))
        return false;
    QString phrase;
    return TargetAfterQuestionOK(facade, kReuseCaller, target, end) && (phraseGiven || PhraseGivenOK(phrase, end));
}

}  // namespace

void DoReuseLogger(TLoggerTarget& target)
{
    if (!BeginLoggerOperation(QStringLiteral("reuse logger"), QStringLiteral("Reusing logger...")))
        return;
    const TLoggerOperationFinally finally(kReuseCaller + QStringLiteral("/finally"));
    TOperationEnd end(TLoggerAction::Reuse, target);
    TKV6LoggerInterface& facade = *LoggerOperationsInterface();
    // The logger is identified and shown first: the question names it, and the re-use reaches it alone.
    TKV6MDIChildDataForm* window = nullptr;
    bool phraseGiven = false;
    if (!OpenInterfaceIDLoggerReadModeAndSNLeaveOpenOK(kReuseCaller, QStringLiteral("Reusing logger ..."))) {
        end.StepFailed(facade);
    } else if (TargetInReaderOK(target, false, end) && !RefusedInItsModeOK(facade, false, end)) {
        if (!GetKV6MDIChildForLoggerOperation(kReuseCaller, window, target.Identity()))
            end.StepFailed(facade);
        else if (TargetInReaderOK(target, true, end) && ReuseAllowedOK(facade, target, *window, end, phraseGiven))
            ReuseNow(*window, facade, target, end);
    }
    // A logger this re-use stopped and did not re-use is neither logging nor ready: said with the re-use.
    // One that may have been re-used is either: the stop is said first, the account's query after it.
    if (const TLoggerAccount* last = target.LastChange(); last && last->action == TLoggerAction::Stop &&
                                                           !end.Account().declined && !end.Account().Done()) {
        if (end.Account().MayHaveBeenDone())
            end.AddBeforeMessage(QStringLiteral("Logger %1 was stopped by this run.")
                                     .arg(LoggerSerialNumberText(target.SerialNumber())));
        else if (!end.HasBeforeMessage())  // else its stop's message is told with the re-use's
            end.AddToMessage(LoggerLeftUnfinishedText(target, {TLoggerAction::Stop, TLoggerAction::Reuse}));
    }
    end.Tell(kReuseCaller, ModeChangeHelp::Reusing);
}

void DoReuseLogger()
{
    TLoggerTarget target;
    DoReuseLogger(target);
}

}  // namespace kvw
