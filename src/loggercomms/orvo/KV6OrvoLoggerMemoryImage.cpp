/*
 * Keeps the result of the last operation, writes trace lines and gives multi-byte access to the
 * image block on which the decoded values rest. The result setters go through StoreOrvoResult, so
 * code and text change together, and they differ in the debug switch that makes them trace. The
 * config readers and writer index Block directly without a range check, so callers must pass
 * offsets that stay inside the region.
 */
#include "loggercomms/orvo/KV6OrvoLoggerMemoryImage.h"

#include "foundation/ODShell.h"

namespace kvw {

// The options reach the port only if one is attached at this moment. SetPort does not pass them
// on, so the port has to be set first or the options set again.
void TKV6OrvoLoggerMemoryImage::SetDebugOptions(const TLoggerInterfaceDebugOptions& options) {
    debugOptions_ = options;
    if (port_)
        port_->SetDebugOptions(options);
}

QString TKV6OrvoLoggerMemoryImage::GetResultText() const {
    if (result_ == KV6Result::OK)
        return QStringLiteral("OK");
    return QStringLiteral("%1 - %2").arg(ResultText(result_), resultText_);
}

void TKV6OrvoLoggerMemoryImage::StoreOrvoResult(TKV6InterfaceResult code, const QString& text) {
    result_ = code;
    resultText_ = text;
}

// Also empties the text, so a message from an earlier failure cannot stay beside the new code.
void TKV6OrvoLoggerMemoryImage::SetOrvoResult(TKV6InterfaceResult code) {
    StoreOrvoResult(code, QString());
    if (DebugSwitch(OrvoDebug::Packets))
        OrvoLine(TOrvoLineKind::Plain, QStringLiteral("SetOrvoResult"),
                 QStringLiteral("Result := %1").arg(ResultText(code)));
}

// The result is stored whether or not the trace switch is on. The code decides the prefix of the
// line: anything but OK is marked as an error.
void TKV6OrvoLoggerMemoryImage::SetOrvoExtendedResult(TKV6InterfaceResult code, const QString& text) {
    StoreOrvoResult(code, text);
    if (DebugSwitch(OrvoDebug::Results))
        OrvoLine(code == KV6Result::OK ? TOrvoLineKind::Plain : TOrvoLineKind::Error,
                 QStringLiteral("SetOrvoExtendedResult"),
                 QStringLiteral("Result: %1 - %2").arg(ResultText(code), text));
}

void TKV6OrvoLoggerMemoryImage::OrvoLine(TOrvoLineKind kind, const QString& name, const QString& message) const {
    // Indexed by the value of TOrvoLineKind, so the order here must match the enum and a new kind
    // needs its own prefix.
    static const char* const kPrefixes[] = {"                  ", "     INFO         ", "**** ALERT ****   ",
                                            "**** ERROR ****   "};
    const QString text =
        QStringLiteral("%1(%2): %3").arg(QLatin1String(kPrefixes[int(kind)]), name, message);
    if (port_)
        ODSLogText(QStringLiteral("Orvo  : (COM%1) %2").arg(port_->GetCOMNumber(), -2).arg(text));
    else
        ODSLogText(QStringLiteral("Orvo  : (KV File) %1").arg(text));
}

// Starts at the highest address so that the lowest byte ends up lowest. The result has 32 bits, so
// a width above 4 would lose the upper bytes.
std::uint32_t TKV6OrvoLoggerMemoryImage::RAMValue(int address, int width) const {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | RAMByte(address + i);
    return value;
}

// The offset counts from the start of the configuration region: offset 28 is byte 96 + 28 = 124 of
// the block.
std::uint32_t TKV6OrvoLoggerMemoryImage::ConfigValue(int offset, int width) const {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | Block[std::size_t(kOrvoBlockConfig + offset + i)];
    return value;
}

// Writes the low bytes of the value and drops the rest, so 1FFh written with width 1 is stored as
// FFh. ConfigValue with the same offset and width reads it back.
void TKV6OrvoLoggerMemoryImage::PutConfigValue(int offset, int width, std::uint32_t value) {
    for (int i = 0; i < width; ++i)
        Block[std::size_t(kOrvoBlockConfig + offset + i)] = std::uint8_t(value >> (8 * i));
}

std::uint16_t TKV6OrvoLoggerMemoryImage::ConfigAddressB() const {
    const auto header = StatusHeader();
    return std::uint16_t(header[12] | (header[13] << 8));
}

// The first byte is the highest here, unlike the other multi-byte values: 1, 2, 3, 4 gives
// 01020304h. Newer versions therefore compare as larger numbers.
std::uint32_t TKV6OrvoLoggerMemoryImage::FirmwareVersionValue() const {
    const auto header = StatusHeader();
    return (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16) | (std::uint32_t(header[2]) << 8) |
           header[3];
}

}  // namespace kvw
