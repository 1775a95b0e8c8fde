/*
 * Settles whether an operation may go on with a logger that can hold a passphrase.
 * CheckForPasswordInLogger asks the logger first, then takes the phrase from the command line or,
 * if a dialog can be answered, from the user, and submits it after a wake-up. A refusal and a
 * missing answer are kept apart throughout: the first becomes a passphrase mismatch, the second
 * keeps the interface's own failure code. The command-line phrase, the dialog hooks and the reason
 * for showing no dialog are static state, to be set before the check runs.
 */
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"

#include "foundation/KVWEventLog.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6ProgressIndication.h"
#include "foundation/kwmessage.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggerops/KV6LoggerOperations.h"

#include <QApplication>
#include <QLineEdit>

#include <exception>

namespace kvw {

namespace {

// Held for the life of the program. A non-empty unanswerableReason stops the dialog from being
// opened and becomes the text of the interface's error.
struct TPasswordState {
    QString commandLinePhrase;
    std::function<void(TSubmitPasswordDialog&)> shownHook;
    std::function<void(int)> help;
    QString unanswerableReason;
};

TPasswordState& State()
{
    static TPasswordState state;
    return state;
}

// Names the logger the operation identified, which is the one that fell silent.
QString NoResponseText(const TKV6LoggerInterface& facade)
{
    const TLoggerIdentity identified = LoggerNamedBy(facade);
    // A serial number of 0 counts as not read, so the text leaves it out and does not name a
    // logger 0.
    if (!LoggerIdentified(identified) || identified.serialNumber == 0)
        return SafeFormat(QStringLiteral("No response from logger (%s)"), {facade.GetResultCodeText()});
    return SafeFormat(QStringLiteral("No response from logger %s (%s)"),
                      {LoggerSerialNumberText(identified.serialNumber), facade.GetResultCodeText()});
}

// Serves as a marker as well as a text: HelpForMessage and the check in CheckForPasswordInLogger
// compare messages with it to tell a refusal from a silent logger. A refusal worded differently
// would be taken for no response.
const QString kIncorrectPassphrase = QStringLiteral("Incorrect passphrase");

QString CapsLockRefusalText()
{
    return QStringLiteral("Incorrect passphrase (Caps Lock is turned on)\r\rYou have entered an incorrect passphrase, "
                          "but \"Caps Lock\" on \r the keyboard is enabled - did you intend that it be the case?  "
                          "Remember that passphrasses are case-sensitive.");
}

int HelpForMessage(const QString& message)
{
    return message == kIncorrectPassphrase ? PasswordHelp::Incorrect : PasswordHelp::NoResponse;
}

}  // namespace

void SetCommandLinePassPhrase(const QString& phrase)
{
    State().commandLinePhrase = phrase;
}

const QString& CommandLinePassPhrase()
{
    return State().commandLinePhrase;
}

void SetPassPhraseDialogUnanswerable(const QString& reason)
{
    State().unanswerableReason = reason;
}

void SetPasswordDialogShownHook(std::function<void(TSubmitPasswordDialog&)> hook)
{
    State().shownHook = std::move(hook);
}

void SetPasswordDialogHelpHandler(std::function<void(int)> help)
{
    State().help = std::move(help);
}

void PromptUserForPassword(QString& phrase, const TPassPhraseCheck& check, int& response)
{
    // Hidden first so that the progress window does not stand in the way of the dialog.
    HideProgress(QStringLiteral("PromptUserForPassword"));
    phrase.clear();
    // Set before anything can fail: a cancelled dialog and an exception both leave the response at
    // Cancelled.
    response = PasswordResponse::Cancelled;
    try {
        TSubmitPasswordDialog dialog(QApplication::activeWindow(), LoggerOperationServices().capsLockOn);
        dialog.SetCheckCallback(check);
        dialog.SetHelpHandler(State().help);
        dialog.PassphraseEdit()->clear();
        // Called before exec(), which returns only once the dialog has closed.
        if (State().shownHook)
            State().shownHook(dialog);
        if (dialog.exec() != QDialog::Accepted) {
            dialog.HideMessage();
            return;
        }
        // The sanitised form is what is checked, handed back and later submitted, not the text as
        // typed.
        phrase = SanitisePassPhrase(dialog.PassphraseEdit()->text());
        // With no check given, the phrase is accepted untested and the caller has to submit it.
        if (!check) {
            response = PasswordResponse::Accepted;
            return;
        }
        dialog.ShowMessage(QStringLiteral("Checking passphrase with callback..."));
        QString message;
        if (check(phrase, message)) {
            dialog.HideMessage();
            response = PasswordResponse::Accepted;
            return;
        }
        // The dialog has closed: the refusal is shown on its own and its reason kept.
        ShowErrorDialog(message, HelpForMessage(message));
        response = PasswordResponse::CheckFailed;
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("PromptUserForPassword"), QString::fromLocal8Bit(e.what()));
        ShowErrorDialog(QStringLiteral("Unable to open passphrase dialog"), PasswordHelp::DialogFailed);
    }
}

bool WakeUpLoggerAndSubmitPassword(const QString& phrase, QString& message)
{
    message.clear();
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return false;
    // The logger is woken before each submission. If it stays silent, the phrase is not sent and
    // the wake-up's failure code stands.
    if (!ReawakenLoggerOK(QStringLiteral("WakeUpLoggerAndSubmitPassword"))) {
        message = NoResponseText(*facade);
        return false;
    }
    if (facade->SubmitPassPhrase(phrase)) {
        facade->SetLoggerResultOK();
        return true;
    }
    // Any failure that is not a refusal is reported as no response and its code left alone; only a
    // refusal is overwritten with the mismatch code below.
    if (!PassPhraseRefusal(facade->LastResultCode())) {
        message = NoResponseText(*facade);
        return false;
    }
    facade->SetLoggerErrorCode(QStringLiteral("WakeUpLoggerAndSubmitPassword"), KV6Result::PassphraseMismatch);
    message = kIncorrectPassphrase;
    return false;
}

namespace {

// Submits a phrase the user or the command line gave; false has been shown to the user.
bool SubmitGivenPassPhrase(TKV6LoggerInterface& facade, const QString& phrase, bool fromCommandLine,
                           const TPassPhraseRefused& refused)
{
    static const QString routine = QStringLiteral("CheckForPasswordInLogger");
    if (!ReawakenLoggerOK(routine)) {
        ShowErrorDialog(NoResponseText(facade), PasswordHelp::NoResponse);
        return false;
    }
    if (facade.SubmitPassPhrase(phrase)) {
        facade.SetLoggerResultOK();
        return true;
    }
    // An answer the line lost is no refusal: said as such, its failure kept.
    if (!PassPhraseRefusal(facade.LastResultCode())) {
        CloseLoggerOperationProgressAndShowError(routine, NoResponseText(facade), PasswordHelp::NoResponse);
        return false;
    }
    // Set before the callback and the dialogs, so whoever looks at the interface from there finds
    // the mismatch.
    facade.SetLoggerErrorCode(routine, KV6Result::PassphraseMismatch);
    // A given callback takes the place of the event log line; the log is written only for a
    // command-line phrase with no callback. The dialog below is shown in either case.
    if (refused)
        refused(fromCommandLine ? QStringLiteral("Incorrect command-line passphrase") : kIncorrectPassphrase);
    else if (fromCommandLine)  // a script's refusal is kept where its other lines are
        EventLogError(SafeFormat(QStringLiteral("Incorrect command-line passphrase for logger %s: it was left as it is"),
                                 {facade.GetSerialNumberText()}));
    // Caps Lock is looked at only for a typed phrase, as the keyboard's state says nothing about
    // one from the command line.
    if (fromCommandLine)
        ShowErrorDialog(QStringLiteral("Incorrect command-line passphrase"), PasswordHelp::Incorrect);
    else if (LoggerOperationServices().capsLockOn())
        ShowErrorDialog(CapsLockRefusalText(), PasswordHelp::IncorrectCapsLock);
    else
        ShowErrorDialog(kIncorrectPassphrase, PasswordHelp::Incorrect);
    return false;
}

}  // namespace

bool CheckForPasswordInLogger(QString& phrase, const TPassPhraseRefused& refused)
{
    phrase.clear();
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return false;
    // False has two meanings, a passphrase is set or the state could not be read, and the result
    // code tested next tells them apart. On true the phrase stays empty.
    if (facade->LoggerHasNoPassPhrase()) {
        facade->SetLoggerResultOK();
        return true;
    }
    if (facade->LastResultCode() != KV6Result::OK) {
        // The state could not be read: said, so that the operation does not end without a word.
        CloseLoggerOperationProgressAndShowError(QStringLiteral("CheckForPasswordInLogger"), NoResponseText(*facade),
                                                 PasswordHelp::NoResponse);
        return false;
    }
    if (!CommandLinePassPhrase().isEmpty()) {
        // The phrase stays filled in even if the logger refuses it, so the caller must go by the
        // return value. A refused command-line phrase does not lead on to the dialog.
        phrase = CommandLinePassPhrase();
        return SubmitGivenPassPhrase(*facade, phrase, true, refused);
    }
    if (!State().unanswerableReason.isEmpty()) {
        // The caller reports the interface's reason (the command line once, with its own failure).
        static const QString routine = QStringLiteral("CheckForPasswordInLogger");
        facade->SetLoggerError(routine, KV6Result::Canceled, State().unanswerableReason);
        CloseLoggerOperationProgress(routine);
        return false;
    }
    int response = PasswordResponse::Cancelled;
    // Tells the refusal callback of wrong phrases only, not of a logger that did not answer.
    // Capturing by reference holds because the dialog is finished before this function returns.
    const TPassPhraseCheck check = [&refused](const QString& typed, QString& message) {
        const bool accepted = WakeUpLoggerAndSubmitPassword(typed, message);
        if (!accepted && refused && message == kIncorrectPassphrase)
            refused(message);
        return accepted;
    };
    PromptUserForPassword(phrase, check, response);
    // The error has been shown and the interface holds its code; going on would replace that
    // reason with Canceled.
    if (response == PasswordResponse::CheckFailed)
        return false;
    if (response != PasswordResponse::Accepted) {
        facade->SetLoggerErrorCode(QStringLiteral("CheckForPasswordInLogger"), KV6Result::Canceled);
        return false;
    }
    // The check has already had this phrase accepted once; it is submitted again after another
    // wake-up, and this second answer decides the result.
    return SubmitGivenPassPhrase(*facade, phrase, false, refused);
}

}  // namespace kvw
