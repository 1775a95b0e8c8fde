/*
 * Checks date patterns from two sides: what the pattern elements write for a value, and which
 * patterns, names and separators a locale's settings supply. A value counts days from 1899-12-30,
 * with the time of day as its fraction. Fixed settings are passed in where the result must not
 * depend on the machine's locale, and one test changes the process default for a moment. Values
 * outside the calendar must come out as dashes instead of an exception.
 */
#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kvw {
namespace {

std::string S(const QString& text)
{
    return text.toStdString();
}

TEST(DateTimePattern, ElementsOfThePattern)
{
    const TDateTime afternoon = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    const TDateTime earlyMorning = EncodeDateTime(2024, 3, 5, 0, 30, 0, 0);
    // After an hour element mm means minutes, otherwise the month, so mm hh mm gives 03 14 07 on 5
    // March at 14:07. An am/pm mark makes hours before it count to twelve, with 0:30 shown as 12.
    // The value 86399999.6 ms into 31 December rounds up to a full day and must carry into the
    // next year. In -1.25 the day is -1 and the quarter still counts forward, giving 06:00.
    struct Case
    {
        const char* pattern;
        TDateTime value;
        const char* expected;
    } const cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", afternoon, "2024-03-05 14:07:09.045"},
        {"d/m/yy h:n:s.z", afternoon, "5/3/24 14:7:9.45"},
        {"YYYY-MM-DD HH:NN", afternoon, "2024-03-05 14:07"},
        {"hh:mm", afternoon, "14:07"},         // minutes right after an hour element
        {"hh 'at' mm", afternoon, "14 at 07"}, // quoted text does not break the link
        {"hhxmm", afternoon, "14x03"},         // another letter does
        {"mm hh mm", afternoon, "03 14 07"},
        {"h:nn am/pm", afternoon, "2:07 pm"},
        {"hh AM/PM", earlyMorning, "12 AM"},
        {"ddd dddd mmm mmmm", afternoon, "Tue Tuesday Mar March"},
        {"+hhnn", afternoon, "+1407"},
        {"\"yyyy\" yyyy", afternoon, "yyyy 2024"},
        {"'unclosed yyyy", afternoon, "unclosed yyyy"},
        {"yyy|y", EncodeDate(5, 1, 2), "0005|05"},
        {"d h", 1.5, "31 12"}, // only the time of day gives the hours
        {"yyyy-mm-dd hh:nn", -1.25, "1899-12-29 06:00"},
        {"yyyy-mm-dd hh:nn:ss.zzz", EncodeDate(2024, 12, 31) + 86399999.6 / 86400000.0,
         "2025-01-01 00:00:00.000"},
        {"", afternoon, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(SafeDateTimeToStringFS(c.pattern, c.value, InvariantFormatSettings())), c.expected)
            << c.pattern;
}

TEST(DateTimePattern, SeparatorsAndNamesComeFromTheSettings)
{
    const TFormatSettings de = FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
    const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 0, 0);
    // The slash in a pattern stands for the date separator of the settings, here a dot.
    EXPECT_EQ(S(SafeDateTimeToStringFS("dd/mm/yyyy hh:nn", value, de)), "05.03.2024 14:07");
    EXPECT_EQ(S(SafeDateTimeToStringFS("dddd, d. mmmm", value, de)), "Dienstag, 5. März");
    EXPECT_EQ(de.DecimalSeparator, u',');
    EXPECT_EQ(de.ThousandSeparator, u'.');
    EXPECT_EQ(S(de.ShortDateFormat), "dd/mm/yy");
    EXPECT_EQ(S(de.ShortTimeFormat), "hh:nn");
    EXPECT_EQ(S(de.LongDayNames[0]), "Sonntag");

    // The default locale belongs to the whole process, so it is put back before the result is
    // checked and later tests are not affected.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = SafeDateTimeToString("dd/mm/yyyy", value);
    QLocale::setDefault(saved);
    EXPECT_EQ(S(german), "05.03.2024");
}

TEST(DateTimePattern, FailureGivesDashes)
{
    // 3.0e6 days lies past the year 9999 and -700000 before the year 1. FormatDateTimePattern
    // throws for the same values, so a caller that can't handle EFormatError needs the Safe form.
    // The first and last days of the range, checked below, still format.
    for (const double bad : {3.0e6, -700000.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(S(SafeDateTimeToStringFS("yyyy", bad, InvariantFormatSettings())), "----") << bad;
        EXPECT_THROW(FormatDateTimePattern("yyyy", bad, InvariantFormatSettings()), EFormatError);
    }
    EXPECT_EQ(S(SafeDateTimeToString("yyyy-mm-dd", EncodeDate(9999, 12, 31))), "9999-12-31");
    EXPECT_EQ(S(SafeDateTimeToString("yyyy-mm-dd", EncodeDate(1, 1, 1))), "0001-01-01");
}

} // namespace
} // namespace kvw

namespace kvw {
namespace {

TEST(DateTimePattern, LocalePatternsUseTheseTokens)
{
    const TFormatSettings us = FormatSettingsFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Only the start and the end are compared, so whatever stands between the minutes and AM/PM
    // doesn't matter.
    EXPECT_TRUE(us.ShortTimeFormat.startsWith(QStringLiteral("h:nn"))) << S(us.ShortTimeFormat);
    EXPECT_TRUE(us.ShortTimeFormat.endsWith(QStringLiteral("AM/PM"))) << S(us.ShortTimeFormat);
    EXPECT_EQ(S(us.ShortDateFormat), "m/d/yy");
    const TDateTime evening = EncodeDateTime(2024, 3, 5, 19, 5, 0, 0);
    // 19:05 shows as 7:05 because of the AM/PM mark in the same pattern.
    EXPECT_TRUE(SafeDateTimeToStringFS(us.ShortTimeFormat, evening, us).startsWith(QStringLiteral("7:05")));
}

} // namespace
} // namespace kvw
