/*
 * Unpacks the firmware version and one channel's samples from what the engine already holds.
 */
#include "loggercomms/KV6LoggerInterfaceOrvo.h"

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
    // Channels count from 1 and index the array directly; others give an empty list.
    if (channel < 1 || channel > kOrvoPhysicalChannels)
        return {};
    return engine_.Decoded().samples[std::size_t(channel)];
}

}  // namespace kvw
