#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"

#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggermodel/KV6ValueEncodings.h"

#include <algorithm>

namespace kvw {

namespace {

constexpr int kSensorHeaderSize = 23;
constexpr int kExtRAMFirst = 135;
constexpr std::array<std::pair<int, int>, 3> kExtRAMPieces{{{135, 48}, {183, 32}, {215, 40}}};

QString ChannelTypeName(std::uint8_t type) {
    static const char* const kNames[] = {"Unknown", "Temperature", "Humidity", "Invalid"};
    return QString::fromLatin1(kNames[std::min<int>(type, 3)]);
}

}  // namespace

TKV6OrvoLoggerEngine::TKV6OrvoLoggerEngine(TOrvoLinkServices services) : TKV6OrvoPacketLayer(std::move(services)) {}

// ---- single fields ------------------------------------------------------------------------------

void TKV6OrvoLoggerEngine::ReadRAMField(const QString& caller, int address, int count) {
    ReadOrvoMemoryBlock(caller, OrvoArea::IntRAM, std::uint32_t(address), count,
                        RAM().subspan(std::size_t(address - kOrvoRAMFirst), std::size_t(count)));
}

void TKV6OrvoLoggerEngine::ReadConfigField(const QString& caller, int offset, int count) {
    ReadOrvoMemoryBlock(caller, OrvoArea::Code, ConfigAddressB() + 16u + std::uint32_t(offset), count,
                        Config().subspan(std::size_t(offset), std::size_t(count)));
}

void TKV6OrvoLoggerEngine::WriteConfigField(const QString& caller, int offset, int count) {
    WriteOrvoMemoryBlock(caller, OrvoArea::Code, ConfigAddressB() + 16u + std::uint32_t(offset), count,
                         Config().subspan(std::size_t(offset), std::size_t(count)));
}

// ---- kernel read --------------------------------------------------------------------------------

void TKV6OrvoLoggerEngine::ReadOrvoKernelInformation() {
    const QString caller = QStringLiteral("ReadOrvoKernelInformation");
    ReadOrvoMemoryBlock(caller, OrvoArea::IntRAM, kOrvoRAMFirst, kOrvoRAMSize, RAM());
    if (Failed())
        return;
    StatusHeader()[18] = RAMByte(kOrvoStatusFlagsRAM);
    StatusHeader()[19] = RAMByte(kOrvoStatusFlagsRAM + 1);
    ReadOrvoMemoryBlock(caller + QStringLiteral("/IData"), OrvoArea::IntRAM, 0x80, 2, SafeRangeStates);
    if (Failed())
        return;
    ReadOrvoMemoryBlock(caller + QStringLiteral("/CodeInfo"), OrvoArea::Code, ConfigAddressB() + 16u,
                        kOrvoConfigSize, Config());
    if (Failed())
        return;
    sensorTables_ = {};
    for (int k = 1; k <= kOrvoPhysicalChannels && !Failed(); ++k) {
        const std::uint8_t type = std::uint8_t(ConfigValue(OrvoConfig::ChannelRecords + 11 * k, 1));
        if (type == 0)
            continue;
        if (type > 2) {
            SetOrvoExtendedResult(OrvoResult::ChannelConfigurationError,
                                  QStringLiteral("Error in logger configuration: Physical channel %1 parameter is "
                                                 "invalid (%2)")
                                      .arg(k)
                                      .arg(ChannelTypeName(type)));
            return;
        }
        ReadSensorTable(k);
    }
    if (Failed())
        return;
    for (const auto& [address, count] : kExtRAMPieces) {
        ReadOrvoExtRAMBlockIndivisible(caller, std::uint32_t(address), count,
                                       std::span(extRAM_).subspan(std::size_t(address), std::size_t(count)));
        if (Failed())
            return;
    }
    KernelReadUTC = NowUTC();
    decoded_.Clear();
}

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
    table.scaling.scale = (divisor != 0 && 100 % divisor == 0) ? 100.0 / divisor : 1.0;
    table.maxRawValue = std::uint16_t(table.scaling.offset + divisor * h[21] * (h[22] - 1));
    table.entries = h[22];
    std::array<std::uint8_t, 1> m{};
    ReadOrvoMemoryBlock(QStringLiteral("LengthOfCorrectionTable"), OrvoArea::Code, a + 23 + 2u * table.entries, 1, m);
    if (Failed())
        return;
    table.corrections = m[0];
    const std::uint32_t saturationAt = a + 24 + 2u * table.entries + 2u * table.corrections;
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
    table.present = true;
    for (int i = 1; i <= table.calibrationPointCount && !Failed(); ++i)
        ReadCalibrationPoint(k, i);
}

void TKV6OrvoLoggerEngine::ReadCalibrationPoint(int channel, int index) {
    const int configuration = int(ConfigValue(OrvoConfig::SensorConfiguration, 1));
    const bool logged = channel == 1 || (channel == 2 && configuration == 1) || (channel == 3 && configuration == 2);
    if (channel < 1 || channel > kOrvoPhysicalChannels || !logged || !sensorTables_[std::size_t(channel)].present) {
        SetOrvoExtendedResult(KV6Result::InvalidChannelIndex,
                              QStringLiteral("Channel (%1) not valid for this logger (sensor configuration %2)")
                                  .arg(channel)
                                  .arg(configuration));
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
    const std::uint32_t at = table.address + 24u + 2u * table.entries + 2u * table.corrections + 5u * index;
    ReadOrvoMemoryBlock(QStringLiteral("ReadCalibrationPoint (%1, %2)").arg(channel).arg(index), OrvoArea::Code, at,
                        5, point);
    if (Failed())
        return;
    table.calibrationPoints.emplace_back(std::uint32_t(point[0] | (point[1] << 8) | (point[2] << 16)),
                                         std::int16_t(point[3] | (point[4] << 8)));
}

TOrvoStorageInfo TKV6OrvoLoggerEngine::ReadStorageInfo() {
    TOrvoResponsePacket response;
    SendOrvoCommandPacketAndGetExpectedResponseRetried(QStringLiteral("ReadStorageInfo"), OrvoCommand::GetStorageInfo,
                                                       9, {}, response);
    CountOperation(OrvoCommand::GetStorageInfo);
    TOrvoStorageInfo info;
    if (!Failed()) {
        info.tail = std::uint16_t(response.Data[0] | (response.Data[1] << 8));
        info.head = std::uint16_t(response.Data[4] | (response.Data[5] << 8));
        info.flags = response.Data[8];
    }
    return info;
}

// ---- start, stop, re-use ------------------------------------------------------------------------

void TKV6OrvoLoggerEngine::DelayAfterModeCommand() {
    if (!Failed() && FirmwareVersionValue() <= kSlowCommandFirmware)
        LoggerDelay(kSlowCommandDelayMs);
}

void TKV6OrvoLoggerEngine::StartLogger(int timeZoneIndex, TDateTime localNow, double utcOffsetDays) {
    const double currentOffset = CurrentUTCOffsetDays();
    PutConfigValue(OrvoConfig::StartTime, 4, DateTimeToSeconds2000(localNow - currentOffset));
    PutConfigValue(OrvoConfig::TimeZoneOffset, 1, std::uint8_t(DaysToQuarterHours(utcOffsetDays)));
    PutConfigValue(OrvoConfig::TimeZoneIndex, 1, std::uint8_t(timeZoneIndex));
    const auto config = Config();
    const std::array<std::uint8_t, 6> payload{config[OrvoConfig::StartTime],     config[OrvoConfig::StartTime + 1],
                                              config[OrvoConfig::StartTime + 2], config[OrvoConfig::StartTime + 3],
                                              config[OrvoConfig::TimeZoneOffset], config[OrvoConfig::TimeZoneIndex]};
    SendOrvoCommandRetried(QStringLiteral("StartLogger"), OrvoCommand::StartLogging, payload);
    CountOperation(OrvoCommand::StartLogging);
    DelayAfterModeCommand();
}

void TKV6OrvoLoggerEngine::StopLogger() {
    SendOrvoCommandRetried(QStringLiteral("StopLogger"), OrvoCommand::StopLogging);
    CountOperation(OrvoCommand::StopLogging);
    DelayAfterModeCommand();
}

void TKV6OrvoLoggerEngine::ReuseLogger() {
    SendOrvoCommandRetried(QStringLiteral("ReuseLogger"), OrvoCommand::ReuseLogger);
    CountOperation(OrvoCommand::ReuseLogger);
    DelayAfterModeCommand();
}

// ---- pass phrases -------------------------------------------------------------------------------

bool TKV6OrvoLoggerEngine::SubmitDigest(const std::array<std::uint8_t, 16>& digest) {
    std::array<std::uint8_t, 4> mask{};
    std::uint8_t random = 0;
    NextSecurityKey(mask, random);
    std::array<std::uint8_t, 17> payload{};
    payload[0] = random;
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint8_t& m = mask[i % 4];
        payload[1 + i] = std::uint8_t(digest[i] ^ m);
        m = std::uint8_t(m ^ (m << 4));
        m = std::uint8_t(m ^ (m >> 5));
        m = std::uint8_t(m ^ (m << 3));
    }
    // The payload carries the digest: keep its bytes out of the byte trace.
    if (Port())
        Port()->SetByteTraceRedacted(true);
    SendOrvoCommandRetried(QStringLiteral("SubmitDigest"), OrvoCommand::SubmitPassphrase, payload);
    if (Port())
        Port()->SetByteTraceRedacted(false);
    CountOperation(OrvoCommand::SubmitPassphrase);
    return !Failed();
}

namespace {
bool DigestOf(const QString& passPhrase, std::array<std::uint8_t, 16>& digest) {
    digest.fill(0);
    if (PassPhraseIsBlank(passPhrase))
        return true;
    std::uint8_t bytes[PassPhraseDigest16Size]{};
    if (!PassPhraseDigest16(passPhrase, bytes))
        return false;
    std::copy(std::begin(bytes), std::end(bytes), digest.begin());
    return true;
}
}  // namespace

bool TKV6OrvoLoggerEngine::SubmitPassPhrase(const QString& passPhrase) {
    std::array<std::uint8_t, 16> digest{};
    if (!DigestOf(passPhrase, digest)) {
        // A digest that could not be made is never sent as the blank one.
        SetOrvoExtendedResult(KV6Result::Exception, QStringLiteral("Pass-phrase digest could not be calculated"));
        return false;
    }
    const bool accepted = SubmitDigest(digest);
    if (accepted)
        passPhrase_ = passPhrase;
    return accepted;
}

void TKV6OrvoLoggerEngine::ChangePassPhrase(const QString& current, const QString& newPassPhrase) {
    if (!LoggerHasNoPassPhrase() && !SubmitPassPhrase(current))
        return;
    std::array<std::uint8_t, 16> digest{};
    if (!DigestOf(newPassPhrase, digest)) {
        SetOrvoExtendedResult(KV6Result::Exception, QStringLiteral("Pass-phrase digest could not be calculated"));
        return;
    }
    if (Port())
        Port()->SetByteTraceRedacted(true);
    WriteOrvoMemoryBlock(QStringLiteral("ChangePassPhrase"), OrvoArea::Code, ConfigAddressB(), 16, digest);
    if (Port())
        Port()->SetByteTraceRedacted(false);
    if (!Failed())
        passPhrase_ = newPassPhrase;
}

}  // namespace kvw
