#pragma once

// Orvo logger operations on the packet layer: the kernel read that fills the image, the sensor
// tables, start, stop and re-use, pass phrases, conversions, field writes and the sample read.

#include "loggercomms/KV6TiedBlockRead.h"
#include "loggercomms/KV6SteadyActivation.h"
#include "loggercomms/orvo/KV6OrvoPacketLayer.h"
#include "loggercomms/orvo/KV6OrvoSampleMemory.h"

#include <functional>

namespace kvw {

// (argument, phase, done, total, abort): phase 2 before and after, 1 after each ring page.
using TOrvoReadProgressProc = std::function<void(void*, int, int, int, bool&)>;

// Config-block offsets the operations write or read on their own.
namespace OrvoConfig {
inline constexpr int SerialNumber = 0;
inline constexpr int SamplesWritten = 24;
inline constexpr int ControlFlags = 28;
inline constexpr int StartDelay = 30;
inline constexpr int SamplePeriod = 34;
inline constexpr int LoggingMode = 36;
inline constexpr int UserData = 37;
inline constexpr int StateFlags = 293;
inline constexpr int StartTime = 294;
inline constexpr int TimeZoneOffset = 298;
inline constexpr int TimeZoneIndex = 299;
inline constexpr int BatteryRemaining = 303;
inline constexpr int MemorySizeLess1 = 324;
inline constexpr int SensorConfiguration = 327;
inline constexpr int ChannelRecords = 318;  // + 11 k for physical channel k
inline constexpr int FactoryResetNeeded = 430;
inline constexpr int FactoryFlags = 445;
inline constexpr int ChannelLimits = 472;   // + 9 k
}  // namespace OrvoConfig

struct TOrvoSensorTable {
    bool present = false;
    std::array<std::uint8_t, 23> header{};
    std::uint16_t address = 0;
    int entries = 0;            // N
    int corrections = 0;        // M
    TOrvoChannelScaling scaling;
    std::uint16_t maxRawValue = 0;
    int calibrationPointCount = 0;  // K as the table says
    std::vector<std::pair<std::uint32_t, std::int16_t>> calibrationPoints;
};

// The software view of one channel's sensor table, rebuilt by every kernel read and kept for the
// diagnostics; sample decoding uses the scaling and saturation of TOrvoSensorTable.
using TOrvoSWOpenLogRTArray = std::vector<std::uint16_t>;
using TOrvoSWOpenCorrectionFunctionArray = std::vector<std::int16_t>;  // hundredths
struct TOrvoSWSensorTable {
    int channel = 0;
    std::array<std::uint8_t, 4> headerStart{};  // header bytes 0..3
    std::uint8_t channelType = 0;               // above 3 read as 3
    std::uint8_t sensorIndex = 0;
    QString sensorDescription;
    std::uint32_t header13 = 0;                 // header bytes 13..15
    int header16 = 0;                           // header byte 16 x 256
    int divisor = 0;
    double offset = 0;                          // degrees Celsius or %RH
    int stepFactor = 0;                         // header byte 21
    TOrvoSWOpenLogRTArray rawToValue;
    double lastValue = 0;                       // (M - 1) x step factor + offset
    TOrvoSWOpenCorrectionFunctionArray corrections;
    double minSaturation = 0;
    double maxSaturation = 0;
    TKV6CalibrationPoints calibrationPoints;
};
using TOrvoSWSensorTables = std::vector<TOrvoSWSensorTable>;

struct TOrvoStorageInfo {
    std::uint16_t head = 0;
    std::uint16_t tail = 0;
    std::uint8_t flags = 0;
    bool DataRecorded() const { return (flags & 0x01) != 0; }
    bool Overwriting() const { return (flags & 0x02) != 0; }
    bool operator==(const TOrvoStorageInfo&) const = default;
};

// What the last sample read went by: the logger's pointers before and after the ring was loaded,
// and where its walk found the trip's end (-1: the ring had wrapped, or no read).
struct TOrvoSampleReadPointers {
    TOrvoStorageInfo start;
    TOrvoStorageInfo end;
    int closingEOSR = -1;
    bool done = false;
    // A logger logging on: whether the samples read reach the end its header named.
    bool headerEndFound = true;
};

// Whether a configuration block read again after a sample read belongs to the same trip as the one
// read before it, the logger logging on or not.
bool OrvoConfigContinues(std::span<const std::uint8_t> before, std::span<const std::uint8_t> now, bool logging);

class TKV6OrvoLoggerEngine : public TKV6OrvoPacketLayer {
public:
    static constexpr int kMaxCalibrationPoints = 10;
    static constexpr int kMaxSWTableEntries = 127;
    static constexpr int kReReadLimit = 400;
    static constexpr int kRingPage = 256;
    static constexpr std::uint32_t kSlowCommandFirmware = 0x0406010B;  // 4.6.1.11: 2 s after start/stop/re-use
    static constexpr std::uint16_t kSlowCommandDelayMs = 2000;

    explicit TKV6OrvoLoggerEngine(TOrvoLinkServices services = DefaultOrvoLinkServices());

    void ReadOrvoKernelInformation();
    void ReadCalibrationPoint(int channel, int index);
    TOrvoStorageInfo ReadStorageInfo();
    // What the sample reads tie each page to (none: each page as read once).
    void SetBlockTie(TBlockTie* tie) { blockTie_ = tie; }
    void ReadOrvoLoggedData(const TOrvoReadProgressProc& progress, void* argument, int& bytesExamined,
                            const QString& dumpFileName = {}, bool dump = false);
    // The diagnostic text of the ring as the last read left it.
    void DumpOrvoEncodedData(const QString& fileName, const TOrvoStorageInfo& start, const TOrvoStorageInfo& end);

    // `utcNow` is kept as the start's whole second (StartSecond), which the logger counts its
    // running time from; `zoneOffsetDays` is the offset in force where its trip begins.
    void StartLogger(int timeZoneIndex, TDateTime utcNow, double zoneOffsetDays);
    static TDateTime StartSecond(TDateTime utc);
    void StopLogger();
    void ReuseLogger();
    // The wait old firmware needs after start, stop and re-use; tests of a simulated logger skip it.
    void SetSettleDelay(std::function<void(std::uint32_t)> delay) { settleDelay_ = std::move(delay); }
    // Where the activations of the loggers read are kept for the next run of the program (empty: for
    // this run only): another run would otherwise find the phase of their count anew.
    void KeepActivationsIn(const QString& fileName) { activation_.KeepIn(fileName); }

    bool SubmitDigest(const std::array<std::uint8_t, 16>& digest);
    bool SubmitPassPhrase(const QString& passPhrase);
    bool LoggerHasNoPassPhrase() { return SubmitPassPhrase(QString()); }
    void ChangePassPhrase(const QString& current, const QString& newPassPhrase);
    void ClearPassPhrase(const QString& current) { ChangePassPhrase(current, QString()); }
    void InitialiseMemoryWriteInterface() { SubmitPassPhrase(passPhrase_); }

    void RequestConversion(int kind);
    void ReadConversionStatus(int kind);
    void ReadConversionResult(int kind);

    void ReadLoggerMode() { ReadRAMField(QStringLiteral("ReadLoggerMode"), 0x34, 1); }
    void ReadStartDelayRemaining() { ReadRAMField(QStringLiteral("ReadStartDelayRemaining"), 0x41, 4); }
    // Reads the RAM again and compares what it makes of the trip (mode, sample count, period) with
    // the kernel read, and the trip the last sample read found with the pointers it went by; the
    // image is left as the kernel read it.
    bool TripHeaderUnchanged(bool logging);
    void ReadSerialNumber() { ReadConfigField(QStringLiteral("ReadSerialNumber"), OrvoConfig::SerialNumber, 4); }
    void ReadLoggerType() { ReadConfigField(QStringLiteral("ReadLoggerType"), OrvoConfig::SensorConfiguration, 1); }
    void ReadFactoryFlags() { ReadConfigField(QStringLiteral("ReadFactoryFlags"), OrvoConfig::FactoryFlags, 1); }
    void ReadFactoryResetNeeded() {
        ReadConfigField(QStringLiteral("ReadFactoryResetNeeded"), OrvoConfig::FactoryResetNeeded, 1);
    }
    void WriteFactoryResetNeeded() {
        WriteConfigField(QStringLiteral("WriteFactoryResetNeeded"), OrvoConfig::FactoryResetNeeded, 1);
    }
    void WriteControlFlags();
    void WriteLoggingMode();
    void WriteUserData();
    void WriteSamplePeriod() { WriteConfigField(QStringLiteral("WriteSamplePeriod"), OrvoConfig::SamplePeriod, 2); }
    void WriteStartDelay() { WriteConfigField(QStringLiteral("WriteStartDelay"), OrvoConfig::StartDelay, 4); }
    void WriteStartDelayOrStartTime() {
        WriteConfigField(GetControlFlag(OrvoControl::StartOnDateTimeEnable) ? QStringLiteral("WriteStartOnUTCDateTime")
                                                                            : QStringLiteral("WriteStartDelay"),
                         OrvoConfig::StartDelay, 4);
    }
    void WriteChannelParameters();

    // Trip values that need the decoded samples or the clock (UTC days).
    int GetSamplesLogged() const;
    TDateTime GetLDSDateStarted() const;
    TDateTime GetTimeSinceActivation() const;  // as the logger counted it when its RAM was read
    TDateTime GetLDSDateOfActivation() const;
    TDateTime GetLDSDateOfLastSample() const;
    TDateTime GetLDSDateOfInitialSample() const;
    TDateTime GetLDSDateOfFirstSample() const;
    TDateTime GetStartDelayRemaining() const;
    TDateTime GetTimeTillNextSample() const;
    TDateTime GetStartOnUTCDateTime() const;

    // Values that need the sensor tables, the external RAM or the last sample read (kind 1 T,
    // 2 H, 3 T2 is the physical channel of that number).
    double GetChannelResolution(int channel) const;
    double GetMinLoggedValue(int channel) const { return GetSensorRangeMinimum(channel); }
    double GetMaxLoggedValue(int channel) const;
    double GetSensorRangeMinimum(int channel) const;
    double GetSensorRangeMaximum(int channel) const;
    double GetLoggedSamplesMinimum(int kind) const;
    double GetLoggedSamplesMaximum(int kind) const;
    double GetLoggedSamplesMean(int kind) const;
    void GetCalibrationPoints(int channel, TKV6CalibrationPoints& points) const;
    double GetConversionValue(int kind) const;
    std::uint8_t GetSafeRangeStatus(int kind) const;
    bool GetInternalError(int kind) const;
    bool GetMaximumSaturation(int kind) const;
    bool GetMinimumSaturation(int kind) const;
    TDateTime GetRecalExpiryDate() const { return TKV6OrvoLoggerMemoryImage::GetRecalExpiryDate(UTCNow()); }

    const TOrvoSensorTable& SensorTable(int channel) const { return sensorTables_[std::size_t(channel)]; }
    const TOrvoSWSensorTables& SWSensorTables() const { return swSensorTables_; }
    const TOrvoDecodedSamples& Decoded() const { return decoded_; }
    const std::array<std::uint8_t, 256>& ExtRAM() const { return extRAM_; }
    std::array<std::uint8_t, 2> SafeRangeStates{};
    // Technicians' switches, kept for the repair tools; reading and decoding do not consult them.
    bool IgnoreCRCErrors = false;
    bool IgnoreMemoryBoundaryCases = false;
    TDateTime KernelReadUTC = 0;
    // When the running times of the RAM were read: the logger's dates count back from then, not
    // from whenever they are asked for (0 until a kernel read: the current time).
    TDateTime CountersReadUTC = 0;
    TDateTime ConversionRequestUTC = 0;

protected:
    void ReadRAMField(const QString& caller, int address, int count);
    void ReadConfigField(const QString& caller, int offset, int count);
    void WriteConfigField(const QString& caller, int offset, int count);
    TOrvoDecodeSettings DecodeSettings() const;
    void DelayAfterModeCommand();

private:
    bool ReadyWithData() const;
    TDateTime StartTime() const;
    bool ChannelLogged(int channel) const;
    void ReadKernelSteps();
    // Reads of the RAM that a sample taken during each may leave at most: a logger logs at most
    // once a second, and the RAM's exchanges take a small part of one.
    static constexpr int kKernelRAMReads = 3;
    bool SampleTakenDuringRAMRead(const QString& caller);
    void ReadSensorTable(int channel);
    void ReadSWSensorTable(int channel);
    double KindValue(int kind, std::int32_t raw) const;
    bool RingByte(int position, std::uint8_t& value);
    void ReReadRegion(const TOrvoStorageInfo& start, const TOrvoStorageInfo& end, int lastPosition, int channels);
    bool SampleReadMatchesPointers(bool logging) const;
    // Drops what the decoded trip holds past its first `count` samples.
    void KeepFirstSamples(int count);
    // How many of the decoded samples the header's trip holds, in a ring that wrapped: those up to
    // the one the header's fill position follows; -1 when none does.
    int SamplesUpToHeaderFill(const TOrvoSampleDecoder& decoder, int lastPosition) const;

    std::array<TOrvoSensorTable, kOrvoPhysicalChannels + 1> sensorTables_{};
    TOrvoSWSensorTables swSensorTables_;
    std::array<std::uint8_t, 256> extRAM_{};
    TOrvoDecodedSamples decoded_;
    QString passPhrase_;
    std::function<void(std::uint32_t)> settleDelay_;
    // One sample read's ring image and its loaded pages.
    std::vector<std::uint8_t> ring_;
    std::vector<bool> pageLoaded_;
    int bytesLoaded_ = 0;
    int expectedTotal_ = 0;
    TOrvoReadProgressProc progress_;
    void* progressArgument_ = nullptr;
    TBlockTie* blockTie_ = nullptr;
    TOrvoSampleReadPointers sampleRead_;
    TSteadyActivation activation_{2.5 / 86400, 1};  // the 1-second count and the time a read takes
};

}  // namespace kvw
