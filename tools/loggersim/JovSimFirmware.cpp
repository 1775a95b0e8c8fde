/*
 * Plays the logger's end of the serial line, one received byte at a time. OnByte first drops what
 * a logger at another rate, silent, busy or asleep would miss, then gathers the rest in command_
 * until BytesNeeded is met and Execute runs it. Protected commands get a challenge answer halfway,
 * and Execute checks the computer's reply to it before anything changes. Answers leave through
 * TSimOutput, bent on the way by the faults and damage a test queued. The times of the last byte,
 * last stored byte and last settling decide what later bytes meet.
 */
#include "JovSimFirmware.h"

namespace kvw::sim {

namespace {

constexpr std::uint8_t kAck = 0x55;
constexpr std::uint8_t kWakeup = 0x00, kReadInt = 0x02, kWriteInt = 0x03, kReadExt = 0x04, kWriteExt = 0x05,
                       kReadVersion = 0x06, kStart = 0x08, kStop = 0x09, kReuse = 0x0A, kWriteEnable = 0x0F,
                       kReadBuild = 0x10;
// Where the logger keeps its mode in internal memory.
constexpr std::size_t kModeAt = 33;

// Command, address low and high and count, each with its complement: the data bytes follow.
constexpr std::size_t kWriteExtHeader = 7;

bool IsProtected(std::uint8_t command) { return command == kWriteInt || command == kReuse; }

void PushWord(std::vector<std::uint8_t>& bytes, std::uint16_t word) {
    bytes.push_back(std::uint8_t(word & 0xFF));
    bytes.push_back(std::uint8_t(word >> 8));
}

int LateMs(TJovAnswerFault fault) { return fault == TJovAnswerFault::Late ? kJovSimLateAnswerMs : 0; }

}  // namespace

// Works low bit first. The start value is a parameter because memory answers start from 0 and the
// handshake from the counter. The single byte 01h from 0 gives 1189h; no bytes at all give the
// start value back.
std::uint16_t JovSimCRC(std::uint16_t initial, const std::uint8_t* data, std::size_t count) {
    std::uint16_t crc = initial;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0x8408) : std::uint16_t(crc >> 1);
    }
    return crc;
}

TJovSimFirmware::TJovSimFirmware(const TJovSimConfig& config)
    : config_(config), external_(config.externalSize, 0) {}

std::uint32_t TJovSimFirmware::FamilyBaud() const {
    return config_.model == TJovSimModel::Jov3a ? 19200 : 2400;
}

std::uint16_t TJovSimFirmware::Counter() const {
    return std::uint16_t(internal_[60] | (internal_[61] << 8));
}

// A logger that has heard nothing yet is awake unless sleep was forced; after that, silence longer
// than kSleepAfterMs puts it to sleep.
bool TJovSimFirmware::Asleep(std::int64_t nowMs) const {
    return forcedSleep_ || (everHeard_ && nowMs - lastByteMs_ > kSleepAfterMs);
}

void TJovSimFirmware::QueueAnswerFaults(const std::vector<TJovAnswerFault>& faults) {
    faults_.insert(faults_.end(), faults.begin(), faults.end());
}

void TJovSimFirmware::QueueReadDamage(const std::vector<TSimAnswerDamage>& damage) {
    readDamage_.insert(readDamage_.end(), damage.begin(), damage.end());
}

// Takes one fault for each wake-up, handshake or answer that gets this far, in queue order.
// Commands without a reply use none up, so a queued fault waits for the next reply.
TJovAnswerFault TJovSimFirmware::NextFault() {
    if (faults_.empty())
        return TJovAnswerFault::None;
    const TJovAnswerFault fault = faults_.front();
    faults_.pop_front();
    return fault;
}

void TJovSimFirmware::OnByte(std::uint8_t value, std::uint32_t baud, const TSimByteTime& time, TSimOutput& out) {
    const std::int64_t nowMs = time.ms;
    if (timeHook_)
        timeHook_(*this, nowMs);
    // Returns before lastByteMs_ is set, so noise neither wakes the logger nor keeps it awake.
    if (baud != FamilyBaud()) {
        command_.clear();  // at a foreign rate the logger sees only noise
        return;
    }
    // Must be read before lastByteMs_ moves to now, or no byte would ever find the logger asleep
    // by time.
    const bool wasAsleep = Asleep(nowMs);
    if (!command_.empty() && nowMs - lastByteMs_ > config_.partialCommandResetMs)
        command_.clear();
    lastByteMs_ = nowMs;
    everHeard_ = true;
    if (silent_) {
        command_.clear();
        return;
    }
    if (config_.pauses != TSimPauses::Unchecked && Busy(time)) {
        // Counted where the computer meant what the logger was busy with: another command's bytes
        // run into a write left short (a header whose complements do not match) are its noise.
        const bool settling = time.latestMs < settledMs_;
        // While settling, the complements are not looked at, as command_ may be too short for
        // them. Otherwise Busy has made sure that the seven header bytes are there. A byte lost
        // while storing leaves the write in command_, one byte short.
        if (settling || ComplementsOK(1, 3))
            ++pausesMissed_;
        if (settling)  // what it heard of a command before is lost with it
            command_.clear();
        return;
    }
    // Any byte ends the sleep, but only the wake-up byte is acted on; the others are lost, so a
    // command sent to a sleeping logger misses its first byte.
    if (wasAsleep) {
        forcedSleep_ = false;
        command_.clear();
        if (value == kWakeup) {
            command_.push_back(value);
            Execute(out);
            command_.clear();
        }
        return;
    }
    command_.push_back(value);
    // Starts with the last header byte, so the first data byte must keep the storing pause as
    // well.
    if (command_[0] == kWriteExt && command_.size() >= kWriteExtHeader)
        lastStoredMs_ = time.writtenMs;
    // The command and its two challenge bytes are in. The answer goes out now, while command_ is
    // kept for the bytes still to come.
    if (IsProtected(command_[0]) && command_.size() == 3)
        HandshakeAnswer(out);
    if (command_.size() >= BytesNeeded()) {
        Execute(out);
        command_.clear();
    }
}

// Settling holds off every command, but the pause between stored bytes counts only under
// TSimPauses::All. A byte exactly StoreByteMs() after the last one is in time.
bool TJovSimFirmware::Busy(const TSimByteTime& time) const {
    if (time.latestMs < settledMs_)
        return true;
    const bool storing = config_.pauses == TSimPauses::All && !command_.empty() && command_[0] == kWriteExt &&
                         command_.size() >= kWriteExtHeader;
    return storing && time.writtenMs - lastStoredMs_ < StoreByteMs();
}

std::int64_t TJovSimFirmware::StoreByteMs() const {
    return config_.version >= 200 && config_.version <= 213 ? kJovStoreByteOldFirmwareMs : kJovStoreByteMs;
}

std::size_t TJovSimFirmware::BytesNeeded() const {
    switch (command_[0]) {
    case kReadInt: return 5;
    case kWriteInt: return 9;  // command, challenge, answer, address and value with complements
    case kReadExt: return 7;
    // The count is the sixth byte, so the length is known only from there on and is worked out
    // anew at each byte: a count of 4 makes 11 bytes in all.
    case kWriteExt: return command_.size() >= 6 ? kWriteExtHeader + std::size_t(command_[5]) : kWriteExtHeader;
    case 0x07: case 0x08: case 0x09: case 0x0E: return 3;  // confirmed by 55h AAh
    case kReuse: return 5;
    default: return 1;
    }
}

bool TJovSimFirmware::ComplementsOK(std::size_t first, std::size_t pairs) const {
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::size_t at = first + 2 * i;
        // The cast matters: ~ works on int, so without it 21h would give a negative number and
        // never match its complement DEh.
        if (std::uint8_t(~command_[at]) != command_[at + 1])
            return false;
    }
    return true;
}

void TJovSimFirmware::Answer(TSimOutput& out, const std::vector<std::uint8_t>& data,
                             const std::vector<std::uint8_t>& echo, bool memoryRead) {
    const TJovAnswerFault fault = NextFault();
    if (fault == TJovAnswerFault::Silent)
        return;
    // Taken over the undamaged data alone, without the echo, so that damage done below shows up as
    // a mismatch.
    std::uint16_t crc = JovSimCRC(0, data.data(), data.size());
    std::vector<std::uint8_t> bytes = data;
    std::vector<std::uint8_t> echoed = echo;
    if (fault == TJovAnswerFault::WrongEcho && !echoed.empty())
        echoed.front() ^= 0x01;
    if (fault == TJovAnswerFault::WrongCRC)
        crc ^= 0x0101;
    // Damage waits for memory reads; version and build answers leave it queued, and so does a read
    // silenced above. Where DamageAnswer returns false, the echo is spoilt instead.
    if (memoryRead && !readDamage_.empty()) {
        const TSimAnswerDamage damage = readDamage_.front();
        readDamage_.pop_front();
        if (!DamageAnswer(damage, bytes, crc) && !echoed.empty())
            echoed.back() ^= 0x01;
    }
    bytes.insert(bytes.end(), echoed.begin(), echoed.end());
    PushWord(bytes, crc);
    out.Send(bytes, LateMs(fault));
}

void TJovSimFirmware::HandshakeAnswer(TSimOutput& out) {
    ++exchanges_;
    // The counter lives in internal memory, low byte first, and moves on with each challenge, even
    // one left unanswered: FFh 00h becomes 00h 01h, and 65535 wraps to 0.
    const std::uint16_t counter = std::uint16_t(Counter() + 1);
    internal_[60] = std::uint8_t(counter & 0xFF);
    internal_[61] = std::uint8_t(counter >> 8);
    handshakeExpected_ = JovSimCRC(counter, &command_[1], 2);
    const TJovAnswerFault fault = NextFault();
    if (fault == TJovAnswerFault::Silent)
        return;
    std::vector<std::uint8_t> bytes;
    // Any other fault sends a wrong word, while handshakeExpected_ keeps the right one for Execute
    // to compare with.
    const bool sound = fault == TJovAnswerFault::None || fault == TJovAnswerFault::Late;
    PushWord(bytes, sound ? handshakeExpected_ : std::uint16_t(handshakeExpected_ ^ 0x0101));
    out.Send(bytes, LateMs(fault));
}

void TJovSimFirmware::Execute(TSimOutput& out) {
    // A protected command counts twice, as its handshake was counted already.
    ++exchanges_;
    const std::uint8_t command = command_[0];
    if (IsProtected(command)) {
        handshakeOK_ = std::uint16_t(command_[3] | (command_[4] << 8)) == handshakeExpected_;
        if (!handshakeOK_)
            ++handshakesFailed_;
    }
    switch (command) {
    case kWakeup: {
        const TJovAnswerFault fault = NextFault();
        if (fault == TJovAnswerFault::WrongAck)
            out.Send({0x00});
        else if (fault == TJovAnswerFault::WrongAckTwice)
            out.Send({0x00, 0x00});
        else if (fault != TJovAnswerFault::Silent)
            out.Send({kAck}, LateMs(fault));
        break;
    }
    case kReadInt: ReadInternal(out); break;
    case kWriteInt: WriteInternal(); break;
    case kReadExt: ReadExternal(out); break;
    case kWriteExt: WriteExternal(); break;
    case kReadVersion: Answer(out, {config_.version}, {}); break;
    case kWriteEnable: writeEnabled_ = true; break;
    case kReadBuild:
        if (config_.version > 213 && config_.answersBuild)
            Answer(out, {config_.build}, {});
        break;
    case 0x07: case 0x08: case 0x09: case 0x0E:
        // Without the confirming 55h AAh the command is dropped and nothing is answered.
        if (command_[1] == 0x55 && command_[2] == 0xAA) {
            const int before = internal_[kModeAt];
            JovSimLoggerCommand(*this, command);
            if (command == kStart || command == kStop) {
                TookCommand(command == kStart ? TSimCommandKind::Start : TSimCommandKind::Stop, before,
                            internal_[kModeAt]);
                Settle();
            }
        }
        break;
    case kReuse:
        if (handshakeOK_) {
            const int before = internal_[kModeAt];
            JovSimLoggerCommand(*this, command);
            TookCommand(TSimCommandKind::Reuse, before, internal_[kModeAt]);
            Settle();
        }
        break;
    default: break;  // commands this logger model does not answer
    }
}

void TJovSimFirmware::Settle() {
    // Counted from the last byte of the command that caused it; OnByte loses what arrives earlier
    // unless pauses are unchecked.
    settledMs_ = lastByteMs_ + kJovSettleMs;
}

void TJovSimFirmware::ReadInternal(TSimOutput& out) {
    const std::size_t address = command_[1];
    const std::size_t count = command_[3];
    // A bad complement or a range past the end gets no answer at all, so the computer has to time
    // out. No queued fault is used up.
    if (!ComplementsOK(1, 2) || address + count > internal_.size())
        return;
    const std::vector<std::uint8_t> data(internal_.begin() + std::ptrdiff_t(address),
                                         internal_.begin() + std::ptrdiff_t(address + count));
    ++memoryReads_;
    Answer(out, data, {std::uint8_t(address + count)}, true);
}

void TJovSimFirmware::ReadExternal(TSimOutput& out) {
    const std::size_t address = std::size_t(command_[1] | (command_[3] << 8));
    const std::size_t count = command_[5];
    if (!ComplementsOK(1, 3) || address + count > external_.size())
        return;
    const std::vector<std::uint8_t> data(external_.begin() + std::ptrdiff_t(address),
                                         external_.begin() + std::ptrdiff_t(address + count));
    std::vector<std::uint8_t> echo;
    // The echo is the address after the last byte read: 4 bytes from 0110h echo 0114h, sent as 14h
    // 01h.
    PushWord(echo, std::uint16_t(address + count));
    ++memoryReads_;
    if (address == 0 && count == 4)
        ++serialNumberReads_;
    Answer(out, data, echo, true);
}

void TJovSimFirmware::WriteInternal() {
    // Bytes 5 and 7 hold address and value, each followed by its complement. A failed check leaves
    // memory unchanged, and the line stays quiet either way.
    if (!handshakeOK_ || !ComplementsOK(5, 2) || command_[5] >= internal_.size())
        return;
    internal_[command_[5]] = command_[7];
    internalWriteLog_.push_back({command_[5], 1});
    TookCommand(TSimCommandKind::Write, internal_[kModeAt], internal_[kModeAt]);
}

void TJovSimFirmware::WriteExternal() {
    const bool enabled = writeEnabled_ || config_.version < 214;
    // One enable serves one write, spent even if that write is then cut short or fails its checks.
    // Versions below 214 need none.
    writeEnabled_ = false;
    if (!enabled) {
        ++writesRefused_;
        return;
    }
    if (writesCutShort_ > 0) {
        --writesCutShort_;
        return;
    }
    const std::size_t address = std::size_t(command_[1] | (command_[3] << 8));
    const std::size_t count = command_[5];
    if (!ComplementsOK(1, 3) || address + count > external_.size())
        return;
    for (std::size_t i = 0; i < count; ++i)
        external_[address + i] = command_[7 + i];
    ++externalWrites_;
    writeLog_.push_back({address, count});
    TookCommand(TSimCommandKind::Write, internal_[kModeAt], internal_[kModeAt]);
}

TJovLoggerSimulator::TJovLoggerSimulator(const TJovSimConfig& config, SimClock clock)
    : pump_(std::make_unique<TJovSimFirmware>(config), std::move(clock)) {}

void TJovLoggerSimulator::With(const std::function<void(TJovSimFirmware&)>& action) {
    // The cast holds because the constructor gave the pump a TJovSimFirmware.
    pump_.WithFirmware([&](ISimFirmware& firmware) { action(static_cast<TJovSimFirmware&>(firmware)); });
}

}  // namespace kvw::sim
