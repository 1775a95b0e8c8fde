#include "loggerops/KV6LoggerIdentity.h"

#include "foundation/DateTimeValue.h"
#include "foundation/KVWEventLog.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerStartStopReuse.h"

#include <cmath>

namespace kvw {

namespace {

// A Jov logger's start is worked out from its two-second counter and the computer's clock at
// each read, so two reads of one trip may differ by a few seconds.
constexpr TDateTime kTripStartTolerance = 10.0 / 86400.0;

std::optional<TLoggerIdentity>& Expected()
{
    static std::optional<TLoggerIdentity> expected;
    return expected;
}

}  // namespace

TLoggerIdentity LoggerIdentityOf(const TKV6LoggerInterface& facade)
{
    TLoggerIdentity identity;
    identity.serialNumber = facade.GetSerialNumber();
    identity.tripStart = facade.GetLDSDateStarted();
    identity.samplesLogged = facade.GetSamplesLogged();
    identity.logging = facade.GetLoggerMode() == KV6LoggerMode::Logging;
    return identity;
}

bool IsSameLogger(const TLoggerIdentity& read, const TLoggerIdentity& now)
{
    if (read.serialNumber != now.serialNumber)
        return false;
    if (!read.tripKnown)
        return true;
    if (std::abs(read.tripStart - now.tripStart) > kTripStartTolerance)
        return false;
    return now.samplesLogged == read.samplesLogged || (read.logging && now.samplesLogged > read.samplesLogged);
}

void FillInTrip(TLoggerIdentity& known, const TLoggerIdentity& now)
{
    if (!known.tripKnown && known.serialNumber == now.serialNumber)
        known = now;
}

QString NotTheLoggerReadText()
{
    return QStringLiteral("The logger in the reader is not the one read; it was left as it is");
}

QString LoggerChangedDuringReadText()
{
    return QStringLiteral("The logger in the reader changed during the read; its data was not kept");
}

QString LoggerMismatchText(const QString& reason, const QString& readWord, const TLoggerIdentity& read,
                           const TLoggerIdentity& now)
{
    if (read.serialNumber != now.serialNumber)
        return QStringLiteral("%1 (logger %2 %3, logger %4 in the reader)")
            .arg(reason)
            .arg(read.serialNumber)
            .arg(readWord)
            .arg(now.serialNumber);
    // One serial number: a re-used and restarted logger, or a clock that disagrees; either way
    // the trips say what differed.
    const auto trip = [](const TLoggerIdentity& identity) {
        return QStringLiteral("trip started %1 UTC, %2 samples")
            .arg(DateTimeToQDateTime(identity.tripStart).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .arg(identity.samplesLogged);
    };
    return QStringLiteral("%1 (logger %2 %3 with %4, in the reader with %5)")
        .arg(reason)
        .arg(read.serialNumber)
        .arg(readWord, trip(read), trip(now));
}

bool StillTheLoggerOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerIdentity& read,
                      const QString& mismatchText)
{
    ReawakenLoggerOK(caller);
    if (!ReadBackAfterModeChange(facade, caller, [&facade] { facade.ReadKernelInformation(); }))
        return false;
    const TLoggerIdentity now = LoggerIdentityOf(facade);
    if (IsSameLogger(read, now))
        return true;
    facade.SetLoggerError(caller, kNotTheLoggerRead,
                          LoggerMismatchText(mismatchText, QStringLiteral("read"), read, now));
    return false;
}

void SetExpectedLogger(const std::optional<TLoggerIdentity>& identity)
{
    Expected() = identity;
}

const std::optional<TLoggerIdentity>& ExpectedLogger()
{
    return Expected();
}

bool ExpectedLoggerInReaderOK(const QString& caller, bool tripRead)
{
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade || !Expected())
        return true;
    const TLoggerIdentity now = LoggerIdentityOf(*facade);
    TLoggerIdentity expected = *Expected();
    expected.tripKnown = expected.tripKnown && tripRead;
    if (IsSameLogger(expected, now))
        return true;
    const QString text = LoggerMismatchText(NotTheLoggerReadText(), QStringLiteral("read"), expected, now);
    EventLogError(text);
    CloseCurrentLoggerInterfaceIfOpen(caller);
    CloseLoggerOperationProgressAndShowError(caller, text, LoggerOperationHelp::IdentifyingLogger);
    facade->SetLoggerError(caller, kNotTheLoggerRead, text);
    return false;
}

}  // namespace kvw
