#include "loggercomms/facade/KV6LoggerIdentityCheck.h"

#include "foundation/DateTimeValue.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6SerialNumbers.h"

#include <cmath>

namespace kvw {

namespace {

// A Jov logger's start is worked out from its two-second counter and the computer's clock at
// each read, so two reads of one trip may differ by a few seconds.
constexpr TDateTime kTripStartTolerance = 10.0 / 86400.0;

enum class TLoggerFamily : std::uint8_t { Unknown, Jov, Pavo, Orvo };

TLoggerFamily FamilyOf(TKV6LoggerClass loggerClass)
{
    switch (loggerClass) {
    case KV6LoggerClass::Jov1Jov3:
    case KV6LoggerClass::Jov3a:
        return TLoggerFamily::Jov;
    case KV6LoggerClass::Pavo:
        return TLoggerFamily::Pavo;
    case KV6LoggerClass::Orvo:
        return TLoggerFamily::Orvo;
    default:
        return TLoggerFamily::Unknown;
    }
}

}  // namespace

TLoggerIdentity LoggerIdentityOf(const TKV6LoggerInterface& facade)
{
    TLoggerIdentity identity;
    identity.serialNumber = facade.GetSerialNumber();
    identity.loggerClass = facade.GetLoggerClass();
    identity.tripStart = facade.GetLDSDateStarted();
    identity.clockSet = facade.GetClockSet();
    identity.samplesLogged = facade.GetSamplesLogged();
    identity.logging = facade.GetLoggerMode() == KV6LoggerMode::Logging;
    return identity;
}

TLoggerIdentity LoggerNamedBy(const TKV6LoggerInterface& facade)
{
    return {.serialNumber = facade.GetSerialNumber(), .loggerClass = facade.GetLoggerClass(), .tripKnown = false};
}

bool IsSameLoggerUnit(const TLoggerIdentity& a, const TLoggerIdentity& b)
{
    // A logger not identified is no logger at all: it matches nothing, itself included.
    const TLoggerFamily family = FamilyOf(a.loggerClass);
    return a.serialNumber == b.serialNumber && family != TLoggerFamily::Unknown && family == FamilyOf(b.loggerClass);
}

bool LoggerIdentified(const TLoggerIdentity& identity)
{
    return FamilyOf(identity.loggerClass) != TLoggerFamily::Unknown;
}

QString LoggerIdentityText(const TLoggerIdentity& identity)
{
    const QString serial = LoggerSerialNumberText(identity.serialNumber);
    if (FamilyOf(identity.loggerClass) == TLoggerFamily::Unknown)
        return serial;
    return LoggerClassName(identity.loggerClass) + QLatin1Char(' ') + serial;
}

bool IsSameTrip(const TLoggerIdentity& a, const TLoggerIdentity& b)
{
    // Both read by this run: a setting of the computer's clock between the reads moved the dates
    // worked out from it, not the trip.
    const TDateTime set = a.clockSet && b.clockSet ? *b.clockSet - *a.clockSet : 0.0;
    return IsSameLoggerUnit(a, b) && std::abs(b.tripStart - a.tripStart - set) <= kTripStartTolerance;
}

bool IsSameLogger(const TLoggerIdentity& read, const TLoggerIdentity& now)
{
    if (!IsSameLoggerUnit(read, now))
        return false;
    if (!read.tripKnown)
        return true;
    if (!IsSameTrip(read, now))
        return false;
    return now.samplesLogged == read.samplesLogged || (read.logging && now.samplesLogged > read.samplesLogged);
}

void FillInTrip(TLoggerIdentity& known, const TLoggerIdentity& now)
{
    if (!known.tripKnown && IsSameLoggerUnit(known, now))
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
    const QString readSerial = LoggerSerialNumberText(read.serialNumber);
    if (!LoggerIdentified(now))
        return QStringLiteral("%1 (logger %2 %3, another logger, not identified, in the reader)")
            .arg(reason, readSerial, readWord);
    if (read.serialNumber != now.serialNumber)
        return QStringLiteral("%1 (logger %2 %3, logger %4 in the reader)")
            .arg(reason, readSerial, readWord, LoggerSerialNumberText(now.serialNumber));
    if (!IsSameLoggerUnit(read, now))  // one number in two families
        return QStringLiteral("%1 (logger %2 %3, logger %4 in the reader)")
            .arg(reason, LoggerIdentityText(read), readWord, LoggerIdentityText(now));
    // One serial number: a re-used and restarted logger, or a clock that disagrees; either way
    // the trips say what differed.
    const auto trip = [](const TLoggerIdentity& identity) {
        return QStringLiteral("trip started %1 UTC, %2 samples")
            .arg(DateTimeToQDateTime(identity.tripStart).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .arg(identity.samplesLogged);
    };
    return QStringLiteral("%1 (logger %2 %3 with %4, in the reader with %5)")
        .arg(reason, readSerial, readWord, trip(read), trip(now));
}

}  // namespace kvw
