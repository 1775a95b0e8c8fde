#pragma once

#include "foundation/DateTimeType.h"

#include <QString>
#include <QTimeZone>

#include <array>
#include <cstdint>

namespace kvw {

// One row of the constant zone table that loggers and data sets record by index.
struct TTimezoneEntry {
    const char* name;
    const char* description;
    const char* abbreviation;
    std::int32_t offsetMinutes;  // standard offset, east of UTC positive
};

inline constexpr int kTimezoneCount = 80;
extern const std::array<TTimezoneEntry, kTimezoneCount> kTimezoneTable;

// A transition rule in the Windows form: `week` 1..4, or 5 for the last such weekday of the
// month; `dayOfWeek` 0 = Sunday .. 6 = Saturday. A rule with zero year, month and week is none.
struct TZoneTransitionRule {
    int year = 0;
    int month = 0;
    int week = 0;
    int dayOfWeek = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    bool operator==(const TZoneTransitionRule&) const = default;
};

enum class TZoneState { NoDaylightRules, Standard, Daylight, Failed };

// What the zone of the computer reports, in the Windows terms the offsets are defined by:
// biases in minutes west of UTC, the names of the standard and the daylight zone, and the rules
// (taken from this year's transitions) for the start of daylight saving (`daylightDate`, in
// standard local time) and its end (`standardDate`, in daylight local time).
struct TTimeZoneInformation {
    TZoneState state = TZoneState::Failed;
    int bias = 0;
    int standardBias = 0;
    int daylightBias = 0;
    QString standardName;
    QString daylightName;
    TZoneTransitionRule standardDate;
    TZoneTransitionRule daylightDate;
};

TTimeZoneInformation TimeZoneInformation(const QTimeZone& zone, const QDateTime& at);
TTimeZoneInformation SystemTimeZoneInformation();  // the system zone now

// The Windows name of a zone ("GMT Standard Time"); the zone id where none is known.
QString WindowsZoneName(const QTimeZone& zone);

// Offsets in minutes east of UTC (and in days) of one zone report and of the computer's zone now.
int StandardOffsetMinutes(const TTimeZoneInformation& zone);
int DaylightOffsetMinutes(const TTimeZoneInformation& zone);  // the zone's daylight offset, in force or not
int CurrentUTCOffsetMinutes(const TTimeZoneInformation& zone);
int StandardOffsetMinutes();
double StandardOffsetDays();
int DaylightOffsetMinutes();
double DaylightOffsetDays();
int CurrentUTCOffsetMinutes();
double CurrentUTCOffsetDays();
double UTCOffsetDaysAt(TDateTime utc);  // the computer's zone at a UTC instant

QString CurrentTimezoneName(const TTimeZoneInformation& zone);
QString CurrentTimezoneName();
QString TimezoneNameAbbreviation(const QString& name);
// The zone database's abbreviation at an instant ("CET", "BST"), so a label never names another
// zone; where the database has only a number ("+0545", "-12"), or its offset is not the one shown,
// the shown offset itself ("+0545", "-1200"). A shown offset that is the zone's rounded to the
// minute stands for the zone's own, a number then to the second ("+054116").
QString TimezoneAbbreviationAt(const QTimeZone& zone, const QDateTime& at, int shownOffsetMinutes);
QString LocalTimezoneAbbreviationAt(TDateTime utc, int shownOffsetMinutes);  // the computer's zone
QString CurrentTimezoneAbbreviation();  // the computer's zone now
QString CurrentTimezoneText();
// The computer's zone now with its offset, "GMT +0000"; the offset alone where the zone has no name.
QString CurrentTimezoneAndOffsetText();

// "+hhnn" / "-hhnn" of the time of day of an offset; "----" for a value that is no date-time.
QString UTCOffsetText(double days);
QString UTCOffsetMinutesText(int minutes);
QString CurrentUTCOffsetText();
QString SignedHHMMText(int minutes);  // hours not wrapped
QString SignedOffsetText(int seconds);  // "+hhmm", "-hhmmss" where the offset keeps seconds
QString CurrentUTCOffsetHHMMText();
QString TimeOffsetHHNNText(double days);

// The abbreviation the zone of a table row gives an offset in force in it ("BST" for +0100 in the
// row "GMT"): the one at `utc` where that offset is in force then, else the one of the other
// season; empty where the zone has no such offset or only a number for it.
QString TimezoneAbbreviationOfOffset(int index, TDateTime utc, int offsetMinutes);

// A zone named as the computer reports it ("Lord Howe Daylight Time", the form CurrentTimezoneName
// gives) that kept `offsetMinutes` at `utc`: its abbreviation then where the zone database has
// letters for it, else its name for that season. Empty where the name is no known zone or that
// zone's offset then was another.
QString ZoneNameOfOffset(const QString& reportedName, TDateTime utc, int offsetMinutes);

// Zone table accessors; an index beyond the table gives the fallback texts.
QString TimezoneName(int index);
double TimezoneOffsetDays(int index);
QString TimezoneOffsetText(int index);
QString TimezoneAbbreviation(int index);

// The row that stands for a zone, whatever the season: the row of its name (with or without
// "Standard Time"), else the first row of its standard offset whose zone keeps the same daylight
// rule; 0 ("Unknown") when none is. A zone that could not be read gets the first row of the
// offset it reports (the one a logger is told beside the row).
int GuessTimezoneIndex(const TTimeZoneInformation& zone, const QDateTime& at);
int GuessTimezoneIndex();  // the computer's zone now

// Class of a stored UTC offset in days.
enum : std::uint8_t {
    kOffsetRelativeTimeBase = 0,  // -24 h
    kOffsetMarker = 1,            // -23 h
    kOffsetInvalid = 2,
    kOffsetLocalTime = 3,         // -22 h
    kOffsetValid = 4,             // -12 h .. +14 h
};
std::uint8_t ClassifyUTCOffset(double days);

}  // namespace kvw
