#pragma once

// Firmware side of the Jov1, Jov3 and Jov3a loggers, written from the wire description alone:
// - 2400 baud (Jov1, Jov3) or 19200 baud (Jov3a), 8N1; bytes at any other rate are not heard
// - a one-byte command, parameters each followed by their complement, no framing
// - answers: raw data, the next address as echo, CRC-16 (poly 1021h reflected, init 0) of the data,
//   words low byte first
// - asleep after 5 s without a byte; a byte wakes it and is lost, except 00h, which is answered
// - internal RAM writes and re-use are guarded by a handshake over the counter at internal 60

#include "JovSimLoggerModel.h"
#include "SimAnswerDamage.h"
#include "SimPtyPump.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace kvw::sim {

enum class TJovSimModel { Jov1, Jov3, Jov3a };

struct TJovSimConfig {
    TJovSimModel model = TJovSimModel::Jov3a;
    std::uint8_t version = 214;
    std::uint8_t build = 3;
    bool answersBuild = true;  // a firmware above 213 that still keeps silent on 10h when off
    std::size_t externalSize = 32768;
    // Pause after which an unfinished command is dropped (see SimLoggerSetup.h): a test whose
    // faults cut commands short sets the logger's own TJovSimFirmware::kPartialCommandResetMs.
    std::int64_t partialCommandResetMs = kPatientCommandResetMs;
    // Deaf for kJovSettleMs after a start, stop or re-use and, checking all, to an external write
    // byte that comes within the store time of the one before (see SimLoggerSetup.h).
    TSimPauses pauses = TSimPauses::Unchecked;
};

// A fault applied to one answer of the logger, taken in order from a queue.
// WrongAckTwice answers a wake-up with two foreign bytes; Late sends the answer kJovSimLateAnswerMs
// late, its bytes unbroken (within the computer's first-byte time-out).
enum class TJovAnswerFault { None, WrongEcho, WrongCRC, WrongAck, WrongAckTwice, Silent, Late };
inline constexpr int kJovSimLateAnswerMs = 700;

// Independent CRC of the simulator (bit by bit).
std::uint16_t JovSimCRC(std::uint16_t initial, const std::uint8_t* data, std::size_t count);

class TJovSimFirmware;
// What the logger does as time passes, called with the simulator's clock before each byte.
using TJovSimTimeHook = std::function<void(TJovSimFirmware&, std::int64_t nowMs)>;

class TJovSimFirmware final : public ISimFirmware {
public:
    static constexpr std::int64_t kSleepAfterMs = 5000;
    // The logger's own pause after which a command left unfinished is dropped.
    static constexpr std::int64_t kPartialCommandResetMs = kJovCommandResetMs;

    explicit TJovSimFirmware(const TJovSimConfig& config);

    void OnByte(std::uint8_t value, std::uint32_t baud, const TSimByteTime& time, TSimOutput& out) override;
    // Each command carried out, and the challenge of a protected one.
    std::int64_t Exchanges() const override { return exchanges_; }

    std::uint32_t FamilyBaud() const;
    TJovSimConfig& Config() { return config_; }
    std::array<std::uint8_t, 128>& Internal() { return internal_; }
    TJovSimAmbient& Ambient() { return ambient_; }
    std::vector<std::uint8_t>& External() { return external_; }
    std::uint16_t Counter() const;

    void SetTimeHook(TJovSimTimeHook hook) { timeHook_ = std::move(hook); }
    void GoToSleep() { forcedSleep_ = true; }
    bool Asleep(std::int64_t nowMs) const;
    void SetSilent(bool silent) { silent_ = silent; }
    void QueueAnswerFaults(const std::vector<TJovAnswerFault>& faults);
    // Damage for the next memory-read answers, one each, in order; other answers pass untouched.
    void QueueReadDamage(const std::vector<TSimAnswerDamage>& damage);
    void ClearReadDamage() { readDamage_.clear(); }
    // The next `count` external writes come cut short, as a computer that pauses longer than the
    // logger waits between the bytes of one command sends them: the logger drops each.
    void CutShortExternalWrites(int count) { writesCutShort_ += count; }
    // Memory reads (internal and external) answered so far; of them, reads of the serial number
    // alone (external 0, four bytes), as the program asks between the blocks of a sample read.
    int MemoryReads() const { return memoryReads_; }
    int SerialNumberReads() const { return serialNumberReads_; }
    // Bytes the logger did not hear because the computer left out a pause it needs. The store time
    // runs between the moments the program wrote the bytes: on a paced line a byte written after its
    // pause may still wait behind the header at the wire's rate, as it would in a serial port's
    // queue, which is the line's and not a pause the program left out.
    std::int64_t PausesMissed() const override { return pausesMissed_; }

    // What the logger accepted, for tests to check against.
    int HandshakesFailed() const { return handshakesFailed_; }
    int ExternalWrites() const { return externalWrites_; }
    int WritesRefusedWithoutEnable() const { return writesRefused_; }
    struct TWrite {
        std::size_t address;
        std::size_t count;
        bool operator==(const TWrite&) const = default;
    };
    const std::vector<TWrite>& ExternalWriteLog() const { return writeLog_; }
    void ClearExternalWriteLog() { writeLog_.clear(); }
    // The last start as the logger took it: the moment on the simulator's clock (-1: none yet) and
    // the delay it counted from then, in seconds.
    struct TStart {
        std::int64_t atMs = -1;
        std::int64_t delaySeconds = 0;
    };
    const TStart& LastStart() const { return lastStart_; }
    void RecordStart(std::int64_t atMs, std::int64_t delaySeconds) { lastStart_ = {atMs, delaySeconds}; }
    // The internal bytes the computer wrote, one entry a byte.
    const std::vector<TWrite>& InternalWriteLog() const { return internalWriteLog_; }
    void ClearInternalWriteLog() { internalWriteLog_.clear(); }

private:
    std::size_t BytesNeeded() const;
    // A byte that comes while the logger settles or stores the last write byte.
    bool Busy(const TSimByteTime& time) const;
    std::int64_t StoreByteMs() const;
    void Settle();
    void Execute(TSimOutput& out);
    void HandshakeAnswer(TSimOutput& out);
    void Answer(TSimOutput& out, const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& echo,
                bool memoryRead = false);
    TJovAnswerFault NextFault();
    bool ComplementsOK(std::size_t first, std::size_t pairs) const;
    void ReadInternal(TSimOutput& out);
    void ReadExternal(TSimOutput& out);
    void WriteInternal();
    void WriteExternal();

    TJovSimConfig config_;
    std::array<std::uint8_t, 128> internal_{};
    std::vector<std::uint8_t> external_;
    std::vector<std::uint8_t> command_;  // command byte and what followed so far
    std::int64_t lastByteMs_ = 0;
    std::int64_t settledMs_ = 0;     // the end of the settle after the last mode command
    std::int64_t lastStoredMs_ = 0;  // when the last external write byte taken was written
    std::int64_t pausesMissed_ = 0;
    bool everHeard_ = false;
    bool forcedSleep_ = false;
    bool silent_ = false;
    bool writeEnabled_ = false;
    bool handshakeOK_ = false;
    std::uint16_t handshakeExpected_ = 0;
    std::deque<TJovAnswerFault> faults_;
    std::deque<TSimAnswerDamage> readDamage_;
    int memoryReads_ = 0;
    int serialNumberReads_ = 0;
    std::int64_t exchanges_ = 0;
    int handshakesFailed_ = 0;
    int externalWrites_ = 0;
    int writesCutShort_ = 0;
    int writesRefused_ = 0;
    std::vector<TWrite> writeLog_;
    std::vector<TWrite> internalWriteLog_;
    TJovSimAmbient ambient_;
    TJovSimTimeHook timeHook_;
    TStart lastStart_;
};

// A Jov logger on a pseudo-terminal: the pump and its firmware.
class TJovLoggerSimulator {
public:
    explicit TJovLoggerSimulator(const TJovSimConfig& config = {}, SimClock clock = {});

    bool Start() { return pump_.Start(); }
    void Stop() { pump_.Stop(); }
    const QString& DevicePath() const { return pump_.DevicePath(); }
    TSimPtyPump& Pump() { return pump_; }

    // Runs an action on the firmware under the pump's lock.
    void With(const std::function<void(TJovSimFirmware&)>& action);

private:
    TSimPtyPump pump_;
};

}  // namespace kvw::sim
