// The Jov sample decoder over any image and kernel fields: every byte of the span is one sample,
// a marker or half a pair, so the counts add up; both channels of a pair mode stay in step;
// markers are in sample order within the samples; no value comes out undefined.
//
// Input: memory size (2 bytes), write pointer (2), flags (1: bit 0 full, bits 1..2 logging mode),
// first temperature count (2), first humidity count (2), sensor (1), humidity kind (1), then the
// image from address 0 (made up to the configuration block when shorter).

#include "FuzzSupport.h"

#include "loggercomms/jov/KV6Jov1Jov3SampleDecoding.h"

#include <cmath>
#include <vector>

using namespace kvw;

namespace {

constexpr std::size_t kFieldBytes = 11;
constexpr std::size_t kConfigurationBlock = 256;

int Word(const std::uint8_t* data, std::size_t at)
{
    return data[at] | (data[at + 1] << 8);
}

void ExpectDefined(const TDynamicArrayOfDouble& values, const char* channel)
{
    for (const double value : values)
        KVW_FUZZ_EXPECT(std::isfinite(value), QStringLiteral("%1 value %2").arg(QLatin1String(channel)).arg(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kFieldBytes)
        return 0;
    std::vector<std::uint8_t> image(data + kFieldBytes, data + size);
    if (image.size() < kConfigurationBlock)
        image.resize(kConfigurationBlock, 0xFF);
    TJovSampleDecodeInput input;
    input.memory = image;
    input.memorySize = Word(data, 0);
    input.writePointer = Word(data, 2);
    input.full = (data[4] & 1) != 0;
    input.loggingMode = (data[4] >> 1) & 3;
    input.firstTemperatureCount = static_cast<std::int16_t>(Word(data, 5));
    input.firstHumidityCount = static_cast<std::uint16_t>(Word(data, 7));
    input.temperatureSensor = data[9];
    input.humidityKind = data[10];

    const TJovSampleDecodeResult result = DecodeJovSampleMemory(input);
    if (result.code != KV6Result::OK)
        return 0;
    const TJovSampleSpan span = JovSampleSpan(input.memorySize, input.writePointer, input.full, image.size());
    std::int64_t markers = 0;
    std::int32_t previous = -1;
    for (const TMarkerEntry& marker : result.markers) {
        markers += marker.NumberOfMarkers;
        KVW_FUZZ_EXPECT(marker.SampleNumber > previous, QStringLiteral("markers out of sample order"));
        previous = marker.SampleNumber;
    }
    const std::size_t temperatures = result.temperature.size();
    const std::size_t humidities = result.humidity.size();
    const std::size_t samples = std::max(temperatures, humidities);
    KVW_FUZZ_EXPECT(previous <= std::int64_t(samples), QStringLiteral("a marker after the last sample"));
    switch (input.loggingMode) {
    case 2:
        KVW_FUZZ_EXPECT(temperatures == 0, QStringLiteral("temperatures in humidity mode"));
        KVW_FUZZ_EXPECT(std::int64_t(humidities) + markers == span.count + 1,
                        QStringLiteral("%1 humidities and %2 markers from %3 bytes").arg(humidities).arg(markers).arg(span.count));
        break;
    case 3:
        KVW_FUZZ_EXPECT(temperatures == humidities,
                        QStringLiteral("%1 temperatures but %2 humidities in pairs").arg(temperatures).arg(humidities));
        KVW_FUZZ_EXPECT(std::int64_t(temperatures) + markers == span.count / 2 + 1,
                        QStringLiteral("%1 pairs and %2 markers from %3 bytes").arg(temperatures).arg(markers).arg(span.count));
        break;
    default:
        KVW_FUZZ_EXPECT(humidities == 0, QStringLiteral("humidities in temperature mode"));
        KVW_FUZZ_EXPECT(std::int64_t(temperatures) + markers == span.count + 1,
                        QStringLiteral("%1 temperatures and %2 markers from %3 bytes").arg(temperatures).arg(markers).arg(span.count));
        break;
    }
    ExpectDefined(result.temperature, "temperature");
    ExpectDefined(result.humidity, "humidity");
    return 0;
}
