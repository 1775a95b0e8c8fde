#pragma once

// What an operation did to a logger, as one value made where the operation ends: which logger, what
// was done, may have been done or was not done to it, what was read back from it afterwards and
// what was kept of its trip. Standard error, the window's message, the automatic mode's log and the
// event log each format this value; none builds its own sentence from another path, and no decision
// reads a sentence back.

#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace kvw {

class TKV6LoggerDataSet;

// What an operation does to a logger; the changes in the order a run makes them.
enum class TLoggerAction : std::uint8_t { Read, Stop, Reuse, Program, Start };

enum class TActionOutcome : std::uint8_t { NotDone, MayHaveBeenDone, Done };

// Another logger met in the reader where the one meant was expected, and what that says.
enum class TOtherLoggerMet : std::uint8_t {
    None,
    Before,         // before the command, which was therefore not sent: the other was left as it is
    After,          // after a command the logger meant took: the other was left as it is
    MayHaveTaken,   // after the command, as the command leaves a logger: either may have taken it
    SwappedAround,  // the loggers changed places around the command: either may have taken it
    DuringRead,     // during a read of the trip: what was read is not kept
};

struct TLoggerAccount {
    TLoggerAction action = TLoggerAction::Read;
    // The logger meant; one whose family is not known is a logger the program could not identify.
    TLoggerIdentity logger;
    TActionOutcome outcome = TActionOutcome::NotDone;
    TOtherLoggerMet otherMet = TOtherLoggerMet::None;
    TLoggerIdentity other;
    // Why the action was not done, or why it is not known: the logger's refusal or the line's failure.
    QString reason;
    // Done, and what it needs that was not read back as set (a Jov's "sample period"): when the
    // logger answered that it holds none, not ready for use; else it may not have been set (written,
    // or meant to be, and not read back), and the logger is to be queried.
    QString unset;
    bool unsetAnswered = false;
    // Done, and given a setting a re-use cut short had left it without ("sample period 0:02:30", the
    // "Defaults" set's): ready for use again.
    QString given;
    // Re-used, and its start at a date could not be switched off (why).
    QString startDateKept;
    // The logger's information read back after the action, from that logger; or why it could not be.
    std::shared_ptr<const TKV6LoggerDataSet> readBack;
    QString readBackFailure;
    // A read: the file its trip was saved to; empty while it is not saved.
    QString keptIn;
    // A programming: the named set written; empty for none.
    QString parameterSet;
    // Not done because the user chose so: nothing to tell.
    bool declined = false;
    // Not done because the logger was already as the action leaves it (a stop of a logger stopped):
    // nothing to do, told as information.
    bool alreadyDone = false;

    bool Done() const { return outcome == TActionOutcome::Done; }
    bool MayHaveBeenDone() const { return outcome == TActionOutcome::MayHaveBeenDone; }
    // Done as asked, with nothing left to tell but its record.
    bool Complete() const { return Done() && unset.isEmpty() && startDateKept.isEmpty() && readBack != nullptr; }
};

// "logger ?0001234", or "another logger, not identified".
QString LoggerNameText(const TLoggerIdentity& identity);
// Why a result failed, as an account gives it: the result's own words, or the text that goes with a
// result that has none of its own (a cancel, an unknown error).
QString ResultReasonText(TKV6InterfaceResult code, const QString& text);
// "stopped", "re-used", ... as the action leaves a logger.
QString ActionDoneWord(TLoggerAction action);
// The one sentence of an account that is not a plain success: empty for an action done as asked
// whose information was read back. The same for every place that tells it.
QString LoggerAccountText(const TLoggerAccount& account);

}  // namespace kvw
