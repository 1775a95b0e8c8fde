/*
 * Puts the packet engine behind the interface the facade calls, mostly by passing each call
 * straight on. Reads and commands run in the engine and leave their outcome there, to be fetched
 * through ResultCode and ResultText; the getters then answer from the engine's status header,
 * configuration bytes and decoded data. The only state kept here besides the engine is a count of
 * detection attempts.
 */
#pragma once

// Orvo engine (class 4) as the facade sees it: the packet engine carries detection, the kernel
// and sample reads, start, stop, re-use, pass phrases and conversions; values the image does not
// answer yet keep the no-class defaults of the pending base.

#include "loggercomms/KV6LoggerInterfaceDefaults.h"
#include "loggercomms/KV6LoggerInterfaceOrvoEngine.h"

namespace kvw {

class TKV6OrvoLoggerInterface : public TKV6PendingLoggerEngine {
public:
    // The services are moved into the engine, which this object owns by value and which lives
    // exactly as long as it does.
    explicit TKV6OrvoLoggerInterface(TOrvoLinkServices services = DefaultOrvoLinkServices())
        : TKV6PendingLoggerEngine(QStringLiteral("Orvo")), engine_(std::move(services)) {}

    // Calls made directly on the engine share its result and image, but a detection started this
    // way is not counted in DetectionCalls.
    TKV6OrvoLoggerEngine& Engine() { return engine_; }
    const TKV6OrvoLoggerEngine& Engine() const { return engine_; }

    TKV6InterfaceResult ResultCode() const { return engine_.Result(); }
    const QString& ResultText() const { return engine_.ResultTextValue(); }
    void ResetResult() { engine_.ResetResult(); }
    void SetPort(TKV6LoggerInterfaceCOMPort* port) { engine_.SetPort(port); }
    void SetDebugOptions(const TLoggerInterfaceDebugOptions& options) { engine_.SetDebugOptions(options); }
    const TCommandStatsArray& CommandStats() const { return engine_.CommandStats(); }
    void ResetCommandStats() { engine_.ResetCommandStats(); }
    int DetectionCalls() const { return detectionCalls_; }

    // Counted before the engine runs, so an attempt that finds no logger counts too.
    TKV6LoggerClass CheckForOrvoLoggerClassEx() { ++detectionCalls_; return engine_.CheckForOrvoLoggerClassEx(); }
    TKV6LoggerClass CheckForOrvoLoggerClass() { ++detectionCalls_; return engine_.CheckForOrvoLoggerClass(); }

    void ReadOrvoKernelInformation() { engine_.ReadOrvoKernelInformation(); }
    // The unnamed text and the last number are ignored; count is handed on by reference, so the
    // caller sees what the engine does to it.
    void ReadOrvoLoggedData(const TLoggerReadProgressProc& progress, void* argument, const QString&, int& count, int) {
        engine_.ReadOrvoLoggedData(progress, argument, count);
    }
    // Sends nothing; clearing the result keeps an earlier failure from being taken for this
    // call's.
    void ReadFirmwareVersion() { engine_.ClearResult(); }  // the version came with the status
    void StartLogger(int timezoneIndex, TDateTime localNow, double utcOffsetDays) {
        engine_.StartLogger(timezoneIndex, localNow, utcOffsetDays);
    }
    void StopLogger() { engine_.StopLogger(); }
    void ReuseLogger() { engine_.ReuseLogger(); }
    void ReadLoggerMode() { engine_.ReadLoggerMode(); }
    void ReadSerialNumber() { engine_.ReadSerialNumber(); }
    void ReadStartDelayRemaining() { engine_.ReadStartDelayRemaining(); }
    void ReadLoggerType() { engine_.ReadLoggerType(); }
    void ReadFactoryFlags() { engine_.ReadFactoryFlags(); }
    bool SubmitPassPhrase(const QString& text) { return engine_.SubmitPassPhrase(text); }
    bool LoggerHasNoPassPhrase() { return engine_.LoggerHasNoPassPhrase(); }
    void ChangePassPhrase(const QString& current, const QString& next) { engine_.ChangePassPhrase(current, next); }
    void ClearPassPhrase(const QString& current) { engine_.ClearPassPhrase(current); }
    void RequestConversion(int kind) { engine_.RequestConversion(kind); }
    void ReadConversionStatus(int kind) { engine_.ReadConversionStatus(kind); }
    void ReadConversionResult(int kind) { engine_.ReadConversionResult(kind); }

    TVersionNumber GetFirmwareVersion() const;
    TKV6LoggerMode GetLoggerMode() const;
    // Four bytes, lowest first: 01 02 00 00 gives 513.
    std::uint32_t GetSerialNumber() const { return engine_.ConfigValue(OrvoConfig::SerialNumber, 4); }
    TDynamicArrayOfDouble GetSamples(int channel) const;
    TMarkerList GetMarkers() const { return engine_.Decoded().markers; }

private:
    TKV6OrvoLoggerEngine engine_;
    // Only goes up; ResetCommandStats leaves it alone.
    int detectionCalls_ = 0;
};

}  // namespace kvw
