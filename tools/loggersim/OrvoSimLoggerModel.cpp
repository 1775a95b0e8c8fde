#include "OrvoSimLoggerModel.h"

#include "SimEncodings.h"
#include "SimLiveTrip.h"
#include "SimPassPhrase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace kvw::sim {

namespace {

constexpr std::size_t kConfig = kOrvoSimAddressB + 16;
constexpr int kKelvin = 27315;
constexpr std::int64_t kDay = 86400;
constexpr double kBatteryScale = 2145.7672119140625;  // words per ampere-hour

// Configuration block offsets.
constexpr int kSerial = 0, kBuildDate = 4, kTotalTrips = 12, kEarlierSamples = 20, kSamplesWritten = 24,
              kOptions = 27, kControlFlags = 28, kStartDelay = 30, kSamplePeriod = 34, kLoggingMode = 36,
              kStateFlags = 293, kStartTime = 294, kBatteryType = 300, kBatteryCapacity = 301,
              kBatteryRemaining = 303, kMemorySize = 324, kSensorConfiguration = 327, kChannelRecords = 318,
              kTSN = 416, kRefurbish = 420, kCaseID = 421, kOwner = 422, kGracePeriod = 431, kRecalPeriod = 435,
              kManufactured = 439, kProgrammedExpiry = 442, kLimits = 472;
// Internal RAM addresses.
constexpr std::size_t kLowerExceeded = 0x25, kUpperExceeded = 0x26, kFlags = 0x28, kSinceStart = 0x39,
                      kLastSample = 0x3D, kCountdown = 0x41, kFillPosition = 0x63, kScratchLength = 0x69,
                      kLastPage = 0x6A, kSamplesLogged = 0x70, kRecalTime = 0x79, kSafeRange = 0x80;
// External RAM: the trip's lowest, highest and summed counts of physical channels 1..3.
constexpr std::size_t kMinima = 183, kMaxima = 199, kSums = 215;

constexpr std::uint16_t kLoopOverwrite = 0x0002;  // control flag
constexpr std::uint8_t kHoldsData = 0x01, kOverwritten = 0x02;  // state flags
constexpr std::uint8_t kOverwriting = 0x02;  // storage flags
constexpr std::uint16_t kConfigured = 0x0001, kInGrace = 0x1000, kInRecalPeriod = 0x2000, kRecalExpired = 0x4000;

std::span<std::uint8_t> Code(TPacketSimFirmware& f) { return f.Area(0); }
std::span<std::uint8_t> RAM(TPacketSimFirmware& f) { return f.Area(1); }
void PutConfig(TPacketSimFirmware& f, int offset, std::uint32_t value, int width) {
    PutLE(Code(f), kConfig + std::size_t(offset), value, width);
}
std::uint32_t Config(TPacketSimFirmware& f, int offset, int width) {
    return GetLE(Code(f), kConfig + std::size_t(offset), width);
}

double Scale(const TOrvoSimSensor& sensor) {
    return sensor.divisor != 0 && 100 % sensor.divisor == 0 ? 100.0 / sensor.divisor : 1.0;
}

void WriteSensorTable(TPacketSimFirmware& f, const TOrvoSimSensor& sensor) {
    auto code = Code(f);
    std::size_t at = sensor.tableAddress;
    const char tag[4] = {'O', 'S', 'T', char('0' + sensor.type)};
    std::copy(tag, tag + 4, code.begin() + std::ptrdiff_t(at));
    PutLE(code, at + 13, 10000, 3);  // reference resistance of the bridge
    code[at + 16] = 1;
    code[at + 17] = sensor.divisor;
    PutLE(code, at + 18, std::uint32_t(sensor.offset) & 0xFFFFFF, 3);
    code[at + 21] = sensor.step;
    code[at + 22] = sensor.entries;
    at += 23;
    for (int i = 0; i < sensor.entries; ++i, at += 2)
        PutLE(code, at, std::uint32_t(sensor.divisor * sensor.step * i), 2);
    code[at++] = std::uint8_t(sensor.corrections.size());
    for (std::int16_t correction : sensor.corrections) {
        PutLE(code, at, std::uint16_t(correction), 2);
        at += 2;
    }
    PutLE(code, at, sensor.minSaturation, 2);
    PutLE(code, at + 2, sensor.maxSaturation, 2);
    at += 4;
    code[at++] = std::uint8_t(sensor.calibrationPoints.size());
    for (const auto& [value, correction] : sensor.calibrationPoints) {
        PutLE(code, at, value, 3);
        PutLE(code, at + 3, std::uint16_t(correction), 2);
        at += 5;
    }
}

void WriteChannel(TPacketSimFirmware& f, int k, const TOrvoSimSensor& sensor) {
    const int record = kChannelRecords + 11 * k;
    PutConfig(f, record, sensor.type, 1);
    PutConfig(f, record + 1, 1, 1);  // Celsius
    PutConfig(f, record + 6, sensor.sensorIndex, 1);
    PutConfig(f, record + 7, sensor.location, 1);
    PutConfig(f, record + 8, sensor.tableAddress, 2);
    const int limits = kLimits + 9 * k;
    const bool humidity = sensor.type == 2;
    PutConfig(f, limits, humidity ? 3000 : kKelvin + 200, 3);
    PutConfig(f, limits + 3, humidity ? 7000 : kKelvin + 800, 3);
    PutConfig(f, limits + 6, 5, 1);  // alarm delay
    PutConfig(f, limits + 7, 2, 1);  // SRE delay
    PutConfig(f, limits + 8, 1, 1);  // SRE limit
    if (sensor.type != 0)
        WriteSensorTable(f, sensor);
}

void ProgramRecalibration(TPacketSimFirmware& f, const TOrvoSimIdentity& identity, std::int64_t now) {
    std::int64_t manufactured = now - 400 * kDay;
    std::int64_t expiry = 0;
    std::int64_t recalTime = 0;
    std::uint16_t flags = 0;
    switch (identity.recalibration) {
    case TSimRecal::Grace: manufactured = now - 10 * kDay; flags = kInGrace; break;
    case TSimRecal::OK: flags = kInRecalPeriod; recalTime = 200 * kDay; expiry = now + recalTime; break;
    case TSimRecal::Warning: flags = kInRecalPeriod; recalTime = 10 * kDay; expiry = now + recalTime; break;
    case TSimRecal::Expired: flags = kRecalExpired; recalTime = 5 * kDay; expiry = now - recalTime; break;
    case TSimRecal::Disabled: break;
    }
    PutConfig(f, kOptions, identity.recalibration == TSimRecal::Disabled ? 0 : 0x02, 1);
    PutConfig(f, kGracePeriod, NegatedSpan32(identity.gracePeriodDays * kDay), 4);
    PutConfig(f, kRecalPeriod, NegatedSpan32(identity.recalPeriodDays * kDay), 4);
    PutConfig(f, kManufactured, SimMinutesSince2010(manufactured), 3);
    PutConfig(f, kProgrammedExpiry, expiry == 0 ? 0 : SimMinutesSince2010(expiry), 3);
    PutLE(RAM(f), kRecalTime, NegatedSpan32(recalTime), 4);
    f.SetStatusFlags(std::uint16_t(kConfigured | flags));
}

std::array<TOrvoSimSensor, 4> DefaultSensors(std::uint8_t configuration) {
    std::array<TOrvoSimSensor, 4> sensors{};
    sensors[1] = OrvoSimTemperatureSensor();
    if (configuration == 1)
        sensors[2] = OrvoSimHumiditySensor();
    if (configuration == 2) {
        sensors[3] = OrvoSimTemperatureSensor(0x2400);
        sensors[3].location = 2;  // the probe
    }
    return sensors;
}

TOrvoSimSensor SensorOf(TPacketSimFirmware& f, int k) {
    TOrvoSimSensor sensor;
    const int record = kChannelRecords + 11 * k;
    sensor.type = std::uint8_t(Config(f, record, 1));
    sensor.tableAddress = std::uint16_t(Config(f, record + 8, 2));
    const auto code = Code(f);
    const std::size_t a = sensor.tableAddress;
    sensor.divisor = code[a + 17];
    sensor.offset = std::int32_t(GetLE(code, a + 18, 3) << 8) >> 8;
    const std::size_t saturation = a + 24 + 2 * code[a + 22] + 2 * code[a + 23 + 2 * code[a + 22]];
    sensor.minSaturation = std::uint16_t(GetLE(code, saturation, 2));
    sensor.maxSaturation = std::uint16_t(GetLE(code, saturation + 2, 2));
    return sensor;
}

// The current readings each enabled channel reports with the status.
void SetReadings(TPacketSimFirmware& f, std::uint8_t mask, double temperature, double humidity) {
    f.Config().channelMask = mask;
    auto& blocks = f.ChannelBlocks();
    blocks.clear();
    for (int k = 1; k <= 3; ++k) {
        if ((mask & (1 << (k - 1))) == 0)
            continue;
        const double hundredths = k == 2 ? humidity * 100 : temperature * 100 + kKelvin;
        const auto reading = std::uint32_t(std::lround(hundredths));
        blocks.insert(blocks.end(), {0, std::uint8_t(reading), std::uint8_t(reading >> 8), std::uint8_t(reading >> 16)});
    }
}

struct TChannelTrip {
    int k = 0;  // physical channel
    TOrvoSimSensor sensor;
    const std::vector<double>* values = nullptr;
    std::vector<double>* recorded = nullptr;
};

void KeepStatistics(TPacketSimFirmware& f, const TChannelTrip& c, const std::vector<int>& counts) {
    auto& ext = f.Area(2);
    const std::size_t slot = std::size_t(c.k - 1);
    PutLE(ext, kMinima + 2 * slot, std::uint32_t(*std::min_element(counts.begin(), counts.end())), 2);
    PutLE(ext, kMaxima + 2 * slot, std::uint32_t(*std::max_element(counts.begin(), counts.end())), 2);
    std::uint64_t sum = 0;
    for (int count : counts)
        sum += std::uint64_t(count);
    for (int i = 0; i < 5; ++i)
        ext[kSums + 5 * slot + std::size_t(i)] = std::uint8_t(sum >> (8 * i));
    const int limits = kLimits + 9 * c.k;
    const int lower = OrvoSimValueToCount(c.sensor, c.sensor.type == 2 ? Config(f, limits, 3) / 100.0
                                                                        : (int(Config(f, limits, 3)) - kKelvin) / 100.0);
    const int upper = OrvoSimValueToCount(c.sensor, c.sensor.type == 2 ? Config(f, limits + 3, 3) / 100.0
                                                                        : (int(Config(f, limits + 3, 3)) - kKelvin) / 100.0);
    const std::uint8_t bit = std::uint8_t(1 << slot);
    auto ram = RAM(f);
    if (*std::min_element(counts.begin(), counts.end()) < lower)
        ram[kLowerExceeded] |= bit;
    if (*std::max_element(counts.begin(), counts.end()) > upper)
        ram[kUpperExceeded] |= bit;
}

TSimRecorded RecordTripMemory(TPacketSimFirmware& f, const TSimTrip& trip) {
    TSimRecorded recorded;
    std::vector<TChannelTrip> channels;
    if (!trip.temperatures.empty())
        channels.push_back({1, SensorOf(f, 1), &trip.temperatures, &recorded.temperatures});
    if (!trip.humidities.empty() && SensorOf(f, 2).type == 2)
        channels.push_back({2, SensorOf(f, 2), &trip.humidities, &recorded.humidities});
    if (channels.empty())
        return recorded;
    const std::size_t n = channels.size();
    const std::size_t memory = Config(f, kMemorySize, 3) + 1;
    std::size_t given = channels[0].values->size();
    for (const TChannelTrip& c : channels)
        given = std::min(given, c.values->size());
    std::vector<std::vector<int>> counts(given, std::vector<int>(n));
    for (std::size_t s = 0; s < given; ++s)
        for (std::size_t i = 0; i < n; ++i)
            counts[s][i] = OrvoSimValueToCount(channels[i].sensor, (*channels[i].values)[s]);
    std::vector<int> markers;
    for (int marker : trip.markersAfter)
        if (marker >= 1 && std::size_t(marker) < given)
            markers.push_back(marker);
    const std::vector<std::vector<int>> held = f.RecordOrvoTrip(counts, markers, memory, trip.loopOverwrite);
    const bool wrapped = (f.StorageInfo()[8] & kOverwriting) != 0;
    // Samples taken: all of them when the ring loops over its oldest, else those that fit.
    const std::size_t samples = wrapped ? given : held.size();
    const int givenUp = int(samples - held.size());
    for (int marker : markers)
        if (marker > givenUp && std::size_t(marker) <= samples)
            recorded.markersAfter.push_back(marker - givenUp);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<int> column;
        for (const std::vector<int>& sample : held) {
            column.push_back(sample[i]);
            channels[i].recorded->push_back(OrvoSimCountToValue(channels[i].sensor, sample[i]));
        }
        KeepStatistics(f, channels[i], column);
    }

    const std::uint8_t mask = n == 2 ? 3 : 1;
    const std::int64_t period = trip.periodSeconds;
    const std::int64_t delay = trip.startDelaySeconds;
    const std::int64_t lastSample = delay + std::int64_t(samples - 1) * period;
    const std::int64_t sinceStart = lastSample + std::clamp<std::int64_t>(trip.sinceLastSampleSeconds, 0, period - 1);
    PutConfig(f, kLoggingMode, mask, 1);
    PutConfig(f, kSamplePeriod, NegatedSpan16(std::uint32_t(period)), 2);
    PutConfig(f, kStartDelay, NegatedSpan32(delay), 4);
    PutConfig(f, kStateFlags, wrapped ? kHoldsData | kOverwritten : kHoldsData, 1);
    const std::uint32_t control = Config(f, kControlFlags, 2);
    PutConfig(f, kControlFlags, trip.loopOverwrite ? control | kLoopOverwrite : control & ~kLoopOverwrite, 2);
    PutConfig(f, kStartTime, SimSecondsSince2000(SimNowSecondsSince1970() - sinceStart), 4);
    PutConfig(f, kSamplesWritten, std::uint32_t(samples), 3);
    auto ram = RAM(f);
    f.SetMode(trip.stopped ? 3 : 2);
    PutLE(ram, kSinceStart, NegatedBytes(std::uint32_t(sinceStart)), 4);
    PutLE(ram, kLastSample, NegatedBytes(std::uint32_t(lastSample)), 4);
    PutLE(ram, kCountdown, NegatedSpan32(period - (sinceStart - lastSample)), 4);
    PutLE(ram, kFillPosition, GetLE(f.StorageInfo(), 4, 2), 2);
    PutLE(ram, kSamplesLogged, std::uint32_t(samples), 3);
    ram[kScratchLength] = std::uint8_t(2 * n + 1);
    SetReadings(f, mask, recorded.temperatures.back(), recorded.humidities.empty() ? 48.0 : recorded.humidities.back());
    return recorded;
}

// The trip a started logger has taken so far; the first call after the start delay turns it to
// Logging.
void LiveTick(TPacketSimFirmware& f, TSimLiveTrip& live, std::int64_t nowMs) {
    if (!live.Started() || (f.Mode() != 1 && f.Mode() != 2))
        return;
    if (!live.DelayOver(nowMs)) {
        PutLE(RAM(f), kCountdown, NegatedSpan32(live.delaySeconds - live.ElapsedSeconds(nowMs)), 4);
        return;
    }
    f.SetMode(2);
    const int due = live.SamplesDue(nowMs);
    if (due <= live.recorded)
        return;
    TSimTrip trip = SimWaveTrip(due, Config(f, kLoggingMode, 1) == 3, Config(f, kSerial, 4));
    trip.loopOverwrite = (Config(f, kControlFlags, 2) & kLoopOverwrite) != 0;
    trip.periodSeconds = int(live.periodSeconds);
    trip.startDelaySeconds = int(live.delaySeconds);
    trip.sinceLastSampleSeconds = int(live.SinceLastSample(nowMs));
    // A started logger keeps the second the computer sent with the start; a recorded trip's own is
    // only for trips the simulator made up.
    const std::uint32_t startSecond = Config(f, kStartTime, 4);
    RecordTripMemory(f, trip);
    PutConfig(f, kStartTime, startSecond, 4);
    live.recorded = due;
}

struct TOrvoLive {
    TSimLiveTrip trip;
    TSimRunningCounter sinceStart{.at = kSinceStart};
};

void InstallLiveTrip(TPacketSimFirmware& f, std::int64_t countPhaseMs) {
    auto live = std::make_shared<TOrvoLive>();
    live->sinceStart.phaseMs = countPhaseMs;
    f.SetModeCommand([live](TPacketSimFirmware& f, std::uint8_t command, const std::vector<std::uint8_t>& payload) {
        const std::uint8_t before = f.Mode();
        OrvoSimModeCommand(f, command, payload);
        if (command == TPacketSimFirmware::kStart && before == 0 && f.Mode() != 0) {
            live->trip.Start(f.NowMs(), SpanSeconds32(Config(f, kStartDelay, 4)),
                             SpanSeconds16(Config(f, kSamplePeriod, 2)));
            f.RecordStart(live->trip.startedMs, live->trip.delaySeconds);
        } else if (command != TPacketSimFirmware::kStart) {
            live->trip.Forget();
        }
        live->sinceStart.Tick(RAM(f), f.NowMs());
    });
    f.SetTimeHook([live](TPacketSimFirmware& f, std::int64_t nowMs) {
        LiveTick(f, live->trip, nowMs);
        live->sinceStart.Tick(RAM(f), nowMs);
    });
}

}  // namespace

TOrvoSimSensor OrvoSimTemperatureSensor(std::uint16_t tableAddress) {
    TOrvoSimSensor sensor;
    sensor.type = 1;
    sensor.tableAddress = tableAddress;
    return sensor;
}

TOrvoSimSensor OrvoSimHumiditySensor(std::uint16_t tableAddress) {
    TOrvoSimSensor sensor;
    sensor.type = 2;
    sensor.offset = 0;
    sensor.step = 4;
    sensor.corrections = {-150, -60, 0, 80, 120};
    sensor.maxSaturation = 10000;
    sensor.calibrationPoints = {{kKelvin + 2000, 150}, {kKelvin + 3500, -120}, {kKelvin + 5000, 40}};
    sensor.sensorIndex = 1;
    sensor.tableAddress = tableAddress;
    return sensor;
}

double OrvoSimCountToValue(const TOrvoSimSensor& sensor, int count) {
    const double hundredths = count * Scale(sensor) + sensor.offset;
    return sensor.type == 2 ? hundredths / 100.0 : (hundredths - kKelvin) / 100.0;
}

int OrvoSimValueToCount(const TOrvoSimSensor& sensor, double value) {
    const double hundredths = sensor.type == 2 ? value * 100.0 : value * 100.0 + kKelvin;
    const long count = std::lround((hundredths - sensor.offset) / Scale(sensor));
    return int(std::clamp<long>(count, sensor.minSaturation, sensor.maxSaturation));
}

void OrvoSimProgramIdentity(TPacketSimFirmware& f, TOrvoSimIdentity identity) {
    f.Config().configAddress = kOrvoSimAddressB;
    for (int area = 0; area < 4; ++area)
        std::fill(f.Area(area).begin(), f.Area(area).end(), 0);
    if (identity.sensors[1].type == 0 && identity.sensors[2].type == 0 && identity.sensors[3].type == 0)
        identity.sensors = DefaultSensors(identity.sensorConfiguration);
    const std::int64_t now = SimNowSecondsSince1970();
    PutConfig(f, kSerial, identity.serialNumber, 4);
    f.Config().serialNumberAddress = kConfig + kSerial;
    PutConfig(f, kBuildDate, SimSecondsSince2000(now - 420 * kDay), 4);
    PutConfig(f, kControlFlags, 0x1000, 2);  // LED on
    PutConfig(f, kStartDelay, NegatedSpan32(60), 4);
    PutConfig(f, kSamplePeriod, NegatedSpan16(60), 2);
    const std::uint8_t mask = identity.sensorConfiguration == 1 ? 3 : identity.sensorConfiguration == 2 ? 5 : 1;
    PutConfig(f, kLoggingMode, mask, 1);
    const auto capacity = std::uint32_t(std::lround(identity.batteryAH * kBatteryScale));
    PutConfig(f, kBatteryType, identity.batteryType, 1);
    PutConfig(f, kBatteryCapacity, capacity, 2);
    PutConfig(f, kBatteryRemaining, capacity * std::uint32_t(std::clamp(identity.batteryPercent, 0, 100)) / 100, 2);
    PutConfig(f, kMemorySize, identity.memorySize - 1, 3);
    PutConfig(f, kSensorConfiguration, identity.sensorConfiguration, 1);
    for (int k = 1; k <= 3; ++k)
        WriteChannel(f, k, identity.sensors[std::size_t(k)]);
    PutConfig(f, kTSN, identity.tsn, 4);
    PutConfig(f, kRefurbish, identity.refurbishCount, 1);
    PutConfig(f, kCaseID, identity.caseID, 1);
    const char owner[] = "Sim";
    std::copy(owner, owner + 3, Code(f).begin() + std::ptrdiff_t(kConfig + kOwner));
    ProgramRecalibration(f, identity, now);
    auto ram = RAM(f);
    ram[kScratchLength] = std::uint8_t(2 * std::popcount(mask) + 1);
    ram[kLastPage] = std::uint8_t(identity.memorySize / 256 - 1);
    ram[kSafeRange] = 1;
    ram[kSafeRange + 1] = 1;
    SetReadings(f, mask, 21.5, 48.0);
    f.StorageInfo() = {};
    InstallLiveTrip(f, identity.countPhaseMs);
}

TSimRecorded OrvoSimRecordTrip(TPacketSimFirmware& f, const TSimTrip& trip) {
    TSimRecorded recorded = RecordTripMemory(f, trip);
    PutConfig(f, kTotalTrips, Config(f, kTotalTrips, 4) + 1, 4);
    PutConfig(f, kEarlierSamples, 1000, 4);
    return recorded;
}

void OrvoSimProtect(TPacketSimFirmware& f, const QString& phrase) {
    const TSimDigest digest = SimPassPhraseDigest(phrase);
    std::copy(digest.begin(), digest.begin() + 16, Code(f).begin() + kOrvoSimAddressB);
}

void OrvoSimModeCommand(TPacketSimFirmware& f, std::uint8_t command, const std::vector<std::uint8_t>& payload) {
    auto ram = RAM(f);
    const std::uint8_t mode = f.Mode();
    if (command == TPacketSimFirmware::kStart && mode == 0) {
        // A new trip: the earlier one is counted and forgotten.
        for (std::size_t i = 0; i < payload.size() && i < 6; ++i)
            Code(f)[kConfig + kStartTime + i] = payload[i];
        PutConfig(f, kEarlierSamples, Config(f, kEarlierSamples, 4) + Config(f, kSamplesWritten, 3), 4);
        PutConfig(f, kTotalTrips, Config(f, kTotalTrips, 4) + 1, 4);
        PutConfig(f, kSamplesWritten, 0, 3);
        PutConfig(f, kStateFlags, 0, 1);
        PutLE(ram, kSamplesLogged, 0, 3);
        PutLE(ram, kSinceStart, 0, 4);
        PutLE(ram, kLastSample, 0, 4);
        const std::uint32_t delay = Config(f, kStartDelay, 4);
        PutLE(ram, kCountdown, delay, 4);
        f.StorageInfo() = {};
        f.SetMode(delay != 0 ? 1 : 2);
    } else if (command == TPacketSimFirmware::kStop && (mode == 1 || mode == 2)) {
        f.SetMode(3);
    } else if (command == TPacketSimFirmware::kReuse) {
        f.SetMode(0);
    }
}

}  // namespace kvw::sim
