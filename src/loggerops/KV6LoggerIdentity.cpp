/*
 * Ties a run of operations to one logger by comparing what the logger in the reader answers with
 * the identity named earlier. A TLoggerTarget holds that identity, the sample count and the
 * accounts of the run; the free functions ask the interface for a serial number or kernel
 * information and hand the answer to Matches, IsSameLogger or IsSameLoggerUnit. Failures travel
 * through the interface's last result and last account, which further commands may replace, so the
 * order of reading and restoring them matters. After a change to the logger the trip is forgotten
 * first, then read back and filled in again.
 */
#include "loggerops/KV6LoggerIdentity.h"

#include "foundation/KVWEventLog.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggerops/KV6LoggerOperationAccounts.h"
#include "loggerops/KV6LoggerOperations.h"

#include <QStringList>

#include <functional>
#include <tuple>

namespace kvw {

namespace {

// The logger answering now (family and serial number): woken and asked in its family's protocol,
// and when that fails (a logger of another family, which does not hear it) identified afresh.
std::optional<TLoggerIdentity> LoggerAnswering(TKV6LoggerInterface& facade, const QString& caller)
{
    // ReadSerialNumber gives its outcome through the interface's last result, so the code is
    // tested right after the call. A failed wake skips the read and goes straight to the
    // identification below.
    if (ReawakenLoggerOK(caller)) {
        facade.ReadSerialNumber();
        if (facade.LastResultCode() == KV6Result::OK)
            return LoggerNamedBy(facade);
    }
    // This replaces the result of the first attempt: when it fails too, the last result describes
    // the identification, and TargetStillAnswersOK leaves it as the reason.
    facade.IDLoggerClassTypeVersionSerialNumber();
    if (facade.LastResultCode() == KV6Result::OK)
        return LoggerNamedBy(facade);
    return std::nullopt;
}

// A failure that another logger answering explains: that logger met `when`; otherwise the failure
// stays as it was.
void TellAnotherLoggerAnswering(TKV6LoggerInterface& facade, const QString& caller, const TLoggerIdentity& read,
                                TOtherLoggerMet when, TLoggerIdentity* answeringInstead)
{
    // Code and text are copied before LoggerAnswering, whose own commands overwrite the last
    // result. Without the copies, the failure put back at the end would be that of the later
    // question.
    const TKV6InterfaceResult failure = facade.LastResultCode();
    const QString failureText = facade.LastResultText();
    const std::optional<TLoggerIdentity> answering = LoggerAnswering(facade, caller);
    // The answer may come from a serial number read alone, so the units are compared and the trips
    // are not.
    if (answering && !IsSameLoggerUnit(*answering, read)) {
        const TLoggerIdentity inReader = facade.LoggerFoundInReader(*answering);
        if (answeringInstead)
            *answeringInstead = inReader;
        TellOtherLoggerInReader(facade, caller, read, true, inReader, when);
        return;
    }
    facade.SetLoggerError(caller, failure, failureText);
}

}  // namespace

void TellOtherLoggerInReader(TKV6LoggerInterface& facade, const QString& caller, TLoggerIdentity meant, bool tripRead,
                             const TLoggerIdentity& inReader, TOtherLoggerMet when)
{
    // The identity came by value, so the flag changes in this copy and the identity held by the
    // target keeps its own.
    meant.tripKnown = tripRead;
    TLoggerAccount account;
    account.logger = meant;
    account.otherMet = when;
    account.other = inReader;
    account.reason = ResultText(kNotTheLoggerRead);
    facade.TellOtherLoggerMet(caller, account);
}

bool OperationLoggerAnswersOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerIdentity& logger)
{
    facade.ReadSerialNumber();
    if (facade.LastResultCode() != KV6Result::OK)
        return false;
    // The comparison is by unit, as no trip was read here; the account below therefore gets false
    // for the trip.
    const TLoggerIdentity read = LoggerNamedBy(facade);
    if (IsSameLoggerUnit(read, logger))
        return true;
    TellOtherLoggerInReader(facade, caller, logger, false, facade.LoggerFoundInReader(read), TOtherLoggerMet::Before);
    return false;
}

bool TLoggerTarget::Matches(const TLoggerIdentity& now, bool tripRead)
{
    if (!identity_) {
        identity_ = now;
        identity_->tripKnown = tripRead;
        return true;
    }
    // Trips are compared when both sides have one. After TripChanges, or with tripRead false, the
    // copy has no known trip and the serial number decides; the stored identity is not touched by
    // this narrowing.
    TLoggerIdentity expected = *identity_;
    expected.tripKnown = expected.tripKnown && tripRead;
    if (!IsSameLogger(expected, now))
        return false;
    // Reached after a match, so a trip is taken over from the same logger and later calls can
    // compare it again.
    if (tripRead)
        FillInTrip(*identity_, now);
    return true;
}

const TLoggerAccount* TLoggerTarget::LastChange() const
{
    // Searched from the newest account back, passing over reads and changes that were not done.
    // With stop done, re-use not done and a read, the stop is returned. The pointer goes into
    // accounts_, so a later Record can make it invalid.
    for (auto a = accounts_.rbegin(); a != accounts_.rend(); ++a)
        if (a->action != TLoggerAction::Read && a->outcome != TActionOutcome::NotDone)
            return &*a;
    return nullptr;
}

namespace {

// The account of the run's last read: the trip it holds, const or not as the run is.
template <typename Accounts>
auto* LastReadOf(Accounts& accounts)
{
    // The type follows the constness of the accounts, so Kept can write through the result while
    // TripNotKept, a const method, gets a pointer to const.
    decltype(&accounts.front()) last = nullptr;
    for (auto& account : accounts)
        if (account.action == TLoggerAction::Read)
            last = &account;
    return last;
}

}  // namespace

void TLoggerTarget::Kept(const QString& fileName)
{
    // The newest read counts even when it failed: after a good read and then a failed one, no
    // account is marked as kept.
    if (TLoggerAccount* read = LastReadOf(accounts_); read && read->Done())
        read->keptIn = fileName;
}

bool TLoggerTarget::TripNotKept() const
{
    const TLoggerAccount* read = LastReadOf(accounts_);
    return read && read->Done() && read->keptIn.isEmpty();
}

void TLoggerTarget::TripChanges()
{
    // The count belongs to the trip that is being changed, so both go together; the serial number
    // stays and still names the target.
    samplesRead_.reset();
    if (identity_)
        identity_->tripKnown = false;
}

QString LoggerLeftUnfinishedText(const TLoggerTarget& target, const std::vector<TLoggerAction>& planned)
{
    const TLoggerAccount* last = target.LastChange();
    // One left without a setting it needs was told so, and not ready for use: no step is left to it.
    if (!last || !last->Done() || !last->unset.isEmpty() || !target.Named())
        return {};
    // Indexed by the action's value, so the words must stay in the order of TLoggerAction, and a
    // new action needs its word here.
    static const char* const kToDo[] = {"read", "stop", "re-use", "program", "start"};
    QStringList done;
    QStringList missing;
    QStringList toDo;
    for (const TLoggerAction action : planned) {
        // Relies on the enum's order being the order of the steps. Planned re-use, program and
        // start with programming as the last change give re-use and program as done and start as
        // missing.
        if (action <= last->action) {
            done << ActionDoneWord(action);
        } else {
            missing << ActionDoneWord(action);
            toDo << QString::fromLatin1(kToDo[std::size_t(action)]);
        }
    }
    if (missing.isEmpty())
        return {};
    if (done.isEmpty())  // a change the run made without planning it (a Ready logger needs no re-use)
        done << ActionDoneWord(last->action);
    // Commas between the words and the given word before the last: three words a, b, c with " or "
    // give "a, b or c", and one word stays alone.
    const auto joined = [](const QStringList& words, const QString& last) {
        return words.size() < 2 ? words.join(QString())
                                : words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + last + words.back();
    };
    return QStringLiteral("Logger %1 was %2 but NOT %3: %4 it before use")
        .arg(LoggerSerialNumberText(target.SerialNumber()), joined(done, QStringLiteral(" and ")),
             joined(missing, QStringLiteral(" or ")), joined(toDo, QStringLiteral(" and ")));
}

bool TargetInReaderOK(TLoggerTarget& target, bool tripRead, TOperationEnd& end)
{
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return false;
    const TLoggerIdentity now = LoggerIdentityOf(*facade);
    // A mismatch can arise only when a target was already named, so this copy holds a value
    // wherever it is dereferenced below.
    const std::optional<TLoggerIdentity> before = target.Identity();
    if (target.Matches(now, tripRead)) {
        end.Identified(target);
        return true;
    }
    TLoggerIdentity expected = *before;
    // Narrowed as in Matches, so the account claims a known trip only where the trip took part in
    // the comparison.
    expected.tripKnown = expected.tripKnown && tripRead;
    end.MetBefore(expected, facade->LoggerFoundInReader(now));
    return false;
}

bool TargetStillAnswersOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerTarget& target,
                          TLoggerIdentity* answeringInstead)
{
    // With no target named there is nothing to compare, and the logger is not asked.
    if (!target.Named())
        return true;
    const std::optional<TLoggerIdentity> answering = LoggerAnswering(facade, caller);
    if (!answering)
        return false;
    if (IsSameLoggerUnit(*answering, *target.Identity()))
        return true;
    const TLoggerIdentity inReader = facade.LoggerFoundInReader(*answering);
    if (answeringInstead)
        *answeringInstead = inReader;
    TellOtherLoggerInReader(facade, caller, *target.Identity(), false, inReader, TOtherLoggerMet::Before);
    return false;
}

bool StillTheLoggerOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerIdentity& read,
                      TOtherLoggerMet when, TLoggerIdentity* answeringInstead)
{
    // The outcome of the wake is not tested: the read back that follows decides, and its result is
    // the one told.
    ReawakenLoggerOK(caller);
    if (!ReadBackAfterModeChange(facade, caller, [&facade] { facade.ReadKernelInformation(); })) {
        // A read that met another logger has left it in the last account, so it is taken from
        // there; for other failures the reader is asked again who answers.
        if (facade.LastResultCode() == kNotTheLoggerRead && answeringInstead)
            *answeringInstead = facade.LastAccount().other;
        else
            TellAnotherLoggerAnswering(facade, caller, read, when, answeringInstead);
        return false;
    }
    const TLoggerIdentity found = LoggerIdentityOf(facade);
    if (IsSameLogger(read, found))
        return true;
    const TLoggerIdentity now = facade.LoggerFoundInReader(found);
    if (answeringInstead)
        *answeringInstead = now;
    TellOtherLoggerInReader(facade, caller, read, true, now, when);
    return false;
}

bool ReadAgainUntilTwoAgreeOK(TKV6LoggerInterface& facade, const QString& caller,
                              const std::function<void()>& readInformation, TLoggerIdentity& answeringInstead)
{
    const auto figures = [&facade] {
        return std::tuple{facade.GetSerialNumber(), facade.GetLoggerMode(), facade.GetSamplePeriod(),
                          facade.GetStartDelay()};
    };
    constexpr int kMoreReadsAtMost = 3;
    for (int more = 1;; ++more) {
        // Copied before the read replaces the interface's figures. Each read is compared with the
        // one just before it: figures A, then B, then B succeed on the second further read, while
        // A, B, A, B fail after the third.
        const auto before = figures();
        if (!ReadBackAfterModeChange(facade, caller, readInformation)) {
            if (facade.LastResultCode() == kNotTheLoggerRead)
                answeringInstead = facade.LastAccount().other;
            return false;
        }
        if (figures() == before)
            return true;
        if (more == kMoreReadsAtMost) {
            facade.SetLoggerError(caller, kNotTheLoggerRead, ResultText(kNotTheLoggerRead));
            return false;
        }
    }
}

bool ReadBackFromTargetOK(TKV6LoggerInterface& facade, const QString& caller, TLoggerTarget& target,
                          TLoggerIdentity& answeringInstead)
{
    // Must come before Matches: the command may have changed the trip, and comparing with the old
    // one would reject the target itself. With it forgotten, the serial number decides and the new
    // trip is filled in.
    target.TripChanges();
    answeringInstead = {};
    const auto read = [&facade] { facade.ReadKernelInformation(); };
    if (!ReadBackAfterModeChange(facade, caller, read)) {
        if (facade.LastResultCode() == kNotTheLoggerRead)
            answeringInstead = facade.LastAccount().other;
        return false;
    }
    // Needs the read above, whose figures are the first of the pair to agree.
    if (!ReadAgainUntilTwoAgreeOK(facade, caller, read, answeringInstead))
        return false;
    const TLoggerIdentity now = LoggerIdentityOf(facade);
    if (target.Matches(now, true))
        return true;
    // The command reached the target (the interface read its serial number right after it): the
    // logger now in the reader came after, and is left as it is.
    answeringInstead = facade.LoggerFoundInReader(now);
    facade.SetLoggerError(caller, kNotTheLoggerRead, ResultText(kNotTheLoggerRead));
    return false;
}

void TellLoggerChangedDuringFailedRead(TKV6LoggerInterface& facade, const QString& caller,
                                       const TLoggerIdentity& read, TLoggerIdentity* answeringInstead)
{
    const TKV6InterfaceResult failure = facade.LastResultCode();
    if (failure == kNotTheLoggerRead && answeringInstead)  // the read itself met it
        *answeringInstead = facade.LastAccount().other;
    // Nothing to explain after a success or an abort, and another logger already met is already
    // told; the logger is not asked again in these cases.
    if (failure == KV6Result::OK || failure == kNotTheLoggerRead || failure == KV6Result::Aborted)
        return;
    TellAnotherLoggerAnswering(facade, caller, read, TOtherLoggerMet::DuringRead, answeringInstead);
}

}  // namespace kvw
