#pragma once

// A user's logger as the simulator plays it, whatever its family: the model, the trip it
// recorded, its pass phrase, the state of its battery and of its recalibration. Each family's
// model turns this into the memory its firmware serves.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kvw::sim {

// Jov: the pause after which the logger drops a command left unfinished. It is longer than the
// 25 ms pacing of external writes and shorter than the computer's 100 ms back-off before a retry.
inline constexpr std::int64_t kJovCommandResetMs = 75;
// What the simulator allows by default between the bytes of one Jov command on the wall clock: a
// loaded computer can pause far longer than the logger's own 75 ms. A line on a virtual clock, a line
// whose faults cut commands short, and the standalone simulator a person tries the program with,
// take the logger's own.
inline constexpr std::int64_t kPatientCommandResetMs = 2000;
// Jov: how long the logger is deaf after a start, stop or re-use while it settles into its new
// mode (the computer gives it 2 s), and how long it takes to store one byte of an external write
// (the computer paces them 15 ms apart, 25 ms on firmware 200..213).
inline constexpr std::int64_t kJovSettleMs = 1000;
inline constexpr std::int64_t kJovStoreByteMs = 10;
inline constexpr std::int64_t kJovStoreByteOldFirmwareMs = 20;

// Orvo: the last firmware that settles after a start, stop or re-use, as a Pavo always does. The
// simulated Orvo runs a later one unless told (TSimLoggerSetup::orvoFirmware).
inline constexpr std::array<std::uint8_t, 4> kOrvoLastSettlingFirmware{4, 6, 1, 11};

inline constexpr std::uint32_t kOrvoMemoryPage = 256;
inline constexpr std::uint32_t kOrvoMemoryMax = 32768;

// The pauses a simulated logger needs and checks: a byte that comes during one is not heard, and is
// counted (ISimFirmware::PausesMissed, SimPtyPump.h).
enum class TSimPauses {
    Unchecked,
    // The settle after a start, stop or re-use (a Jov, a Pavo, an Orvo up to its last settling
    // firmware). The wall clock times it soundly: the program's pause follows the logger's answer, or
    // its own wait for one, and the simulator's or the system's lateness only lengthens it.
    Settles,
    // Also the pauses between two of the program's own bytes: an Orvo's and a Pavo's waking on the 00h
    // of a wake-up, a Jov's storing of each external write byte. Only a virtual line clock times them:
    // on the wall clock the kernel may hand the first byte over late, right before the second.
    All,
};

// None is an empty line: no logger attached.
enum class TSimModel { None, Jov1, Jov3, Jov3a, Orvo, Pavo };

// Recalibration as the logger reports it. Pavo loggers have none.
enum class TSimRecal {
    Grace,     // new, within the grace period after manufacture
    OK,        // in the recalibration period, expiry well ahead
    Warning,   // expiry within three weeks
    Expired,
    Disabled,
};

// A trip the logger measured, one value a sample period per channel.
struct TSimTrip {
    std::vector<double> temperatures;  // degrees Celsius
    std::vector<double> humidities;    // %RH; empty for a temperature-only trip
    std::vector<int> markersAfter;     // sample numbers (1-based) a marker follows (Jov, Orvo)
    int periodSeconds = 60;
    int startDelaySeconds = 60;
    int sinceLastSampleSeconds = 30;   // how long ago the last sample was taken (below the period)
    bool stopped = false;              // stopped after the last sample; else still logging
    bool loopOverwrite = false;        // kept logging over its oldest samples when memory ran out
    bool Empty() const { return temperatures.empty() && humidities.empty(); }
};

// What the logger holds after recording, as a correct reader must give it back: the values its
// counts stand for (steps of the coding and the sensors' limits applied), oldest first.
struct TSimRecorded {
    std::vector<double> temperatures;
    std::vector<double> humidities;
    std::vector<int> markersAfter;
};

struct TSimLoggerSetup {
    TSimModel model = TSimModel::Jov3a;
    std::uint32_t serialNumber = 0;  // 0: the family's usual test number
    bool humiditySensor = false;     // Jov and Orvo: a temperature-and-humidity logger
    TSimTrip trip;                   // empty: a new logger, Ready
    QString passPhrase;              // empty: none
    int batteryPercent = 95;
    TSimRecal recalibration = TSimRecal::OK;
    // Jov: the firmware version byte (0: the model's own) and the build byte it answers.
    int jovVersion = 0;
    int jovBuild = 3;
    bool jovAnswersBuild = true;
    std::int64_t jovCommandResetMs = kPatientCommandResetMs;
    // The pauses the logger needs that it keeps, a byte that comes during one not heard and counted
    // (SimPtyPump.h): a Jov's settle after a mode command and its storing of each external write
    // byte; an Orvo's (on its older firmware) and a Pavo's settle after a mode command, and an
    // Orvo's and a Pavo's waking on the 00h of a wake-up. A line on a virtual clock checks all; on
    // the wall clock only the settles can be timed soundly.
    TSimPauses pauses = TSimPauses::Unchecked;
    // Orvo: the firmware version its status gives, major first.
    std::array<std::uint8_t, 4> orvoFirmware{4, 6, 2, 0};
    // Orvo: bytes of its sample ring, whole pages of kOrvoMemoryPage up to kOrvoMemoryMax; a small
    // one fills soon.
    std::uint32_t orvoMemoryBytes = kOrvoMemoryMax;
    // Jov: -1, the 2-second count steps from the moment the logger is first heard; else at the
    // moments of the line's clock this many ms past a multiple of 2000, so that a test can place
    // its reads at a chosen moment of the count.
    std::int64_t jovCountPhaseMs = -1;
    // Orvo, Pavo: the same for their 1-second running count (past a multiple of 1000 ms).
    std::int64_t countPhaseMs = -1;
};

// A smooth trip of `samples` values a minute apart (temperatures, and humidities when asked), the
// logger's own: two loggers' values differ, so that a trip made of blocks of both shows.
TSimTrip SimWaveTrip(int samples, bool humidity, std::uint32_t serialNumber);

// The computer's clock as the loggers count it.
std::int64_t SimNowSecondsSince1970();
std::uint32_t SimSecondsSince2000(std::int64_t secondsSince1970);
std::uint32_t SimMinutesSince2010(std::int64_t secondsSince1970);

QString SimModelName(TSimModel model);

}  // namespace kvw::sim
