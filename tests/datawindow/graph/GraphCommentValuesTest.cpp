/*
 * Checks which reading a comment's stored value is matched to, and how that value is worded. Each
 * matching case builds a fresh five-sample trip, puts an entry at a chosen time and value, and
 * compares what CommentValueOf makes of the pair. One clear match yields a channel number and its
 * unit; otherwise the channel is 0 and the unit tells only what the scale can mean in that logging
 * mode. The texts, and the copying of an entry that has no value, are checked without the trip.
 */
#include "datawindow/graph/GraphCommentValues.h"

#include "datawindow/graph/GraphComments.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/MissingSample.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

constexpr TDateTime kFirst = 46000.0;
constexpr double kPeriod = 1.0 / 96;

// Five quarter-hours of a logger of `mode`: temperatures 4.5 .. 8.5, humidities 60.25 .. 64.25;
// at sample 4 both read 20.
TKV6LoggerDataSet Trip(std::uint8_t mode)
{
    TKV6LoggerDataSet d;
    d.LoggingMode = mode;
    d.SamplesLogged = 5;
    d.SamplePeriod = kPeriod;
    d.LDSDateOfFirstSample = kFirst;
    d.LDSDateOfLastSample = kFirst + 4 * kPeriod;
    d.Channel(1).Samples = {4.5, 5.5, 6.5, 20.0, 8.5};
    // The fifth humidity is missing, so a comment that holds the missing marker at that time meets
    // an equal number and must still get channel 0.
    d.Channel(2).Samples = {60.25, 61.25, 62.25, 20.0, kMissingSampleValue};
    d.Channel(3).Samples = {-18.0, -17.0, -16.0, -15.0, -14.0};
    return d;
}

TKV6CommentEntry At(TDateTime time, double value)
{
    return NewCommentEntry(time, value, QStringLiteral("ann"), QStringLiteral("ann"), kFirst);
}

TEST(GraphCommentValues, AValueNamesTheChannelItWasReadFrom)
{
    using U = TCommentValueUnit;
    // The second sample reads 5.5, 61.25 and -17 on channels 1 to 3, the numbers most cases below
    // look for.
    const TDateTime second = kFirst + kPeriod;
    struct Case {
        const char* Name;
        std::uint8_t Mode;
        TKV6CommentEntry Entry;
        bool DisplayFahrenheit;
        TCommentValue Expected;
    };
    // Expected lists channel, unit, Fahrenheit flag and shown number. A humidity picked off a
    // Fahrenheit scale is stored converted: 61.25 becomes (61.25 - 32) * 5 / 9 = 16.25. The match
    // has to undo that and show 61.25 again, and the flag then tells how the value was taken, not
    // how it is displayed.
    const Case cases[] = {
        {"a temperature reading", 3, At(second, 5.5), false, {1, U::Temperature, false, 5.5}},
        {"a temperature reading shown in Fahrenheit", 3, At(second, 5.5), true,
         {1, U::Temperature, true, CelsiusToFahrenheit(5.5)}},
        {"a humidity reading taken in Celsius, shown in Fahrenheit", 3, At(second, 61.25), true,
         {2, U::Humidity, false, 61.25}},
        {"a humidity reading taken in Fahrenheit, shown in Celsius", 3, At(second, FahrenheitToCelsius(61.25)), false,
         {2, U::Humidity, true, 61.25}},
        {"a humidity reading as a file keeps it, to three decimals", 3, At(second, 61.2504), false,
         {2, U::Humidity, false, 61.2504}},
        {"a point between two samples", 3, At(second + kPeriod / 3, 61.25), false, {0, U::Shared, false, 61.25}},
        {"a point beside the readings", 3, At(second, 30.0), true, {0, U::Shared, true, CelsiusToFahrenheit(30.0)}},
        {"temperature and humidity alike", 3, At(kFirst + 3 * kPeriod, 20.0), false, {0, U::Shared, false, 20.0}},
        {"where the humidity is missing", 3, At(kFirst + 4 * kPeriod, kMissingSampleValue), false,
         {0, U::Shared, false, kMissingSampleValue}},
        {"a temperature logger's point of the scale", 1, At(second, 30.0), false, {0, U::Temperature, false, 30.0}},
        {"both temperatures: the second", 5, At(second, -17.0), false, {3, U::Temperature, false, -17.0}},
        {"a humidity logger's point of the scale", 2, At(second, 30.0), false, {0, U::Humidity, false, 30.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCommentValue value = CommentValueOf(Trip(c.Mode), c.Entry, c.DisplayFahrenheit);
        EXPECT_EQ(value.Channel, c.Expected.Channel);
        EXPECT_EQ(value.Unit, c.Expected.Unit);
        EXPECT_EQ(value.Fahrenheit, c.Expected.Fahrenheit);
        // The tolerance absorbs rounding in the unit conversions but still tells 61.2504 from the
        // 61.25 sample, so the entry's own number has to come back.
        EXPECT_NEAR(value.Shown, c.Expected.Shown, 1e-9);
    }
}

TEST(GraphCommentValues, TextsNameTheUnit)
{
    using U = TCommentValueUnit;
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(CommentValueText({2, U::Humidity, false, 65.0}), QStringLiteral("65.00 %RH"));
    EXPECT_EQ(CommentValueText({1, U::Temperature, true, 41.0}), QStringLiteral("41.00 °F"));
    EXPECT_EQ(CommentValueText({0, U::Shared, false, 32.666}), QStringLiteral("32.67 °C/%RH"));
    EXPECT_EQ(CommentValueText({0, U::Shared, false, kMissingSampleValue}), QStringLiteral("°C/%RH"));
}

TEST(GraphCommentValues, ACommentWithoutAValueKeepsNoneWhenDuplicated)
{
    TKV6CommentEntry entry = NewCommentEntry(kFirst, std::nullopt, QStringLiteral("ann"), QStringLiteral("ann"), kFirst);
    EXPECT_FALSE(entry.ValueEnable);
    EXPECT_FALSE(IsPresentValue(entry.ValuePosition));
    // The view covers real values from 20 downwards, and none of them may end up in the copy.
    const TKV6CommentEntry copy = DuplicatedCommentEntry(entry, TGraphView{kFirst, 1000.0, 20.0, 30.0, 1001, 601});
    EXPECT_FALSE(IsPresentValue(copy.ValuePosition));
}

}  // namespace
}  // namespace kvw
