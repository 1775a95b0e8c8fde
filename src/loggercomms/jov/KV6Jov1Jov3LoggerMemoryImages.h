#pragma once

// Byte images of a Jov logger's two memories and the values read from them.
// - internal RAM: 128 bytes; 32..127 come from the logger (mode, pointers, counters, limits, calibration)
// - external memory: up to 32768 bytes; 0..255 the configuration block, 256 on the circular sample memory
// - the 384-byte block (internal RAM and configuration block) is what data files keep
// Getters never talk to a logger: the engine derives from this class and fills the images, the
// legacy file reader fills them from a file.

#include "foundation/DateTimeType.h"
#include "foundation/FormatArg.h"
#include "foundation/FormatSettings.h"
#include "foundation/VersionUtilities.h"
#include "loggercomms/KV6LoggerClock.h"
#include "loggercomms/link/SerialInterface2.h"
#include "loggermodel/KV6CalibrationCorrection.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace kvw {

inline constexpr int kJovInternalSize = 128;
inline constexpr int kJovExternalSize = 32768;
inline constexpr int kJovConfigurationSize = 256;
inline constexpr int kJovImageBlockSize = kJovInternalSize + kJovConfigurationSize;
inline constexpr int kJovKernelFirstInternal = 32; // 0..31 are never read and stay 0
inline constexpr int kJovInternalRAMSize = kJovInternalSize;
inline constexpr int kJovExternalMemorySize = kJovExternalSize;
inline constexpr int kJovConfigurationBlockSize = kJovConfigurationSize;
inline constexpr int kJovKeyOffset = 60; // protected-command counter, 16-bit little-endian

// Samples are decoded only for a logger that is logging or stopped.
inline constexpr TKV6InterfaceResult kJovNoSamplesInThisMode = 97;

using TJovImageBlock = std::array<std::uint8_t, kJovImageBlockSize>;

enum class TJovMemory : std::uint8_t
{
    Internal,
    External
};

// One field of the memory map: where it lives and the caller text its transfers carry.
struct TJovField
{
    TJovMemory memory;
    std::uint16_t offset;
    std::uint8_t size; // 1..4 for numbers; longer fields are texts
    const char* callerText;
};

namespace JovField {
using enum TJovMemory;
inline constexpr TJovField Variant{Internal, 32, 1, "variant"};
inline constexpr TJovField LoggerMode{Internal, 33, 1, "logger mode"};
inline constexpr TJovField MemoryPages{Internal, 34, 1, ""};
inline constexpr TJovField StartDelay{Internal, 35, 2, "start delay"}; // the write pointer once logging
inline constexpr TJovField TotalTrips{Internal, 37, 1, ""};
inline constexpr TJovField SamplePeriod{Internal, 38, 2, "sample period"};
inline constexpr TJovField TimeSinceActivation{Internal, 40, 4, ""};
inline constexpr TJovField StartOfLogging{Internal, 44, 4, ""};
inline constexpr TJovField LifetimeSamples{Internal, 48, 4, ""};
inline constexpr TJovField TimeTillNextSample{Internal, 52, 2, ""};
inline constexpr TJovField ConversionReference{Internal, 54, 2, "T conversion"};
inline constexpr TJovField ConversionCount{Internal, 56, 2, "H conversion"};
inline constexpr TJovField Key{Internal, 60, 2, "key"};
inline constexpr TJovField StartOnDateTime{Internal, 62, 4, "SATAD"};
inline constexpr TJovField TemperaturePoints{Internal, 66, 12, ""};
inline constexpr TJovField HumidityPoints{Internal, 78, 8, ""};
inline constexpr TJovField LowerTLimitCount{Internal, 86, 2, "Lower T Limit"};
inline constexpr TJovField UpperTLimitCount{Internal, 88, 2, "Upper T Limit"};
inline constexpr TJovField LowerTLimit{Internal, 90, 2, "Lower T Limit"};
inline constexpr TJovField UpperTLimit{Internal, 92, 2, "Upper T Limit"};
inline constexpr TJovField StatusFlags{Internal, 94, 1, "StatusFlags1"};
inline constexpr TJovField ControlFlags{Internal, 95, 1, "ControlFlags"};
inline constexpr TJovField LastSample{Internal, 96, 4, ""};
inline constexpr TJovField FirstTemperature{Internal, 100, 2, ""};
inline constexpr TJovField AlarmDelay{Internal, 102, 1, "alarm delay"};
inline constexpr TJovField CheckWord{Internal, 108, 2, ""};
inline constexpr TJovField FirstHumidity{Internal, 114, 2, ""};
inline constexpr TJovField LowerHLimit{Internal, 122, 1, "Lower H Limit"};
inline constexpr TJovField UpperHLimit{Internal, 123, 1, "Upper H Limit"};
inline constexpr TJovField LoggingMode{Internal, 126, 1, "logging mode"};

inline constexpr TJovField SerialNumber{External, 0, 4, "serial number"};
inline constexpr TJovField Digest{External, 4, 4, "digest"};
inline constexpr TJovField UserData{External, 8, 200, "user data"};
inline constexpr TJovField Owner{External, 208, 8, ""};
inline constexpr TJovField FactoryResetNeeded{External, 216, 1, "FRN"};
inline constexpr TJovField Locked{External, 217, 1, "Locked"};
inline constexpr TJovField ProgrammedRecalExpiry{External, 222, 3, "programmed cal. expiry"};
inline constexpr TJovField ManufactureDate{External, 225, 3, ""};
inline constexpr TJovField GracePeriod{External, 228, 1, ""};
inline constexpr TJovField RecalPeriod{External, 229, 2, ""};
inline constexpr TJovField SavedStartDelay{External, 231, 2, "saved start delay"};
inline constexpr TJovField RefurbishCount{External, 234, 1, ""};
inline constexpr TJovField CaseID{External, 235, 1, ""};
inline constexpr TJovField TSN{External, 236, 12, ""};
inline constexpr TJovField SensorConfiguration{External, 248, 1, "logger type"};
inline constexpr TJovField TemperatureSensor{External, 249, 1, ""};
inline constexpr TJovField BatteryType{External, 250, 1, ""};
inline constexpr TJovField LoggerGrade{External, 251, 1, "logger grade"};
inline constexpr TJovField HumiditySensor{External, 252, 1, ""};
} // namespace JovField

namespace JovStatus {
inline constexpr std::uint8_t Full = 0x01;
inline constexpr std::uint8_t LowerTExceeded = 0x02;
inline constexpr std::uint8_t UpperTExceeded = 0x04;
inline constexpr std::uint8_t SafeRangeEntered = 0x08;
inline constexpr std::uint8_t LowerHExceeded = 0x40;
inline constexpr std::uint8_t UpperHExceeded = 0x80;
} // namespace JovStatus

namespace JovControl {
inline constexpr std::uint8_t LoopOverwrite = 0x01;
inline constexpr std::uint8_t StartWithButton = 0x02;
inline constexpr std::uint8_t StopWithButton = 0x04;
inline constexpr std::uint8_t StartOnDateTime = 0x08;
inline constexpr std::uint8_t MarkWithButton = 0x40;
inline constexpr std::uint8_t SREEnable = 0x80;
} // namespace JovControl

namespace JovImageSource {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Logger = 2;
inline constexpr std::uint8_t LegacyFile = 4;
} // namespace JovImageSource

// Switch bytes of the debug options read here.
namespace JovDebug {
inline constexpr int Retries = 0;  // retry and detection traces
inline constexpr int Timeouts = 1; // time-out traces
inline constexpr int Commands = 2; // command traces and result lines
} // namespace JovDebug

class TKV6Jov1Jov3LoggerMemoryImages : public TKV6LoggerClockUser
{
public:
    TKV6Jov1Jov3LoggerMemoryImages();
    virtual ~TKV6Jov1Jov3LoggerMemoryImages();
    TKV6Jov1Jov3LoggerMemoryImages(const TKV6Jov1Jov3LoggerMemoryImages&) = delete;
    TKV6Jov1Jov3LoggerMemoryImages& operator=(const TKV6Jov1Jov3LoggerMemoryImages&) = delete;

    // Object state.
    // Copied from the facade and handed on to the port when one is attached.
    void SetDebugOptions(const TLoggerInterfaceDebugOptions& options);
    const TLoggerInterfaceDebugOptions& DebugOptions() const { return debugOptions_; }
    void SetPort(TKV6LoggerInterfaceCOMPort* port)
    {
        port_ = port;
    } // not owned; none for an image from a file
    TKV6LoggerInterfaceCOMPort* Port() const { return port_; }
    TLineClock& LineClock() const { return LineClockOf(port_); }
    TDateTime Now() const { return UTCNow(); }

    std::uint8_t VersionByte() const { return versionByte_; }
    std::uint8_t BuildByte() const { return buildByte_; }
    void SetVersionByte(std::uint8_t value) { versionByte_ = value; }
    void SetBuildByte(std::uint8_t value) { buildByte_ = value; }
    TDateTime TimeOfReading() const { return timeOfReading_; }
    TDateTime CounterReferenceTime() const { return counterReference_; }
    void SetTimeOfReading(TDateTime value); // also the counter reference
    void SetCounterReference(TDateTime value) { counterReference_ = value; } // the moment the counters hold
    std::uint8_t ImageSource() const { return imageSource_; }
    void SetImageSource(std::uint8_t value) { imageSource_ = value; }

    // Images and fields.
    std::span<std::uint8_t, kJovInternalSize> Internal() { return internal_; }
    std::span<const std::uint8_t, kJovInternalSize> Internal() const { return internal_; }
    std::span<std::uint8_t, kJovExternalSize> External() { return external_; }
    std::span<const std::uint8_t, kJovExternalSize> External() const { return external_; }
    std::span<std::uint8_t> FieldBytes(const TJovField& field);
    std::span<const std::uint8_t> FieldBytes(const TJovField& field) const;
    std::uint32_t FieldValue(const TJovField& field) const; // little-endian, fields of 1..4 bytes
    void SetFieldValue(const TJovField& field, std::uint32_t value);
    std::uint16_t KeyCounter() const { return static_cast<std::uint16_t>(FieldValue(JovField::Key)); }
    void SetKeyCounter(std::uint16_t counter) { SetFieldValue(JovField::Key, counter); }
    void SetImagesFromBlock(const TJovImageBlock& block); // internal 0..127 and configuration 0..255
    TJovImageBlock ImageBlock() const;

    // Results (shared with the engine).
    TKV6InterfaceResult ResultCode() const { return resultCode_; }
    const QString& ResultText() const { return resultText_; }
    void SetResultCode(TKV6InterfaceResult code, const QString& text);
    void SetResultWithName(const QString& name, TKV6InterfaceResult code);
    void SetResultWithText(const QString& name, TKV6InterfaceResult code, const QString& text);
    void ClearResult();
    void SetResultOK(const QString& name);
    void ResetResult();
    QString GetResultText() const;

    void JovDebugLine(const QString& text) const;
    // Formats under the object's own settings (those of the system's default locale).
    void JovDebugFormat(const QString& format, const FormatArgs& args) const;
    void JovTimeoutLine(const QString& text) const;
    bool DebugSwitch(int index) const { return debugOptions_.Switches[static_cast<std::size_t>(index)] != 0; }
    bool CommandTraceOn() const { return DebugSwitch(JovDebug::Commands); }

    // CRC of the last response (the link layer's).
    std::uint16_t CRCAccumulator = 0;
    std::uint16_t ReceivedCRC = 0;

    // Plain fields; "channel" is 1 for temperature, 2 for humidity.
    std::uint32_t GetSerialNumber() const;
    QString GetSerialNumberText() const;
    QString GetOwner() const;
    bool GetLoggerLocked() const;
    int GetDesignatedUseMode() const;
    int GetRefurbishCount() const;
    std::int32_t GetTSN() const;
    std::uint8_t GetCaseID() const;
    std::uint8_t GetSensorConfiguration() const;
    std::uint8_t GetTemperatureSensor(int channel) const;
    std::uint8_t GetHumiditySensor(int channel) const;
    std::uint8_t GetLoggerGrade() const;
    std::uint8_t GetVariant() const;
    TKV6LoggerMode GetLoggerMode() const;
    std::uint8_t GetLoggingMode() const;
    int GetMemorySize() const; // bytes, never beyond the image
    int GetLoggerCapacity() const;
    int GetSampleCapacityForLoggingMode(int mode) const;
    int GetSampleCapacity() const;
    int GetTotalTrips() const;
    std::uint32_t GetTotalSamples() const;
    TDateTime GetSamplePeriod() const;
    TDateTime GetTimeTillNextSample() const;
    int GetAlarmDelay(int channel) const;
    int GetSREDelay(int channel) const { return GetAlarmDelay(channel); }
    bool GetSREEnable(int channel) const;
    double GetSRELimit() const { return 0.0; }
    bool GetLoopOverwrite() const { return ControlBit(JovControl::LoopOverwrite); }
    bool GetStartWithButton() const { return ControlBit(JovControl::StartWithButton); }
    bool GetStopWithButton() const { return ControlBit(JovControl::StopWithButton); }
    bool GetStartOnDateTimeEnable() const { return ControlBit(JovControl::StartOnDateTime); }
    bool GetMarkWithButton() const { return ControlBit(JovControl::MarkWithButton); }
    bool GetFull() const { return StatusBit(JovStatus::Full); }
    bool GetUpperLimitExceeded(int channel) const;
    bool GetLowerLimitExceeded(int channel) const;
    std::uint8_t GetSafeRangeStatus(int channel) const;
    bool GetMarkWithEvent() const { return false; }
    bool GetEnableLED() const { return false; }
    bool GetReuseWithButton() const { return false; }
    bool GetUnitsFahrenheit() const { return false; }
    bool LoggerHoldsRecordedData() const { return false; }
    double GetResolution() const { return 0.01; }
    double GetChannelResolution(int) const { return 0.01; }
    double GetMinimumTemperature() const { return 0.0; }
    double GetMaximumTemperature() const { return 0.0; }
    double GetLoggedSamplesMaximum() const { return 0.0; }
    double GetLoggedSamplesMinimum() const { return 0.0; }
    double GetLoggedSamplesMean() const { return 0.0; }
    bool GetBatteryRemainingAvailable() const { return true; }
    double GetMinLoggedValue(int channel) const;
    double GetMaxLoggedValue(int channel) const;
    double GetSensorRangeMaximum(int channel) const;
    double GetSensorRangeMinimum(int channel) const;
    std::uint8_t GetLoggedParameter(int channel) const;
    bool LoggerHasParameter(int kind) const;
    bool GetInternalError(int channel) const;
    bool GetMaximumSaturation(int channel) const;
    bool GetMinimumSaturation(int channel) const;
    TDynamicArrayOfDouble GetSamples(int channel) const;
    const TMarkerList& GetMarkers() const { return markers_; }
    std::uint32_t GetPassPhraseDigest() const;
    QString GetUserData() const;
    double GetUpperLimit(int channel) const;
    double GetLowerLimit(int channel) const;
    void GetCalibrationPoints(int kind, TKV6CalibrationPoints& points) const;

    // Plain setters: they change the images only.
    void ClearControlFlags();
    void SetControlFlag(std::uint8_t mask, int on);
    void SetLoopOverwrite(int on) { SetControlFlag(JovControl::LoopOverwrite, on); }
    void SetStartWithButton(int on) { SetControlFlag(JovControl::StartWithButton, on); }
    void SetStopWithButton(int on) { SetControlFlag(JovControl::StopWithButton, on); }
    void SetStartOnDateTimeEnable(int on) { SetControlFlag(JovControl::StartOnDateTime, on); }
    void SetMarkWithButton(int on) { SetControlFlag(JovControl::MarkWithButton, on); }
    void SetSREEnable(int channel, int on);
    void SetAlarmDelay(int channel, int value);
    void SetLoggingMode(int mode);
    void SetFactoryResetNeeded(std::uint8_t value);
    void SetRefurbishCount(int count);
    void SetProgrammedRecalExpiryUTCDate(TDateTime date);
    void SetUserData(const QString& commaText);
    bool SetSamplePeriod(TDateTime span);
    bool SetStartDelayOK(TDateTime span);
    void SetStartOnUTCDateTimeEx(TDateTime date);
    bool SetStartOnDateTimeParametersOK(bool enable, TDateTime date, TDateTime delay);
    void SetUpperLimit(int channel, double value);
    void SetLowerLimit(int channel, double value);
    void SetJov1Jov3PassPhrase(const QString& text);

    // Calibration.
    void PrepareCorrectionTables();
    double CorrectTemperature(double value) const;
    double UncorrectTemperature(double value) const;
    double CorrectHumidity(double value) const;
    double UncorrectHumidity(double value) const;

    // Samples: filled by the decoding of a sample read, or by the legacy reader.
    void ClearSamples();
    TKV6InterfaceResult DecodeJovSamples();
    TDynamicArrayOfDouble& TemperatureSamples() { return temperatureSamples_; }
    TDynamicArrayOfDouble& HumiditySamples() { return humiditySamples_; }
    const TDynamicArrayOfDouble& TemperatureSamples() const { return temperatureSamples_; }
    const TDynamicArrayOfDouble& HumiditySamples() const { return humiditySamples_; }
    TMarkerList& Markers() { return markers_; }

    // The 384-byte block as data-file text. The pass-phrase digest is left out (zero).
    QString GetMetaData() const;
    QString GetMetaDataDump() const;  // the dump of what GetMetaData packs

    // Derived values (times, counts, recalibration, battery, case, description).
    TVersionNumber GetFirmwareVersion() const;
    std::uint8_t ClassFromVersionByte() const;
    TDateTime GetUTCDateOfBuild() const;
    bool RecalExpirySupported() const { return versionByte_ > 213; }
    bool GetStartOnDateTimeAvailable() const { return versionByte_ >= 200; }
    TDateTime GetTimeSinceActivation() const;
    TDateTime GetLDSDateOfActivation() const;
    TDateTime GetStartOnUTCDateTime() const;
    TDateTime GetLDSDateTimeSamplesRead() const { return timeOfReading_; }
    double GetTimeZoneOffsetSamplesRead() const;
    QString GetTimeZoneNameSamplesRead() const;
    double GetTimeZoneOffsetStarted() const;
    bool GetStartDelayAvailable() const;
    TDateTime GetStartDelay() const;
    // Whether a running trip is dated from a start delay of `units` (2 s each): the saved copy's,
    // or the minute taken for a logger without one.
    bool DatedFromStartDelayUnits(std::uint16_t units) const;
    TDateTime GetStartDelayRemaining() const;
    TDateTime GetLDSDateStarted() const;
    TDateTime GetLDSDateOfLastSample() const;
    TDateTime GetLDSDateOfInitialSample() const;
    TDateTime GetLDSDateOfFirstSample() const;
    int GetAllSamplesLogged() const;
    int GetSamplesLogged() const;
    bool GetOverwriting() const;
    bool FirstSampleRuleApplies() const;
    TDateTime GetManufactureUTCDate() const;
    int GetGracePeriod() const;
    TDateTime GetGracePeriodExpiryDate() const;
    bool GetRecalExpiryEnable() const;
    int GetRecalExpiryPeriod() const;
    TDateTime GetProgrammedRecalExpiryUTCDate() const;
    bool RecalExpiryNeedsAdjustment() const;
    TDateTime GetRecalExpiryDate() const;
    std::uint8_t GetRecalExpiryStatus() const;
    bool InGracePeriod() const;
    std::uint8_t GetBatteryType() const;
    double GetBatteryCapacityAH() const;
    double GetBatteryRemainingAH() const;
    double GetBatteryRemainingPercent() const;
    int GetCaseAppearance() const;
    std::uint8_t GetSensorLocation(int channel) const;
    QString GetLoggerTypeDescription() const;

protected:
    bool ControlBit(std::uint8_t mask) const;
    bool StatusBit(std::uint8_t mask) const;
    bool IsRunning() const;
    std::uint16_t WritePointer() const
    {
        return static_cast<std::uint16_t>(FieldValue(JovField::StartDelay));
    }
    int TimeCount() const;
    int PointerCount() const;

    // Conversion bookkeeping of ad-hoc measurements.
    bool temperatureConversionPending_ = false;
    bool humidityConversionPending_ = false;
    TDateTime conversionRequestTime_ = 0.0;
    TDateTime temperatureResultTime_ = 0.0;
    TDateTime humidityResultTime_ = 0.0;

private:
    bool ValidSpanOrResult(TDateTime span, TKV6InterfaceResult code, const QString& name);

    TLoggerInterfaceDebugOptions debugOptions_;
    TKV6LoggerInterfaceCOMPort* port_ = nullptr;
    TFormatSettings formatSettings_ = DefaultFormatSettings();
    std::uint8_t versionByte_ = 0;
    std::uint8_t buildByte_ = 0;
    TDateTime timeOfReading_ = 0.0;
    TDateTime counterReference_ = 0.0;
    std::uint8_t imageSource_ = JovImageSource::None;
    std::array<std::uint8_t, kJovInternalSize> internal_{};
    std::array<std::uint8_t, kJovExternalSize> external_{};
    TCalibrationCheck calibrationCheck_;
    TCalibrationCorrectionTable temperatureCorrection_;
    TCalibrationCorrectionTable humidityCorrection_;
    TDynamicArrayOfDouble temperatureSamples_;
    TDynamicArrayOfDouble humiditySamples_;
    TMarkerList markers_;
    std::array<std::uint32_t, 4> runCounters_{}; // temperature low, high; humidity high, low
    struct TSaturation
    {
        bool internalError = false;
        bool maximum = false;
        bool minimum = false;
    };
    std::array<TSaturation, 2> saturation_{};
    TKV6InterfaceResult resultCode_ = KV6Result::OK;
    QString resultText_;
};

// The 384-byte block packed as data-file text and back, and its hex dump.
// Unpacking a shorter text zero-fills the rest of the block; an empty or damaged text gives zeros.
void UnpackJov1Jov3ImagesFromText(const QString& text, TJovImageBlock& block);
void FormatJov1Jov3ImagesHexDump(const TJovImageBlock& block, QString& text);

// Sample periods and start delays: even seconds from 2 s to 131070 s.
bool IsValidJovSamplePeriod(TDateTime span);
bool IsValidJovStartDelay(TDateTime span);
// "<span>: Valid range is 2s to 1d 12h 24m 30s", optionally with the note on multiples of 2 seconds.
QString JovSpanRangeText(TDateTime span, bool multipleNote);

} // namespace kvw
