#pragma once

// What a Jov logger keeps and does beyond the wire: its kernel (internal RAM), its configuration
// block, a trip recorded into the sample memory, and the state changes of start, stop and
// re-use, and the ad-hoc conversions. Written from the logger's description, with its own
// difference table and thermistor curve; nothing here is shared with the computer's side.
//
// Sample memory: one start count per channel in the kernel, then one byte per sample (a pair in
// temperature-and-humidity mode): an index into the difference table, 80h and above for falling
// values, 80h itself a marker. Above the 256-byte configuration block the memory is circular.

#include "SimLoggerSetup.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kvw::sim {

class TJovSimFirmware;

// A trip as the logger measured it.
struct TJovSimTrip
{
    int loggingMode = 1;              // 1 temperature, 2 humidity, 3 both
    std::vector<double> temperatures; // degrees Celsius, one per sample
    std::vector<double> humidities;   // %RH, one per sample (modes 2 and 3)
    std::vector<int> markersBefore;   // sample indexes a marker byte goes before
    int memoryPages = 32;             // external memory in 256-byte pages
    bool loopOverwrite = false;       // keep going past the end of the memory
    int periodUnits = 30;             // 2-second units
    int loggerMode = 2;               // 0 Ready, 1 start delay, 2 logging, 3 stopped
    // The first sample's time as a span since activation (2-second units); none: the trip ended
    // a period and a minute before the activation counter's present value.
    std::optional<std::uint32_t> startUnits;
};

// What the logger holds after recording: the values it can give back (its counts turned into
// degrees and %RH by its own curve), oldest first, and the markers kept.
struct TJovSimRecorded
{
    std::vector<double> temperatures;
    std::vector<double> humidities;
    std::vector<std::pair<int, int>> markers; // (samples before the mark, marks)
    bool full = false;
    int writePointer = 256;
};

// The identity and configuration a new logger leaves the factory with.
struct TJovSimIdentity
{
    std::uint32_t serialNumber = 0x60001234;
    std::uint8_t variant = 1;
    std::uint8_t sensorConfiguration = 0; // 0 temperature, 1 temperature and humidity
    std::uint8_t temperatureSensor = 0;   // AT203
    std::uint8_t humiditySensor = 1;
    std::uint8_t grade = 0;
    std::uint8_t version = 214;
};

// The ambient the logger measures for ad-hoc conversions.
struct TJovSimAmbient
{
    double temperature = 25.0;
    double humidity = 50.0;
    std::uint16_t conversionReference = 1000;
};

std::span<const std::uint16_t, 128> JovSimDifferenceTable();
std::int16_t JovSimTemperatureToCount(double degrees); // AT203 on the Jov bridge
double JovSimCountToTemperature(int count);
std::uint16_t JovSimHumidityToCount(double percent, std::uint8_t version);
double JovSimCountToHumidity(int count, std::uint8_t version);

// Fills a factory-fresh kernel and configuration block (mode Ready, no trip).
void JovSimProgramIdentity(TJovSimFirmware& firmware, const TJovSimIdentity& identity);
// Records a trip into the images; the kernel's mode, pointers, counters and times follow it.
TJovSimRecorded JovSimRecordTrip(TJovSimFirmware& firmware, const TJovSimTrip& trip);

// What the user meets: the logger protected by a pass phrase (blank: none), its battery at about
// this much by the program's estimate, its recalibration in this state. Set after the trip.
void JovSimSetCondition(TJovSimFirmware& firmware, const QString& passPhrase, int batteryPercent, TSimRecal recal);

// A logger started from the program, or set to start at a date and time and left Ready until that
// date, runs in the simulator's time: its start delay runs out (or the date comes) and a sample of
// a smooth trip falls due every period until it is stopped. `countPhaseMs`: see
// TSimLoggerSetup::jovCountPhaseMs.
void JovSimInstallLiveTrip(TJovSimFirmware& firmware, std::int64_t countPhaseMs = -1);
// Only the span since activation runs, from the first byte heard: the trip in memory stays as it
// was recorded, whatever mode it is given.
void JovSimInstallRunningClock(TJovSimFirmware& firmware);

// The commands that change the logger's state (start, stop, re-use, conversions); called by the
// firmware once the command is complete and confirmed or authorised.
void JovSimLoggerCommand(TJovSimFirmware& firmware, std::uint8_t command);

} // namespace kvw::sim
