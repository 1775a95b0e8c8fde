/*
 * Turns logger codes into display names through fixed tables, converts and formats temperatures,
 * and offers plausibility checks, comma-text access and short display texts. The functions keep no
 * state between calls: a caller passes a raw code or value and gets a text, a number or a verdict
 * back, except that SetCommaTextField rewrites the caller's text in place. Codes may arrive
 * unchecked, since NameOf sends one past a table's end to the entry its caller names, so a table
 * and its fallback index must change together.
 */
#include "loggermodel/KV6LoggerDeclarations.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/StringUtilities.h"
#include "foundation/Windows1252.h"
#include "foundation/Rounding.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"
#include "loggermodel/Kwformat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kvw {

namespace {

// A name table indexed by code; codes past the end read the entry at `fallback`.
template <std::size_t N>
QString NameOf(const std::array<const char*, N>& names, unsigned code, std::size_t fallback)
{
    // The fallback index is not checked itself and must lie below N. Sensor location 9 is past its
    // five entries, so it reads index 4, "Invalid".
    return QString::fromUtf8(names[code < N ? code : fallback]);
}

// The position in a table is the code, so inserting or moving an entry renames the codes after it.
constexpr std::array<const char*, 11> kLoggerTypeShortNames = {
    "T", "TH", "TT", "THT", "L", "V", "I", "Ser.", "Sim.", "Sys.", "???"};
constexpr std::array<const char*, 6> kLoggerClassNames = {"none", "Jov1-Jov3", "Jov3a", "Pavo", "Orvo", "unknown"};
constexpr std::array<const char*, 6> kLoggerModeNames = {"unknown", "Ready", "Start delay", "Logging", "Stopped",
                                                         "invalid"};
constexpr std::array<const char*, 7> kLoggingModeNames = {
    "unknown", "Temperature", "Humidity", "Temperature, Humidity", "Temperature (2nd Ch.)",
    "Temperature, Temperature (2nd Ch.)", "invalid"};
constexpr std::array<const char*, 7> kLoggingModeShortNames = {"Unk.", "T", "H", "TH", "T2", "TT2", "Inv."};
constexpr std::array<const char*, 5> kSensorLocationNames = {"None", "Internal", "External", "Remote", "Invalid"};
constexpr std::array<const char*, 5> kSensorLocationShortNames = {"None", "Int.", "Ext.", "Rem.", "Inv."};
// Entry 0 doubles as the fallback of SafeRangeStatusName, and likewise in kRecalExpiryStatusNames,
// so "Unknown" must stay first in both.
constexpr std::array<const char*, 11> kSafeRangeStatusNames = {
    "Unknown", "Below safe range", "Above Safe range", "Within safe range", "Neither limit exceeded",
    "Low exceeded only", "High exceeded only", "Low exceeded first", "High exceeded first", "Not yet entered",
    "Entered"};
constexpr std::array<const char*, 8> kRecalExpiryStatusNames = {
    "Unknown", "Not supported", "Unassigned", "disabled", "Expired", "Warning", "OK (in recal. period)",
    "OK (in grace period)"};

}  // namespace

QString LoggerTypeShortName(unsigned type)
{
    return NameOf(kLoggerTypeShortNames, type, KV6LoggerType::Unknown);
}

QString LoggerClassName(unsigned loggerClass)
{
    return NameOf(kLoggerClassNames, loggerClass, KV6LoggerClass::NotIdentified);
}

QString LoggerModeName(unsigned mode)
{
    return NameOf(kLoggerModeNames, mode, KV6LoggerMode::Invalid);
}

QString LoggingModeName(unsigned mode)
{
    return NameOf(kLoggingModeNames, mode, KV6LoggingMode::Invalid);
}

QString LoggingModeShortName(unsigned mode)
{
    return NameOf(kLoggingModeShortNames, mode, KV6LoggingMode::Invalid);
}

QString LoggingModeDescription(unsigned mode)
{
    // Codes 0 and 6 have table entries yet show as bits here. Just the low eight bits appear, so 6
    // and 0x106 both give "Unknown: 00000110".
    if (mode >= KV6LoggingMode::Temperature && mode <= KV6LoggingMode::TemperatureTemperature2)
        return LoggingModeName(mode);
    return QStringLiteral("Unknown: ") + QString::number(mode & 0xFF, 2).rightJustified(8, QLatin1Char('0'));
}

QString SensorLocationName(unsigned location)
{
    return NameOf(kSensorLocationNames, location, KV6SensorLocation::Invalid);
}

QString SensorLocationShortName(unsigned location)
{
    return NameOf(kSensorLocationShortNames, location, KV6SensorLocation::Invalid);
}

TKV6SensorLocation ClampSensorLocation(unsigned code)
{
    // Compared before narrowing to a byte; otherwise 256 would wrap to 0 and read as None.
    return static_cast<TKV6SensorLocation>(code < 5 ? code : KV6SensorLocation::Invalid);
}

QString SafeRangeStatusName(unsigned status)
{
    return NameOf(kSafeRangeStatusNames, status, 0);
}

QString RecalExpiryStatusName(unsigned status)
{
    return NameOf(kRecalExpiryStatusNames, status, 0);
}

QString TemperatureUnitName(unsigned unit)
{
    return unit == 0 ? QStringLiteral("\u00B0C") : QStringLiteral("\u00B0F");
}

QString FormatTemperatureWithUnit(unsigned unit, double celsius)
{
    // The value comes in as Celsius whatever the unit: 21.5 shows as 70.70 in Fahrenheit.
    const double shown = unit == 0 ? celsius : LoggerCelsiusToFahrenheit(celsius);
    return SafeFormat(QStringLiteral("%1.2f"), {shown}) + QLatin1Char(' ') + TemperatureUnitName(unit);
}

QString FormatHumidity(double value)
{
    // A missing reading shows as a blank before the unit, as a missing temperature does.
    if (!IsPresentValue(value))
        return QStringLiteral(" %RH");
    return SafeFormat(QStringLiteral("%1.2f %s"), {value, QStringLiteral("%RH")});
}

int CommaTextFieldCount(const QString& text)
{
    return CommaTextCount(text);
}

QString GetCommaTextField(const QString& text, int n)
{
    return CommaTextItem(text, n - 1);
}

void SetCommaTextField(QString& text, int n, const QString& value)
{
    // A number below 1 leaves the text as it was. Otherwise the whole text is parsed, the item at
    // n - 1 replaced and the text built anew.
    if (n < 1)
        return;
    TItemStringList items;
    items.SetCommaText(text);
    items.PutItem(n - 1, value);
    text = items.CommaText();
}

double LoggerFahrenheitToCelsius(double fahrenheit)
{
    return (fahrenheit - 32.0) * 5.0 / 9.0;
}

double LoggerCelsiusToFahrenheit(double celsius)
{
    return celsius * 9.0 / 5.0 + 32.0;
}

// A difference between temperatures takes the scale factor without the 32 degree offset: a span of
// 9 °F is 5 °C, while a reading of 9 °F is about -12.8 °C.
double FahrenheitSpanToCelsius(double span)
{
    return span * 5.0 / 9.0;
}

double CelsiusSpanToFahrenheit(double span)
{
    return span * 9.0 / 5.0;
}

double FahrenheitToCelsiusLegacy(double fahrenheit)
{
    return LoggerFahrenheitToCelsius(fahrenheit);
}

double CelsiusToFahrenheitLegacy(double celsius)
{
    return LoggerCelsiusToFahrenheit(celsius);
}

bool IsPlausibleDateTime(TDateTime value)
{
    // Both ends count as plausible, and a NaN fails because comparisons with it are false.
    return value >= 25569.0 && value <= 55152.0;
}

bool IsPlausibleReal(double value)
{
    return value >= -1e12 && value <= 1e12;
}

// Compares positions on a grid, not the distance: with a step of 0.01, 0.006 and 0.014 both round
// to 1 and match, while 0.014 and 0.016 round to 1 and 2 and differ.
bool SameToStep(double a, double b, double step)
{
    // Rounded as doubles: a huge value must not overflow an integer conversion.
    return std::nearbyint(a / step) == std::nearbyint(b / step);
}

bool SameToHundredths(double a, double b)
{
    return SameToStep(a, b, 0.01);
}

bool DiffersByHundredths(double a, double b)
{
    // A NaN equals nothing, itself included, so two NaN values count as different.
    return !SameToHundredths(a, b);
}

QString ResultCodeShortText(unsigned code)
{
    if (code > KV6Result::Last)
        return QStringLiteral("Unknown Error %1").arg(code);
    return ResultCodeText(code);
}

QByteArray PadTextWithNuls16(const QString& text)
{
    // Trimmed of control characters and blanks at both ends, as the logger field expects.
    QString cut = text.left(16);
    // The cut to 16 characters came first, so leading blanks use up room: two blanks and 16
    // letters leave 14 letters. A text of blanks alone ends with first equal to last and yields 16
    // NULs.
    qsizetype first = 0;
    qsizetype last = cut.size();
    while (first < last && cut[first].unicode() <= 32)
        ++first;
    while (last > first && cut[last - 1].unicode() <= 32)
        --last;
    QByteArray field = ToWindows1252(cut.mid(first, last - first));
    // Fixes the field at 16 bytes. A text that fills them has no closing NUL.
    field.resize(16, '\0');
    return field;
}

QString DayNumberText(double days)
{
    // Adding just under a day counts a begun day as a whole one: 1.25 gives "Day 2", 1.0 stays
    // "Day 1" and 0 gives "Day 0".
    return SafeFormat(QStringLiteral("Day %d"), {Trunc(days + 0.99999999)});
}

QString HoursMinutesSecondsText(double days)
{
    if (!std::isfinite(days) || days < 0.0 || days * 24.0 > 2147483647.0)
        return QStringLiteral("None");
    // Hours come from the whole span and so run past 24: 1.125 days gives 27. The small addend,
    // about 42 microseconds, keeps a span stored a hair below a full hour from losing that hour.
    const auto hours = static_cast<std::int64_t>(std::trunc(days * 24.0 + 0.000000011574));
    const QString minutesSeconds = SafeDateTimeToString(QStringLiteral("nn:ss"), days);
    if (minutesSeconds == QLatin1String("----"))
        return QStringLiteral("None");
    return QString::number(hours) + QLatin1Char(':') + minutesSeconds;
}

QString KilobytesText(std::int64_t bytes)
{
    if (bytes < 1024)
        return SafeFormat(QStringLiteral("%1.1fk"), {bytes / 1024.0});
    // Whole kilobytes from 1024 bytes on, so 1536 gives "2k", while 512 takes the branch above and
    // gives "0.5k".
    return SafeFormat(QStringLiteral("%dk"), {static_cast<std::int64_t>(std::nearbyint(bytes / 1024.0))});
}

QString RealToFixed4Text(double value)
{
    return SafeFormatFS(QStringLiteral("%1.4f"), {value}, InvariantFormatSettings());
}

QString HexDumpText(std::span<const std::uint8_t> bytes, int bytesPerLine, int length, int limit)
{
    // The smallest bound wins and a negative length or limit gives no bytes. The size is capped
    // before the cast so that it fits an int.
    const int n = std::max(0, std::min({length, limit, 65536, static_cast<int>(std::min<std::size_t>(bytes.size(), 65536))}));
    const QString lineBreak = QStringLiteral("\r    ");
    // A dump that fits one line gets no breaks. Three bytes at two per line start with a break and
    // take another after the second byte.
    const bool multiLine = bytesPerLine > 0 && n > bytesPerLine;
    QString text;
    if (multiLine)
        text += lineBreak;
    for (int i = 0; i < n; ++i) {
        text += QStringLiteral("%1").arg(bytes[static_cast<std::size_t>(i)], 2, 16, QLatin1Char('0')).toUpper();
        if (i < n - 1)
            text += QLatin1String(", ");
        if (multiLine && (i + 1) % bytesPerLine == 0)
            text += lineBreak;
    }
    return text;
}

}  // namespace kvw
