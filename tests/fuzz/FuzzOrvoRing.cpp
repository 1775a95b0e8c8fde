// The Orvo ring decoder over any ring and settings: a good decode stores every sample in all the
// logged channels alike and nothing in the others; markers are in order within the samples; a
// failure comes with its text.
//
// Input: last position (2 bytes, below the image size), logging mode (1), sensor configuration
// (1), flags (1: bit 0 overwritten), then the ring from position 0 (0 past the input's end).

#include "FuzzSupport.h"

#include "loggercomms/orvo/KV6OrvoSampleMemory.h"

#include <cmath>
#include <vector>

using namespace kvw;

namespace {

constexpr std::size_t kFieldBytes = 5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kFieldBytes)
        return 0;
    TOrvoDecodeSettings settings;
    settings.lastPosition = (data[0] | (data[1] << 8)) % kOrvoRingImageSize;
    settings.loggingMode = data[2];
    settings.sensorConfiguration = data[3];
    for (int channel = 1; channel <= kOrvoPhysicalChannels; ++channel) {
        settings.channels[std::size_t(channel)].minSaturation = 100;
        settings.channels[std::size_t(channel)].maxSaturation = 60000;
    }
    const bool overwritten = (data[4] & 1) != 0;
    const std::vector<std::uint8_t> ring(data + kFieldBytes, data + size);

    TKV6InterfaceResult result = KV6Result::OK;
    QString text;
    const TOrvoDecodedSamples out = DecodeOrvoRing(ring, settings, overwritten, result, text);
    if (result != KV6Result::OK) {
        KVW_FUZZ_EXPECT(!text.isEmpty(), QStringLiteral("failure %1 without a text").arg(result));
        return 0;
    }
    const int logged = OrvoLoggedChannelCount(settings.loggingMode);
    std::vector<bool> stored(kOrvoPhysicalChannels + 1, false);
    for (int slot = 1; slot <= logged; ++slot)
        stored[std::size_t(OrvoSlotChannel(settings.loggingMode, slot))] = true;
    std::size_t samples = 0;
    bool first = true;
    for (int channel = 1; channel <= kOrvoPhysicalChannels; ++channel) {
        const TDynamicArrayOfDouble& values = out.samples[std::size_t(channel)];
        if (!stored[std::size_t(channel)]) {
            KVW_FUZZ_EXPECT(values.empty(), QStringLiteral("samples in channel %1, which is not logged").arg(channel));
            continue;
        }
        if (first)
            samples = values.size();
        first = false;
        KVW_FUZZ_EXPECT(values.size() == samples, QStringLiteral("channel %1 has %2 samples, another %3")
                                                      .arg(channel)
                                                      .arg(values.size())
                                                      .arg(samples));
        for (const double value : values)
            KVW_FUZZ_EXPECT(std::isfinite(value), QStringLiteral("channel %1 value %2").arg(channel).arg(value));
    }
    std::int32_t previous = 0;
    for (const TMarkerEntry& marker : out.markers) {
        KVW_FUZZ_EXPECT(marker.SampleNumber > previous && marker.SampleNumber <= std::int32_t(samples),
                        QStringLiteral("a marker at sample %1 of %2").arg(marker.SampleNumber).arg(samples));
        previous = marker.SampleNumber;
    }
    return 0;
}
