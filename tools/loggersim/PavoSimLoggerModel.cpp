/*
 * Models the memory of a Pavo logger: parameter block, RAM counters and sample cells are kept in
 * the byte form a computer reads, and start, stop and re-use change them. PavoSimProgramIdentity
 * has to come first, because it wipes the areas and installs the hooks; trips, pass-phrase and
 * battery level then go on top of what it wrote. The two hooks share one live trip, which an
 * accepted start begins and the passing clock extends. Recorded and live trips both go through
 * RecordTripMemory, which takes its scaling and limits from the parameter block rather than from
 * the identity.
 */
#include "PavoSimLoggerModel.h"

#include "SimEncodings.h"
#include "SimLiveTrip.h"
#include "SimPassPhrase.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kvw::sim {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::size_t kCells = kPavoSimSampleEnd - kPavoSimSampleStart + 1;  // one is the end byte
// Sample bytes stop at FDh, so that a reader can tell FEh and FFh, the two end bytes, from a
// sample.
constexpr std::uint8_t kEnd = 0xFE, kWrapped = 0xFF, kHighest = 0xFD;

// Parameter block offsets.
constexpr int kSerial = 16, kBuildDate = 20, kManufactured = 24, kSampleStart = 28, kSampleEnd = 30,
              kBatteryType = 34, kActivity = 35, kTotalSamples = 39, kTotalTrips = 43, kControlFlags = 47,
              kMinimumOffset = 49, kResolution = 51, kResolution75 = 53, kLowerLimit = 55, kUpperLimit = 57,
              kAlarmDelay = 59, kStartDelay = 60, kSamplePeriod = 62, kSensorMinimum = 290, kSensorMaximum = 292;
constexpr std::uint16_t kLoopOverwrite = 0x0002;
// Internal RAM addresses.
constexpr std::size_t kSinceActivation = 0x3C, kLastSample = 0x40, kTillNext = 0x44, kWriteAddress = 0x46;
// Status flags (status byte 16).
constexpr std::uint8_t kOverwriting = 0x08, kLowerExceeded = 0x10, kUpperExceeded = 0x20;

// Ampere-hours of the battery types the logger may report.
constexpr double kCapacities[12] = {0.55, 0.55, 0.55, 0.56, 1.0, 0.9, 0.7, 1.4, 2.0, 3.0, 4.0, 5.0};

std::span<std::uint8_t> Code(TPacketSimFirmware& f) { return f.Area(0); }
std::span<std::uint8_t> RAM(TPacketSimFirmware& f) { return f.Area(1); }
void PutParam(TPacketSimFirmware& f, int offset, std::uint32_t value, int width) {
    PutLE(Code(f), kPavoSimParameters + std::size_t(offset), value, width);
}
std::uint32_t Param(TPacketSimFirmware& f, int offset, int width) {
    return GetLE(Code(f), kPavoSimParameters + std::size_t(offset), width);
}

// Only the fields needed for scaling are filled in. The casts to int16_t bring back the sign of
// values stored as 16 unsigned bits.
TPavoSimIdentity Programmed(TPacketSimFirmware& f) {
    TPavoSimIdentity identity;
    identity.sensorMinimum = std::int16_t(Param(f, kSensorMinimum, 2));
    identity.minimumOffset = std::int16_t(Param(f, kMinimumOffset, 2));
    identity.resolution = std::uint16_t(Param(f, kResolution, 2));
    return identity;
}

// The status bytes 12..17 the firmware answers after the key: the last conversion and the flags.
void SetStatus(TPacketSimFirmware& f, double celsius, std::uint8_t flags) {
    // Hundredths of a kelvin, low byte first: 21.5 degrees gives 2150 + 27315 = 29465 = 7319h,
    // sent as 19h 73h 00h.
    const auto kelvin = std::uint32_t(std::lround(celsius * 100 + 27315));
    f.ChannelBlocks() = {0, std::uint8_t(kelvin), std::uint8_t(kelvin >> 8), std::uint8_t(kelvin >> 16), flags, 0};
}

std::uint8_t StatusFlags(TPacketSimFirmware& f) { return f.ChannelBlocks().size() > 4 ? f.ChannelBlocks()[4] : 0; }

// Writes the samples with the counters, mode and status that belong to them, and returns the
// temperatures as they read back from the bytes. The lifetime totals are left to the callers'
// side: PavoSimRecordTrip or the start command counts them.
TSimRecorded RecordTripMemory(TPacketSimFirmware& f, const TSimTrip& trip) {
    TSimRecorded recorded;
    const TPavoSimIdentity identity = Programmed(f);
    const std::size_t written = trip.loopOverwrite ? trip.temperatures.size()
                                                   : std::min(trip.temperatures.size(), kCells - 1);
    // An empty trip leaves memory and mode untouched; the code below relies on at least one sample
    // for written - 1 and for back().
    if (written == 0)
        return recorded;
    auto code = Code(f);
    // Sample i goes to cell i modulo the cells; the end byte follows the newest.
    for (std::size_t i = 0; i < written; ++i)
        code[kPavoSimSampleStart + i % kCells] = PavoSimValueToByte(identity, trip.temperatures[i]);
    // The end byte costs the oldest sample its cell. With 5 cells and 7 samples, cells 0 to 4 hold
    // samples 5, 6, 2, 3, 4; next is 2, so FFh replaces sample 2 and samples 3 to 6 are kept.
    const bool wrapped = written >= kCells;
    const std::size_t next = written % kCells;
    code[kPavoSimSampleStart + next] = wrapped ? kWrapped : kEnd;
    const std::size_t kept = std::min(written, kCells - 1);
    std::uint8_t flags = wrapped ? kOverwriting : 0;
    for (std::size_t i = written - kept; i < written; ++i) {
        // Converting to the byte and back gives the rounded, clamped value the memory really
        // holds; the limit flags are judged on that value, and only for samples kept.
        const double value = PavoSimByteToValue(identity, PavoSimValueToByte(identity, trip.temperatures[i]));
        recorded.temperatures.push_back(value);
        // Limits are stored as hundredths above the sensor minimum: with a minimum of -4000, a
        // limit of 2 degrees is stored as 4200. A value equal to the limit raises no flag.
        if (value * 100 < identity.sensorMinimum + std::int32_t(Param(f, kLowerLimit, 2)))
            flags |= kLowerExceeded;
        if (value * 100 > identity.sensorMinimum + std::int32_t(Param(f, kUpperLimit, 2)))
            flags |= kUpperExceeded;
    }
    const std::int64_t period = trip.periodSeconds;
    const std::int64_t delay = trip.startDelaySeconds;
    // Counted over all samples written, overwritten ones included. Delay 60, period 60 and 10
    // samples put the last at 600 s; 20 s later the activation count is 620 and 40 s remain till
    // the next.
    const std::int64_t lastSample = delay + std::int64_t(written - 1) * period;
    // The clamp keeps the time till the next sample at 1 s or more; it needs a period of at least
    // 1 s.
    const std::int64_t sinceActivation =
        lastSample + std::clamp<std::int64_t>(trip.sinceLastSampleSeconds, 0, period - 1);
    const bool full = wrapped || (!trip.loopOverwrite && kept == kCells - 1);
    // Replaces the whole flag word, not just the loop bit, which is why LiveTick saves and
    // restores it.
    PutParam(f, kControlFlags, trip.loopOverwrite ? kLoopOverwrite : 0, 2);
    PutParam(f, kStartDelay, NegatedSpan16(std::uint32_t(delay)), 2);
    PutParam(f, kSamplePeriod, NegatedSpan16(std::uint32_t(period)), 2);
    auto ram = RAM(f);
    f.SetMode(trip.stopped ? 3 : 2);
    PutLE(ram, kSinceActivation, NegatedBytes(std::uint32_t(sinceActivation)), 4);
    PutLE(ram, kLastSample, NegatedBytes(std::uint32_t(lastSample)), 4);
    PutLE(ram, kTillNext, NegatedSpan16(std::uint32_t(period - (sinceActivation - lastSample))), 2);
    PutLE(ram, kWriteAddress, full && !wrapped ? kPavoSimSampleEnd : std::uint32_t(kPavoSimSampleStart + next), 2);
    SetStatus(f, recorded.temperatures.back(), flags);
    return recorded;
}

// The trip a started logger has taken so far; the first call after the start delay turns it to
// Logging.
void LiveTick(TPacketSimFirmware& f, TSimLiveTrip& live, std::int64_t nowMs) {
    if (!live.Started() || (f.Mode() != 1 && f.Mode() != 2))
        return;
    // During the delay only the countdown to the first sample moves.
    if (!live.DelayOver(nowMs)) {
        PutLE(RAM(f), kTillNext, NegatedSpan16(std::uint32_t(live.delaySeconds - live.ElapsedSeconds(nowMs))), 2);
        return;
    }
    f.SetMode(2);
    const int due = live.SamplesDue(nowMs);
    // Memory is rewritten only when another sample has fallen due.
    if (due <= live.recorded)
        return;
    // The trip is rebuilt from its first sample each time, not appended to, so samples already
    // read stay the same only if SimWaveTrip repeats its values for the same serial number.
    TSimTrip trip = SimWaveTrip(due, false, Param(f, kSerial, 4));
    trip.periodSeconds = int(live.periodSeconds);
    trip.startDelaySeconds = int(live.delaySeconds);
    trip.sinceLastSampleSeconds = int(live.SinceLastSample(nowMs));
    trip.loopOverwrite = (Param(f, kControlFlags, 2) & kLoopOverwrite) != 0;
    const std::uint32_t flags = Param(f, kControlFlags, 2);
    RecordTripMemory(f, trip);
    PutParam(f, kControlFlags, flags, 2);  // the programmed flags stay as they were
    live.recorded = due;
}

struct TPavoLive {
    TSimLiveTrip trip;
    TSimRunningCounter sinceActivation{.at = kSinceActivation};
};

// Both hooks hold the same TPavoLive through the shared pointer, which keeps it alive as long as
// either is installed.
void InstallLiveTrip(TPacketSimFirmware& f, std::int64_t countPhaseMs) {
    auto live = std::make_shared<TPavoLive>();
    live->sinceActivation.phaseMs = countPhaseMs;
    f.SetModeCommand([live](TPacketSimFirmware& f, std::uint8_t command, const std::vector<std::uint8_t>& payload) {
        // Taken before the command runs, since the mode afterwards cannot tell an accepted start
        // from one ignored while already logging; an ignored one must not restart the live trip.
        const std::uint8_t before = f.Mode();
        PavoSimModeCommand(f, command, payload);
        if (command == TPacketSimFirmware::kStart && before == 0 && f.Mode() != 0) {
            // Delay and period are fixed here from the parameters as they stand at the start;
            // later writes to them do not shift the running trip.
            live->trip.Start(f.NowMs(), SpanSeconds16(Param(f, kStartDelay, 2)),
                             SpanSeconds16(Param(f, kSamplePeriod, 2)));
            f.RecordStart(live->trip.startedMs, live->trip.delaySeconds);
        } else if (command != TPacketSimFirmware::kStart) {
            // Stop and re-use end only the growth of the trip; its samples stay in memory.
            live->trip.Forget();
        }
        live->sinceActivation.Tick(RAM(f), f.NowMs());
    });
    f.SetTimeHook([live](TPacketSimFirmware& f, std::int64_t nowMs) {
        // RecordTripMemory writes the activation count too, so the running counter at that address
        // ticks after it.
        LiveTick(f, live->trip, nowMs);
        live->sinceActivation.Tick(RAM(f), nowMs);
    });
}

}  // namespace

TPacketSimConfig PavoSimConfig() {
    TPacketSimConfig config;
    config.family = TPacketSimFamily::Pavo;
    config.firmware = {4, 3, 2, 0};
    config.configAddress = kPavoSimParameters;
    return config;
}

double PavoSimByteToValue(const TPavoSimIdentity& identity, std::uint8_t b) {
    return (b * identity.resolution + identity.minimumOffset) / 100.0 + identity.sensorMinimum / 100.0;
}

// Inverse of PavoSimByteToValue, rounded to the nearest step. With minimum -4000, offset 0 and
// resolution 50, 21.5 degrees is 6150 / 50 = byte 123. Values out of range end at 0 or FDh; the
// resolution must not be zero.
std::uint8_t PavoSimValueToByte(const TPavoSimIdentity& identity, double celsius) {
    const double above = celsius * 100 - identity.sensorMinimum - identity.minimumOffset;
    return std::uint8_t(std::clamp<long>(std::lround(above / identity.resolution), 0, kHighest));
}

void PavoSimProgramIdentity(TPacketSimFirmware& f, const TPavoSimIdentity& identity) {
    // Replaces the entire configuration, so faults, key seed or pauses set earlier are lost, and
    // the serial number address has to be set after it.
    f.Config() = PavoSimConfig();
    for (int area = 0; area < 4; ++area)
        std::fill(f.Area(area).begin(), f.Area(area).end(), 0);
    const std::int64_t now = SimNowSecondsSince1970();
    PutParam(f, kSerial, identity.serialNumber, 4);
    f.Config().serialNumberAddress = kPavoSimParameters + kSerial;
    PutParam(f, kBuildDate, SimSecondsSince2000(now - 420 * kDay), 4);
    PutParam(f, kManufactured, SimSecondsSince2000(now - 400 * kDay), 4);
    PutParam(f, kSampleStart, kPavoSimSampleStart, 2);
    PutParam(f, kSampleEnd, kPavoSimSampleEnd, 2);
    PutParam(f, kBatteryType, identity.batteryType, 1);
    PutParam(f, kMinimumOffset, std::uint16_t(identity.minimumOffset), 2);
    PutParam(f, kResolution, identity.resolution, 2);
    PutParam(f, kResolution75, std::uint32_t(std::lround(identity.resolution * 0.75)), 2);
    PutParam(f, kLowerLimit, std::uint16_t(200 - identity.sensorMinimum), 2);  // 2 and 8 degrees
    PutParam(f, kUpperLimit, std::uint16_t(800 - identity.sensorMinimum), 2);
    PutParam(f, kAlarmDelay, 5, 1);
    PutParam(f, kStartDelay, NegatedSpan16(60), 2);
    PutParam(f, kSamplePeriod, NegatedSpan16(60), 2);
    PutParam(f, kSensorMinimum, std::uint16_t(identity.sensorMinimum), 2);
    PutParam(f, kSensorMaximum, std::uint16_t(identity.sensorMaximum), 2);
    // An empty memory still needs its end byte and a write address on the first cell: the sample
    // count is taken as write address minus start and would wrap round from a zeroed address.
    Code(f)[kPavoSimSampleStart] = kEnd;
    PutLE(RAM(f), kWriteAddress, kPavoSimSampleStart, 2);
    PutLE(RAM(f), kSinceActivation, NegatedBytes(std::uint32_t(10 * kDay)), 4);
    SetStatus(f, 21.5, 0);
    InstallLiveTrip(f, identity.countPhaseMs);
}

TSimRecorded PavoSimRecordTrip(TPacketSimFirmware& f, const TSimTrip& trip) {
    TSimRecorded recorded = RecordTripMemory(f, trip);
    PutParam(f, kTotalTrips, Param(f, kTotalTrips, 4) + 1, 4);
    PutParam(f, kTotalSamples, 1000, 4);
    return recorded;
}

void PavoSimProtect(TPacketSimFirmware& f, const QString& phrase) {
    const auto padded = SimPaddedPassPhrase(phrase);
    std::copy(padded.begin(), padded.end(), Code(f).begin() + kPavoSimParameters);
}

// Works backwards from the wanted percentage to the activity count, using the age, samples and
// trips in memory, so call it after those are set. For type 1 at 50 percent, 400 days old with no
// samples or trips: 742,500,000 used, less 21,772,800 for age, divided by 9 gives 80,080,800.
void PavoSimSetBattery(TPacketSimFirmware& f, int percent) {
    const std::uint8_t type = std::uint8_t(Param(f, kBatteryType, 1));
    // A type beyond the table counts as type 1.
    const double capacity = kCapacities[type > 11 ? 1 : type];
    const double ageDays = double(SimNowSecondsSince1970() - (Param(f, kManufactured, 4) + 946684800LL)) / kDay;
    const std::uint32_t samples = std::uint32_t(GetLE(RAM(f), kWriteAddress, 2) - kPavoSimSampleStart);
    const double used = capacity * 0.75 * 1e6 * 3600 * (1 - std::clamp(percent, 0, 100) / 100.0);
    const double others = ageDays * 86400 * 0.63 + (samples + Param(f, kTotalSamples, 4)) * 1300.0 +
                          Param(f, kTotalTrips, 4) * 2 * 3.5 * 2900;
    // If age and trips alone already exceed the wanted use, the activity stays at 0.
    PutParam(f, kActivity, std::uint32_t(std::max(0.0, (used - others) / 9.0)), 4);
}

// Start is taken only in mode 0 and leads to 1 with a delay or 2 without; stop leads from 1 or 2
// to 3; re-use leads from any mode to 0. Anything else is ignored, so a stopped logger needs a
// re-use before its next start.
void PavoSimModeCommand(TPacketSimFirmware& f, std::uint8_t command, const std::vector<std::uint8_t>&) {
    const std::uint8_t mode = f.Mode();
    if (command == TPacketSimFirmware::kStart && mode == 0) {
        // The previous trip joins the lifetime total only now, and must be read before the write
        // address is reset below.
        const std::uint32_t previous = GetLE(RAM(f), kWriteAddress, 2) - kPavoSimSampleStart;
        PutParam(f, kTotalSamples, Param(f, kTotalSamples, 4) + previous, 4);
        PutParam(f, kTotalTrips, Param(f, kTotalTrips, 4) + 1, 4);
        Code(f)[kPavoSimSampleStart] = kEnd;
        PutLE(RAM(f), kWriteAddress, kPavoSimSampleStart, 2);
        PutLE(RAM(f), kSinceActivation, 0, 4);
        PutLE(RAM(f), kLastSample, 0, 4);
        // Copied without conversion, as both places hold the span in the same negated form.
        PutLE(RAM(f), kTillNext, Param(f, kStartDelay, 2), 2);
        SetStatus(f, 21.5, std::uint8_t(StatusFlags(f) & ~(kOverwriting | kLowerExceeded | kUpperExceeded)));
        f.SetMode(Param(f, kStartDelay, 2) != 0 ? 1 : 2);
    } else if (command == TPacketSimFirmware::kStop && (mode == 1 || mode == 2)) {
        f.SetMode(3);
    } else if (command == TPacketSimFirmware::kReuse) {
        f.SetMode(0);
    }
}

}  // namespace kvw::sim
