#pragma once

// A started logger in the simulator's time: its start delay runs out, then a sample falls due
// every period. The family models turn what is due into a recorded trip when the logger is next
// spoken to, so that a logger started from the program can be found logging, stopped and read.

#include "SimEncodings.h"

#include <cstdint>
#include <span>

namespace kvw::sim {

struct TSimLiveTrip {
    std::int64_t startedMs = -1;  // -1: not started
    std::int64_t delaySeconds = 0;
    std::int64_t periodSeconds = 60;
    int recorded = 0;

    void Start(std::int64_t nowMs, std::int64_t delay, std::int64_t period) {
        startedMs = nowMs;
        delaySeconds = delay;
        periodSeconds = period > 0 ? period : 1;
        recorded = 0;
    }
    void Forget() { startedMs = -1; }
    bool Started() const { return startedMs >= 0; }
    std::int64_t ElapsedSeconds(std::int64_t nowMs) const { return (nowMs - startedMs) / 1000; }
    bool DelayOver(std::int64_t nowMs) const { return Started() && ElapsedSeconds(nowMs) >= delaySeconds; }
    // Samples taken by now: the first as the delay runs out, then one a period.
    int SamplesDue(std::int64_t nowMs) const {
        return DelayOver(nowMs) ? int((ElapsedSeconds(nowMs) - delaySeconds) / periodSeconds) + 1 : 0;
    }
    // Seconds since the last sample due.
    std::int64_t SinceLastSample(std::int64_t nowMs) const {
        return ElapsedSeconds(nowMs) - delaySeconds - std::int64_t(SamplesDue(nowMs) - 1) * periodSeconds;
    }
};

// A running time a logger keeps in its RAM as a byte-negated count of seconds (or of 2-second
// units): its clock advances it whatever the mode, so every date the computer counts back from it
// stays put between looks. A value the logger's model writes there (a new trip, a start) is taken
// up from the moment it is seen.
struct TSimRunningCounter {
    std::size_t at = 0;
    std::int64_t msPerUnit = 1000;
    std::int64_t anchorMs = -1;
    std::uint32_t unitsAtAnchor = 0;
    std::uint32_t lastWritten = 0;
    // -1: the count steps from the moment a value is seen; else at the moments of the line's clock
    // this many ms past a whole unit, so that a test knows the phase of the count.
    std::int64_t phaseMs = -1;

    std::uint32_t UnitsAt(std::int64_t ms) const { return unitsAtAnchor + std::uint32_t((ms - anchorMs) / msPerUnit); }
    // The moment the count reached `units` (at or after the anchor).
    std::int64_t MsAt(std::uint32_t units) const {
        return anchorMs + (std::int64_t(units) - std::int64_t(unitsAtAnchor)) * msPerUnit;
    }
    void Tick(std::span<std::uint8_t> ram, std::int64_t nowMs) {
        const std::uint32_t stored = NegatedBytes(GetLE(ram, at, 4));
        if (anchorMs < 0 || stored != lastWritten) {
            anchorMs = phaseMs < 0 ? nowMs : nowMs - ((nowMs - phaseMs) % msPerUnit + msPerUnit) % msPerUnit;
            unitsAtAnchor = stored;
        }
        lastWritten = UnitsAt(nowMs);
        PutLE(ram, at, NegatedBytes(lastWritten), 4);
    }
};

}  // namespace kvw::sim
