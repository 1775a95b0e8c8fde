/*
 * Gives the facade the call set it expects and passes nearly all of it straight to the packet
 * engine. A session reads the kernel, changes pending values with the setters, opens the memory
 * write interface, writes the values and then starts the logger. The one piece of state kept here
 * is the start date that was set, which the start and the start date getter prefer to the engine's
 * value while it applies. Calls that have nothing to do for this logger just clear the engine's
 * result.
 */
#pragma once

// Orvo engine (class 4) as the facade sees it: the packet engine carries detection, the kernel
// and sample reads, start, stop, re-use, pass phrases and conversions, and answers every value
// from its image, sensor tables and last sample read.

#include "loggercomms/facade/KV6LoggerInterfaceDefaults.h"
#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"

namespace kvw {

// The base supplies engine_ and the detection counter. StartLogger, defined in the source file,
// does more than forward: with a date set it recounts and rewrites the start delay first, and
// gives up before the start command if that fails. It asks offsetAt for the instant the trip
// begins, not for the present one, so a two-day delay that crosses a clock change gets the offset
// valid after the change.
class TKV6OrvoLoggerInterface : public TKV6ForwardingLoggerEngine<TKV6OrvoLoggerEngine> {
public:
    // The services are moved on to the base, so an engine can be built on another link than the
    // default one.
    explicit TKV6OrvoLoggerInterface(TOrvoLinkServices services = DefaultOrvoLinkServices())
        : TKV6ForwardingLoggerEngine(std::move(services)) {}

    // Counted before the engine is asked, so an attempt that finds no logger counts too;
    // CheckForOrvoLoggerClass adds to the same counter.
    TKV6LoggerClass CheckForOrvoLoggerClassEx() { ++forwardedDetections_; return engine_.CheckForOrvoLoggerClassEx(); }
    TKV6LoggerClass CheckForOrvoLoggerClass() { ++forwardedDetections_; return engine_.CheckForOrvoLoggerClass(); }

    void ReadOrvoKernelInformation() {
        // Cleared before the read, so the date is forgotten even when the read fails, and
        // GetStartOnUTCDateTime answers from the engine again.
        startOnUTC_ = 0;  // the image is the logger's again
        engine_.ReadOrvoKernelInformation();
    }
    void ReadOrvoLoggedData(const TLoggerReadProgressProc& progress, void* argument, const QString& dumpFileName,
                            int& count, int dump) {
        // The engine takes count before the file name, the other way round from this signature,
        // and a bool for dump: any value but 0 turns it on.
        engine_.ReadOrvoLoggedData(progress, argument, count, dumpFileName, dump != 0);
    }
    void ReadFirmwareVersion() { engine_.ClearResult(); }  // the version came with the status
    // `offsetAt` gives the computer's UTC offset (days) at an instant: the logger keeps the one in
    // force where its trip begins.
    void StartLogger(int timezoneIndex, TDateTime utcNow, const std::function<double(TDateTime)>& offsetAt);
    void StopLogger() { engine_.StopLogger(); }
    bool TripHeaderUnchanged(bool logging) { return engine_.TripHeaderUnchanged(logging); }
    void ReuseLogger() { engine_.ReuseLogger(); }
    void ReadLoggerMode() { engine_.ReadLoggerMode(); }
    void ReadSerialNumber() { engine_.ReadSerialNumber(); }
    void ReadStartDelayRemaining() { engine_.ReadStartDelayRemaining(); }
    void ReadLoggerType() { engine_.ReadLoggerType(); }
    void ReadFactoryFlags() { engine_.ReadFactoryFlags(); }
    void ReadFactoryResetNeeded() { engine_.ReadFactoryResetNeeded(); }
    void WriteFactoryResetNeeded() { engine_.WriteFactoryResetNeeded(); }
    bool SubmitPassPhrase(const QString& text) { return engine_.SubmitPassPhrase(text); }
    bool LoggerHasNoPassPhrase() { return engine_.LoggerHasNoPassPhrase(); }
    // Both phrases are QString, so swapped arguments would compile: the present one comes first.
    void ChangePassPhrase(const QString& current, const QString& next) { engine_.ChangePassPhrase(current, next); }
    void ClearPassPhrase(const QString& current) { engine_.ClearPassPhrase(current); }
    // The kind passed here has to be the one given to ReadConversionStatus, ReadConversionResult
    // and GetConversionValue, or the answer belongs to another conversion.
    void RequestConversion(int kind) { engine_.RequestConversion(kind); }
    void ReadConversionStatus(int kind) { engine_.ReadConversionStatus(kind); }
    void ReadConversionResult(int kind) { engine_.ReadConversionResult(kind); }

    // Built from the first four bytes of the status header in the order major, minor, release,
    // build: 1, 2, 0, 7 reads as version 1.2.0 build 7.
    TVersionNumber GetFirmwareVersion() const;
    // Channels count from 1 and index the decoded samples directly. Anything outside 1 to
    // kOrvoPhysicalChannels, 0 included, gives an empty array instead of an access out of range.
    TDynamicArrayOfDouble GetSamples(int channel) const;
    TMarkerList GetMarkers() const { return engine_.Decoded().markers; }

    // Values of the image.
    QString GetMetaData() const { return engine_.GetMetaData(); }
    QString GetMetaDataDump() const { return engine_.GetMetaDataDump(); }
    // Works from the given text alone: the images are unpacked from it and formatted, so the
    // result does not depend on the logger last read.
    QString MetaDataDumpFromText(const QString& text) const {
        return FormatOrvoImagesHexDump(UnpackOrvoImagesFromText(text));
    }
    QString GetLoggerDescription() const { return engine_.GetLoggerDescription(); }
    std::uint8_t GetSensorConfiguration() const { return engine_.GetSensorConfiguration(); }
    bool LoggerHasParameter(int kind) const { return engine_.LoggerHasParameter(kind); }
    std::uint8_t GetLoggedParameter(int channel) const { return engine_.GetLoggedParameter(channel); }
    TKV6LoggerMode GetLoggerMode() const { return engine_.GetLoggerMode(); }
    // Read as a 4-byte configuration value; the width has to match the field, as it does where the
    // start delay is put.
    std::uint32_t GetSerialNumber() const { return engine_.ConfigValue(OrvoConfig::SerialNumber, 4); }
    QString GetSerialNumberText() const { return engine_.GetSerialNumberText(); }
    TDateTime GetUTCDateOfBuild() const { return engine_.GetUTCDateOfBuild(); }
    TDateTime GetManufactureUTCDate() const { return engine_.GetManufactureUTCDate(); }
    bool LoggerIsConfigured() const { return engine_.LoggerIsConfigured(); }
    bool LoggerHoldsRecordedData() const { return engine_.LoggerHoldsRecordedData(); }
    bool GetOverwriting() const { return engine_.GetOverwriting(); }
    bool GetFull() const { return engine_.GetFull(); }
    int GetMemorySize() const { return engine_.GetMemorySize(); }
    int GetLoggerCapacity() const { return engine_.GetLoggerCapacity(); }
    int GetSampleCapacityForLoggingMode(int mode) const { return engine_.GetSampleCapacityForLoggingMode(mode); }
    int GetSampleCapacity() const { return engine_.GetSampleCapacity(); }
    int GetAllSamplesLogged() const { return engine_.GetAllSamplesLogged(); }
    int GetTotalTrips() const { return int(engine_.GetTotalTrips()); }
    std::uint32_t GetTotalSamples() const { return engine_.GetTotalSamples(); }
    std::uint8_t GetLoggingMode() const { return engine_.GetLoggingMode(); }
    QString GetUserData() const { return engine_.GetUserData(); }
    TDateTime GetSamplePeriod() const { return engine_.GetSamplePeriod(); }
    TDateTime GetStartDelay() const { return engine_.GetStartDelay(); }
    // Each flag getter uses the same OrvoControl name as the method that sets the flag. A new flag
    // needs the same name on both sides, or it would read back a different one.
    bool GetLoopOverwrite() const { return engine_.GetControlFlag(OrvoControl::LoopOverwrite); }
    bool GetStartWithButton() const { return engine_.GetControlFlag(OrvoControl::StartWithButton); }
    bool GetStopWithButton() const { return engine_.GetControlFlag(OrvoControl::StopWithButton); }
    // Tells the flag alone. It has no plain setter, because SetStartOnDateTimeParameters has to
    // change the flag and the start delay together.
    bool GetStartOnDateTimeEnable() const { return engine_.GetControlFlag(OrvoControl::StartOnDateTimeEnable); }
    bool GetMarkWithButton() const { return engine_.GetControlFlag(OrvoControl::MarkWithButton); }
    bool GetMarkWithEvent() const { return engine_.GetControlFlag(OrvoControl::MarkWithEvent); }
    bool GetEnableLED() const { return engine_.GetControlFlag(OrvoControl::EnableLED); }
    bool GetReuseWithButton() const { return engine_.GetControlFlag(OrvoControl::ReuseWithButton); }
    bool GetLowerLimitExternalAlarm() const { return engine_.GetControlFlag(OrvoControl::LowerLimitExternalAlarm); }
    bool GetUpperLimitExternalAlarm() const { return engine_.GetControlFlag(OrvoControl::UpperLimitExternalAlarm); }
    bool GetSREExternalAlarm() const { return engine_.GetControlFlag(OrvoControl::SREExternalAlarm); }
    bool GetLowBatteryExternalAlarm() const { return engine_.GetControlFlag(OrvoControl::LowBatteryExternalAlarm); }
    bool GetUnitsFahrenheit() const { return engine_.GetControlFlag(OrvoControl::UnitsFahrenheit); }
    std::uint32_t GetTSN() const { return engine_.GetTSN(); }
    std::uint8_t GetCaseID() const { return engine_.GetCaseID(); }
    // The same value as GetCaseID, widened to int.
    int GetCaseAppearance() const { return engine_.GetCaseID(); }
    int GetRefurbishCount() const { return engine_.GetRefurbishCount(); }
    QString GetOwner() const { return engine_.GetOwner(); }
    bool GetLoggerLocked() const { return engine_.GetLoggerLocked(); }
    int GetDesignatedUseMode() const { return engine_.GetDesignatedUseMode(); }
    std::uint8_t GetBatteryType() const { return engine_.GetBatteryType(); }
    double GetBatteryCapacityAH() const { return engine_.GetBatteryCapacityAH(); }
    bool GetBatteryRemainingAvailable() const { return true; }
    double GetBatteryRemainingAH() const { return engine_.GetBatteryRemainingAH(); }
    double GetBatteryRemainingPercent() const { return engine_.GetBatteryRemainingPercent(); }
    // Fixed for the logger as a whole; GetChannelResolution answers for a single channel.
    double GetResolution() const { return 0.01; }
    // This and the maximum are 0 whatever sensor is fitted, so they give no usable range;
    // GetSensorRangeMinimum and GetSensorRangeMaximum answer by channel.
    double GetMinimumTemperature() const { return 0; }
    double GetMaximumTemperature() const { return 0; }
    double GetUpperLimit(int channel) const { return engine_.GetUpperLimit(channel); }
    double GetLowerLimit(int channel) const { return engine_.GetLowerLimit(channel); }
    int GetAlarmDelay(int channel) const { return engine_.GetAlarmDelay(channel); }
    int GetSREDelay(int channel) const { return engine_.GetSREDelay(channel); }
    int GetSRELimit(int channel) const { return engine_.GetSRELimit(channel); }
    // There is no separate enable value behind this: a delay of 0 means off, and any other, such
    // as 3, means on.
    bool GetSREEnable(int kind) const { return engine_.GetSREDelay(kind) != 0; }
    bool GetUpperLimitExceeded(int channel) const { return engine_.GetUpperLimitExceeded(channel); }
    bool GetLowerLimitExceeded(int channel) const { return engine_.GetLowerLimitExceeded(channel); }
    double GetTimeZoneOffsetStarted() const { return engine_.GetTimeZoneOffsetStarted(); }
    int GetTimeZoneIDStarted() const { return engine_.GetTimeZoneIDStarted(); }
    TDateTime GetLDSDateTimeSamplesRead() const { return engine_.KernelReadUTC; }
    int GetSamplesLogged() const { return engine_.GetSamplesLogged(); }
    TDateTime GetLDSDateStarted() const { return engine_.GetLDSDateStarted(); }
    TDateTime GetLDSDateOfActivation() const { return engine_.GetLDSDateOfActivation(); }
    TDateTime GetLDSDateOfLastSample() const { return engine_.GetLDSDateOfLastSample(); }
    TDateTime GetLDSDateOfInitialSample() const { return engine_.GetLDSDateOfInitialSample(); }
    TDateTime GetLDSDateOfFirstSample() const { return engine_.GetLDSDateOfFirstSample(); }
    TDateTime GetStartDelayRemaining() const { return engine_.GetStartDelayRemaining(); }
    TDateTime GetTimeTillNextSample() const { return engine_.GetTimeTillNextSample(); }
    bool GetStartOnDateTimeAvailable() const { return true; }
    // While a set date applies, this is exactly the date that was set, not one worked back from a
    // delay in the image. Otherwise the engine's own value is returned.
    TDateTime GetStartOnUTCDateTime() const;
    bool RecalExpirySupported() const { return true; }
    bool GetRecalExpiryEnable() const { return engine_.GetRecalExpiryEnable(); }
    std::uint8_t GetRecalExpiryStatus() const { return engine_.GetRecalExpiryStatus(); }
    TDateTime GetRecalExpiryDate() const { return engine_.GetRecalExpiryDate(); }
    double GetRecalExpiryPeriod() const { return engine_.GetRecalExpiryPeriod(); }
    TDateTime GetProgrammedRecalExpiryUTCDate() const { return engine_.GetProgrammedRecalExpiryUTCDate(); }
    double GetGracePeriod() const { return engine_.GetGracePeriod(); }
    TDateTime GetGracePeriodExpiryDate() const { return engine_.GetGracePeriodExpiryDate(); }

    // Channels (channel 1..8 physical channels; kind 1 T, 2 H, 3 T2).
    std::uint8_t GetTemperatureSensor(int channel) const { return engine_.GetTemperatureSensor(channel); }
    std::uint8_t GetHumiditySensor(int channel) const { return engine_.GetHumiditySensor(channel); }
    std::uint8_t GetSensorLocation(int channel) const { return engine_.GetSensorLocation(channel); }
    double GetChannelResolution(int channel) const { return engine_.GetChannelResolution(channel); }
    double GetMinLoggedValue(int channel) const { return engine_.GetMinLoggedValue(channel); }
    double GetMaxLoggedValue(int channel) const { return engine_.GetMaxLoggedValue(channel); }
    double GetSensorRangeMinimum(int channel) const { return engine_.GetSensorRangeMinimum(channel); }
    double GetSensorRangeMaximum(int channel) const { return engine_.GetSensorRangeMaximum(channel); }
    // The result goes into the caller's object; nothing is returned to show whether the channel
    // had points.
    void GetCalibrationPoints(int channel, TKV6CalibrationPoints& points) const {
        engine_.GetCalibrationPoints(channel, points);
    }
    // From here the argument is a kind, not a channel: 2 means H in GetLoggedSamplesMinimum but
    // physical channel 2 in GetMinLoggedValue. Both are int, so the compiler does not catch a
    // mix-up.
    std::uint8_t GetSafeRangeStatus(int kind) const { return engine_.GetSafeRangeStatus(kind); }
    bool GetInternalError(int kind) const { return engine_.GetInternalError(kind); }
    bool GetMaximumSaturation(int kind) const { return engine_.GetMaximumSaturation(kind); }
    bool GetMinimumSaturation(int kind) const { return engine_.GetMinimumSaturation(kind); }
    double GetLoggedSamplesMinimum(int kind) const { return engine_.GetLoggedSamplesMinimum(kind); }
    double GetLoggedSamplesMaximum(int kind) const { return engine_.GetLoggedSamplesMaximum(kind); }
    double GetLoggedSamplesMean(int kind) const { return engine_.GetLoggedSamplesMean(kind); }
    double GetConversionValue(int kind) const { return engine_.GetConversionValue(kind); }

    // Pending values.
    void ClearControlFlags() { engine_.ClearControlFlags(); }
    // The flag setters change the pending value only; WriteControlFlags is the separate step that
    // writes them.
    void SetLoopOverwrite(bool on) { engine_.SetControlFlag(OrvoControl::LoopOverwrite, on); }
    void SetStartWithButton(bool on) { engine_.SetControlFlag(OrvoControl::StartWithButton, on); }
    void SetStopWithButton(bool on) { engine_.SetControlFlag(OrvoControl::StopWithButton, on); }
    void SetMarkWithButton(bool on) { engine_.SetControlFlag(OrvoControl::MarkWithButton, on); }
    void SetMarkWithEvent(bool on) { engine_.SetControlFlag(OrvoControl::MarkWithEvent, on); }
    void SetEnableLED(bool on) { engine_.SetControlFlag(OrvoControl::EnableLED, on); }
    void SetReuseWithButton(bool on) { engine_.SetControlFlag(OrvoControl::ReuseWithButton, on); }
    void SetLowerLimitExternalAlarm(bool on) { engine_.SetControlFlag(OrvoControl::LowerLimitExternalAlarm, on); }
    void SetUpperLimitExternalAlarm(bool on) { engine_.SetControlFlag(OrvoControl::UpperLimitExternalAlarm, on); }
    void SetSREExternalAlarm(bool on) { engine_.SetControlFlag(OrvoControl::SREExternalAlarm, on); }
    void SetLowBatteryExternalAlarm(bool on) { engine_.SetControlFlag(OrvoControl::LowBatteryExternalAlarm, on); }
    void SetUnitsFahrenheit(bool on) { engine_.SetControlFlag(OrvoControl::UnitsFahrenheit, on); }
    void SetRefurbishCount(int count) { engine_.SetRefurbishCount(count); }
    // Sets the value only; WriteFactoryResetNeeded is the separate call that writes it.
    void SetFactoryResetNeeded(std::uint8_t value) { engine_.SetFactoryResetNeeded(value); }
    void SetLoggingMode(int mode) { engine_.SetLoggingMode(mode); }
    void SetUserData(const QString& text) { engine_.SetUserData(text); }
    void SetUpperLimit(int channel, double value) { engine_.SetUpperLimit(channel, value); }
    void SetLowerLimit(int channel, double value) { engine_.SetLowerLimit(channel, value); }
    void SetAlarmDelay(int channel, int value) { engine_.SetAlarmDelay(channel, value); }
    void SetSREDelay(int channel, int value) { engine_.SetSREDelay(channel, value); }
    void SetSRELimit(int channel, int value) { engine_.SetSRELimit(channel, value); }
    void SetSREEnable(int kind, bool on) { engine_.SetSREEnable(kind, on); }
    // The period is in days, as for all TDateTime spans: ten minutes are 10 / 1440, about 0.00694.
    // The result is the engine's answer and should be checked.
    bool SetSamplePeriod(TDateTime days) { return engine_.SetSamplePeriod(days); }
    // Leaves startOnUTC_ as it is. To go back from a set date to a plain delay, call
    // SetStartOnDateTimeParameters with enable false, which forgets the date and clears the flag
    // before it sets the delay.
    bool SetStartDelay(TDateTime days) { return engine_.SetStartDelay(days); }
    // With enable true the delay argument is ignored and the span from now to utcStart is put as
    // the start delay: a start one hour ahead gives 3600 s. With enable false utcStart is ignored,
    // and the result is that of the engine's SetStartDelay.
    bool SetStartOnDateTimeParameters(bool enable, TDateTime utcStart, TDateTime delay);

    // Writes of pending values.
    void InitialiseMemoryWriteInterface() { engine_.InitialiseMemoryWriteInterface(); }
    // InitialiseMemoryWriteInterface has to come first and its result has to be OK; StartLogger
    // keeps to the same order for its own write.
    void WriteControlFlags() { engine_.WriteControlFlags(); }
    void WriteLoggingMode() { engine_.WriteLoggingMode(); }
    void WriteUserData() { engine_.WriteUserData(); }
    void WriteSamplePeriod() { engine_.WriteSamplePeriod(); }
    // With a date set, StartLogger calls the engine's version of this again. For a start at
    // 14:00:00, a delay put at 13:50:00 is 600 s, but if the start second is 13:50:04 it has to be
    // 596 s.
    void WriteStartDelayOrStartTime() { engine_.WriteStartDelayOrStartTime(); }
    void WriteStartDelay() { engine_.WriteStartDelay(); }
    void WriteChannelParameters() { engine_.WriteChannelParameters(); }
    // Nothing is sent here or in the next two calls. Clearing the result keeps a caller that
    // checks after each step from taking an earlier failure for this one.
    void WriteResolution() { engine_.ClearResult(); }
    void WriteMinimumTemperature() { engine_.ClearResult(); }
    void CheckForRecalExpiryAdjustment() { engine_.ClearResult(); }

private:
    // True only with a date remembered, the logger in Ready mode and the date flag still on. Once
    // the logger has left Ready, or the flag is cleared, StartLogger and GetStartOnUTCDateTime go
    // by the engine's values.
    bool StartsAtSetDate() const;

    // StartLogger does not reset this; the mode test in StartsAtSetDate ends its use. As 0 stands
    // for none, it cannot itself serve as a start date.
    TDateTime startOnUTC_ = 0;  // the date set since the last kernel read (0: none)
};

}  // namespace kvw
