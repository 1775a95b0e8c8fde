#pragma once

#include "foundation/HiResTimers.h"

#include <cstdint>
#include <functional>

namespace kvw {

// The timers that measure the event pump and the sleeps.
THiResTimer& ProcessMessagesTimer();  // "Application.ProcessMessages"
THiResTimer& SleepTimer();            // "SysUtils.Sleep"

// Lets the event loop of the calling thread handle what is pending; the timer also stops when it throws.
void TimedProcessMessages();
void TimedSleep(std::uint32_t milliseconds);

// What a wait needs of the system; tests supply a simulated clock.
struct TWaitServices {
    std::function<std::int64_t()> monotonicNanoseconds;
    std::function<void(std::uint32_t)> sleep;
    std::function<void()> processMessages;
};

TWaitServices DefaultWaitServices();

// Waits the given time while pumping events. Waits of 50 ms or more sleep 1 ms per round; shorter
// ones spin on the event pump. The time is measured as elapsed time on a monotonic clock, so a
// wait is neither cut short by a counter wrap nor limited in length. Nothing aborts a wait:
// `cutShort` is always false.
void WaitWithAbort(std::uint32_t milliseconds, bool& cutShort);
void WaitWithAbort(std::uint32_t milliseconds, bool& cutShort, const TWaitServices& services);
void DelayWithAbort(std::uint32_t milliseconds);

}  // namespace kvw
