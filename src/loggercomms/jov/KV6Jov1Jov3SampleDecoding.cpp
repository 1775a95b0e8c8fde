/*
 * Turns the raw bytes of a sample memory into temperature and humidity values, markers and
 * saturation flags. JovSampleSpan first settles which bytes to walk; DecodeJovSampleMemory then
 * walks them, wrapping at the end, and adds each difference to a running count. TDecoder clamps
 * its own copy of a count, converts it to a value, corrects it and appends it to the result. The
 * first counts come from the input, not from the memory, so a decoded channel holds one sample
 * more than the differences applied to it.
 */
#include "loggercomms/jov/KV6Jov1Jov3SampleDecoding.h"

#include "loggercomms/jov/SENSLIB2.h"
#include "loggercomms/jov/logtable.h"

#include <algorithm>

namespace kvw {

namespace {

constexpr int kSampleMemoryStart = 256;
constexpr int kTemperatureCountLimit = 5000;
constexpr int kHumidityCountLimit = 3200;
constexpr std::uint32_t kRunForInternalError = 2;

// These values index runCounters, so their order must match the one given at that array's
// declaration.
enum TRun
{
    TemperatureLow = 0,
    TemperatureHigh = 1,
    HumidityHigh = 2,
    HumidityLow = 3
};

class TDecoder
{
public:
    TDecoder(const TJovSampleDecodeInput& input, TJovSampleDecodeResult& result) : in_(input), out_(result) {}

    // The count is a copy: clamping it here leaves the caller's running count alone, so later
    // differences still add to the unclamped value.
    void Temperature(int count)
    {
        auto& flags = out_.saturation[0];
        auto& runs = out_.runCounters;
        // The run counters are named by the count, the flags by the temperature, so a high count
        // raises TemperatureHigh but sets minimum.
        if (count >= kTemperatureCountLimit) {
            // A high count is a high resistance: the cold end of the thermistor.
            runs[TemperatureLow] = 0;
            count = kTemperatureCountLimit - 1;
            flags.minimum = true;
            // The second saturated sample in a row at the same end raises internalError, which
            // then stays set. Counts 4990, 5003, 5010 leave the run at 0, 1, 2, so the third sets
            // it.
            if (++runs[TemperatureHigh] >= kRunForInternalError)
                flags.internalError = true;
        } else if (count <= -kTemperatureCountLimit) {
            runs[TemperatureHigh] = 0;
            count = -(kTemperatureCountLimit - 1);
            flags.maximum = true;
            if (++runs[TemperatureLow] >= kRunForInternalError)
                flags.internalError = true;
        } else {
            runs[TemperatureLow] = runs[TemperatureHigh] = 0;
        }
        const double degrees = JovCountToTemperature(in_.temperatureSensor, count);
        out_.temperature.push_back(in_.correctTemperature ? in_.correctTemperature(degrees) : degrees);
    }

    void Humidity(int count)
    {
        auto& flags = out_.saturation[1];
        auto& runs = out_.runCounters;
        if (count >= kHumidityCountLimit) {
            runs[HumidityLow] = 0;
            // Unlike temperature, the limit itself is a legal count here, and a high count means a
            // high humidity.
            count = kHumidityCountLimit;
            flags.maximum = true;
            if (++runs[HumidityHigh] >= kRunForInternalError)
                flags.internalError = true;
        } else if (count <= 0) {
            runs[HumidityHigh] = 0;
            count = 0;
            flags.minimum = true;
            if (++runs[HumidityLow] >= kRunForInternalError)
                flags.internalError = true;
        } else {
            runs[HumidityHigh] = runs[HumidityLow] = 0;
        }
        const double percent = JovSensorCountToValue(in_.humidityKind, count);
        out_.humidity.push_back(in_.correctHumidity ? in_.correctHumidity(percent) : percent);
    }

    // The number is the index of the next sample to be appended. As the first sample precedes the
    // memory walk, the earliest marker gets 1.
    void Marker(std::size_t samplesSoFar)
    {
        AddJovMarker(out_.markers, static_cast<std::int32_t>(samplesSoFar));
    }

private:
    const TJovSampleDecodeInput& in_;
    TJovSampleDecodeResult& out_;
};

} // namespace

TJovSampleSpan JovSampleSpan(int memorySize, int writePointer, bool full, std::size_t imageSize)
{
    TJovSampleSpan span;
    // A logger or a file may claim more memory than the image holds.
    span.size = std::clamp(memorySize, kSampleMemoryStart, static_cast<int>(imageSize));
    const int capacity = span.size - kSampleMemoryStart;
    // A full memory begins with its oldest byte, the one due to be overwritten next. With size
    // 1024 and pointer 300 the walk covers 768 bytes, from 300 to 1023 and then from 256 to 299.
    if (full) {
        if (capacity > 0 && (writePointer < kSampleMemoryStart || writePointer >= span.size)) {
            span.code = KV6Result::BadData;
            return span;
        }
        span.start = capacity > 0 ? writePointer : kSampleMemoryStart;
        span.count = capacity;
    } else {
        // The start stays at 256. Pointer 300 gives 44 bytes, a pointer below 256 gives none, and
        // one past the end is cut to the capacity.
        span.count = std::clamp(writePointer - kSampleMemoryStart, 0, capacity);
    }
    return span;
}

TJovSampleDecodeResult DecodeJovSampleMemory(const TJovSampleDecodeInput& input)
{
    TJovSampleDecodeResult result;
    const TJovSampleSpan span =
        JovSampleSpan(input.memorySize, input.writePointer, input.full, input.memory.size());
    if (span.code != KV6Result::OK) {
        result.code = span.code;
        return result;
    }
    // Each byte position wraps on its own, so a pair that straddles the end stays inside.
    int position = span.start;
    auto next = [&]() {
        const std::uint8_t value = input.memory[static_cast<std::size_t>(position)];
        if (++position >= span.size)
            position = kSampleMemoryStart;
        return value;
    };
    TDecoder decoder(input, result);
    int temperature = input.firstTemperatureCount;
    int humidity = input.firstHumidityCount;
    switch (input.loggingMode) {
    case 2:
        decoder.Humidity(humidity);
        for (int k = 0; k < span.count; ++k) {
            const std::uint8_t b = next();
            if (b == kJovMarkerByte) {
                decoder.Marker(result.humidity.size());
                continue;
            }
            humidity += JovDifferenceOfByte(b);
            decoder.Humidity(humidity);
        }
        break;
    case 3:
        decoder.Temperature(temperature);
        decoder.Humidity(humidity);
        for (int k = 0; k < span.count / 2; ++k) {
            // Both bytes are taken before the marker test, so a marker uses up a whole pair and
            // the channels stay in step.
            const std::uint8_t first = next();
            const std::uint8_t second = next();
            if (first == kJovMarkerByte) {
                decoder.Marker(result.temperature.size());
                continue;
            }
            temperature += JovDifferenceOfByte(first);
            humidity += JovDifferenceOfByte(second);
            decoder.Temperature(temperature);
            decoder.Humidity(humidity);
        }
        break;
    // Mode 1 and every value other than 2 and 3 are decoded as temperature alone.
    default:
        decoder.Temperature(temperature);
        for (int k = 0; k < span.count; ++k) {
            const std::uint8_t b = next();
            if (b == kJovMarkerByte) {
                decoder.Marker(result.temperature.size());
                continue;
            }
            temperature += JovDifferenceOfByte(b);
            decoder.Temperature(temperature);
        }
        break;
    }
    return result;
}

// Only the last entry is compared, so markers must be added in sample order. Two markers at sample
// 5 give one entry {5, 2}.
void AddJovMarker(TMarkerList& markers, std::int32_t sampleNumber)
{
    if (!markers.empty() && markers.back().SampleNumber == sampleNumber) {
        ++markers.back().NumberOfMarkers;
        return;
    }
    markers.push_back({sampleNumber, 1});
}

} // namespace kvw
