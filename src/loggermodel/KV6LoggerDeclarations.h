#pragma once

// Code sets the engines, the data set and the user interface share, with their display names;
// temperature conversions, plausibility checks, comma-text fields and short display texts.
// Codes read from a logger or a file may lie outside a table: every name accessor clamps them to
// the table's "unknown" or "invalid" entry.

#include "foundation/DateTimeType.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

namespace kvw {

using TKV6LoggerType = std::uint8_t;  // 0 temperature .. 10 unknown
using TKV6LoggingMode = std::uint8_t;  // 0 unknown, 1 T, 2 H, 3 TH, 4 T2, 5 TT2, 6 invalid
using TKV6SensorLocation = std::uint8_t;
using TKV6SafeRangeStatus = std::uint8_t;
using TKV6RecalExpiryStatus = std::uint8_t;

namespace KV6LoggerType {
inline constexpr TKV6LoggerType Temperature = 0;
inline constexpr TKV6LoggerType TemperatureHumidity = 1;
inline constexpr TKV6LoggerType DualTemperature = 2;
inline constexpr TKV6LoggerType DualTemperatureHumidity = 3;
inline constexpr TKV6LoggerType Unknown = 10;
}  // namespace KV6LoggerType

namespace KV6LoggingMode {
inline constexpr TKV6LoggingMode Unknown = 0;
inline constexpr TKV6LoggingMode Temperature = 1;
inline constexpr TKV6LoggingMode Humidity = 2;
inline constexpr TKV6LoggingMode TemperatureHumidity = 3;
inline constexpr TKV6LoggingMode Temperature2 = 4;
inline constexpr TKV6LoggingMode TemperatureTemperature2 = 5;
inline constexpr TKV6LoggingMode Invalid = 6;
}  // namespace KV6LoggingMode

namespace KV6SensorLocation {
inline constexpr TKV6SensorLocation None = 0;
inline constexpr TKV6SensorLocation Internal = 1;
inline constexpr TKV6SensorLocation External = 2;
inline constexpr TKV6SensorLocation Remote = 3;
inline constexpr TKV6SensorLocation Invalid = 4;
}  // namespace KV6SensorLocation

// Channel field LoggedParameter.
namespace KV6LoggedParameter {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Temperature = 1;
inline constexpr std::uint8_t Humidity = 2;
}  // namespace KV6LoggedParameter

QString LoggerTypeShortName(unsigned type);    // "T" .. "???"
QString LoggerClassName(unsigned loggerClass);  // "none" .. "unknown"
QString LoggerModeName(unsigned mode);          // "unknown" .. "invalid"
QString LoggingModeName(unsigned mode);
QString LoggingModeShortName(unsigned mode);
QString LoggingModeDescription(unsigned mode);  // names 1..5, else "Unknown: 00000110"
QString SensorLocationName(unsigned location);
QString SensorLocationShortName(unsigned location);
TKV6SensorLocation ClampSensorLocation(unsigned code);
QString SafeRangeStatusName(unsigned status);
QString RecalExpiryStatusName(unsigned status);

// 0 degrees Celsius, any other value degrees Fahrenheit.
QString TemperatureUnitName(unsigned unit);
QString FormatTemperatureWithUnit(unsigned unit, double celsius);  // "21.50 °C"
QString FormatHumidity(double value);                              // "55.00 %RH", " %RH" when missing

// Items of a comma text, counted from 1.
int CommaTextFieldCount(const QString& text);
QString GetCommaTextField(const QString& text, int n);
void SetCommaTextField(QString& text, int n, const QString& value);

double LoggerFahrenheitToCelsius(double fahrenheit);
double LoggerCelsiusToFahrenheit(double celsius);
double FahrenheitSpanToCelsius(double span);
double CelsiusSpanToFahrenheit(double span);
double FahrenheitToCelsiusLegacy(double fahrenheit);
double CelsiusToFahrenheitLegacy(double celsius);

bool IsPlausibleDateTime(TDateTime value);  // 1970-01-01 .. 2050-12-30
bool IsPlausibleReal(double value);
bool SameToStep(double a, double b, double step);
bool SameToHundredths(double a, double b);
bool DiffersByHundredths(double a, double b);

QString ResultCodeShortText(unsigned code);
QByteArray PadTextWithNuls16(const QString& text);
QString DayNumberText(double days);
QString HoursMinutesSecondsText(double days);  // "27:03:09"; "None" for a span it cannot show
QString KilobytesText(std::int64_t bytes);
QString RealToFixed4Text(double value);
QString HexDumpText(std::span<const std::uint8_t> bytes, int bytesPerLine, int length, int limit);

}  // namespace kvw
