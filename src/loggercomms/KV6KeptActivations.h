#pragma once

// The activations an engine keeps (KV6SteadyActivation.h), kept beyond the run in a small file of
// the program's own. A Jov tells neither the phase of its 2-second count nor any absolute date, so
// the next run's first read may find its activation a whole step from where this run put it; read
// back from here, the dates of an unchanged logger stay as this run showed them.
//
// The file is text: a first line naming it, then a line per logger, "<serial> <found> <activation>",
// the two moments in days (TDateTime) with "." for the decimal point.

#include "foundation/DateTimeType.h"

#include <QString>

#include <cstdint>
#include <unordered_map>

namespace kvw {

struct TKeptActivation {
    TDateTime found = 0.0;       // what the read that took it gave, which later reads are held to
    TDateTime activation = 0.0;  // the moment dates count from

    bool operator==(const TKeptActivation&) const = default;
};

using TKeptActivations = std::unordered_map<std::uint32_t, TKeptActivation>;  // by serial number

// The loggers a file keeps no more than: those found longest ago give way first.
inline constexpr std::size_t kMostKeptActivations = 1000;

// What the file holds: nothing for a missing, damaged or foreign file.
TKeptActivations ReadKeptActivations(const QString& fileName);

// Puts one logger's activation into the file beside those it holds already (another run may have
// kept others since this one read it). False when the file could not be written; then
// LastFileSaveFailure() says why.
bool WriteKeptActivation(const QString& fileName, std::uint32_t serialNumber, const TKeptActivation& kept);

}  // namespace kvw
