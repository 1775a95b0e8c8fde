#include "JovSimLoggerModel.h"

#include "JovSimFirmware.h"
#include "SimEncodings.h"
#include "SimLiveTrip.h"
#include "SimPassPhrase.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace kvw::sim {

namespace {

constexpr int kSampleStart = 256;
constexpr std::uint8_t kMarker = 0x80;
constexpr double kKelvin = 273.15;

// The thermistor as the factory characterised it: resistance at a few temperatures; between
// them ln(R) is linear in 1/T.
struct TAnchor
{
    double degrees;
    double ohms;
};
constexpr std::array<TAnchor, 6> kAT203 = {
    {{-75, 8220000}, {-40, 642000}, {0, 64880}, {25, 20000}, {100, 1315}, {135, 501.6}}};

double Ohms(double degrees)
{
    degrees = std::clamp(degrees, kAT203.front().degrees, kAT203.back().degrees);
    std::size_t i = 0;
    while (i + 2 < kAT203.size() && degrees > kAT203[i + 1].degrees)
        ++i;
    const TAnchor a = kAT203[i], b = kAT203[i + 1];
    const double ka = 1 / (a.degrees + kKelvin), kb = 1 / (b.degrees + kKelvin), k = 1 / (degrees + kKelvin);
    return std::exp(std::log(a.ohms) + (std::log(b.ohms) - std::log(a.ohms)) * (k - ka) / (kb - ka));
}

double Degrees(double ohms)
{
    ohms = std::clamp(ohms, kAT203.back().ohms, kAT203.front().ohms);
    std::size_t i = 0;
    while (i + 2 < kAT203.size() && ohms < kAT203[i + 1].ohms)
        ++i;
    const TAnchor a = kAT203[i], b = kAT203[i + 1];
    const double ka = 1 / (a.degrees + kKelvin), kb = 1 / (b.degrees + kKelvin);
    const double k =
        ka + (std::log(ohms) - std::log(a.ohms)) * (kb - ka) / (std::log(b.ohms) - std::log(a.ohms));
    return 1 / k - kKelvin;
}

void Put16(std::span<std::uint8_t> memory, std::size_t at, std::uint16_t value) { PutLE(memory, at, value, 2); }
void Put32(std::span<std::uint8_t> memory, std::size_t at, std::uint32_t value) { PutLE(memory, at, value, 4); }
std::uint32_t Get32(std::span<const std::uint8_t> memory, std::size_t at) { return GetLE(memory, at, 4); }

// Status flags the logger raises while sampling (internal 94).
constexpr std::uint8_t kFullFlag = 0x01, kLowerTFlag = 0x02, kUpperTFlag = 0x04, kLowerHFlag = 0x40,
                       kUpperHFlag = 0x80;

// The limit flags of a trip: the logger compares every sample it measures, kept or overwritten
// later, with its programmed limits, and a flag once raised stays up until the logger is re-used.
// The temperature limits are those of internal 90/92 (signed hundredths, written by the program
// together with the bridge counts at 86/88 the logger compares), the humidity limits half units
// at 122/123.
std::uint8_t LimitFlags(std::span<const std::uint8_t> internal, const TJovSimTrip& trip, std::uint8_t version)
{
    std::uint8_t flags = 0;
    if (trip.loggingMode != 2) {
        const double lower = std::int16_t(GetLE(internal, 90, 2)) / 100.0;
        const double upper = std::int16_t(GetLE(internal, 92, 2)) / 100.0;
        for (double value : trip.temperatures) {
            const double measured = JovSimCountToTemperature(JovSimTemperatureToCount(value));
            flags |= (measured < lower ? kLowerTFlag : 0) | (measured > upper ? kUpperTFlag : 0);
        }
    }
    if (trip.loggingMode != 1) {
        const double lower = internal[122] / 2.0;
        const double upper = internal[123] / 2.0;
        for (double value : trip.humidities) {
            const double measured = JovSimCountToHumidity(JovSimHumidityToCount(value, version), version);
            flags |= (measured < lower ? kLowerHFlag : 0) | (measured > upper ? kUpperHFlag : 0);
        }
    }
    return flags;
}

// The step nearest to the wanted change; the logger then carries on from what it stored.
std::uint8_t EncodeStep(int wanted, int& current)
{
    const auto table = JovSimDifferenceTable();
    const int magnitude = std::abs(wanted - current);
    std::size_t best = 0;
    for (std::size_t i = 1; i < table.size(); ++i)
        if (std::abs(table[i] - magnitude) < std::abs(table[best] - magnitude))
            best = i;
    if (best == 0)
        return 0x00;
    if (wanted >= current) {
        current += table[best];
        return std::uint8_t(best);
    }
    current -= table[best];
    return std::uint8_t(0x80 + best);
}

int StepOf(std::uint8_t b)
{
    const auto table = JovSimDifferenceTable();
    return b < kMarker ? table[b] : -int(table[b - kMarker]);
}

struct TStream
{
    std::vector<std::uint8_t> bytes;
    int firstTemperature = 0;
    int firstHumidity = 0;
};

TStream EncodeTrip(const TJovSimTrip& trip, std::uint8_t version)
{
    TStream stream;
    const bool pairs = trip.loggingMode == 3;
    const bool humidityOnly = trip.loggingMode == 2;
    const std::size_t n = humidityOnly ? trip.humidities.size() : trip.temperatures.size();
    int t = n ? JovSimTemperatureToCount(humidityOnly ? 25.0 : trip.temperatures[0]) : 0;
    int h = (pairs || humidityOnly) && n ? JovSimHumidityToCount(trip.humidities[0], version) : 0;
    stream.firstTemperature = t;
    stream.firstHumidity = h;
    for (std::size_t k = 1; k < n; ++k) {
        const int marks = int(std::count(trip.markersBefore.begin(), trip.markersBefore.end(), int(k)));
        for (int m = 0; m < marks; ++m) {
            stream.bytes.push_back(kMarker);
            if (pairs)
                stream.bytes.push_back(kMarker);
        }
        if (!humidityOnly)
            stream.bytes.push_back(EncodeStep(JovSimTemperatureToCount(trip.temperatures[k]), t));
        if (pairs || humidityOnly)
            stream.bytes.push_back(EncodeStep(JovSimHumidityToCount(trip.humidities[k], version), h));
    }
    return stream;
}

// What the stream stands for, read the way the logger wrote it.
TJovSimRecorded Replay(const TStream& stream, std::size_t from, int mode, std::uint8_t version,
                       int firstTemperature, int firstHumidity)
{
    TJovSimRecorded recorded;
    int t = firstTemperature, h = firstHumidity;
    auto sample = [&] {
        if (mode != 2)
            recorded.temperatures.push_back(JovSimCountToTemperature(t));
        if (mode != 1)
            recorded.humidities.push_back(JovSimCountToHumidity(h, version));
    };
    auto mark = [&] {
        const int before = int(mode == 2 ? recorded.humidities.size() : recorded.temperatures.size());
        if (!recorded.markers.empty() && recorded.markers.back().first == before)
            ++recorded.markers.back().second;
        else
            recorded.markers.emplace_back(before, 1);
    };
    sample();
    const std::size_t step = mode == 3 ? 2 : 1;
    for (std::size_t i = from; i + step <= stream.bytes.size(); i += step) {
        const std::uint8_t first = stream.bytes[i];
        if (first == kMarker) {
            mark();
            continue;
        }
        if (mode == 1)
            t += StepOf(first);
        else if (mode == 2)
            h += StepOf(first);
        else {
            t += StepOf(first);
            h += StepOf(stream.bytes[i + 1]);
        }
        sample();
    }
    return recorded;
}

} // namespace

std::span<const std::uint16_t, 128> JovSimDifferenceTable()
{
    static const std::array<std::uint16_t, 128> table = [] {
        std::array<std::uint16_t, 128> t{};
        const double ratio = std::pow(125.0, 1.0 / 127.0);
        for (std::size_t i = 1; i < t.size(); ++i) {
            const double next = std::nearbyint(t[i - 1] * ratio); // halves to even
            t[i] = next > t[i - 1] ? std::uint16_t(next) : std::uint16_t(t[i - 1] + 1);
        }
        return t;
    }();
    return table;
}

std::int16_t JovSimTemperatureToCount(double degrees)
{
    const double a = (Ohms(degrees) + 145.0) / 20145.0;
    return std::int16_t(std::clamp(std::nearbyint((a - 1) * 5000 / (a + 1)), -4999.0, 4999.0));
}

double JovSimCountToTemperature(int count)
{
    count = std::clamp(count, -4999, 4999);
    return Degrees(double(count + 5000) / double(5000 - count) * 20145.0 - 145.0);
}

std::uint16_t JovSimHumidityToCount(double percent, std::uint8_t version)
{
    const double count = version > 212 ? percent * 32 : ((percent + 0.66) / 0.984 + 13.285) * 32;
    return std::uint16_t(std::clamp(std::nearbyint(count), 1.0, 3199.0));
}

double JovSimCountToHumidity(int count, std::uint8_t version)
{
    count = std::clamp(count, 0, 3200);
    return version > 212 ? count / 32.0 : (count / 32.0 - 13.285) * 0.984 - 0.66;
}

void JovSimProgramIdentity(TJovSimFirmware& firmware, const TJovSimIdentity& identity)
{
    auto& internal = firmware.Internal();
    auto& external = firmware.External();
    std::fill(internal.begin(), internal.end(), 0);
    std::fill(external.begin(), external.end(), 0);
    internal[32] = identity.variant;
    internal[34] = 32;
    Put16(internal, 35, 30);                       // one minute of start delay
    Put16(internal, 38, 30);                       // one sample a minute
    Put32(internal, 40, NegatedBytes(10 * 43200)); // activated ten days ago
    for (std::size_t at = 66; at < 86; at += 4)
        Put32(internal, at, 0x80008000u); // no calibration points
    internal[126] = identity.sensorConfiguration == 1 ? 3 : 0;
    Put32(external, 0, identity.serialNumber);
    std::fill(external.begin() + 8, external.begin() + 208, ' ');
    const char owner[] = "Sim";
    std::copy(owner, owner + 3, external.begin() + 208);
    external[216] = 0x20;
    std::fill(external.begin() + 225, external.begin() + 233, 0x20); // no dates, periods or saved delay
    external[234] = '0';
    external[235] = 0x20;
    const char tsn[] = "TSN 00012345";
    std::copy(tsn, tsn + 12, external.begin() + 236);
    external[248] = identity.sensorConfiguration;
    external[249] = identity.temperatureSensor;
    external[251] = identity.grade;
    external[252] = identity.humiditySensor;
    firmware.Config().version = identity.version;
}

TJovSimRecorded JovSimRecordTrip(TJovSimFirmware& firmware, const TJovSimTrip& trip)
{
    auto& internal = firmware.Internal();
    auto& external = firmware.External();
    const std::uint8_t version = firmware.Config().version;
    const TStream stream = EncodeTrip(trip, version);
    const std::size_t size = std::min<std::size_t>(std::size_t(trip.memoryPages) * 256, external.size());
    const std::size_t capacity = size - kSampleStart;

    std::size_t kept = 0; // first byte of the stream still in memory
    std::size_t pointer = kSampleStart;
    bool full = false;
    if (stream.bytes.size() <= capacity) {
        std::copy(stream.bytes.begin(), stream.bytes.end(), external.begin() + kSampleStart);
        pointer = kSampleStart + stream.bytes.size();
    } else if (trip.loopOverwrite) {
        full = true;
        kept = stream.bytes.size() - capacity;
        for (std::size_t i = 0; i < stream.bytes.size(); ++i) {
            external[pointer] = stream.bytes[i];
            if (++pointer == size)
                pointer = kSampleStart;
        }
    } else {
        full = true; // the logger stopped filling when the memory ran out
        std::copy(stream.bytes.begin(), stream.bytes.begin() + std::ptrdiff_t(capacity),
                  external.begin() + kSampleStart);
    }
    // The start counts are those of the oldest sample still held.
    int firstT = stream.firstTemperature, firstH = stream.firstHumidity;
    for (std::size_t i = 0; i < kept; i += trip.loggingMode == 3 ? 2 : 1) {
        if (stream.bytes[i] == kMarker)
            continue;
        if (trip.loggingMode == 2)
            firstH += StepOf(stream.bytes[i]);
        else
            firstT += StepOf(stream.bytes[i]);
        if (trip.loggingMode == 3)
            firstH += StepOf(stream.bytes[i + 1]);
    }
    TStream held = stream;
    if (!trip.loopOverwrite && full)
        held.bytes.resize(capacity);
    TJovSimRecorded recorded = Replay(held, kept, trip.loggingMode, version, firstT, firstH);
    recorded.full = full;
    recorded.writePointer = int(pointer);

    const std::size_t samples = std::max(trip.temperatures.size(), trip.humidities.size());
    const std::uint32_t activation = NegatedBytes(Get32(internal, 40));
    const std::uint32_t start = trip.startUnits ? *trip.startUnits
                                : activation > samples * trip.periodUnits
                                    ? activation - std::uint32_t(samples * trip.periodUnits) - 30
                                    : 0;
    internal[33] = std::uint8_t(trip.loggerMode);
    internal[34] = std::uint8_t(trip.memoryPages);
    Put16(internal, 35, std::uint16_t(pointer));
    internal[37] = std::uint8_t(internal[37] + 1);
    Put16(internal, 38, std::uint16_t(trip.periodUnits));
    Put32(internal, 44, NegatedBytes(start));
    Put32(internal, 96, NegatedBytes(start + std::uint32_t((samples ? samples - 1 : 0) * trip.periodUnits)));
    Put32(internal, 48, NegatedBytes(std::uint32_t(samples)));
    internal[94] = std::uint8_t((full ? kFullFlag : 0) | LimitFlags(internal, trip, version));
    // Recording changes none of the switches the program wrote, only the loop bit the trip ran with.
    internal[95] = std::uint8_t((internal[95] & ~0x01) | (trip.loopOverwrite ? 0x01 : 0x00));
    Put16(internal, 100, std::uint16_t(std::int16_t(firstT)));
    Put16(internal, 114, std::uint16_t(firstH));
    internal[126] = std::uint8_t((internal[126] & ~0x03) | (trip.loggingMode == 1 ? 0 : trip.loggingMode));
    return recorded;
}

void JovSimLoggerCommand(TJovSimFirmware& firmware, std::uint8_t command)
{
    auto& internal = firmware.Internal();
    const TJovSimAmbient& ambient = firmware.Ambient();
    switch (command) {
    case 0x07: // temperature conversion: reference and measurement
        Put16(internal, 54, ambient.conversionReference);
        Put16(internal, 56,
              std::uint16_t(ambient.conversionReference + JovSimTemperatureToCount(ambient.temperature)));
        break;
    case 0x0E:
        Put16(internal, 56, JovSimHumidityToCount(ambient.humidity, firmware.Config().version));
        break;
    case 0x08: // start: into the start delay when one is set, else straight to logging
        if (internal[33] == 0) {
            const bool delayed = (internal[95] & 0x08) != 0 || (internal[35] | internal[36]) != 0;
            internal[33] = delayed ? 1 : 2;
            internal[37] = std::uint8_t(internal[37] + 1);
        }
        break;
    case 0x09:
        if (internal[33] == 1 || internal[33] == 2)
            internal[33] = 3;
        break;
    case 0x0A: // re-use: the trip, its period and its delay are forgotten
        internal[33] = 0;
        Put16(internal, 35, 0);
        Put16(internal, 38, 0);
        internal[94] = 0;
        std::copy(internal.begin() + 40, internal.begin() + 44, internal.begin() + 44);
        std::copy(internal.begin() + 40, internal.begin() + 44, internal.begin() + 96);
        break;
    default:
        break;
    }
}

namespace {

// The span since activation, in two-second units at internal 40.
constexpr TSimRunningCounter kSinceActivation{.at = 40, .msPerUnit = 2000};

struct TJovLive {
    TSimRunningCounter clock = kSinceActivation;
    TSimLiveTrip trip;
    std::uint8_t lastMode = 0;
    std::uint16_t countdownUnits = 0;  // what the logger last left in its countdown word
    std::optional<std::uint32_t> unitsSeen;  // the count when the logger last heard a byte
};

std::uint16_t Word(std::span<const std::uint8_t> internal, std::size_t at)
{
    return std::uint16_t(internal[at] | (internal[at + 1] << 8));
}

// Set to start at a date and time, a Ready logger starts by itself as its count passes that date,
// with no start command; its first sample falls at that count. A date already past when the switch
// was set (the last trip's, kept over a re-use) never comes round again.
void StartAtTheDate(TJovSimFirmware& firmware, TJovLive& live, std::int64_t nowMs)
{
    auto& internal = firmware.Internal();
    const std::uint32_t now = live.clock.UnitsAt(nowMs);
    const std::optional<std::uint32_t> before = std::exchange(live.unitsSeen, now);
    if (!before || internal[33] != 0 || (internal[95] & 0x08) == 0)
        return;
    const std::uint32_t at = NegatedBytes(Get32(internal, 62));
    if (at <= *before || at > now)
        return;
    internal[33] = 2;
    internal[37] = std::uint8_t(internal[37] + 1);
    live.trip.Start(live.clock.MsAt(at), 0, 2 * std::int64_t(Word(internal, 38)));
    firmware.RecordStart(live.clock.MsAt(at), 0);
    live.lastMode = 2;
}

void JovLiveTick(TJovSimFirmware& firmware, TJovLive& live, std::int64_t nowMs)
{
    auto& internal = firmware.Internal();
    live.clock.Tick(internal, nowMs);
    StartAtTheDate(firmware, live, nowMs);
    const std::uint8_t mode = internal[33];
    const std::uint16_t countdown = Word(internal, 35);
    // A start, or a countdown the computer rewrote during the start delay: the delay runs from now.
    const bool rewritten = mode == 1 && live.trip.Started() && countdown != live.countdownUnits;
    if ((live.lastMode == 0 && (mode == 1 || mode == 2)) || rewritten) {
        std::int64_t delaySeconds = 2 * std::int64_t(countdown);
        if ((internal[95] & 0x08) != 0) {
            // Set to start at a date and time: the first sample falls at that span since activation.
            const std::int64_t at = 2 * std::int64_t(NegatedBytes(Get32(internal, 62)));
            delaySeconds = std::max<std::int64_t>(0, at - 2 * std::int64_t(live.clock.UnitsAt(nowMs)));
        }
        live.trip.Start(nowMs, delaySeconds, 2 * std::int64_t(Word(internal, 38)));
        firmware.RecordStart(nowMs, delaySeconds);
        live.countdownUnits = countdown;
    }
    live.lastMode = mode;
    if (mode != 1 && mode != 2) {
        live.trip.Forget();
        return;
    }
    if (!live.trip.Started())
        return;  // a trip recorded before the simulator ran keeps its memory as it is
    const std::int64_t firstSampleMs = live.trip.startedMs + 1000 * live.trip.delaySeconds;
    if (!live.trip.DelayOver(nowMs)) {
        // The countdown word holds the delay still to run, in 2-second units rounded up.
        live.countdownUnits = std::uint16_t((firstSampleMs - nowMs + 1999) / 2000);
        Put16(internal, 35, live.countdownUnits);
        return;
    }
    internal[33] = live.lastMode = 2;
    const int due = live.trip.SamplesDue(nowMs);
    if (due <= live.trip.recorded)
        return;
    const bool pairs = (internal[126] & 0x03) == 3;
    const TSimTrip wave = SimWaveTrip(due, pairs, Get32(firmware.External(), 0));
    TJovSimTrip trip;
    trip.loggingMode = pairs ? 3 : 1;
    trip.temperatures = wave.temperatures;
    trip.humidities = wave.humidities;
    trip.memoryPages = internal[34];
    trip.loopOverwrite = (internal[95] & 0x01) != 0;
    trip.periodUnits = int(live.trip.periodSeconds / 2);
    trip.startUnits = live.clock.UnitsAt(firstSampleMs);
    const std::uint8_t trips = internal[37]; // counted by the start already
    JovSimRecordTrip(firmware, trip);
    internal[37] = trips;
    live.trip.recorded = due;
}

} // namespace

void JovSimInstallLiveTrip(TJovSimFirmware& firmware, std::int64_t countPhaseMs)
{
    auto live = std::make_shared<TJovLive>();
    live->clock.phaseMs = countPhaseMs;
    live->lastMode = firmware.Internal()[33];
    firmware.SetTimeHook([live](TJovSimFirmware& f, std::int64_t nowMs) { JovLiveTick(f, *live, nowMs); });
}

void JovSimInstallRunningClock(TJovSimFirmware& firmware)
{
    auto clock = std::make_shared<TSimRunningCounter>(kSinceActivation);
    firmware.SetTimeHook([clock](TJovSimFirmware& f, std::int64_t nowMs) { clock->Tick(f.Internal(), nowMs); });
}

void JovSimSetCondition(TJovSimFirmware& firmware, const QString& passPhrase, int batteryPercent, TSimRecal recal)
{
    auto& internal = firmware.Internal();
    auto& external = firmware.External();
    const TSimDigest digest = SimPassPhraseDigest(passPhrase);
    std::copy(digest.begin(), digest.begin() + 4, external.begin() + 4);

    // The battery by the logger's own estimate: lifetime samples use it up (new model, variant 1).
    const std::uint8_t version = firmware.Config().version;
    constexpr double kCapacity = 0.55; // CR2450
    external[250] = 2;
    const double a = version < 214 ? 8.7962963e-8 : 3.7037037e-8;
    const double b = version < 214 ? 4.8225309e-8 : 6.0281636e-9;
    const double perSample = 0.001 * a + (3.0 - 1.6) * 0.5 / 470 * b + 0.002 * 1.5046296e-5;
    const double used = kCapacity / 24 * (1 - std::clamp(batteryPercent, 0, 100) / 100.0);
    const std::uint32_t lifetime = NegatedBytes(Get32(internal, 48));
    Put32(internal, 48, NegatedBytes(std::max(lifetime, std::uint32_t(used / perSample))));

    const std::int64_t now = SimNowSecondsSince1970();
    std::int64_t manufactured = now - 100 * 86400;
    std::int64_t expiry = 0;
    switch (recal) {
    case TSimRecal::Grace: manufactured = now - 10 * 86400; break;
    case TSimRecal::OK: expiry = now + 200 * 86400; break;
    case TSimRecal::Warning: expiry = now + 10 * 86400; break;
    case TSimRecal::Expired: expiry = now - 5 * 86400; break;
    case TSimRecal::Disabled: break;
    }
    PutLE(external, 222, expiry == 0 ? 0x202020 : SimMinutesSince2010(expiry), 3);
    PutLE(external, 225, SimMinutesSince2010(manufactured), 3);
    external[228] = 30;                                                 // days of grace
    Put16(external, 229, recal == TSimRecal::Disabled ? 0 : 365);       // days between recalibrations
}

} // namespace kvw::sim
