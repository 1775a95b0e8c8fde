#pragma once

// A virtual time a test gives a simulated line and the program on it alike: the pump's holds and
// paced bytes, the firmware's idle time and live trip, the program's time-outs and pauses.
//
// The pumps on it run no thread of their own: the program's thread carries their bytes whenever it
// waits on the clock, and the clock moves only then, once nothing is on its way, to the earliest
// moment the program or a pump waits for (a time-out, the end of a pause, a held answer, a paced
// byte). So a lost or held answer costs what the order of events needs and no wall time, no thread
// waits for another, and however busy the machine, every time-out falls after what was on its way
// before it. One program thread waits on it at a time.

#include "loggercomms/link/KV6LineClock.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace kvw::sim {

class TSimPtyPump;

class TSimLineClock final : public TLineClock {
public:
    TSimLineClock();  // from the steady clock's time now
    TSimLineClock(const TSimLineClock&) = delete;
    TSimLineClock& operator=(const TSimLineClock&) = delete;

    std::int64_t NowUs() const override;
    void SleepUntilUs(std::int64_t untilUs) override;
    bool WaitReadableUntilUs(ComPort& port, std::int64_t untilUs, bool precise) override;
    // The computer's wall clock as it moves with this one: its reading when this clock was made,
    // and the time passed on this clock since. A logger's counters move with the line's clock, so
    // the program on the line reads the time of day by this.
    std::int64_t WallMs() const;

    // The pumps that run on the clock, from their start to their stop.
    void Join(TSimPtyPump& pump);
    void Leave(TSimPtyPump& pump);

private:
    // Carries the line's bytes and moves the time on until `untilUs` has come (true) or `fd` (-1:
    // none) can be read (false).
    bool RunLineUntil(std::int64_t untilUs, int fd);

    mutable std::mutex mutex_;
    const std::int64_t startUs_;
    const std::int64_t startWallMs_;
    std::int64_t nowUs_ = 0;
    std::vector<TSimPtyPump*> pumps_;
};

}  // namespace kvw::sim
