/*
 * Supplies constant answers for a logger of no known class and wraps a packet engine so that the
 * facade can call it like any other engine. Nothing here is virtual: a family class derives from
 * the wrapper and the wrapper from the table, so a name resolves at compile time to the most
 * derived class that declares it, and otherwise falls through to the constants. Calls must
 * therefore be made on the concrete family type, since a reference to a base would get the base's
 * answer. The table holds no state; the result, port and statistics live in the wrapped engine
 * alone.
 */
#pragma once

// What the facade answers while no logger is identified, and the operations a packet family's
// loggers do not have. Getters are pure; setters store nothing.

#include "foundation/DateTimeType.h"
#include "loggercomms/link/SerialInterface2.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

namespace kvw {

// Sample-read progress: (argument, phase, done, total, abort). Phase 2 before and after the read,
// 1 after each piece fetched; the units of done and total are the engine's own.
using TLoggerReadProgressProc =
    std::function<void(void* argument, int phase, int done, int total, bool& abort)>;

// A TDateTime span counts days, and a day has 1440 minutes, so n minutes are n * kOneMinute: 15
// minutes come to 15 / 1440, about 0.0104.
inline constexpr TDateTime kOneMinute = 1.0 / 1440.0;

// The no-class column of the accessor table.
class TKV6LoggerInterfaceDefaults
{
public:
    // The class has no data members, so one instance answers like another and a getter's answer
    // cannot change between calls.
    QString GetMetaData() const { return {}; }
    QString GetLoggerDescription() const { return {}; }
    bool LoggerHasParameter(int) const { return false; }
    bool GetOverwriting() const { return false; }
    bool GetFull() const { return false; }
    bool GetLoopOverwrite() const { return false; }
    bool GetStartWithButton() const { return false; }
    bool GetStopWithButton() const { return false; }
    bool GetStartOnDateTimeEnable() const { return false; }
    bool GetMarkWithButton() const { return false; }
    bool GetMarkWithEvent() const { return false; }
    bool GetEnableLED() const { return false; }
    bool GetReuseWithButton() const { return false; }
    bool GetLowerLimitExternalAlarm() const { return false; }
    bool GetUpperLimitExternalAlarm() const { return false; }
    bool GetSREExternalAlarm() const { return false; }
    bool GetLowBatteryExternalAlarm() const { return false; }
    bool GetUnitsFahrenheit() const { return false; }
    // Not zero, so a caller that divides or rounds by the resolution still gets a finite number.
    double GetResolution() const { return 0.1; }
    double GetMinimumTemperature() const { return 0.1; }
    double GetMaximumTemperature() const { return 0.1; }
    double GetChannelResolution(int) const { return 0.1; }
    double GetMinLoggedValue(int) const { return 0; }
    double GetMaxLoggedValue(int) const { return 0; }
    // Clears the caller's list rather than leaving it alone, so points fetched earlier for another
    // logger or channel do not pass for this one's.
    void GetCalibrationPoints(int, TKV6CalibrationPoints& points) const { points.clear(); }
    std::uint32_t GetTSN() const { return 0; }
    double GetGracePeriod() const { return 0; }
    TDateTime GetGracePeriodExpiryDate() const { return 0; }
    std::uint8_t GetRecalExpiryStatus() const { return 0; }
    bool RecalExpirySupported() const { return false; }
    bool GetRecalExpiryEnable() const { return false; }
    TDateTime GetRecalExpiryDate() const { return 0; }
    double GetRecalExpiryPeriod() const { return 0; }
    TDateTime GetManufactureUTCDate() const { return 0; }
    TDateTime GetProgrammedRecalExpiryUTCDate() const { return 0; }
    int GetRefurbishCount() const { return 0; }
    std::uint8_t GetCaseID() const { return 0; }
    int GetCaseAppearance() const { return 0; }
    // Blanks, not an empty string: isEmpty() is false for it, so trim the owner before testing
    // whether there is one.
    QString GetOwner() const { return QStringLiteral("        "); }
    bool GetLoggerLocked() const { return false; }
    int GetDesignatedUseMode() const { return 3; }
    int GetMemorySize() const { return 0; }
    int GetLoggerCapacity() const { return 0; }
    int GetSampleCapacityForLoggingMode(int) const { return 0; }
    int GetSampleCapacity() const { return 0; }
    int GetSamplesLogged() const { return 0; }
    // Callers must cope with an empty array; indexing it by a sample number is out of range from
    // the first element on.
    TDynamicArrayOfDouble GetSamples(int) const { return {}; }
    TMarkerList GetMarkers() const { return {}; }
    // With no samples the maximum, minimum and mean are all 0, which is also a possible reading,
    // so look at the sample count before showing them.
    double GetLoggedSamplesMaximum(int) const { return 0; }
    double GetLoggedSamplesMinimum(int) const { return 0; }
    double GetLoggedSamplesMean(int) const { return 0; }
    int GetAllSamplesLogged() const { return 0; }
    int GetTotalTrips() const { return 0; }
    std::uint32_t GetTotalSamples() const { return 0; }
    TDateTime GetLDSDateTimeSamplesRead() const { return 0; }
    double GetTimeZoneOffsetSamplesRead() const { return 0; }
    QString GetTimeZoneNameSamplesRead() const { return QStringLiteral("unknown"); }
    TDateTime GetLDSDateStarted() const { return 0; }
    double GetTimeZoneOffsetStarted() const { return 0; }
    int GetTimeZoneIDStarted() const { return 0; }
    TDateTime GetLDSDateOfLastSample() const { return 0; }
    TDateTime GetLDSDateOfInitialSample() const { return 0; }
    TDateTime GetLDSDateOfFirstSample() const { return 0; }
    std::uint8_t GetBatteryType() const { return 1; }
    double GetBatteryCapacityAH() const { return 0; }
    bool GetBatteryRemainingAvailable() const { return false; }
    double GetBatteryRemainingAH() const { return 0; }
    double GetBatteryRemainingPercent() const { return 0; }
    // Neither Logging nor Stopped, the two modes in which the facade lets a configured logger's
    // samples be read.
    TKV6LoggerMode GetLoggerMode() const { return KV6LoggerMode::Unknown; }
    std::uint8_t GetSensorConfiguration() const { return 10; }
    std::uint8_t GetLoggingMode() const { return 1; }
    QString GetUserData() const { return {}; }
    // One minute rather than zero keeps a division by the period finite, for example when samples
    // per day are worked out: 1 / kOneMinute gives 1440.
    TDateTime GetSamplePeriod() const { return kOneMinute; }
    TDateTime GetTimeTillNextSample() const { return kOneMinute; }
    bool GetStartDelayAvailable() const { return false; }
    TDateTime GetStartDelay() const { return kOneMinute; }
    TDateTime GetStartDelayRemaining() const { return kOneMinute; }
    // A number that looks real, with the text form saying "unknown". Compare against this value,
    // not against 0, to detect that no serial number is known.
    std::uint32_t GetSerialNumber() const { return 9999999; }
    QString GetSerialNumberText() const { return QStringLiteral("unknown"); }
    bool LoggerIsConfigured() const { return true; }
    // True although the sample counts above are 0, so this answer does not promise that GetSamples
    // returns anything.
    bool LoggerHoldsRecordedData() const { return true; }
    TDateTime GetUTCDateOfBuild() const { return 0; }
    TDateTime GetLDSDateOfActivation() const { return 0; }
    bool GetStartOnDateTimeAvailable() const { return false; }
    TDateTime GetStartOnUTCDateTime() const { return 0; }
    std::uint8_t GetLoggedParameter(int) const { return 0; }
    std::uint8_t GetTemperatureSensor(int) const { return 13; }
    double GetSensorRangeMaximum(int) const { return 0; }
    double GetSensorRangeMinimum(int) const { return 0; }
    std::uint8_t GetHumiditySensor(int) const { return 4; }
    std::uint8_t GetSensorLocation(int) const { return 0; }
    bool GetUpperLimitExceeded(int) const { return false; }
    bool GetLowerLimitExceeded(int) const { return false; }
    std::uint8_t GetSafeRangeStatus(int) const { return 0; }
    bool GetInternalError(int) const { return false; }
    bool GetMaximumSaturation(int) const { return false; }
    bool GetMinimumSaturation(int) const { return false; }
    double GetUpperLimit(int) const { return 0; }
    double GetLowerLimit(int) const { return 0; }
    // Declared int here, while the facade hands the delay out as a byte; a value must lie in 0 to
    // 255 to come through unchanged.
    int GetAlarmDelay(int) const { return 0; }
    bool GetSREEnable(int) const { return false; }
    int GetSREDelay(int) const { return 0; }
    int GetSRELimit(int) const { return 0; }
    double GetConversionValue(int) const { return 0; }
    TVersionNumber GetFirmwareVersion() const { return {}; }

    // Pending values are kept only by a family engine.
    void ClearControlFlags() {}
    // A value set here cannot be read back: after SetLoopOverwrite(true), GetLoopOverwrite still
    // answers false. The same holds for the setters below.
    void SetLoopOverwrite(bool) {}
    void SetStartWithButton(bool) {}
    void SetStopWithButton(bool) {}
    void SetMarkWithButton(bool) {}
    void SetMarkWithEvent(bool) {}
    void SetEnableLED(bool) {}
    void SetReuseWithButton(bool) {}
    void SetLowerLimitExternalAlarm(bool) {}
    void SetUpperLimitExternalAlarm(bool) {}
    void SetSREExternalAlarm(bool) {}
    void SetLowBatteryExternalAlarm(bool) {}
    void SetUnitsFahrenheit(bool) {}
    void SetResolution(bool, double) {}
    void SetMinimumTemperature(double) {}
    void SetRefurbishCount(int) {}
    void SetFactoryResetNeeded(std::uint8_t) {}
    void SetLoggingMode(int) {}
    void SetUserData(const QString&) {}
    void SetUpperLimit(int, double) {}
    void SetLowerLimit(int, double) {}
    void SetAlarmDelay(int, int) {}
    void SetSREEnable(int, bool) {}
    void SetSREDelay(int, int) {}
    void SetSRELimit(int, int) {}
};

// The facade's side of a packet family (Orvo, Pavo): results, port, options and statistics come
// from the family's packet engine. The operations below are those of the facade's table that the
// family's loggers do not have: each sends nothing and leaves the engine's result as it stands;
// a family class hides the ones its loggers do have with its own.
template <class TEngine>
class TKV6ForwardingLoggerEngine : public TKV6LoggerInterfaceDefaults
{
public:
    // A template, so that the wrapper need not know which services type its engine takes. The
    // argument is taken by value and moved on, which leaves the caller's own object as it was when
    // an lvalue is passed.
    template <class TServices>
    explicit TKV6ForwardingLoggerEngine(TServices services) : engine_(std::move(services))
    {
    }

    // Gives access to what the wrapper does not forward. The facade sets the block tie through it
    // for the length of a sample read and sets it back to null afterwards.
    TEngine& Engine() { return engine_; }
    const TEngine& Engine() const { return engine_; }

    // The facade polls this during a sample read to see that a block has failed, before a further
    // exchange could replace the failure.
    TKV6InterfaceResult ResultCode() const { return engine_.Result(); }
    // Returns a reference, so ResultTextValue must itself return one to a string the engine keeps;
    // a temporary would be gone before the caller reads it.
    const QString& ResultText() const { return engine_.ResultTextValue(); }
    // Used by the facade once a pass phrase check has its answer, so that an expected refusal is
    // not left behind as an error.
    void ResetResult() { engine_.ResetResult(); }
    void SetPort(TKV6LoggerInterfaceCOMPort* port) { engine_.SetPort(port); }
    void SetDebugOptions(const TLoggerInterfaceDebugOptions& options) { engine_.SetDebugOptions(options); }
    const TCommandStatsArray& CommandStats() const { return engine_.CommandStats(); }
    void ResetCommandStats() { engine_.ResetCommandStats(); }
    int DetectionCalls() const { return forwardedDetections_; }

    // These empty bodies let the facade's generic lambdas compile for a family without the
    // operation. A getter called afterwards shows what the engine held before.
    void ReadLoggerMode() {}
    void ReadLoggerType() {}
    void ReadLoggerVariant() {}
    void ReadLoggerGrade() {}
    void ReadSerialNumber() {}
    void ReadStartDelayRemaining() {}
    void ReadFactoryFlags() {}
    void CheckForRecalExpiryAdjustment() {}
    void StopLogger() {}
    void ReuseLogger() {}
    bool SubmitPassPhrase(const QString&) { return false; }
    // False alone does not say that a pass phrase is set: the facade also looks at the result code
    // before it settles that.
    bool LoggerHasNoPassPhrase() { return false; }
    void ChangePassPhrase(const QString&, const QString&) {}
    void ClearPassPhrase(const QString&) {}
    void RequestConversion(int) {}
    void ReadConversionStatus(int) {}
    void ReadConversionResult(int) {}
    // False reports that the span was not taken. A family class that declares this name hides it
    // whatever the parameters, so its own version must accept the arguments the facade passes.
    bool SetSamplePeriod(TDateTime) { return false; }
    bool SetStartDelay(TDateTime) { return false; }
    bool SetStartOnDateTimeParameters(bool, TDateTime, TDateTime) { return false; }

protected:
    // Held by value, so the engine lives exactly as long as the wrapper, and references handed out
    // above end with it.
    TEngine engine_;
    // Protected and not changed in this class: a family class does the counting, and until it does
    // DetectionCalls answers 0.
    int forwardedDetections_ = 0;
};

} // namespace kvw
