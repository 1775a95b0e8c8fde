// Orvo values that need more than the image block: the sensor tables of the last kernel read, the
// external-RAM statistics, the status readings and the counts of the last sample read.

#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"

#include "foundation/Rounding.h"
#include "loggermodel/KV6ValueEncodings.h"

#include <bit>

namespace kvw {

namespace {

// Minima and maxima take two bytes per kind and sums take five. The 16 bytes between the first two
// starts leave room for eight two-byte fields, of which kinds 1 to 3 are read here.
constexpr int kMinimaExtRAM = 183;
constexpr int kMaximaExtRAM = 199;
constexpr int kSumsExtRAM = 215;
// Returned in place of a mean when there is none, so callers must test for it before they show or
// compute with the result.
constexpr double kNoMean = -123456.78;
constexpr std::uint8_t kMaxSafeRangeState = 10;

bool IsKind(int kind) { return kind >= 1 && kind <= 3; }
bool IsChannel(int channel) { return channel >= 1 && channel <= kOrvoPhysicalChannels; }

}  // namespace

// The kind serves directly as the index of the sensor table and is not checked here; the callers
// test IsKind first.
double TKV6OrvoLoggerEngine::KindValue(int kind, std::int32_t raw) const {
    return OrvoRawToValue(kind, raw, sensorTables_[std::size_t(kind)].scaling);
}

// A divisor of 10 gives a resolution of 0.1. The zero test avoids an infinite result for a header
// without a divisor.
double TKV6OrvoLoggerEngine::GetChannelResolution(int channel) const {
    if (!IsChannel(channel))
        return 0;
    const int divisor = sensorTables_[std::size_t(channel)].header[17];
    return divisor == 0 ? 0.0 : 1.0 / divisor;
}

// The offset is in hundredths of a kelvin. With a Kelvin offset of 27315, a stored 23315 gives
// -40.0 degrees. Channels that are not temperature channels give 0.
double TKV6OrvoLoggerEngine::GetSensorRangeMinimum(int channel) const {
    if (!IsChannel(channel) || ChannelType(channel) != 1)
        return 0;
    return (sensorTables_[std::size_t(channel)].scaling.offset - kKelvinOffsetHundredths) / 100.0;
}

double TKV6OrvoLoggerEngine::GetSensorRangeMaximum(int channel) const {
    if (!IsChannel(channel) || ChannelType(channel) != 1)
        return 0;
    return KelvinHundredthsToCelsiusExact(sensorTables_[std::size_t(channel)].maxRawValue);
}

// Humidity has a fixed ceiling of 100 and does not use the table. Other channel types go on to
// GetSensorRangeMaximum, which gives 0 unless the channel measures temperature.
double TKV6OrvoLoggerEngine::GetMaxLoggedValue(int channel) const {
    if (IsChannel(channel) && ChannelType(channel) == 2)
        return 100;
    return GetSensorRangeMaximum(channel);
}

double TKV6OrvoLoggerEngine::GetLoggedSamplesMinimum(int kind) const {
    if (!IsKind(kind))
        return 0;
    // Kind 2 reads bytes 185 and 186, low byte first.
    const std::size_t at = std::size_t(kMinimaExtRAM + 2 * (kind - 1));
    return KindValue(kind, extRAM_[at] | (extRAM_[at + 1] << 8));
}

double TKV6OrvoLoggerEngine::GetLoggedSamplesMaximum(int kind) const {
    if (!IsKind(kind))
        return 0;
    const std::size_t at = std::size_t(kMaximaExtRAM + 2 * (kind - 1));
    return KindValue(kind, extRAM_[at] | (extRAM_[at + 1] << 8));
}

// Averages the raw values first and converts once at the end. The sample count comes from
// GetAllSamplesLogged, which is 0 unless the logger is logging or stopped, and then kNoMean is
// returned. A mean outside 0 to 65535 cannot be a 16-bit raw value and gives kNoMean too.
double TKV6OrvoLoggerEngine::GetLoggedSamplesMean(int kind) const {
    if (!IsKind(kind))
        return 0;
    const int samples = GetAllSamplesLogged();
    if (samples == 0)
        return kNoMean;
    std::uint64_t sum = 0;
    // The sum is 40 bits wide, low byte first, so it needs the 64-bit accumulator. Kind 2 uses
    // bytes 220 to 224.
    const std::size_t at = std::size_t(kSumsExtRAM + 5 * (kind - 1));
    for (std::size_t i = 5; i-- > 0;)
        sum = (sum << 8) | extRAM_[at + i];
    const std::int64_t mean = Round(double(sum) / samples);
    if (mean < 0 || mean > 65535)
        return kNoMean;
    return KindValue(kind, std::int32_t(mean));
}

// The list is emptied before the channel is checked, so a channel that is rejected leaves the
// caller with no points and not with old ones.
void TKV6OrvoLoggerEngine::GetCalibrationPoints(int channel, TKV6CalibrationPoints& points) const {
    points.clear();
    if (!IsChannel(channel) || !ChannelLogged(channel) || (ChannelType(channel) != 1 && ChannelType(channel) != 2))
        return;
    const auto& stored = sensorTables_[std::size_t(channel)].calibrationPoints;
    for (std::size_t i = 0; i < stored.size() && i < std::size_t(kMaxCalibrationPoints); ++i) {
        const TKV6CalibrationPoint point{double(stored[i].first), KelvinHundredthsToCelsiusExact(stored[i].first),
                                         stored[i].second / 100.0};
        if (TKV6LoggerDataSet::IsCalibrationPointStorable(point))
            TKV6LoggerDataSet::AddCalibrationPoint(points, point);
    }
}

// ChannelBytes holds one four-byte block for each kind whose bit is set in the mask, packed
// without gaps. The block number is therefore the count of set bits below the kind's own bit. Mask
// 5 and kind 3 leave one lower bit, so block 1 is used and the reading comes from bytes 5 to 7.
double TKV6OrvoLoggerEngine::GetConversionValue(int kind) const {
    if (!IsKind(kind))
        return 0;
    const std::uint8_t mask = StatusHeader()[20] & 0x07;
    const std::uint8_t bit = std::uint8_t(1u << (kind - 1));
    // Block 0 also serves kind 1 when the mask is 0. Other kinds whose bit is clear give 0.
    int block = 0;
    if (mask & bit)
        block = std::popcount(unsigned(mask & (bit - 1)));
    else if (!(mask <= 1 && kind == 1))
        return 0;
    const std::size_t at = std::size_t(4 * block);
    const std::uint32_t reading = ChannelBytes[at + 1] | (ChannelBytes[at + 2] << 8) | (ChannelBytes[at + 3] << 16);
    return kind == 2 ? reading / 100.0 : KelvinHundredthsToCelsiusExact(reading);
}

// States above kMaxSafeRangeState are reported as 0, the same value that kinds other than 1 and 2
// get.
std::uint8_t TKV6OrvoLoggerEngine::GetSafeRangeStatus(int kind) const {
    if (kind != 1 && kind != 2)
        return 0;
    const std::uint8_t state = SafeRangeStates[std::size_t(kind - 1)];
    return state > kMaxSafeRangeState ? 0 : state;
}

// The counts are indexed by the kind itself, not by kind - 1, so entry 0 is not used by these
// three getters.
bool TKV6OrvoLoggerEngine::GetInternalError(int kind) const {
    if (!IsKind(kind))
        return false;
    const TOrvoChannelCounts& counts = decoded_.counts[std::size_t(kind)];
    return counts.underflows + counts.overflows != 0;
}

bool TKV6OrvoLoggerEngine::GetMaximumSaturation(int kind) const {
    return IsKind(kind) && decoded_.counts[std::size_t(kind)].atMaximum != 0;
}

bool TKV6OrvoLoggerEngine::GetMinimumSaturation(int kind) const {
    return IsKind(kind) && decoded_.counts[std::size_t(kind)].atMinimum != 0;
}

}  // namespace kvw
