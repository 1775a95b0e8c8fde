/*
 * Supplies the program's real line clock, one shared object created on first use. Sleeps and port
 * waits take an absolute deadline and work out the time left from the same steady clock.
 */
#include "loggercomms/link/KV6LineClock.h"

#include "foundation/KV6DelayRoutines.h"
#include "platform/ComPort.h"

#include <algorithm>
#include <chrono>

namespace kvw {

namespace {

class TSteadyLineClock final : public TLineClock {
public:
    std::int64_t NowUs() const override {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

    // With 1 us left it sleeps a whole millisecond, so it can return late but not early.
    void SleepUntilUs(std::int64_t untilUs) override {
        // Whole milliseconds, rounded up, and again should a sleep end early.
        for (std::int64_t left = untilUs - NowUs(); left > 0; left = untilUs - NowUs())
            TimedSleep(std::uint32_t((left + 999) / 1000));
    }

    bool WaitReadableUntilUs(ComPort& port, std::int64_t untilUs, bool precise) override {
        // A deadline already past becomes a wait of zero, not a negative one.
        return port.WaitReadable(std::max<std::int64_t>(0, untilUs - NowUs()), precise);
    }
};

}  // namespace

const std::shared_ptr<TLineClock>& SteadyLineClock() {
    static const std::shared_ptr<TLineClock> clock = std::make_shared<TSteadyLineClock>();
    return clock;
}

}  // namespace kvw
