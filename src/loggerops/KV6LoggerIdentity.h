#pragma once

// The logger an operation acts on must be the logger it identified: a logger put in the reader in
// its place between two steps, or during the read, is told apart by its serial number and its
// trip, and is then left as it is. Every command that changes a logger is given the serial number
// of its target (TKV6LoggerInterface); these are the checks around it.

#include "loggercomms/facade/KV6LoggerAccount.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kvw {

class TKV6LoggerInterface;
class TOperationEnd;

// The logger a run of operations acts on (a script's actions, one logger's turn in the automatic
// mode, one operation of the window): the first identification names it and every later step acts
// on it alone. The run's own changes of its trip are followed: until the trip is read again only
// the serial number is compared.
class TLoggerTarget {
public:
    const std::optional<TLoggerIdentity>& Identity() const { return identity_; }
    bool Named() const { return identity_.has_value(); }
    std::uint32_t SerialNumber() const { return identity_ ? identity_->serialNumber : 0; }
    // True when `now` (whose trip was read when `tripRead`) is the target, which it becomes when
    // none was named yet; a trip the run had left open is filled in.
    bool Matches(const TLoggerIdentity& now, bool tripRead);
    void TripChanges();
    void Forget() { *this = TLoggerTarget(); }
    // The count of samples the run's read of the target took; none until a read took them, and
    // none again once the run changed the trip.
    const std::optional<int>& SamplesRead() const { return samplesRead_; }
    void TookSamples(int count) { samplesRead_ = count; }

    // What the run's operations did to the target, each told by its account as it ended; the
    // accounts of operations that ended before naming a logger are kept too.
    void Record(const TLoggerAccount& account) { accounts_.push_back(account); }
    const std::vector<TLoggerAccount>& Accounts() const { return accounts_; }
    // The account of the run's last operation; none before its first.
    const TLoggerAccount* LastAccount() const { return accounts_.empty() ? nullptr : &accounts_.back(); }
    // The last change (stop, re-use, programming, start) the target took or may have taken, and
    // whether it is sure; none while the run changed nothing.
    const TLoggerAccount* LastChange() const;
    // The save of the target's trip to `fileName`, which completes the account of the read that
    // took the trip.
    void Kept(const QString& fileName);
    // The run read the target's trip last and kept it in no file.
    bool TripNotKept() const;

private:
    std::optional<TLoggerIdentity> identity_;
    std::optional<int> samplesRead_;
    std::vector<TLoggerAccount> accounts_;
};

// Another logger answering where `meant` was, which is left as it is: told by the account the
// interface keeps (kNotTheLoggerRead, its sentence the result's text), `meant` named as the run found
// it, its trip read or only identified, and the other logger met `when`.
void TellOtherLoggerInReader(TKV6LoggerInterface& facade, const QString& caller, TLoggerIdentity meant, bool tripRead,
                             const TLoggerIdentity& inReader, TOtherLoggerMet when);

// Before a write the program makes on its own (the recalibration adjustment after a kernel read):
// true when `logger`, the logger the operation identified, answers now (its serial number read);
// otherwise the result is kNotTheLoggerRead naming both, or the failure.
bool OperationLoggerAnswersOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerIdentity& logger);

// A run meant to make the `planned` changes, in order, and ended before it made the last: what
// state it leaves the target in and what the operator must do ("Logger ?1400023 was re-used and
// programmed but NOT started: start it before use"). Empty when the run changed nothing, made every
// change planned, or could not read its last change back.
QString LoggerLeftUnfinishedText(const TLoggerTarget& target, const std::vector<TLoggerAction>& planned);

// After an operation identified the logger (and read its kernel information when `tripRead`, else
// only its serial number): true when it is the target, which `end` then names; otherwise `end` says
// that another logger is in the reader, left as it is (kNotTheLoggerRead).
bool TargetInReaderOK(TLoggerTarget& target, bool tripRead, TOperationEnd& end);

// After a pause (a question on screen), before the logger is asked anything: true when the logger
// answering is still the target (woken, its serial number read); otherwise kNotTheLoggerRead naming
// both (the one answering in `answeringInstead`, when given), or the failure when no logger answers.
bool TargetStillAnswersOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerTarget& target,
                          TLoggerIdentity* answeringInstead = nullptr);

// Wakes the logger and reads its kernel information again (three attempts); true when it is
// still `read`. Otherwise the interface's result says why: the read's own failure, or
// kNotTheLoggerRead with the account of another logger met `when` (before a change, or during a
// read), also for a logger of another family answering instead.
bool StillTheLoggerOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerIdentity& read,
                      TOtherLoggerMet when, TLoggerIdentity* answeringInstead = nullptr);

// After the logger's information was read back with `readInformation` (the interface's kernel read
// and what goes with it), it is read again until two reads agree, three more times at most: a
// logger put in and taken out again within one read would leave its figures among the target's,
// and two reads that agree are of one logger. False with the interface's result saying why: the
// read's own failure (another logger it met in `answeringInstead`), or kNotTheLoggerRead when no
// two reads agreed.
bool ReadAgainUntilTwoAgreeOK(TKV6LoggerInterface& facade, const QString& caller,
                              const std::function<void()>& readInformation, TLoggerIdentity& answeringInstead);

// The kernel information read back after a command that changed the target (three attempts); true
// when it came back from the target. Information from another logger is not the target's:
// kNotTheLoggerRead, with that logger in `answeringInstead`.
bool ReadBackFromTargetOK(TKV6LoggerInterface& facade, const QString& caller, TLoggerTarget& target,
                          TLoggerIdentity& answeringInstead);

// After a sample read of `read` that failed: a failure caused by another logger put in the reader
// (a block that does not fit, a pointer past the end) becomes kNotTheLoggerRead saying so.
void TellLoggerChangedDuringFailedRead(TKV6LoggerInterface& facade, const QString& caller,
                                       const TLoggerIdentity& read, TLoggerIdentity* answeringInstead = nullptr);

}  // namespace kvw
