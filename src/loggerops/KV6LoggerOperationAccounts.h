#pragma once

// How the account of an operation on a logger (KV6LoggerAccount.h) is told: the event log's lines,
// the window's message, and the end of an operation that tells both and leaves the interface's
// result as the account says. The command line and the automatic mode tell the same account
// through these, so that no two places can disagree about a logger.

#include "loggercomms/facade/KV6LoggerAccount.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace kvw {

class TKV6LoggerDataSet;
class TKV6LoggerInterface;
class TLoggerTarget;

enum class TAccountLineKind : std::uint8_t { Record, Information, Warning, Error };

struct TAccountLine
{
    TAccountLineKind kind;
    QString text;
};

// The event-log lines of an account: the record of an action done (with the figures the logger held
// when read back after it, or that they could not be read), then its sentence when it has one.
// None for an action the user declined.
std::vector<TAccountLine> AccountEventLines(const TLoggerAccount& account);
void WriteAccountToEventLog(const TLoggerAccount& account);
// The window's message: for an action the logger was asked and did not do, the window's own words
// ("Error stopping logger (%s)") and the logger; otherwise the account's sentence. Empty for a
// plain success or a declined action.
QString AccountMessage(const TLoggerAccount& account);
// The result an account leaves for the operation's caller (a script's run stops at one that is not
// 0): 0 for an action done as asked, or one re-used whose start at a date stays on (told beside it);
// kNotTheLoggerRead where another logger was met; else `failure`.
TKV6InterfaceResult AccountResult(const TLoggerAccount& account, TKV6InterfaceResult failure);

// The one decision of what a command did to the logger meant, made where the operation ends from
// what was read back after it: `figures`, that logger's information, or null when it did not come
// back, the interface's result then saying why. Another logger answering in its place
// (kNotTheLoggerRead, `answering`) is named and left as it is; after a command whose outcome is not
// known it may be the one that took it, unless it was read in a mode the command does not leave. A
// lost answer is decided by the mode read back (one of `reached`), a write not read back as set by
// the figures (a period of 0 is one the logger answered it holds). False when the command is
// settled as not done (for `failed`).
bool DecidedByReadBack(TLoggerAccount& account, const TKV6LoggerInterface& facade, const TKV6LoggerDataSet* figures,
                       const TLoggerIdentity& answering, std::initializer_list<TKV6LoggerMode> reached,
                       TKV6InterfaceResult failed);

// The figures of a data set as a record keeps them: the data set without its samples.
std::shared_ptr<const TKV6LoggerDataSet> FiguresOf(const TKV6LoggerDataSet& dataSet);

// The end of one operation on a logger: its account is filled while it runs and told once, when it
// ends: recorded with the run's target, its window message shown (unless a step showed its own),
// its event-log lines written, and the interface's result set from it.
class TOperationEnd
{
public:
    TOperationEnd(TLoggerAction action, TLoggerTarget& target);
    TOperationEnd(const TOperationEnd&) = delete;
    TOperationEnd& operator=(const TOperationEnd&) = delete;

    TLoggerAccount& Account() { return account_; }
    // A step that shows its own message failed: not done, for the interface's reason; the logger is
    // the target, or the logger the step identified (with another one met, as the interface's
    // account says).
    void StepFailed(const TKV6LoggerInterface& facade, bool shown = true);
    // The user's No, Cancel or Abort: nothing to tell, the interface's result kept.
    void Declined();
    // The interface's account of its command, taken over with the result it left.
    void TakeCommand(const TKV6LoggerInterface& facade);
    // The logger the operation identified, named once the target names it.
    void Identified(const TLoggerTarget& target);
    // Another logger answered where `expected` was, before it was asked to change: not done, and
    // that logger left as it is.
    void MetBefore(const TLoggerIdentity& expected, const TLoggerIdentity& other);
    // Another logger answered after the command, in place of the logger meant, and was left as it
    // is (or, `how`, may have taken it); the command's outcome stands.
    void MetAfter(const TLoggerIdentity& other, TOtherLoggerMet how = TOtherLoggerMet::After);
    // Done, and its information read back: the figures of `dataSet`.
    void ReadBack(const TKV6LoggerDataSet& dataSet);
    // What the command did, decided from what was read back after it (DecidedByReadBack); the
    // result left as the decision says. False when settled as not done.
    bool DecideByReadBack(const TKV6LoggerInterface& facade, const TKV6LoggerDataSet* figures,
                          const TLoggerIdentity& answering, std::initializer_list<TKV6LoggerMode> reached,
                          TKV6InterfaceResult failed);
    // What was meant, though it is no step's failure: not done, for `reason`.
    void NotDone(const QString& reason, TKV6InterfaceResult failure);
    void MessageShown() { shown_ = true; }
    bool WasMessageShown() const { return shown_; }
    // A line the window's message says after the account's own (the state a run leaves the logger in).
    void AddToMessage(const QString& line) { added_ = line; }
    // A line the window's message says before the account's own.
    void AddBeforeMessage(const QString& line) { before_ = line; }
    bool HasBeforeMessage() const { return !before_.isEmpty(); }
    // Told: recorded, shown, logged and left as the interface's result.
    void Tell(const QString& caller, int helpContext);

private:
    TLoggerAccount account_;
    TLoggerTarget& target_;
    TKV6InterfaceResult failure_ = KV6Result::UnknownError;
    bool shown_ = false;
    QString added_;
    QString before_;
};

}  // namespace kvw
