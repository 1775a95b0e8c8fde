#pragma once

// The Pavo copy of the logger: the 20-byte status of the last wake-up, internal RAM 20h..5Ch,
// the 364-byte parameter block in code memory (at status word 18) and the first 256 bytes of
// the sample memory (code 0DB6h..0EB5h). A data file keeps them as one 701-byte image.
// Temperatures in the parameter block are hundredths above the sensor minimum in the logger's
// own unit (Fahrenheit when control bit 0 is set); every value reported here is Celsius.

#include "loggercomms/KV6LoggerClock.h"
#include "loggercomms/link/SerialInterface2.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <array>
#include <functional>
#include <cstdint>
#include <span>

namespace kvw {

inline constexpr int kPavoRAMFirst = 0x20;
inline constexpr int kPavoRAMSize = 61;
inline constexpr int kPavoParameterSize = 364;
inline constexpr int kPavoSampleBlockSize = 256;
inline constexpr int kPavoSampleBlockFirst = 0x0DB6;
inline constexpr int kPavoStatusSize = 20;
inline constexpr int kPavoImageSize = kPavoRAMSize + kPavoParameterSize + kPavoSampleBlockSize + kPavoStatusSize;
inline constexpr int kPavoCapacity = 4681;
inline constexpr int kPavoMemoryFull = 0x1FFF;

using TPavoImageBlock = std::array<std::uint8_t, kPavoImageSize>;

namespace PavoParam {
inline constexpr int PassPhrase = 0;
inline constexpr int SerialNumber = 16;
inline constexpr int BuildDate = 20;
inline constexpr int ManufactureDate = 24;
inline constexpr int SampleStart = 28;
inline constexpr int SampleEnd = 30;
inline constexpr int BatteryType = 34;
inline constexpr int TotalSamples = 39;
inline constexpr int TotalTrips = 43;
inline constexpr int ControlFlags = 47;
inline constexpr int MinimumTemperature = 49;
inline constexpr int Resolution = 51;
inline constexpr int Resolution75 = 53;
inline constexpr int LowerLimit = 55;
inline constexpr int UpperLimit = 57;
inline constexpr int AlarmDelay = 59;
inline constexpr int StartDelay = 60;
inline constexpr int SamplePeriod = 62;
inline constexpr int UserData = 64;
inline constexpr int UserDataMax = 159;
inline constexpr int SensorMinimum = 290;
inline constexpr int SensorMaximum = 292;
}  // namespace PavoParam

class TKV6PavoLoggerMemoryImage : public TKV6LoggerClockUser {
public:
    TKV6PavoLoggerMemoryImage() = default;
    virtual ~TKV6PavoLoggerMemoryImage() = default;
    TKV6PavoLoggerMemoryImage(const TKV6PavoLoggerMemoryImage&) = delete;
    TKV6PavoLoggerMemoryImage& operator=(const TKV6PavoLoggerMemoryImage&) = delete;

    void SetPort(TKV6LoggerInterfaceCOMPort* port) { port_ = port; }  // not owned
    TKV6LoggerInterfaceCOMPort* Port() const { return port_; }
    TLineClock& LineClock() const { return LineClockOf(port_); }
    void SetDebugOptions(const TLoggerInterfaceDebugOptions& options);

    TKV6InterfaceResult Result() const { return result_; }
    const QString& ResultTextValue() const { return resultText_; }
    void SetPavoResult(TKV6InterfaceResult code, const QString& text = {});
    void ClearResult() { result_ = KV6Result::OK; resultText_.clear(); }
    void ResetResult() { result_ = KV6Result::UnknownError; resultText_.clear(); }
    void PavoLine(const QString& text) const;  // under debug switch 2

    // The image and its regions.
    TPavoImageBlock Image{};
    std::span<std::uint8_t> RAM() { return std::span(Image).subspan(0, kPavoRAMSize); }
    std::span<std::uint8_t> Parameters() { return std::span(Image).subspan(kPavoRAMSize, kPavoParameterSize); }
    std::span<std::uint8_t> SampleBlock() {
        return std::span(Image).subspan(kPavoRAMSize + kPavoParameterSize, kPavoSampleBlockSize);
    }
    std::span<std::uint8_t> Status() { return std::span(Image).subspan(kPavoImageSize - kPavoStatusSize); }
    std::uint8_t StatusByte(int index) const { return Image[std::size_t(kPavoImageSize - kPavoStatusSize + index)]; }
    std::uint32_t RAMValue(int address, int width) const;
    std::uint32_t ParamValue(int offset, int width) const;
    void PutParamValue(int offset, int width, std::uint32_t value);
    std::uint16_t ParameterBlockAddress() const { return std::uint16_t(StatusByte(18) | (StatusByte(19) << 8)); }

    QString GetMetaData() const;
    QString GetMetaDataDump() const;  // the dump of what GetMetaData packs
    QString GetLoggerDescription() const { return QStringLiteral("Yolt"); }
    TKV6LoggerMode GetLoggerMode() const;
    std::uint32_t GetSerialNumber() const { return ParamValue(PavoParam::SerialNumber, 4); }
    bool GetOverwriting() const { return (StatusByte(16) & 0x08) != 0; }
    bool GetFull() const { return GetOverwriting() || RAMValue(0x46, 2) == kPavoMemoryFull; }
    int GetSamplesLogged() const;
    TDateTime GetSamplePeriod() const;
    TDateTime GetStartDelay() const;
    bool GetUnitsFahrenheit() const { return ControlBit(0); }
    bool GetLoopOverwrite() const { return ControlBit(1); }
    bool GetStartWithButton() const { return ControlBit(2); }
    bool GetStopWithButton() const { return ControlBit(3); }
    double GetResolution() const { return ParamValue(PavoParam::Resolution, 2) / 100.0; }
    double GetMinimumTemperature() const;
    double GetMaximumTemperature() const;
    double GetUpperLimit(int channel) const { return LimitValue(channel, PavoParam::UpperLimit); }
    double GetLowerLimit(int channel) const { return LimitValue(channel, PavoParam::LowerLimit); }
    double GetConversionValue(int kind) const;
    QString GetUserData() const;
    std::uint8_t GetBatteryType() const;
    QString GetSerialNumberText() const;
    TDateTime GetUTCDateOfBuild() const;
    TDateTime GetManufactureUTCDate() const;
    double GetBatteryCapacityAH() const;
    double GetBatteryRemainingAH() const;  // the logger's estimate from age, activity, samples and trips
    double GetBatteryRemainingPercent() const;
    double GetMinLoggedValue(int channel) const;
    double GetMaxLoggedValue(int channel) const;
    TDynamicArrayOfDouble GetSamples(int channel) const { return channel == 1 ? Samples : TDynamicArrayOfDouble{}; }
    bool GetMaximumSaturation(int channel) const { return channel == 1 && MaximumSaturation; }
    bool GetMinimumSaturation(int channel) const { return channel == 1 && MinimumSaturation; }

    // Trip dates (UTC days) from the RAM times and the clock.
    TDateTime GetTimeSinceActivation() const;  // as the logger counted it when its RAM was read
    TDateTime GetLDSDateOfActivation() const;
    TDateTime GetLDSDateOfLastSample() const;
    TDateTime GetLDSDateStarted() const;
    TDateTime GetLDSDateOfInitialSample() const;
    TDateTime GetLDSDateOfFirstSample() const;
    int GetAllSamplesLogged() const;
    TDateTime GetTimeTillNextSample() const;
    TDateTime GetStartDelayRemaining() const;
    // When the running times of the RAM were read: the logger's dates count back from then, not
    // from whenever they are asked for (0 until a kernel read: the current time).
    TDateTime CountersReadUTC = 0;

    void ClearControlFlags() { PutParamValue(PavoParam::ControlFlags, 2, 0); }
    void SetUnitsFahrenheit(bool on) { SetControlBit(0, on); }
    void SetLoopOverwrite(bool on) { SetControlBit(1, on); }
    void SetStartWithButton(bool on) { SetControlBit(2, on); }
    void SetStopWithButton(bool on) { SetControlBit(3, on); }
    void SetResolution(double degrees);
    void SetMinimumTemperature(double celsius);
    void SetUpperLimit(int channel, double celsius) { SetLimit(channel, PavoParam::UpperLimit, celsius); }
    void SetLowerLimit(int channel, double celsius) { SetLimit(channel, PavoParam::LowerLimit, celsius); }
    void SetAlarmDelay(int channel, int delay);
    void SetUserData(const QString& commaText);
    bool SetSamplePeriod(TDateTime days) { return SetPeriod(days, PavoParam::SamplePeriod, 84); }
    bool SetStartDelay(TDateTime days) { return SetPeriod(days, PavoParam::StartDelay, 83); }
    bool SetStartOnDateTimeParameters(bool enable, TDateTime, TDateTime delay);

    TDynamicArrayOfDouble Samples;
    bool MinimumSaturation = false;
    bool MaximumSaturation = false;

protected:
    TLoggerInterfaceDebugOptions debugOptions_;

private:
    bool LoggingOrStopped() const;
    bool ControlBit(int bit) const { return (ParamValue(PavoParam::ControlFlags, 2) >> bit) & 1; }
    void SetControlBit(int bit, bool on);
    double LimitValue(int channel, int offset) const;
    void SetLimit(int channel, int offset, double celsius);
    bool SetPeriod(TDateTime days, int offset, TKV6InterfaceResult failure);

    TKV6LoggerInterfaceCOMPort* port_ = nullptr;
    TKV6InterfaceResult result_ = KV6Result::UnknownError;
    QString resultText_;
};

// A stored image back into a 701-byte block (a short text leaves the tail zero, a long one is cut).
TPavoImageBlock UnpackPavoImagesFromText(const QString& text);
QString FormatPavoImagesHexDump(const TPavoImageBlock& block);

}  // namespace kvw
