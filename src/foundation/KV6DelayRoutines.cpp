/*
 * Waits for a given time while the calling thread's events keep being handled, and times the event
 * pump and the sleeps on two shared timers. The wait loop reaches clock, sleep and pump only
 * through the services passed in; the shorter overloads fill in the system's own.
 */
#include "foundation/KV6DelayRoutines.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace kvw {

namespace {

constexpr std::uint32_t kSleepingWaitMilliseconds = 50;
constexpr std::int64_t kNanosecondsPerMillisecond = 1000000;

void SleepMilliseconds(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

THiResTimer& ProcessMessagesTimer()
{
    static THiResTimer timer(QStringLiteral("Application.ProcessMessages"));
    return timer;
}

THiResTimer& SleepTimer()
{
    static THiResTimer timer(QStringLiteral("SysUtils.Sleep"));
    return timer;
}

void TimedProcessMessages()
{
    const THiResTimerScope measure(ProcessMessagesTimer());
    // Without an application object there is nothing to pump, yet the timer still records the
    // call.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
}

void TimedSleep(std::uint32_t milliseconds)
{
    const THiResTimerScope measure(SleepTimer());
    SleepMilliseconds(milliseconds);
}

TWaitServices DefaultWaitServices()
{
    // The untimed sleep is used here, so the naps of a wait do not count in SleepTimer.
    return {ReadPerformanceCounter, SleepMilliseconds, TimedProcessMessages};
}

void WaitWithAbort(std::uint32_t milliseconds, bool& cutShort)
{
    WaitWithAbort(milliseconds, cutShort, DefaultWaitServices());
}

void WaitWithAbort(std::uint32_t milliseconds, bool& cutShort, const TWaitServices& services)
{
    cutShort = false;
    const std::int64_t start = services.monotonicNanoseconds();
    // Widened before multiplying: 5000 ms are 5000000000 ns, beyond 32 bits.
    const std::int64_t duration = static_cast<std::int64_t>(milliseconds) * kNanosecondsPerMillisecond;
    // The test comes last, so a wait of 0 ms still pumps events once.
    do {
        if (milliseconds >= kSleepingWaitMilliseconds)
            services.sleep(1);
        services.processMessages();
    } while (services.monotonicNanoseconds() - start < duration);
}

void DelayWithAbort(std::uint32_t milliseconds)
{
    bool cutShort = false;
    WaitWithAbort(milliseconds, cutShort);
}

}  // namespace kvw
