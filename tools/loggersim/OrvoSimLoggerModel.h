#pragma once

// What an Orvo logger keeps beyond the wire, written from its memory description:
// - code area: the 16-byte pass-phrase digest at B (status word 12), the configuration block at
//   B + 16 (identity, programming, channel records, limits), and one sensor table per channel
//   (header, raw-to-value table, corrections, saturation counts, calibration points);
// - internal RAM 20h..81h: mode, times, counts, status flags, safe-range states;
// - external RAM: lowest, highest and summed counts of the trip;
// - external EEROM: the sample ring (PacketSimFirmware::RecordOrvoTrip).
// Counts of a temperature channel are hundredths of a kelvin above the table's offset, of a
// humidity channel hundredths of %RH.

#include "PacketSimFirmware.h"
#include "SimLoggerSetup.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace kvw::sim {

inline constexpr std::uint16_t kOrvoSimAddressB = 0x30CE;

// One sensor table; the values are those of the temperature sensor.
struct TOrvoSimSensor {
    std::uint8_t type = 0;              // channel type: 0 none, 1 temperature, 2 humidity
    std::uint8_t divisor = 100;         // resolution divisor (100: counts of 0.01)
    std::int32_t offset = 27315 - 4000; // value at count 0 (Kelvin x100, or hundredths of %RH)
    std::uint8_t step = 5;              // step factor
    std::uint8_t entries = 26;          // N entries of the raw-to-value table
    std::vector<std::int16_t> corrections{-4, -2, 1, 3};
    std::uint16_t minSaturation = 0;
    std::uint16_t maxSaturation = 12500;
    std::vector<std::pair<std::uint32_t, std::int16_t>> calibrationPoints{{27315, -3}, {27315 + 2500, 4}};
    std::uint8_t sensorIndex = 6;
    std::uint8_t location = 1;
    std::uint16_t tableAddress = 0x2000;
};

TOrvoSimSensor OrvoSimTemperatureSensor(std::uint16_t tableAddress = 0x2000);
TOrvoSimSensor OrvoSimHumiditySensor(std::uint16_t tableAddress = 0x2200);

// Counts to values the way the logger's tables define them, and back (clamped to saturation).
double OrvoSimCountToValue(const TOrvoSimSensor& sensor, int count);
int OrvoSimValueToCount(const TOrvoSimSensor& sensor, double value);

struct TOrvoSimIdentity {
    // The top four bits choose the printed prefix letter: D0000000h | 1234567 prints as S1234567.
    std::uint32_t serialNumber = 0xD012D687;
    std::uint8_t sensorConfiguration = 0;      // 0 T, 1 T+H, 2 T+T2
    std::uint32_t memorySize = 32768;          // bytes of the sample ring
    std::array<TOrvoSimSensor, 4> sensors{};   // by physical channel 1..3; all none: by the configuration
    std::uint32_t tsn = 20240506;
    std::uint8_t caseID = 3;
    std::uint8_t refurbishCount = 1;
    std::uint8_t batteryType = 6;
    double batteryAH = 0.7;
    int batteryPercent = 95;
    TSimRecal recalibration = TSimRecal::OK;
    std::int64_t countPhaseMs = -1;  // see TSimLoggerSetup::countPhaseMs
    int gracePeriodDays = 30;
    int recalPeriodDays = 365;
};

// A logger as it leaves the factory, Ready (sensors by its configuration when none are given).
void OrvoSimProgramIdentity(TPacketSimFirmware& firmware, TOrvoSimIdentity identity);
// Records a trip from the start of the ring; mode, counters, times and statistics follow it.
// A trip longer than the memory keeps what fits, or when it loops (LoopOverwrite) its newest
// samples, the ring marked overwritten and its counts and dates those of every sample taken.
TSimRecorded OrvoSimRecordTrip(TPacketSimFirmware& firmware, const TSimTrip& trip);
// The digest of the phrase at B (a blank phrase leaves none).
void OrvoSimProtect(TPacketSimFirmware& firmware, const QString& phrase);
// What start, stop and re-use do to the logger's state; called by the firmware.
void OrvoSimModeCommand(TPacketSimFirmware& firmware, std::uint8_t command, const std::vector<std::uint8_t>& payload);

}  // namespace kvw::sim
