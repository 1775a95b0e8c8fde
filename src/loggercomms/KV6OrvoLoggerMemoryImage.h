#pragma once

// The Orvo image block a data file keeps (670 bytes): internal RAM 20h..7Fh, the 553-byte
// configuration block of the code area (at B + 16, B the status word 12) and the 21-byte status
// header. Also the engine's result, debug switches and trace lines, which every layer above uses.

#include "loggercomms/SerialInterface2.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace kvw {

inline constexpr int kOrvoRAMFirst = 0x20;
inline constexpr int kOrvoRAMSize = 96;
inline constexpr int kOrvoConfigSize = 553;
inline constexpr int kOrvoStatusHeaderSize = 21;
inline constexpr int kOrvoBlockRAM = 0;
inline constexpr int kOrvoBlockConfig = kOrvoRAMSize;
inline constexpr int kOrvoBlockStatus = kOrvoBlockConfig + kOrvoConfigSize;
inline constexpr int kOrvoImageBlockSize = kOrvoBlockStatus + kOrvoStatusHeaderSize;  // 670
inline constexpr int kOrvoChannelBytesSize = 32;
inline constexpr int kOrvoStatusFlagsRAM = 0x28;  // equal to status header bytes 18..19

using TOrvoImageBlock = std::array<std::uint8_t, kOrvoImageBlockSize>;

// Trace switches of the debug-options record as this engine reads them.
namespace OrvoDebug {
inline constexpr int Characters = 0;
inline constexpr int Packets = 1;
inline constexpr int Commands = 2;
inline constexpr int Results = 3;
}  // namespace OrvoDebug

enum class TOrvoLineKind { Plain, Info, Alert, Error };

class TKV6OrvoLoggerMemoryImage {
public:
    TKV6OrvoLoggerMemoryImage() = default;
    virtual ~TKV6OrvoLoggerMemoryImage() = default;
    TKV6OrvoLoggerMemoryImage(const TKV6OrvoLoggerMemoryImage&) = delete;
    TKV6OrvoLoggerMemoryImage& operator=(const TKV6OrvoLoggerMemoryImage&) = delete;

    void SetPort(TKV6LoggerInterfaceCOMPort* port) { port_ = port; }  // not owned
    TKV6LoggerInterfaceCOMPort* Port() const { return port_; }
    void SetDebugOptions(const TLoggerInterfaceDebugOptions& options);

    // Result of the last operation.
    TKV6InterfaceResult Result() const { return result_; }
    const QString& ResultTextValue() const { return resultText_; }
    QString GetResultText() const;  // "OK", or "<code text> - <text>"
    void SetOrvoResult(TKV6InterfaceResult code);
    void SetOrvoExtendedResult(TKV6InterfaceResult code, const QString& text);
    void StoreOrvoResult(TKV6InterfaceResult code, const QString& text);  // no trace
    void ClearResult() { StoreOrvoResult(KV6Result::OK, QString()); }
    void ResetResult() { StoreOrvoResult(KV6Result::UnknownError, QString()); }

    void OrvoLine(TOrvoLineKind kind, const QString& name, const QString& message) const;
    bool DebugSwitch(int index) const { return debugOptions_.Switches[std::size_t(index)] != 0; }

    // Raw regions of the block.
    TOrvoImageBlock Block{};
    std::array<std::uint8_t, kOrvoChannelBytesSize> ChannelBytes{};
    std::span<std::uint8_t> RAM() { return std::span(Block).subspan(kOrvoBlockRAM, kOrvoRAMSize); }
    std::span<std::uint8_t> Config() { return std::span(Block).subspan(kOrvoBlockConfig, kOrvoConfigSize); }
    std::span<std::uint8_t> StatusHeader() { return std::span(Block).subspan(kOrvoBlockStatus, kOrvoStatusHeaderSize); }
    std::span<const std::uint8_t> StatusHeader() const {
        return std::span(Block).subspan(kOrvoBlockStatus, kOrvoStatusHeaderSize);
    }
    std::uint8_t RAMByte(int address) const { return Block[std::size_t(kOrvoBlockRAM + address - kOrvoRAMFirst)]; }
    std::uint32_t RAMValue(int address, int width) const;     // little-endian, width bytes
    std::uint32_t ConfigValue(int offset, int width) const;   // little-endian, width bytes
    void PutConfigValue(int offset, int width, std::uint32_t value);
    std::uint16_t ConfigAddressB() const;                     // status header word 12
    std::uint32_t FirmwareVersionValue() const;               // bytes 0..3, major in the top byte

protected:
    TLoggerInterfaceDebugOptions debugOptions_;

private:
    TKV6LoggerInterfaceCOMPort* port_ = nullptr;
    TKV6InterfaceResult result_ = KV6Result::UnknownError;
    QString resultText_;
};

}  // namespace kvw
