#pragma once

// Firmware side of the Orvo and Pavo loggers, written from the wire description alone:
// - 19200 baud 8N1; a command packet is code, payload, CRC low, CRC high, each escaped
//   (0Dh -> 1Bh 01h, 1Bh -> 1Bh 00h, 55h -> 1Bh 02h), then a raw 0Dh
// - CRC-16 with polynomial 1021h, start FFFFh, most significant bit first (computed bit by bit)
// - answers: result byte, data, CRC, with 0Dh and 1Bh escaped, raw 0Dh
// - a raw 55h (after 00h) asks for the status packet; it carries the key seed
// - writes and the pass-phrase submission carry a key block: a random byte r and four bytes
//   r XOR the next xorshift32 key state

#include "SimAnswerDamage.h"
#include "SimLoggerSetup.h"
#include "SimPtyPump.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace kvw::sim {

enum class TPacketSimFamily { Orvo, Pavo };

// Faults applied to the logger's answers, taken in order from a queue.
enum class TPacketSimFaultKind {
    None,
    BadCRC,        // the CRC of the answer is wrong
    Result,        // the answer carries the given result byte and no data
    Silent,        // no answer at all
    ShortData,     // one data byte fewer than asked for
    Unescaped55,   // a data byte 55h goes out as 1Bh 02h, which the computer drops
    CommandCRC,    // the next command arrives damaged: "Bad CRC in command", nothing done
    Late,          // the answer leaves `value` x 10 ms late, its bytes unbroken
};
struct TPacketSimFault {
    TPacketSimFaultKind kind = TPacketSimFaultKind::None;
    std::uint8_t value = 0;
};

struct TPacketSimCommand {
    std::uint8_t command = 0;
    std::vector<std::uint8_t> payload;
    bool operator==(const TPacketSimCommand&) const = default;
};

struct TPacketSimConfig {
    TPacketSimFamily family = TPacketSimFamily::Orvo;
    std::array<std::uint8_t, 4> firmware{4, 6, 2, 0};
    std::uint32_t keySeed = 0x2468ACE1;
    std::uint16_t configAddress = 0x30CE;  // Orvo: pass-phrase digest, then the configuration block
    std::uint8_t channelMask = 1;           // Orvo: enabled channels
    std::uint16_t statusFlags = 0x0001;     // Orvo: status word
    // Faults on the answers that follow an acknowledged start, stop or re-use (the status answers
    // to wake-ups included), ahead of any queued: a logger that dozes off or garbles its replies
    // once it changed its mode.
    std::vector<TPacketSimFault> faultsAfterModeCommand;
    // Where in the code area the family keeps the serial number (set by its model).
    std::size_t serialNumberAddress = 0;
    // Deaf while it settles after a start, stop or re-use (a Pavo, an Orvo up to
    // kOrvoLastSettlingFirmware) and, checking all, while it wakes on the 00h of a wake-up; a byte
    // that comes then is not heard, and is counted.
    TSimPauses pauses = TSimPauses::Unchecked;
};

std::uint16_t PacketSimCRC(const std::vector<std::uint8_t>& bytes);
std::uint32_t PacketSimNextKey(std::uint32_t state);

class TPacketSimFirmware;

// What start (5), stop (6) and re-use (7) do to the logger's state, with the command's payload.
using TPacketSimModeCommand =
    std::function<void(TPacketSimFirmware&, std::uint8_t command, const std::vector<std::uint8_t>& payload)>;

// What the logger does as time passes, called with the simulator's clock before each byte.
using TPacketSimTimeHook = std::function<void(TPacketSimFirmware&, std::int64_t nowMs)>;

class TPacketSimFirmware final : public ISimFirmware {
public:
    static constexpr std::uint32_t kBaud = 19200;
    static constexpr std::size_t kAreaSizes[5] = {65536, 256, 256, 4096, 32768};
    static constexpr std::uint8_t kStart = 5, kStop = 6, kReuse = 7;
    // How long the logger settles into its new mode after a start, stop or re-use, deaf meanwhile:
    // the computer gives it 2 s. Longer than the second the computer waits for an answer, so that
    // what it sends after an answer it lost must wait for the settle too.
    static constexpr std::int64_t kSettleMs = 1500;
    // How long the logger takes to wake on the 00h of a wake-up before it hears the 55h asking for
    // its status: the computer waits 55 ms.
    static constexpr std::int64_t kWakeMs = 30;

    explicit TPacketSimFirmware(const TPacketSimConfig& config);

    void OnByte(std::uint8_t value, std::uint32_t baud, const TSimByteTime& time, TSimOutput& out) override;
    // Each packet and each status request taken.
    std::int64_t Exchanges() const override { return exchanges_; }
    // Bytes the logger did not hear because the computer left out a pause it needs.
    std::int64_t PausesMissed() const override { return pausesMissed_; }

    TPacketSimConfig& Config() { return config_; }
    // The family's model of start, stop and re-use; by default they only set the mode byte.
    void SetModeCommand(TPacketSimModeCommand command) { modeCommand_ = std::move(command); }
    void SetTimeHook(TPacketSimTimeHook hook) { timeHook_ = std::move(hook); }
    void SetMode(std::uint8_t mode);
    std::uint8_t Mode() const;
    // Orvo: the status word is kept in RAM 28h too.
    void SetStatusFlags(std::uint16_t flags);
    // The simulator's clock at the last byte heard.
    std::int64_t NowMs() const { return nowMs_; }
    // The last start as the logger took it: the moment on the simulator's clock (-1: none yet) and
    // the delay it counted from then, in seconds.
    struct TStart {
        std::int64_t atMs = -1;
        std::int64_t delaySeconds = 0;
    };
    const TStart& LastStart() const { return lastStart_; }
    void RecordStart(std::int64_t atMs, std::int64_t delaySeconds) { lastStart_ = {atMs, delaySeconds}; }
    std::vector<std::uint8_t>& Area(int area) { return areas_[std::size_t(area)]; }
    // Status answer bytes after the header (Orvo: 4 per enabled channel; Pavo: none).
    std::vector<std::uint8_t>& ChannelBlocks() { return channelBlocks_; }
    std::array<std::uint8_t, 9>& StorageInfo() { return storage_; }
    std::uint32_t KeyState() const { return key_; }
    void SetKeyState(std::uint32_t key) { key_ = key; }

    void QueueFaults(const std::vector<TPacketSimFault>& faults);
    // Damage for the next memory-read answers, one each, in order; other answers pass untouched.
    void QueueReadDamage(const std::vector<TSimAnswerDamage>& damage);
    void ClearReadDamage() { readDamage_.clear(); }
    // Memory reads answered with data so far; of them, reads of the serial number alone, as the
    // program asks between the blocks of a sample read.
    int MemoryReads() const { return memoryReads_; }
    int SerialNumberReads() const { return serialNumberReads_; }
    void SetSilent(bool silent) { silent_ = silent; }
    const std::vector<TPacketSimCommand>& Commands() const { return commands_; }
    void ClearCommands() { commands_.clear(); }
    // What the computer's memory writes wrote, in order.
    struct TWrite {
        int area;
        std::size_t address;
        std::size_t count;
        bool operator==(const TWrite&) const = default;
    };
    const std::vector<TWrite>& WriteLog() const { return writeLog_; }
    void ClearWriteLog() { writeLog_.clear(); }
    int Wakeups() const { return wakeups_; }
    bool Unlocked() const { return unlocked_; }
    bool ConversionRequested() const { return conversions_ > 0; }
    int Conversions() const { return conversions_; }

    // Writes a trip into the sample ring from its start, as the Orvo firmware records it: start
    // counts (twice), the unread scratch bytes, 80h, 7Fh, a zero delta per channel, one delta per
    // channel and sample (a marker 80h after the samples listed), 7Fh. A trip longer than the
    // ring's `memorySize` bytes keeps what fits, unless the logger loops: then it writes on round
    // the ring over its oldest samples and ends with FFh, the start record moved on ahead of the
    // oldest sample kept with the counts of the last one given up (the storage pointers: head on
    // the end byte, tail on the start record). Returns the counts each sample kept really has
    // (steps are coarse above 39), oldest first.
    std::vector<std::vector<int>> RecordOrvoTrip(const std::vector<std::vector<int>>& samples,
                                                 const std::vector<int>& markersAfter = {},
                                                 std::size_t memorySize = kAreaSizes[4], bool loop = false);

private:
    std::vector<std::uint8_t> StatusData() const;
    void Answer(TSimOutput& out, std::uint8_t result, std::vector<std::uint8_t> data, bool memoryRead = false);
    void Execute(const std::vector<std::uint8_t>& packet, TSimOutput& out);
    void ReadMemory(const std::vector<std::uint8_t>& payload, TSimOutput& out);
    void WriteMemory(const std::vector<std::uint8_t>& payload, TSimOutput& out);
    void SubmitPassphrase(const std::vector<std::uint8_t>& payload, TSimOutput& out);
    bool TakeKeyBlock(const std::uint8_t* block, std::array<std::uint8_t, 4>& mask);
    std::size_t PassPhraseAddress() const;
    TPacketSimFault NextFault();
    std::size_t StatusLength() const;
    bool Settles() const;
    // A byte that comes while the logger settles, or a 55h before it woke on the 00h ahead of it.
    bool Deaf(std::uint8_t value, const TSimByteTime& time) const;

    TPacketSimConfig config_;
    std::array<std::vector<std::uint8_t>, 5> areas_;
    std::vector<std::uint8_t> channelBlocks_;
    std::array<std::uint8_t, 9> storage_{};
    std::vector<std::uint8_t> incoming_;
    bool marked_ = false;
    std::uint32_t key_ = 0;
    bool unlocked_ = false;
    int wakeups_ = 0;
    int conversions_ = 0;
    bool silent_ = false;
    std::deque<TPacketSimFault> faults_;
    std::deque<TSimAnswerDamage> readDamage_;
    int memoryReads_ = 0;
    int serialNumberReads_ = 0;
    std::int64_t exchanges_ = 0;
    std::vector<TPacketSimCommand> commands_;
    std::vector<TWrite> writeLog_;
    TPacketSimModeCommand modeCommand_;
    TPacketSimTimeHook timeHook_;
    TStart lastStart_;
    std::int64_t nowMs_ = 0;
    std::int64_t settledMs_ = 0;  // the end of the settle after the last mode command
    std::int64_t wakeByteMs_ = -1;  // when the 00h that begins a wake-up came; -1: none since
    std::int64_t pausesMissed_ = 0;
};

// An Orvo or Pavo logger on a pseudo-terminal: the pump and its firmware.
class TPacketLoggerSimulator {
public:
    explicit TPacketLoggerSimulator(const TPacketSimConfig& config = {}, SimClock clock = {});

    bool Start() { return pump_.Start(); }
    void Stop() { pump_.Stop(); }
    const QString& DevicePath() const { return pump_.DevicePath(); }
    TSimPtyPump& Pump() { return pump_; }
    void With(const std::function<void(TPacketSimFirmware&)>& action);

private:
    TSimPtyPump pump_;
};

}  // namespace kvw::sim
