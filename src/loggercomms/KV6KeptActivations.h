#pragma once

// The activations an engine keeps (KV6SteadyActivation.h), kept beyond the run in a small file of
// the program's own per family. A logger tells neither the phase of its count against the
// computer's clock nor (a Jov) any absolute date, so the next run's first read may find its
// activation a whole step from where this run put it; read back from here, the dates of an
// unchanged logger stay as this run showed them.
//
// The file is text: a first line naming it, then a line per logger, "<serial> <found> <activation>",
// the two moments in days (TDateTime) with "." for the decimal point. It is read only when it is a
// regular file of bounded size (never through a link, never waiting on a pipe), changed only under a
// lock file beside it by writing a whole new file put in place (so two runs that keep loggers at once
// both keep theirs), and a damaged one is put aside as "<name>.damaged" before it is written afresh.

#include "foundation/DateTimeType.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace kvw {

struct TKeptActivation {
    TDateTime found = 0.0;       // what the read that took it gave, which later reads are held to
    TDateTime activation = 0.0;  // the moment dates count from

    bool operator==(const TKeptActivation&) const = default;
};

using TKeptActivations = std::unordered_map<std::uint32_t, TKeptActivation>;  // by serial number

// The loggers a file keeps no more than: those found longest ago give way first (their next read
// dates them afresh, within one step of the count).
inline constexpr std::size_t kMostKeptActivations = 1000;

enum class TKeptActivationsState {
    Missing,   // no file yet
    Read,      // read whole
    Damaged,   // not the program's text, or larger than any the program writes
    Refused,   // no regular file at the name (a link, a pipe, a folder) or not readable
};

struct TKeptActivationsReading {
    TKeptActivations kept;
    TKeptActivationsState state = TKeptActivationsState::Missing;
    QString problem;  // why it is damaged or refused
};

// What the file holds, without waiting and without following a link; nothing unless it was read.
TKeptActivationsReading ReadKeptActivationsFile(const QString& fileName);
// Its activations alone.
TKeptActivations ReadKeptActivations(const QString& fileName);

// Where the file's damage and failed writes are told (the shell: the start-up log and the event
// log). Unset: not told beyond the result.
struct TKeptActivationsNotices {
    std::function<void(const QString&)> damaged;     // a damaged file put aside
    std::function<void(const QString&)> saveFailed;  // a change that could not be written
};
void SetKeptActivationsNotices(TKeptActivationsNotices notices);

// Reads the file under its lock, putting a damaged one aside (and telling it).
TKeptActivations LoadKeptActivations(const QString& fileName);

// Under the lock: reads the file again (another run may have kept loggers since), applies `change`,
// keeps the most loggers and puts the whole new file in place. False when it could not be written,
// with `failure` saying why (and told).
bool UpdateKeptActivations(const QString& fileName, const std::function<void(TKeptActivations&)>& change,
                           QString* failure = nullptr);

// One logger's activation put into the file beside those it holds already.
bool WriteKeptActivation(const QString& fileName, std::uint32_t serialNumber, const TKeptActivation& kept,
                         QString* failure = nullptr);

}  // namespace kvw
