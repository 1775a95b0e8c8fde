#pragma once

// Decoding of a Jov sample memory: a pure function of the image bytes and a few kernel fields.
// The memory holds one byte per sample (two in temperature-and-humidity mode): a difference
// through the log table to the previous count, or 80h for a marker. Above the 256-byte
// configuration block the memory is circular: a full memory starts at the write pointer.

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace kvw {

struct TJovSampleDecodeInput
{
    std::span<const std::uint8_t> memory; // the external image
    int memorySize = 0;                   // bytes the logger reports
    int writePointer = 0;                 // external address of the next sample byte
    bool full = false;
    int loggingMode = 1; // 1 temperature, 2 humidity, 3 both in pairs
    std::int16_t firstTemperatureCount = 0;
    std::uint16_t firstHumidityCount = 0;
    std::uint8_t temperatureSensor = 0;
    int humidityKind = 0;
    std::function<double(double)> correctTemperature;
    std::function<double(double)> correctHumidity;
};

struct TJovChannelSaturation
{
    bool internalError = false;
    bool maximum = false;
    bool minimum = false;
};

struct TJovSampleDecodeResult
{
    TKV6InterfaceResult code = KV6Result::OK;
    TDynamicArrayOfDouble temperature;
    TDynamicArrayOfDouble humidity;
    TMarkerList markers;
    std::array<std::uint32_t, 4>
        runCounters{}; // temperature low, temperature high, humidity high, humidity low
    std::array<TJovChannelSaturation, 2> saturation{}; // temperature, humidity
};

// The byte range the decoding walks: first address and byte count; code 39 for a write pointer
// that cannot belong to a full memory of that size.
struct TJovSampleSpan
{
    TKV6InterfaceResult code = KV6Result::OK;
    int start = 256;
    int count = 0;
    int size = 256; // the memory size, kept within the image
};
TJovSampleSpan JovSampleSpan(int memorySize, int writePointer, bool full, std::size_t imageSize);

TJovSampleDecodeResult DecodeJovSampleMemory(const TJovSampleDecodeInput& input);

// Several markers before the same sample are one entry with a count.
void AddJovMarker(TMarkerList& markers, std::int32_t sampleNumber);

} // namespace kvw
