#pragma once

// Display forms of logged values: temperatures in the unit the user chose, humidities, fixed-width
// number fields, durations, the checks of entry fields and a few small text helpers. Missing values
// (MissingSample.h) show as empty texts.

#include "foundation/DateTimeType.h"
#include "loggermodel/MissingSample.h"

#include <QString>
#include <cstdint>

namespace kvw {

class TKV6LoggerDataSet;

// The display unit of the settings: false Celsius, true Fahrenheit.
bool DisplayUnitIsFahrenheit();

double CelsiusToFahrenheit(double celsius);
double FahrenheitToCelsius(double fahrenheit);
double CelsiusDeltaToFahrenheit(double delta);
double FahrenheitDeltaToCelsius(double delta);

double ToDisplayTemperature(double celsius);
double FromDisplayTemperature(double value);
double ToDisplayTemperatureDelta(double delta);
double FromDisplayTemperatureDelta(double delta);

QString TemperatureUnitText();        // "°C" or "°F"
QString TemperatureUnitShortString(); // " °C"
QChar TemperatureUnitLetter();        // 'C' or 'F'
QString DisplayTemperatureUnitName();
QString HumidityUnitText(); // "%RH"

// Empty for a missing value.
QString TemperatureValueText(double value);
QString Value3Text(double value);
QString DisplayTemperatureText(double celsius);
QString DisplayTemperature3Text(double celsius);
QString DisplayTemperatureDeltaText(double delta);
// A missing value gives a blank and the unit text.
QString DisplayTemperatureWithUnit(double celsius);
QString DisplayTemperature3WithUnit(double celsius);

// A missing value is formatted like any number.
QString DisplayTemperatureDecimalsText(int decimals, double celsius);
QString DisplayTemperatureDecimalsWithUnit(int decimals, double celsius);
QString DisplayTemperatureFixed8(double celsius);
QString DisplayTemperatureFixed8x3(double celsius);
QString DisplayTemperatureDeltaFixed8(double delta);
QString TemperatureDeltaText3(double delta);
QString TemperatureDeltaText9x3(double delta);
QString TemperatureDeltaText0(double delta);
QString FahrenheitLeftText(double celsius);
QString HumidityValueText(double value);
QString Humidity3ValueText(double value);
QString HumidityWithUnitText(double value);
QString Humidity3WithUnitText(double value);
QString OneDecimalText(double value);
QString TwoDecimalsText(double value);
QString TwoDecimalsLeftText(double value);
QString RefrigerationIndexText(double value);
QString ThreeDecimalsShortString(double value);
QString ActivationEnergyText(double value);

// Parameter 1 temperature, 2 humidity, any other a plain number.
QString LoggedValueWithUnitText(int parameter, double value);
// Channels 1 and 3 are temperatures, 2 humidity; any other channel gives "???.??".
QString SampleValueWithUnitText(const TKV6LoggerDataSet& dataSet, int channel, std::int32_t sample);
// What the comma option puts between the two values of a pair: a semicolon where the decimal
// mark is itself a comma, so that "5,00; 65,00" still reads as two values.
QString ValuePairSeparator();
// The temperature is shown as passed: the caller converts it to the display unit.
QString SampleValuesText(int parameter, bool withUnit, bool withDegree, bool withParentheses,
                         bool commaSeparated, double humidity, double temperature);
QString SampleRateText(double period); // "60.0 / hour"

QString DurationHoursText(double days); // "36:00:00"
QString TwoSecondCountHoursText(std::int64_t count);
QString RightAlignedHoursText(int width, double days);

// Bounds inclusive; periods in days with 1 ms of tolerance on both bounds.
bool IsValidTemperature(double value);
bool IsValidHumidity(double value);
bool IsValidTwoSecondPeriod(double days);
bool IsValidPeriod2To65535Seconds(double days);
bool IsValidPeriod1To65535Seconds(double days);
bool IsValidPeriod10To131070Seconds(double days);
bool IsValidPeriod10To65535Seconds(double days);
bool IsValidPeriod10To16777215Seconds(double days);
bool IsByteValue(std::int64_t value);

// Entry texts, trimmed, with the locale's decimal separator.
double ParseDisplayTemperature(const QString& text);
double ParseFloatOrZero(const QString& text);
double ParseFloatOr32(const QString& text);

QString PadOrCutToWidth(const QString& text, int width);
QString PadLeftOrCutToWidth(const QString& text, int width);
QString FlagOnOffText(bool flag);
// Digits grouped by the locale's thousands separator, right-aligned in the width; a number wider
// than the field is shown whole rather than losing its leading digits.
QString IntToThousandsField(std::int64_t value, int width);
QString ThousandsShortString(double value);
QString FloatToWidthText(int width, int decimals, double value);
double SafeRatio(double divisor, double dividend);
double TruncateToMultiple(double step, double value);
bool IsAllBlanks(const QString& text);
QString AddKVXExtension(const QString& name);
QString AddPDFExtension(const QString& name);
QString AddKVDefaultExtension(const QString& name);
// The path relative to the current folder when it lies inside it; the folder must end at a
// separator of the path, so "/data" never strips the start of "/database/x".
QString StripCurrentFolder(const QString& path);
QString StripFolderAtSeparator(const QString& path, const QString& folder);

// Fixed date patterns; "/" is the locale's date separator.
QString DayMonthYearText(TDateTime value); // dd/mm/yyyy
QString HHMMText(TDateTime value);         // hh:mm
QString HHMMSSText(TDateTime value);       // hh:mm:ss
QString DayOfTripText(double days);        // "Day %d" of trunc(days + 1)
QString ShortDateOrEmptyText(TDateTime value);

} // namespace kvw
