#pragma once

// A logger counts the time since its activation in whole units (2 s for a Jov, 1 s for an Orvo or
// a Pavo), and every date of its trip is counted back from that count and the moment it was read.
// The activation a read works out therefore lies anywhere within one unit (and the time the read
// takes) after the true one, as the moment of the read falls between two counts. An engine keeps
// the first activation it found for a logger while later reads agree with it within that span,
// so that an unchanged logger's start and samples show the same at every query and at the read.
// A logger whose clock was restarted (a new battery) disagrees by far more and is taken as found.

#include "foundation/DateTimeType.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace kvw {

class TSteadyActivation {
public:
    // `agreement`: the largest difference (days) two reads of one activation can show.
    explicit TSteadyActivation(TDateTime agreement) : agreement_(agreement) {}

    // The activation to count this read's dates from: the one kept for the logger when `found`
    // agrees with it, else `found`, which is kept from now on.
    TDateTime Hold(std::uint32_t serialNumber, TDateTime found)
    {
        if (kept_ && kept_->serialNumber == serialNumber && std::abs(found - kept_->activation) < agreement_)
            return kept_->activation;
        kept_ = TKept{serialNumber, found};
        return found;
    }

    // The moment a read's counters are dated from, read at `countersRead` while they counted
    // `sinceActivation`: that moment moved by as much as the activation kept for the logger
    // differs from the one the counters give. Every family's engine dates its counters so.
    TDateTime CountersReference(std::uint32_t serialNumber, TDateTime countersRead, TDateTime sinceActivation)
    {
        const TDateTime found = countersRead - sinceActivation;
        return countersRead + (Hold(serialNumber, found) - found);
    }

private:
    struct TKept {
        std::uint32_t serialNumber = 0;
        TDateTime activation = 0.0;
    };
    TDateTime agreement_;
    std::optional<TKept> kept_;
};

}  // namespace kvw
