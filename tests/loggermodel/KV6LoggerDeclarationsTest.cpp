/*
 * Pins the display texts, unit conversions, comma-separated field editing and value checks of the
 * logger declarations to literal expected results. Most tests walk a local table of inputs and
 * results, so a new case is usually one more row. The tests call free functions and hand nothing
 * to each other. Where a number's text can depend on the locale, a ScopedLocale object comes
 * before the formatting calls.
 */
#include "loggermodel/KV6LoggerDeclarations.h"

#include "support/ScopedLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace kvw {
namespace {

TEST(LoggerDeclarations, NamesClampCodesOutsideTheirTables)
{
    // The name functions share one signature, so a single table of function pointers can drive
    // them all.
    struct Case { QString (*name)(unsigned); unsigned code; const char* text; };
    // Codes past a table must give its fallback text instead of reading beyond it.
    // LoggingModeDescription shows an unknown code as eight binary digits, so 6 becomes 00000110,
    // and 0 counts as unknown too.
    const Case cases[] = {
        {LoggerTypeShortName, 0, "T"},          {LoggerTypeShortName, 7, "Ser."},
        {LoggerTypeShortName, 10, "???"},       {LoggerTypeShortName, 11, "???"},
        {LoggerClassName, 1, "Jov1-Jov3"},      {LoggerClassName, 6, "unknown"},
        {LoggerModeName, 2, "Start delay"},     {LoggerModeName, 200, "invalid"},
        {LoggingModeName, 5, "Temperature, Temperature (2nd Ch.)"}, {LoggingModeName, 7, "invalid"},
        {LoggingModeShortName, 4, "T2"},        {LoggingModeShortName, 255, "Inv."},
        {LoggingModeDescription, 3, "Temperature, Humidity"},
        {LoggingModeDescription, 6, "Unknown: 00000110"},
        {LoggingModeDescription, 0, "Unknown: 00000000"},
        {LoggingModeDescription, 255, "Unknown: 11111111"},
        {SensorLocationName, 2, "External"},    {SensorLocationName, 9, "Invalid"},
        {SensorLocationShortName, 3, "Rem."},   {SensorLocationShortName, 5, "Inv."},
        {SafeRangeStatusName, 2, "Above Safe range"}, {SafeRangeStatusName, 10, "Entered"},
        {SafeRangeStatusName, 11, "Unknown"},
        {RecalExpiryStatusName, 6, "OK (in recal. period)"}, {RecalExpiryStatusName, 8, "Unknown"},
    };
    // The message shows only the code, which several functions share; the expected text tells
    // which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.name(c.code), QString::fromUtf8(c.text)) << c.code;
    // Larger codes collapse to 4 and do not wrap: 3 stays 3, while 5 and 255 both become 4.
    EXPECT_EQ(ClampSensorLocation(3), 3);
    EXPECT_EQ(ClampSensorLocation(5), 4);
    EXPECT_EQ(ClampSensorLocation(255), 4);
}

TEST(LoggerDeclarations, UnitsAndValueTexts)
{
    // Without a fixed locale the decimal separators expected below would depend on the machine
    // running the test.
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(TemperatureUnitName(0), QStringLiteral("\u00B0C"));
    EXPECT_EQ(TemperatureUnitName(1), QStringLiteral("\u00B0F"));
    EXPECT_EQ(FormatTemperatureWithUnit(0, 21.5), QStringLiteral("21.50 \u00B0C"));
    // The value passed in is Celsius whatever the unit code, and unit 1 converts it: 21.5 * 1.8 +
    // 32 = 70.7.
    EXPECT_EQ(FormatTemperatureWithUnit(1, 21.5), QStringLiteral("70.70 \u00B0F"));
    // -0.125 is exact in binary, so this is a true tie; it rounds away from zero, where
    // half-to-even would give -0.12.
    EXPECT_EQ(FormatTemperatureWithUnit(0, -0.125), QStringLiteral("-0.13 \u00B0C"));
    EXPECT_EQ(FormatHumidity(55), QStringLiteral("55.00 %RH"));
    {
        const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(FormatTemperatureWithUnit(0, 21.5), QStringLiteral("21,50 \u00B0C"));
        EXPECT_EQ(RealToFixed4Text(2.5), QStringLiteral("2.5000"));  // stored texts ignore the locale
    }
    EXPECT_DOUBLE_EQ(LoggerFahrenheitToCelsius(212.0), 100.0);
    EXPECT_DOUBLE_EQ(LoggerCelsiusToFahrenheit(-40.0), -40.0);
    // A span is a difference between temperatures, so only the 9/5 factor applies. Adding the
    // offset of 32 would turn 9 degrees of span into about -12.8 instead of 5.
    EXPECT_DOUBLE_EQ(FahrenheitSpanToCelsius(9.0), 5.0);
    EXPECT_DOUBLE_EQ(CelsiusSpanToFahrenheit(5.0), 9.0);
    EXPECT_DOUBLE_EQ(FahrenheitToCelsiusLegacy(50.0), 10.0);
    EXPECT_DOUBLE_EQ(CelsiusToFahrenheitLegacy(10.0), 50.0);
}

TEST(LoggerDeclarations, CommaTextFields)
{
    // Fields count from 1, and a number outside the text reads as empty. QString compares null and
    // empty as equal, so callers cannot tell a missing field from an empty one this way.
    EXPECT_EQ(GetCommaTextField(QStringLiteral("a,b"), 3), QString());
    EXPECT_EQ(GetCommaTextField(QStringLiteral("a,b"), 0), QString());
    EXPECT_EQ(GetCommaTextField(QStringLiteral("a,b"), 2), QStringLiteral("b"));
    // Inside quotes, commas and blanks are plain text and a doubled quote stands for one quote.
    EXPECT_EQ(GetCommaTextField(QStringLiteral("\"x, \"\"y\"\"\",z"), 1), QStringLiteral("x, \"y\""));
    EXPECT_EQ(GetCommaTextField(QStringLiteral("one two"), 2), QStringLiteral("two"));  // a blank separates
    // Empty text holds no field at all, while a quoted empty string holds one. A trailing comma
    // opens another empty field, so "a," counts 2.
    EXPECT_EQ(CommaTextFieldCount(QString()), 0);
    EXPECT_EQ(CommaTextFieldCount(QStringLiteral("\"\"")), 1);
    EXPECT_EQ(CommaTextFieldCount(QStringLiteral("a,")), 2);
    EXPECT_EQ(CommaTextFieldCount(QStringLiteral("a,,b")), 3);
    EXPECT_EQ(CommaTextFieldCount(QStringLiteral("  a , b  ")), 2);

    struct Case { const char* before; int n; const char* value; const char* after; };
    // Writing past the last field adds empty ones in between, so "a" with field 3 set gives
    // "a,,c". Values with blanks or quotes are quoted, and a lone empty value is written as two
    // quotes so that it still counts as a field. Field 0 leaves the text unchanged.
    const Case cases[] = {
        {"a", 3, "c", "a,,c"},
        {"a,b,c", 2, "two words", "a,\"two words\",c"},
        {"", 1, "", "\"\""},
        {"", 2, "say \"hi\"", ",\"say \"\"hi\"\"\""},
        {"a", 0, "x", "a"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.before);
        SetCommaTextField(text, c.n, QString::fromUtf8(c.value));
        EXPECT_EQ(text, QString::fromUtf8(c.after)) << c.before;
        // Field 0 was never written and reads back empty, so the round trip holds only from field
        // 1 on.
        if (c.n >= 1) {
            EXPECT_EQ(GetCommaTextField(text, c.n), QString::fromUtf8(c.value)) << c.before;
        }
    }
}

TEST(LoggerDeclarations, ChecksAndComparisons)
{
    // Both limits are inclusive. As day numbers they are 1 January 1970 and 30 December 2050.
    EXPECT_TRUE(IsPlausibleDateTime(25569.0));
    EXPECT_TRUE(IsPlausibleDateTime(55152.0));
    EXPECT_FALSE(IsPlausibleDateTime(25568.99));
    EXPECT_FALSE(IsPlausibleDateTime(55152.01));
    // NaN fails every ordered comparison, so a check written as "below the minimum or above the
    // maximum" would let it through.
    EXPECT_FALSE(IsPlausibleDateTime(std::nan("")));
    EXPECT_TRUE(IsPlausibleReal(-1e12));
    EXPECT_FALSE(IsPlausibleReal(1.0000001e12));
    EXPECT_FALSE(IsPlausibleReal(std::nan("")));
    // A difference of 0.004 is under half a hundredth and counts as equal; 0.006 is over it and
    // does not.
    EXPECT_TRUE(SameToHundredths(1.004, 1.0));
    EXPECT_FALSE(SameToHundredths(1.006, 1.0));
    EXPECT_TRUE(DiffersByHundredths(20.0, 20.02));
    // Values this large fit no integer type once scaled to hundredths, yet they must still compare
    // as different.
    EXPECT_FALSE(SameToHundredths(1e300, -1e300));
    // Truncating to whole steps would give 10 and 9 and tell these two apart.
    EXPECT_TRUE(SameToStep(10.2, 9.8, 1.0));
}

TEST(LoggerDeclarations, ShortTexts)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ResultCodeShortText(0), QStringLiteral("OK"));
    EXPECT_EQ(ResultCodeShortText(173), QStringLiteral("Unknown Error 173"));

    // Blanks and tabs are stripped from the ends before padding, so 5 letters take 11 NULs. Text
    // of 16 or more characters fills the field and leaves no terminating NUL.
    EXPECT_EQ(PadTextWithNuls16(QStringLiteral("  Owner \t")), QByteArray("Owner") + QByteArray(11, '\0'));
    EXPECT_EQ(PadTextWithNuls16(QStringLiteral("ABCDEFGHIJKLMNOPQRST")), QByteArray("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(PadTextWithNuls16(QString()), QByteArray(16, '\0'));

    // A started day counts as a whole one, so 1.2 gives Day 2, while exactly 1.0 stays Day 1.
    const std::pair<double, const char*> days[] = {{0.0, "Day 0"}, {0.5, "Day 1"}, {1.0, "Day 1"}, {1.2, "Day 2"}};
    for (const auto& [value, text] : days)
        EXPECT_EQ(DayNumberText(value), QLatin1String(text)) << value;

    // Hours run on past 24, so one day and three hours read 27. The sum of fractions is not exact
    // in binary, so seconds need rounding, not truncation. Negative, NaN and huge spans give None,
    // but zero is a real span.
    const std::pair<double, const char*> spans[] = {
        {1.0 + 3.0 / 24 + 3.0 / 1440 + 9.0 / 86400, "27:03:09"}, {0.0, "0:00:00"},
        {59.0 / 86400, "0:00:59"}, {-1.0, "None"}, {std::nan(""), "None"}, {1e300, "None"}};
    for (const auto& [value, text] : spans)
        EXPECT_EQ(HoursMinutesSecondsText(value), QLatin1String(text)) << value;

    // Below 1024 bytes one decimal is shown; from there on whole kilobytes, with halves going to
    // the even number: 2560 is 2.5 and gives 2k, 3584 is 3.5 and gives 4k.
    const std::pair<std::int64_t, const char*> sizes[] = {
        {0, "0.0k"}, {512, "0.5k"}, {1023, "1.0k"}, {1024, "1k"}, {1536, "2k"}, {2560, "2k"}, {3584, "4k"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(KilobytesText(bytes), QLatin1String(text)) << bytes;

    EXPECT_EQ(RealToFixed4Text(1234.56789), QStringLiteral("1234.5679"));
    EXPECT_EQ(RealToFixed4Text(-3.0), QStringLiteral("-3.0000"));
}

TEST(LoggerDeclarations, HexDumpBreaksFullLines)
{
    const std::array<std::uint8_t, 6> bytes{0x01, 0x02, 0xAB, 0x03, 0x04, 0x05};
    struct Case { int perLine, length, limit; const char* text; };
    // The smallest of length, limit and buffer size decides how many bytes appear. Breaks come
    // only when the bytes exceed one line: the dump then starts with one, and each full line ends
    // with one, even the last. Four bytes at four per line therefore stay unbroken, and 0 per line
    // means no breaks.
    const Case cases[] = {
        {16, 3, 100, "01, 02, AB"},
        {2, 3, 100, "\r    01, 02, \r    AB"},
        {2, 5, 4, "\r    01, 02, \r    AB, 03\r    "},
        {4, 4, 4, "01, 02, AB, 03"},
        {16, 0, 10, ""},
        {16, 99, 99, "01, 02, AB, 03, 04, 05"},  // never past the buffer
        {0, 6, 6, "01, 02, AB, 03, 04, 05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexDumpText(bytes, c.perLine, c.length, c.limit), QLatin1String(c.text)) << c.perLine << c.length;
}

}  // namespace
}  // namespace kvw
