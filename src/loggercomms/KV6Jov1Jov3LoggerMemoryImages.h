#pragma once

// Images of a Jov logger's two memories, the result of the last operation and the debug lines the
// engine shares. Holds only what the link layer needs; the field accessors build on it.

#include "loggercomms/SerialInterface2.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kvw {

inline constexpr int kJovInternalRAMSize = 128;
inline constexpr int kJovExternalMemorySize = 32768;
inline constexpr int kJovConfigurationBlockSize = 256;
inline constexpr int kJovKeyOffset = 60;  // protected-command counter, 16-bit little-endian

namespace JovDebug {
inline constexpr int Retries = 0;   // retry and detection traces
inline constexpr int Timeouts = 1;  // time-out traces
inline constexpr int Commands = 2;  // command traces and result lines
}  // namespace JovDebug

class TKV6Jov1Jov3LoggerMemoryImages {
public:
    TKV6Jov1Jov3LoggerMemoryImages();
    virtual ~TKV6Jov1Jov3LoggerMemoryImages() = default;
    TKV6Jov1Jov3LoggerMemoryImages(const TKV6Jov1Jov3LoggerMemoryImages&) = delete;
    TKV6Jov1Jov3LoggerMemoryImages& operator=(const TKV6Jov1Jov3LoggerMemoryImages&) = delete;

    void SetDebugOptions(const TLoggerInterfaceDebugOptions& options);
    void SetPort(TKV6LoggerInterfaceCOMPort* port) { port_ = port; }  // not owned
    TKV6LoggerInterfaceCOMPort* Port() const { return port_; }

    // Result of the last operation.
    TKV6InterfaceResult Result() const { return result_; }
    const QString& ResultTextValue() const { return resultText_; }
    void SetResultCode(TKV6InterfaceResult code, const QString& text);
    void SetResultWithName(const QString& name, TKV6InterfaceResult code);
    void SetResultWithText(const QString& name, TKV6InterfaceResult code, const QString& text);
    void ClearResult();
    void SetResultOK(const QString& name);
    void ResetResult();
    QString GetResultText() const { return ResultText(result_); }

    void JovDebugLine(const QString& text) const;
    void JovTimeoutLine(const QString& text) const { JovDebugLine(QStringLiteral("Timeout: ") + text); }

    std::uint16_t KeyCounter() const;
    void SetKeyCounter(std::uint16_t counter);

    std::array<std::uint8_t, kJovInternalRAMSize> InternalImage{};
    std::vector<std::uint8_t> ExternalImage;  // kJovExternalMemorySize bytes; 0..255 the configuration block
    std::uint8_t VersionByte = 0;
    std::uint8_t BuildByte = 0;
    std::uint16_t CRCAccumulator = 0;
    std::uint16_t ReceivedCRC = 0;

protected:
    bool DebugSwitch(int index) const { return debugOptions_.Switches[std::size_t(index)] != 0; }

    TLoggerInterfaceDebugOptions debugOptions_;

private:
    TKV6LoggerInterfaceCOMPort* port_ = nullptr;
    TKV6InterfaceResult result_ = KV6Result::OK;
    QString resultText_;
};

}  // namespace kvw
