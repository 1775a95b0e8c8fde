#pragma once

// The steps start, stop and re-use share: the confirmation that names the logger, the check that the
// logger answering after a question is still the one identified, and the read back after a command
// that decides and records what the command did. Each fills the operation's account (TOperationEnd)
// and leaves telling it to the operation's end.

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

namespace kvw {

class TKV6LoggerInterface;
class TKV6MDIChildDataForm;
class TLoggerTarget;
class TOperationEnd;

// The question, and below it the logger the window shows, as its title names it.
QString NamingLogger(const QString& question, const TKV6MDIChildDataForm& window);

// The answer to a confirmation: the user's, or Yes without asking while its [Prompts] setting is
// off (the dialog's box switches it off).
enum class TAnswer : std::uint8_t { Yes, No, YesNotAsked };
TAnswer Confirmed(const QString& name, bool& askFlag, const QString& question, const TKV6MDIChildDataForm& window,
                  int helpContext);

// After a question on screen the logger is asked nothing more unless it is still the target: false,
// with the account saying why (another logger in the reader, or none answering).
bool TargetAfterQuestionOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerTarget& target,
                           TOperationEnd& end);
// The logger woken before it is asked to change: false, with the account saying why.
bool LoggerAwakeOK(const QString& caller, TOperationEnd& end);

// The pass phrase of a protected logger, before it is asked to change: false with the account
// saying why (refused, no answer), or declined by the user's Cancel.
bool PhraseGivenOK(QString& phrase, TOperationEnd& end);

// After a command, its account taken from the interface: the target's information read back and
// shown in `window`, and recorded. A command whose answer was lost is decided by the mode read back
// (one of `reached`, or not done for `failed`); information that does not come back is said, and
// another logger answering instead is named and left as it is.
void ReadBackAfterCommand(TKV6LoggerInterface& facade, const QString& caller, TLoggerTarget& target,
                          TKV6MDIChildDataForm& window, TOperationEnd& end,
                          std::initializer_list<TKV6LoggerMode> reached, TKV6InterfaceResult failed);

// The stop of the target and its read back: true when it stopped.
bool StopTargetOK(TKV6LoggerInterface& facade, const QString& caller, TLoggerTarget& target,
                  TKV6MDIChildDataForm& window, TOperationEnd& end);

}  // namespace kvw
