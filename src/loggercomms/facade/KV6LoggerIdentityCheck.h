#pragma once

// Which logger is in the reader: its serial number and its trip, told apart from the logger an
// operation identified, and the texts that say what told them apart. A command that changes a
// logger acts only on the serial number it is given (TKV6LoggerInterface), so a logger put in the
// reader in place of another is never changed by a command meant for the other.

#include "foundation/DateTimeType.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace kvw {

class TKV6LoggerInterface;

// "Device data check failed": the result of a logger that is not the one identified.
inline constexpr TKV6InterfaceResult kNotTheLoggerRead = 116;

struct TLoggerIdentity {
    std::uint32_t serialNumber = 0;
    TKV6LoggerClass loggerClass = KV6LoggerClass::NotIdentified;
    // False once the run itself changed the trip (re-use, start, a written start delay): only the
    // serial number is compared until the next read fills the trip in again.
    bool tripKnown = true;
    TDateTime tripStart = 0;
    // How far the computer's clock had been set when the trip was dated (days), for a logger read
    // by this run; none for a trip from a file.
    std::optional<TDateTime> clockSet;
    int samplesLogged = 0;
    bool logging = false;
};

// From the kernel information the interface holds.
TLoggerIdentity LoggerIdentityOf(const TKV6LoggerInterface& facade);
// The logger the interface identified last, by family and serial number alone (its trip unknown).
TLoggerIdentity LoggerNamedBy(const TKV6LoggerInterface& facade);
// Whether two identities name one logger: the same family and the same serial number. Serial
// numbers are unique within a family only; the Jov models share one family. The one comparison of
// loggers: every check of "the same logger" comes down to it.
bool IsSameLoggerUnit(const TLoggerIdentity& a, const TLoggerIdentity& b);
// Whether the identity names a logger of a family the program knows: one it identified.
bool LoggerIdentified(const TLoggerIdentity& identity);
// "Jov3a ?1400071": the family's model as the interface names it and the serial number.
QString LoggerIdentityText(const TLoggerIdentity& identity);
// Whether `a` and `b` are one trip of one logger: the same logger unit and the same start, whatever
// count of samples each saw, and whatever setting of the computer's clock came between two reads.
bool IsSameTrip(const TLoggerIdentity& a, const TLoggerIdentity& b);
// Whether `now` is the logger `read`: the same logger unit and the same trip, which may have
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

}  // namespace kvw
