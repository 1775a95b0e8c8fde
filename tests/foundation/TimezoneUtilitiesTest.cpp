/*
 * Checks the time-zone helpers: the fixed zone table, offset texts and names, the guess of a table
 * row, the daylight rules derived from a zone, and the conversions between UTC and local time. The
 * tests compare results with tables of cases, with the zone data Qt reads, or with both. A zone
 * mainly reaches the code in two ways: handed over as a QTimeZone, or as the system zone under a
 * ScopedTimeZone, which has to stay alive while the functions without a zone argument run. Units
 * vary between the helpers (days, minutes, seconds), so the expected values are written in the
 * unit of the function called.
 */
#include "foundation/DateTimeValue.h"
#include "foundation/LevenshteinRoutines.h"

#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "ScopedTimeZone.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvw {
namespace {

using test::ScopedTimeZone;

// Builds a date-time value from calendar fields, with the milliseconds zero. The value itself
// carries no zone, so the tests below use it for local wall times and rule dates as well as for
// UTC instants.
TDateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return EncodeDateTime(y, mo, d, h, mi, s, 0);
}

TEST(TimezoneTable, HoldsEightyRowsWithFallbacksBeyond)
{
    // A wrong size ends the test here: the cases take 79 as the last row and 80 as the first index
    // beyond it, and the description check at the end indexes the table directly.
    ASSERT_EQ(kTimezoneTable.size(), 80u);
    struct Case {
        int index;
        const char* name;
        const char* abbreviation;
        const char* offsetText;
        double offsetDays;
    } const cases[] = {
        {0, "Unknown", "???", "+0000", 0.0},
        {1, "Afghanistan", "AFT", "+0430", 270 / 1440.0},
        {22, "Central  (Mexico)", "CST", "-0600", -360 / 1440.0},
        {24, "Dateline", "IDLW", "-1200", -0.5},
        {40, "India", "IST", "+0530", 330 / 1440.0},
        {52, "Newfoundland", "NST", "-0330", -210 / 1440.0},
        {70, "Tonga", "TOT", "+1300", 780 / 1440.0},
        {79, "Yakutsk", "YAKT", "+1000", 600 / 1440.0},
        {80, "Unknown (80)", "???", "+????", 0.0},
        {255, "Unknown (255)", "???", "+????", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimezoneName(c.index), QString::fromLatin1(c.name)) << c.index;
        EXPECT_EQ(TimezoneAbbreviation(c.index), QString::fromLatin1(c.abbreviation)) << c.index;
        EXPECT_EQ(TimezoneOffsetText(c.index), QString::fromLatin1(c.offsetText)) << c.index;
        EXPECT_DOUBLE_EQ(TimezoneOffsetDays(c.index), c.offsetDays) << c.index;
    }
    // The guess tests below expect this same row 35 for London, Dublin and Lisbon, so moving rows
    // in the table breaks both places.
    EXPECT_STREQ(kTimezoneTable[35].description, "Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London");
}

// Pins the class numbers by their edges: exactly -24, -23 and -22 hours have classes of their own
// (0, 1 and 3), -12 to +14 hours give 4, and the remaining values tried, such as -20 or -13 hours,
// give 2.
TEST(TimezoneOffsets, ClassifiesStoredOffsets)
{
    constexpr double hour = 1.0 / 24.0;
    // Steps of a second probe the tolerance around an edge: half a second below -1 day still
    // counts as -1 day, two seconds below it do not, and neither do two seconds above +14 hours.
    constexpr double second = 1.0 / 86400.0;
    struct Case {
        double days;
        int expected;
    } const cases[] = {
        {-1.0, 0},
        {-1.0 - 0.5 * second, 0},
        {-23 * hour, 1},
        {-22 * hour, 3},
        {-12 * hour, 4},
        {0.0, 4},
        {14 * hour, 4},
        {-13 * hour, 2},
        {14 * hour + 2 * second, 2},
        {-1.0 - 2 * second, 2},
        {-20 * hour, 2},
        {std::nan(""), 2},
    };
    // NaN compares false with any bound, so it must come out in class 2 like a number out of
    // range, not slip into one of the accepted classes.
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyUTCOffset(c.days), c.expected) << c.days;
}

// The functions differ in unit: UTCOffsetText and TimeOffsetHHNNText take days,
// UTCOffsetMinutesText and SignedHHMMText minutes, SignedOffsetText seconds. Thus 5.5 / 24 of a
// day, 330 minutes, gives "+0530", and 1500 minutes give "+2500", as the hours do not wrap at a
// day. UTCOffsetText writes -1.0 as "-0000", apart from the "+0000" of a true zero.
TEST(TimezoneOffsets, WritesSignedOffsetTexts)
{
    // The texts are made while the table is filled, so functions with different argument types can
    // share one loop. For seconds, 12652 = 3 * 3600 + 30 * 60 + 52 gives "033052"; the seconds are
    // written only when not zero, and -30 keeps its sign although its hours and minutes are zero.
    struct Case {
        QString text;
        const char* expected;
    } const cases[] = {
        {UTCOffsetText(-1.0), "-0000"},
        {UTCOffsetText(5.5 / 24), "+0530"},
        {UTCOffsetText(0.0), "+0000"},
        {UTCOffsetText(-3.5 / 24), "-0330"},
        {UTCOffsetText(std::nan("")), "----"},
        {UTCOffsetMinutesText(-300), "-0500"},
        {UTCOffsetMinutesText(345), "+0545"},
        {SignedHHMMText(-210), "-0330"},
        {SignedHHMMText(0), "+0000"},
        {SignedHHMMText(1500), "+2500"},
        {SignedOffsetText(-12652), "-033052"},  // local mean time keeps its seconds
        {SignedOffsetText(20700), "+0545"},
        {SignedOffsetText(-30), "-000030"},
        {TimeOffsetHHNNText(-5.0 / 24), "-0500"},
        {TimeOffsetHHNNText(9.5 / 24), "+0930"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, QString::fromLatin1(c.expected));
}

// A name with blanks is expected to shrink to its capital letters, so "AUS Eastern Daylight Time"
// gives "AUSEDT" and "a b c d", which has none, gives an empty text. A name without blanks comes
// back whole.
TEST(TimezoneNames, AbbreviatesLongNamesWithBlanks)
{
    struct Case {
        const char* name;
        const char* expected;
    } const cases[] = {
        {"Pacific Standard Time", "PST"}, {"GMT", "GMT"},   {"Romance", "Romance"},
        {"AUS Eastern Daylight Time", "AUSEDT"}, {"a b c d", ""}, {"Invalid", "Invalid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimezoneNameAbbreviation(QString::fromLatin1(c.name)), QString::fromLatin1(c.expected)) << c.name;
}

// The similarity is one minus the distance over the longer length: "kitten" to "sitting" takes 3
// edits over 7 characters, so 1 - 3/7. Two empty texts would divide zero by zero and are expected
// to count as equal, 1.0, while one empty text against "abc" gives 0.0.
TEST(Levenshtein, MeasuresDistanceAndSimilarity)
{
    struct Case {
        const char* a;
        const char* b;
        bool ignoreCase;
        int distance;
        double similarity;
    } const cases[] = {
        {"flaw", "lawn", false, 2, 0.5},
        {"", "", false, 0, 1.0},
        {"", "abc", false, 3, 0.0},
        {"abc", "", true, 3, 0.0},
        {"kitten", "sitting", false, 3, 1.0 - 3.0 / 7.0},
        {"GMT", "gmt", false, 3, 1.0},  // the similarity always ignores case
        {"GMT", "gmt", true, 0, 1.0},
        {"prefix-middle-suffix", "prefix-MIDDLE-suffix", true, 0, 1.0},
        {"abcdef", "abXdef", false, 1, 1.0 - 1.0 / 6.0},
        {"abcdef", "abcXYdef", false, 2, 1.0 - 2.0 / 8.0},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromLatin1(c.a);
        const QString b = QString::fromLatin1(c.b);
        EXPECT_EQ(EditDistance(a, b, c.ignoreCase), c.distance) << c.a << " / " << c.b;
        EXPECT_DOUBLE_EQ(TextSimilarity(a, b, c.ignoreCase), c.similarity) << c.a << " / " << c.b;
    }
}

// A zone whose rules could not be read is known only by the offset it reports: the first row of
// that offset, the one told to a logger beside it; "Unknown" where no row has it.
TEST(TimezoneGuess, AZoneThatCouldNotBeReadTakesTheFirstRowOfItsOffset)
{
    // The bias is in minutes and has the opposite sign of the offset: -330 stands for +0530,
    // India, and 300 for -0500, Eastern. The bias -630 is +1030, which no row has.
    struct Case {
        int bias;
        const char* row;
    } const cases[] = {{0, "GMT"}, {-330, "India"}, {300, "Eastern"}, {-630, "Unknown"}};
    const QDateTime at(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC);
    for (const auto& c : cases) {
        TTimeZoneInformation failed;
        failed.bias = c.bias;
        // A default-made information has to start as Failed. Were that default changed, the guess
        // could take the path for a zone that was read, and the cases would no longer test the
        // bias alone.
        ASSERT_EQ(failed.state, TZoneState::Failed);
        EXPECT_EQ(TimezoneName(GuessTimezoneIndex(failed, at)), QString::fromLatin1(c.row)) << c.bias;
    }
}

// A zone's row is the same in winter and in summer: its own name first (a closer spelling of
// another row's name does not win), then the first row of the same offsets and daylight rule; a
// zone the table has no row for is "Unknown" rather than a neighbour's row.
TEST(TimezoneGuess, TakesTheZonesOwnRowInEverySeason)
{
    // Two rows are easily misread: "Etc/GMT+12" has the reversed sign of its family and lies 12
    // hours behind UTC, hence the Dateline row 24, and Lord Howe, with its half-hour daylight
    // saving, has no row and falls to 0.
    struct Case {
        const char* zone;
        int expected;
    } const cases[] = {
        {"Europe/London", 35},      {"Europe/Dublin", 35},     {"Europe/Lisbon", 35},
        {"Europe/Berlin", 76},      {"Europe/Athens", 38},     {"America/New_York", 29},
        {"America/Sao_Paulo", 28},  {"America/St_Johns", 52},  {"America/Mexico_City", 22},
        {"Asia/Kolkata", 40},       {"Asia/Kathmandu", 50},    {"Australia/Sydney", 8},
        {"Australia/Lord_Howe", 0}, {"Pacific/Auckland", 51},  {"Etc/GMT+12", 24},
        {"UTC", 37},                // no row of its name: the first of +0000 without daylight saving
        {"Atlantic/Reykjavik", 37},
    };
    // January and July together show a zone with daylight saving once in each state, whichever
    // hemisphere it lies in, so a guess made from the current offset alone would differ between
    // the two.
    for (const auto& c : cases)
        for (const int month : {1, 7}) {
            const QDateTime at(QDate(2026, month, 15), QTime(12, 0), Qt::UTC);
            EXPECT_EQ(GuessTimezoneIndex(TimeZoneInformation(QTimeZone(c.zone), at), at), c.expected)
                << c.zone << " in month " << month;
        }
}

// Labels take the zone database's abbreviation for the moment; where it has only a number, or its
// offset is not the one shown, the label is the shown offset.
TEST(TimezoneNames, LabelsTakeTheZoneDatabasesAbbreviation)
{
    struct Case {
        const char* zone;
        int month;
        // Minutes east of UTC, as the caller shows the time. It is compared with the zone's own
        // offset at the moment: St John's in July is at -210 + 60 = -150, so the letters "NDT"
        // fit.
        int shownOffset;
        const char* label;
    } const cases[] = {
        {"Europe/Berlin", 1, 60, "CET"},         {"Europe/Berlin", 7, 120, "CEST"},
        {"Europe/London", 1, 0, "GMT"},          {"Europe/London", 7, 60, "BST"},
        {"Asia/Kathmandu", 1, 345, "+0545"},     {"Etc/GMT+12", 1, -720, "-1200"},
        {"America/Sao_Paulo", 1, -180, "-0300"}, {"America/St_Johns", 7, -150, "NDT"},
        {"Australia/Lord_Howe", 1, 660, "+1100"}, {"Australia/Lord_Howe", 7, 630, "+1030"},
        {"Europe/Berlin", 7, 60, "+0100"},       // a summer date shown at the winter offset
        {"", 1, 90, "+0130"},                    // no zone
    };
    for (const auto& c : cases) {
        const QDateTime at(QDate(2026, c.month, 15), QTime(12, 0), Qt::UTC);
        // Berlin in July at 60 minutes shows why the offset is passed: the zone is then at 120, so
        // "CEST" would contradict the time shown and the label becomes "+0100". Where the database
        // has a short number, such as "-03" for Sao Paulo, the label is still written with four
        // digits.
        EXPECT_EQ(TimezoneAbbreviationAt(QTimeZone(QByteArray(c.zone)), at, c.shownOffset), QString::fromLatin1(c.label))
            << c.zone << " in month " << c.month;
    }
}

// A zone named as the computer reports it stands for an offset it kept at the instant: by its
// abbreviation in letters, else by its name for that season; otherwise it names nothing.
TEST(TimezoneNames, AReportedZoneNamesAnOffsetItKeptThen)
{
    // The season in the reported name need not be that of the instant: the offset decides. Lord
    // Howe is at +1100, 660 minutes, in January, so even a reported "Standard" name gives the
    // "Daylight" one. Chatham in January is at 825, so 765 gives an empty name.
    struct Case {
        const char* reported;
        int month;
        int offset;
        const char* name;
    } const cases[] = {
        {"Lord Howe Standard Time", 1, 660, "Lord Howe Daylight Time"},  // read in winter, started in summer
        {"Lord Howe Daylight Time", 7, 630, "Lord Howe Standard Time"},
        {"Chatham Islands Daylight Time", 1, 825, "Chatham Islands Daylight Time"},
        {"Chatham Islands Standard Time", 7, 765, "Chatham Islands Standard Time"},
        {"W. Europe Standard Time", 7, 120, "CEST"},
        {"Chatham Islands Standard Time", 1, 765, ""},  // another offset than the zone's then
        {"W. Europe Standard Time", 1, 660, ""},
        {"Unknown", 1, 0, ""},
        {"", 1, 0, ""},
    };
    for (const auto& c : cases) {
        const TDateTime at = QDateTimeToDateTime(QDateTime(QDate(2026, c.month, 15), QTime(12, 0), Qt::UTC));
        EXPECT_EQ(ZoneNameOfOffset(QString::fromLatin1(c.reported), at, c.offset), QString::fromLatin1(c.name))
            << c.reported << " in month " << c.month;
    }
}

// Week 5 means the last such day of the month, which may be its fourth: in February 2024 the first
// Saturday is the 3rd, four weeks on would be the 31st, so the result steps back to the 24th. A
// month of 0, for no rule, and an impossible month or hour give 0.0.
TEST(ZoneTransitionDate, FindsTheRuleDayOfTheMonth)
{
    struct Case {
        // Filled by position: after the leading 0 come the month, the week, the day of the week
        // with Sunday as 0 and Saturday as 6, the hour, and the minute where one is given.
        // Reordering the fields of the rule would silently change these cases.
        TZoneTransitionRule rule;
        int year;
        TDateTime expected;
    } const cases[] = {
        {{0, 0, 0, 0, 2}, 2026, 0.0},
        {{0, 3, 5, 0, 1}, 2026, Utc(2026, 3, 29, 1)},         // last Sunday of March
        {{0, 3, 2, 0, 2}, 2026, Utc(2026, 3, 8, 2)},          // second Sunday of March
        {{0, 11, 1, 0, 2}, 2026, Utc(2026, 11, 1, 2)},        // first Sunday, the 1st itself
        {{0, 5, 5, 0, 3, 30}, 2026, Utc(2026, 5, 31, 3, 30)},  // last Sunday is the last day
        {{0, 2, 5, 6, 0}, 2024, Utc(2024, 2, 24)},            // last Saturday of a leap February
        {{0, 10, 4, 5, 0}, 2026, Utc(2026, 10, 23)},          // fourth Friday
        {{0, 10, 9, 0, 0}, 2026, Utc(2026, 10, 1)},           // unknown week: the 1st
        {{0, 13, 1, 0, 0}, 2026, 0.0},                        // impossible month
        {{0, 3, 1, 0, 25}, 2026, 0.0},                        // impossible hour
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ZoneTransitionDate(c.rule, c.year), c.expected) << c.rule.month << "/" << c.rule.week;
}

// Compares one derived rule with the expected month, week and hour; the last argument names the
// zone in a failure, as the caller checks several zones and two rules of each.
void ExpectRule(const TZoneTransitionRule& actual, int month, int week, int hour, const char* what)
{
    EXPECT_EQ(actual.month, month) << what;
    EXPECT_EQ(actual.week, week) << what;
    // The day is fixed at 0, Sunday: the zones tried with daylight saving change on Sundays, and a
    // zone without it has a rule of zeros, which passes as well.
    EXPECT_EQ(actual.dayOfWeek, 0) << what;
    EXPECT_EQ(actual.hour, hour) << what;
}

// Both instants of London must give the same pair of rules; only the state, the current offset and
// the name follow the season. For Sydney the start month, 10, comes after the end month, 4, so
// code using the rules cannot assume start before end within a year.
TEST(TimezoneInformation, DerivesWindowsStyleRulesFromTheZone)
{
    struct Case {
        const char* zone;
        QDateTime at;
        TZoneState state;
        // Minutes east of UTC. A zone without daylight saving repeats its standard offset as the
        // daylight one, as Kolkata does with 330.
        int standard, daylight, current;
        const char* name;
        // Hours are wall-clock times in force just before the change. London goes forward at 1 by
        // GMT and back at 2 by BST, both being 01:00 UTC; Sydney goes forward at 2 and back at 3.
        int startMonth, startWeek, startHour, endMonth, endWeek, endHour;
    } const cases[] = {
        {"Europe/London", QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC), TZoneState::Standard, 0, 60, 0,
         "GMT Standard Time", 3, 5, 1, 10, 5, 2},
        {"Europe/London", QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC), TZoneState::Daylight, 0, 60, 60,
         "GMT Daylight Time", 3, 5, 1, 10, 5, 2},
        {"Australia/Sydney", QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC), TZoneState::Daylight, 600, 660,
         660, "AUS Eastern Daylight Time", 10, 1, 2, 4, 1, 3},
        {"America/New_York", QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC), TZoneState::Standard, -300, -240,
         -300, "Eastern Standard Time", 3, 2, 2, 11, 1, 2},
        {"Asia/Kolkata", QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC), TZoneState::NoDaylightRules, 330, 330,
         330, "India Standard Time", 0, 0, 0, 0, 0, 0},
        // Winter time kept as a negative saving still reads as standard time.
        {"Europe/Dublin", QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC), TZoneState::Standard, 0, 60, 0,
         "GMT Standard Time", 3, 5, 1, 10, 5, 2},
    };
    for (const auto& c : cases) {
        const TTimeZoneInformation info = TimeZoneInformation(QTimeZone(c.zone), c.at);
        EXPECT_EQ(info.state, c.state) << c.zone;
        EXPECT_EQ(StandardOffsetMinutes(info), c.standard) << c.zone;
        EXPECT_EQ(DaylightOffsetMinutes(info), c.daylight) << c.zone;
        EXPECT_EQ(CurrentUTCOffsetMinutes(info), c.current) << c.zone;
        EXPECT_EQ(CurrentTimezoneName(info), QString::fromLatin1(c.name)) << c.zone;
        // The two dates are named after the time they begin: daylightDate holds the start of
        // daylight saving, standardDate its end.
        ExpectRule(info.daylightDate, c.startMonth, c.startWeek, c.startHour, c.zone);
        ExpectRule(info.standardDate, c.endMonth, c.endWeek, c.endHour, c.zone);
    }
    // A default-made QTimeZone is invalid, and its name must be the fixed text "Invalid" whatever
    // the instant, which is why the real clock can be used here.
    EXPECT_EQ(CurrentTimezoneName(TimeZoneInformation(QTimeZone(), QDateTime::currentDateTimeUtc())),
              QStringLiteral("Invalid"));
}

// Calls the forms without arguments, which take the zone from the system and the moment from the
// clock. The result depends on the day the test runs, so the checks accept either season where
// they have to and derive the rest from the offset found.
TEST(TimezoneInformation, FollowsTheSystemZone)
{
    struct Case {
        const char* zone;
        int standard, daylight;
        const char* standardName;
        int guess;
        const char* standardAbbreviation;
        const char* daylightAbbreviation;
    } const cases[] = {
        {"Europe/London", 0, 60, "GMT Standard Time", 35, "GMT", "BST"},
        {"Australia/Sydney", 600, 660, "AUS Eastern Standard Time", 8, "AEST", "AEDT"},
        {"America/New_York", -300, -240, "Eastern Standard Time", 29, "EST", "EDT"},
        {"Asia/Kolkata", 330, 330, "India Standard Time", 40, "IST", "IST"},
    };
    for (const auto& c : cases) {
        // Lives to the end of the loop body, so the calls below see this zone; the next zone is
        // set only after this one is gone.
        const ScopedTimeZone zone(c.zone);
        EXPECT_EQ(StandardOffsetMinutes(), c.standard) << c.zone;
        EXPECT_DOUBLE_EQ(StandardOffsetDays(), c.standard / 1440.0) << c.zone;
        EXPECT_EQ(DaylightOffsetMinutes(), c.daylight) << c.zone;
        // Read once and used to judge the texts, the abbreviation and the clock difference below,
        // so these checks must agree with each other as well as with the table.
        const int current = CurrentUTCOffsetMinutes();
        EXPECT_TRUE(current == c.standard || current == c.daylight) << c.zone;
        EXPECT_EQ(CurrentUTCOffsetText(), UTCOffsetMinutesText(current)) << c.zone;
        EXPECT_EQ(CurrentUTCOffsetHHMMText(), SignedHHMMText(current)) << c.zone;
        const QString name = CurrentTimezoneName();
        QString daylightName = QString::fromLatin1(c.standardName);
        // The two names of these zones differ in this one word. India never shows the changed
        // name, but accepting it does no harm to the check.
        daylightName.replace(QStringLiteral("Standard"), QStringLiteral("Daylight"));
        EXPECT_TRUE(name == QString::fromLatin1(c.standardName) || name == daylightName) << c.zone;
        // Where both offsets are equal, as in Kolkata, the offset cannot tell the season, so the
        // second abbreviation is taken; the table gives "IST" in both places for that.
        EXPECT_EQ(CurrentTimezoneAbbreviation(), QString::fromLatin1(current == c.standard && c.standard != c.daylight
                                                                          ? c.standardAbbreviation
                                                                          : c.daylightAbbreviation))
            << c.zone;
        EXPECT_EQ(CurrentTimezoneText(), CurrentTimezoneAbbreviation()) << c.zone;
        EXPECT_EQ(GuessTimezoneIndex(), c.guess) << c.zone;
        // The two clocks are read one after the other, so the difference is allowed two seconds,
        // written as a fraction of a day.
        EXPECT_NEAR(LocalNow() - NowUTC(), current / 1440.0, 2.0 / 86400.0) << c.zone;
    }
}

// The edges show that a change belongs to the new offset. Sydney starts on 4 October 2026 at 02:00
// by its +1000 standard time, which is 16:00 UTC on the 3rd: that instant is already daylight
// time, the second before is not.
TEST(DaylightSaving, ConvertsInstantsByTheirOwnYearsRules)
{
    constexpr double hour = 1.0 / 24.0;
    struct Case {
        const char* zone;
        TDateTime utc;
        bool daylight;
        double offsetHours;
    } const cases[] = {
        {"Europe/London", Utc(2026, 7, 1, 12), true, 1},
        {"Europe/London", Utc(2026, 12, 1, 12), false, 0},
        {"Europe/London", Utc(2030, 7, 1, 12), true, 1},   // no longer frozen after 2020
        {"Europe/London", Utc(2000, 7, 1, 12), true, 1},   // nor before 2004
        {"Europe/London", Utc(2026, 3, 29, 1), true, 1},   // the start instant itself
        {"Europe/London", Utc(2026, 3, 29, 0, 59, 59), false, 0},
        {"Europe/London", Utc(2026, 10, 25, 0, 59, 59), true, 1},
        {"Europe/London", Utc(2026, 10, 25, 1), false, 0},
        {"Australia/Sydney", Utc(2026, 1, 1, 12), true, 11},
        {"Australia/Sydney", Utc(2026, 7, 1, 12), false, 10},
        {"Australia/Sydney", Utc(2035, 1, 1, 12), true, 11},
        {"Australia/Sydney", Utc(2026, 10, 3, 16), true, 11},  // the start instant itself
        {"Australia/Sydney", Utc(2026, 10, 3, 15, 59, 59), false, 10},
        {"Australia/Sydney", Utc(2026, 4, 4, 15, 59, 59), true, 11},
        {"Australia/Sydney", Utc(2026, 4, 4, 16), false, 10},  // the end instant itself
        {"America/New_York", Utc(2026, 3, 8, 7), true, -4},
        {"America/New_York", Utc(2030, 11, 3, 5, 59), true, -4},
        {"America/New_York", Utc(2030, 11, 3, 6), false, -5},
        {"Asia/Kolkata", Utc(2026, 7, 1, 12), false, 5.5},
        {"Asia/Kolkata", Utc(2026, 1, 1, 12), false, 5.5},
    };
    for (const auto& c : cases) {
        const ScopedTimeZone zone(c.zone);
        EXPECT_EQ(IsDaylightSavingAt(c.utc), c.daylight) << c.zone << " " << c.utc;
        // The tolerance is in days: 1e-9 is under a tenth of a millisecond, wide enough for the
        // rounding of day fractions and far too narrow to hide a second.
        EXPECT_NEAR(UTCToLocalDateTime(c.utc), c.utc + c.offsetHours * hour, 1e-9) << c.zone << " " << c.utc;
    }
}

// Each direction is checked from the table's own UTC value, so an error in reading a local time
// cannot be cancelled by the same error on the way back. Only the skipped time does not return to
// itself.
TEST(DaylightSaving, ReadsLocalTimesByTheOffsetInForceAtThem)
{
    struct Case {
        const char* zone;
        TDateTime local;
        TDateTime utc;
        TDateTime shownAgain;  // the local time of that instant
    } const cases[] = {
        {"Europe/London", Utc(2026, 7, 1, 12), Utc(2026, 7, 1, 11), Utc(2026, 7, 1, 12)},
        {"Europe/London", Utc(2026, 12, 1, 12), Utc(2026, 12, 1, 12), Utc(2026, 12, 1, 12)},
        // Skipped when BST starts: read as GMT, so it lands an hour on.
        {"Europe/London", Utc(2026, 3, 29, 1, 30), Utc(2026, 3, 29, 1, 30), Utc(2026, 3, 29, 2, 30)},
        // Repeated when BST ends: the first, BST, one.
        {"Europe/London", Utc(2026, 10, 25, 1, 30), Utc(2026, 10, 25, 0, 30), Utc(2026, 10, 25, 1, 30)},
        {"Australia/Sydney", Utc(2026, 1, 1, 12), Utc(2026, 1, 1, 1), Utc(2026, 1, 1, 12)},
        {"Australia/Sydney", Utc(2026, 7, 1, 12), Utc(2026, 7, 1, 2), Utc(2026, 7, 1, 12)},
        {"Asia/Kolkata", Utc(2026, 7, 1, 12), Utc(2026, 7, 1, 6, 30), Utc(2026, 7, 1, 12)},
    };
    for (const auto& c : cases) {
        const ScopedTimeZone zone(c.zone);
        // Sydney shows the offset taken at the local time itself: noon is 01:00 UTC in January, at
        // 11 hours, and 02:00 in July, at 10.
        EXPECT_NEAR(LocalToUTCDateTime(c.local), c.utc, 1e-9) << c.zone << " " << c.local;
        EXPECT_NEAR(UTCToLocalDateTime(c.utc), c.shownAgain, 1e-9) << c.zone << " " << c.local;
    }
}

// Every month's middle and both transitions of each year agree with the time-zone database
// for zones whose rules have not changed over these years.
TEST(DaylightSaving, AgreesWithTheZoneDatabase)
{
    struct Case {
        const char* zone;
        int firstYear;
    } const cases[] = {
        {"Europe/London", 1997},      {"Australia/Sydney", 2008},    {"America/New_York", 2007},
        {"Asia/Kolkata", 1946},       {"Europe/Dublin", 1997},       {"Australia/Lord_Howe", 2008},
        {"Pacific/Auckland", 2008},   {"UTC", 1970}};
    for (const auto& c : cases) {
        const ScopedTimeZone scoped(c.zone);
        // The same zone is held twice: the scoped one drives the functions under test, this one
        // supplies the expected offsets.
        const QTimeZone zone(c.zone);
        for (int year = c.firstYear; year <= 2045; ++year) {
            QList<QDateTime> instants;
            for (int month = 1; month <= 12; ++month)
                instants.append(QDateTime(QDate(year, month, 15), QTime(12, 0), Qt::UTC));
            // Asked for year by year, so a zone without changes, such as UTC, adds none and is
            // tested by its twelve monthly instants alone.
            const auto transitions = zone.transitions(QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC),
                                                      QDateTime(QDate(year, 12, 31), QTime(23, 59), Qt::UTC));
            // The transition's own instant is the first at the new offset and the second before it
            // the last tested at the old one, so a change placed even a second wrong is seen.
            for (const auto& transition : transitions) {
                instants.append(transition.atUtc);
                instants.append(transition.atUtc.addSecs(-1));
            }
            for (const QDateTime& instant : instants) {
                const TDateTime utc = QDateTimeToDateTime(instant);
                // Qt gives the offset in seconds, so it is divided by the seconds of a day: 3600
                // for London in July adds 1/24.
                const double expected = utc + zone.offsetFromUtc(instant) / 86400.0;
                // An assertion, so the first disagreement ends the whole test instead of repeating
                // the failure for hundreds of further instants.
                ASSERT_NEAR(UTCToLocalDateTime(utc), expected, 1e-9) << c.zone << " " << instant.toString(Qt::ISODate).toStdString();
            }
        }
    }
}

// An instant of any year is shown at the offset the zone database gives then, to the second: local
// mean time before a zone's first change, no daylight saving a zone did not keep yet, and a local
// time read back is that instant. Expected values from Python's zoneinfo over the same database.
TEST(DaylightSaving, OldInstantsTakeTheZoneDatabasesOffsetThen)
{
    // The thirty seconds in many instants make offsets with seconds visible: Kathmandu's local
    // mean time of 05:41:16 turns 00:00:30 UTC into 05:41:46. At St John's in 1935 the wall clock
    // goes from 23:59:59 straight to 00:00:52.
    struct Case {
        const char* zone;
        QDateTime utc;
        const char* local;
        const char* label;
    } const cases[] = {
        {"Asia/Kathmandu", QDateTime(QDate(1960, 6, 1), QTime(0, 0, 30), Qt::UTC), "1960-06-01 05:30:30", "+0530"},
        {"Asia/Kathmandu", QDateTime(QDate(1986, 1, 1), QTime(0, 0), Qt::UTC), "1986-01-01 05:45:00", "+0545"},
        {"Asia/Kathmandu", QDateTime(QDate(1899, 6, 1), QTime(0, 0, 30), Qt::UTC), "1899-06-01 05:41:46",
         "LMT +054116"},
        {"Pacific/Chatham", QDateTime(QDate(1905, 6, 1), QTime(0, 0, 30), Qt::UTC), "1905-06-01 12:15:30", "+1215"},
        {"Pacific/Chatham", QDateTime(QDate(1905, 1, 1), QTime(0, 0, 30), Qt::UTC), "1905-01-01 12:15:30", "+1215"},
        {"Pacific/Chatham", QDateTime(QDate(1899, 6, 1), QTime(0, 0, 30), Qt::UTC), "1899-06-01 12:15:30", "+1215"},
        {"America/St_Johns", QDateTime(QDate(1905, 6, 1), QTime(0, 0, 30), Qt::UTC), "1905-05-31 20:29:38",
         "NST -033052"},
        {"America/St_Johns", QDateTime(QDate(1899, 6, 1), QTime(0, 0, 30), Qt::UTC), "1899-05-31 20:29:38",
         "NST -033052"},
        {"America/St_Johns", QDateTime(QDate(1884, 1, 1), QTime(0, 0), Qt::UTC), "1883-12-31 20:29:08",
         "LMT -033052"},
        // The change of 1935 takes 52 seconds off the offset.
        {"America/St_Johns", QDateTime(QDate(1935, 3, 30), QTime(3, 30, 51), Qt::UTC), "1935-03-29 23:59:59",
         "NST -033052"},
        {"America/St_Johns", QDateTime(QDate(1935, 3, 30), QTime(3, 30, 52), Qt::UTC), "1935-03-30 00:00:52",
         "NST -0330"},
        {"America/New_York", QDateTime(QDate(1960, 6, 1), QTime(0, 0, 30), Qt::UTC), "1960-05-31 20:00:30",
         "EDT -0400"},
        {"America/New_York", QDateTime(QDate(1899, 6, 1), QTime(0, 0, 30), Qt::UTC), "1899-05-31 19:00:30",
         "EST -0500"},
        {"Etc/GMT+12", QDateTime(QDate(1960, 6, 1), QTime(0, 0, 30), Qt::UTC), "1960-05-31 12:00:30", "-1200"},
        {"UTC", QDateTime(QDate(1960, 6, 1), QTime(0, 0, 30), Qt::UTC), "1960-06-01 00:00:30", "UTC +0000"},
    };
    for (const auto& c : cases) {
        const std::string where = std::string(c.zone) + " " + c.utc.toString(Qt::ISODate).toStdString();
        const ScopedTimeZone zone(c.zone);
        const TDateTime utc = QDateTimeToDateTime(c.utc);
        const TDateTime local = UTCToLocalDateTime(utc);
        // The local value is labelled as UTC only to be formatted: Qt then writes its fields as
        // they are, without shifting them by the system zone a second time.
        EXPECT_EQ(DateTimeToQDateTime(local, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                  QString::fromLatin1(c.local))
            << where;
        EXPECT_EQ(LocalTimezoneAndOffsetTextAt(utc), QString::fromLatin1(c.label)) << where;
        // Compared without a tolerance, as QDateTime holds whole milliseconds. This needs instants
        // outside the second pass of a repeated hour, since such a local time is read as the first
        // pass.
        EXPECT_EQ(DateTimeToQDateTime(LocalToUTCDateTime(local), Qt::UTC), c.utc) << where;
        EXPECT_TRUE(LocalOffsetSpanAt(utc).Holds(utc)) << where;
    }
}

// The stretch of one offset around an instant runs from the zone database's transition before it to
// the next one, half-hour changes included; a zone without daylight saving has no bounds. The zone
// at an instant is named as the database names it then, with its offset.
TEST(DaylightSaving, FindsTheChangesAroundAnInstant)
{
    // Winter, summer and the last half hour of the year. The third is already 2028 by local time
    // in Berlin, and its next change lies in 2028 too, so a search kept within the year of the
    // instant would fail.
    const QDateTime instants[] = {QDateTime(QDate(2027, 1, 15), QTime(12, 0), Qt::UTC),
                                  QDateTime(QDate(2027, 7, 15), QTime(12, 0), Qt::UTC),
                                  QDateTime(QDate(2027, 12, 31), QTime(23, 30), Qt::UTC)};
    for (const char* id : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Pacific/Chatham"}) {
        const ScopedTimeZone scoped(id);
        const QTimeZone zone(id);
        for (const QDateTime& instant : instants) {
            SCOPED_TRACE(std::string(id) + " " + instant.toString(Qt::ISODate).toStdString());
            const TLocalOffsetSpan span = LocalOffsetSpanAt(QDateTimeToDateTime(instant));
            // Qt looks for a transition strictly before the time given; the added millisecond lets
            // one exactly at the instant count as the start of its stretch.
            const QDateTime from = zone.previousTransition(instant.addMSecs(1)).atUtc;
            const QDateTime until = zone.nextTransition(instant).atUtc;
            EXPECT_EQ(DateTimeToQDateTime(span.From, Qt::UTC), from);
            EXPECT_EQ(DateTimeToQDateTime(span.Until, Qt::UTC), until);
            // The stretch includes its start and excludes its end: the millisecond before the end
            // still belongs to it, the end itself to the next one. Neighbouring stretches thus
            // meet without a gap or an overlap.
            EXPECT_TRUE(span.Holds(span.From));
            EXPECT_TRUE(span.Holds(QDateTimeToDateTime(until.addMSecs(-1))));
            EXPECT_FALSE(span.Holds(span.Until));
            // Whole minutes are enough, as these zones have no seconds in their offsets in the
            // years tried; Chatham in January has 825, written "+1345".
            const int minutes = zone.offsetFromUtc(instant) / 60;
            const QString letters = zone.abbreviation(instant);
            const QString offset = SignedHHMMText(minutes);
            // Where the database has only a number, as for Lord Howe, the expected text is the
            // offset alone instead of the number followed by the same offset.
            EXPECT_EQ(LocalTimezoneAndOffsetTextAt(QDateTimeToDateTime(instant)),
                      letters.front().isLetter() ? letters + u' ' + offset : offset);
        }
    }
    const ScopedTimeZone kolkata("Asia/Kolkata");
    // Instants 37 years before and 963 years after still fall in the stretch asked for in 2027, so
    // an end set at some last known year would fail here.
    EXPECT_TRUE(LocalOffsetSpanAt(Utc(2027, 7, 1)).Holds(Utc(1990, 1, 1)));
    EXPECT_TRUE(LocalOffsetSpanAt(Utc(2027, 7, 1)).Holds(Utc(2990, 1, 1)));
}

}  // namespace
}  // namespace kvw
