#pragma once

// The one "now" of the logger code. The facade, each family's engine and its memory image read the
// UTC time from one shared clock: the system's unless it is set, so a test that holds time still
// sets it once (through the facade's services, or on an engine it drives alone) and every date the
// logger code works out follows it.

#include "foundation/DateTimeType.h"
#include "foundation/UTCDateAndTimeUtilities.h"

#include <functional>
#include <memory>

namespace kvw {

class TKV6LoggerClock {
public:
    TDateTime NowUTC() const { return now_ ? now_() : kvw::NowUTC(); }
    // None restores the system clock.
    void Set(std::function<TDateTime()> now) { now_ = std::move(now); }

private:
    std::function<TDateTime()> now_;
};

// What reads the logger clock: its own (the system's) until it is handed a shared one.
class TKV6LoggerClockUser {
public:
    void ShareClock(std::shared_ptr<TKV6LoggerClock> clock) { clock_ = std::move(clock); }
    const std::shared_ptr<TKV6LoggerClock>& SharedClock() const { return clock_; }
    TKV6LoggerClock& Clock() { return *clock_; }
    TDateTime UTCNow() const { return clock_->NowUTC(); }

private:
    std::shared_ptr<TKV6LoggerClock> clock_ = std::make_shared<TKV6LoggerClock>();
};

}  // namespace kvw
