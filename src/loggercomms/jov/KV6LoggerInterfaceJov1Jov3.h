#pragma once

// Jov1, Jov3 and Jov3a link layer.
// - Rate: 2400 baud for Jov1/Jov3 (class 1), 19200 for Jov3a (class 2); framing left at 8N1.
// - Framing: none. A one-byte command, then 55h AAh (confirmed commands) or parameter bytes each
//   followed by its complement; both sides know from the command how many bytes follow.
// - Answers: raw data, the echo of the next address, CRC-16/KERMIT of the data alone. Words travel
//   low byte first.
// - Time-outs: 1000 ms to the first byte, 300 ms between bytes; the block limit (its transmission
//   time + 1000 ms) alone decides failure.
// - Sleep: the logger dozes after 5 s without traffic; 00h and a 55 ms pause wake it.
// - Protected commands (internal RAM write, re-use): a challenge over the counter at internal 60.
// - Memory map: internal RAM 128 bytes, external memory up to 32 KB (see the memory images).

#include "loggercomms/KV6TiedBlockRead.h"
#include "loggercomms/KV6SteadyActivation.h"
#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kvw {

using TKV6Jov1Jov3Command = std::uint8_t;
namespace JovCommand {
inline constexpr TKV6Jov1Jov3Command Wakeup = 0x00;
inline constexpr TKV6Jov1Jov3Command Echo = 0x01;
inline constexpr TKV6Jov1Jov3Command ReadIntRAM = 0x02;
inline constexpr TKV6Jov1Jov3Command WriteIntRAM = 0x03;
inline constexpr TKV6Jov1Jov3Command ReadExtRAM = 0x04;
inline constexpr TKV6Jov1Jov3Command WriteExtRAM = 0x05;
inline constexpr TKV6Jov1Jov3Command ReadVersion = 0x06;
inline constexpr TKV6Jov1Jov3Command ConvertTemperature = 0x07;
inline constexpr TKV6Jov1Jov3Command Start = 0x08;
inline constexpr TKV6Jov1Jov3Command Stop = 0x09;
inline constexpr TKV6Jov1Jov3Command Reuse = 0x0A;
inline constexpr TKV6Jov1Jov3Command ConvertHumidity = 0x0E;
inline constexpr TKV6Jov1Jov3Command SetWriteEnable = 0x0F;
inline constexpr TKV6Jov1Jov3Command ReadFirmwareBuild = 0x10;
inline constexpr int Count = 19;  // 00h..12h
}  // namespace JovCommand

// Names of the commands 00h..12h, then "Totals": the statistics rows.
const std::vector<QString>& Jov1Jov3CommandNames();

// CRC-16/KERMIT step by nibble tables.
std::uint16_t UpdateJov1Jov3CRC(std::uint16_t crc, std::uint8_t value);
std::uint16_t Jov1Jov3CRC(std::uint16_t initial, std::span<const std::uint8_t> bytes);

// Counters of a Jov statistics row (a subset of the shared row).
namespace JovStat {
inline constexpr int Commands = 1;
inline constexpr int Successes = 3;
inline constexpr int Failures = 4;
inline constexpr int ReadRetries = 12;
inline constexpr int WriteRetries = 13;
inline constexpr int MostReadAttempts = 14;
inline constexpr int MostWriteAttempts = 15;
}  // namespace JovStat

// Progress of a sample read: phase 2 before the first block and after the last, phase 1 after
// every block; done and total count bytes of sample memory. Setting abort ends the read.
using TLoggerReadProgressProc = std::function<void(void* argument, int phase, int done, int total, bool& abort)>;

// What the engine asks of the system; tests move the clock to skip idle time.
struct TJovLinkServices {
    std::function<std::int64_t()> nowMs;          // monotonic milliseconds; none: the port's line clock
    std::function<std::uint16_t()> randomWord;    // 0..65534
};
TJovLinkServices DefaultJovLinkServices();

// Where the link's time went since the timers were last reset, in seconds: the silence waited for
// before each command, the output drained before each answer, and the answers from the start of
// their wait to their last byte, of which the waits for their first bytes.
struct TJovLinkTimeSplit {
    double flush = 0;
    double drain = 0;
    double answers = 0;
    double firstBytes = 0;
};
TJovLinkTimeSplit JovLinkTimeSplit();
void ResetJovLinkTimers();

class TKV6Jov1Jov3LoggerInterface : public TKV6Jov1Jov3LoggerMemoryImages {
public:
    static constexpr std::uint32_t kFirstByteTimeoutMs = 1000;
    static constexpr std::uint32_t kNextByteTimeoutMs = 300;
    static constexpr std::uint32_t kBlockTimeoutExtraMs = 1000;
    static constexpr std::int64_t kSleepIdleMs = 5000;
    static constexpr int kMaxIntRAMChunk = 32;
    static constexpr int kMaxExtReadChunk = 64;
    static constexpr int kMaxExtWriteChunk = 32;

    explicit TKV6Jov1Jov3LoggerInterface(TJovLinkServices services = DefaultJovLinkServices());
    // The clock a quiet line's time is measured by (none: the port's), so that the engine knows when
    // the logger has dozed off; taken as a long quiet spell from now on (a wake-up costs one byte).
    void SetLineClock(std::function<std::int64_t()> nowMs);

    // Sending.
    void SendJov1Jov3Byte(std::uint8_t value);
    void SendJov1Jov3ByteAndDelay(std::uint8_t value, std::uint32_t delayMs);
    void SendJov1Jov3Command(TKV6Jov1Jov3Command command);
    void SendJov1Jov3ConfirmedCommand(TKV6Jov1Jov3Command command);
    void SendJov1Jov3ProtectedCommand(const QString& name, TKV6Jov1Jov3Command command);

    // Receiving.
    void ReadJov1Jov3ResponseBlockByte(const QString& name, std::uint8_t& value, bool quiet, std::uint32_t timeoutMs);
    void ReadJov1Jov3ResponseBlockEx(const QString& name, int count, std::uint32_t blockExtraMs,
                                     std::uint32_t nextByteTimeoutMs, std::uint32_t firstByteTimeoutMs,
                                     std::span<std::uint8_t> buffer);
    void ReadJov1Jov3ResponseBlock(const QString& name, int count, std::span<std::uint8_t> buffer);
    void ReadJov1Jov3ResponseBlockAndCRC(const QString& name, int count, std::span<std::uint8_t> buffer);
    void ReadJov1Jov3CRCAndCheck(const QString& name);
    void ReadJov1Jov3OptionalResponseByteAndCRC(const QString& name, std::uint8_t& value);

    // Memories; the image forms read into or write from the place at the same offset.
    void ReadJov1Jov3IntRAMBlock(const QString& name, int address, int count, std::span<std::uint8_t> buffer);
    void ReadJov1Jov3IntRAM(const QString& name, int address, int count, std::span<std::uint8_t> buffer);
    void ReadJov1Jov3IntRAMImage(const QString& name, int offset, int count);
    // When (on the logger clock) the answer that carried internal `address` in the last internal-RAM
    // read began to arrive: the logger read its counters then, however long the rest took; nullopt
    // if no such answer.
    std::optional<TDateTime> IntRAMAnswerBeganUTC(int address) const;
    void WriteJov1Jov3IntRAMByte(const QString& name, std::uint8_t value, int address);
    void WriteJov1Jov3IntRAMBlock(const QString& name, int address, int count, std::span<const std::uint8_t> data);
    void WriteJov1Jov3IntRAMImage(const QString& name, int offset, int count);
    void ReadJov1Jov3ExtRAMBlock(const QString& name, int address, int count, std::span<std::uint8_t> buffer);
    void ReadJov1Jov3ExtRAMImage(const QString& name, int offset, int count);
    void SetJov1Jov3WriteEnable();
    void WriteJov1Jov3ExtRAMBlockEx(const QString& name, int address, int count, std::span<const std::uint8_t> data);
    void WriteJov1Jov3ExtRAMBlock(const QString& name, int address, int count, std::span<const std::uint8_t> data);
    void WriteJov1Jov3ExtRAMImage(const QString& name, int offset, int count);

    // Detection and identity.
    TKV6LoggerClass CheckForJov3orJov3aLoggerClass(int baudIndex);
    TKV6LoggerClass CheckForJov3orJov3aLoggerClassEx(bool baud19200);
    TKV6LoggerClass CheckForJov1Jov3LoggerClass() { return CheckForJov3orJov3aLoggerClass(kBaudIndex2400); }
    TKV6LoggerClass CheckForJov3aLoggerClass() { return CheckForJov3orJov3aLoggerClass(kBaudIndex19200); }
    TKV6LoggerClass CheckForJov1Jov3LoggerClassEx() { return CheckForJov3orJov3aLoggerClassEx(false); }
    TKV6LoggerClass CheckForJov3aLoggerClassEx() { return CheckForJov3orJov3aLoggerClassEx(true); }
    void ReadJov1Jov3FirmwareVersion();
    void ReadJov1Jov3Key();
    void InitialiseMemoryWriteInterface() { ReadJov1Jov3Key(); }

    // Retries and statistics.
    void CommandRetryBackoff();
    void CountJov1Jov3Command();
    void ResetCommandStats() { ClearCommandStats(commandStats_); }
    const TCommandStatsArray& CommandStats() const { return commandStats_; }

    TKV6Jov1Jov3Command CurrentCommand() const { return currentCommand_; }
    std::int64_t LastByteReceivedMs() const { return lastByteReceivedMs_; }
    std::int64_t IdleSpanMs() const { return idleSpanMs_; }

    // ---- logger operations ----------------------------------------------------------------------
    static constexpr std::uint32_t kSettleAfterCommandMs = 2000;
    static constexpr int kReuseAttempts = 3;  // as many as an internal write gets
    static constexpr int kSampleBlockSize = 64;
    static constexpr int kFirstSampleBlock = 4;  // blocks 0..3 are the configuration block
    static constexpr double kTieGroupMs = kTiedBlockLineMs;
    static constexpr int kMaxTieGroupBlocks = 8;
    // The settle waits after start, stop and re-use; tests skip them.
    void SetSettleDelay(std::function<void(std::uint32_t)> delay) { settleDelay_ = std::move(delay); }
    // The pause the logger needs to store each byte of an external write (15 or 25 ms by its
    // firmware); a simulated logger stores at once, so its tests may set 0. None: the firmware's.
    void SetExternalWritePace(std::optional<std::uint32_t> paceMs) { writePaceMs_ = paceMs; }
    // Where the activations of the loggers read are kept for the next run of the program (empty: for
    // this run only). A Jov tells neither the phase of its count nor a date, so another run would
    // otherwise date its trip a step (2 s) either side of this one.
    void KeepActivationsIn(const QString& fileName) { activation_.KeepIn(fileName); }

    void ReadKernelInformation();
    void ReadLoggerSamples(const TLoggerReadProgressProc& callback, void* argument);
    // What the sample reads tie each block to (none: each block as read once).
    void SetBlockTie(TBlockTie* tie) { blockTie_ = tie; }
    // Reads the trip's header again (mode, sample count, trips, period, start) and compares it with
    // the kernel read; the sample count may have grown on a logger that logs on.
    bool TripHeaderUnchanged(bool logging);
    void StartLogger();
    void StopLogger();
    void ReuseLogger();

    void ReadLoggerMode();
    void ReadSamplePeriod();
    void ReadLoggerVariant();
    void ReadStartDelayRemaining();
    void ReadLoggerType();
    void ReadLoggerGrade();
    void ReadSerialNumber();
    void ReadFactoryFlags();
    void ReadFactoryResetNeeded();
    void WriteFactoryResetNeeded();
    void ReadProgrammedRecalExpiry();
    void WriteProgrammedRecalExpiry();
    void ReadJov1Jov3PasswordDigest();
    void WriteJov1Jov3PasswordDigest();
    void WriteControlFlags();
    void WriteLoggingMode();
    void WriteSamplePeriod();
    void WriteStartDelay();
    void WriteStartOnUTCDateTime();
    void WriteStartDelayOrStartTime();
    void WriteUserData();
    void WriteUpperLimit(int channel);
    void WriteLowerLimit(int channel);
    void WriteAlarmDelay(int channel);
    void WriteResolution() { SetResultOK(QStringLiteral("WriteResolution")); }
    void WriteMinimumTemperature() { SetResultOK(QStringLiteral("WriteMinimumTemperature")); }
    void WriteChannelParameters();

    bool SubmitPassPhrase(const QString& phrase);
    bool CheckForNoPassPhrase() { return SubmitPassPhrase(QString()); }
    // While set (not 0), every memory write first asks the logger in the reader for its serial
    // number and is not made on another logger: a write has no answer of its own that would show it.
    void GuardWritesFor(std::uint32_t serialNumber)
    {
        writeGuard_ = serialNumber;
        guardedWrites_ = 0;
        guardMet_ = 0;
    }
    // Writes let through to the guarded logger, and the logger that stopped the next one (0: none).
    int GuardedWrites() const { return guardedWrites_; }
    std::uint32_t GuardMetLogger() const { return guardMet_; }
    // How the last re-use ended when it did not complete: the logger found in the reader after the
    // command in place of the one meant (0: none answered, or it was the one meant), and what the
    // writes after it could not set (empty: all set), and whether the logger meant answered that it
    // holds another value (else it was not read back: it may have been set). Whether it completed
    // or not, `taken` says the logger meant was read Ready after the command between two answers of
    // its own: it took the re-use, whatever was met after.
    struct TReuseEnd {
        std::uint32_t foundAfter = 0;
        QString unset;
        bool answered = false;
        bool taken = false;
    };
    const TReuseEnd& LastReuseEnd() const { return reuseEnd_; }
    // The period and delay a re-use cut short could not write, written to the logger `serialNumber`
    // alone, each read back; LastReuseEnd says what is still not set.
    void WriteReuseSettings(std::uint32_t serialNumber, TDateTime period, TDateTime delay);
    // Before a start of a Ready logger: its trip is dated from the delay it holds, its saved copy
    // written to match on `serialNumber` alone when it differs; the last exchange asks the serial
    // number. `found` is another logger met in its place (else `serialNumber`).
    bool SavedStartDelayHeldOK(std::uint32_t serialNumber, std::uint32_t& found);
    void ChangePassPhrase(const QString& current, const QString& next);
    void ClearPassPhrase(const QString& current) { ChangePassPhrase(current, QString()); }
    bool HasSubmittedPassPhrase() const { return !lastSubmittedPassPhrase_.isEmpty(); }

    void CheckForRecalExpiryAdjustment();
    void DoRecalibrationAdjustment();
    int RepairTSNInOwnerText();

    void RequestConversion(int kind);
    void ReadConversionStatus(int kind);
    void ReadConversionResult(int kind);
    double GetConversionValue(int kind) const;

private:
    // Reads of the header that a sample taken during each may leave at most: a logger logs at
    // most once every two seconds, and a header read takes a fraction of one.
    static constexpr int kKernelHeaderReads = 3;
    bool SampleTakenDuringHeaderRead();
    // The internal RAM from the kernel's first byte on, as the kernel read holds it.
    bool ReadTripHeader(std::vector<std::uint8_t>& now);
    static std::uint32_t HeaderWord(const std::vector<std::uint8_t>& header, const TJovField& field);
    bool HeaderContinues(const std::vector<std::uint8_t>& now, bool logging, bool looping) const;
    bool CatchUpLoopedSamples(std::vector<std::uint8_t> now);
    void ReadField(const TJovField& field, const QString& callerText = {});
    void WriteField(const TJovField& field, const QString& callerText = {});
    void SettleAfterCommand();
    bool LoggerIsConfigured() const;
    int LastSampleBlock() const;
    int TieGroupBlocks() const;
    void SendStateCommand(TKV6Jov1Jov3Command command, const QString& name);
    bool WriteAfterCommand(const TJovField& field, std::uint32_t serialNumber, const QString& what);
    bool SameLoggerForWrite(std::uint32_t serialNumber, std::uint32_t& found);
    bool WriteGuardOK(const QString& name);
    bool ReusedLoggerInReader(std::uint32_t serialNumber);
    bool ReadSampleBlocks(const TLoggerReadProgressProc& callback, void* argument);

    std::function<void(std::uint32_t)> settleDelay_;
    QString lastSubmittedPassPhrase_;
    TReuseEnd reuseEnd_;
    // During a re-use: the logger meant was read Ready after the command, and its next answer of
    // its serial number will show that reading to be its own.
    bool readyReadAfterReuse_ = false;

    std::int64_t NowMs() const { return services_.nowMs ? services_.nowMs() : LineClock().NowMs(); }
    bool Failed() const { return ResultCode() != KV6Result::OK; }
    TKV6InterfaceResult RequireLinkByte(std::uint8_t& value);
    void SendParameterPair(std::uint8_t value);
    void WakeLoggerIfIdle(TKV6Jov1Jov3Command command);
    bool CheckExternalRange(const QString& name, int address, int count, std::size_t room);
    void ReadJov1Jov3ExtRAMChunk(const QString& name, int address, int count, std::span<std::uint8_t> buffer);
    void WriteJov1Jov3ExtRAMChunk(int address, std::span<const std::uint8_t> data, std::uint32_t paceMs);
    void WriteVerifiedRuns(const QString& name, int address, std::span<const std::uint8_t> data,
                           std::span<const std::uint8_t> current);
    void WriteVerifiedRun(const QString& name, int address, std::span<const std::uint8_t> run);
    void NoteRetry(int attempt, int attempts, const QString& what, const QString& caller, int counter);
    void RecordAttempts(int counter, int attempts);
    std::uint32_t ExternalWritePaceMs() const;

    TJovLinkServices services_;
    TKV6Jov1Jov3Command currentCommand_ = JovCommand::Wakeup;
    std::int64_t lastByteReceivedMs_;
    std::int64_t idleSpanMs_ = 0;
    std::uint32_t firstByteTimeoutMs_ = kFirstByteTimeoutMs;
    std::uint32_t writeGuard_ = 0;  // see GuardWritesFor
    TBlockTie* blockTie_ = nullptr;
    int guardedWrites_ = 0;
    std::uint32_t guardMet_ = 0;
    std::uint32_t nextByteTimeoutMs_ = kNextByteTimeoutMs;
    std::uint32_t blockTimeoutExtraMs_ = kBlockTimeoutExtraMs;
    std::optional<std::uint32_t> writePaceMs_;
    TCommandStatsArray commandStats_;
    TSteadyActivation activation_{3.0 / 86400, 2};  // the 2-second count and the time a read takes
    struct TAnswerTime {
        int address = 0;
        int count = 0;
        TDateTime beganUTC = 0;
    };
    TDateTime answerBeganUTC_ = 0;              // the first byte of the latest response block
    std::vector<TAnswerTime> intRAMAnswers_;   // the answers of the last internal-RAM read
};

}  // namespace kvw
