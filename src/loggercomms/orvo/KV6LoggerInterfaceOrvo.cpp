#include "loggercomms/orvo/KV6LoggerInterfaceOrvo.h"

#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"

namespace kvw {

TVersionNumber TKV6OrvoLoggerInterface::GetFirmwareVersion() const {
    const auto header = engine_.StatusHeader();
    TVersionNumber version;
    version.major = header[0];
    version.minor = header[1];
    version.release = header[2];
    version.build = header[3];
    return version;
}

TDynamicArrayOfDouble TKV6OrvoLoggerInterface::GetSamples(int channel) const {
    if (channel < 1 || channel > kOrvoPhysicalChannels)
        return {};
    return engine_.Decoded().samples[std::size_t(channel)];
}

bool TKV6OrvoLoggerInterface::SetStartOnDateTimeParameters(bool enable, TDateTime utcStart, TDateTime delay) {
    startOnUTC_ = enable ? utcStart : 0.0;
    if (!enable) {
        engine_.SetControlFlag(OrvoControl::StartOnDateTimeEnable, false);
        return engine_.SetStartDelay(delay);
    }
    engine_.SetControlFlag(OrvoControl::StartOnDateTimeEnable, true);
    const TDateTime now = engine_.UTCNow();
    engine_.PutConfigValue(OrvoConfig::StartDelay, 4, DateTimeToNegatedSeconds32(utcStart - now));
    engine_.ClearResult();
    return true;
}

bool TKV6OrvoLoggerInterface::StartsAtSetDate() const {
    return startOnUTC_ != 0 && engine_.GetLoggerMode() == KV6LoggerMode::Ready &&
           engine_.GetControlFlag(OrvoControl::StartOnDateTimeEnable);
}

TDateTime TKV6OrvoLoggerInterface::GetStartOnUTCDateTime() const {
    return StartsAtSetDate() ? startOnUTC_ : engine_.GetStartOnUTCDateTime();
}

void TKV6OrvoLoggerInterface::StartLogger(int timezoneIndex, TDateTime utcNow,
                                          const std::function<double(TDateTime)>& offsetAt) {
    const TDateTime startSecond = TKV6OrvoLoggerEngine::StartSecond(utcNow);
    const bool atDate = StartsAtSetDate();
    if (atDate) {
        // The logger counts its delay from the start command, which follows the whole parameter
        // write: the span to the date is counted again from the second the start is kept as, so the
        // logger starts at the date, not that much later, and its dates come out whole.
        engine_.PutConfigValue(OrvoConfig::StartDelay, 4, DateTimeToNegatedSeconds32(startOnUTC_ - startSecond));
        engine_.InitialiseMemoryWriteInterface();
        if (engine_.Result() == KV6Result::OK)
            engine_.WriteStartDelayOrStartTime();
        if (engine_.Result() != KV6Result::OK)
            return;
    }
    const TDateTime tripStart = atDate ? startOnUTC_ : startSecond + engine_.GetStartDelay();
    engine_.StartLogger(timezoneIndex, utcNow, offsetAt(tripStart));
}

}  // namespace kvw
