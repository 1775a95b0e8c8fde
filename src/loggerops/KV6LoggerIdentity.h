#pragma once

// The logger an unattended run acts on must be the logger it identified and read: a logger put
// in the reader in its place between two steps, or during the read, is told apart by its serial
// number and its trip, and is then left as it is.

#include "foundation/DateTimeType.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace kvw {

class TKV6LoggerInterface;

// "Device data check failed": the result of a logger that is not the one read.
inline constexpr TKV6InterfaceResult kNotTheLoggerRead = 116;

struct TLoggerIdentity {
    std::uint32_t serialNumber = 0;
    // False once the run itself changed the trip (re-use, start, a written start delay): only the
    // serial number is compared until the next read fills the trip in again.
    bool tripKnown = true;
    TDateTime tripStart = 0;
    int samplesLogged = 0;
    bool logging = false;
};

// From the kernel information the interface holds.
TLoggerIdentity LoggerIdentityOf(const TKV6LoggerInterface& facade);
// Whether `now` is the logger `read`: the same serial number and the same trip, which may have
// grown only while the logger logs on.
bool IsSameLogger(const TLoggerIdentity& read, const TLoggerIdentity& now);
// `known` takes the trip of `now` where the run had left it open.
void FillInTrip(TLoggerIdentity& known, const TLoggerIdentity& now);

QString NotTheLoggerReadText();
QString LoggerChangedDuringReadText();
// `reason` with what told the two loggers apart: their serial numbers, or, for one serial number,
// the trips; `readWord` is how `read` was found ("read", "identified").
QString LoggerMismatchText(const QString& reason, const QString& readWord, const TLoggerIdentity& read,
                           const TLoggerIdentity& now);

// Wakes the logger and reads its kernel information again (three attempts); true when it is
// still `read`. Otherwise the interface's result says why: the read's own failure, or
// kNotTheLoggerRead with `mismatchText`.
bool StillTheLoggerOK(TKV6LoggerInterface& facade, const QString& caller, const TLoggerIdentity& read,
                      const QString& mismatchText);

// The logger a command line read: its re-use and start act on that logger only. Empty when no
// logger was read, or for the operations a user starts from the window.
void SetExpectedLogger(const std::optional<TLoggerIdentity>& identity);
const std::optional<TLoggerIdentity>& ExpectedLogger();
// After an operation identified the logger (and read its kernel information when `tripRead`, else
// only its serial number): true when no logger is expected or this is it; otherwise the port is
// closed, the refusal shown and logged, and the interface's result is kNotTheLoggerRead.
bool ExpectedLoggerInReaderOK(const QString& caller, bool tripRead);

}  // namespace kvw
