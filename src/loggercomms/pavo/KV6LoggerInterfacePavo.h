/*
 * Gives the facade one object through which a Pavo logger is detected, operated and queried. Most
 * calls go straight to engine_, which the base class holds, and the engine keeps the result of the
 * last operation. Steps that have nothing to ask of this family only clear that result, so they
 * read as successes. A further group of values is fixed here or picked out of raw status and
 * parameter bytes, with channel 1 as the one channel that carries data. Getters answer from the
 * copy, so they are only as fresh as the last successful read.
 */
#pragma once

// Pavo engine (class 3) as the facade sees it: the packet engine and its copy of the logger
// answer detection, the operations and the values of the copy; values this family does not have
// keep the no-class answers where those are the family's fixed answers.

#include "loggercomms/facade/KV6LoggerInterfaceDefaults.h"
#include "loggercomms/pavo/KV6LoggerInterfacePavoEngine.h"

namespace kvw {

class TKV6PavoLoggerInterface : public TKV6ForwardingLoggerEngine<TKV6PavoLoggerEngine> {
public:
    // The services are moved into the base, which builds the engine from them. A caller that
    // passes nothing gets the default random byte source that the secured commands need.
    explicit TKV6PavoLoggerInterface(TPavoLinkServices services = DefaultPavoLinkServices())
        : TKV6ForwardingLoggerEngine(std::move(services)) {}

    // The counter goes up before the engine is asked, so a detection that finds no logger is
    // counted as well. Both detection calls share the one counter.
    TKV6LoggerClass CheckForPavoLoggerClassEx() { ++forwardedDetections_; return engine_.CheckForPavoLoggerClassEx(); }
    TKV6LoggerClass CheckForPavoLoggerClass() { ++forwardedDetections_; return engine_.CheckForPavoLoggerClass(); }

    void ReadKernelInformation() { engine_.ReadKernelInformation(); }
    void ReadLoggerSamples(const TLoggerReadProgressProc& progress, void* argument) {
        engine_.ReadLoggerSamples(progress, argument);
    }
    // Nothing is sent, because the version arrives as bytes 0 to 3 of the status and
    // GetFirmwareVersion takes it from there. Clearing the result keeps a failure of an earlier
    // operation from being taken for a failure of this step.
    void ReadFirmwareVersion() { engine_.ClearResult(); }
    void StartLogger() { engine_.StartLogger(); }
    void StopLogger() { engine_.StopLogger(); }
    void ReuseLogger() { engine_.ReuseLogger(); }
    void ReadLoggerMode() { engine_.ReadLoggerMode(); }
    void ReadSerialNumber() { engine_.ReadSerialNumber(); }
    bool TripHeaderUnchanged(bool logging) { return engine_.TripHeaderUnchanged(logging); }
    void ReadStartDelayRemaining() { engine_.ReadStartDelayRemaining(); }
    void ReadLoggerType() { engine_.ClearResult(); }
    void ReadFactoryFlags() { engine_.ClearResult(); }
    void CheckForRecalExpiryAdjustment() { engine_.ClearResult(); }
    bool SubmitPassPhrase(const QString& text) { return engine_.SubmitPassPhrase(text); }
    bool LoggerHasNoPassPhrase() { return engine_.LoggerHasNoPassPhrase(); }
    void ChangePassPhrase(const QString& current, const QString& next) { engine_.ChangePassPhrase(current, next); }
    void ClearPassPhrase(const QString& current) { engine_.ClearPassPhrase(current); }
    void RequestConversion(int kind) { engine_.RequestConversion(kind); }
    void ReadConversionStatus(int kind) { engine_.ReadConversionStatus(kind); }
    void ReadConversionResult(int kind) { engine_.ReadConversionResult(kind); }
    bool SetSamplePeriod(TDateTime days) { return engine_.SetSamplePeriod(days); }
    bool SetStartDelay(TDateTime days) { return engine_.SetStartDelay(days); }
    bool SetStartOnDateTimeParameters(bool enable, TDateTime start, TDateTime delay) {
        return engine_.SetStartOnDateTimeParameters(enable, start, delay);
    }

    // Writes of pending values.
    void InitialiseMemoryWriteInterface() { engine_.InitialiseMemoryWriteInterface(); }
    void WriteControlFlags() { engine_.WriteControlFlags(); }
    void WriteResolution() { engine_.WriteResolution(); }
    void WriteMinimumTemperature() { engine_.WriteMinimumTemperature(); }
    void WriteSamplePeriod() { engine_.WriteSamplePeriod(); }
    void WriteStartDelayOrStartTime() { engine_.WriteStartDelayOrStartTime(); }
    void WriteStartDelay() { engine_.WriteStartDelayOrStartTime(); }  // no start time on this family
    // No factory-reset byte on this family: its steps succeed without a word to the logger.
    void WriteFactoryResetNeeded() { engine_.ClearResult(); }
    void ReadFactoryResetNeeded() { engine_.ClearResult(); }
    void WriteUserData() { engine_.WriteUserData(); }
    void WriteChannelParameters() { engine_.WriteChannelParameters(); }
    // There is no mode to write, since GetLoggedParameter reports a parameter for channel 1 alone.
    // The step still clears the result so that a sequence of writes can go on past it.
    void WriteLoggingMode() { engine_.ClearResult(); }

    // Values of the copy.
    QString GetMetaData() const { return engine_.GetMetaData(); }
    QString GetMetaDataDump() const { return engine_.GetMetaDataDump(); }
    // Works on the given text alone: the images are unpacked from it and formatted again, and the
    // engine's copy is neither read nor changed. It can therefore be used for stored text with no
    // logger attached.
    QString MetaDataDumpFromText(const QString& text) const {
        return FormatPavoImagesHexDump(UnpackPavoImagesFromText(text));
    }
    QString GetLoggerDescription() const { return engine_.GetLoggerDescription(); }
    TVersionNumber GetFirmwareVersion() const;
    TKV6LoggerMode GetLoggerMode() const { return engine_.GetLoggerMode(); }
    std::uint32_t GetSerialNumber() const { return engine_.GetSerialNumber(); }
    QString GetSerialNumberText() const { return engine_.GetSerialNumberText(); }
    TDateTime GetUTCDateOfBuild() const { return engine_.GetUTCDateOfBuild(); }
    TDateTime GetManufactureUTCDate() const { return engine_.GetManufactureUTCDate(); }
    double GetBatteryCapacityAH() const { return engine_.GetBatteryCapacityAH(); }
    double GetBatteryRemainingAH() const { return engine_.GetBatteryRemainingAH(); }
    double GetBatteryRemainingPercent() const { return engine_.GetBatteryRemainingPercent(); }
    double GetMinLoggedValue(int channel) const { return engine_.GetMinLoggedValue(channel); }
    double GetMaxLoggedValue(int channel) const { return engine_.GetMaxLoggedValue(channel); }
    // A fixed answer that does not look at the copy, so it stays false even while GetSamplesLogged
    // is above zero.
    bool LoggerHoldsRecordedData() const { return false; }
    std::uint8_t GetRecalExpiryStatus() const { return 1; }  // "Not supported"
    // Kind 1 is the same code that GetLoggedParameter gives for channel 1, so the two must be
    // changed together.
    bool LoggerHasParameter(int kind) const { return kind == 1; }
    bool GetOverwriting() const { return engine_.GetOverwriting(); }
    bool GetFull() const { return engine_.GetFull(); }
    int GetSamplesLogged() const { return engine_.GetSamplesLogged(); }
    TDateTime GetSamplePeriod() const { return engine_.GetSamplePeriod(); }
    TDateTime GetStartDelay() const { return engine_.GetStartDelay(); }
    bool GetUnitsFahrenheit() const { return engine_.GetUnitsFahrenheit(); }
    bool GetLoopOverwrite() const { return engine_.GetLoopOverwrite(); }
    bool GetStartWithButton() const { return engine_.GetStartWithButton(); }
    bool GetStopWithButton() const { return engine_.GetStopWithButton(); }
    double GetResolution() const { return engine_.GetResolution(); }
    double GetMinimumTemperature() const { return engine_.GetMinimumTemperature(); }
    double GetMaximumTemperature() const { return engine_.GetMaximumTemperature(); }
    double GetUpperLimit(int channel) const { return engine_.GetUpperLimit(channel); }
    double GetLowerLimit(int channel) const { return engine_.GetLowerLimit(channel); }
    double GetConversionValue(int kind) const { return engine_.GetConversionValue(kind); }
    QString GetUserData() const { return engine_.GetUserData(); }
    std::uint8_t GetBatteryType() const { return engine_.GetBatteryType(); }
    TDynamicArrayOfDouble GetSamples(int channel) const { return engine_.GetSamples(channel); }
    bool GetMaximumSaturation(int channel) const { return engine_.GetMaximumSaturation(channel); }
    bool GetMinimumSaturation(int channel) const { return engine_.GetMinimumSaturation(channel); }
    // One more than the capacity, so code that takes the memory size less 1 as its last position
    // arrives at kPavoCapacity.
    int GetMemorySize() const { return kPavoCapacity + 1; }
    int GetLoggerCapacity() const { return kPavoCapacity; }
    int GetSampleCapacity() const { return kPavoCapacity; }
    // The mode is ignored: with a single logged channel the samples are not shared out between
    // channels, and the capacity is the same for each mode.
    int GetSampleCapacityForLoggingMode(int) const { return kPavoCapacity; }
    std::uint8_t GetSensorConfiguration() const { return 0; }
    std::uint8_t GetLoggedParameter(int channel) const { return channel == 1 ? 1 : 0; }
    TDateTime GetLDSDateOfActivation() const { return engine_.GetLDSDateOfActivation(); }
    TDateTime GetLDSDateOfLastSample() const { return engine_.GetLDSDateOfLastSample(); }
    TDateTime GetLDSDateStarted() const { return engine_.GetLDSDateStarted(); }
    TDateTime GetLDSDateOfInitialSample() const { return engine_.GetLDSDateOfInitialSample(); }
    TDateTime GetLDSDateOfFirstSample() const { return engine_.GetLDSDateOfFirstSample(); }
    int GetAllSamplesLogged() const { return engine_.GetAllSamplesLogged(); }
    TDateTime GetTimeTillNextSample() const { return engine_.GetTimeTillNextSample(); }
    TDateTime GetStartDelayRemaining() const { return engine_.GetStartDelayRemaining(); }
    // This is the time of the kernel read kept by the engine, so it depends on
    // ReadKernelInformation and not on when the samples themselves were fetched.
    TDateTime GetLDSDateTimeSamplesRead() const { return engine_.KernelReadUTC; }
    double GetTimeZoneOffsetStarted() const { return -22.0 / 24.0; }
    std::uint8_t GetTemperatureSensor(int channel) const { return channel == 1 ? 6 : 13; }
    std::uint8_t GetSensorLocation(int channel) const { return channel == 1 ? 1 : 0; }
    // Channels other than 1 get the fixed 0.1 and not the engine's resolution, which belongs to
    // channel 1.
    double GetChannelResolution(int channel) const { return channel == 1 ? engine_.GetResolution() : 0.1; }
    // The parameter is a signed count of hundredths. The cast to 16 bits has to come before the
    // division, or negative limits would turn into large positive ones: raw F060h is 61536,
    // becomes -4000 and gives -40.00.
    double GetSensorRangeMinimum(int channel) const {
        return channel == 1 ? std::int16_t(engine_.ParamValue(PavoParam::SensorMinimum, 2)) / 100.0 : 0.0;
    }
    // Same signed hundredths as the minimum: raw 2134h is 8500 and gives 85.00.
    double GetSensorRangeMaximum(int channel) const {
        return channel == 1 ? std::int16_t(engine_.ParamValue(PavoParam::SensorMaximum, 2)) / 100.0 : 0.0;
    }
    int GetAlarmDelay(int channel) const { return channel == 1 ? int(engine_.ParamValue(PavoParam::AlarmDelay, 1)) : 0; }
    // The two limit flags are separate bits of status byte 16, so both can be set at once: 30h
    // makes this and GetLowerLimitExceeded true, 20h only this one. They change only when a new
    // status has been accepted into the copy.
    bool GetUpperLimitExceeded(int channel) const { return channel == 1 && (engine_.StatusByte(16) & 0x20) != 0; }
    bool GetLowerLimitExceeded(int channel) const { return channel == 1 && (engine_.StatusByte(16) & 0x10) != 0; }
    int GetTotalTrips() const { return int(engine_.ParamValue(PavoParam::TotalTrips, 4)); }
    // Kept unsigned over the full 32 bits, unlike the trip count above, which is converted to int.
    std::uint32_t GetTotalSamples() const { return engine_.ParamValue(PavoParam::TotalSamples, 4); }
    int GetCaseID() const { return 2; }
    int GetCaseAppearance() const { return 2; }
    bool GetBatteryRemainingAvailable() const { return true; }

    void ClearControlFlags() { engine_.ClearControlFlags(); }
    void SetUnitsFahrenheit(bool on) { engine_.SetUnitsFahrenheit(on); }
    void SetLoopOverwrite(bool on) { engine_.SetLoopOverwrite(on); }
    void SetStartWithButton(bool on) { engine_.SetStartWithButton(on); }
    void SetStopWithButton(bool on) { engine_.SetStopWithButton(on); }
    // The first argument is accepted to fit the facade's call and then dropped; only the step in
    // degrees reaches the engine.
    void SetResolution(bool, double degrees) { engine_.SetResolution(degrees); }
    void SetMinimumTemperature(double celsius) { engine_.SetMinimumTemperature(celsius); }
    void SetUserData(const QString& text) { engine_.SetUserData(text); }
    void SetUpperLimit(int channel, double value) { engine_.SetUpperLimit(channel, value); }
    void SetLowerLimit(int channel, double value) { engine_.SetLowerLimit(channel, value); }
    void SetAlarmDelay(int channel, int delay) { engine_.SetAlarmDelay(channel, delay); }
};

}  // namespace kvw
