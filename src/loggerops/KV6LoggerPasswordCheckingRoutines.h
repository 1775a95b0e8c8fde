#pragma once

// The pass-phrase step of stop, re-use and programming: whether the logger needs its pass phrase,
// taking the command line's or asking the user, and submitting it. The interface's result tells
// the caller why the step failed: 6 refused, 73 cancelled, or the communication error.

#include "loggerops/KV6PasswordDialog.h"

#include <QString>

namespace kvw {

namespace PasswordHelp {
inline constexpr int NoResponse = 907200;
inline constexpr int Incorrect = 907909;
inline constexpr int IncorrectCapsLock = 907910;
inline constexpr int DialogFailed = 50560;
}  // namespace PasswordHelp

// Responses of PromptUserForPassword.
namespace PasswordResponse {
inline constexpr int Accepted = 1;
inline constexpr int Cancelled = 2;
// The logger refused or did not answer when the accepted phrase was submitted once more after the
// dialog closed; the user has been told and the interface keeps the reason.
inline constexpr int CheckFailed = 3;
}  // namespace PasswordResponse

// The pass phrase the command line gave ("PASSWORD"); while set, every pass-phrase step of the
// run uses it and never asks.
void SetCommandLinePassPhrase(const QString& phrase);
const QString& CommandLinePassPhrase();

// Where nobody could answer the pass-phrase dialog (a run without a display), a logger that needs
// its phrase and was given none fails at once with this reason instead of waiting on a dialog
// nobody sees. Empty: the dialog is shown.
void SetPassPhraseDialogUnanswerable(const QString& reason);

// Shown with each pass-phrase dialog just before it runs (tests answer it there).
void SetPasswordDialogShownHook(std::function<void(TSubmitPasswordDialog&)> hook);
// Opens help for the dialog's Help button.
void SetPasswordDialogHelpHandler(std::function<void(int)> help);

void PromptUserForPassword(QString& phrase, const TPassPhraseCheck& check, int& response);
bool WakeUpLoggerAndSubmitPassword(const QString& phrase, QString& message);
// `refused`, when given, hears the reason of each phrase the logger refused (the dialog asks again
// after one), so that a caller with a log of its own can tell it there.
using TPassPhraseRefused = std::function<void(const QString& reason)>;
bool CheckForPasswordInLogger(QString& phrase, const TPassPhraseRefused& refused = {});

}  // namespace kvw
