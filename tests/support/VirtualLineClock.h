#pragma once

// The program's side of a simulated line on a virtual clock (loggersim/SimLineClock.h): the
// facade's time-outs and pauses on that clock, and the computer's time of day moving with it, as a
// logger's counters do.

#include "foundation/DateTimeValue.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggersim/SimLineClock.h"

#include <memory>

namespace kvw::test {

inline TDateTime LineClockUTC(const sim::TSimLineClock& clock)
{
    return kDateDelta1970 + double(clock.WallMs()) / 86'400'000;
}

// The facade's services on the line's clock.
inline TLoggerInterfaceServices OnLineClock(const std::shared_ptr<sim::TSimLineClock>& clock)
{
    TLoggerInterfaceServices services;
    services.lineClock = clock;
    services.nowUTC = [clock] { return LineClockUTC(*clock); };
    services.localNow = [clock] {
        return QDateTimeToDateTime(DateTimeToQDateTime(LineClockUTC(*clock), Qt::UTC).toLocalTime());
    };
    return services;
}

}  // namespace kvw::test
