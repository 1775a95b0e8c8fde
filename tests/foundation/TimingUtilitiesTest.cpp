/*
 * Checks the texts and numbers that the timing utilities make from times held as doubles counted
 * in days. Most tests walk a table whose rows pair an input with the exact text expected. Where a
 * text depends on the locale or the time zone, a scoped object pins it before the texts are made.
 * The clock test at the end also covers the idle-time source, which is shared state that the test
 * has to put back.
 */
#include "foundation/FormatSettings.h"
#include "foundation/TimingUtilities.h"

#include "foundation/UTCDateAndTimeUtilities.h"
#include "ScopedTimeZone.h"
#include "support/QStringPrinter.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvw {
namespace {

// Durations are fractions of a day, so 90 * kSecond stands for 1 minute 30 seconds and 26 * kHour
// for 1 day 2 hours.
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kHour = 1.0 / 24.0;

TEST(DurationTexts, WritesDurationsInWords)
{
    // Group separators come from the current locale: 1200 days reads "1,200 days" here, while the
    // German block further down expects "1.200 days".
    const test::ScopedLocale plain(QLocale::c());
    // One duration goes through three writers. The plain one folds days into larger units and may
    // drop small remainders: 100 days is 14 * 7 + 2, so "14 weeks, 2 days", 400 is 365 + 35, and 2
    // hours 5 seconds becomes "2 hours". The minutes form cuts seconds off, so 1 second gives "0
    // minutes". The exact form stops at days and keeps the seconds. A negative value gets "minus"
    // in front, and NaN or infinity gives "None".
    struct Case {
        double days;
        const char* words;
        const char* minutes;
        const char* exact;
    } const cases[] = {
        {0.0, "0 seconds", "0 minutes", "0 seconds"},
        {1 * kSecond, "1 second", "0 minutes", "1 second"},
        {-90 * kSecond, "minus 1 minute, 30 seconds", "minus 1 minute", "minus 1 minute, 30 seconds"},
        {60 * kMinute, "1 hour", "1 hour", "1 hour"},
        {2 * kHour + 5 * kSecond, "2 hours", "2 hours", "2 hours, 5 seconds"},
        {1.0, "1 day", "1 day", "1 day"},
        {3.0 + 4 * kHour + 5 * kMinute, "3 days, 4 hours, 5 minutes", "3 days, 4 hours, 5 minutes",
         "3 days, 4 hours, 5 minutes"},
        {100.0, "14 weeks, 2 days", "14 weeks, 2 days", "100 days"},
        {400.0, "1 year, 35 days", "1 year, 35 days", "400 days"},
        {1200.0 + 6 * kHour, "3 years, 3 months", "3 years, 3 months", "1,200 days, 6 hours"},
        {std::nan(""), "None", "None", "None"},
        {INFINITY, "None", "None", "None"},
    };
    // The day count goes into the failure message, because the expected text alone would not tell
    // which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(DurationInWords(c.days), QString::fromLatin1(c.words)) << c.days;
        EXPECT_EQ(DurationInWordsMinutes(c.days), QString::fromLatin1(c.minutes)) << c.days;
        EXPECT_EQ(DurationInWordsExact(c.days), QString::fromLatin1(c.exact)) << c.days;
    }
}

TEST(DurationTexts, WritesRelativeTimes)
{
    // The functions that compare with the present read the clock again after this line. The rows
    // built on now therefore carry 30 spare seconds on top of whole units, so a slow run still
    // gives "in 3 days, 1 hour" or "in 20 minutes".
    const TDateTime now = LocalNow();
    // The texts are made while the table is built. With two arguments the first is the reference
    // and the second the target: 10 and 12 give "in 2 days", 12 and 10 give "2 days ago". The
    // OrNever forms answer "Never" for a negative target. TimeUntilText tells a real moment that
    // has passed, "Now", from a negative sentinel, "Never".
    struct Case {
        QString text;
        const char* expected;
    } const cases[] = {
        {RelativeTimeText(90 * kSecond), "in 1 minute, 30 seconds"},
        {RelativeTimeText(-2.0), "2 days ago"},
        {RelativeTimeMinutesText(-90 * kSecond), "1 minute ago"},
        {RelativeTimeExactText(100.0), "in 100 days"},
        {RelativeTimeOrNever(10.0, -1.0), "Never"},
        {RelativeTimeOrNever(10.0, 12.0), "in 2 days"},
        {RelativeTimeMinutesBetween(12.0, 10.0), "2 days ago"},
        {RelativeTimeExactOrNever(10.0, -0.5), "Never"},
        {RelativeTimeExactOrNever(10.0, 10.5), "in 12 hours"},
        {TimeUntilText(now - 1.0), "Now"},
        {TimeUntilText(-1.0), "Never"},
        {TimeUntilText(now + 3.0 + kHour + 30 * kSecond), "in 3 days, 1 hour"},
        {RelativeToNowText(-2.0), "Never"},
        {RelativeToNowText(now - 2.0 - 30 * kSecond), "2 days ago"},
        {RelativeToNowMinutesText(now + 20 * kMinute + 30 * kSecond), "in 20 minutes"},
        {RelativeToUTCNowText(-1.0), "Never"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, QString::fromLatin1(c.expected));
}

TEST(DurationTexts, WritesCompactDurations)
{
    // The decimal mark in "2.5s" follows the locale as well, so it is fixed before the precise
    // texts are compared.
    const test::ScopedLocale plain(QLocale::c());
    // Once a larger unit is written, the smaller ones follow even at zero, as in "1d 2h 0m 0s".
    // The compact form cuts fractions of a second, so 2.5 seconds is "2s". The precise form shows
    // a decimal at 2.5 and 5 seconds but none at 12, and goes down to ms and us for less than a
    // second.
    struct Case {
        double days;
        const char* compact;
        const char* precise;
    } const cases[] = {
        {90 * kSecond, "1m 30s", "1m 30s"},
        {26 * kHour, "1d 2h 0m 0s", "1d 2h 0m 0s"},
        {-5 * kSecond, "-5s", "-5.0s"},
        {0.25 * kSecond, "0s", "250ms"},
        {2.5 * kSecond, "2s", "2.5s"},
        {12 * kSecond, "12s", "12s"},
        {0.0, "0s", "1us"},
        {0.0004 * kSecond, "0s", "401us"},
        {3 * kHour + 4 * kMinute + 5 * kSecond, "3h 4m 5s", "3h 4m 5s"},
        {1000.0 + 5 * kSecond, "1000d 0h 0m 5s", "1000d 0h 0m 5s"},
        {std::nan(""), "None", "None"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompactDurationText(c.days), QString::fromLatin1(c.compact)) << c.days;
        EXPECT_EQ(PreciseDurationText(c.days), QString::fromLatin1(c.precise)) << c.days;
    }
    // The short string stops at zero for a negative duration, where CompactDurationText writes
    // "-5s" for the same value.
    EXPECT_EQ(CompactDurationShortString(-5 * kSecond), QStringLiteral("0s"));
}

TEST(DurationTexts, WritesShortSpans)
{
    // ShortSpanText has no direction and gives "none" for zero and for negative spans; the
    // relative form says "ago" instead. Values are rounded before they are split: 59.6 seconds
    // become 60 and read "1 min", and half a millisecond in the past becomes nothing, hence "none"
    // in both columns.
    struct Case {
        double days;
        const char* span;
        const char* relative;
    } const cases[] = {
        {10.0, "1 week, 3 days", "in 1 week, 3 days"},
        {0.0, "none", "none"},
        {-5.0, "none", "5 days ago"},
        {59 * kSecond + 0.6 * kSecond, "1 min", "in 1 min"},
        {61 * kMinute, "1 hr, 1 min", "in 1 hr, 1 min"},
        {2.0 + 3 * kHour, "2 days, 3 hr", "in 2 days, 3 hr"},
        {366.0 + 14.0, "1 year, 2 weeks, 3 days", "in 1 year, 2 weeks, 3 days"},
        {800.0, "2 years, 10 weeks, 1 day", "in 2 years, 10 weeks, 1 day"},
        {-90 * kSecond, "none", "1 min, 30 sec ago"},
        {-0.5 / kMillisecondsPerDay, "none", "none"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortSpanText(c.days), QString::fromLatin1(c.span)) << c.days;
        EXPECT_EQ(RelativeShortSpanText(c.days), QString::fromLatin1(c.relative)) << c.days;
    }
}

TEST(DateTexts, KnowsSentinelsAndValidDates)
{
    // The rows sit on both sides of each limit: 401767 is still a valid date and 401768 is not,
    // while -1.0 is "Unknown" and -1.000001 already "Invalid". SentinelDateText does not ask
    // whether the value is valid, so a real date such as 46085.25 also gives "Never"; callers have
    // to test IsValidDate first.
    struct Case {
        double value;
        bool valid;
        const char* sentinel;
    } const cases[] = {
        {0.0, false, "Never"},           {0.0000005, false, "Never"},    {-0.0000005, false, "Never"},
        {-0.5, false, "Unknown"},        {-1.0, false, "Unknown"},       {-1.000001, false, "Invalid"},
        {-5.0, false, "Invalid"},        {401767.0, true, "Never"},      {401768.0, false, "Never"},
        {46085.25, true, "Never"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidDate(c.value), c.valid) << c.value;
        EXPECT_EQ(SentinelDateText(c.value), QString::fromLatin1(c.sentinel)) << c.value;
    }
}

TEST(DateTexts, FollowTheLocalesPatterns)
{
    constexpr TDateTime morning = 46085.25;  // 2026-03-04 06:00
    // This zone is 5 hours 30 minutes ahead of UTC all year, so 06:00 UTC must come out as 11:30
    // whatever zone the machine is set to.
    const test::ScopedTimeZone zone("Asia/Kolkata");
    {
        const test::ScopedLocale british(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // ShortDateText answers 0.0 with "Never", but LongDateText writes day zero as a date, 30
        // December 1899. Half a millisecond after day zero still counts as no date for the UTC
        // conversion and gives "--".
        struct Case {
            QString text;
            const char* expected;
        } const cases[] = {
            {ShortDateText(morning), "04/03/2026"},
            {ShortDateText(0.0), "Never"},
            {ShortDateText(-1.0), "Unknown"},
            {ShortDateText(-5.0), "Invalid"},
            {LongDateText(morning), "Wednesday, 4 March 2026"},
            {LongDateText(0.0), "Saturday, 30 December 1899"},
            {LongTimeText(0.5), "12:00:00"},
            {ShortTimeText(0.75), "18:00"},
            {LongDateTimeText(morning), "Wednesday, 4 March 2026 06:00:00"},
            {LongDateTimeText(-1.0), "Unknown"},
            {ShortDateShortTimeText(morning), "04/03/2026 06:00"},
            {DateTimeOrNeverText(morning), "04/03/2026 06:00:00"},
            {DateTimeOrNeverText(0.0), "Never"},
            {LongDateText(1e9), "----"},
            {UTCDateTimeText(morning), "04-03-2026 06:00:00 UTC"},
            {UTCToLocalDateTimeText(morning), "04/03/2026 11:30:00"},
            {UTCToLocalDateTimeText(0.5 / 86400000.0), "--"},
            {UTCToLocalDateTimeTextFS(InvariantFormatSettings(), 0.0), "--"},
            {DurationInWordsExact(1200.0), "1,200 days"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.text, QString::fromLatin1(c.expected));
        // The slash in a date pattern stands for the date separator, so yyyy/mm/dd with '-' set
        // gives 2026-03-04. The expected text has two spaces before the time.
        TFormatSettings settings = InvariantFormatSettings();
        settings.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
        settings.DateSeparator = u'-';
        EXPECT_EQ(UTCToLocalDateTimeTextFS(settings, morning), QStringLiteral("2026-03-04  11:30:00"));
    }
    {
        // Functions without settings follow the current locale, "2,5s" here, while the FS forms
        // obey the settings passed in and keep "2.5s".
        const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(ShortDateText(morning), QStringLiteral("04.03.26"));
        EXPECT_EQ(DateTimeOrNeverText(morning), QStringLiteral("04.03.26 06:00:00"));
        EXPECT_EQ(PreciseDurationText(2.5 * kSecond), QStringLiteral("2,5s"));
        EXPECT_EQ(PreciseDurationTextFS(InvariantFormatSettings(), 2.5 * kSecond), QStringLiteral("2.5s"));
        EXPECT_EQ(CompactDurationTextFS(InvariantFormatSettings(), 26 * kHour), QStringLiteral("1d 2h 0m 0s"));
        EXPECT_EQ(DurationInWordsExact(1200.0), QStringLiteral("1.200 days"));
    }
}

TEST(TimingClocks, CountMillisecondsAndIdleTime)
{
    // Taken first, because the run start must not lie after any later reading.
    const std::int64_t first = PerformanceCounterMilliseconds();
    EXPECT_GT(first, 0);
    EXPECT_LE(RunStartPerformanceMilliseconds(), first);
    EXPECT_LE(RunStartDateTime(), LocalNow());
    EXPECT_GT(RunStartDateTime(), 40000.0);

    // Without a source the idle time is zero, so this must run before one is installed.
    EXPECT_EQ(UserIdleTime(), 0.0);
    // The source reports milliseconds and the result is in days: 43,200,000 / 86,400,000 = 0.5.
    SetUserIdleTimeSource([] { return std::int64_t{43200000}; });
    EXPECT_DOUBLE_EQ(UserIdleTime(), 0.5);
    // A negative count from the source is treated as no idle time.
    SetUserIdleTimeSource([] { return std::int64_t{-1}; });
    EXPECT_EQ(UserIdleTime(), 0.0);
    // The source outlives this test, so an empty function takes the lambda out again.
    SetUserIdleTimeSource({});
}

}  // namespace
}  // namespace kvw
