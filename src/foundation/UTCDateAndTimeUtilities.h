#pragma once

#include "foundation/DateTimeType.h"
#include "foundation/TimezoneUtilities.h"

namespace kvw {

TDateTime LocalNow();
TDateTime NowUTC();  // the clock of logger times, file times and comments
// How far the computer's clock has been set (forward positive) since this was first asked, in days:
// the change of its time against the time since boot, which a setting does not move.
TDateTime SystemClockSetSinceFirstAsked();

// The local date-time at which a transition rule falls in a year (-1: this year); 0 for no rule
// or an impossible date.
TDateTime ZoneTransitionDate(const TZoneTransitionRule& rule, int year);

// Start and end of daylight saving in one year, both UTC; zeros when the zone keeps none.
struct TDaylightSavingRow {
    TDateTime start = 0.0;
    TDateTime end = 0.0;
};

// A stretch of instants at one local offset: from the change at or before it (From) to the next
// change (Until), both UTC; each end unbounded (lowest, highest) where the zone has no change.
struct TLocalOffsetSpan {
    TDateTime From = 0.0;
    TDateTime Until = 0.0;
    bool Holds(TDateTime utc) const;
};

// The offsets of one zone. With the zone database's entry for it every instant takes the offset
// the database gives then (old dates their own, local mean time before the first change); without
// one, the daylight-saving rules of the zone report apply to any year.
class TDaylightSavingTable {
public:
    explicit TDaylightSavingTable(TTimeZoneInformation zone, QTimeZone database = {});

    TDateTime DaylightStartLocal(int year) const;
    TDateTime DaylightEndLocal(int year) const;
    // Computed for the asked year itself, so instants of every year convert by their own dates.
    TDaylightSavingRow Row(int year) const;
    bool IsDaylightSavingAt(TDateTime utc) const;
    TDateTime UTCToLocalDateTime(TDateTime utc) const;
    // The instant a local wall-clock time stands for, by the offset in force at it. A time
    // repeated when daylight saving ends is taken as the daylight one; a time skipped when it
    // starts is read with the standard offset (so it lands an hour on).
    TDateTime LocalToUTCDateTime(TDateTime local) const;
    // The instants around `utc` that keep the offset in force at it.
    TLocalOffsetSpan OffsetSpanAt(TDateTime utc) const;
    // The offset in force at an instant, in seconds east of UTC (local mean time keeps seconds).
    int OffsetSecondsAt(TDateTime utc) const;
    const TTimeZoneInformation& Zone() const { return zone_; }

private:
    int RuleOffsetSecondsAt(TDateTime utc) const;

    TTimeZoneInformation zone_;
    QTimeZone database_;
};

// Takes the rules of the computer's zone as they are now; later zone changes are not seen by
// the two conversions below. They build the table on first use when nothing did before.
void BuildDaylightSavingTable();
TDateTime DaylightStartLocal(int year);
TDateTime DaylightEndLocal(int year);
bool IsDaylightSavingAt(TDateTime utc);
TDateTime UTCToLocalDateTime(TDateTime utc);
TDateTime LocalToUTCDateTime(TDateTime local);
TLocalOffsetSpan LocalOffsetSpanAt(TDateTime utc);
int LocalUTCOffsetSecondsAt(TDateTime utc);
// The local zone at an instant as a label names it: its letters and offset ("CEST +0200", "NST
// -033052"), or the offset alone where the zone has no letters for it.
QString LocalTimezoneAndOffsetTextAt(TDateTime utc);

}  // namespace kvw
