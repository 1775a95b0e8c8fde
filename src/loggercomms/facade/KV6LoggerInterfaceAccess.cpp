// Accessors whose answer depends on the family beyond a plain call, and the setters.

#include "loggercomms/facade/KV6LoggerInterface.h"

namespace kvw {

namespace {

// Fallback for the alarm getters that only an Orvo engine can answer. It accepts any engine type,
// yet an Orvo engine still reaches the overload beside it, because C++ prefers a non-template
// match over an equally good template one. Every other engine lands here and yields false.
const auto kNotOrvo = [](const auto&) { return false; };

} // namespace

// Replaces the contents of points rather than adding to them, so a caller may reuse one container
// for several channels.
void TKV6LoggerInterface::GetCalibrationPoints(int channel, TKV6CalibrationPoints& points) const
{
    // Cleared before the engine is asked, so points left from an earlier channel cannot mix with
    // whatever the engine puts in.
    points.clear();
    Ask<void>([&](const auto& e) { e.GetCalibrationPoints(channel, points); });
}

bool TKV6LoggerInterface::GetLowerLimitExternalAlarm() const
{
    // The result type is given to Ask explicitly because the overloads are separate functions that
    // need not return the same type.
    return Ask<bool>(TEngineOverloads{
        [](const TKV6OrvoLoggerInterface& e) { return e.GetLowerLimitExternalAlarm(); }, kNotOrvo});
}

bool TKV6LoggerInterface::GetUpperLimitExternalAlarm() const
{
    return Ask<bool>(TEngineOverloads{
        [](const TKV6OrvoLoggerInterface& e) { return e.GetUpperLimitExternalAlarm(); }, kNotOrvo});
}

bool TKV6LoggerInterface::GetSREExternalAlarm() const
{
    return Ask<bool>(
        TEngineOverloads{[](const TKV6OrvoLoggerInterface& e) { return e.GetSREExternalAlarm(); }, kNotOrvo});
}

bool TKV6LoggerInterface::GetLowBatteryExternalAlarm() const
{
    return Ask<bool>(TEngineOverloads{
        [](const TKV6OrvoLoggerInterface& e) { return e.GetLowBatteryExternalAlarm(); }, kNotOrvo});
}

// Only an Orvo engine is asked. For the others the 0 is a fixed answer, not a value read from the
// logger.
int TKV6LoggerInterface::GetTimeZoneIDStarted() const
{
    return Ask<int>(
        TEngineOverloads{[](const TKV6OrvoLoggerInterface& e) { return e.GetTimeZoneIDStarted(); },
                         [](const auto&) { return 0; }});
}

// Pavo and Orvo loggers keep no zone of their reading: the computer's zone stands in.
double TKV6LoggerInterface::GetTimeZoneOffsetSamplesRead() const
{
    return Ask<double>(
        TEngineOverloads{[this](const TKV6PavoLoggerInterface&) { return services_.utcOffsetDays(); },
                         [this](const TKV6OrvoLoggerInterface&) { return services_.utcOffsetDays(); },
                         [](const auto& e) { return e.GetTimeZoneOffsetSamplesRead(); }});
}

// Uses the same split by family as GetTimeZoneOffsetSamplesRead. Change the two together, or the
// name and the offset could describe different zones.
QString TKV6LoggerInterface::GetTimeZoneNameSamplesRead() const
{
    return Ask<QString>(
        TEngineOverloads{[this](const TKV6PavoLoggerInterface&) { return services_.timezoneName(); },
                         [this](const TKV6OrvoLoggerInterface&) { return services_.timezoneName(); },
                         [](const auto& e) { return e.GetTimeZoneNameSamplesRead(); }});
}

// For Pavo and Orvo the answer is fixed and the engine is not consulted. The generic body is
// compiled only for engines that reach it, so those two need not offer this getter at all.
bool TKV6LoggerInterface::GetStartDelayAvailable() const
{
    return Ask<bool>(TEngineOverloads{[](const TKV6PavoLoggerInterface&) { return true; },
                                      [](const TKV6OrvoLoggerInterface&) { return true; },
                                      [](const auto& e) { return e.GetStartDelayAvailable(); }});
}

std::uint8_t TKV6LoggerInterface::GetDesignatedUseMode() const
{
    // The plain 0 is an int here and becomes a std::uint8_t through the result type named in Ask.
    return Ask<std::uint8_t>(TEngineOverloads{[](const TKV6PavoLoggerInterface&) { return 0; },
                                              [](const auto& e) { return e.GetDesignatedUseMode(); }});
}

std::uint8_t TKV6LoggerInterface::GetSRELimit(int channel) const
{
    // The Jov getter takes no channel, so on that family every channel number, even one out of
    // range, gives the same limit.
    return Ask<std::uint8_t>(
        TEngineOverloads{[](const TKV6Jov1Jov3LoggerInterface& e) { return e.GetSRELimit(); },
                         [channel](const auto& e) { return e.GetSRELimit(channel); }});
}

// The Jov rule: a known mode and a variant of 1..4.
bool TKV6LoggerInterface::LoggerIsConfigured() const
{
    return Ask<bool>(TEngineOverloads{[](const TKV6Jov1Jov3LoggerInterface& e) {
                                          const TKV6LoggerMode mode = e.GetLoggerMode();
                                          const std::uint8_t variant = e.GetVariant();
                                          // The mode test is a range check, so it relies on Ready
                                          // and Stopped being the lowest and highest of the
                                          // accepted modes; a mode added outside that span counts
                                          // as not configured. Both tests must pass: variant 4 in
                                          // mode Ready gives true, while variant 0 or 5 gives
                                          // false in any mode.
                                          return mode >= KV6LoggerMode::Ready &&
                                                 mode <= KV6LoggerMode::Stopped && variant >= 1 &&
                                                 variant <= 4;
                                      },
                                      [](const auto& e) { return e.LoggerIsConfigured(); }});
}

// Statistics of the recorded samples mean something only while logging or once stopped.
bool TKV6LoggerInterface::RecordedStatisticsAvailable() const
{
    // The mode is fetched anew on each call, so the answer follows the engine's current mode and
    // nothing is cached in between.
    const TKV6LoggerMode mode = GetLoggerMode();
    return mode == KV6LoggerMode::Logging || mode == KV6LoggerMode::Stopped;
}

double TKV6LoggerInterface::GetLoggedSamplesMaximum(int channel) const
{
    // The gate comes before the engine is asked, so figures it may still hold in another mode are
    // not passed on. A returned 0 can therefore mean "no statistics" as well as a true reading of
    // zero; the mode tells them apart.
    if (!RecordedStatisticsAvailable())
        return 0;
    // Jov keeps one figure for the whole logger and ignores channel; the other families look it up
    // by channel. The minimum and the mean below follow the same pattern.
    return Ask<double>(
        TEngineOverloads{[](const TKV6Jov1Jov3LoggerInterface& e) { return e.GetLoggedSamplesMaximum(); },
                         [channel](const auto& e) { return e.GetLoggedSamplesMaximum(channel); }});
}

double TKV6LoggerInterface::GetLoggedSamplesMinimum(int channel) const
{
    if (!RecordedStatisticsAvailable())
        return 0;
    return Ask<double>(
        TEngineOverloads{[](const TKV6Jov1Jov3LoggerInterface& e) { return e.GetLoggedSamplesMinimum(); },
                         [channel](const auto& e) { return e.GetLoggedSamplesMinimum(channel); }});
}

double TKV6LoggerInterface::GetLoggedSamplesMean(int channel) const
{
    if (!RecordedStatisticsAvailable())
        return 0;
    return Ask<double>(
        TEngineOverloads{[](const TKV6Jov1Jov3LoggerInterface& e) { return e.GetLoggedSamplesMean(); },
                         [channel](const auto& e) { return e.GetLoggedSamplesMean(channel); }});
}

int TKV6LoggerInterface::GetAllSamplesLogged() const
{
    if (!RecordedStatisticsAvailable())
        return 0;
    // A single generic lambda serves all families, since the count is taken without a channel even
    // where the statistics above need one.
    return Ask<int>([](const auto& e) { return e.GetAllSamplesLogged(); });
}

// ---- setters: pending values for the next write ----------------------------------------------

namespace {
// Drops a setting that the Jov family does not take, without telling the caller. The parameter has
// to stay a non-const reference: with a const one, the generic auto& overload beside it would be
// the better match for a modifiable engine, and the call would go there instead.
const auto kJovHasNone = [](TKV6Jov1Jov3LoggerInterface&) {};
} // namespace

void TKV6LoggerInterface::ClearControlFlags()
{
    // With no overload set, the call goes to whichever engine is active, so each family must
    // provide the method for this to compile. The same holds for the other setters that pass one
    // generic lambda.
    Tell([](auto& e) { e.ClearControlFlags(); });
}
void TKV6LoggerInterface::SetLoopOverwrite(bool on)
{
    Tell([on](auto& e) { e.SetLoopOverwrite(on); });
}
void TKV6LoggerInterface::SetStartWithButton(bool on)
{
    Tell([on](auto& e) { e.SetStartWithButton(on); });
}
void TKV6LoggerInterface::SetStopWithButton(bool on)
{
    Tell([on](auto& e) { e.SetStopWithButton(on); });
}
void TKV6LoggerInterface::SetMarkWithButton(bool on)
{
    Tell([on](auto& e) { e.SetMarkWithButton(on); });
}

void TKV6LoggerInterface::SetMarkWithEvent(bool on)
{
    Tell(TEngineOverloads{kJovHasNone, [on](auto& e) { e.SetMarkWithEvent(on); }});
}

void TKV6LoggerInterface::SetEnableLED(bool on)
{
    Tell(TEngineOverloads{kJovHasNone, [on](auto& e) { e.SetEnableLED(on); }});
}

void TKV6LoggerInterface::SetReuseWithButton(bool on)
{
    Tell(TEngineOverloads{kJovHasNone, [on](auto& e) { e.SetReuseWithButton(on); }});
}

void TKV6LoggerInterface::SetLowerLimitExternalAlarm(bool on)
{
    // Counterpart of GetLowerLimitExternalAlarm. On a family other than Orvo the value is
    // discarded, so setting true and then reading back still gives false.
    Tell(TEngineOverloads{[on](TKV6OrvoLoggerInterface& e) { e.SetLowerLimitExternalAlarm(on); },
                          [](auto&) {}});
}

void TKV6LoggerInterface::SetUpperLimitExternalAlarm(bool on)
{
    Tell(TEngineOverloads{[on](TKV6OrvoLoggerInterface& e) { e.SetUpperLimitExternalAlarm(on); },
                          [](auto&) {}});
}

void TKV6LoggerInterface::SetSREExternalAlarm(bool on)
{
    Tell(TEngineOverloads{[on](TKV6OrvoLoggerInterface& e) { e.SetSREExternalAlarm(on); }, [](auto&) {}});
}

void TKV6LoggerInterface::SetLowBatteryExternalAlarm(bool on)
{
    Tell(TEngineOverloads{[on](TKV6OrvoLoggerInterface& e) { e.SetLowBatteryExternalAlarm(on); },
                          [](auto&) {}});
}

void TKV6LoggerInterface::SetUnitsFahrenheit(bool on)
{
    Tell(TEngineOverloads{kJovHasNone, [on](auto& e) { e.SetUnitsFahrenheit(on); }});
}

void TKV6LoggerInterface::SetResolution(bool fahrenheit, double value)
{
    // Unit and value travel in one call, so the engine receives both together and is never left
    // with a new value under an old unit.
    Tell(TEngineOverloads{kJovHasNone, [=](auto& e) { e.SetResolution(fahrenheit, value); }});
}

void TKV6LoggerInterface::SetMinimumTemperature(double value)
{
    Tell(TEngineOverloads{kJovHasNone, [value](auto& e) { e.SetMinimumTemperature(value); }});
}

void TKV6LoggerInterface::SetRefurbishCount(int count)
{
    Tell([count](auto& e) { e.SetRefurbishCount(count); });
}

void TKV6LoggerInterface::SetFactoryResetNeeded(std::uint8_t value)
{
    // Here Pavo is the exception, not Jov: its engine ignores the request and every other one
    // receives the value unchanged.
    Tell(TEngineOverloads{[](TKV6PavoLoggerInterface&) {},
                          [value](auto& e) { e.SetFactoryResetNeeded(value); }});
}

void TKV6LoggerInterface::SetLoggingMode(std::uint8_t mode)
{
    Tell([mode](auto& e) { e.SetLoggingMode(mode); });
}
void TKV6LoggerInterface::SetUserData(const QString& text)
{
    // The text is captured by reference, which relies on Tell running the lambda before it
    // returns.
    Tell([&text](auto& e) { e.SetUserData(text); });
}

void TKV6LoggerInterface::SetUpperLimit(int channel, double value)
{
    // Unlike the statistics getters, this passes the channel to every family, Jov included. No
    // range check is made here on either the channel or the value.
    Tell([=](auto& e) { e.SetUpperLimit(channel, value); });
}

void TKV6LoggerInterface::SetLowerLimit(int channel, double value)
{
    Tell([=](auto& e) { e.SetLowerLimit(channel, value); });
}

void TKV6LoggerInterface::SetAlarmDelay(int channel, std::uint8_t value)
{
    Tell([=](auto& e) { e.SetAlarmDelay(channel, value); });
}

void TKV6LoggerInterface::SetSREEnable(int channel, bool on)
{
    // Jov does receive this switch, although the delay and limit setters below skip it.
    Tell([=](auto& e) { e.SetSREEnable(channel, on); });
}

// The Jov safe-range delay is its alarm delay, and it has no safe-range limit of its own.
void TKV6LoggerInterface::SetSREDelay(int channel, std::uint8_t value)
{
    Tell(TEngineOverloads{kJovHasNone, [=](auto& e) { e.SetSREDelay(channel, value); }});
}

void TKV6LoggerInterface::SetSRELimit(int channel, std::uint8_t value)
{
    // On Jov the value is dropped, while GetSRELimit still answers from the engine, so a read
    // after this call does not reflect what was passed in.
    Tell(TEngineOverloads{kJovHasNone, [=](auto& e) { e.SetSRELimit(channel, value); }});
}

} // namespace kvw
