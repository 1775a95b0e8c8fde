/*
 * Checks the functions that turn temperatures, humidities, sample rates, durations, dates and
 * paths into display text, together with the conversions and range checks beside them. Most tests
 * walk a table of inputs and expected strings, so spaces, padding and rounding count as part of
 * the result. Texts that depend on the display unit read it from shared display settings. Tests
 * that use them hold a DisplaySettingsScope and set the unit before asking for a text. Periods,
 * durations and dates are counted in days, so fractions such as 1/24 stand for hours.
 */
#include "loggermodel/Kwformat.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "support/QStringPrinter.h"
#include "loggermodel/DisplaySettingsScope.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QLocale>

#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::DisplaySettingsScope;

// Temperature texts treat this number as no reading and leave the figure out, while the humidity
// text prints it like any other value.
constexpr double kMissing = -123456.78;
// One second as a fraction of a day: 60 * kSecond is a minute.
constexpr double kSecond = 1.0 / 86400.0;
const QString kDegC = QString(QChar(0xB0)) + u'C';
const QString kDegF = QString(QChar(0xB0)) + u'F';

// One text under one display unit. The name appears in the failure message, because the function
// itself cannot be printed.
struct UnitCase
{
    const char* name;
    bool fahrenheit;
    // Held as a function so that it runs after the loop has set the unit. A string built in the
    // table would take whatever unit was in force while the table was made.
    std::function<QString()> text;
    QString expected;
};

TEST(Kwformat, TemperatureTextsFollowTheDisplayUnitAndHideMissingValues)
{
    // Absolute temperatures take the factor and the offset (100 C gives 212), deltas only the
    // factor (10 gives 18, not 50). A missing value loses its figure but keeps the unit in the
    // text with unit. The fixed-width text prints it as a number, and 2.5 rounds up to 3 in the
    // text without decimals.
    const std::vector<UnitCase> cases = {
        {"C value", false, [] { return DisplayTemperatureText(21.456); }, "21.46"},
        {"F value", true, [] { return DisplayTemperatureText(100); }, "212.00"},
        {"F delta", true, [] { return DisplayTemperatureDeltaText(10); }, "18.00"},
        {"F 3 decimals", true, [] { return DisplayTemperature3Text(0); }, "32.000"},
        {"missing plain", false, [] { return TemperatureValueText(kMissing); }, ""},
        {"missing F", true, [] { return DisplayTemperatureText(kMissing); }, ""},
        {"missing F delta", true, [] { return DisplayTemperatureDeltaText(kMissing); }, ""},
        {"missing 3", false, [] { return Value3Text(kMissing); }, ""},
        {"humidity keeps missing", false, [] { return HumidityValueText(kMissing); }, "-123456.78"},
        {"with unit C", false, [] { return DisplayTemperatureWithUnit(-5); }, "-5.00 " + kDegC},
        {"with unit missing", true, [] { return DisplayTemperatureWithUnit(kMissing); }, " " + kDegF},
        {"decimals with unit", true, [] { return DisplayTemperatureDecimalsWithUnit(1, 20); },
         "68.0 " + kDegF},
        {"fixed 8", false, [] { return DisplayTemperatureFixed8(1.5); }, "    1.50"},
        {"fixed 8 missing is a number", false, [] { return DisplayTemperatureFixed8(kMissing); },
         "-123456.78"},
        {"delta 9x3", true, [] { return TemperatureDeltaText9x3(1); }, "    1.800"},
        {"delta 0", false, [] { return TemperatureDeltaText0(2.5); }, "       3"},
        {"Fahrenheit left", false, [] { return FahrenheitLeftText(0); }, "32.00   "},
        {"humidity with unit", false, [] { return HumidityWithUnitText(55.5); }, "55.50 %RH"},
        {"logged value humidity", false, [] { return LoggedValueWithUnitText(2, 40); }, "40.00 %RH"},
        {"logged value other", false, [] { return LoggedValueWithUnitText(0, 1.23456); }, "1.235"},
        {"unit short", true, [] { return TemperatureUnitShortString(); }, " " + kDegF},
        {"activation energy", false, [] { return ActivationEnergyText(83.14472); }, "  83.145"},
    };
    for (const UnitCase& c : cases) {
        // A fresh scope for each case, made before the unit is set.
        DisplaySettingsScope scope;
        DisplaySettingsScope::SetFahrenheit(c.fahrenheit);
        EXPECT_EQ(c.text(), c.expected) << c.name;
    }
}

// The number texts of the values pages and the Values tab are written without reading a format:
// each is what the format gives, in a locale with a decimal comma as well.
TEST(Kwformat, TwoDecimalTextsAreTheFormatsTexts)
{
    // The list aims at places where a hand-written text could part from the format: negative zero,
    // halves such as 0.005, numbers like 2.675 that binary holds only approximately, 1e300 with
    // its 301 digits before the point, and values that are not finite.
    const std::vector<double> values = {0, -0.0, 0.005, -0.005, 2.675, 1.005, -1.995, 21.456, 99.999, -40,
                                        1e15, -123456.78, 1e300, std::nan(""), INFINITY, -INFINITY};
    for (const char* locale : {"C", "de_DE"}) {
        // A default-constructed QLocale copies the current default, so this keeps the one to put
        // back at the end of the pass. The EXPECT checks do not leave the loop, so a failed one
        // still reaches that line.
        const QLocale saved;
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        DisplaySettingsScope scope;
        for (const double v : values) {
            const QString format = SafeFormat(QStringLiteral("%1.2f"), {v});
            EXPECT_EQ(TwoDecimalsText(v), format) << locale << ' ' << v;
            EXPECT_EQ(HumidityValueText(v), format) << locale << ' ' << v;
            // The temperature text is empty for missing and non-finite values where the format
            // still writes something, so the two are compared only for values that are present.
            if (IsPresentValue(v)) {
                EXPECT_EQ(DisplayTemperatureText(v), format) << locale << ' ' << v;
            }
        }
        QLocale::setDefault(saved);
    }
}

TEST(Kwformat, ConversionsRoundTripInFahrenheitAndAreIdentityInCelsius)
{
    DisplaySettingsScope scope;
    DisplaySettingsScope::SetFahrenheit(true);
    EXPECT_DOUBLE_EQ(FromDisplayTemperature(32), 0.0);
    // Worked through: -17.5 C is -31.5 + 32 = 0.5 F, and back again.
    EXPECT_DOUBLE_EQ(FromDisplayTemperature(ToDisplayTemperature(-17.5)), -17.5);
    EXPECT_DOUBLE_EQ(FromDisplayTemperatureDelta(18), 10.0);
    // Blanks around the number are accepted. Text that is no number gives 0 in the Celsius check
    // below, and ParseFloatOr32 falls back to 32 instead.
    EXPECT_DOUBLE_EQ(ParseDisplayTemperature(QStringLiteral(" 212 ")), 100.0);
    DisplaySettingsScope::SetFahrenheit(false);
    EXPECT_DOUBLE_EQ(ToDisplayTemperature(-17.5), -17.5);
    EXPECT_DOUBLE_EQ(ParseDisplayTemperature(QStringLiteral("abc")), 0.0);
    EXPECT_DOUBLE_EQ(ParseFloatOr32(QStringLiteral("x")), 32.0);
}

TEST(Kwformat, SampleTexts)
{
    DisplaySettingsScope scope;
    struct Case
    {
        int parameter;
        bool unit, degree, parens, comma;
        const char* expected;
    };
    // Parameter 1 selects the temperature, 2 the humidity and 3 both. The call passes humidity
    // (45) before temperature (20.5), although the text shows temperature first. Turning degree
    // off drops only the sign and keeps the C, and without the comma two blanks part the values.
    const Case cases[] = {
        {1, true, true, false, false, "20.50\u00B0C"},
        {2, true, false, false, false, "45.00%"},
        {3, true, false, true, true, "(20.50C, 45.00%)"},
        {3, false, false, false, false, "20.50  45.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleValuesText(c.parameter, c.unit, c.degree, c.parens, c.comma, 45, 20.5),
                  QString::fromUtf8(c.expected));

    // Sample numbers count from 1, so sample 1 is the first element of Samples. Channel 1 reads as
    // a temperature and channel 2 as humidity, while channel 4, which is given no samples here,
    // yields the placeholder.
    TKV6LoggerDataSet dataSet;
    dataSet.SamplesLogged = 1;
    dataSet.Channel(1).Samples = {3.0};
    dataSet.Channel(2).Samples = {60.0};
    EXPECT_EQ(SampleValueWithUnitText(dataSet, 1, 1), "3.00 " + kDegC);
    EXPECT_EQ(SampleValueWithUnitText(dataSet, 2, 1), QStringLiteral("60.00 %RH"));
    EXPECT_EQ(SampleValueWithUnitText(dataSet, 4, 1), QStringLiteral("???.??"));
}

TEST(Kwformat, SampleRateUsesTheFirstUnitReachingOne)
{
    DisplaySettingsScope scope;
    // The rate is tried per hour, then per day, then per week. A period of two hours is 0.5 an
    // hour, so it reads 12 a day; two days is 0.5 a day, so it reads 3.5 a week. A period of zero
    // gives a rate of 0.0 and not an infinite one.
    EXPECT_EQ(SampleRateText(60 * kSecond), QStringLiteral("60.0 / hour"));
    EXPECT_EQ(SampleRateText(2.0 / 24.0), QStringLiteral("12.0 / day"));
    EXPECT_EQ(SampleRateText(2.0), QStringLiteral("3.5 / week"));
    EXPECT_EQ(SampleRateText(0.0), QStringLiteral("0.0 / week"));
}

// Hostile files hold values that are not numbers, denormal periods and dates far beyond any trip:
// no text shows such a value as a figure, and none is converted to an integer it does not fit.
TEST(Kwformat, ValuesThatAreNotNumbersShowNoFigure)
{
    DisplaySettingsScope scope;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (const double value : {kNaN, kInf, -kInf}) {
        EXPECT_FALSE(IsPresentValue(value)) << value;
        EXPECT_EQ(DisplayTemperatureText(value), QString()) << value;
        EXPECT_EQ(DisplayTemperatureWithUnit(value), QStringLiteral(" ") + kDegC) << value;
    }
    // Tiny periods would give absurdly large or infinite rates, and a negative period has no
    // meaning as a rate. These get dashes, unlike the zero period, which reads 0.0 / week.
    for (const double period : {std::numeric_limits<double>::denorm_min(), 1e-300, -1.0 / 24, kNaN, kInf})
        EXPECT_EQ(SampleRateText(period), QStringLiteral("----")) << period;
    // The day number is the whole days plus one, so 2.5 gives Day 3. Values beyond 64 bits stop at
    // the largest or smallest integer, and the added one must not wrap the largest round. NaN
    // gives Day 0.
    const std::pair<double, const char*> days[] = {
        {kNaN, "Day 0"}, {1e20, "Day 9223372036854775807"}, {-1e20, "Day -9223372036854775808"},
        {kInf, "Day 9223372036854775807"}, {2.5, "Day 3"}};
    for (const auto& [day, text] : days)
        EXPECT_EQ(DayOfTripText(day), QString::fromLatin1(text)) << day;
}

TEST(Kwformat, DurationsNeverMixHoursOfOneSecondWithMinutesOfAnother)
{
    // Hours run on past 24 instead of turning into days, and a single-digit hour is padded to two
    // places.
    EXPECT_EQ(DurationHoursText(1.5), QStringLiteral("36:00:00"));
    EXPECT_EQ(DurationHoursText(0.25 + 61 * kSecond), QStringLiteral(" 6:01:01"));
    // A hair below 36 h rounds up as a whole, not to "35:00:00".
    EXPECT_EQ(DurationHoursText(1.5 - 0.0004 * kSecond), QStringLiteral("36:00:00"));
    // The count is in steps of two seconds: 1800 steps are 3600 seconds, one hour.
    EXPECT_EQ(TwoSecondCountHoursText(1800), QStringLiteral(" 1:00:00"));
    EXPECT_EQ(RightAlignedHoursText(10, 1.0 + 3 * kSecond), QStringLiteral("  24:00:03"));
}

TEST(Kwformat, ValidityChecksHaveOneMillisecondOfTolerance)
{
    struct Case
    {
        const char* name;
        bool (*check)(double);
        // Days for the period checks, but degrees or percent for the temperature and humidity
        // checks, which share the same signature.
        double days;
        bool expected;
    };
    // Half a millisecond outside a limit passes (0.9995 s) and two milliseconds do not (0.998 s).
    // The two-second top is 2 * 65535 = 131070 s. Humidity may lie somewhat outside 0 to 100: 105
    // passes and -5.01 fails.
    const Case cases[] = {
        {"1 s tolerance low", IsValidPeriod1To65535Seconds, 0.9995 * kSecond, true},
        {"1 s too low", IsValidPeriod1To65535Seconds, 0.998 * kSecond, false},
        {"65535 s top", IsValidPeriod1To65535Seconds, 65535.0005 * kSecond, true},
        {"65536 s", IsValidPeriod2To65535Seconds, 65536 * kSecond, false},
        {"two-second top", IsValidTwoSecondPeriod, 131070 * kSecond, true},
        {"10 s", IsValidPeriod10To16777215Seconds, 9.99 * kSecond, false},
        {"temperature floor", IsValidTemperature, -273.15, true},
        {"temperature above", IsValidTemperature, 327.68, false},
        {"humidity", IsValidHumidity, 105.0, true},
        {"humidity below", IsValidHumidity, -5.01, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.check(c.days), c.expected) << c.name;
    EXPECT_TRUE(IsByteValue(255));
    EXPECT_FALSE(IsByteValue(256));
    EXPECT_FALSE(IsByteValue(-1));
}

TEST(Kwformat, SmallTexts)
{
    DisplaySettingsScope scope;
    EXPECT_EQ(IntToThousandsField(1234567, 10), QStringLiteral(" 1,234,567"));
    // Wider than the field: shown whole instead of losing the leading digits.
    EXPECT_EQ(IntToThousandsField(12345678, 9), QStringLiteral("12,345,678"));
    EXPECT_EQ(IntToThousandsField(-1234, 7), QStringLiteral(" -1,234"));
    EXPECT_EQ(ThousandsShortString(1234567.4), QStringLiteral("1,234,567"));
    EXPECT_EQ(PadOrCutToWidth(QStringLiteral("abc"), 5), QStringLiteral("abc  "));
    EXPECT_EQ(PadOrCutToWidth(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(PadLeftOrCutToWidth(QStringLiteral("ab"), 4), QStringLiteral("  ab"));
    // Padding goes on the left, but cutting still drops the end, so the first four characters
    // remain.
    EXPECT_EQ(PadLeftOrCutToWidth(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(FloatToWidthText(7, 1, 3.14159), QStringLiteral("    3.1"));
    // The divisor comes first: SafeRatio(4, 2) is 2 / 4 = 0.5, and a zero divisor gives 0.
    EXPECT_DOUBLE_EQ(SafeRatio(0, 5), 0.0);
    EXPECT_DOUBLE_EQ(SafeRatio(4, 2), 0.5);
    // The step comes first and the cut is towards zero: -1.7 in steps of 0.5 gives -1.5, not -2. A
    // step of 0 gives 0 instead of dividing by it.
    EXPECT_DOUBLE_EQ(TruncateToMultiple(0.5, -1.7), -1.5);
    EXPECT_DOUBLE_EQ(TruncateToMultiple(0, 3), 0.0);
    EXPECT_TRUE(IsAllBlanks(QString()));
    EXPECT_FALSE(IsAllBlanks(QStringLiteral(" x ")));
    EXPECT_EQ(AddKVDefaultExtension(QStringLiteral("trip")), QStringLiteral("trip.kv"));
    EXPECT_EQ(AddKVDefaultExtension(QStringLiteral("trip.kvx")), QStringLiteral("trip.kvx"));
}

TEST(Kwformat, StripFolderOnlyAtASeparator)
{
    // A plain prefix test would turn /database/x.kvx into base/x.kvx. A folder given without its
    // final slash leaves that slash at the front of the result.
    const struct
    {
        const char* path;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"/data/x.kvx", "/data/", "x.kvx"},
        {"/data/x.kvx", "/data", "/x.kvx"},
        {"/database/x.kvx", "/data", "/database/x.kvx"},
        {"/home/u/x", "/data/", "/home/u/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripFolderAtSeparator(QString::fromLatin1(c.path), QString::fromLatin1(c.folder)),
                  QString::fromLatin1(c.expected))
            << c.path;
    EXPECT_EQ(StripCurrentFolder(CurrentFolder() + QStringLiteral("a.kvx")), QStringLiteral("a.kvx"));
}

TEST(Kwformat, FixedDatePatternsAndDaysOfTrip)
{
    DisplaySettingsScope scope;
    // The time of day is a sum of binary fractions that may fall a hair short of 13:05:09, and the
    // texts must still show that second.
    const TDateTime value = EncodeDate(2009, 7, 6) + (13.0 + 5.0 / 60.0) / 24.0 + 9 * kSecond;
    EXPECT_EQ(DayMonthYearText(value), QStringLiteral("06/07/2009"));
    EXPECT_EQ(HHMMText(value), QStringLiteral("13:05"));
    EXPECT_EQ(HHMMSSText(value), QStringLiteral("13:05:09"));
    EXPECT_EQ(DayOfTripText(0), QStringLiteral("Day 1"));
    EXPECT_EQ(DayOfTripText(1), QStringLiteral("Day 2"));
    // 0.5 has a time of day but day number 0, which counts as no date.
    EXPECT_EQ(ShortDateOrEmptyText(0.5), QString());
    EXPECT_FALSE(ShortDateOrEmptyText(value).isEmpty());
}

} // namespace
} // namespace kvw
