/*
 * Turns the account of an operation on a logger into the one sentence shown for it. The outcome
 * picks one of three formatters: not done, may have been done, or done. Each tests the facts of
 * the account in a fixed order and mostly tells the first that applies, so moving a test changes
 * which fact wins when several hold. An empty result means there is nothing to tell. The functions
 * only read the account and keep no state between calls.
 */
#include "loggercomms/facade/KV6LoggerAccount.h"

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"
#include "loggermodel/KV6SerialNumbers.h"

namespace kvw {

namespace {

// Closes the sentences about a command whose outcome is in doubt. %1 is filled before the text is
// appended, so a percent sign in a reason put into the first part cannot be taken for a
// placeholder.
const QString kQueryOne = QStringLiteral("Query logger %1 before starting or re-using it.");
const QString kQueryBoth = QStringLiteral("Query both loggers before starting or re-using them.");

QString Serial(const TLoggerIdentity& identity)
{
    return LoggerSerialNumberText(identity.serialNumber);
}

// "logger ?0001234 in the reader", or the logger the program could not identify.
QString InTheReader(const TLoggerIdentity& other)
{
    return LoggerIdentified(other) ? QStringLiteral("logger %1 in the reader").arg(Serial(other))
                                   : QStringLiteral("another logger, not identified, in the reader");
}

// A logger that was not identified comes first, as the later sentences name it by its serial
// number. Another logger in the reader then outranks the remaining causes, and the plain reason is
// the last resort.
QString NotDoneText(const TLoggerAccount& a)
{
    const QString done = ActionDoneWord(a.action);
    if (!LoggerIdentified(a.logger))
        return QStringLiteral("No logger was %1: no logger could be identified in the reader (%2)").arg(done, a.reason);
    switch (a.otherMet) {
    case TOtherLoggerMet::Before:
        // The logger meant is called "read" when its trip is known and "identified" when only its
        // serial number and class are.
        if (!LoggerIdentified(a.other))
            return QStringLiteral("%1 (logger %2 %3, %4)")
                .arg(NotTheLoggerReadText(), Serial(a.logger),
                     a.logger.tripKnown ? QStringLiteral("read") : QStringLiteral("identified"), InTheReader(a.other));
        return LoggerMismatchText(NotTheLoggerReadText(),
                                  a.logger.tripKnown ? QStringLiteral("read") : QStringLiteral("identified"), a.logger,
                                  a.other);
    case TOtherLoggerMet::DuringRead:
        if (!LoggerIdentified(a.other))
            return QStringLiteral("%1 (logger %2 read, %3)")
                .arg(LoggerChangedDuringReadText(), Serial(a.logger), InTheReader(a.other));
        // The same unit without a known trip must not reach LoggerMismatchText, which would print
        // a start date and sample count for both sides, though none was read for the second.
        if (IsSameLoggerUnit(a.logger, a.other) && !a.other.tripKnown)
            return QStringLiteral("%1 (logger %2 read: its trip changed during the read)")
                .arg(LoggerChangedDuringReadText(), Serial(a.logger));
        return LoggerMismatchText(LoggerChangedDuringReadText(), QStringLiteral("read"), a.logger, a.other);
    default:
        break;
    }
    if (a.alreadyDone)
        return QStringLiteral("Logger %1 is already %2: nothing to do").arg(Serial(a.logger), done);
    // Needs the logger's own answer that the setting is missing; without that answer the sentence
    // falls through to the reason below.
    if (!a.unset.isEmpty() && a.unsetAnswered)
        return QStringLiteral("Logger %1 has no %2 set and was not %3: it is not ready for use")
            .arg(Serial(a.logger), a.unset, done);
    return QStringLiteral("Logger %1 was not %2: %3").arg(Serial(a.logger), done, a.reason);
}

QString MayHaveSentence(const TLoggerAccount& a);

// A Jov re-used by a command whose outcome is not known holds no period until it is written, which
// was not read back: the query asked for tells.
QString IfReusedText(const TLoggerAccount& a)
{
    if (a.unset.isEmpty())
        return {};
    return QStringLiteral(" If logger %1 was re-used, its %2 may not have been set.").arg(Serial(a.logger), a.unset);
}

QString MayHaveText(const TLoggerAccount& a)
{
    return MayHaveSentence(a) + IfReusedText(a);
}

QString MayHaveSentence(const TLoggerAccount& a)
{
    const QString logger = Serial(a.logger);
    const QString done = ActionDoneWord(a.action);
    // The comma at the end closes the aside in mid-sentence ("but another logger, not identified,
    // was in the reader"), which LoggerNameText leaves out.
    const QString other = LoggerIdentified(a.other) ? QStringLiteral("logger ") + Serial(a.other)
                                                     : QStringLiteral("another logger, not identified,");
    switch (a.otherMet) {
    // The other logger is known to have been left alone, so only the one meant has to be queried;
    // in the next two cases either may have taken the command, so both are.
    case TOtherLoggerMet::After:
        return QStringLiteral("Logger %1 may have been %2, but %3 was in the reader after the command and was "
                              "left as it is. ")
                   .arg(logger, done, other) +
               kQueryOne.arg(logger);
    case TOtherLoggerMet::MayHaveTaken: {
        // A re-use erases the trip, which this run never read from that logger.
        const QString lost =
            a.action == TLoggerAction::Reuse ? QStringLiteral(" (if so, its trip was not saved)") : QString();
        return QStringLiteral("Logger %1 may have been %2, or %3 instead of it%4: %3 answered after the command as "
                              "the command leaves a logger. ")
                   .arg(logger, done, other, lost) +
               kQueryBoth;
    }
    case TOtherLoggerMet::SwappedAround:
        return QStringLiteral("Logger %1 may have been %2, or %3 in its place: the loggers were swapped around the "
                              "command. ")
                   .arg(logger, done, other) +
               kQueryBoth;
    // With no other logger to blame, the doubt comes from the lost answer, and the reason says how
    // it was lost.
    default:
        return QStringLiteral("Logger %1 may have been %2, but its answer was lost (%3). ").arg(logger, done, a.reason) +
               kQueryOne.arg(logger);
    }
}

// The action took effect, so what is told is what remains wrong, starting with what keeps the
// logger from use. An account that passes every test yields an empty text, the plain success.
QString DoneText(const TLoggerAccount& a)
{
    const QString logger = Serial(a.logger);
    const QString done = ActionDoneWord(a.action);
    if (!a.unset.isEmpty()) {
        const QString other = a.otherMet == TOtherLoggerMet::After && LoggerIdentified(a.other)
                                  ? QStringLiteral(" (logger %1 was in the reader)").arg(Serial(a.other))
                                  : QString();
        if (a.unsetAnswered)
            return QStringLiteral("Logger %1 was %2 but its %3 could not be set%4: it is not ready for use")
                .arg(logger, done, a.unset, other);
        // Written, or meant to be, and not read back from the logger: not known to be unset.
        const QString why = !other.isEmpty() || a.reason.isEmpty() ? other : QStringLiteral(" (%1)").arg(a.reason);
        return QStringLiteral("Logger %1 was %2, but its %3 may not have been set%4. Query logger %1 before "
                              "starting it.")
            .arg(logger, done, a.unset, why);
    }
    if (!a.startDateKept.isEmpty())
        return QStringLiteral("Logger %1 was %2, but its start at a date could not be switched off (%3): set its "
                              "start again before starting it")
            .arg(logger, done, a.startDateKept);
    // Tested ahead of the read-back failure, so when both hold the sentence names the logger that
    // answered instead and not the failed read.
    if (a.otherMet == TOtherLoggerMet::After)
        return QStringLiteral("Logger %1 was %2; then another logger answered in its place and was left as it is (%3)")
            .arg(logger, done, InTheReader(a.other));
    if (a.readBack == nullptr && !a.readBackFailure.isEmpty())
        return QStringLiteral("Logger %1 was %2, but its information could not be read back (%3). Query logger %1.")
            .arg(logger, done, a.readBackFailure);
    // Good news comes last, told only when no test above applied: a given of "sample period
    // 0:02:30" reads as "given the sample period 0:02:30 of the "Defaults" set".
    if (!a.given.isEmpty())
        return QStringLiteral("Logger %1 was %2 and given the %3 of the \"Defaults\" set, as it had none: it is "
                              "ready for use")
            .arg(logger, done, a.given);
    return {};
}

}  // namespace

QString LoggerNameText(const TLoggerIdentity& identity)
{
    return LoggerIdentified(identity) ? QStringLiteral("logger ") + Serial(identity)
                                      : QStringLiteral("another logger, not identified");
}

QString ResultReasonText(TKV6InterfaceResult code, const QString& text)
{
    // These codes say nothing about the cause, so the accompanying text replaces them unless it is
    // empty; for other codes the text is ignored.
    const bool generic = code == KV6Result::UnknownError || code == KV6Result::Canceled || code == KV6Result::OK;
    return generic && !text.isEmpty() ? text : ResultText(code);
}

QString ActionDoneWord(TLoggerAction action)
{
    // Indexed by the value of TLoggerAction, so the words must keep the order of its members, and
    // a new action needs its word at the same place or the lookup runs past the end.
    static const char* const kWords[] = {"read", "stopped", "re-used", "programmed", "started"};
    return QString::fromLatin1(kWords[std::size_t(action)]);
}

QString LoggerAccountText(const TLoggerAccount& account)
{
    switch (account.outcome) {
    case TActionOutcome::NotDone:
        // A choice of the user is not reported, but declined counts only here: an action that was
        // or may have been done is told regardless.
        return account.declined ? QString() : NotDoneText(account);
    case TActionOutcome::MayHaveBeenDone:
        return MayHaveText(account);
    case TActionOutcome::Done:
        return DoneText(account);
    }
    // Reached only by a value outside the three outcomes.
    return {};
}

}  // namespace kvw
