/*
 * Decides whether an operation on a logger may go on, given its battery level and its
 * recalibration expiry, and asks or informs the user on the way. The checks return true to proceed
 * and false to stop, and have shown their own dialog by then. Before a start, a logger that is not
 * expired may also have its expiry date adjusted, which writes to the logger; programming
 * parameters and reuse share a check that leaves the date alone. The caller text grows with each
 * routine's name, so logs and error codes show the path taken.
 */
#include "loggerops/KV6RecalibrationExpiryOperations.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FormatArg.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/TimingUtilities.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggerops/KV6LoggerIdentity.h"
#include "loggerops/KV6LoggerOperations.h"
#include "settings/ProgramSettings.h"

namespace kvw {

namespace {

// The span to the expiry date in short words ("in 3 days", "2 hours ago") and the date itself,
// with its zone: a dialog has no label that says at which offset its dates stand.
FormatArgs ExpiryArgs(const TKV6LoggerInterface& facade)
{
    // Both times are in UTC, so the difference is the true span: positive while the expiry lies
    // ahead, negative once it has passed. The order of the two results matters, as the messages
    // name the span first and the date second.
    const TDateTime expiry = facade.GetRecalExpiryDate();
    return {RelativeShortSpanText(expiry - LoggerOperationServices().nowUTC()), UTCToDisplayLongDateLongTimeZoneText(expiry)};
}

// Shared by the start and the summary read. It reports nothing to its caller: an adjustment that
// is not supported, not enabled or not possible does not stop the operation around it.
void RunRecalibrationAdjustment(const QString& chain, TKV6LoggerInterface& facade, const TLoggerIdentity& logger)
{
    if (!facade.RecalExpirySupported() || !facade.GetRecalExpiryEnable())
        return;
    // The adjustment writes to the logger: only to the one the operation acts on.
    if (!OperationLoggerAnswersOK(facade, chain, logger)) {
        // The reason goes to the debug log alone; the user sees no message from here.
        if (ODSEnabled())
            ODSLogText(chain + QStringLiteral(": recalibration adjustment not run: ") + facade.LastResultText());
        return;
    }
    if (ODSEnabled())
        ODSLogText(chain + QStringLiteral(": running recalibration adjustment"));
    // Read before the adjustment, because comparing the date before and after is how this routine
    // learns whether anything was programmed.
    const TDateTime before = facade.GetProgrammedRecalExpiryUTCDate();
    facade.CheckForRecalExpiryAdjustment();
    // A change to the logger like any other: one event-log line naming it.
    const TDateTime after = facade.GetProgrammedRecalExpiryUTCDate();
    // Both conditions are needed: a failed exchange must not be logged as a change, and an
    // adjustment that left the date as it was is no change to the logger.
    if (facade.LastResultCode() == KV6Result::OK && after != before)
        EventLogOK(QStringLiteral("Logger recalibration expiry programmed: %1;Expiry,%2;")
                       .arg(facade.GetSerialNumberText(), UTCToDisplayStampZoneText(after)));
}

}  // namespace

// Both limits are exclusive: a battery at exactly the error limit is not Exhausted, and one at
// exactly the warning limit raises no alert. The error limit is tested first, because a level
// below it would normally be below the warning limit too.
TBatteryAlert BatteryAlertFor(double percent)
{
    if (percent < kBatteryErrorLimitPercent)
        return TBatteryAlert::Exhausted;
    return percent < kBatteryWarningLimitPercent ? TBatteryAlert::Low : TBatteryAlert::None;
}

// Returns false only if the user cancels an alert. Even an exhausted battery is left to the user's
// decision, unlike an expired calibration, which stops the operation outright.
bool CheckLoggerBatteryOK(const TKV6LoggerInterface& facade)
{
    const SummarySettings& summary = GlobalSettings().Summary;
    // Either setting switched off, or a logger that gives no battery reading, counts as passed
    // without a question.
    if (!summary.ShowBatteryStatus || !summary.WarnWhenBatteryExhausted || !facade.GetBatteryRemainingAvailable())
        return true;
    const double percent = facade.GetBatteryRemainingPercent();
    // Starts as mrOk so that the None case, which shows no dialog, passes the test at the end.
    int response = mrOk;
    switch (BatteryAlertFor(percent)) {
    case TBatteryAlert::Exhausted:
        ODSLog(QStringLiteral("Battery remaining (%1.1f%%) less than error limit (%1.1f%%)"),
               {percent, kBatteryErrorLimitPercent});
        ShowAlertDialogWithResponse(QStringLiteral("This logger's battery is exhausted.\r\rYou should not continue "
                                                   "using this logger as there is the possibility it will fail to "
                                                   "function correctly"),
                                    response, CheckHelp::BatteryExhausted);
        break;
    case TBatteryAlert::Low:
        ODSLog(QStringLiteral("Battery remaining (%1.1f%%) less than warning limit (%1.1f%%)"),
               {percent, kBatteryWarningLimitPercent});
        ShowAlertDialogWithResponse(QStringLiteral("This logger's battery is nearly exhausted.\r\rYou will be able to "
                                                   "continue using the logger but there is the possibility it will "
                                                   "fail to function correctly"),
                                    response, CheckHelp::BatteryLow);
        break;
    case TBatteryAlert::None:
        break;
    }
    return response != mrCancel;
}

// Expired refuses the start. Warning puts the question whatever the prompt setting says, while
// InPeriod and InGracePeriod put it only if that prompt is switched on. Unless the user cancels,
// these three then run the adjustment. The result tells whether to start, not whether the
// adjustment succeeded.
bool CheckForRecalExpiryOnStartLogger(const QString& caller, TKV6LoggerInterface& facade,
                                      const TLoggerIdentity& logger)
{
    static const QString routine = QStringLiteral("CheckForRecalExpiryOnStartLogger");
    // Read once and kept, so the branch taken and the status name in the log text below cannot
    // differ.
    const std::uint8_t status = facade.GetRecalExpiryStatus();
    switch (status) {
    case RecalExpiry::Expired:
        ShowErrorDialog(TranslateFormat(QStringLiteral("This logger's calibration expired %s. The logger cannot be "
                                                       "used.  Return the logger for calibration."),
                                        ExpiryArgs(facade)),
                        CheckHelp::RecalExpired);
        // Records the refusal on the facade with the call path, so code further up can tell an
        // expired calibration from other failures.
        facade.SetLoggerErrorCode(caller + u'/' + routine, kCalibrationPeriodExpired);
        return false;
    case RecalExpiry::Warning: {
        int response = mrOk;
        ShowAlertDialogWithResponse(
            TranslateFormat(QStringLiteral("This logger's calibration expires %s.\r\rYou will not be able to use the "
                                           "logger after %s\r\r"),
                            ExpiryArgs(facade)),
            response, CheckHelp::RecalWarningOnStart);
        if (response == mrCancel)
            return false;
        // The question may have stood open for a long time, so the logger is woken before the
        // adjustment speaks to it.
        ReawakenLoggerOK(caller + u'/' + routine);
        CheckForRecalibrationAdjustmentOnStart(caller + u'/' + routine + QStringLiteral(" (RES=Warning)"), facade,
                                               logger);
        return true;
    }
    // The grace period is handled like the normal period: the user may be told the date, but the
    // start is allowed.
    case RecalExpiry::InPeriod:
    case RecalExpiry::InGracePeriod: {
        // Taken by reference, not copied, so the flag handed to the dialog below is the one in the
        // global settings.
        PromptsSettings& prompts = GlobalSettings().Prompts;
        if (prompts.RecalibrateLogger) {
            const int answer = ShowWarningDialog(
                routine,
                TranslateFormat(QStringLiteral("This logger's calibration expires %s.\r\rYou will not be able to use "
                                               "the logger after %s"),
                                ExpiryArgs(facade)),
                CheckHelp::RecalWarningOnStart, prompts.RecalibrateLogger);
            // Reached only when the prompt was shown; with the prompt off there is no answer to
            // test and the start goes on.
            if (answer == mrCancel)
                return false;
        }
        ReawakenLoggerOK(caller + u'/' + routine);
        CheckForRecalibrationAdjustmentOnStart(
            caller + u'/' + routine + QStringLiteral(" (RES=%1)").arg(RecalExpiryStatusName(status)), facade, logger);
        return true;
    }
    // For other status values there is neither a question nor an adjustment.
    default:
        return true;
    }
}

// Milder than the check before a start: only Expired and Warning show a dialog, the prompt setting
// is not consulted, and nothing here adjusts the date. Expired always refuses; Warning refuses if
// the user cancels.
bool CheckForRecalExpiryOnProgramParametersOrReuse(const QString& caller, TKV6LoggerInterface& facade)
{
    static const QString routine = QStringLiteral("CheckForRecalExpiryOnProgramParametersOrReuse");
    switch (facade.GetRecalExpiryStatus()) {
    case RecalExpiry::Expired:
        ShowErrorDialog(TranslateFormat(QStringLiteral("The recalibration period expired %s. This logger cannot be "
                                                       "used.  Return the logger for recalibration."),
                                        ExpiryArgs(facade)),
                        CheckHelp::RecalExpired);
        // The path recorded comes from the callers. For the parameters dialog it reads
        // DoProgramParametersDialog/CheckForRecalExpiryOnProgramParameters/CheckForRecalExpiryOnProgramParametersOrReuse.
        facade.SetLoggerErrorCode(caller + u'/' + routine, kCalibrationPeriodExpired);
        return false;
    case RecalExpiry::Warning: {
        int response = mrOk;
        ShowAlertDialogWithResponse(
            TranslateFormat(QStringLiteral("The recalibration period on this logger will expire %s.\r\rYou will not "
                                           "be able to use the logger after %s\r\r"),
                            ExpiryArgs(facade)),
            response, CheckHelp::RecalExpired);
        return response != mrCancel;
    }
    default:
        return true;
    }
}

// Adds its own name to the path, which is how a recorded error tells programming from reuse.
bool CheckForRecalExpiryOnProgramParameters(const QString& caller, TKV6LoggerInterface& facade)
{
    return CheckForRecalExpiryOnProgramParametersOrReuse(caller + QStringLiteral("/CheckForRecalExpiryOnProgramParameters"),
                                                         facade);
}

bool CheckForRecalExpiryOnReuseLogger(const QString& caller, TKV6LoggerInterface& facade)
{
    return CheckForRecalExpiryOnProgramParametersOrReuse(caller + QStringLiteral("/CheckForRecalExpiryOnReuseLogger"),
                                                         facade);
}

// The name added here marks the start as the origin in the debug log. The logger identity is
// passed on so that the write can be withheld if a different logger answers.
void CheckForRecalibrationAdjustmentOnStart(const QString& caller, TKV6LoggerInterface& facade,
                                            const TLoggerIdentity& logger)
{
    RunRecalibrationAdjustment(caller + QStringLiteral("/CheckForRecalibrationAdjustmentOnStart"), facade, logger);
}

// Does the same work as on a start, but with no expiry question beforehand, so reading a summary
// can also change the expiry date held in the logger.
void CheckForRecalibrationAdjustmentOnSummaryRead(const QString& caller, TKV6LoggerInterface& facade,
                                                  const TLoggerIdentity& logger)
{
    RunRecalibrationAdjustment(caller + QStringLiteral("/CheckForRecalibrationAdjustmentOnSummaryRead"), facade,
                               logger);
}

}  // namespace kvw
