/*
 * Holds one logger's state as a flat byte block and decodes values from it on demand, so a change
 * made by a setter shows in the next read. The region constants, RAMByte, RAMValue and ConfigValue
 * turn device addresses and configuration offsets into block indexes, and the value methods build
 * on them. The setters change the block and send nothing. Since a block can also be unpacked from
 * text, the values can be computed with no port attached.
 */
#pragma once

// The Orvo image block a data file keeps (670 bytes): internal RAM 20h..7Fh, the 553-byte
// configuration block of the code area (at B + 16, B the status word 12) and the 21-byte status
// header. Also the engine's result, debug switches and trace lines, which every layer above uses.

#include "loggercomms/KV6LoggerClock.h"
#include "loggercomms/link/SerialInterface2.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace kvw {

// RAM keeps its device addresses in calls; RAMByte subtracts this value to get the index in the
// block.
inline constexpr int kOrvoRAMFirst = 0x20;
inline constexpr int kOrvoRAMSize = 96;
inline constexpr int kOrvoConfigSize = 553;
inline constexpr int kOrvoStatusHeaderSize = 21;
inline constexpr int kOrvoBlockRAM = 0;
// Each region starts where the one before it ends: RAM at 0, configuration at 96, status at 649.
// Saved images have this order, so a changed size or order would make existing ones decode
// wrongly.
inline constexpr int kOrvoBlockConfig = kOrvoRAMSize;
inline constexpr int kOrvoBlockStatus = kOrvoBlockConfig + kOrvoConfigSize;
inline constexpr int kOrvoImageBlockSize = kOrvoBlockStatus + kOrvoStatusHeaderSize;  // 670
// These bytes live in an array of their own outside the image block, so they are not part of the
// packed metadata.
inline constexpr int kOrvoChannelBytesSize = 32;
inline constexpr int kOrvoStatusFlagsRAM = 0x28;  // equal to status header bytes 18..19
inline constexpr int kOrvoTimeSinceActivationRAM = 0x39;  // 4 bytes, the seconds counted since activation
// Channels count from 1 to 8. Nine limit bytes for channel 8 end at offset 472 + 72 + 8 = 552, the
// last byte of the configuration block.
inline constexpr int kOrvoImagePhysicalChannels = 8;

using TOrvoImageBlock = std::array<std::uint8_t, kOrvoImageBlockSize>;

// Bits of the control-flag word.
namespace OrvoControl {
// Each flag is one bit of the 16-bit word at configuration offset 28, so flags can be combined
// with a bitwise or.
inline constexpr std::uint16_t UnitsFahrenheit = 0x0001;
// GetAllSamplesLogged also looks at this flag when it decides how to count the samples of a
// stopped logger.
inline constexpr std::uint16_t LoopOverwrite = 0x0002;
inline constexpr std::uint16_t StartWithButton = 0x0004;
inline constexpr std::uint16_t MarkWithButton = 0x0008;
inline constexpr std::uint16_t StopWithButton = 0x0010;
inline constexpr std::uint16_t ReuseWithButton = 0x0020;
inline constexpr std::uint16_t MarkWithEvent = 0x0040;
// SetStartDelay clears this bit once it has accepted a delay, so code that wants a start on a date
// must set the flag after that call.
inline constexpr std::uint16_t StartOnDateTimeEnable = 0x0080;
inline constexpr std::uint16_t LowerLimitExternalAlarm = 0x0100;
inline constexpr std::uint16_t UpperLimitExternalAlarm = 0x0200;
inline constexpr std::uint16_t SREExternalAlarm = 0x0400;
inline constexpr std::uint16_t LowBatteryExternalAlarm = 0x0800;
inline constexpr std::uint16_t EnableLED = 0x1000;
}  // namespace OrvoControl

TOrvoImageBlock UnpackOrvoImagesFromText(const QString& text);
QString FormatOrvoImagesHexDump(const TOrvoImageBlock& block);

// Trace switches of the debug-options record as this engine reads them.
namespace OrvoDebug {
// These numbers are positions in the Switches array, not bits, and DebugSwitch uses them as an
// index without a check.
inline constexpr int Characters = 0;
inline constexpr int Packets = 1;
inline constexpr int Commands = 2;
inline constexpr int Results = 3;
}  // namespace OrvoDebug

// OrvoLine uses the numeric value to pick a prefix from its array, so the order matters.
enum class TOrvoLineKind { Plain, Info, Alert, Error };

// Base of the engine's layers: owns the block, the last result and the debug options, and borrows
// the port. Values come straight from the bytes, so they are only as current as the last fill of
// the block.
class TKV6OrvoLoggerMemoryImage : public TKV6LoggerClockUser {
public:
    TKV6OrvoLoggerMemoryImage() = default;
    virtual ~TKV6OrvoLoggerMemoryImage() = default;
    TKV6OrvoLoggerMemoryImage(const TKV6OrvoLoggerMemoryImage&) = delete;
    TKV6OrvoLoggerMemoryImage& operator=(const TKV6OrvoLoggerMemoryImage&) = delete;

    // The port must outlive its use here or be set back to null. Without a port, trace lines are
    // labelled "(KV File)" in place of a COM number.
    void SetPort(TKV6LoggerInterfaceCOMPort* port) { port_ = port; }  // not owned
    TKV6LoggerInterfaceCOMPort* Port() const { return port_; }
    TLineClock& LineClock() const { return LineClockOf(port_); }
    void SetDebugOptions(const TLoggerInterfaceDebugOptions& options);

    // Result of the last operation.
    TKV6InterfaceResult Result() const { return result_; }
    const QString& ResultTextValue() const { return resultText_; }
    QString GetResultText() const;  // "OK", or "<code text> - <text>"
    void SetOrvoResult(TKV6InterfaceResult code);
    void SetOrvoExtendedResult(TKV6InterfaceResult code, const QString& text);
    void StoreOrvoResult(TKV6InterfaceResult code, const QString& text);  // no trace
    // Differs from ResetResult in the code it leaves. This one stores OK, while ResetResult stores
    // UnknownError, so an operation that sets no result of its own afterwards does not read as a
    // success.
    void ClearResult() { StoreOrvoResult(KV6Result::OK, QString()); }
    void ResetResult() { StoreOrvoResult(KV6Result::UnknownError, QString()); }

    void OrvoLine(TOrvoLineKind kind, const QString& name, const QString& message) const;
    bool DebugSwitch(int index) const { return debugOptions_.Switches[std::size_t(index)] != 0; }

    // Raw regions of the block.
    TOrvoImageBlock Block{};
    std::array<std::uint8_t, kOrvoChannelBytesSize> ChannelBytes{};
    // The spans are views into Block, not copies. Writing through them changes the image at once,
    // and they must not be kept longer than this object.
    std::span<std::uint8_t> RAM() { return std::span(Block).subspan(kOrvoBlockRAM, kOrvoRAMSize); }
    std::span<std::uint8_t> Config() { return std::span(Block).subspan(kOrvoBlockConfig, kOrvoConfigSize); }
    std::span<std::uint8_t> StatusHeader() { return std::span(Block).subspan(kOrvoBlockStatus, kOrvoStatusHeaderSize); }
    std::span<const std::uint8_t> StatusHeader() const {
        return std::span(Block).subspan(kOrvoBlockStatus, kOrvoStatusHeaderSize);
    }
    // The address must lie in 20h to 7Fh, which is not checked. Address 28h is byte 8 of the
    // block.
    std::uint8_t RAMByte(int address) const { return Block[std::size_t(kOrvoBlockRAM + address - kOrvoRAMFirst)]; }
    std::uint32_t RAMValue(int address, int width) const;     // little-endian, width bytes
    std::uint32_t ConfigValue(int offset, int width) const;   // little-endian, width bytes
    void PutConfigValue(int offset, int width, std::uint32_t value);
    std::uint16_t ConfigAddressB() const;                     // status header word 12
    std::uint32_t FirmwareVersionValue() const;               // bytes 0..3, major in the top byte

    // Values of the image (no traffic). Config offsets are those of the configuration block.
    QString GetMetaData() const;
    QString GetMetaDataDump() const;  // the dump of what GetMetaData packs
    QString GetLoggerDescription() const;
    std::uint8_t GetSensorConfiguration() const;
    bool LoggerHasParameter(int kind) const;
    std::uint8_t GetLoggedParameter(int channel) const;
    TKV6LoggerMode GetLoggerMode() const;
    bool LoggerIsConfigured() const;
    // Bit 0 of the byte at offset 293; GetOverwriting tests bit 1 of the same byte.
    bool LoggerHoldsRecordedData() const { return (ConfigValue(293, 1) & 0x01) != 0; }
    bool GetOverwriting() const { return (ConfigValue(293, 1) & 0x02) != 0; }
    bool GetFull() const;
    // The stored number is one less than the size: 01FFFFh gives 131072.
    int GetMemorySize() const { return int(ConfigValue(324, 3)) + 1; }
    // Takes off 10 whatever the logging mode. That equals the 6 * channels + 4 of
    // GetSampleCapacityForLoggingMode for one channel.
    int GetLoggerCapacity() const { return GetMemorySize() - 10; }
    int GetSampleCapacityForLoggingMode(int mode) const;
    int GetSampleCapacity() const { return GetSampleCapacityForLoggingMode(GetLoggingMode()); }
    int GetAllSamplesLogged() const;
    std::uint32_t GetTotalTrips() const { return ConfigValue(12, 4); }
    // Adds the 3-byte counter in RAM at 70h, the one GetAllSamplesLogged starts from, to the total
    // stored in the configuration block.
    std::uint32_t GetTotalSamples() const { return ConfigValue(20, 4) + RAMValue(0x70, 3); }
    std::uint8_t GetLoggingMode() const;
    void SetLoggingMode(int mode);
    QString GetUserData() const;
    void SetUserData(const QString& commaText);
    TDateTime GetSamplePeriod() const;
    bool SetSamplePeriod(TDateTime days);
    TDateTime GetStartDelay() const;
    bool SetStartDelay(TDateTime days);
    // If several flags are passed together, one set bit among them is enough for true.
    bool GetControlFlag(std::uint16_t flag) const { return (ConfigValue(28, 2) & flag) != 0; }
    void SetControlFlag(std::uint16_t flag, bool on);
    // Zeroes the whole word, including the bits that have no name in OrvoControl.
    void ClearControlFlags() { PutConfigValue(28, 2, 0); }
    std::uint32_t GetTSN() const { return ConfigValue(416, 4); }
    std::uint8_t GetCaseID() const { return std::uint8_t(ConfigValue(421, 1)); }
    int GetRefurbishCount() const { return int(ConfigValue(420, 1)); }
    void SetRefurbishCount(int count);
    QString GetOwner() const;
    bool GetLoggerLocked() const { return (ConfigValue(445, 1) & 0x01) != 0; }
    // Reads the byte that SetFactoryResetNeeded writes, so a call to that setter changes this
    // result. The getter caps at 3, the setter stores the value as given.
    int GetDesignatedUseMode() const { return std::min<int>(int(ConfigValue(430, 1)), 3); }
    void SetFactoryResetNeeded(std::uint8_t value) { PutConfigValue(430, 1, value); }
    std::uint8_t GetBatteryType() const;
    double GetBatteryCapacityAH() const;
    double GetBatteryRemainingAH() const;
    double GetBatteryRemainingPercent() const;
    // A channel's limit record has nine bytes: the lower limit at 0 to 2, the upper limit at 3 to
    // 5, then one byte each for alarm delay, SRE delay and SRE limit. The second argument of the
    // private helpers is the position in that record.
    double GetUpperLimit(int channel) const { return LimitValue(channel, 3); }
    double GetLowerLimit(int channel) const { return LimitValue(channel, 0); }
    void SetUpperLimit(int channel, double value) { SetLimitValue(channel, 3, value); }
    void SetLowerLimit(int channel, double value) { SetLimitValue(channel, 0, value); }
    int GetAlarmDelay(int channel) const { return LimitByte(channel, 6); }
    int GetSREDelay(int channel) const { return LimitByte(channel, 7); }
    int GetSRELimit(int channel) const { return LimitByte(channel, 8); }
    void SetAlarmDelay(int channel, int value) { SetLimitByte(channel, 6, value); }
    void SetSREDelay(int channel, int value) { SetLimitByte(channel, 7, value); }
    void SetSRELimit(int channel, int value) { SetLimitByte(channel, 8, value); }
    // RAM bytes 26h and 25h carry one bit per channel, with channel 1 in bit 0.
    bool GetUpperLimitExceeded(int channel) const { return ChannelBit(0x26, channel); }
    bool GetLowerLimitExceeded(int channel) const { return ChannelBit(0x25, channel); }
    double GetTimeZoneOffsetStarted() const;
    // The zone ID counts only once a start time is stored; while the start time is zero the result
    // is 0, whatever the ID byte holds.
    int GetTimeZoneIDStarted() const { return ConfigValue(294, 4) != 0 ? int(ConfigValue(299, 1)) : 0; }

    // Identity, recalibration and channel records (dates UTC, spans in days).
    QString GetSerialNumberText() const;
    TDateTime GetUTCDateOfBuild() const;
    TDateTime GetManufactureUTCDate() const;
    TDateTime GetProgrammedRecalExpiryUTCDate() const;
    double GetGracePeriod() const;
    double GetRecalExpiryPeriod() const;
    bool GetRecalExpiryEnable() const;
    std::uint8_t GetRecalExpiryStatus() const;
    // The current time is passed in because some states have no stored date and the result is then
    // worked out relative to now.
    TDateTime GetRecalExpiryDate(TDateTime nowUTC) const;
    TDateTime GetGracePeriodExpiryDate() const;
    std::uint8_t GetTemperatureSensor(int channel) const;
    std::uint8_t GetHumiditySensor(int channel) const;
    std::uint8_t GetSensorLocation(int channel) const;
    // A false flag turns SRE off for the physical channel of that kind when it is logged.
    void SetSREEnable(int kind, bool on);
    // Tests the stored mode byte, so it tells what is set to be logged, while LoggerHasParameter
    // tells which sensors the model has.
    bool LoggingModeIncludes(int kind) const;  // kind 1 T, 2 H, 3 T2
    std::uint8_t ChannelType(int channel) const;

protected:
    TLoggerInterfaceDebugOptions debugOptions_;

private:
    // Gives 0 for a channel outside 1 to 8, which the callers then treat as an unknown channel
    // type.
    std::uint8_t ChannelRecordByte(int channel, int at) const;
    TDateTime RecalibrationTime() const;
    double LimitValue(int channel, int at) const;
    void SetLimitValue(int channel, int at, double value);
    int LimitByte(int channel, int at) const;
    void SetLimitByte(int channel, int at, int value);
    bool ChannelBit(int address, int channel) const;

    TKV6LoggerInterfaceCOMPort* port_ = nullptr;
    // Starts as UnknownError, so a fresh object does not report success before an operation has
    // run.
    TKV6InterfaceResult result_ = KV6Result::UnknownError;
    QString resultText_;
};

}  // namespace kvw
