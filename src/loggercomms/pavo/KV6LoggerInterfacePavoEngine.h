#pragma once

// Pavo packet protocol and operations, computer side.
// - Rate: 19200 baud, 8N1, DTR on, RTS off.
// - Framing, escapes and CRC as the Orvo family (KV6PacketFraming.h); payload at most 29 bytes.
// - Response: result byte, 0..100 data bytes (more are dropped), CRC.
// - Time-outs: 1000 ms to the first byte, 300 ms between bytes, transfer time + 1000 ms in all.
// - Retries: up to 6 attempts on results 2, 23 (an answer cut off), 25, 31 (an answer of another
//   length, another exchange's; checked within the attempt), 32; silence is not asked again.
// - Secured writes: the key (xorshift32 seeded by the status) advances once per write; every
//   attempt re-sends the same bytes and a failure does not roll the key back.
// - Wake-up: 00h, 55 ms, 55h; the 20-byte status answers (variant 3). The class checks drain the
//   line before each wake-up and ask again after an answer the line damaged, so that one fault on
//   the line does not make a Pavo another family's logger or none.
// - Memory: reads in chunks of 100 bytes, writes in secured chunks of 18; the map is in
//   KV6PavoLoggerMemoryImage.h.

#include "loggercomms/KV6TiedBlockRead.h"
#include "loggercomms/KV6SteadyActivation.h"
#include "loggercomms/pavo/KV6PavoLoggerMemoryImage.h"

#include <functional>
#include <span>
#include <vector>

namespace kvw {

namespace PavoCommand {
inline constexpr std::uint8_t ReadMemory = 2;
inline constexpr std::uint8_t WriteMemory = 3;
inline constexpr std::uint8_t StartConversion = 4;
inline constexpr std::uint8_t StartLogging = 5;
inline constexpr std::uint8_t StopLogging = 6;
inline constexpr std::uint8_t ReuseLogger = 7;
inline constexpr std::uint8_t SubmitPassphrase = 8;
inline constexpr std::uint8_t Wakeup = 11;
inline constexpr std::uint8_t Invalid = 12;
}  // namespace PavoCommand

const std::vector<QString>& PavoCommandNames();  // codes 0..12

inline constexpr int kPavoMaxData = 100;
// A Pavo's status begins with its firmware's major version and its variant.
inline constexpr std::uint8_t kPavoMajor = 4;
inline constexpr std::uint8_t kPavoVariant = 3;

struct TPavoResponsePacket {
    std::uint8_t Result = 0;
    std::uint16_t DataLength = 0;
    std::array<std::uint8_t, kPavoMaxData> Data{};
    std::uint16_t ReceivedCRC = 0;
};

struct TPavoLinkServices {
    std::function<std::int64_t()> nowMs;  // none: the port's line clock
    std::function<std::uint8_t()> randomByte;
    std::function<void(std::uint16_t)> loggerDelay;  // the wait after start, stop and re-use; none: the line's
};
TPavoLinkServices DefaultPavoLinkServices();

using TPavoReadProgressProc = std::function<void(void*, int, int, int, bool&)>;

class TKV6PavoLoggerEngine : public TKV6PavoLoggerMemoryImage {
public:
    static constexpr std::uint32_t kInitialTimeoutMs = 1000;
    static constexpr std::uint32_t kCharacterTimeoutMs = 300;
    static constexpr std::uint32_t kPacketAllowanceMs = 1000;
    static constexpr int kAttempts = 6;
    static constexpr int kClassCheckAttempts = 3;
    static constexpr int kReadChunk = 100;
    static constexpr int kWriteChunk = 18;
    static constexpr int kStatusExpectedLength = 105;
    static constexpr int kCacheSize = 1024;
    static constexpr std::uint16_t kModeCommandDelayMs = 2000;

    explicit TKV6PavoLoggerEngine(TPavoLinkServices services = DefaultPavoLinkServices());
    // The wait after start, stop and re-use; tests of a simulated logger skip it. None restores
    // the logger's own.
    void SetSettleDelay(std::function<void(std::uint16_t)> delay);

    // Protocol.
    bool SendPavoCommandPacket(std::uint8_t command, std::span<const std::uint8_t> payload);
    // An answer cut off or refused as damaged is followed by a drain of its tail.
    void ReceivePavoResponsePacket(int expectedLength, TPavoResponsePacket& response, bool probe = false);
    // `attempts`: how often a lost or damaged answer is asked again; a mode command is sent once
    // (its answer may be lost after the logger took it, and the one in the reader may be another).
    void PavoTransaction(std::uint8_t command, std::span<const std::uint8_t> payload, int expectedLength,
                         TPavoResponsePacket& response, int attempts = kAttempts);
    void PavoSecureCommand(std::uint8_t command, std::span<const std::uint8_t> prefix,
                           std::span<const std::uint8_t> data, TPavoResponsePacket& response);
    // Reads the counters and the trip's state again and compares what they make of the trip (mode,
    // sample count, period) with the kernel read, and where the last sample read found the trip's
    // end with the write pointer; the image is left as the kernel read it.
    bool TripHeaderUnchanged(bool logging);
    void PavoReadMemory(std::uint8_t area, std::uint32_t address, int count, std::span<std::uint8_t> destination);
    void PavoWriteMemory(std::uint8_t area, std::uint32_t address, int count, std::span<const std::uint8_t> source);
    void ReadPavoLoggerStatus();
    void CheckPavoStatus(const TPavoResponsePacket& response);
    TKV6LoggerClass CheckForPavoLoggerClass();
    TKV6LoggerClass CheckForPavoLoggerClassEx();

    // Operations.
    void ReadKernelInformation();
    void ReadLoggerSamples(const TPavoReadProgressProc& progress, void* argument);
    // What the sample reads tie each block to (none: each block as read once).
    void SetBlockTie(TBlockTie* tie) { blockTie_ = tie; }
    void StartLogger() { ModeCommand(PavoCommand::StartLogging); }
    void StopLogger() { ModeCommand(PavoCommand::StopLogging); }
    void ReuseLogger() { ModeCommand(PavoCommand::ReuseLogger); }
    // Where the activations of the loggers read are kept for the next run of the program (empty: for
    // this run only): another run would otherwise find the phase of their count anew.
    void KeepActivationsIn(const QString& fileName) { activation_.KeepIn(fileName); }
    void ReadLoggerMode() { ReadRAMField(0x37, 1); }
    void ReadStartDelayRemaining() { ReadRAMField(0x44, 2); }
    void ReadSerialNumber() { ReadParamField(PavoParam::SerialNumber, 4); }
    void WriteControlFlags() { WriteParamField(PavoParam::ControlFlags, 2); }
    void WriteResolution();
    void WriteMinimumTemperature() { WriteParamField(PavoParam::MinimumTemperature, 2); }
    void WriteSamplePeriod() { WriteParamField(PavoParam::SamplePeriod, 2); }
    void WriteStartDelayOrStartTime() { WriteParamField(PavoParam::StartDelay, 2); }
    void WriteUserData();
    void WriteChannelParameters();
    bool SubmitPassPhrase(const QString& text);
    bool LoggerHasNoPassPhrase() { return SubmitPassPhrase(QString()); }
    void ChangePassPhrase(const QString& current, const QString& newText);
    void ClearPassPhrase(const QString& current) { ChangePassPhrase(current, QString()); }
    void InitialiseMemoryWriteInterface() { SubmitPassPhrase(passPhrase_); }
    void RequestConversion(int kind);
    void ReadConversionStatus(int kind);
    void ReadConversionResult(int kind);

    void ResetCommandStats() { ClearCommandStats(commandStats_); }
    const TCommandStatsArray& CommandStats() const { return commandStats_; }
    std::uint32_t KeyState() const { return keyState_; }
    TDateTime KernelReadUTC = 0;
    TDateTime ConversionResultUTC = 0;

private:
    bool Failed() const { return Result() != KV6Result::OK; }
    std::int64_t NowMs() const { return services_.nowMs ? services_.nowMs() : LineClock().NowMs(); }
    void CountOperation(std::uint8_t command);
    void SendWakeup();
    void DrainLine(const QString& caller);
    bool StatusAnswerDamaged() const;
    void ReadResponsePacket(int expectedLength, TPavoResponsePacket& response, bool probe);
    void CheckAnswerLength(int expectedLength, const TPavoResponsePacket& response);
    void ModeCommand(std::uint8_t command);
    void SettleAfterModeCommand();
    bool SubmitKey(const QByteArray& key);
    void ReadRAMField(int address, int count);
    void ReadParamField(int offset, int count);
    void WriteParamField(int offset, int count);
    bool FetchSampleByte(std::uint32_t address, std::uint8_t& value);
    int TieGroupBytes() const;

    TPavoLinkServices services_;
    std::uint8_t currentCommand_ = PavoCommand::Invalid;
    std::uint32_t keyState_ = 0;
    TPavoResponsePacket statusResponse_;
    std::vector<std::uint8_t> answerBytes_;  // the latest answer as it came, un-escaped, whole or cut
    TDateTime lastGoodResponseUTC_ = 0;
    TDateTime answerBeganUTC_ = 0;  // the clock at the first byte of the latest answer
    TSteadyActivation activation_{2.5 / 86400, 1};  // the 1-second count and the time a read takes
    bool conversionPending_ = false;
    TDateTime conversionRequestUTC_ = 0;
    QString passPhrase_;
    bool traceRedacted_ = false;  // the answers carry the stored pass phrase
    TCommandStatsArray commandStats_;
    // The two sample-memory caches of a read.
    struct TCache {
        std::uint32_t first = 0;
        bool valid = false;
        std::vector<std::uint8_t> bytes;
    };
    std::array<TCache, 2> caches_;
    int lastCache_ = 1;
    int bytesFetched_ = 0;
    int sampleEnd_ = -1;  // where the last sample read found the end marker of a memory not wrapped
    std::function<bool()> betweenGroups_;  // between a sample read's tied groups: false ends it
    TBlockTie* blockTie_ = nullptr;
};

}  // namespace kvw
