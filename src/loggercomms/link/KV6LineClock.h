#pragma once

// The time the serial link and the engines keep: how long an answer has been waited for, how long
// the line has been quiet, how long to pause. The port holds one clock and every engine on it
// reads and sleeps by that clock alone, so that a test can run a whole line on a clock of its own;
// the program's is the steady clock with real sleeps.

#include <cstdint>
#include <memory>

namespace kvw {

class ComPort;

class TLineClock {
public:
    virtual ~TLineClock() = default;

    // Monotonic microseconds.
    virtual std::int64_t NowUs() const = 0;
    // Returns once `untilUs` has come, never before.
    virtual void SleepUntilUs(std::int64_t untilUs) = 0;
    // Returns true once a byte can be read from `port`, false once `untilUs` has come first; no byte
    // is taken. A precise wait ends on time to the microsecond, not late by the thread's timer slack.
    virtual bool WaitReadableUntilUs(ComPort& port, std::int64_t untilUs, bool precise) = 0;

    std::int64_t NowMs() const { return NowUs() / 1000; }
    void SleepMs(std::uint32_t milliseconds) { SleepUntilUs(NowUs() + std::int64_t(milliseconds) * 1000); }
};

// The steady clock: real sleeps in whole milliseconds (timed as every sleep of the program is),
// real waits on the port. Shared by every port that is given no other.
const std::shared_ptr<TLineClock>& SteadyLineClock();

}  // namespace kvw
