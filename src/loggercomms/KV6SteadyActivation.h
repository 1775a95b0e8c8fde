#pragma once

// A logger counts the time since its activation in whole units (2 s for a Jov, 1 s for an Orvo or
// a Pavo), and every date of its trip is counted back from that count and the moment it was read.
// The activation a read works out therefore lies anywhere within one unit (and the time the read
// takes) after the true one, as the moment of the read falls between two counts. An engine keeps
// the first activation it found for each logger while later reads agree with it within that span,
// so that an unchanged logger's start and samples show the same at every query and at the read,
// whatever other loggers of the family were read in between. A logger whose clock was restarted
// (a new battery) disagrees by far more and is taken as found.
//
// Any moment within that unit is as true as another, so the one kept lies on the unit's grid of
// the clock (whole seconds, even seconds for a 2-second count): every date counted from it in
// whole units then falls on a whole second, and a start set for 10:00:00 shows as 10:00:00, not
// as the second either side the read's fraction would give. A logger that keeps the second it was
// started at (an Orvo) gives that second itself, where its counters agree with it.
//
// Kept in a file (KeepIn), the activations outlast the run: the next run of the program dates an
// unchanged logger from the same moment, though its first read finds the count at another phase
// (every family: the phase of a 1-second count against the computer's clock is as unknown to a
// new run as a Jov's 2-second one).

#include "foundation/DateTimeType.h"
#include "loggercomms/KV6KeptActivations.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace kvw {

class TSteadyActivation {
public:
    // `agreement`: the largest difference (days) two reads of one activation can show; `unitSeconds`:
    // the count's unit, whose grid the kept activation lies on (0: none).
    explicit TSteadyActivation(TDateTime agreement, int unitSeconds = 0)
        : agreement_(agreement), unitSeconds_(unitSeconds)
    {
    }

    // Keeps the activations in `fileName` as well (empty: in this run only); what it holds already is
    // read at the next Hold.
    void KeepIn(QString fileName)
    {
        fileName_ = std::move(fileName);
        loaded_ = fileName_.isEmpty();
    }

    // True once after activations that could not be written to the file; SaveFailure() says why.
    bool TakeSaveFailure() { return std::exchange(saveFailed_, false); }
    const QString& SaveFailure() const { return failure_; }

    // The activation to count this read's dates from: the one kept for the logger when `found`
    // agrees with it; else `logged` (a second the logger keeps, 0 for none) when `found` lies within
    // a unit before it or the agreement after it; else `found` on the unit's grid, kept from now on.
    // The kept one stands first: which side of a rule's edge a read falls must not move a trip.
    //
    // Another user keeps none, and reads the count at another phase: `found` a unit apart at most.
    // So that no edge moves a trip by more than that unit, a count that has drifted from `logged`
    // past the agreement moves the dates one unit for each unit it drifts from the agreement's edge
    // on, not by the whole agreement at once. A count far from it (a clock restarted) is taken as
    // found.
    TDateTime Hold(std::uint32_t serialNumber, TDateTime found, TDateTime logged = 0)
    {
        const TDateTime unit = unitSeconds_ / 86400.0;
        Load();
        const auto kept = kept_.find(serialNumber);
        if (kept != kept_.end() && std::abs(found - kept->second.found) < agreement_)
            return kept->second.activation;
        const TDateTime drift = found - logged;
        if (logged != 0 && drift > -unit && drift < agreement_)
            return Keep(serialNumber, found, logged);
        if (logged != 0 && std::abs(drift) < kLongestDrift)
            return Keep(serialNumber, found, OnGrid(found - (drift > 0 ? agreement_ - unit : -unit)));
        return Keep(serialNumber, found, OnGrid(found));
    }

    // A new trip of the logger (its count starts again at its start or re-use): its next read is
    // dated afresh, though it may find its activation within the agreement of the last.
    void Forget(std::uint32_t serialNumber)
    {
        Load();
        if (kept_.erase(serialNumber) == 0 || fileName_.isEmpty())
            return;
        saveFailed_ = !UpdateKeptActivations(
                          fileName_, [serialNumber](TKeptActivations& all) { all.erase(serialNumber); },
                          &failure_) ||
                      saveFailed_;
    }

    // The moment a read's counters are dated from, read at `countersRead` while they counted
    // `sinceActivation`: that moment moved by as much as the activation kept for the logger
    // differs from the one the counters give. Every family's engine dates its counters so.
    TDateTime CountersReference(std::uint32_t serialNumber, TDateTime countersRead, TDateTime sinceActivation,
                                TDateTime logged = 0)
    {
        const TDateTime found = countersRead - sinceActivation;
        return countersRead + (Hold(serialNumber, found, logged) - found);
    }

private:
    // Far more than a logger's clock drifts from the computer's over any trip.
    static constexpr TDateTime kLongestDrift = 1.0 / 24;

    // The latest moment of the grid not after `found`: within one unit before it, as the true
    // activation is.
    TDateTime OnGrid(TDateTime found) const
    {
        if (unitSeconds_ <= 0)
            return found;
        // A moment already on the grid stays there whatever the last bits of its value.
        constexpr double kSlack = 1e-4;
        const double units = std::floor(found * 86400.0 / unitSeconds_ + kSlack);
        return units * unitSeconds_ / 86400.0;
    }

    // Those kept in this run stand before the file's.
    void Load()
    {
        if (std::exchange(loaded_, true))
            return;
        kept_.merge(LoadKeptActivations(fileName_));
    }

    TDateTime Keep(std::uint32_t serialNumber, TDateTime found, TDateTime activation)
    {
        const TKeptActivation kept{found, activation};
        auto [place, added] = kept_.try_emplace(serialNumber, kept);
        if (!added && place->second == kept)
            return activation;
        place->second = kept;
        if (!fileName_.isEmpty() && !WriteKeptActivation(fileName_, serialNumber, kept, &failure_))
            saveFailed_ = true;
        return activation;
    }

    TDateTime agreement_;
    int unitSeconds_;
    TKeptActivations kept_;
    QString fileName_;
    bool loaded_ = true;  // nothing to read while no file is named
    bool saveFailed_ = false;
    QString failure_;
};

}  // namespace kvw
