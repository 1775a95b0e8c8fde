#pragma once

// What a Pavo logger keeps beyond the wire, written from its memory description:
// - code area: the 364-byte parameter block at the address its status gives (pass phrase,
//   identity, battery counters, programming, temperature base and steps) and the sample memory
//   0DB6h..1FFFh: one byte per sample, FEh after the newest, or FFh there once it has wrapped;
// - internal RAM 20h..5Ch: mode, times and the write address;
// - status: firmware 4.3, the last conversion and the overwriting and limit flags.
// A sample byte b stands for (b x resolution + minimum offset) / 100 degrees above the sensor
// minimum; 00h and FDh are the sensor's limits.

#include "PacketSimFirmware.h"
#include "SimLoggerSetup.h"

#include <cstdint>

namespace kvw::sim {

inline constexpr std::uint16_t kPavoSimParameters = 0x0C4A;
inline constexpr std::uint16_t kPavoSimSampleStart = 0x0DB6;
inline constexpr std::uint16_t kPavoSimSampleEnd = 0x1FFF;

struct TPavoSimIdentity {
    // The top four bits choose the printed prefix letter: 70000000h | 7654321 prints as T7654321.
    std::uint32_t serialNumber = 0x7074CBB1;
    std::int16_t sensorMinimum = -4000;   // hundredths of a degree
    std::int16_t sensorMaximum = 8500;
    std::int16_t minimumOffset = 2000;    // the lowest sample: 20 degrees above the sensor minimum
    std::uint16_t resolution = 25;        // hundredths of a degree per step
    std::uint8_t batteryType = 6;         // ER10450, 0.7 Ah
    std::int64_t countPhaseMs = -1;       // see TSimLoggerSetup::countPhaseMs
};

// The packet firmware of a Pavo logger: firmware 4.3, the parameter block at 0C4Ah.
TPacketSimConfig PavoSimConfig();

double PavoSimByteToValue(const TPavoSimIdentity& identity, std::uint8_t b);
std::uint8_t PavoSimValueToByte(const TPavoSimIdentity& identity, double celsius);

void PavoSimProgramIdentity(TPacketSimFirmware& firmware, const TPavoSimIdentity& identity);
// Records a trip into the sample memory (wrapping with loop overwrite, else keeping what fits).
TSimRecorded PavoSimRecordTrip(TPacketSimFirmware& firmware, const TSimTrip& trip);
// The padded phrase at the head of the parameter block, as the program writes it.
void PavoSimProtect(TPacketSimFirmware& firmware, const QString& phrase);
// The activity count that leaves about this much of the battery by the program's estimate
// (age, activity, samples and trips use it up); set it after the trip.
void PavoSimSetBattery(TPacketSimFirmware& firmware, int percent);
void PavoSimModeCommand(TPacketSimFirmware& firmware, std::uint8_t command, const std::vector<std::uint8_t>& payload);

}  // namespace kvw::sim
