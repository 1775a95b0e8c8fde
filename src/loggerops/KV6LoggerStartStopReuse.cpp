/*
 * Starts and stops a logger on the user's command. Each operation identifies the logger and its
 * window, asks for confirmation where the settings want it, checks after a dialog that the same
 * logger is still in the reader, and only then sends the command. The steps record how they ended
 * in one TOperationEnd, which tells the outcome once at the end. The overloads without a target
 * run the same sequence on a fresh one, which the identification fills.
 */
#include "loggerops/KV6LoggerStartStopReuse.h"

#include "datawindow/KV6MDIChildForm.h"
#include "foundation/KVWTranslationRoutines.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerIdentity.h"
#include "loggerops/KV6LoggerModeChangeSteps.h"
#include "loggerops/KV6LoggerOperationAccounts.h"
#include "loggerops/KV6LoggerOperationWindow.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6RecalibrationExpiryOperations.h"
#include "settings/ProgramSettings.h"

namespace kvw {

namespace {

// Given to ReadBackAfterCommand together with the modes a started logger may be in.
constexpr TKV6InterfaceResult kFailedToStart = 104;
constexpr TKV6InterfaceResult kUnconfigured = 43;

// The checks before a start, each of which may stop it: configured, battery, calibration.
bool StartAllowedOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerTarget& target,
                    TOperationEnd& end)
{
    // The interface is closed before the error dialog opens, so it is not held while the user
    // reads. The dialog has then told the outcome already, which MessageShown records for the
    // closing Tell.
    if (!facade.LoggerIsConfigured()) {
        CloseCurrentLoggerInterfaceIfOpen(caller);
        const QString text = QStringLiteral("Logger is unconfigured");
        CloseLoggerOperationProgressAndShowError(caller, text, ModeChangeHelp::Unconfigured);
        end.NotDone(text, kUnconfigured);
        end.MessageShown();
        return false;
    }
    // A battery check that does not pass is recorded as declined, not as a failed step.
    if (!CheckLoggerBatteryOK(facade)) {
        end.Declined();
        return false;
    }
    if (!LoggerAwakeOK(caller, end))
        return false;
    // Identity() is dereferenced here, so the target must already name a logger. DoStartLogger
    // sees to that by identifying it first.
    if (CheckForRecalExpiryOnStartLogger(caller, facade, *target.Identity()))
        return true;
    // Expired (said and refused), or the user's Cancel.
    if (facade.LastResultCode() == kCalibrationPeriodExpired)
        end.StepFailed(facade);
    else
        end.Declined();
    return false;
}

// The start: its command, its read back and the recalibration's check of the logger started.
void StartTarget(TKV6LoggerInterface& facade, TLoggerTarget& target, TKV6MDIChildDataForm& window,
                 TOperationEnd& end)
{
    static const QString caller = QStringLiteral("DoStartLogger");
    if (!StartAllowedOK(facade, caller, target, end))
        return;
    ShowLoggerOperationProgress(Translate(QStringLiteral("Starting logger ...")));
    // The battery's and the calibration's warnings were on screen: the logger answering now must
    // still be the one identified.
    if (!TargetAfterQuestionOK(facade, caller, target, end))
        return;
    facade.StartLogger(target.SerialNumber());
    // The command's result is taken at once, before the read back below uses the same facade and
    // can replace it.
    end.TakeCommand(facade);
    target.TripChanges();
    // Two modes count as started: a logger with a start delay waits in StartDelay, one without it
    // goes straight to Logging.
    ReadBackAfterCommand(facade, caller, target, window, end, {KV6LoggerMode::StartDelay, KV6LoggerMode::Logging},
                         kFailedToStart);
    // What follows needs both a completed start and a window holding the read back, so the
    // recalibration check is skipped if either is lacking.
    if (!end.Account().Done() || end.Account().readBack == nullptr)
        return;
    KeepLoggerOperationWindow();
    if (facade.RecalExpirySupported())
        CheckForRecalibrationAdjustmentOnSummaryRead(caller, facade, *target.Identity());
    // Another logger met by the adjustment after the start: the start itself is told, not lost in it.
    if (facade.LastResultCode() == kNotTheLoggerRead)
        end.MetAfter(facade.LoggerFoundInReader(LoggerNamedBy(facade)));
}

}  // namespace

void DoStartLogger(TLoggerTarget& target)
{
    static const QString caller = QStringLiteral("DoStartLogger");
    // Returning here comes before the guard below exists, so its closing work does not run for an
    // operation that never began.
    if (!BeginLoggerOperation(QStringLiteral("start logger"), QStringLiteral("Starting logger...")))
        return;
    // Must stay a named local: it then lives until the function returns, and being declared before
    // `end` it is destroyed after it, once the outcome has been told.
    const TLoggerOperationFinally finally(caller + QStringLiteral("/finally"));
    TOperationEnd end(TLoggerAction::Start, target);
    TKV6LoggerInterface& facade = *LoggerOperationsInterface();
    // The logger is identified and shown first: the question names it, and the start reaches it alone.
    TKV6MDIChildDataForm* window = nullptr;
    // `window` is filled by this call and is dereferenced only in the branches that follow its
    // success.
    if (!GetKV6MDIChildForLoggerOperation(caller, window, target.Identity())) {
        end.StepFailed(facade);
    } else if (TargetInReaderOK(target, true, end)) {
        const TAnswer answer =
            Confirmed(caller, GlobalSettings().Prompts.Starting,
                      TranslateText(QStringLiteral("Do you wish to start the Kelvanorix logger ?"), 579), *window,
                      ModeChangeHelp::ConfirmStart);
        // YesNotAsked means no question was shown, so there was no wait in which the logger could
        // be exchanged and the second check is left out. After a question that was answered yes,
        // the check decides whether StartTarget runs.
        if (answer == TAnswer::No)
            end.Declined();
        else if (answer == TAnswer::YesNotAsked || TargetAfterQuestionOK(facade, caller, target, end))
            StartTarget(facade, target, *window, end);
    }
    // Reached by each route past BeginLoggerOperation, whether done, declined or failed, so the
    // branches above only record and do not report.
    end.Tell(caller, ModeChangeHelp::Starting);
}

void DoStartLogger()
{
    TLoggerTarget target;
    DoStartLogger(target);
}

// Follows the same course as DoStartLogger, with a phrase to be obtained before the command.
void DoStopLogger(TLoggerTarget& target)
{
    static const QString caller = QStringLiteral("DoStopLogger");
    if (!BeginLoggerOperation(QStringLiteral("stop logger"), QStringLiteral("Stopping logger...")))
        return;
    const TLoggerOperationFinally finally(caller + QStringLiteral("/finally"));
    TOperationEnd end(TLoggerAction::Stop, target);
    TKV6LoggerInterface& facade = *LoggerOperationsInterface();
    TKV6MDIChildDataForm* window = nullptr;
    if (!GetKV6MDIChildForLoggerOperation(caller, window, target.Identity())) {
        end.StepFailed(facade);
    } else if (TargetInReaderOK(target, true, end)) {
        const TAnswer answer =
            Confirmed(caller, GlobalSettings().Prompts.Stopping,
                      TranslateText(QStringLiteral("Do you wish to stop the Kelvanorix logger ?"), 580), *window,
                      ModeChangeHelp::ConfirmStop);
        QString phrase;
        // The order of these conditions matters: the phrase is asked for only once the stop is
        // confirmed and the logger found to be the same. StopTargetOK's return value is not
        // needed, as `end` carries the outcome to Tell.
        if (answer == TAnswer::No)
            end.Declined();
        else if ((answer == TAnswer::YesNotAsked || TargetAfterQuestionOK(facade, caller, target, end)) &&
                 PhraseGivenOK(phrase, end))
            StopTargetOK(facade, caller, target, *window, end);
    }
    end.Tell(caller, ModeChangeHelp::Stopping);
}

void DoStopLogger()
{
    TLoggerTarget target;
    DoStopLogger(target);
}

}  // namespace kvw
