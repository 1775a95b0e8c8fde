#include "loggermodel/KV6DateFormattingRoutines.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "support/QStringPrinter.h"
#include "foundation/ScopedTimeZone.h"
#include "foundation/TimezoneUtilities.h"
#include "loggermodel/DisplaySettingsScope.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <QTimeZone>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::DisplaySettingsScope;

constexpr double kHour = 1.0 / 24.0;
constexpr int kIndiaZone = 40;

TKV6LoggerDataSet DataSetWithOffset(double offsetDays)
{
    TKV6LoggerDataSet dataSet;
    dataSet.TimeZoneOffsetSamplesRead = offsetDays;
    return dataSet;
}

TEST(KV6DateFormattingRoutines, RelativeTimeBasesShowDayNumbersInEveryDisplayZone)
{
    test::ScopedTimeZone zone("Australia/Sydney");
    DisplaySettingsScope scope;
    const TKV6LoggerDataSet relative = DataSetWithOffset(-24 * kHour);
    for (int mode : {0, 1, 2}) {
        DisplaySettingsScope::SetDisplayZone(mode, kIndiaZone);
        EXPECT_EQ(DataSetDisplayLongDateText(relative, 0.5), QStringLiteral("Day 1")) << mode;
        EXPECT_EQ(DataSetDisplayLongDateText(relative, 1.0), QStringLiteral("Day 1")) << mode;
        EXPECT_EQ(DataSetDisplayLongDateText(relative, 0.0), QStringLiteral("Day 0")) << mode;
        // 1.25 days is 06:00 on day 2 whatever zone the user shows.
        EXPECT_EQ(DataSetDisplayDateTimeText(relative, 1.25), QStringLiteral("Day 2 06:00:00")) << mode;
        EXPECT_EQ(DataSetShortDateText(relative, 1.25), QStringLiteral("Day 2")) << mode;
    }
}

TEST(KV6DateFormattingRoutines, InvalidOffsetHidesDatesButShowsTimes)
{
    test::ScopedTimeZone zone("UTC");
    DisplaySettingsScope scope;
    const TKV6LoggerDataSet invalid = DataSetWithOffset(15 * kHour);
    const TDateTime t = EncodeDate(2020, 3, 4) + 10.5 * kHour;
    EXPECT_EQ(DataSetLongDateText(invalid, t), QStringLiteral("???"));
    EXPECT_EQ(DataSetDisplayShortDateText(invalid, t), QStringLiteral("???"));
    EXPECT_EQ(DataSetShortDateLongTimeText(invalid, t), QStringLiteral("??? 10:30:00"));
}

// A date shown on its own (an expiry, a comment's date) is read at the offset in force at that date
// and labelled with that offset's abbreviation, whatever the season when it is viewed.
TEST(KV6DateFormattingRoutines, SingleDatesTakeTheOffsetInForceAtThem)
{
    test::ScopedTimeZone zone("Europe/Berlin");
    DisplaySettingsScope scope;
    DisplaySettingsScope::SetDisplayZone(0, 0);
    const TDateTime july = EncodeDate(2027, 7, 2) + 12 * kHour + 21.0 / 1440;
    const TDateTime january = EncodeDate(2027, 1, 8) + 12 * kHour + 21.0 / 1440;
    EXPECT_EQ(UTCToDisplayDateTimeZoneText(july), QStringLiteral("02/07/2027 14:21:00 CEST"));
    EXPECT_EQ(UTCToDisplayDateTimeZoneText(january), QStringLiteral("08/01/2027 13:21:00 CET"));
    EXPECT_EQ(GetDisplayTimeZoneNameAt(july), QStringLiteral("CEST"));
    // A file's local dates read back as the same wall clock, with their own season's label.
    EXPECT_EQ(LocalToDisplayLongDateTimeZoneText(july + 2 * kHour).right(13), QStringLiteral("14:21:00 CEST"));
    DisplaySettingsScope::SetDisplayZone(1, 0);
    EXPECT_EQ(UTCToDisplayDateTimeZoneText(july), QStringLiteral("02/07/2027 12:21:00 UTC"));
}

// A record's date on its own ("Start At", "Expiry") reads as the user sees it: the display zone's
// wall clock at the offset in force at that date, named, in fixed digits. Each instant of the hour
// repeated in autumn keeps its own name; in UTC the hour the computer's clocks skip is written as it
// stands. Expected texts from the zone database.
TEST(KV6DateFormattingRoutines, ARecordsDateStandsInTheDisplayZoneWithItsName)
{
    DisplaySettingsScope scope;
    constexpr int kTokyoZone = 69;
    const auto utc = [](int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); };
    const auto expected = [](const QDateTime& at, const QTimeZone& zone, const QString& name) {
        return at.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + name;
    };
    struct Case {
        const char* computerZone;
        int mode;
        const char* shownZone;  // the zone the display shows (UTC and a table row keep one offset)
        QDateTime at;
    } const cases[] = {
        {"America/New_York", 0, "America/New_York", utc(2026, 12, 18, 3, 18)},   // 22:18 EST the day before
        {"America/New_York", 0, "America/New_York", utc(2027, 7, 1, 14, 0)},     // summer
        {"America/New_York", 0, "America/New_York", utc(2026, 11, 1, 5, 30)},    // 01:30 EDT
        {"America/New_York", 0, "America/New_York", utc(2026, 11, 1, 6, 30)},    // 01:30 EST, an hour on
        {"Europe/Berlin", 0, "Europe/Berlin", utc(2027, 12, 18, 3, 28)},
        {"Europe/Berlin", 0, "Europe/Berlin", utc(2027, 3, 28, 1, 0)},           // the first of summer time
        {"America/New_York", 1, "UTC", utc(2027, 3, 14, 2, 30)},                 // skipped in New York
        {"Europe/Berlin", 1, "UTC", utc(2027, 12, 18, 3, 28)},
        {"America/New_York", 2, "Asia/Tokyo", utc(2027, 3, 14, 7, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.computerZone) + " mode " + std::to_string(c.mode) + " " +
                     c.at.toString(Qt::ISODate).toStdString());
        test::ScopedTimeZone zone(c.computerZone);
        DisplaySettingsScope::SetDisplayZone(c.mode, kTokyoZone);
        const QTimeZone shown(c.shownZone);
        const QString name = c.mode == 1 ? QStringLiteral("UTC")
                             : c.mode == 2 ? QStringLiteral("JST")
                                           : shown.abbreviation(c.at);
        EXPECT_EQ(UTCToDisplayStampZoneText(QDateTimeToDateTime(c.at)), expected(c.at, shown, name));
    }
}

// A trip is recorded in the zone its logger was started in where the logger keeps it: an Orvo
// started in Berlin and read in St. John's was recorded in Berlin. A Jov or Pavo keeps no zone,
// nor does an Orvo whose start zone was never written: the zone it was read in is only that.
TEST(KV6DateFormattingRoutines, TheRecordedZoneIsTheStartZoneWhereTheLoggerKeptOne)
{
    constexpr int kWEuropeZone = 76;
    ASSERT_EQ(TimezoneName(kWEuropeZone), QStringLiteral("W. Europe"));
    struct Case {
        std::uint8_t loggerClass;
        double startOffset;
        std::uint8_t startRow;
        double readOffset;
        QString expected;
    } const cases[] = {
        // Named by the abbreviation of the offset kept, which Berlin gives +0100 in either season.
        {4, kHour, kWEuropeZone, -3.5 * kHour,
         QTimeZone("Europe/Berlin").abbreviation(QDateTime(QDate(2027, 1, 15), QTime(12, 0), Qt::UTC)) + " (+0100)"},
        {4, kHour, 0, -3.5 * kHour, "+0100"},  // an offset without its row
        {4, 0, 0, -3.5 * kHour, "Unknown - read in Newfoundland Standard Time (-0330)"},  // never written
        {4, -22 * kHour, 0, -3.5 * kHour, "Unknown - read in Newfoundland Standard Time (-0330)"},  // not started
        {3, -22 * kHour, 0, -3.5 * kHour, "Not kept by this logger - read in Newfoundland Standard Time (-0330)"},
        {1, -22 * kHour, 0, -3.5 * kHour, "Not kept by this logger - read in Newfoundland Standard Time (-0330)"},
        {2, -22 * kHour, 0, -23 * kHour, "Not kept by this logger"},  // read from a file that knew no zone
        {0, -23 * kHour, 0, -23 * kHour, "Unknown"},
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet d = DataSetWithOffset(c.readOffset);
        d.TimeZoneNameSamplesRead = QStringLiteral("Newfoundland Standard Time");
        d.LoggerClass = c.loggerClass;
        d.TimeZoneOffsetStarted = c.startOffset;
        d.TimeZoneIDStarted = c.startRow;
        EXPECT_EQ(DataSetRecordedZoneText(d), c.expected) << c.expected.toStdString();
        EXPECT_EQ(DataSetStartZoneKnown(d), c.loggerClass == 4 && c.startOffset > 0) << c.expected.toStdString();
    }
}

// The table's row names a zone in every season ("GMT" for London): a trip started in summer is
// named by the abbreviation of the offset its logger kept, never "GMT (+0100)"; an offset the zone
// keeps only in the other season (a file written when the offset of the programming was kept)
// takes that season's name, so a name never contradicts the offset beside it.
TEST(KV6DateFormattingRoutines, TheStartZoneIsNamedByTheAbbreviationOfTheOffsetKept)
{
    int gmtRow = 0;
    while (gmtRow < kTimezoneCount && TimezoneName(gmtRow) != QLatin1String("GMT"))
        ++gmtRow;
    ASSERT_LT(gmtRow, kTimezoneCount);
    const QTimeZone london("Europe/London");
    const QDateTime july(QDate(2027, 7, 1), QTime(9, 0), Qt::UTC);
    const QDateTime january(QDate(2027, 1, 6), QTime(10, 0), Qt::UTC);
    struct Case {
        QDateTime tripStart;
        int offsetMinutes;
        QString expected;
    } const cases[] = {
        {july, 60, london.abbreviation(july) + " (+0100)"},
        {january, 0, london.abbreviation(january) + " (+0000)"},
        {july, 0, london.abbreviation(january) + " (+0000)"},
        {january, 60, london.abbreviation(july) + " (+0100)"},
        {july, 120, "GMT (+0200)"},  // no season of the zone has it: the row's name
    };
    ASSERT_NE(london.abbreviation(july), london.abbreviation(january));
    for (const Case& c : cases) {
        TKV6LoggerDataSet d = DataSetWithOffset(c.offsetMinutes * kHour / 60);
        d.LoggerClass = 4;
        d.TimeZoneIDStarted = std::uint8_t(gmtRow);
        d.TimeZoneOffsetStarted = c.offsetMinutes * kHour / 60;
        d.LDSDateStarted = QDateTimeToDateTime(c.tripStart.addSecs(-3600));
        d.LDSDateOfInitialSample = QDateTimeToDateTime(c.tripStart);
        EXPECT_EQ(DataSetRecordedZoneText(d), c.expected) << c.expected.toStdString();
    }
}

// The name a zone gives an instant, as the labels write it: the zone database's abbreviation where
// it has letters, else the offset as +hhmm.
QString ZoneNameAt(const QTimeZone& zone, const QDateTime& at)
{
    const QString abbreviation = zone.abbreviation(at);
    return !abbreviation.isEmpty() && abbreviation.front().isLetter() ? abbreviation
                                                                      : SignedHHMMText(zone.offsetFromUtc(at) / 60);
}

// A date on its own names its zone where the page's label does not name that one zone: a trip in
// real UTC times is labelled by the zones of its own times, a trip in local time of an unknown zone
// by today's offset. UTC and a zone of the table keep one offset and never need it.
TEST(KV6DateFormattingRoutines, ADateOnItsOwnNamesItsZoneWhereTheLabelNamesAnother)
{
    DisplaySettingsScope scope;
    for (const char* zoneId : {"Europe/London", "Australia/Lord_Howe", "Asia/Kolkata"}) {
        const test::ScopedTimeZone scoped(zoneId);
        const QTimeZone zone(zoneId);
        const int today = zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
        const TKV6LoggerDataSet wallClock = DataSetWithOffset(-22 * kHour);
        const QDateTime tripTime(QDate(2027, 1, 15), QTime(3, 0), Qt::UTC);
        TKV6LoggerDataSet january = DataSetWithOffset(today / 86400.0);
        january.LDSDateOfFirstSample = january.LDSDateOfLastSample = QDateTimeToDateTime(tripTime);
        for (const int month : {1, 7}) {
            SCOPED_TRACE(std::string(zoneId) + " " + std::to_string(month));
            const QDateTime at(QDate(2027, month, 2), QTime(19, 34), Qt::UTC);
            const TDateTime utc = QDateTimeToDateTime(at);
            DisplaySettingsScope::SetDisplayZone(0, 0);
            const QString time = at.toTimeZone(zone).toString(QStringLiteral("HH:mm:ss"));
            const QString named = time + u' ' + ZoneNameAt(zone, at);
            const bool otherThanToday = zone.offsetFromUtc(at) != today;
            const bool otherThanTrip = zone.offsetFromUtc(at) != zone.offsetFromUtc(tripTime);
            EXPECT_TRUE(UTCToDisplayLongDateTimeZoneIfOtherText(wallClock, utc).endsWith(otherThanToday ? named : time));
            EXPECT_TRUE(UTCToDisplayShortDateLongTimeZoneIfOtherText(january, utc).endsWith(otherThanTrip ? named : time));
            DisplaySettingsScope::SetDisplayZone(1, 0);
            EXPECT_EQ(DisplayZoneIfOtherText(january, utc), QString());
            DisplaySettingsScope::SetDisplayZone(2, kIndiaZone);
            EXPECT_EQ(DisplayZoneIfOtherText(january, utc), QString());
        }
    }
}

// Zones with daylight saving, one of them half an hour off the hour with a change of half an hour.
constexpr const char* kSeasonZones[] = {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe"};

// A trip read today in real UTC times shows every time at the offset in force at it and names that
// instant's zone, whichever season it is viewed in; UTC and a zone of the table keep their one
// offset. A trip in local time of an unknown zone keeps its wall clock at today's offset.
TEST(KV6DateFormattingRoutines, TripTimesStandAtTheOffsetOfTheirOwnInstant)
{
    DisplaySettingsScope scope;
    for (const char* id : kSeasonZones) {
        const test::ScopedTimeZone scoped(id);
        const QTimeZone zone(id);
        const TKV6LoggerDataSet real = DataSetWithOffset(zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 86400.0);
        const TKV6LoggerDataSet wallClock = DataSetWithOffset(-22 * kHour);
        const QDateTime change = zone.nextTransition(QDateTime(QDate(2027, 6, 1), QTime(0, 0), Qt::UTC)).atUtc;
        for (const QDateTime& at : {QDateTime(QDate(2027, 1, 20), QTime(9, 5), Qt::UTC),
                                    QDateTime(QDate(2027, 7, 20), QTime(9, 5), Qt::UTC), change.addSecs(-1), change}) {
            SCOPED_TRACE(std::string(id) + " " + at.toString(Qt::ISODate).toStdString());
            const TDateTime utc = QDateTimeToDateTime(at);
            const QDateTime local = at.toTimeZone(zone);
            DisplaySettingsScope::SetDisplayZone(0, 0);
            EXPECT_EQ(DataSetShortDateLongTimeZoneText(real, utc),
                      local.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss ")) + ZoneNameAt(zone, at));
            EXPECT_EQ(DataSetDisplayZoneAt(real, utc), ZoneNameAt(zone, at));
            EXPECT_NEAR(DataSetToDisplayTime(wallClock, utc), utc + CurrentUTCOffsetDays(), 1e-9);
            DisplaySettingsScope::SetDisplayZone(1, 0);
            EXPECT_EQ(DataSetShortDateLongTimeZoneText(real, utc), at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss 'UTC'")));
            DisplaySettingsScope::SetDisplayZone(2, kIndiaZone);
            EXPECT_EQ(DataSetLongTimeText(real, utc), at.addSecs(5 * 3600 + 1800).toString(QStringLiteral("HH:mm:ss")));
        }
    }
}

// A time typed back (a comment's date) is the instant it shows, on both sides of a change and in
// the repeated hour, where the offset the comment was shown at decides which of the two it is; a
// time the change skipped is read at the standard offset, so it lands after the change.
TEST(KV6DateFormattingRoutines, ATimeTypedBackIsTheInstantItShows)
{
    DisplaySettingsScope scope;
    DisplaySettingsScope::SetDisplayZone(0, 0);
    for (const char* id : kSeasonZones) {
        const test::ScopedTimeZone scoped(id);
        const QTimeZone zone(id);
        const TKV6LoggerDataSet d = DataSetWithOffset(zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 86400.0);
        for (const int month : {3, 10}) {
            const QDateTime change = zone.nextTransition(QDateTime(QDate(2027, month, 1), QTime(0, 0), Qt::UTC)).atUtc;
            SCOPED_TRACE(std::string(id) + " " + change.toString(Qt::ISODate).toStdString());
            for (int minutes = -90; minutes <= 90; minutes += 5) {
                const QDateTime at = change.addSecs(minutes * 60);
                const TDateTime utc = QDateTimeToDateTime(at);
                const TDateTime shown = DataSetToDisplayTime(d, utc);
                ASSERT_EQ(DateTimeToQDateTime(shown, Qt::UTC).time(), at.toTimeZone(zone).time()) << minutes;
                EXPECT_EQ(DateTimeToTimeStamp(DisplayTimeToDataSetTime(d, shown, utc)), DateTimeToTimeStamp(utc))
                    << minutes;
            }
            // A wall-clock time a third into the gap or the repeat, typed while a time an hour away
            // on either side was shown.
            const int before = zone.offsetFromUtc(change.addSecs(-1));
            const int after = zone.offsetFromUtc(change);
            const QDateTime wall = change.addSecs(std::min(before, after) + std::abs(after - before) / 3);
            const TDateTime typed = QDateTimeToDateTime(QDateTime(wall.date(), wall.time(), Qt::UTC));
            for (const int side : {-1, 1}) {
                const QDateTime near = change.addSecs(side * 3600);
                const int nearOffset = zone.offsetFromUtc(near);
                const int standard = std::min(before, after);
                // In the repeat the offset shown decides; a skipped time has no instant of its own.
                const int taken = after < before ? nearOffset : standard;
                const QDateTime expected = wall.addSecs(-taken);
                EXPECT_EQ(DateTimeToQDateTime(DisplayTimeToDataSetTime(d, typed, QDateTimeToDateTime(near)), Qt::UTC),
                          QDateTime(expected.date(), expected.time(), Qt::UTC))
                    << side;
            }
        }
    }
}

// The pages' label names the zone of every time a trip shows: one where the trip keeps to a season,
// both where it crosses a change (the repeated hour shows twice), in the order the trip meets them.
TEST(KV6DateFormattingRoutines, TheLabelNamesEachZoneTheTripsTimesStandIn)
{
    DisplaySettingsScope scope;
    DisplaySettingsScope::SetDisplayZone(0, 0);
    for (const char* id : kSeasonZones) {
        const test::ScopedTimeZone scoped(id);
        const QTimeZone zone(id);
        const auto zoneText = [&zone](const QDateTime& at) {
            const QString name = ZoneNameAt(zone, at);
            const QString offset = SignedHHMMText(zone.offsetFromUtc(at) / 60);
            return name == offset ? offset : name + u' ' + offset;
        };
        const QDateTime change = zone.nextTransition(QDateTime(QDate(2027, 6, 1), QTime(0, 0), Qt::UTC)).atUtc;
        struct Case {
            QDateTime First, Last;
            QString Expected;
        } const cases[] = {
            {change.addDays(-20), change.addDays(-10), "local time (" + zoneText(change.addDays(-20)) + ")"},
            {change.addSecs(-3600), change.addSecs(3600),
             "local time, each at the offset in force then (" + zoneText(change.addSecs(-1)) + ", " + zoneText(change) + ")"},
            // A year's trip crosses two changes and meets each zone once more.
            {change.addDays(-200), change.addDays(200),
             "local time, each at the offset in force then (" + zoneText(change.addDays(-200)) + ", " +
                 zoneText(zone.nextTransition(change.addDays(-200)).atUtc) + ")"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(id) + " " + c.First.toString(Qt::ISODate).toStdString());
            TKV6LoggerDataSet d = DataSetWithOffset(zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 86400.0);
            d.LDSDateStarted = d.LDSDateOfFirstSample = QDateTimeToDateTime(c.First);
            d.LDSDateOfLastSample = d.LDSDateTimeSamplesRead = QDateTimeToDateTime(c.Last);
            EXPECT_EQ(DataSetDisplayTimeZoneDescription(d), c.Expected);
            DisplaySettingsScope::SetDisplayZone(1, 0);
            EXPECT_EQ(DataSetDisplayTimeZoneDescription(d), QStringLiteral("UTC time"));
            EXPECT_EQ(DataSetDisplayTimeZoneName(d), QStringLiteral("UTC"));
            DisplaySettingsScope::SetDisplayZone(0, 0);
        }
    }
}

// A trip an edit moved to an old date, before the base date too, stands at the offset the zone
// database gives then, to the second, and is labelled so, as is a date of it shown on its own; the
// offset the zone keeps today plays no part. Expected values from Python's zoneinfo.
TEST(KV6DateFormattingRoutines, AnOldTripStandsAtTheOffsetOfItsDay)
{
    DisplaySettingsScope scope;
    DisplaySettingsScope::SetDisplayZone(0, 0);
    struct Case {
        const char* zone;
        QDate day;
        double readOffsetHours;
        const char* shown;  // the first sample, 00:00:30 UTC
        const char* description;
    } const cases[] = {
        {"Asia/Kathmandu", QDate(1899, 6, 1), 5.75, "01/06/1899 05:41:46 LMT", "local time (LMT +054116)"},
        {"Asia/Kathmandu", QDate(1960, 6, 1), 5.75, "01/06/1960 05:30:30 +0530", "local time (+0530)"},
        {"America/St_Johns", QDate(1899, 6, 1), -3.5, "31/05/1899 20:29:38 NST", "local time (NST -033052)"},
        {"Pacific/Chatham", QDate(1899, 6, 1), 12.75, "01/06/1899 12:15:30 +1215", "local time (+1215)"},
        {"Pacific/Chatham", QDate(1905, 6, 1), 12.75, "01/06/1905 12:15:30 +1215", "local time (+1215)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day.toString(Qt::ISODate).toStdString());
        const test::ScopedTimeZone scoped(c.zone);
        const QDateTime first(c.day, QTime(0, 0, 30), Qt::UTC);
        TKV6LoggerDataSet d = DataSetWithOffset(c.readOffsetHours * kHour);
        d.LDSDateStarted = d.LDSDateOfFirstSample = QDateTimeToDateTime(first);
        d.LDSDateOfLastSample = d.LDSDateTimeSamplesRead = QDateTimeToDateTime(first.addSecs(2 * 3600));
        const QString shown = QString::fromLatin1(c.shown);
        EXPECT_EQ(DataSetShortDateLongTimeZoneText(d, d.LDSDateOfFirstSample), shown);
        EXPECT_EQ(UTCToDisplayShortDateLongTimeText(d.LDSDateOfFirstSample), shown.section(u' ', 0, 1));
        EXPECT_EQ(DataSetDisplayTimeZoneDescription(d), QString::fromLatin1(c.description));
    }
}

TEST(KV6DateFormattingRoutines, DisplayModesMoveRealOffsetsIntoTheChosenZone)
{
    test::ScopedTimeZone zone("Europe/London");
    DisplaySettingsScope scope;
    const TKV6LoggerDataSet real = DataSetWithOffset(1 * kHour);
    const TDateTime utc = EncodeDate(2021, 1, 10) + 8 * kHour;

    DisplaySettingsScope::SetDisplayZone(0, 0);
    // A January time at GMT, whatever the season now, as a trip's time and as a date on its own.
    EXPECT_DOUBLE_EQ(DataSetToDisplayTime(real, utc), utc);
    EXPECT_DOUBLE_EQ(UTCToDisplayTime(utc), utc);

    DisplaySettingsScope::SetDisplayZone(1, 0);
    EXPECT_NEAR(DataSetToDisplayTime(real, utc), utc, 1e-9);
    EXPECT_DOUBLE_EQ(UTCToDisplayTime(utc), utc);
    EXPECT_EQ(GetDisplayTimeZoneAbbreviation(), QStringLiteral("UTC"));
    EXPECT_EQ(DataSetDisplayLongTimeText(real, utc), QStringLiteral("08:00:00"));

    DisplaySettingsScope::SetDisplayZone(2, kIndiaZone);
    EXPECT_NEAR(DataSetToDisplayTime(real, utc), utc + 5.5 * kHour, 1e-9);
    EXPECT_NEAR(UTCToDisplayTime(utc), utc + 5.5 * kHour, 1e-9);
    EXPECT_EQ(GetDisplayTimeZoneAbbreviation(), QStringLiteral("IST"));
    EXPECT_EQ(UTCToDisplayShortDateLongTimeText(utc), QStringLiteral("10/01/2021 13:30:00"));
    EXPECT_EQ(UTCToDisplayDateTimeZoneText(utc), QStringLiteral("10/01/2021 13:30:00 IST"));

    DisplaySettingsScope::SetDisplayZone(3, 0);
    EXPECT_EQ(GetDisplayTimeZoneAbbreviation(), QStringLiteral("???"));
}

TEST(KV6DateFormattingRoutines, UserDatePatternsByChoiceAndLanguage)
{
    const TDateTime t = EncodeDate(2022, 12, 31);
    const QString user = QStringLiteral("yyyy.mm.dd");
    const struct
    {
        int choice;
        QLocale locale;
        QString userPattern;
        bool userUsed;
    } cases[] = {
        {0, QLocale(QLocale::Japanese, QLocale::Japan), user, false},
        {1, QLocale(QLocale::English, QLocale::UnitedStates), user, false},
        {1, QLocale(QLocale::Japanese, QLocale::Japan), user, true},
        {1, QLocale(QLocale::Thai, QLocale::Thailand), QStringLiteral("  "), false},
        {2, QLocale(QLocale::English, QLocale::UnitedStates), user, true},
    };
    for (const auto& c : cases) {
        DisplaySettingsScope scope;
        test::ScopedLocale locale(c.locale);
        GlobalSettings().GeneralOptions.RegionalDatesFormat = c.choice;
        GlobalSettings().GeneralOptions.AlwaysUseShortDate = c.userPattern;
        GlobalSettings().GeneralOptions.AlwaysUseLongDate = c.userPattern;
        const QString localeShort = SafeDateTimeToString(CurrentFormatSettings()->ShortDateFormat, t);
        const QString localeLong = SafeDateTimeToString(CurrentFormatSettings()->LongDateFormat, t);
        EXPECT_EQ(DisplayShortDateText(t), c.userUsed ? QStringLiteral("2022.12.31") : localeShort)
            << c.choice;
        EXPECT_EQ(DisplayLongDateText(t), c.userUsed ? QStringLiteral("2022.12.31") : localeLong) << c.choice;
    }
}

TEST(KV6DateFormattingRoutines, CombinedTextsJoinTheirParts)
{
    test::ScopedTimeZone zone("UTC");
    DisplaySettingsScope scope;
    DisplaySettingsScope::SetDisplayZone(1, 0);
    const TKV6LoggerDataSet real = DataSetWithOffset(0.0);
    const TDateTime t = EncodeDate(2019, 5, 1) + 14.25 * kHour;
    EXPECT_EQ(DataSetDisplayDateTimeText(real, t), QStringLiteral("01/05/2019 14:15:00"));
    EXPECT_EQ(DataSetShortDateLongTimeZoneText(real, t), QStringLiteral("01/05/2019 14:15:00 UTC"));
    EXPECT_EQ(DataSetLongDateShortTimeText(real, t), QStringLiteral("Wednesday, 1 May 2019 14:15"));
    EXPECT_EQ(DisplayDayNumberText(0.0), QStringLiteral("Day 0"));
    EXPECT_EQ(LocalToDisplayLongDateTimeText(t), UTCToDisplayLongDateTimeText(t));
}

} // namespace
} // namespace kvw
