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

}  // namespace kvw
