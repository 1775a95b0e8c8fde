/*
 * Converts thermistor resistance to temperature and back by table, and Jov bridge counts to
 * resistance and back by formula, and gives out the names and limits of the sensor types. A sensor
 * code is a row number in a constant record table, and each record brings three temperature ranges
 * and its resistance table. One process-wide range selection decides both the limits reported and
 * the part of a table the conversions use, so changing it changes later results. A Jov reading
 * goes from count to ohms to degrees.
 */
#include "loggercomms/jov/SENSLIB2.h"

#include "foundation/Rounding.h"
#include "loggercomms/jov/SENSLIB2Tables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace kvw {

namespace {

// The row position is the sensor code, so rows must keep their order. The third range's minimum is
// taken as the temperature of table entry 0; if the two disagreed, converted temperatures would be
// shifted by the difference.
constexpr std::array<TSensorTypeRecord, kSensorTypeCount> kSensorTypes{{
    {"AT203", "Standard", 0, 20000, {{{-50, 110}, {-70, 125}, {-75, 135}}}, kResistanceTableAT203},
    {"ET203", "Slimline", 0, 20000, {{{-40, 100}, {-70, 125}, {-70, 125}}}, kResistanceTableET203},
    {"YSI10H", "Low-temp", 0, 10000, {{{-80, 250}, {-90, 250}, {-100, 250}}}, kResistanceTableYSI10H},
    {"YSI10B", "Hi-accur", 0, 10000, {{{-80, 250}, {-90, 250}, {-90, 250}}}, kResistanceTableYSI10B},
    {"CTP104", "Cryo 104", 1, 20000, {{{-200, -120}, {-200, -120}, {-200, -120}}}, kResistanceTableCTP104},
    {"CTP105", "Cryo 105", 1, 7095, {{{-200, -80}, {-200, -80}, {-200, -80}}}, kResistanceTableCTP105},
    {"KT103", "SMT 10k", 0, 10000, {{{-40, 125}, {-40, 125}, {-50, 135}}}, kResistanceTableKT103},
    {"GT204", "Hi-T 204", 0, 200000, {{{-50, 300}, {-50, 300}, {-50, 300}}}, kResistanceTableGT204},
    {"SE1M5X", "Cryo 5X", 0, 6168, {{{-196, 22}, {-224, 40}, {-224, 40}}}, kResistanceTableSE1M5X},
    {"GT504", "Hi-T 504", 0, 10430, {{{-50, 300}, {-50, 300}, {-50, 300}}}, kResistanceTableGT504},
    {"GT105", "Hi-T 105", 0, 19400, {{{-50, 300}, {-50, 300}, {-50, 300}}}, kResistanceTableGT105},
    {"YSI10HT", "Hi-temp", 0, 10000, {{{-55, 150}, {-55, 155}, {-100, 250}}}, kResistanceTableYSI10H},
    {"---", "none", 0, 10000, {{{0, 0}, {0, 0}, {0, 0}}}, {}},
}};

constexpr std::array<THumiditySensorRecord, 5> kHumiditySensors{{
    {"-", "None-", 60.0, 30.0},
    {"SHT15", "Standard", 60.0, 30.0},
    {"SHT21", "SHT 21", 60.0, 30.0},
    {"SHT25", "SHT 25", 60.0, 30.0},
    {"?", "Unknown", 60.0, 30.0},
}};

std::atomic<int> selectedRange{1};

bool HasTable(std::uint8_t code)
{
    return code < kSensorTypeCount && !kSensorTypes[code].table.empty();
}

// The selected range as table indexes, kept inside the table whatever range is selected.
struct TTableWindow
{
    int lo;
    int hi;
    int base;
};

// AT203 with range 1 gives -70 + 75 = 5 and 125 + 75 = 200, within 0 to 210. An invalid selection
// shrinks the window to one entry: 0 degrees, or the nearest the table holds.
TTableWindow SelectedWindow(const TSensorTypeRecord& record)
{
    const int base = record.ranges[2].minimum;
    const int last = static_cast<int>(record.table.size()) - 1;
    const int range = selectedRange.load();
    const bool valid = range >= 0 && range <= 2;
    const int loDegrees = valid ? record.ranges[range].minimum : 0;
    const int hiDegrees = valid ? record.ranges[range].maximum : 0;
    const int lo = std::clamp(loDegrees - base, 0, last);
    return {lo, std::clamp(hiDegrees - base, lo, last), base};
}

} // namespace

const TSensorTypeRecord& SensorTypeRecord(TSensorType code)
{
    return kSensorTypes.at(code);
}

const THumiditySensorRecord& HumiditySensorRecord(std::uint8_t code)
{
    return kHumiditySensors[ClampHumiditySensorIndex(code)];
}

std::uint8_t ClampSensorTypeIndex(std::uint8_t code)
{
    return code < 14 ? code : kSensorTypeNone;
}

std::uint8_t ClampHumiditySensorIndex(std::uint8_t code)
{
    return code < 5 ? code : kHumiditySensorUnknown;
}

QString SensorLibraryVersionText()
{
    return QString::fromLatin1(kSensorTablesVersion);
}

QString SensorTypeName(std::uint8_t code)
{
    return code < kSensorTypeCount ? QString::fromLatin1(kSensorTypes[code].shortName)
                                   : QStringLiteral("???");
}

QString SensorTypeDescription(std::uint8_t code)
{
    if (code < kSensorTypeCount)
        return QString::fromLatin1(kSensorTypes[code].description);
    return (QStringLiteral("unknown ") + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper())
        .left(8);
}

QString HumiditySensorName(std::uint8_t code)
{
    return code < 4 ? QString::fromLatin1(kHumiditySensors[code].shortName) : QStringLiteral("?");
}

void SelectSensorTableColumn(int range)
{
    selectedRange.store(range);
}

int SelectedSensorTableColumn()
{
    return selectedRange.load();
}

int SensorMinimumTemperature(std::uint8_t code)
{
    // A single load serves both the check and the index, so a selection changed meanwhile by
    // another thread cannot get past the check.
    const int range = selectedRange.load();
    if (code >= kSensorTypeCount || range < 0 || range > 2)
        return 0;
    return kSensorTypes[code].ranges[range].minimum;
}

int SensorMaximumTemperature(std::uint8_t code)
{
    const int range = selectedRange.load();
    if (code >= kSensorTypeCount || range < 0 || range > 2)
        return 0;
    return kSensorTypes[code].ranges[range].maximum;
}

double ResistanceToTemperature(std::uint8_t code, double ohms)
{
    if (!HasTable(code) || !std::isfinite(ohms))
        return 0.0;
    const TSensorTypeRecord& record = kSensorTypes[code];
    const auto& table = record.table;
    const TTableWindow window = SelectedWindow(record);
    // Tenths of an ohm; wide enough for any resistance the bridge can give.
    const double scaled = std::clamp(ohms * 10.0, -9.0e15, 9.0e15);
    const std::int64_t h = Round(scaled);
    // Outside the window the result stays at its end: too high a resistance gives the lowest
    // temperature. These two exits also settle a one-entry window, so the search starts with h
    // strictly between the ends.
    if (h >= table[window.lo])
        return window.base + window.lo;
    if (h <= table[window.hi])
        return window.base + window.hi;
    int i = window.lo;
    int j = window.hi;
    // Binary search in a falling table: entries before i are above h, entries after j are at or
    // below it. It ends with j = i - 1, the two rows around h.
    do {
        const int mid = (i + j) / 2;
        if (h < table[mid])
            i = mid + 1;
        else
            j = mid - 1;
    } while (j >= i);
    // With h = 975 between rows of 1000 and 900 the quotient is -25 / -100, adding 0.25 degrees to
    // the temperature of row j.
    return (window.base + j) + static_cast<double>(h - table[j]) / static_cast<double>(table[i] - table[j]);
}

double TemperatureToResistance(std::uint8_t code, double degrees)
{
    if (!HasTable(code) || !std::isfinite(degrees))
        return 0.0;
    const TSensorTypeRecord& record = kSensorTypes[code];
    const auto& table = record.table;
    const TTableWindow window = SelectedWindow(record);
    const double d = degrees - window.base;
    const double f = std::floor(d);
    if (f < window.lo)
        return table[window.lo] / 10.0;
    // With f below hi, row k + 1 is still inside the window. For AT203, 25.5 degrees gives d =
    // 100.5, halfway between rows 100 and 101.
    if (f < window.hi) {
        const auto k = static_cast<std::size_t>(f);
        return (table[k] - (d - f) * (table[k] - table[k + 1])) / 10.0;
    }
    return table[window.hi] / 10.0;
}

double JovBridgeCountToResistance(int count)
{
    // At the end of the bridge the divisor vanishes: an open or very cold sensor.
    if (count >= kJovBridgeCountLimit)
        return kJovOpenBridgeOhms;
    // Count 0 gives 20145 - 145 = 20000 ohm.
    return static_cast<double>(count + 5000) / static_cast<double>(5000 - count) * 20145.0 - 145.0;
}

std::int16_t JovResistanceToBridgeCount(double ohms)
{
    if (std::abs(ohms - 20000.0) < 1e-6 || !std::isfinite(ohms))
        return 0;
    // Inverts the formula of JovBridgeCountToResistance: 10000 ohm gives a = 10145 / 20145 and a
    // count near -1650.7, rounded to -1651.
    const double a = (ohms + 145.0) / 20145.0;
    const double count = (a - 1.0) * 5000.0 / (a + 1.0);
    constexpr double lowest = std::numeric_limits<std::int16_t>::min();
    constexpr double highest = std::numeric_limits<std::int16_t>::max();
    // Near -20290 ohm the divisor a + 1 approaches zero, and the clamp keeps the huge quotient
    // within 16 bits.
    return static_cast<std::int16_t>(Round(std::clamp(count, lowest, highest)));
}

double JovCountToTemperature(std::uint8_t sensorCode, int count)
{
    return ResistanceToTemperature(sensorCode, JovBridgeCountToResistance(count));
}

double JovSensorCountToValue(int kind, int count)
{
    switch (kind) {
    case 0:
        return (count / 32.0 - 13.285) * 0.984 - 0.66;
    case 1:
        return count / 32.0;
    default:
        return 0.0;
    }
}

} // namespace kvw
