// The sensor tables of the Orvo kernel read: the first pass takes what decoding needs (scaling,
// saturation, calibration points), the second builds the software tables shown in diagnostics.

#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"

#include "loggercomms/jov/SENSLIB2.h"
#include "loggermodel/KV6ValueEncodings.h"

#include <algorithm>

namespace kvw {

namespace {

// The two-byte table entries start right behind these bytes, and the last header byte, 22, holds
// their count. The address sums below spell the same size out as 23, or as 24 with the correction
// count byte included.
constexpr int kSensorHeaderSize = 23;

// Goes from the last byte to the first, so the byte at index 0 ends up lowest: 34h 12h 00h gives
// 1234h. An empty span gives 0, and from a span longer than four bytes only the first four survive
// the shifts.
std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

// ReadSWSensorTable caps the type at 3 before it calls this, so a stored type of 7 appears in the
// diagnostics as "<invalid (3, index)>".
QString SensorDescription(std::uint8_t type, std::uint8_t index) {
    switch (type) {
    case 0: return QStringLiteral("<none>");
    case 1: return SensorTypeName(index);
    case 2: return HumiditySensorName(index);
    default: return QStringLiteral("<invalid (%1, %2)>").arg(type).arg(index);
    }
}

}  // namespace

// Channel 1 counts as logged whatever the configuration byte holds. Channel 2 needs configuration
// 1 and channel 3 needs configuration 2, so those two are not logged together.
bool TKV6OrvoLoggerEngine::ChannelLogged(int channel) const {
    const int configuration = int(ConfigValue(OrvoConfig::SensorConfiguration, 1));
    return channel == 1 || (channel == 2 && configuration == 1) || (channel == 3 && configuration == 2);
}

// Walks a table of variable length, where each count read gives the address of the next field, so
// the order of the reads is fixed. With 10 entries and 4 corrections the correction count is at a
// + 43, the saturation limits are at a + 52, the calibration count is at a + 56 and the first
// point is at a + 57. A failed read returns early and leaves the later fields of the table unset
// by this call.
void TKV6OrvoLoggerEngine::ReadSensorTable(int k) {
    TOrvoSensorTable& table = sensorTables_[std::size_t(k)];
    table.address = std::uint16_t(ConfigValue(OrvoConfig::ChannelRecords + 11 * k + 8, 2));
    const std::uint32_t a = table.address;
    ReadOrvoMemoryBlock(QStringLiteral("SensorTableHeader [%1]").arg(k), OrvoArea::Code, a, kSensorHeaderSize,
                        table.header);
    if (Failed())
        return;
    const auto& h = table.header;
    const int divisor = h[17];
    table.scaling.offset = Signed24Of(std::span<const std::uint8_t, 3>(h.data() + 18, 3));
    // A divisor of 4 gives a scale of 25 and a divisor of 10 gives 10. Zero, or a divisor that
    // does not go evenly into 100 such as 3, gives 1; the zero test has to come first because the
    // remainder would otherwise divide by zero.
    table.scaling.scale = (divisor != 0 && 100 % divisor == 0) ? 100.0 / divisor : 1.0;
    // The last of n entries lies n - 1 steps above the offset. Offset 23315, divisor 1, step 100
    // and 112 entries give 23315 + 11100 = 34415. The result is kept modulo 65536.
    table.maxRawValue = std::uint16_t(table.scaling.offset + divisor * h[21] * (h[22] - 1));
    table.entries = h[22];
    std::array<std::uint8_t, 1> m{};
    ReadOrvoMemoryBlock(QStringLiteral("LengthOfCorrectionTable"), OrvoArea::Code, a + 23 + 2u * table.entries, 1, m);
    if (Failed())
        return;
    table.corrections = m[0];
    // Skips the header, the entries, the one-byte correction count and the corrections, hence 24
    // and not 23.
    const std::uint32_t saturationAt = a + 24 + 2u * table.entries + 2u * table.corrections;
    // Four bytes are read here for two limits. The first byte is used again below for the
    // calibration count, so both limits must be stored before that read.
    std::array<std::uint8_t, 5> saturation{};
    ReadOrvoMemoryBlock(QStringLiteral("SaturationLimitValues"), OrvoArea::Code, saturationAt, 4, saturation);
    if (Failed())
        return;
    table.scaling.minSaturation = std::uint16_t(saturation[0] | (saturation[1] << 8));
    table.scaling.maxSaturation = std::uint16_t(saturation[2] | (saturation[3] << 8));
    ReadOrvoMemoryBlock(QString(), OrvoArea::Code, saturationAt + 4, 1, std::span(saturation).first(1));
    if (Failed())
        return;
    table.calibrationPointCount = saturation[0];
    // Must be set, like the point count, before the loop: ReadCalibrationPoint refuses a table
    // that is not present. The loop ends at the first failure, and a count above
    // kMaxCalibrationPoints ends it with ValueOutOfRange after the permitted points have been
    // stored.
    table.present = true;
    for (int i = 1; i <= table.calibrationPointCount && !Failed(); ++i)
        ReadCalibrationPoint(k, i);
}

// Index counts from 1. A successful call appends to the table's list, so reading the same index
// twice stores the point twice.
void TKV6OrvoLoggerEngine::ReadCalibrationPoint(int channel, int index) {
    if (!ChannelLogged(channel) || !sensorTables_[std::size_t(channel)].present) {
        SetOrvoExtendedResult(KV6Result::InvalidChannelIndex, QStringLiteral("Channel (%1) not valid for this logger (%2)")
                                                                  .arg(channel)
                                                                  .arg(GetLoggerDescription()));
        return;
    }
    TOrvoSensorTable& table = sensorTables_[std::size_t(channel)];
    if (index < 1 || index > table.calibrationPointCount || index > kMaxCalibrationPoints) {
        const int high = index > kMaxCalibrationPoints && index <= table.calibrationPointCount
                             ? 2147483647
                             : table.calibrationPointCount;
        SetOrvoExtendedResult(OrvoResult::ValueOutOfRange, QStringLiteral("Value %1 out of range (%2 - %3)").arg(index).arg(1).arg(high));
        return;
    }
    std::array<std::uint8_t, 5> point{};
    // The saturation limits and the point count take five bytes, as much as one point. Index 1
    // times 5 therefore steps over exactly those bytes and lands on the first point.
    const std::uint32_t at = table.address + 24u + 2u * table.entries + 2u * table.corrections + 5u * index;
    ReadOrvoMemoryBlock(QStringLiteral("ReadCalibrationPoint (%1, %2)").arg(channel).arg(index), OrvoArea::Code, at,
                        5, point);
    if (Failed())
        return;
    // A point is a 24-bit unsigned value followed by a signed 16-bit correction. The cast to int16
    // restores the sign, so FFh FFh becomes -1 and not 65535.
    table.calibrationPoints.emplace_back(std::uint32_t(point[0] | (point[1] << 8) | (point[2] << 16)),
                                         std::int16_t(point[3] | (point[4] << 8)));
}

// Relies on ReadSensorTable having filled the address, header, entry count and scaling for the
// same k. The table is built in a local and appended at the very end, so a failed read leaves no
// partial table in swSensorTables_.
void TKV6OrvoLoggerEngine::ReadSWSensorTable(int k) {
    const TOrvoSensorTable& first = sensorTables_[std::size_t(k)];
    const std::uint32_t a = first.address;
    TOrvoSWSensorTable table;
    table.channel = k;
    const auto& h = first.header;
    std::copy_n(h.begin(), 4, table.headerStart.begin());
    table.channelType = std::min<std::uint8_t>(ChannelType(k), 3);
    table.sensorIndex = std::uint8_t(ConfigValue(OrvoConfig::ChannelRecords + 11 * k + 6, 1));
    table.sensorDescription = SensorDescription(table.channelType, table.sensorIndex);
    table.header13 = LittleEndian(std::span(h).subspan(13, 3));
    table.header16 = h[16] * 256;
    table.divisor = h[17];
    const bool humidity = table.channelType == 2;
    // Both kinds are stored in hundredths, but temperature counts from absolute zero. A humidity
    // offset of 500 becomes 5.0 with no shift.
    table.offset = humidity ? first.scaling.offset / 100.0 : (first.scaling.offset - kKelvinOffsetHundredths) / 100.0;
    table.stepFactor = h[21];

    // The cap limits how many bytes are fetched and kept. The address of the next field still uses
    // the full entry count, otherwise a long table would shift the fields behind it.
    std::vector<std::uint8_t> body(2 * std::size_t(std::min(first.entries, kMaxSWTableEntries)));
    ReadOrvoMemoryBlock(QStringLiteral("Sensor table body"), OrvoArea::Code, a + 23, int(body.size()), body);
    std::array<std::uint8_t, 1> count{};
    const std::uint32_t m = a + 23 + 2u * std::uint32_t(first.entries);
    if (!Failed())
        ReadOrvoMemoryBlock(QStringLiteral("TotalCorrectionTableEntries"), OrvoArea::Code, m, 1, count);
    if (Failed())
        return;
    for (std::size_t i = 0; i + 1 < body.size(); i += 2)
        table.rawToValue.push_back(std::uint16_t(body[i] | (body[i + 1] << 8)));
    // Copied out because count is used again below for the number of calibration points.
    const int corrections = count[0];
    // The first correction belongs to the offset, so 5 corrections with a step of 10 and an offset
    // of -40 end at 0.
    table.lastValue = (corrections - 1) * table.stepFactor + table.offset;
    std::vector<std::uint8_t> correction(2 * std::size_t(std::min(corrections, kMaxSWTableEntries)));
    ReadOrvoMemoryBlock(QStringLiteral("CorrectionTable"), OrvoArea::Code, m + 1, int(correction.size()), correction);
    const std::uint32_t saturation = m + 1 + 2u * std::uint32_t(corrections);
    std::array<std::uint8_t, 2> minimum{}, maximum{};
    if (!Failed())
        ReadOrvoMemoryBlock(QStringLiteral("MinSaturationValue"), OrvoArea::Code, saturation, 2, minimum);
    if (!Failed())
        ReadOrvoMemoryBlock(QStringLiteral("MaxSaturationValue"), OrvoArea::Code, saturation + 2, 2, maximum);
    if (!Failed())
        ReadOrvoMemoryBlock(QStringLiteral("TotalCalibrationPoints"), OrvoArea::Code, saturation + 4, 1, count);
    if (Failed())
        return;
    for (std::size_t i = 0; i + 1 < correction.size(); i += 2)
        table.corrections.push_back(std::int16_t(correction[i] | (correction[i + 1] << 8)));
    table.minSaturation = OrvoRawToValue(k, minimum[0] | (minimum[1] << 8), first.scaling);
    table.maxSaturation = OrvoRawToValue(k, maximum[0] | (maximum[1] << 8), first.scaling);
    std::vector<std::uint8_t> points(5 * std::size_t(std::min<int>(count[0], kMaxCalibrationPoints)));
    ReadOrvoMemoryBlock(QStringLiteral("CalibrationPointsTable"), OrvoArea::Code, saturation + 5, int(points.size()),
                        points);
    if (Failed())
        return;
    for (std::size_t i = 0; i + 4 < points.size(); i += 5) {
        const std::uint32_t value = LittleEndian(std::span(points).subspan(i, 3));
        // A point whose value is zero is dropped, so the list can be shorter than the count read
        // from the logger.
        if (value != 0)
            table.calibrationPoints.push_back(
                {double(value), KelvinHundredthsToCelsiusExact(value),
                 std::int16_t(points[i + 3] | (points[i + 4] << 8)) / 100.0});
    }
    swSensorTables_.push_back(std::move(table));
}

}  // namespace kvw
