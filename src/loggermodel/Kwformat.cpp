/*
 * Turns logged values, periods and times into the texts a user sees, and reads typed numbers back.
 * Temperatures are held in Celsius, and most temperature forms pass through one pair of
 * conversions that look up the unit setting at each call, so value and unit letter agree as long
 * as the setting stays put between them. Number texts are built by a general formatter or, for
 * plain fixed decimals, by a faster path that must give the same result. The rest are range checks
 * for entry fields, padding, grouping and path helpers, which keep no state of their own.
 */
#include "loggermodel/Kwformat.h"

#include "foundation/FileUtilities.h"
#include "foundation/FloatDigits.h"
#include "foundation/FormatSettings.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/Rounding.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

// One millisecond as a fraction of a day, the unit periods are held in. It serves both as the
// tolerance of the period checks and as the shortest period that gets a sample rate.
constexpr double kOneMillisecondDays = 1.0 / 86400000.0;
constexpr QChar kDegreeSign(0x00B0);

// The format is read as Latin-1, so callers pass the degree sign and translated words as arguments
// rather than inside the format.
QString Fmt(const char* format, const FormatArgs& args)
{
    return SafeFormat(QString::fromLatin1(format), args);
}

// What Fmt("%1.<decimals>f", {value}) gives, without reading a format: the values pages and the
// Values tab print such texts by the hundred thousand.
QString DecimalsText(double value, int decimals)
{
    // The buffer must have the capacity that belongs to WriteFixedChars, which is given no length
    // to check against.
    char text[kFixedCharsCapacity];
    const char* const end = WriteFixedChars(text, value, decimals);
    QString result = QString::fromLatin1(text, end - text);
    // The digits are written with a point whatever the locale, so the point is swapped afterwards.
    // Without this step these texts would differ from those of Fmt wherever the decimal mark is a
    // comma.
    const QChar point = CurrentFormatSettings()->DecimalSeparator;
    if (point != u'.')
        result.replace(u'.', point);
    return result;
}

// Empty for a missing value, else the format of the (converted) value.
QString PresentOrEmpty(const char* format, double stored, double shown)
{
    // The test looks at the stored value, not the shown one: conversion to Fahrenheit could turn
    // the missing marker into an ordinary number that would then be printed.
    return IsPresentValue(stored) ? Fmt(format, {shown}) : QString();
}

// A period such as 2 / 86400 days has no exact binary form, so a strict comparison could refuse
// the bound itself. With a minimum of 2 seconds, 1.9995 seconds passes and 1.99 does not. NaN
// fails both comparisons and is refused.
bool PeriodWithin(double days, double minimumSeconds, double maximumSeconds)
{
    return days >= minimumSeconds / kSecondsPerDay - kOneMillisecondDays &&
           days <= maximumSeconds / kSecondsPerDay + kOneMillisecondDays;
}

double ParseLocaleFloat(const QString& text, double fallback)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // The finite test is needed besides ok, because QLocale also accepts texts such as "inf" and
    // "nan" as numbers. Those, an empty text and an unreadable one all give the fallback.
    return ok && std::isfinite(value) ? value : fallback;
}

} // namespace

bool DisplayUnitIsFahrenheit()
{
    // Only the value 1 selects Fahrenheit; any other setting shows Celsius.
    return GlobalSettings().GeneralOptions.Units == 1;
}

double CelsiusToFahrenheit(double celsius)
{
    return celsius * 9.0 / 5.0 + 32.0;
}
double FahrenheitToCelsius(double fahrenheit)
{
    return (fahrenheit - 32.0) * 5.0 / 9.0;
}
// A difference between two temperatures scales without the offset of 32: a rise of 5 °C is a rise
// of 9 °F, while a reading of 5 °C is 41 °F. Using the wrong pair shifts results by 32 degrees.
double CelsiusDeltaToFahrenheit(double delta)
{
    return delta * 9.0 / 5.0;
}
double FahrenheitDeltaToCelsius(double delta)
{
    return delta * 5.0 / 9.0;
}

double ToDisplayTemperature(double celsius)
{
    return DisplayUnitIsFahrenheit() ? CelsiusToFahrenheit(celsius) : celsius;
}
// Inverse of ToDisplayTemperature. Entered values must come through here before they are stored or
// compared with Celsius values.
double FromDisplayTemperature(double value)
{
    return DisplayUnitIsFahrenheit() ? FahrenheitToCelsius(value) : value;
}
double ToDisplayTemperatureDelta(double delta)
{
    return DisplayUnitIsFahrenheit() ? CelsiusDeltaToFahrenheit(delta) : delta;
}
double FromDisplayTemperatureDelta(double delta)
{
    return DisplayUnitIsFahrenheit() ? FahrenheitDeltaToCelsius(delta) : delta;
}

QString TemperatureUnitText()
{
    return QString(kDegreeSign) + TemperatureUnitLetter();
}
QString TemperatureUnitShortString()
{
    return QLatin1Char(' ') + TemperatureUnitText();
}
QChar TemperatureUnitLetter()
{
    return DisplayUnitIsFahrenheit() ? u'F' : u'C';
}
QString DisplayTemperatureUnitName()
{
    return TemperatureUnitName(DisplayUnitIsFahrenheit() ? 1u : 0u);
}
QString HumidityUnitText()
{
    return QStringLiteral("%RH");
}

// Prints the number as passed, without conversion, so it also suits temperatures already in the
// display unit. DisplayTemperatureText is the form for a Celsius value.
QString TemperatureValueText(double value)
{
    return PresentOrEmpty("%1.2f", value, value);
}
QString Value3Text(double value)
{
    return PresentOrEmpty("%1.3f", value, value);
}
QString DisplayTemperatureText(double celsius)
{
    return IsPresentValue(celsius) ? DecimalsText(ToDisplayTemperature(celsius), 2) : QString();
}
QString DisplayTemperature3Text(double celsius)
{
    return PresentOrEmpty("%1.3f", celsius, ToDisplayTemperature(celsius));
}
QString DisplayTemperatureDeltaText(double delta)
{
    return PresentOrEmpty("%1.2f", delta, ToDisplayTemperatureDelta(delta));
}
QString DisplayTemperatureWithUnit(double celsius)
{
    return Fmt("%s %s", {DisplayTemperatureText(celsius), TemperatureUnitText()});
}
QString DisplayTemperature3WithUnit(double celsius)
{
    return Fmt("%s %s", {DisplayTemperature3Text(celsius), TemperatureUnitText()});
}

QString DisplayTemperatureDecimalsText(int decimals, double celsius)
{
    // The star takes its number of decimals from the argument list, so decimals must stand before
    // the value.
    return Fmt("%1.*f", {decimals, ToDisplayTemperature(celsius)});
}
QString DisplayTemperatureDecimalsWithUnit(int decimals, double celsius)
{
    return Fmt("%1.*f %s", {decimals, ToDisplayTemperature(celsius), TemperatureUnitText()});
}
QString DisplayTemperatureFixed8(double celsius)
{
    // The 8 is a minimum width: 5 becomes "5.00" with four blanks before it, and a longer number
    // widens the field instead of being cut.
    return Fmt("%8.2f", {ToDisplayTemperature(celsius)});
}
QString DisplayTemperatureFixed8x3(double celsius)
{
    return Fmt("%8.3f", {ToDisplayTemperature(celsius)});
}
QString DisplayTemperatureDeltaFixed8(double delta)
{
    return Fmt("%8.2f", {ToDisplayTemperatureDelta(delta)});
}
QString TemperatureDeltaText3(double delta)
{
    return Fmt("%1.3f", {ToDisplayTemperatureDelta(delta)});
}
QString TemperatureDeltaText9x3(double delta)
{
    return Fmt("%9.3f", {ToDisplayTemperatureDelta(delta)});
}
QString TemperatureDeltaText0(double delta)
{
    return Fmt("%8.0f", {ToDisplayTemperatureDelta(delta)});
}
QString FahrenheitLeftText(double celsius)
{
    // Converts to Fahrenheit whatever the display unit is, and pads on the right.
    return Fmt("%-8.2f", {CelsiusToFahrenheit(celsius)});
}
QString HumidityValueText(double value)
{
    return DecimalsText(value, 2);
}
QString Humidity3ValueText(double value)
{
    return Fmt("%1.3f", {value});
}
QString HumidityWithUnitText(double value)
{
    return Fmt("%s %s", {HumidityValueText(value), HumidityUnitText()});
}
QString Humidity3WithUnitText(double value)
{
    return Fmt("%s %s", {Humidity3ValueText(value), HumidityUnitText()});
}
QString OneDecimalText(double value)
{
    return Fmt("%1.1f", {value});
}
QString TwoDecimalsText(double value)
{
    return DecimalsText(value, 2);
}
QString TwoDecimalsLeftText(double value)
{
    return Fmt("%-8.2f", {value});
}
QString RefrigerationIndexText(double value)
{
    return Fmt("%1.3f", {value});
}
QString ThreeDecimalsShortString(double value)
{
    return Fmt("%1.3f", {value}).left(255);
}
QString ActivationEnergyText(double value)
{
    return Fmt("%8.3f", {value});
}

QString LoggedValueWithUnitText(int parameter, double value)
{
    switch (parameter) {
    case KV6LoggedParameter::Temperature:
        return DisplayTemperatureWithUnit(value);
    case KV6LoggedParameter::Humidity:
        return HumidityWithUnitText(value);
    default:
        // Other parameters have no unit and are not converted; unlike the humidity case, a missing
        // value gives an empty text here.
        return Value3Text(value);
    }
}

QString SampleValueWithUnitText(const TKV6LoggerDataSet& dataSet, int channel, std::int32_t sample)
{
    if (channel == 1 || channel == 3)
        return DisplayTemperatureWithUnit(dataSet.GetSampleValue(channel, sample));
    if (channel == 2)
        return HumidityWithUnitText(dataSet.GetSampleValue(channel, sample));
    return QStringLiteral("???.??");
}

QString ValuePairSeparator()
{
    return CurrentFormatSettings()->DecimalSeparator == u',' ? QStringLiteral(";") : QStringLiteral(",");
}

QString SampleValuesText(int parameter, bool withUnit, bool withDegree, bool withParentheses,
                         bool commaSeparated, double humidity, double temperature)
{
    // The value is taken as already converted, yet the letter follows the current setting, so the
    // caller must have converted with that same setting. A missing temperature leaves the number
    // empty but still adds the requested signs.
    const auto temperaturePart = [&] {
        QString text = TemperatureValueText(temperature);
        if (withDegree)
            text += kDegreeSign;
        if (withUnit)
            text += TemperatureUnitLetter();
        return text;
    };
    const auto humidityPart = [&] {
        return HumidityValueText(humidity) + (withUnit ? QStringLiteral("%") : QString());
    };
    // A single value returns here, before parentheses or a separator come into play; those options
    // affect only the pair.
    if (parameter == KV6LoggedParameter::Temperature)
        return temperaturePart();
    if (parameter == KV6LoggedParameter::Humidity)
        return humidityPart();
    // With every option on, a Celsius display and a decimal point, 5 and 65 give "(5.00°C,
    // 65.00%)". Without the comma option two blanks part the values.
    QString text = withParentheses ? QStringLiteral("(") : QString();
    text += temperaturePart();
    text += commaSeparated ? ValuePairSeparator() + QLatin1Char(' ') : QStringLiteral("  ");
    text += humidityPart();
    if (withParentheses)
        text += QLatin1Char(')');
    return text;
}

QString SampleRateText(double period)
{
    // No logger samples faster than once a millisecond: a shorter (or negative) period has no rate
    // worth a figure, and a denormal one would give an infinite rate.
    if (!std::isfinite(period) || period < 0.0 || (period > 0.0 && period < kOneMillisecondDays))
        return QStringLiteral("----");
    // A period of exactly zero passes the check above and must not be divided by; it ends as a
    // rate of 0.0 per week.
    const bool none = period == 0.0;
    const double perHour = none ? 0.0 : (1.0 / 24.0) / period;
    const double perDay = none ? 0.0 : 1.0 / period;
    const double perWeek = none ? 0.0 : 7.0 / period;
    // The shortest unit that holds at least one sample wins, and the week is what remains. A
    // period of 2 hours is 0.5 per hour, so it shows as 12.0 per day; 10 days is 0.1 per day and
    // shows as 0.7 per week.
    double rate = perWeek;
    QString unit = TranslateText(QStringLiteral("week"), 785);
    if (perHour >= 1.0) {
        rate = perHour;
        unit = TranslateText(QStringLiteral("hour"), 783);
    } else if (perDay >= 1.0) {
        rate = perDay;
        unit = TranslateText(QStringLiteral("day"), 784);
    }
    return Fmt("%8.1f", {rate}).trimmed() + QStringLiteral(" / ") + unit;
}

QString DurationHoursText(double days)
{
    // Hours, minutes and seconds come from one count of whole seconds (milliseconds rounded first),
    // so a span a hair short of an hour cannot show the next hour's minutes with the old hour.
    if (!std::isfinite(days) || std::fabs(days) * 24.0 > 2147483647.0)
        return QStringLiteral("----");
    // Rounding to milliseconds first absorbs the error of the day fraction: 59.9996 seconds
    // becomes 60000 ms and shows as one minute. The division below then drops any real part of a
    // second, so 59.999 stays at 59.
    const double milliseconds = std::round(std::fabs(days) * kSecondsPerDay * 1000.0);
    const auto seconds = static_cast<std::int64_t>(milliseconds / 1000.0);
    // The sign is decided from the whole seconds, so a span of -0.4 seconds shows as zero without
    // a minus.
    const QString sign = days < 0.0 && seconds > 0 ? QStringLiteral("-") : QString();
    return sign + Fmt("%2d:%.2d:%.2d", {seconds / 3600, (seconds / 60) % 60, seconds % 60});
}

QString TwoSecondCountHoursText(std::int64_t count)
{
    // Each count stands for two seconds: 1800 counts are 3600 seconds, one hour.
    return DurationHoursText(static_cast<double>(count) * 2.0 / kSecondsPerDay);
}

QString RightAlignedHoursText(int width, double days)
{
    // The width becomes part of the format, so 10 gives "%10s". A text wider than that is kept
    // whole, up to 255 characters.
    return SafeFormat(QStringLiteral("%") + QString::number(width) + QLatin1Char('s'),
                      {HoursMinutesSecondsText(days)})
        .left(255);
}

bool IsValidTemperature(double value)
{
    // The lower bound is absolute zero in Celsius, so an entry in Fahrenheit must be converted
    // before this check.
    return value >= -273.15 && value <= 327.67;
}
bool IsValidHumidity(double value)
{
    // The range reaches 5 beyond 0 to 100 on both sides, so readings slightly outside the physical
    // range are accepted.
    return value >= -5.0 && value <= 105.0;
}
bool IsValidTwoSecondPeriod(double days)
{
    // Only the range is tested; an odd number of seconds passes too.
    return PeriodWithin(days, 2, 131070);
}
bool IsValidPeriod2To65535Seconds(double days)
{
    return PeriodWithin(days, 2, 65535);
}
bool IsValidPeriod1To65535Seconds(double days)
{
    return PeriodWithin(days, 1, 65535);
}
bool IsValidPeriod10To131070Seconds(double days)
{
    return PeriodWithin(days, 10, 131070);
}
bool IsValidPeriod10To65535Seconds(double days)
{
    return PeriodWithin(days, 10, 65535);
}
bool IsValidPeriod10To16777215Seconds(double days)
{
    return PeriodWithin(days, 10, 16777215);
}
bool IsByteValue(std::int64_t value)
{
    return value >= 0 && value <= 255;
}

double ParseDisplayTemperature(const QString& text)
{
    // The fallback of 0 is taken in the display unit and then converted, so an unreadable text
    // gives 0 °C in Celsius mode but about -17.78 °C in Fahrenheit mode.
    return FromDisplayTemperature(ParseLocaleFloat(text, 0.0));
}
double ParseFloatOrZero(const QString& text)
{
    return ParseLocaleFloat(text, 0.0);
}
double ParseFloatOr32(const QString& text)
{
    return ParseLocaleFloat(text, 32.0);
}

QString PadOrCutToWidth(const QString& text, int width)
{
    // The last argument makes Qt cut a longer text at its end. A negative width counts as 0 and
    // gives an empty text.
    return text.leftJustified(std::max(width, 0), u' ', true);
}

QString PadLeftOrCutToWidth(const QString& text, int width)
{
    const int w = std::max(width, 0);
    // A longer text loses its end, not its start, although padding goes on the left: "abcdef" in
    // width 4 is "abcd".
    return text.size() >= w ? text.left(w) : text.rightJustified(w, u' ');
}

QString FlagOnOffText(bool flag)
{
    return flag ? QStringLiteral("ON") : QStringLiteral("OFF");
}

QString IntToThousandsField(std::int64_t value, int width)
{
    const QChar separator = CurrentFormatSettings()->ThousandSeparator;
    // The negation is done unsigned because the lowest 64-bit value has no positive counterpart,
    // and negating it as a signed number would overflow.
    const std::uint64_t magnitude =
        value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const QString digits = QString::number(magnitude);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in front of a digit when the digits left, itself included, are a
        // multiple of three: for 1234567 that is before the 2 and the 5. The test on i keeps
        // 123456 from starting with one, and a null separator leaves the digits ungrouped.
        if (i > 0 && (digits.size() - i) % 3 == 0 && !separator.isNull())
            grouped += separator;
        grouped += digits.at(i);
    }
    // Added after grouping, so the minus is not counted as a digit, and before padding, so it
    // stays next to the number.
    if (value < 0)
        grouped.prepend(QLatin1Char('-'));
    return grouped.rightJustified(std::max(width, 0), u' ');
}

QString ThousandsShortString(double value)
{
    return Fmt("%.0n", {value});
}

QString FloatToWidthText(int width, int decimals, double value)
{
    return Fmt("%*.*f", {width, decimals, value});
}

// The divisor comes first: (4, 10) gives 2.5. A zero divisor gives 0 instead of infinity or NaN.
double SafeRatio(double divisor, double dividend)
{
    return divisor == 0.0 ? 0.0 : dividend / divisor;
}

double TruncateToMultiple(double step, double value)
{
    // Rounds towards zero, not down: with step 5, 17 gives 15 and -7 gives -5.
    return step == 0.0 ? 0.0 : step * std::trunc(value / step);
}

bool IsAllBlanks(const QString& text)
{
    // An empty text counts as all blanks; a tab or other white space does not.
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch == u' '; });
}

QString AddKVXExtension(const QString& name)
{
    // Appended without looking at the name, so one that already ends in .kvx gets it twice.
    return name + QStringLiteral(".kvx");
}
QString AddPDFExtension(const QString& name)
{
    return name + QStringLiteral(".pdf");
}
QString AddKVDefaultExtension(const QString& name)
{
    return AddDefaultExtension(name, QStringLiteral(".kv"));
}

QString StripFolderAtSeparator(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || !path.startsWith(folder))
        return path;
    if (folder.endsWith(QLatin1Char('/')))
        return path.mid(folder.size());
    // The path is the folder itself. This must come before the next line, which reads the
    // character just after the folder's length and would run past the end.
    if (path.size() == folder.size())
        return QString();
    return path.at(folder.size()) == u'/' ? path.mid(folder.size()) : path;
}

QString StripCurrentFolder(const QString& path)
{
    return StripFolderAtSeparator(path, CurrentFolder());
}

QString DayMonthYearText(TDateTime value)
{
    return SafeDateTimeToString(QStringLiteral("dd/mm/yyyy"), value);
}
QString HHMMText(TDateTime value)
{
    return SafeDateTimeToString(QStringLiteral("hh:mm"), value);
}
QString HHMMSSText(TDateTime value)
{
    return SafeDateTimeToString(QStringLiteral("hh:mm:ss"), value);
}

QString DayOfTripText(double days)
{
    // The first day is 1, not 0: an offset of 0.0 to just under 1.0 is Day 1, and 1.5 is Day 2.
    return Fmt("Day %d", {Trunc(days + 1.0)});
}

QString ShortDateOrEmptyText(TDateTime value)
{
    // The whole part of a TDateTime is its day number, so a value below 1, such as an unset 0 or a
    // bare time of day, shows no date.
    return value >= 1.0 ? ShortDateText(value) : QString();
}

} // namespace kvw
