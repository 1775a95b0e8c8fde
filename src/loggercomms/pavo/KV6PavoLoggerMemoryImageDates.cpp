/*
 * Derives trip dates by counting back from the moment the logger's running counters were read.
 * Activation comes first, the last sample is placed relative to it, and the first sample, start
 * and initial sample follow from that, so an error in CountersReadUTC shifts them all alike.
 * Outside Logging and Stopped the sample and start dates are 0, meaning no date.
 */
#include "loggercomms/pavo/KV6PavoLoggerMemoryImage.h"

#include "foundation/Rounding.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"

#include <algorithm>

namespace kvw {

namespace {

constexpr double kOneSecond = 1.0 / 86400.0;
// About 65533.9 seconds, so 65533 still counts as a countdown and 65534 does not.
constexpr double kLongestCountdown = 0.75849421296;  // days: the 16-bit countdown's range

}  // namespace

bool TKV6PavoLoggerMemoryImage::LoggingOrStopped() const {
    const TKV6LoggerMode mode = GetLoggerMode();
    return mode == KV6LoggerMode::Logging || mode == KV6LoggerMode::Stopped;
}

TDateTime TKV6PavoLoggerMemoryImage::GetTimeSinceActivation() const {
    return ByteNegatedSeconds32ToDateTime(RAMValue(0x3C, 4));
}

TDateTime TKV6PavoLoggerMemoryImage::GetLDSDateOfActivation() const {
    // A fixed reference keeps the date steady between calls; with the current time it would drift
    // as the image ages.
    const TDateTime reference = CountersReadUTC != 0 ? CountersReadUTC : UTCNow();
    return reference - GetTimeSinceActivation();
}

TDateTime TKV6PavoLoggerMemoryImage::GetLDSDateOfLastSample() const {
    if (!LoggingOrStopped())
        return 0;
    return GetLDSDateOfActivation() + ByteNegatedSeconds32ToDateTime(RAMValue(0x40, 4));
}

TDateTime TKV6PavoLoggerMemoryImage::GetLDSDateOfFirstSample() const {
    if (!LoggingOrStopped())
        return 0;
    // Ten samples five minutes apart put the first 45 minutes before the last. After a wrap this
    // is the oldest sample kept, not the first taken.
    return GetLDSDateOfLastSample() - (GetSamplesLogged() - 1) * GetSamplePeriod();
}

TDateTime TKV6PavoLoggerMemoryImage::GetLDSDateStarted() const {
    if (!LoggingOrStopped())
        return 0;
    // Once samples are overwritten the first one is gone, so the start falls back to activation.
    return GetOverwriting() ? GetLDSDateOfActivation() : GetLDSDateOfFirstSample() - GetStartDelay();
}

TDateTime TKV6PavoLoggerMemoryImage::GetLDSDateOfInitialSample() const {
    return LoggingOrStopped() ? GetLDSDateStarted() + GetStartDelay() : 0.0;
}

int TKV6PavoLoggerMemoryImage::GetAllSamplesLogged() const {
    if (!LoggingOrStopped())
        return 0;
    // Counts overwritten samples too: 100 minutes at a five-minute period gives 20 intervals and
    // 21 samples. The one-second floor prevents division by a zero period.
    const double count =
        (GetLDSDateOfLastSample() - GetLDSDateOfInitialSample()) / std::max(GetSamplePeriod(), kOneSecond) + 1;
    // The clamp keeps the conversion within int and turns a negative count into 0.
    return int(Round(std::clamp(count, 0.0, 2147483647.0)));
}

TDateTime TKV6PavoLoggerMemoryImage::GetTimeTillNextSample() const {
    return NegatedSeconds16ToDateTime(std::uint16_t(RAMValue(0x44, 2)));
}

TDateTime TKV6PavoLoggerMemoryImage::GetStartDelayRemaining() const {
    switch (GetLoggerMode()) {
    case KV6LoggerMode::Ready:
        // The countdown has not begun, so the full configured delay remains.
        return GetStartDelay();
    case KV6LoggerMode::StartDelay: {
        const TDateTime left = GetTimeTillNextSample();
        return left < kLongestCountdown ? left : 0.0;
    }
    default:
        return 0;
    }
}

}  // namespace kvw
