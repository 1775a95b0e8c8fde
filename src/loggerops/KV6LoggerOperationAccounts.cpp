#include "loggerops/KV6LoggerOperationAccounts.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KVWEventLog.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggerops/KV6LoggerIdentity.h"
#include "loggerops/KV6LoggerOperationEventLines.h"
#include "loggerops/KV6LoggerOperations.h"

#include <algorithm>

namespace kvw {

namespace {

// Asked of the logger and not done by it: the window's words for the action, with the logger.
bool RefusedOrFailed(const TLoggerAccount& a)
{
    return a.outcome == TActionOutcome::NotDone && !a.declined && !a.alreadyDone &&
           a.otherMet == TOtherLoggerMet::None && a.unset.isEmpty() && LoggerIdentified(a.logger);
}

// An action done as asked that has something to add is no error: a setting it was given is
// information, a start at a date left on is a warning.
void ShowDoneWithNote(const QString& caller, const QString& message, const TLoggerAccount& account, int helpContext)
{
    CloseLoggerOperationProgress(caller);
    if (account.startDateKept.isEmpty() && account.unset.isEmpty())
        ShowMessageForm(message, TMsgDlgType::mtInformation, Buttons({mbOK}), helpContext);
    else
        ShowAlertDialog(message, helpContext);
}

// A command whose answer was lost, decided by the logger's mode read back after it: done when it is
// one of `reached`; not done (for `failed`, and false) when it is not and no other logger may have
// taken the command instead.
bool SettledByModeReadBack(TLoggerAccount& account, TKV6LoggerMode mode, std::initializer_list<TKV6LoggerMode> reached,
                           TKV6InterfaceResult failed)
{
    if (!account.MayHaveBeenDone())
        return true;
    const bool taken = std::find(reached.begin(), reached.end(), mode) != reached.end();
    const bool eitherMayHave =
        account.otherMet == TOtherLoggerMet::MayHaveTaken || account.otherMet == TOtherLoggerMet::SwappedAround;
    if (taken) {
        account.outcome = TActionOutcome::Done;
        account.otherMet = TOtherLoggerMet::None;
        return true;
    }
    if (eitherMayHave)
        return true;
    // Not taken: the logger keeps what it held, its period too.
    account.outcome = TActionOutcome::NotDone;
    account.otherMet = TOtherLoggerMet::None;
    account.reason = ResultText(failed);
    account.unset.clear();
    account.unsetAnswered = false;
    return false;
}

// A re-use done whose writes after it were not read back as set, decided by the figures read back
// after it: what the logger holds is set, and a period of 0 is one the logger answered it holds.
void SettledByFiguresReadBack(TLoggerAccount& account)
{
    if (!account.Done() || account.unset.isEmpty() || account.readBack == nullptr)
        return;
    const TKV6LoggerDataSet& held = *account.readBack;
    // A Jov re-used holds no period nor delay until they are written: one it reads 0 is not set.
    if (held.SamplePeriod <= 0) {
        account.unset = QStringLiteral("sample period");
        account.unsetAnswered = true;
    } else if (held.StartDelay <= 0) {
        account.unset = QStringLiteral("start delay");
        account.unsetAnswered = true;
    } else {
        account.unset.clear();
        account.unsetAnswered = false;
    }
}

}  // namespace

std::vector<TAccountLine> AccountEventLines(const TLoggerAccount& account)
{
    std::vector<TAccountLine> lines;
    if (account.declined)
        return lines;
    if (account.Done())
        lines.push_back({TAccountLineKind::Record, LoggerActionRecordText(account)});
    const QString text = LoggerAccountText(account);
    if (text.isEmpty())
        return lines;
    // Only the read back failed: the change itself is recorded; the logger is to be queried.
    // Or a setting it needs was not read back as set: it may have been, and the logger is to be queried.
    const bool onlyUnread = account.Done() && (account.unset.isEmpty() || !account.unsetAnswered) &&
                            account.startDateKept.isEmpty() && account.otherMet == TOtherLoggerMet::None;
    const TAccountLineKind kind = account.alreadyDone                           ? TAccountLineKind::Information
                                  : account.MayHaveBeenDone() || onlyUnread ? TAccountLineKind::Warning
                                                                            : TAccountLineKind::Error;
    lines.push_back({kind, text});
    return lines;
}

void WriteAccountToEventLog(const TLoggerAccount& account)
{
    for (const TAccountLine& line : AccountEventLines(account)) {
        switch (line.kind) {
        case TAccountLineKind::Record:
            EventLogOK(line.text);
            break;
        case TAccountLineKind::Information:
            EventLogInfo(line.text);
            break;
        case TAccountLineKind::Warning:
            EventLogWarning(line.text);
            break;
        case TAccountLineKind::Error:
            EventLogError(line.text);
            break;
        }
    }
}

QString AccountMessage(const TLoggerAccount& account)
{
    if (account.declined)
        return {};
    if (!RefusedOrFailed(account))
        return LoggerAccountText(account);
    static const char* const kFormats[] = {"Error reading logger (%s)", "Error stopping logger (%s)",
                                           "Error reusing logger (%s)",
                                           "Unable to update parameters in logger\r\r    Error: \"%s\"",
                                           "Error starting logger (%s)"};
    return SafeFormat(QString::fromLatin1(kFormats[std::size_t(account.action)]), {account.reason}) +
           QStringLiteral("\r\rLogger ") + LoggerSerialNumberText(account.logger.serialNumber);
}

TKV6InterfaceResult AccountResult(const TLoggerAccount& account, TKV6InterfaceResult failure)
{
    const bool asked = account.Done() && account.unset.isEmpty() && account.otherMet == TOtherLoggerMet::None &&
                       (account.readBack != nullptr || account.readBackFailure.isEmpty());
    if (asked)
        return KV6Result::OK;
    // Another logger met: the run goes on with it as another logger, left as it is.
    if (account.otherMet != TOtherLoggerMet::None)
        return kNotTheLoggerRead;
    return failure == KV6Result::OK ? KV6Result::UnknownError : failure;
}

bool DecidedByReadBack(TLoggerAccount& account, const TKV6LoggerInterface& facade, const TKV6LoggerDataSet* figures,
                       const TLoggerIdentity& answering, std::initializer_list<TKV6LoggerMode> reached,
                       TKV6InterfaceResult failed)
{
    if (figures == nullptr) {
        account.readBack.reset();
        if (facade.LastResultCode() != kNotTheLoggerRead) {
            account.readBackFailure = ResultReasonText(facade.LastResultCode(), facade.LastResultText());
            return true;
        }
        // The mode the interface holds is the answering logger's only when it read that one.
        const bool modeOfIt = LoggerIdentityOf(facade).serialNumber == answering.serialNumber;
        const bool leftAsItIs =
            !account.MayHaveBeenDone() ||
            (modeOfIt && std::find(reached.begin(), reached.end(), facade.GetLoggerMode()) == reached.end());
        account.otherMet = leftAsItIs ? TOtherLoggerMet::After : TOtherLoggerMet::MayHaveTaken;
        account.other = answering;
        account.readBackFailure = LoggerNameText(answering) + QStringLiteral(" answered in its place");
        return true;
    }
    account.readBack = FiguresOf(*figures);
    account.readBackFailure.clear();
    const bool taken = SettledByModeReadBack(account, facade.GetLoggerMode(), reached, failed);
    SettledByFiguresReadBack(account);
    return taken;
}

std::shared_ptr<const TKV6LoggerDataSet> FiguresOf(const TKV6LoggerDataSet& dataSet)
{
    auto figures = std::make_shared<TKV6LoggerDataSet>(dataSet);
    for (TKV6LoggerChannel& channel : figures->Channels)
        channel.Samples.clear();
    figures->Comments.clear();
    return figures;
}

TOperationEnd::TOperationEnd(TLoggerAction action, TLoggerTarget& target) : target_(target)
{
    account_.action = action;
    Identified(target);
}

void TOperationEnd::Identified(const TLoggerTarget& target)
{
    if (target.Named())
        account_.logger = *target.Identity();
}

void TOperationEnd::StepFailed(const TKV6LoggerInterface& facade, bool shown)
{
    shown_ = shown_ || shown;
    failure_ = facade.LastResultCode();
    account_.outcome = TActionOutcome::NotDone;
    account_.reason = ResultReasonText(failure_, facade.LastResultText());
    if (failure_ != kNotTheLoggerRead)
        return;
    // The interface met it: the logger meant is named as the interface identified it, by its serial number.
    const TLoggerAccount& met = facade.LastAccount();
    if (!LoggerIdentified(account_.logger))
        account_.logger = met.logger;
    account_.logger.tripKnown = false;
    account_.otherMet = met.otherMet == TOtherLoggerMet::None ? TOtherLoggerMet::Before : met.otherMet;
    account_.other = met.other;
    account_.reason = ResultText(kNotTheLoggerRead);
}

void TOperationEnd::MetBefore(const TLoggerIdentity& expected, const TLoggerIdentity& other)
{
    account_.logger = expected;
    account_.outcome = TActionOutcome::NotDone;
    account_.otherMet = TOtherLoggerMet::Before;
    account_.other = other;
    account_.reason = ResultText(kNotTheLoggerRead);
    failure_ = kNotTheLoggerRead;
}

void TOperationEnd::MetAfter(const TLoggerIdentity& other, TOtherLoggerMet how)
{
    account_.otherMet = how;
    account_.other = other;
    failure_ = kNotTheLoggerRead;
}

void TOperationEnd::ReadBack(const TKV6LoggerDataSet& dataSet)
{
    account_.readBack = FiguresOf(dataSet);
    account_.readBackFailure.clear();
}

bool TOperationEnd::DecideByReadBack(const TKV6LoggerInterface& facade, const TKV6LoggerDataSet* figures,
                                     const TLoggerIdentity& answering, std::initializer_list<TKV6LoggerMode> reached,
                                     TKV6InterfaceResult failed)
{
    const bool taken = DecidedByReadBack(account_, facade, figures, answering, reached, failed);
    if (figures == nullptr && facade.LastResultCode() == kNotTheLoggerRead)
        failure_ = kNotTheLoggerRead;
    else if (!taken)
        failure_ = failed;
    return taken;
}

void TOperationEnd::NotDone(const QString& reason, TKV6InterfaceResult failure)
{
    account_.outcome = TActionOutcome::NotDone;
    account_.reason = reason;
    failure_ = failure;
}

void TOperationEnd::Declined()
{
    account_.outcome = TActionOutcome::NotDone;
    account_.declined = true;
    const TKV6LoggerInterface* facade = LoggerOperationsInterface();
    const bool said = facade && (facade->LastResultCode() == KV6Result::Canceled ||
                                 facade->LastResultCode() == KV6Result::Aborted);
    account_.reason = said ? facade->LastResultText() : QString();
    failure_ = said ? facade->LastResultCode() : KV6Result::Canceled;
}

void TOperationEnd::TakeCommand(const TKV6LoggerInterface& facade)
{
    const TLoggerAccount& command = facade.LastAccount();
    const TLoggerIdentity logger = LoggerIdentified(account_.logger) ? account_.logger : command.logger;
    const TLoggerAction action = account_.action;
    account_ = command;
    account_.action = action;
    account_.logger = logger;
    failure_ = facade.LastResultCode();
}

void TOperationEnd::Tell(const QString& caller, int helpContext)
{
    if (!LoggerIdentified(account_.logger))
        Identified(target_);
    target_.Record(account_);
    QString message = AccountMessage(account_);
    if (!added_.isEmpty())
        message += (message.isEmpty() ? QString() : QStringLiteral("\r\r")) + added_;
    if (!before_.isEmpty())
        message = before_ + (message.isEmpty() ? QString() : QStringLiteral("\r\r")) + message;
    const TKV6InterfaceResult result = AccountResult(account_, failure_);
    if (!shown_ && !message.isEmpty()) {
        CloseCurrentLoggerInterfaceIfOpen(caller);
        if (result == KV6Result::OK || account_.alreadyDone)
            ShowDoneWithNote(caller, message, account_, helpContext);
        else
            CloseLoggerOperationProgressAndShowError(caller, message, helpContext);
    }
    WriteAccountToEventLog(account_);
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return;
    const QString text = account_.declined ? account_.reason : LoggerAccountText(account_);
    facade->SetLoggerError(caller, result, result == KV6Result::OK ? text : text.isEmpty() ? account_.reason : text);
}

}  // namespace kvw
