#pragma once

// Decoding of the Orvo sample ring (external EEROM, area 4). The ring holds, in order: the start
// counts of the logged channels (RSV), the same again (TSV), 2n + 1 scratch bytes, the start flag
// 80h, an end byte 7Fh, then one delta byte per channel and sample (a marker 80h may follow a
// sample) and a closing end byte (7Fh, or FFh once the ring has wrapped).
// Decoding is a pure function of the ring bytes: the source hands out bytes and may fetch the
// pages it lacks from the logger.

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kvw {

inline constexpr int kOrvoRingImageSize = 0x8000;
inline constexpr int kOrvoPhysicalChannels = 8;
inline constexpr int kOrvoSaturationMargin = 20;

// Per physical channel: raw count to value and the saturation counts.
struct TOrvoChannelScaling {
    double scale = 1.0;
    std::int32_t offset = 0;
    std::uint16_t minSaturation = 0;
    std::uint16_t maxSaturation = 0xFFFF;
};

struct TOrvoDecodeSettings {
    int lastPosition = 0;               // R: memory size - 1
    std::uint8_t loggingMode = 1;       // mask of physical channels: 1 T, 2 H, 3 T+H, 4 T2, 5 T+T2
    std::uint8_t sensorConfiguration = 0;
    std::array<TOrvoChannelScaling, kOrvoPhysicalChannels + 1> channels{};  // 1..8
};

struct TOrvoChannelCounts {
    int underflows = 0;
    int overflows = 0;
    int atMinimum = 0;
    int atMaximum = 0;
};

// What a decode gives: samples per physical channel 1..8, markers and saturation counts.
struct TOrvoDecodedSamples {
    std::array<TDynamicArrayOfDouble, kOrvoPhysicalChannels + 1> samples;
    TMarkerList markers;
    std::array<TOrvoChannelCounts, kOrvoPhysicalChannels + 1> counts{};
    void Clear() { *this = {}; }
};

// Where the decoder gets ring bytes: false with result and text set when a byte cannot be had.
using TOrvoRingByteSource = std::function<bool(int position, std::uint8_t& value)>;

double OrvoRawToValue(int channel, std::int32_t raw, const TOrvoChannelScaling& scaling);
int OrvoLoggedChannelCount(std::uint8_t loggingMode);
int OrvoSlotChannel(std::uint8_t loggingMode, int slot);  // 0: read but not stored

class TOrvoSampleDecoder {
public:
    TOrvoSampleDecoder(const TOrvoDecodeSettings& settings, TOrvoRingByteSource source);

    // Each sets Result (0 on success) and Text; the first failure stands.
    void NonOverwrittenWalk();
    void OverwrittenWalk();
    void Decode(TOrvoDecodedSamples& out);

    TKV6InterfaceResult Result = KV6Result::OK;
    QString Text;
    bool Aborted = false;
    int OpeningEOSR = -1;
    int ClosingEOSR = -1;
    int BytesExamined = 0;
    // The ring position just past each decoded sample's deltas, oldest first.
    std::vector<int> SampleEnds;

private:
    bool ReadAt(int position, std::uint8_t& value);
    bool ReadNext(std::uint8_t& value);
    int Wrap(int position) const;
    void Fail(const QString& text);
    bool RetrieveStartValues();
    bool CheckStartValues(const char* walk);
    bool SearchForward(std::uint8_t first, std::uint8_t second, bool failOnSecond);
    bool SearchBackward();
    void StoreValue(int slot, TOrvoDecodedSamples& out);

    TOrvoDecodeSettings settings_;
    TOrvoRingByteSource source_;
    int n_ = 1;
    int position_ = 0;
    std::vector<std::int32_t> rsv_;
    std::vector<std::int32_t> tsv_;
    std::vector<std::int32_t> running_;
};

// Convenience for tests and files: decodes a ring held in memory, choosing the walk by the
// overwritten flag.
TOrvoDecodedSamples DecodeOrvoRing(const std::vector<std::uint8_t>& ring, const TOrvoDecodeSettings& settings,
                                   bool overwritten, TKV6InterfaceResult& result, QString& text);

}  // namespace kvw
