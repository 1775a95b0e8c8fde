/*
 * Reads the monotonic system clock as a nanosecond tick counter, converts ticks to seconds, days
 * and date-times, and gathers interval statistics on named timers. Converting ticks to a date-time
 * and correcting an interval for overhead need the calibration, which those functions start
 * themselves through CalibrateHiResClockOnce. The calibration times Start/Stop pairs on a timer of
 * its own and notes the distance between counter days and the local clock. Intervals measured by
 * Start and Stop or handed in through AddInterval both end in RecordInterval, which updates the
 * figures under the timer's lock.
 */
#include "foundation/HiResTimers.h"

#include "foundation/DateTimeValue.h"
#include "foundation/Rounding.h"

#include <QDateTime>

#include <atomic>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace kvw {

namespace {

constexpr std::int64_t kCounterFrequency = 1000000000;  // CLOCK_MONOTONIC counts nanoseconds
constexpr int kCalibrationPairs = 10000;

// Written once by the calibration, read afterwards from any thread.
std::atomic<double> timerOverhead{0.0};
std::atomic<double> clockOffset{0.0};
std::once_flag calibrationDone;

}  // namespace

std::int64_t ReadPerformanceCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kCounterFrequency + now.tv_nsec;
}

std::int64_t PerformanceCounterFrequency()
{
    return kCounterFrequency;
}

std::int64_t OneSecondTickCount()
{
    return Round(static_cast<double>(kCounterFrequency) * 1.0);
}

double CounterTicksToSeconds(std::int64_t ticks)
{
    return static_cast<double>(ticks) / (static_cast<double>(kCounterFrequency) * 1.0);
}

double CounterTicksToDays(std::int64_t ticks)
{
    return CounterTicksToSeconds(ticks) / kSecondsPerDay;
}

TDateTime CounterTicksToDateTime(std::int64_t ticks)
{
    // Until the calibration has run the offset is 0, and the result would be bare counter days
    // instead of a date.
    CalibrateHiResClockOnce();
    return CounterTicksToDays(ticks) + clockOffset.load(std::memory_order_relaxed);
}

double HiResDays()
{
    return CounterTicksToDays(ReadPerformanceCounter());
}

TDateTime HiResNow()
{
    return CounterTicksToDateTime(ReadPerformanceCounter());
}

std::uint16_t GetProcessorCount()
{
    // sysconf gives -1 on failure; the fallback may itself report 0, so it is raised to at least
    // 1.
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0)
        return static_cast<std::uint16_t>(std::min<long>(online, 0xFFFF));
    return static_cast<std::uint16_t>(std::max(1u, std::thread::hardware_concurrency()));
}

double HiResTimerOverhead()
{
    CalibrateHiResClockOnce();
    return timerOverhead.load(std::memory_order_relaxed);
}

void CalibrateHiResClock()
{
    timerOverhead.store(0.0);
    THiResTimer calibration(QStringLiteral("Calibration"));
    for (int i = 0; i < kCalibrationPairs; ++i) {
        calibration.Start();
        calibration.Stop();
    }
    // The total is read through Figures, because LastIntervalSeconds would enter the call_once
    // that may be running this very function. A total of 400000 ticks gives 0.0004 s / 10000 = 40
    // ns per pair.
    timerOverhead.store(CounterTicksToSeconds(calibration.Figures().total) / kCalibrationPairs);
    // Wall clock first, counter right after: the offset maps counter days onto local date-times.
    const TDateTime wallClock = QDateTimeToDateTime(QDateTime::currentDateTime());
    // With a wall clock of 45000.5 and a counter of 2.25 days the offset is 44998.25, so a later
    // counter of 2.5 days reads as 45000.75.
    clockOffset.store(wallClock - HiResDays());
}

void CalibrateHiResClockOnce()
{
    std::call_once(calibrationDone, CalibrateHiResClock);
}

THiResTimer::THiResTimer(QString name, CounterReader counter)
    : name_(std::move(name)), counter_(std::move(counter))
{
    Reset();
}

std::int64_t THiResTimer::Now() const
{
    return counter_ ? counter_() : ReadPerformanceCounter();
}

void THiResTimer::Reset()
{
    const std::lock_guard guard(lock_);
    resetTime_ = Now();
    windowStart_ = resetTime_;
    count_ = total_ = windowCount_ = 0;
    load_ = 0.0;
    startMark_ = stopMark_ = lastInterval_ = maximumInterval_ = minimumInterval_ = 0;
}

void THiResTimer::Start()
{
    const std::lock_guard guard(lock_);
    startMark_ = Now();
}

void THiResTimer::Stop()
{
    const std::lock_guard guard(lock_);
    // A start mark of 0 means not running: a Stop without a Start, or a second Stop, records
    // nothing.
    if (startMark_ == 0)
        return;
    stopMark_ = Now();
    RecordInterval(stopMark_, startMark_);
    startMark_ = 0;
}

void THiResTimer::AddInterval(std::int64_t stop, std::int64_t start)
{
    const std::lock_guard guard(lock_);
    RecordInterval(stop, start);
}

// Takes no lock itself, since the callers already hold it and a std::mutex cannot be locked twice
// by one thread.
void THiResTimer::RecordInterval(std::int64_t stop, std::int64_t start)
{
    lastInterval_ = stop - start;
    ++count_;
    total_ += lastInterval_;
    if (maximumInterval_ == 0 || lastInterval_ > maximumInterval_)
        maximumInterval_ = lastInterval_;
    if (minimumInterval_ == 0 || lastInterval_ < minimumInterval_)
        minimumInterval_ = lastInterval_;

    // The load is the rate of intervals over windows of about one second, smoothed over 30 windows.
    ++windowCount_;
    const std::int64_t now = Now();
    const std::int64_t windowTicks = now - windowStart_;
    // A window closes only when an interval is recorded, so after an idle spell it covers the
    // whole pause and its rate is low.
    if (windowTicks > OneSecondTickCount()) {
        const double rate = static_cast<double>(windowCount_) / static_cast<double>(windowTicks);
        // The first window's rate is taken as it is; later ones move the load by a thirtieth of
        // the difference, so 2.0e-6 with a rate of 5.0e-6 becomes 2.1e-6.
        load_ = load_ == 0.0 ? rate : load_ + (rate - load_) / 30.0;
        windowStart_ = now;
        windowCount_ = 0;
    }
}

double THiResTimer::LastIntervalSeconds() const
{
    // Fetched before the lock is taken, so that a first-time calibration does not hold up other
    // threads feeding this timer.
    const double overhead = HiResTimerOverhead();
    const std::lock_guard guard(lock_);
    return CounterTicksToSeconds(lastInterval_) - overhead;
}

THiResTimerFigures THiResTimer::Figures() const
{
    const std::lock_guard guard(lock_);
    return {resetTime_, count_, total_, lastInterval_, maximumInterval_, minimumInterval_, load_};
}

}  // namespace kvw
