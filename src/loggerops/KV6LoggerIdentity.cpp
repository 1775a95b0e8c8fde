#include "loggerops/KV6LoggerIdentity.h"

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
                          QStringLiteral("%1 (logger %2 read, logger %3 in the reader)")
                              .arg(mismatchText)
                              .arg(read.serialNumber)
                              .arg(now.serialNumber));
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
    const QString text = QStringLiteral("%1 (logger %2 read, logger %3 in the reader)")
                             .arg(NotTheLoggerReadText())
                             .arg(Expected()->serialNumber)
                             .arg(now.serialNumber);
    EventLogError(text);
    CloseCurrentLoggerInterfaceIfOpen(caller);
    CloseLoggerOperationProgressAndShowError(caller, text, LoggerOperationHelp::IdentifyingLogger);
    facade->SetLoggerError(caller, kNotTheLoggerRead, text);
    return false;
}

}  // namespace kvw
