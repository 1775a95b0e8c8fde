/*
 * Carries out the steps around a change of a logger's mode: asking, waking, checking the pass
 * phrase, stopping and reading back. Each step reports by its return value and writes the reason
 * into the TOperationEnd it was given. After a command, its result is first taken into that
 * account, then the target is read back, and DecideByReadBack settles the outcome from what came
 * back. The data window is updated along the way, so that it does not show another logger's
 * information as the target's.
 */
#include "loggerops/KV6LoggerModeChangeSteps.h"

#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6MDIChildForm.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "loggerops/KV6LoggerStartStopReuse.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerIdentity.h"
#include "loggerops/KV6LoggerOperationAccounts.h"
#include "loggerops/KV6LoggerOperationWindow.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"

namespace kvw {

namespace {

constexpr TKV6InterfaceResult kFailedToStop = 105;
constexpr int kChangedLoggerTab = 0;  // the Summary

}  // namespace

QString NamingLogger(const QString& question, const TKV6MDIChildDataForm& window)
{
    return NamingLogger(question, window.DataSet());
}

TAnswer Confirmed(const QString& name, bool& askFlag, const QString& question, const TKV6MDIChildDataForm& window,
                  int helpContext)
{
    // Kept apart from Yes, so that the code asking can tell whether a dialog was on screen. The
    // dialog gets askFlag by reference and may switch it off for later calls; an answer other than
    // mrYes counts as No.
    if (!askFlag)
        return TAnswer::YesNotAsked;
    return ShowConfirmDialog(name, NamingLogger(question, window), helpContext, askFlag) == mrYes ? TAnswer::Yes
                                                                                                  : TAnswer::No;
}

bool TargetAfterQuestionOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerTarget& target,
                           TOperationEnd& end)
{
    if (!OpenCurrentLoggerInterfaceOK(caller)) {  // it says why
        end.StepFailed(facade);
        return false;
    }
    TLoggerIdentity answering;
    if (TargetStillAnswersOK(facade, caller, target, &answering))
        return true;
    // The check fails in two ways: another logger answered, which the account records beside the
    // logger it already names, or none did, and then the interface's last result is the reason.
    if (facade.LastResultCode() == kNotTheLoggerRead)
        end.MetBefore(end.Account().logger, answering);
    else
        end.StepFailed(facade, false);
    return false;
}

bool LoggerAwakeOK(const QString& caller, TOperationEnd& end)
{
    if (ReawakenLoggerOK(caller))
        return true;
    if (const TKV6LoggerInterface* facade = LoggerOperationsInterface())
        end.StepFailed(*facade, false);
    return false;
}

bool PhraseGivenOK(QString& phrase, TOperationEnd& end)
{
    if (CheckForPasswordInLogger(phrase))
        return true;
    // The reason for the refusal is read from the interface's last result, so no other command may
    // come between the check and this point.
    const TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return false;
    // The user's Cancel; a phrase that cannot be asked for is the run's failure, said by its caller.
    if (facade->LastResultCode() == KV6Result::Canceled && facade->LastResultText().isEmpty())
        end.Declined();
    else
        end.StepFailed(*facade, facade->LastResultCode() != KV6Result::Canceled);
    return false;
}

void ReadBackAfterCommand(TKV6LoggerInterface& facade, const QString& caller, TLoggerTarget& target,
                          TKV6MDIChildDataForm& window, TOperationEnd& end,
                          std::initializer_list<TKV6LoggerMode> reached, TKV6InterfaceResult failed)
{
    if (end.Account().outcome == TActionOutcome::NotDone)
        return;  // nothing changed: the window keeps what it showed
    ShowLoggerOperationProgress(Translate(QStringLiteral("Reading logger information ...")));
    TLoggerIdentity answering;
    // On failure the account is still decided, with no data set given, so the outcome rests on the
    // command's own account and on the logger in answering, if one was met.
    if (!ReadBackFromTargetOK(facade, caller, target, answering)) {
        // Nothing of another logger is shown or recorded as the target's.
        ShowLoggerStateNotKnownInChild(window);
        end.DecideByReadBack(facade, nullptr, answering, reached, failed);
        return;
    }
    // The window is filled before its data set is handed to DecideByReadBack, which would
    // otherwise be given what the window held before the command.
    ShowKernelInformationInChild(window);
    window.SetChildActiveTab(kChangedLoggerTab);
    end.DecideByReadBack(facade, &window.DataSet(), answering, reached, failed);
}

bool StopTargetOK(TKV6LoggerInterface& facade, const QString& caller, TLoggerTarget& target,
                  TKV6MDIChildDataForm& window, TOperationEnd& end)
{
    ShowLoggerOperationProgress(Translate(QStringLiteral("Stopping logger...")));
    facade.StopLogger(target.SerialNumber());
    // Taken directly after the command, since the read back replaces the interface's last result.
    end.TakeCommand(facade);
    // ReadBackAfterCommand returns early for a command not done, without reaching the read back
    // that forgets the trip; here it is forgotten in that case too.
    target.TripChanges();
    // The record of the stop gives what the logger holds after it: its last samples came meanwhile.
    ReadBackAfterCommand(facade, caller, target, window, end, {KV6LoggerMode::Stopped}, kFailedToStop);
    // A stop can be done without information read back: the function then returns true, but the
    // operation window is not kept.
    if (end.Account().Done() && end.Account().readBack != nullptr)
        KeepLoggerOperationWindow();  // the logger changed: the window shows it as it is now
    return end.Account().Done();
}

}  // namespace kvw
