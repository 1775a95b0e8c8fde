/*
 * Keeps the outcome of the last Jov operation, writes its trace lines and handles the key counter
 * inside the internal RAM image. The setters that take a name store the code and text through
 * SetResultCode first, then trace only if the Commands switch is on, so the stored result does not
 * depend on tracing. Trace lines go through JovDebugLine, which labels them by whether a port is
 * set.
 */
#include "loggercomms/KV6Jov1Jov3LoggerMemoryImages.h"

#include "foundation/ODShell.h"

namespace kvw {

// The external image gets its full size here, zero-filled, so offsets below kJovExternalMemorySize
// are valid before any read.
TKV6Jov1Jov3LoggerMemoryImages::TKV6Jov1Jov3LoggerMemoryImages() : ExternalImage(kJovExternalMemorySize, 0) {}

// Reaches only a port already set; SetPort itself does not pass the options on.
void TKV6Jov1Jov3LoggerMemoryImages::SetDebugOptions(const TLoggerInterfaceDebugOptions& options) {
    debugOptions_ = options;
    if (port_)
        port_->SetDebugOptions(options);
}

void TKV6Jov1Jov3LoggerMemoryImages::SetResultCode(TKV6InterfaceResult code, const QString& text) {
    result_ = code;
    resultText_ = text;
}

void TKV6Jov1Jov3LoggerMemoryImages::SetResultWithName(const QString& name, TKV6InterfaceResult code) {
    SetResultCode(code, QString());
    if (!DebugSwitch(JovDebug::Commands))
        return;
    JovDebugLine(QStringLiteral("Set Jov1Jov3 interface result \"%1\" (%2)").arg(ResultText(code), name));
    // The two conversion codes report progress, so they get no error line.
    if (code != KV6Result::OK && code != KV6Result::ConversionInProgress && code != KV6Result::ConversionCompleted)
        JovDebugLine(QStringLiteral(" *** ERROR (%1) *** LI Error: %2").arg(name, ResultText(code)));
}

void TKV6Jov1Jov3LoggerMemoryImages::SetResultWithText(const QString& name, TKV6InterfaceResult code, const QString& text) {
    SetResultCode(code, text);
    if (!DebugSwitch(JovDebug::Commands))
        return;
    JovDebugLine(QStringLiteral("Set Jov1Jov3 interface result \"%1-%2\" (%3)").arg(ResultText(code), text, name));
    if (code != KV6Result::OK)
        JovDebugLine(QStringLiteral(" *** ERROR (%1) *** LI Error: %2 (%3)").arg(name, ResultText(code), text));
}

void TKV6Jov1Jov3LoggerMemoryImages::ClearResult() { SetResultCode(KV6Result::OK, QString()); }

void TKV6Jov1Jov3LoggerMemoryImages::SetResultOK(const QString& name) {
    ClearResult();
    if (DebugSwitch(JovDebug::Commands))
        JovDebugLine(QStringLiteral("Set Jov1Jov3 interface result OK (%1)").arg(name));
}

// Starts from UnknownError, so an operation that sets no result does not read as OK.
void TKV6Jov1Jov3LoggerMemoryImages::ResetResult() { SetResultCode(KV6Result::UnknownError, QString()); }

void TKV6Jov1Jov3LoggerMemoryImages::JovDebugLine(const QString& text) const {
    // Width -2 pads on the right: port 3 prints as "COM3 ", in line with COM12.
    if (port_)
        ODSLogText(QStringLiteral("Jov3   : (COM%1) %2").arg(port_->GetCOMNumber(), -2).arg(text));
    else
        ODSLogText(QStringLiteral("Jov3   : (KV File) %1").arg(text));
}

std::uint16_t TKV6Jov1Jov3LoggerMemoryImages::KeyCounter() const {
    // Low byte first: 34h at offset 60 and 12h at 61 give 1234h.
    return std::uint16_t(InternalImage[kJovKeyOffset] | (InternalImage[kJovKeyOffset + 1] << 8));
}

void TKV6Jov1Jov3LoggerMemoryImages::SetKeyCounter(std::uint16_t counter) {
    InternalImage[kJovKeyOffset] = std::uint8_t(counter & 0xFF);
    InternalImage[kJovKeyOffset + 1] = std::uint8_t(counter >> 8);
}

}  // namespace kvw
