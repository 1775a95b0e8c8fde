// Getters the engines answer under the same name: each reads the engine of the current class, or
// the no-class table, and nothing else.

#include "loggercomms/facade/KV6LoggerInterface.h"

namespace kvw {

// The generic lambda is compiled for each engine type Ask may pass to it, so a new getter needs a
// const member of the same name and arguments in every one of them, the no-class table included. A
// packet family inherits that member from the table until it declares its own.
bool TKV6LoggerInterface::LoggerHasParameter(int kind) const
{
    return Ask<bool>([&](const auto& e) { return e.LoggerHasParameter(kind); });
}

// The class is looked up afresh on each call. Two getters called around a new identification can
// therefore answer for different loggers, so fetch values that belong together without identifying
// in between.
bool TKV6LoggerInterface::GetOverwriting() const
{
    return Ask<bool>([](const auto& e) { return e.GetOverwriting(); });
}

bool TKV6LoggerInterface::GetFull() const
{
    return Ask<bool>([](const auto& e) { return e.GetFull(); });
}

// Shows what the engine holds at this moment; the logger is not asked, so a read operation has to
// come first for the answer to be current.
bool TKV6LoggerInterface::GetLoopOverwrite() const
{
    return Ask<bool>([](const auto& e) { return e.GetLoopOverwrite(); });
}

bool TKV6LoggerInterface::GetStartWithButton() const
{
    return Ask<bool>([](const auto& e) { return e.GetStartWithButton(); });
}

bool TKV6LoggerInterface::GetStopWithButton() const
{
    return Ask<bool>([](const auto& e) { return e.GetStopWithButton(); });
}

bool TKV6LoggerInterface::GetStartOnDateTimeEnable() const
{
    return Ask<bool>([](const auto& e) { return e.GetStartOnDateTimeEnable(); });
}

bool TKV6LoggerInterface::GetMarkWithButton() const
{
    return Ask<bool>([](const auto& e) { return e.GetMarkWithButton(); });
}

bool TKV6LoggerInterface::GetMarkWithEvent() const
{
    return Ask<bool>([](const auto& e) { return e.GetMarkWithEvent(); });
}

bool TKV6LoggerInterface::GetEnableLED() const
{
    return Ask<bool>([](const auto& e) { return e.GetEnableLED(); });
}

bool TKV6LoggerInterface::GetReuseWithButton() const
{
    return Ask<bool>([](const auto& e) { return e.GetReuseWithButton(); });
}

bool TKV6LoggerInterface::GetUnitsFahrenheit() const
{
    return Ask<bool>([](const auto& e) { return e.GetUnitsFahrenheit(); });
}

// With no class this is 0.1, not 0, so a non-zero resolution does not prove that a logger is
// identified.
double TKV6LoggerInterface::GetResolution() const
{
    return Ask<double>([](const auto& e) { return e.GetResolution(); });
}

double TKV6LoggerInterface::GetMinimumTemperature() const
{
    return Ask<double>([](const auto& e) { return e.GetMinimumTemperature(); });
}

double TKV6LoggerInterface::GetMaximumTemperature() const
{
    return Ask<double>([](const auto& e) { return e.GetMaximumTemperature(); });
}

// The channel is passed on unchecked. What a number outside the logger's channels gives is up to
// the engine; the no-class table ignores it and gives the same answer for any channel.
double TKV6LoggerInterface::GetChannelResolution(int channel) const
{
    return Ask<double>([&](const auto& e) { return e.GetChannelResolution(channel); });
}

double TKV6LoggerInterface::GetMinLoggedValue(int channel) const
{
    return Ask<double>([&](const auto& e) { return e.GetMinLoggedValue(channel); });
}

double TKV6LoggerInterface::GetMaxLoggedValue(int channel) const
{
    return Ask<double>([&](const auto& e) { return e.GetMaxLoggedValue(channel); });
}

// The type given to Ask fixes one return type for all engines, so an engine whose member returns
// another arithmetic type is converted to it here.
std::uint32_t TKV6LoggerInterface::GetTSN() const
{
    return Ask<std::uint32_t>([](const auto& e) { return e.GetTSN(); });
}

double TKV6LoggerInterface::GetGracePeriod() const
{
    return Ask<double>([](const auto& e) { return e.GetGracePeriod(); });
}

TDateTime TKV6LoggerInterface::GetGracePeriodExpiryDate() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetGracePeriodExpiryDate(); });
}

std::uint8_t TKV6LoggerInterface::GetRecalExpiryStatus() const
{
    return Ask<std::uint8_t>([](const auto& e) { return e.GetRecalExpiryStatus(); });
}

// False while no class is known, and the recalibration dates and period are then 0; ask this first
// so that a 0 is not shown as a date.
bool TKV6LoggerInterface::RecalExpirySupported() const
{
    return Ask<bool>([](const auto& e) { return e.RecalExpirySupported(); });
}

bool TKV6LoggerInterface::GetRecalExpiryEnable() const
{
    return Ask<bool>([](const auto& e) { return e.GetRecalExpiryEnable(); });
}

TDateTime TKV6LoggerInterface::GetRecalExpiryDate() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetRecalExpiryDate(); });
}

double TKV6LoggerInterface::GetRecalExpiryPeriod() const
{
    return Ask<double>([](const auto& e) { return e.GetRecalExpiryPeriod(); });
}

TDateTime TKV6LoggerInterface::GetManufactureUTCDate() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetManufactureUTCDate(); });
}

TDateTime TKV6LoggerInterface::GetProgrammedRecalExpiryUTCDate() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetProgrammedRecalExpiryUTCDate(); });
}

int TKV6LoggerInterface::GetRefurbishCount() const
{
    return Ask<int>([](const auto& e) { return e.GetRefurbishCount(); });
}

std::uint8_t TKV6LoggerInterface::GetCaseID() const
{
    return Ask<std::uint8_t>([](const auto& e) { return e.GetCaseID(); });
}

int TKV6LoggerInterface::GetCaseAppearance() const
{
    return Ask<int>([](const auto& e) { return e.GetCaseAppearance(); });
}

// Returned by value, so the caller's string stays as it is when the engine later reads another
// logger.
QString TKV6LoggerInterface::GetOwner() const
{
    return Ask<QString>([](const auto& e) { return e.GetOwner(); });
}

bool TKV6LoggerInterface::GetLoggerLocked() const
{
    return Ask<bool>([](const auto& e) { return e.GetLoggerLocked(); });
}

int TKV6LoggerInterface::GetMemorySize() const
{
    return Ask<int>([](const auto& e) { return e.GetMemorySize(); });
}

int TKV6LoggerInterface::GetLoggerCapacity() const
{
    return Ask<int>([](const auto& e) { return e.GetLoggerCapacity(); });
}

// Answers for the mode passed in, which need not be the one the logger is set to;
// GetSampleCapacity takes no mode and leaves the choice to the engine.
int TKV6LoggerInterface::GetSampleCapacityForLoggingMode(int loggingMode) const
{
    return Ask<int>([&](const auto& e) { return e.GetSampleCapacityForLoggingMode(loggingMode); });
}

int TKV6LoggerInterface::GetSampleCapacity() const
{
    return Ask<int>([](const auto& e) { return e.GetSampleCapacity(); });
}

// A separate question from GetSamples, so bound a loop by the size of the array in hand and not by
// this count.
int TKV6LoggerInterface::GetSamplesLogged() const
{
    return Ask<int>([](const auto& e) { return e.GetSamplesLogged(); });
}

// Hands back a whole array by value on every call. Fetch it once before a loop; calling it for
// each index would build the array again each time.
TDynamicArrayOfDouble TKV6LoggerInterface::GetSamples(int channel) const
{
    return Ask<TDynamicArrayOfDouble>([&](const auto& e) { return e.GetSamples(channel); });
}

TMarkerList TKV6LoggerInterface::GetMarkers() const
{
    return Ask<TMarkerList>([](const auto& e) { return e.GetMarkers(); });
}

int TKV6LoggerInterface::GetTotalTrips() const
{
    return Ask<int>([](const auto& e) { return e.GetTotalTrips(); });
}

std::uint32_t TKV6LoggerInterface::GetTotalSamples() const
{
    return Ask<std::uint32_t>([](const auto& e) { return e.GetTotalSamples(); });
}

TDateTime TKV6LoggerInterface::GetLDSDateTimeSamplesRead() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetLDSDateTimeSamplesRead(); });
}

// The start date and its time zone offset come from two calls. Take both from the same logger,
// before anything identifies another one, or the offset will not belong to the date.
TDateTime TKV6LoggerInterface::GetLDSDateStarted() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetLDSDateStarted(); });
}

double TKV6LoggerInterface::GetTimeZoneOffsetStarted() const
{
    return Ask<double>([](const auto& e) { return e.GetTimeZoneOffsetStarted(); });
}

TDateTime TKV6LoggerInterface::GetLDSDateOfLastSample() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetLDSDateOfLastSample(); });
}

TDateTime TKV6LoggerInterface::GetLDSDateOfInitialSample() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetLDSDateOfInitialSample(); });
}

TDateTime TKV6LoggerInterface::GetLDSDateOfFirstSample() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetLDSDateOfFirstSample(); });
}

std::uint8_t TKV6LoggerInterface::GetBatteryType() const
{
    return Ask<std::uint8_t>([](const auto& e) { return e.GetBatteryType(); });
}

double TKV6LoggerInterface::GetBatteryCapacityAH() const
{
    return Ask<double>([](const auto& e) { return e.GetBatteryCapacityAH(); });
}

// Ask this before the two remaining amounts: with no class it is false and both amounts are 0,
// which would otherwise look like an empty battery.
bool TKV6LoggerInterface::GetBatteryRemainingAvailable() const
{
    return Ask<bool>([](const auto& e) { return e.GetBatteryRemainingAvailable(); });
}

double TKV6LoggerInterface::GetBatteryRemainingAH() const
{
    return Ask<double>([](const auto& e) { return e.GetBatteryRemainingAH(); });
}

double TKV6LoggerInterface::GetBatteryRemainingPercent() const
{
    return Ask<double>([](const auto& e) { return e.GetBatteryRemainingPercent(); });
}

// ReadLoggerSamples relies on this twice: to refuse a configured logger that is neither logging
// nor stopped, and to note the mode before the first block, which the trip header check after the
// last block then uses.
TKV6LoggerMode TKV6LoggerInterface::GetLoggerMode() const
{
    return Ask<TKV6LoggerMode>([](const auto& e) { return e.GetLoggerMode(); });
}

std::uint8_t TKV6LoggerInterface::GetSensorConfiguration() const
{
    return Ask<std::uint8_t>([](const auto& e) { return e.GetSensorConfiguration(); });
}

std::uint8_t TKV6LoggerInterface::GetLoggingMode() const
{
    return Ask<std::uint8_t>([](const auto& e) { return e.GetLoggingMode(); });
}

QString TKV6LoggerInterface::GetUserData() const
{
    return Ask<QString>([](const auto& e) { return e.GetUserData(); });
}

// A fraction of a day, as all TDateTime spans are: a period of 30 seconds is 0.5 / 1440, about
// 0.000347. Multiply by 86400 to get seconds.
TDateTime TKV6LoggerInterface::GetSamplePeriod() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetSamplePeriod(); });
}

TDateTime TKV6LoggerInterface::GetTimeTillNextSample() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetTimeTillNextSample(); });
}

TDateTime TKV6LoggerInterface::GetStartDelay() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetStartDelay(); });
}

// The value does not count down by itself; call ReadStartDelayRemaining first. For a family
// without that operation the call changes nothing.
TDateTime TKV6LoggerInterface::GetStartDelayRemaining() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetStartDelayRemaining(); });
}

// Returns the number the engine read last, so ReadSerialNumber must come before it whenever
// identity matters. The kernel and sample reads compare such values: with 1001 before and 1002
// after, two loggers answered and the read is reported as failed.
std::uint32_t TKV6LoggerInterface::GetSerialNumber() const
{
    return Ask<std::uint32_t>([](const auto& e) { return e.GetSerialNumber(); });
}

// Made by the engine and not formatted from GetSerialNumber here; with no class it is the word
// "unknown" while the number is 9999999, so do not parse it back.
QString TKV6LoggerInterface::GetSerialNumberText() const
{
    return Ask<QString>([](const auto& e) { return e.GetSerialNumberText(); });
}

// ReadLoggerSamples asks this only for a logger that is not configured: true lets the read go on,
// false ends it with a configuration error.
bool TKV6LoggerInterface::LoggerHoldsRecordedData() const
{
    return Ask<bool>([](const auto& e) { return e.LoggerHoldsRecordedData(); });
}

TDateTime TKV6LoggerInterface::GetUTCDateOfBuild() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetUTCDateOfBuild(); });
}

TDateTime TKV6LoggerInterface::GetLDSDateOfActivation() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetLDSDateOfActivation(); });
}

bool TKV6LoggerInterface::GetStartOnDateTimeAvailable() const
{
    return Ask<bool>([](const auto& e) { return e.GetStartOnDateTimeAvailable(); });
}

// With no class this is 0 and GetStartOnDateTimeAvailable is false, so check that before treating
// the value as a moment. It is UTC and needs converting before it is set beside a local time.
TDateTime TKV6LoggerInterface::GetStartOnUTCDateTime() const
{
    return Ask<TDateTime>([](const auto& e) { return e.GetStartOnUTCDateTime(); });
}

std::uint8_t TKV6LoggerInterface::GetLoggedParameter(int channel) const
{
    return Ask<std::uint8_t>([&](const auto& e) { return e.GetLoggedParameter(channel); });
}

std::uint8_t TKV6LoggerInterface::GetTemperatureSensor(int channel) const
{
    return Ask<std::uint8_t>([&](const auto& e) { return e.GetTemperatureSensor(channel); });
}

// Both ends of the sensor range are 0 with no class, so a scale drawn from them has no width;
// check for that before dividing by the difference.
double TKV6LoggerInterface::GetSensorRangeMaximum(int channel) const
{
    return Ask<double>([&](const auto& e) { return e.GetSensorRangeMaximum(channel); });
}

double TKV6LoggerInterface::GetSensorRangeMinimum(int channel) const
{
    return Ask<double>([&](const auto& e) { return e.GetSensorRangeMinimum(channel); });
}

std::uint8_t TKV6LoggerInterface::GetHumiditySensor(int channel) const
{
    return Ask<std::uint8_t>([&](const auto& e) { return e.GetHumiditySensor(channel); });
}

std::uint8_t TKV6LoggerInterface::GetSensorLocation(int channel) const
{
    return Ask<std::uint8_t>([&](const auto& e) { return e.GetSensorLocation(channel); });
}

// False with no class, which means that nothing is known and not that the channel stayed within
// its limits.
bool TKV6LoggerInterface::GetUpperLimitExceeded(int channel) const
{
    return Ask<bool>([&](const auto& e) { return e.GetUpperLimitExceeded(channel); });
}

bool TKV6LoggerInterface::GetLowerLimitExceeded(int channel) const
{
    return Ask<bool>([&](const auto& e) { return e.GetLowerLimitExceeded(channel); });
}

std::uint8_t TKV6LoggerInterface::GetSafeRangeStatus(int channel) const
{
    return Ask<std::uint8_t>([&](const auto& e) { return e.GetSafeRangeStatus(channel); });
}

bool TKV6LoggerInterface::GetInternalError(int channel) const
{
    return Ask<bool>([&](const auto& e) { return e.GetInternalError(channel); });
}

bool TKV6LoggerInterface::GetMaximumSaturation(int channel) const
{
    return Ask<bool>([&](const auto& e) { return e.GetMaximumSaturation(channel); });
}

bool TKV6LoggerInterface::GetMinimumSaturation(int channel) const
{
    return Ask<bool>([&](const auto& e) { return e.GetMinimumSaturation(channel); });
}

// A limit of 0 can be a real setting as well as the no-class answer, so the value alone does not
// show whether a limit exists.
double TKV6LoggerInterface::GetUpperLimit(int channel) const
{
    return Ask<double>([&](const auto& e) { return e.GetUpperLimit(channel); });
}

double TKV6LoggerInterface::GetLowerLimit(int channel) const
{
    return Ask<double>([&](const auto& e) { return e.GetLowerLimit(channel); });
}

// The result is one byte, whereas the no-class table declares an int. An engine's value has to fit
// 0 to 255, since the conversion keeps only the low eight bits: 256 would come out as 0.
std::uint8_t TKV6LoggerInterface::GetAlarmDelay(int channel) const
{
    return Ask<std::uint8_t>([&](const auto& e) { return e.GetAlarmDelay(channel); });
}

bool TKV6LoggerInterface::GetSREEnable(int channel) const
{
    return Ask<bool>([&](const auto& e) { return e.GetSREEnable(channel); });
}

// Narrowed to a byte like the alarm delay, with the same range of 0 to 255.
std::uint8_t TKV6LoggerInterface::GetSREDelay(int channel) const
{
    return Ask<std::uint8_t>([&](const auto& e) { return e.GetSREDelay(channel); });
}

} // namespace kvw
