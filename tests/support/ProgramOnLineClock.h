#pragma once

// The program on a simulated line's virtual clock (VirtualLineClock.h): its logger interface and its
// logger operations take the time of day and their pauses from the line's clock too, so that what
// the program records and what the loggers count agree however far the clock ran ahead of the wall.

#include "loggerops/KV6LoggerOperations.h"
#include "support/VirtualLineClock.h"

#include <QCoreApplication>

#include <memory>

namespace kvw::test {

// The program's logger interface and its operations' time of day on `clock`; the operations'
// pauses and time-outs stay on the steady clock.
inline void PutTimeOfDayOnLineClock(TKV6LoggerInterface& facade, const std::shared_ptr<sim::TSimLineClock>& clock)
{
    facade.SetServices(OnLineClock(clock));
    TLoggerOperationServices operations = LoggerOperationServices();
    operations.nowUTC = [clock] { return LineClockUTC(*clock); };
    SetLoggerOperationServices(operations);
}

inline void PutProgramOnLineClock(TKV6LoggerInterface& facade, const std::shared_ptr<sim::TSimLineClock>& clock)
{
    PutTimeOfDayOnLineClock(facade, clock);
    TLoggerOperationServices operations = LoggerOperationServices();
    operations.localNow = OnLineClock(clock).localNow;
    // A logger's conversion and the operations' time-outs run on the line too: the operations'
    // pauses carry its bytes as they pass.
    operations.monotonicMs = [clock] { return clock->NowMs(); };
    operations.wait = [clock](std::uint32_t milliseconds) {
        clock->SleepMs(milliseconds);
        QCoreApplication::processEvents();
    };
    SetLoggerOperationServices(operations);
}

}  // namespace kvw::test
