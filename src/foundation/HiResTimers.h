#pragma once

#include "foundation/DateTimeType.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>

namespace kvw {

// A monotonic counter in nanoseconds stands in for the processor's performance counter.
using CounterReader = std::function<std::int64_t()>;

std::int64_t ReadPerformanceCounter();
std::int64_t PerformanceCounterFrequency();  // ticks per second
std::int64_t OneSecondTickCount();

double CounterTicksToSeconds(std::int64_t ticks);
double CounterTicksToDays(std::int64_t ticks);
TDateTime CounterTicksToDateTime(std::int64_t ticks);  // calibrated against the local wall clock
double HiResDays();                                     // the counter in days, no offset
TDateTime HiResNow();
std::uint16_t GetProcessorCount();

// The mean cost of one Start/Stop pair in seconds, measured by the calibration.
double HiResTimerOverhead();

void CalibrateHiResClock();
void CalibrateHiResClockOnce();

// The figures of a timer at one moment.
struct THiResTimerFigures {
    std::int64_t resetTime = 0;
    std::int64_t count = 0;
    std::int64_t total = 0;
    std::int64_t lastInterval = 0;
    std::int64_t maximumInterval = 0;  // 0: none yet
    std::int64_t minimumInterval = 0;  // 0: none yet
    double load = 0.0;                 // smoothed intervals per counter tick
};

// A named interval timer; every operation holds the timer's own lock, so serial threads and the
// GUI thread may feed the same timer.
class THiResTimer {
public:
    explicit THiResTimer(QString name, CounterReader counter = {});
    THiResTimer(const THiResTimer&) = delete;
    THiResTimer& operator=(const THiResTimer&) = delete;

    void Reset();
    void Start();
    void Stop();
    void AddInterval(std::int64_t stop, std::int64_t start);

    double LastIntervalSeconds() const;  // less the measured overhead: may be negative
    THiResTimerFigures Figures() const;
    const QString& Name() const { return name_; }

private:
    std::int64_t Now() const;
    void RecordInterval(std::int64_t stop, std::int64_t start);  // lock held

    mutable std::mutex lock_;
    const QString name_;
    const CounterReader counter_;
    std::int64_t resetTime_ = 0;
    std::int64_t windowStart_ = 0;
    std::int64_t windowCount_ = 0;
    double load_ = 0.0;
    std::int64_t count_ = 0;
    std::int64_t total_ = 0;
    std::int64_t startMark_ = 0;
    std::int64_t stopMark_ = 0;
    std::int64_t lastInterval_ = 0;
    std::int64_t maximumInterval_ = 0;
    std::int64_t minimumInterval_ = 0;
};

// Starts a timer now and stops it when leaving the scope, also when an exception passes.
class THiResTimerScope {
public:
    explicit THiResTimerScope(THiResTimer& timer) : timer_(timer) { timer_.Start(); }
    ~THiResTimerScope() { timer_.Stop(); }
    THiResTimerScope(const THiResTimerScope&) = delete;
    THiResTimerScope& operator=(const THiResTimerScope&) = delete;

private:
    THiResTimer& timer_;
};

}  // namespace kvw
