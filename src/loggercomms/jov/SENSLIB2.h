#pragma once

// Thermistor and humidity sensor library shared by the Jov and Orvo families, and the Jov
// bridge formulas. The tables are constant; only the selected temperature range is state.

#include <QString>
#include <array>
#include <cstdint>
#include <span>

namespace kvw {

using TSensorType = std::uint8_t; // 0..12; 13 none or unknown
inline constexpr TSensorType kSensorTypeCount = 13;
inline constexpr TSensorType kSensorTypeNone = 13;
inline constexpr std::uint8_t kHumiditySensorUnknown = 4;

struct TSensorRange
{
    std::int16_t minimum = 0;
    std::int16_t maximum = 0;
};

struct TSensorTypeRecord
{
    const char* shortName;
    const char* description;
    std::uint8_t flag;
    double nominalOhms;
    std::array<TSensorRange, 3> ranges;  // range 2 is also the extent of the table
    std::span<const std::int32_t> table; // tenths of an ohm from range 2's minimum; empty for "---"
};

struct THumiditySensorRecord
{
    const char* shortName;
    const char* description;
    double value1;
    double value2;
};

const TSensorTypeRecord& SensorTypeRecord(TSensorType code);          // code 0..12 (checked)
const THumiditySensorRecord& HumiditySensorRecord(std::uint8_t code); // clamped to 0..4

std::uint8_t ClampSensorTypeIndex(std::uint8_t code);
std::uint8_t ClampHumiditySensorIndex(std::uint8_t code);
QString SensorTypeName(std::uint8_t code);
QString SensorTypeDescription(std::uint8_t code);
QString HumiditySensorName(std::uint8_t code);

// 0..2; any other value leaves no range (minimum and maximum 0). Range 1 until changed; the
// program selects range 2 once at start-up.
void SelectSensorTableColumn(int range);
int SelectedSensorTableColumn();
int SensorMinimumTemperature(std::uint8_t code);
int SensorMaximumTemperature(std::uint8_t code);

// The version of the resistance tables, for the version list.
QString SensorLibraryVersionText();

double ResistanceToTemperature(std::uint8_t code, double ohms);
double TemperatureToResistance(std::uint8_t code, double degrees);

// Jov bridge: a signed count of -5000..5000 against a 20145 ohm reference with 145 ohm in series.
inline constexpr int kJovBridgeCountLimit = 5000;
inline constexpr double kJovOpenBridgeOhms = 214748364.7;
double JovBridgeCountToResistance(int count);
std::int16_t JovResistanceToBridgeCount(double ohms);
double JovCountToTemperature(std::uint8_t sensorCode, int count);
double JovSensorCountToValue(int kind, int count);

} // namespace kvw
