/*
 * Works out a trip's dates and sample counts from the RAM and configuration images that the kernel
 * read has filled, so that read must come first. The logger mode picks the source. A Ready logger
 * still holding a trip is dated forwards from the start time in its configuration, while a logging
 * or stopped one is dated from running counters, set against the moment those were read. Where a
 * mode has no answer, the result is 0, which callers must take as no date.
 */
#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"

#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"
#include "loggermodel/KV6ValueEncodings.h"

#include <algorithm>

namespace kvw {

namespace {

constexpr int kSamplesWritten = 24;
constexpr int kSamplesLoggedRAM = 0x70;

bool LoggingOrStopped(TKV6LoggerMode mode) { return mode == KV6LoggerMode::Logging || mode == KV6LoggerMode::Stopped; }

}  // namespace

bool TKV6OrvoLoggerEngine::ReadyWithData() const {
    return GetLoggerMode() == KV6LoggerMode::Ready && !LoggerIsConfigured() && LoggerHoldsRecordedData();
}

TDateTime TKV6OrvoLoggerEngine::StartTime() const {
    const std::uint32_t seconds = ConfigValue(OrvoConfig::StartTime, 4);
    // Zero is kept as zero instead of being converted, so that GetStartOnUTCDateTime can test for
    // a missing start.
    return seconds == 0 ? 0.0 : Seconds2000ToDateTime(seconds);
}

int TKV6OrvoLoggerEngine::GetSamplesLogged() const {
    std::size_t longest = 0;
    for (const auto& samples : Decoded().samples)
        longest = std::max(longest, samples.size());
    const TKV6LoggerMode mode = GetLoggerMode();
    if (mode == KV6LoggerMode::Ready)
        return ReadyWithData() ? int(longest) : 0;
    if (!LoggingOrStopped(mode))
        return 0;
    // With nothing decoded the count falls back on the logger's own figures: the full capacity
    // once it overwrites, otherwise all samples logged. A Ready logger has no such fallback and
    // gives 0.
    if (longest > 0)
        return int(longest);
    return GetOverwriting() ? GetSampleCapacity() : GetAllSamplesLogged();
}

TDateTime TKV6OrvoLoggerEngine::GetTimeSinceActivation() const {
    return ByteNegatedSeconds32ToDateTime(RAMValue(kOrvoTimeSinceActivationRAM, 4));
}

TDateTime TKV6OrvoLoggerEngine::GetLDSDateOfActivation() const {
    // The counter was true when it was read, so subtracting it from a later clock would make the
    // activation date drift from call to call.
    const TDateTime reference = CountersReadUTC != 0 ? CountersReadUTC : UTCNow();
    return reference - GetTimeSinceActivation();
}

TDateTime TKV6OrvoLoggerEngine::GetLDSDateStarted() const {
    if (ReadyWithData())
        return StartTime();
    return LoggingOrStopped(GetLoggerMode()) ? GetLDSDateOfActivation() : 0.0;
}

TDateTime TKV6OrvoLoggerEngine::GetLDSDateOfLastSample() const {
    const TDateTime period = GetSamplePeriod();
    if (ReadyWithData()) {
        const int n = GetSamplesLogged();
        if (n == 0)
            return 0;
        // After overwriting, the samples held are fewer than those taken, so the date needs the
        // written count. Seven samples at 10 minutes put the last one 60 minutes after the first.
        const int count = GetOverwriting() ? int(ConfigValue(kSamplesWritten, 3)) : n;
        return StartTime() + GetStartDelay() + (count - 1) * period;
    }
    if (LoggingOrStopped(GetLoggerMode()))
        return GetLDSDateOfActivation() + ByteNegatedSeconds32ToDateTime(RAMValue(0x3D, 4));
    return 0;
}

TDateTime TKV6OrvoLoggerEngine::GetLDSDateOfInitialSample() const {
    if (ReadyWithData())
        return StartTime() + GetStartDelay();
    // Counts back by the RAM's count, where GetLDSDateOfFirstSample uses the samples held. With
    // 100 logged and 60 held, this goes back 99 periods and the other 59.
    if (LoggingOrStopped(GetLoggerMode()))
        return GetLDSDateOfLastSample() - (int(RAMValue(kSamplesLoggedRAM, 3)) - 1) * GetSamplePeriod();
    return 0;
}

TDateTime TKV6OrvoLoggerEngine::GetLDSDateOfFirstSample() const {
    const TDateTime period = GetSamplePeriod();
    const int n = GetSamplesLogged();
    if (ReadyWithData()) {
        if (n == 0)
            return 0;
        if (GetOverwriting())
            return StartTime() + GetStartDelay() +
                   (int(ConfigValue(kSamplesWritten, 3)) - GetLoggerCapacity() - 1) * period;
        return StartTime() + GetStartDelay();
    }
    if (LoggingOrStopped(GetLoggerMode()))
        return GetLDSDateOfLastSample() - (n - 1) * period;
    return 0;
}

TDateTime TKV6OrvoLoggerEngine::GetStartDelayRemaining() const {
    switch (GetLoggerMode()) {
    case KV6LoggerMode::Ready:
        return GetStartDelay();
    case KV6LoggerMode::StartDelay:
        // GetTimeTillNextSample reads the same RAM counter, so the mode must be checked before its
        // value is given a meaning.
        return NegatedSeconds32ToDateTime(RAMValue(0x41, 4));
    default:
        return 0;
    }
}

TDateTime TKV6OrvoLoggerEngine::GetTimeTillNextSample() const {
    return GetLoggerMode() == KV6LoggerMode::Logging ? NegatedSeconds32ToDateTime(RAMValue(0x41, 4)) : 0.0;
}

TDateTime TKV6OrvoLoggerEngine::GetStartOnUTCDateTime() const {
    const bool atDate = GetControlFlag(OrvoControl::StartOnDateTimeEnable);
    switch (GetLoggerMode()) {
    case KV6LoggerMode::Ready:
        // The delay field holds the span to a date counted from the start that followed its
        // programming: a Ready logger keeps no date of its own, only a trip's spent one.
        return atDate ? 0.0 : UTCNow() + GetStartDelay();
    case KV6LoggerMode::StartDelay:
        // The countdown was read with the running time: both count from the start's second.
        return (CountersReadUTC != 0 ? CountersReadUTC : UTCNow()) + GetStartDelayRemaining();
    default:
        // The date it started at: the delay counted from the start's second, not that second.
        return (StartTime() != 0 && atDate) ? StartTime() + GetStartDelay() : 0.0;
    }
}

}  // namespace kvw
