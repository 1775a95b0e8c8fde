#include "loggerops/KV6LoggerIdentity.h"

#include "foundation/KVWEventLog.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggerops/KV6LoggerOperations.h"

#include <QStringList>

namespace kvw {

namespace {

// The logger answering now (family and serial number): woken and asked in its family's protocol,
// and when that fails (a logger of another family, which does not hear it) identified afresh.
std::optional<TLoggerIdentity> LoggerAnswering(TKV6LoggerInterface& facade, const QString& caller)
{
    if (ReawakenLoggerOK(caller)) {
        facade.ReadSerialNumber();
        if (facade.LastResultCode() == KV6Result::OK)
            return LoggerNamedBy(facade);
    }
    facade.IDLoggerClassTypeVersionSerialNumber();
    if (facade.LastResultCode() == KV6Result::OK)
        return LoggerNamedBy(facade);
    return std::nullopt;
}

// A failure that another logger answering explains: kNotTheLoggerRead with `reason`; otherwise the
// failure stays as it was.
void TellAnotherLoggerAnswering(TKV6LoggerInterface& facade, const QString& caller, const TLoggerIdentity& read,
                                const QString& reason)
{
    const TKV6InterfaceResult failure = facade.LastResultCode();
    const QString failureText = facade.LastResultText();
    const std::optional<TLoggerIdentity> answering = LoggerAnswering(facade, caller);
    if (answering && !IsSameLoggerUnit(*answering, read)) {
        facade.SetLoggerError(caller, kNotTheLoggerRead,
                              LoggerMismatchText(reason, QStringLiteral("read"), read, *answering));
        return;
    }
    facade.SetLoggerError(caller, failure, failureText);
}

const TLoggerTarget*& OperationTarget()
{
    static const TLoggerTarget* target = nullptr;
    return target;
}

}  // namespace

TLoggerOperationTargetScope::TLoggerOperationTargetScope(const TLoggerTarget& target) : before_(OperationTarget())
{
    OperationTarget() = &target;
}

TLoggerOperationTargetScope::~TLoggerOperationTargetScope()
{
    OperationTarget() = before_;
}

bool OperationLoggerAnswersOK(TKV6LoggerInterface& facade, const QString& caller)
{
    const TLoggerTarget* target = OperationTarget();
    const TLoggerIdentity expected =
        target && target->Named() ? *target->Identity() : LoggerNamedBy(facade);
    facade.ReadSerialNumber();
    if (facade.LastResultCode() != KV6Result::OK)
        return false;
    const TLoggerIdentity now = LoggerNamedBy(facade);
    if (IsSameLoggerUnit(now, expected))
        return true;
    TLoggerIdentity identified = expected;
    identified.tripKnown = false;
    facade.SetLoggerError(caller, kNotTheLoggerRead,
                          LoggerMismatchText(NotTheLoggerReadText(), QStringLiteral("identified"), identified, now));
    return false;
}

bool TLoggerTarget::Matches(const TLoggerIdentity& now, bool tripRead)
{
    if (!identity_) {
        identity_ = now;
        identity_->tripKnown = tripRead;
        return true;
    }
    TLoggerIdentity expected = *identity_;
    expected.tripKnown = expected.tripKnown && tripRead;
    if (!IsSameLogger(expected, now))
        return false;
    if (tripRead)
        FillInTrip(*identity_, now);
    return true;
}

void TLoggerTarget::TripChanges()
{
    samplesRead_.reset();
    if (identity_)
        identity_->tripKnown = false;
}

QString LoggerLeftUnfinishedText(const TLoggerTarget& target, const std::vector<TLoggerChange>& planned)
{
    const std::optional<TLoggerChange>& last = target.LastChange();
    if (!last || !target.LastChangeSure() || !target.Named())
        return {};
    static const char* const kDone[] = {"re-used", "programmed", "started"};
    static const char* const kToDo[] = {"re-use", "program", "start"};
    QStringList done;
    QStringList missing;
    QStringList toDo;
    for (const TLoggerChange change : planned) {
        const auto index = std::size_t(change);
        if (change <= *last) {
            done << QString::fromLatin1(kDone[index]);
        } else {
            missing << QString::fromLatin1(kDone[index]);
            toDo << QString::fromLatin1(kToDo[index]);
        }
    }
    if (missing.isEmpty())
        return {};
    if (done.isEmpty())  // a change the run made without planning it (a Ready logger needs no re-use)
        done << QString::fromLatin1(kDone[std::size_t(*last)]);
    const auto joined = [](const QStringList& words, const QString& last) {
        return words.size() < 2 ? words.join(QString())
                                : words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + last + words.back();
    };
    return QStringLiteral("Logger %1 was %2 but NOT %3: %4 it before use")
        .arg(LoggerSerialNumberText(target.SerialNumber()), joined(done, QStringLiteral(" and ")),
             joined(missing, QStringLiteral(" or ")), joined(toDo, QStringLiteral(" and ")));
}

bool TargetInReaderOK(TLoggerTarget& target, const QString& caller, bool tripRead)
{
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return false;
    const TLoggerIdentity now = LoggerIdentityOf(*facade);
    const std::optional<TLoggerIdentity> before = target.Identity();
    if (target.Matches(now, tripRead))
        return true;
    TLoggerIdentity expected = *before;
    expected.tripKnown = expected.tripKnown && tripRead;
    const QString text = LoggerMismatchText(NotTheLoggerReadText(), QStringLiteral("read"), expected, now);
    EventLogError(text);
    CloseCurrentLoggerInterfaceIfOpen(caller);
    CloseLoggerOperationProgressAndShowError(caller, text, LoggerOperationHelp::IdentifyingLogger);
    facade->SetLoggerError(caller, kNotTheLoggerRead, text);
    return false;
}

bool TargetStillAnswersOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerTarget& target)
{
    if (!target.Named())
        return true;
    const std::optional<TLoggerIdentity> answering = LoggerAnswering(facade, caller);
    if (!answering)
        return false;
    if (IsSameLoggerUnit(*answering, *target.Identity()))
        return true;
    TLoggerIdentity identified = *target.Identity();
    identified.tripKnown = false;
    facade.SetLoggerError(caller, kNotTheLoggerRead,
                          LoggerMismatchText(NotTheLoggerReadText(), QStringLiteral("identified"), identified, *answering));
    return false;
}

bool StillTheLoggerOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerIdentity& read,
                      const QString& mismatchText)
{
    ReawakenLoggerOK(caller);
    if (!ReadBackAfterModeChange(facade, caller, [&facade] { facade.ReadKernelInformation(); })) {
        TellAnotherLoggerAnswering(facade, caller, read, mismatchText);
        return false;
    }
    const TLoggerIdentity now = LoggerIdentityOf(facade);
    if (IsSameLogger(read, now))
        return true;
    facade.SetLoggerError(caller, kNotTheLoggerRead, LoggerMismatchText(mismatchText, QStringLiteral("read"), read, now));
    return false;
}

bool ReadBackFromTargetOK(TKV6LoggerInterface& facade, const QString& caller, TLoggerTarget& target,
                          const QString& change)
{
    target.TripChanges();
    if (!ReadBackAfterModeChange(facade, caller, [&facade] { facade.ReadKernelInformation(); }))
        return false;
    const TLoggerIdentity now = LoggerIdentityOf(facade);
    if (target.Matches(now, true))
        return true;
    // The command reached the target (the interface read its serial number right after it): the
    // logger now in the reader came after, and is left as it is.
    facade.SetLoggerError(caller, kNotTheLoggerRead,
                          OtherLoggerAfterCommandText(change, target.SerialNumber(), now.serialNumber, false));
    return false;
}

void TellLoggerChangedDuringFailedRead(TKV6LoggerInterface& facade, const QString& caller,
                                       const TLoggerIdentity& read)
{
    const TKV6InterfaceResult failure = facade.LastResultCode();
    if (failure == KV6Result::OK || failure == kNotTheLoggerRead || failure == KV6Result::Aborted)
        return;
    TellAnotherLoggerAnswering(facade, caller, read, LoggerChangedDuringReadText());
}

}  // namespace kvw
