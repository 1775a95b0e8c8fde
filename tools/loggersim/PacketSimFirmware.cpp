#include "PacketSimFirmware.h"

#include "SimLoggerSetup.h"

#include <algorithm>
#include <bit>

namespace kvw::sim {

namespace {

constexpr std::uint8_t kEnd = 0x0D, kEsc = 0x1B, kWake = 0x55;
constexpr std::uint8_t kReadMemory = 2, kWriteMemory = 3, kConvert = 4, kPassphrase = 8, kStorageInfo = 11,
                       kReadIndivisible = 12;
constexpr std::size_t kOrvoModeRAM = 0x34, kPavoModeRAM = 0x37, kOrvoFlagsRAM = 0x28;
constexpr std::uint8_t kResultUnknownCommand = 1, kResultBadCRC = 2, kResultBadArea = 3, kResultAccessDenied = 5,
                       kResultPassphraseMismatch = 6;

// The logger's delta steps: one count up to 39, then about 4 % a step.
constexpr int kSteps[127] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
    22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  41,  43,  45,  47,
    49,  51,  53,  55,  57,  59,  61,  63,  65,  68,  71,  74,  77,  80,  83,  86,  89,  92,  96,  100, 104, 108,
    112, 116, 120, 125, 130, 135, 140, 145, 151, 157, 163, 169, 176, 183, 190, 197, 205, 213, 221, 230, 239, 248,
    258, 268, 278, 289, 300, 312, 324, 337, 350, 364, 378, 393, 408, 424, 440, 457, 475, 493, 512, 532, 553, 574,
    596, 619, 643, 668, 694, 721, 749, 778, 808, 839, 872, 906, 941, 977, 1015, 1054, 1095};

std::uint8_t EncodeDelta(int delta) {
    const int size = delta < 0 ? -delta : delta;
    int index = 0;
    for (int i = 1; i < 127 && kSteps[i] <= size; ++i)
        index = i;
    if (index == 0)
        return 0;
    return std::uint8_t(delta < 0 ? 0x80 + index : index);
}

int DeltaOf(std::uint8_t code) {
    if (code >= 0x01 && code <= 0x7E)
        return kSteps[code];
    if (code >= 0x81 && code <= 0xFE)
        return -kSteps[code - 0x80];
    return 0;
}

// Answers escape only what would end or mark the packet: the computer's receiver drops a marked
// 02h, so a 55h in an answer travels as it is (only the logger listens for the wake-up byte).
void PutEscaped(std::vector<std::uint8_t>& wire, std::uint8_t value) {
    if (value == kEnd)
        wire.insert(wire.end(), {kEsc, 0x01});
    else if (value == kEsc)
        wire.insert(wire.end(), {kEsc, 0x00});
    else
        wire.push_back(value);
}

std::uint32_t LittleEndian(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

std::uint16_t PacketSimCRC(const std::vector<std::uint8_t>& bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= std::uint16_t(b << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

std::uint32_t PacketSimNextKey(std::uint32_t state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

TPacketSimFirmware::TPacketSimFirmware(const TPacketSimConfig& config) : config_(config), key_(config.keySeed) {
    for (std::size_t i = 0; i < areas_.size(); ++i)
        areas_[i].assign(kAreaSizes[i], 0);
}

void TPacketSimFirmware::QueueFaults(const std::vector<TPacketSimFault>& faults) {
    faults_.insert(faults_.end(), faults.begin(), faults.end());
}

void TPacketSimFirmware::QueueReadDamage(const std::vector<TSimAnswerDamage>& damage) {
    readDamage_.insert(readDamage_.end(), damage.begin(), damage.end());
}

TPacketSimFault TPacketSimFirmware::NextFault() {
    if (faults_.empty())
        return {};
    const TPacketSimFault fault = faults_.front();
    faults_.pop_front();
    return fault;
}

std::size_t TPacketSimFirmware::StatusLength() const {
    if (config_.family == TPacketSimFamily::Pavo)
        return 20;
    return 21 + 4 * std::size_t(std::max(1, std::popcount(config_.channelMask)));
}

std::vector<std::uint8_t> TPacketSimFirmware::StatusData() const {
    std::vector<std::uint8_t> status(StatusLength(), 0);
    std::copy(config_.firmware.begin(), config_.firmware.end(), status.begin());
    for (int i = 0; i < 4; ++i)
        status[std::size_t(8 + i)] = std::uint8_t(key_ >> (8 * i));
    if (config_.family == TPacketSimFamily::Pavo) {
        for (std::size_t i = 0; i < 6 && i < channelBlocks_.size(); ++i)
            status[12 + i] = channelBlocks_[i];
        status[18] = std::uint8_t(config_.configAddress);
        status[19] = std::uint8_t(config_.configAddress >> 8);
        return status;
    }
    status[12] = std::uint8_t(config_.configAddress);
    status[13] = std::uint8_t(config_.configAddress >> 8);
    status[18] = std::uint8_t(config_.statusFlags);
    status[19] = std::uint8_t(config_.statusFlags >> 8);
    status[20] = config_.channelMask;
    for (std::size_t i = 0; 21 + i < status.size() && i < channelBlocks_.size(); ++i)
        status[21 + i] = channelBlocks_[i];
    return status;
}

void TPacketSimFirmware::OnByte(std::uint8_t value, std::uint32_t baud, const TSimByteTime& time, TSimOutput& out) {
    const std::int64_t nowMs = time.ms;
    nowMs_ = nowMs;
    if (timeHook_)
        timeHook_(*this, nowMs);
    if (baud != kBaud) {
        incoming_.clear();
        marked_ = false;
        return;
    }
    if (config_.pauses != TSimPauses::Unchecked && Deaf(value, time)) {
        ++pausesMissed_;
        incoming_.clear();  // what it heard of a packet before is lost with it
        marked_ = false;
        wakeByteMs_ = -1;
        return;
    }
    // A 00h between packets begins a wake-up (inside one it is a byte of the packet).
    if (value == 0x00 && incoming_.empty() && !marked_)
        wakeByteMs_ = nowMs;
    else if (value != kWake)
        wakeByteMs_ = -1;
    if (value == kWake) {  // never inside a packet: there it is escaped
        incoming_.clear();
        marked_ = false;
        ++wakeups_;
        ++exchanges_;
        unlocked_ = false;
        Answer(out, 0, StatusData());
        return;
    }
    if (value == kEnd) {
        std::vector<std::uint8_t> packet;
        packet.swap(incoming_);
        marked_ = false;
        // A wake-up 00h left in front of a packet is not part of it.
        ++exchanges_;
        Execute(packet, out);
        return;
    }
    if (marked_) {
        marked_ = false;
        if (value == 0x00)
            incoming_.push_back(kEsc);
        else if (value == 0x01)
            incoming_.push_back(kEnd);
        else if (value == 0x02)
            incoming_.push_back(kWake);
        return;
    }
    if (value == kEsc)
        marked_ = true;
    else
        incoming_.push_back(value);
}

void TPacketSimFirmware::Answer(TSimOutput& out, std::uint8_t result, std::vector<std::uint8_t> data,
                                bool memoryRead) {
    const TPacketSimFault fault = NextFault();
    if (silent_ || fault.kind == TPacketSimFaultKind::Silent)
        return;
    if (fault.kind == TPacketSimFaultKind::Result) {
        result = fault.value;
        data.clear();
    }
    if (fault.kind == TPacketSimFaultKind::ShortData && !data.empty())
        data.pop_back();
    // Reserved first: growing a one-byte vector by insert trips a false -Warray-bounds at -O3.
    std::vector<std::uint8_t> plain;
    plain.reserve(data.size() + 3);
    plain.push_back(result);
    plain.insert(plain.end(), data.begin(), data.end());
    std::uint16_t crc = PacketSimCRC(plain);
    if (fault.kind == TPacketSimFaultKind::BadCRC)
        crc ^= 0x0101;
    if (memoryRead && !readDamage_.empty()) {
        const TSimAnswerDamage damage = readDamage_.front();
        readDamage_.pop_front();
        DamageAnswer(damage, data, crc);
        std::vector<std::uint8_t> damaged;
        damaged.reserve(data.size() + 3);
        damaged.push_back(result);
        damaged.insert(damaged.end(), data.begin(), data.end());
        plain.swap(damaged);
    }
    plain.push_back(std::uint8_t(crc));
    plain.push_back(std::uint8_t(crc >> 8));
    std::vector<std::uint8_t> wire;
    bool forced55 = false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (fault.kind == TPacketSimFaultKind::Unescaped55 && !forced55 && i > 0 && plain[i] == kWake) {
            wire.insert(wire.end(), {kEsc, 0x02});
            forced55 = true;
            continue;
        }
        PutEscaped(wire, plain[i]);
    }
    wire.push_back(kEnd);
    out.Send(wire, fault.kind == TPacketSimFaultKind::Late ? 10 * fault.value : 0);
}

void TPacketSimFirmware::Execute(const std::vector<std::uint8_t>& raw, TSimOutput& out) {
    std::vector<std::uint8_t> packet = raw;
    while (!packet.empty() && packet.front() == 0x00 && packet.size() > 3 &&
           PacketSimCRC({packet.begin(), packet.end() - 2}) != LittleEndian(&packet[packet.size() - 2], 2))
        packet.erase(packet.begin());
    // Too short to hold a command and its CRC: the check fails as for any damaged packet. This is
    // what the program's presence test (00h, then 0Dh) hears from a logger of these families.
    if (packet.size() < 3) {
        Answer(out, kResultBadCRC, {});
        return;
    }
    const std::vector<std::uint8_t> body(packet.begin(), packet.end() - 2);
    const std::vector<std::uint8_t> payload(body.begin() + 1, body.end());
    commands_.push_back({body[0], payload});
    const bool damaged = !faults_.empty() && faults_.front().kind == TPacketSimFaultKind::CommandCRC;
    if (damaged)
        faults_.pop_front();
    if (damaged || PacketSimCRC(body) != LittleEndian(&packet[packet.size() - 2], 2)) {
        Answer(out, kResultBadCRC, {});
        return;
    }
    switch (body[0]) {
    case kReadMemory:
    case kReadIndivisible:
        ReadMemory(payload, out);
        break;
    case kWriteMemory:
        WriteMemory(payload, out);
        break;
    case kPassphrase:
        SubmitPassphrase(payload, out);
        break;
    case kConvert:
        ++conversions_;
        SetStatusFlags(std::uint16_t((config_.statusFlags & ~0x8000) | 0x0080));
        Answer(out, 0, {});
        break;
    case kStart:
    case kStop:
    case kReuse: {
        const int before = Mode();
        if (modeCommand_)
            modeCommand_(*this, body[0], payload);
        else
            SetMode(body[0] == kStart ? 2 : body[0] == kStop ? 3 : 0);
        TookCommand(body[0] == kStart  ? TSimCommandKind::Start
                    : body[0] == kStop ? TSimCommandKind::Stop
                                       : TSimCommandKind::Reuse,
                    before, Mode());
        Answer(out, 0, {});
        faults_.insert(faults_.begin(), config_.faultsAfterModeCommand.begin(), config_.faultsAfterModeCommand.end());
        if (Settles())
            settledMs_ = nowMs_ + kSettleMs;
        break;
    }
    case kStorageInfo:
        Answer(out, 0, {storage_.begin(), storage_.end()});
        break;
    default:
        Answer(out, kResultUnknownCommand, {});
    }
}

bool TPacketSimFirmware::Settles() const {
    return config_.family == TPacketSimFamily::Pavo || config_.firmware <= kOrvoLastSettlingFirmware;
}

bool TPacketSimFirmware::Deaf(std::uint8_t value, const TSimByteTime& time) const {
    if (time.latestMs < settledMs_)
        return true;
    return config_.pauses == TSimPauses::All && value == kWake && wakeByteMs_ >= 0 &&
           time.latestMs - wakeByteMs_ < kWakeMs;
}

void TPacketSimFirmware::SetMode(std::uint8_t mode) {
    areas_[1][config_.family == TPacketSimFamily::Pavo ? kPavoModeRAM : kOrvoModeRAM] = mode;
}

std::uint8_t TPacketSimFirmware::Mode() const {
    return areas_[1][config_.family == TPacketSimFamily::Pavo ? kPavoModeRAM : kOrvoModeRAM];
}

void TPacketSimFirmware::SetStatusFlags(std::uint16_t flags) {
    config_.statusFlags = flags;
    if (config_.family == TPacketSimFamily::Orvo) {
        areas_[1][kOrvoFlagsRAM] = std::uint8_t(flags);
        areas_[1][kOrvoFlagsRAM + 1] = std::uint8_t(flags >> 8);
    }
}

void TPacketSimFirmware::ReadMemory(const std::vector<std::uint8_t>& payload, TSimOutput& out) {
    if (payload.size() != 7) {
        Answer(out, kResultUnknownCommand, {});
        return;
    }
    const std::size_t count = LittleEndian(&payload[0], 2);
    const std::uint8_t area = payload[2];
    const std::size_t address = LittleEndian(&payload[3], 4);
    if (area >= areas_.size() || address + count > areas_[area].size()) {
        Answer(out, kResultBadArea, {});
        return;
    }
    ++memoryReads_;
    if (area == 0 && address == config_.serialNumberAddress && count == 4)
        ++serialNumberReads_;
    Answer(out, 0, {areas_[area].begin() + std::ptrdiff_t(address), areas_[area].begin() + std::ptrdiff_t(address + count)},
           true);
}

bool TPacketSimFirmware::TakeKeyBlock(const std::uint8_t* block, std::array<std::uint8_t, 4>& mask) {
    const std::uint32_t next = PacketSimNextKey(key_);
    const std::uint8_t r = block[0];
    for (int k = 0; k < 4; ++k) {
        mask[std::size_t(k)] = std::uint8_t(r ^ (next >> (8 * k)));
        if (block[1 + k] != mask[std::size_t(k)])
            return false;
    }
    key_ = next;
    return true;
}

std::size_t TPacketSimFirmware::PassPhraseAddress() const { return config_.configAddress; }

void TPacketSimFirmware::WriteMemory(const std::vector<std::uint8_t>& payload, TSimOutput& out) {
    std::array<std::uint8_t, 4> mask{};
    if (payload.size() < 11 || payload.size() != 11u + payload[0] || !TakeKeyBlock(&payload[6], mask)) {
        Answer(out, kResultAccessDenied, {});
        return;
    }
    const std::uint8_t area = payload[1];
    const std::size_t address = LittleEndian(&payload[2], 4);
    const std::size_t count = payload[0];
    if (area >= areas_.size() || address + count > areas_[area].size()) {
        Answer(out, kResultBadArea, {});
        return;
    }
    const auto& code = areas_[0];
    const bool guarded = std::any_of(code.begin() + std::ptrdiff_t(PassPhraseAddress()),
                                     code.begin() + std::ptrdiff_t(PassPhraseAddress() + 16),
                                     [](std::uint8_t b) { return b != 0; });
    if (guarded && !unlocked_) {
        Answer(out, kResultAccessDenied, {});
        return;
    }
    std::copy(payload.begin() + 11, payload.end(), areas_[area].begin() + std::ptrdiff_t(address));
    writeLog_.push_back({area, address, count});
    TookCommand(TSimCommandKind::Write, Mode(), Mode());
    Answer(out, 0, {});
}

void TPacketSimFirmware::SubmitPassphrase(const std::vector<std::uint8_t>& payload, TSimOutput& out) {
    if (payload.size() != 17) {
        Answer(out, kResultUnknownCommand, {});
        return;
    }
    const std::uint32_t next = PacketSimNextKey(key_);
    key_ = next;
    std::array<std::uint8_t, 4> mask{};
    for (int k = 0; k < 4; ++k)
        mask[std::size_t(k)] = std::uint8_t(payload[0] ^ (next >> (8 * k)));
    bool same = true;
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint8_t& m = mask[i % 4];
        const std::uint8_t plain = std::uint8_t(payload[1 + i] ^ m);
        m = std::uint8_t(m ^ (m << 4));
        m = std::uint8_t(m ^ (m >> 5));
        m = std::uint8_t(m ^ (m << 3));
        same = same && plain == areas_[0][PassPhraseAddress() + i];
    }
    unlocked_ = same;
    Answer(out, same ? 0 : kResultPassphraseMismatch, {});
}

std::vector<std::vector<int>> TPacketSimFirmware::RecordOrvoTrip(const std::vector<std::vector<int>>& samples,
                                                                 const std::vector<int>& markersAfter,
                                                                 std::size_t memorySize, bool loop) {
    constexpr std::uint8_t kMarker = 0x80, kEnd = 0x7F, kEndOverwritten = 0xFF;
    constexpr std::uint8_t kDataRecorded = 0x01, kOverwriting = 0x02;
    std::vector<std::vector<int>> recorded;
    if (samples.empty())
        return recorded;
    auto& ring = areas_[4];
    std::fill(ring.begin(), ring.end(), 0xEE);
    const std::size_t size = std::min(memorySize, ring.size());
    const std::size_t n = samples[0].size();
    const std::size_t startRecord = 6 * n + 3;  // start counts twice, scratch, start flag, end byte

    // The stream the logger writes: each sample's deltas (the first's are zero) and its marker, at
    // stream offsets past the start record, and the counts each sample really has.
    std::vector<std::vector<std::uint8_t>> records(samples.size());
    std::vector<std::vector<int>> running(samples.size());
    std::vector<std::size_t> offsets(samples.size() + 1, startRecord);
    running[0] = samples[0];
    for (std::size_t s = 0; s < samples.size(); ++s) {
        if (s > 0) {
            running[s] = running[s - 1];
            for (std::size_t slot = 0; slot < n; ++slot) {
                const std::uint8_t code = EncodeDelta(samples[s][slot] - running[s][slot]);
                running[s][slot] += DeltaOf(code);
                records[s].push_back(code);
            }
        } else {
            records[s].assign(n, 0x00);
        }
        if (std::find(markersAfter.begin(), markersAfter.end(), int(s + 1)) != markersAfter.end())
            records[s].push_back(kMarker);
        offsets[s + 1] = offsets[s] + records[s].size();
    }
    const auto putCounts = [&](std::size_t at, const std::vector<int>& counts) {
        for (int copy = 0; copy < 2; ++copy)
            for (int count : counts) {
                ring[at++ % size] = std::uint8_t(count);
                ring[at++ % size] = std::uint8_t(count >> 8);
            }
    };

    std::size_t taken = samples.size();
    const bool wraps = loop && offsets[taken] + 1 > size;
    if (!wraps)
        while (taken > 1 && offsets[taken] + 1 > size)
            --taken;  // the end byte must fit too
    std::size_t oldest = 0;
    if (wraps) {
        // The oldest samples are given up, whole, until the end byte and the start record fit
        // between the newest and the oldest kept.
        oldest = 1;
        while (oldest + 1 < taken && offsets[oldest] + size < offsets[taken] + 1 + startRecord)
            ++oldest;
    }
    for (std::size_t s = 0; s < taken; ++s)
        for (std::size_t i = 0; i < records[s].size(); ++i)
            ring[(offsets[s] + i) % size] = records[s][i];
    const std::size_t endAt = offsets[taken] % size;
    ring[endAt] = wraps ? kEndOverwritten : kEnd;
    const std::size_t recordAt = (offsets[oldest] + size - startRecord) % size;
    putCounts(recordAt, wraps ? running[oldest - 1] : running[0]);
    ring[(recordAt + startRecord - 2) % size] = kMarker;
    ring[(recordAt + startRecord - 1) % size] = wraps ? kEndOverwritten : kEnd;
    recorded.assign(running.begin() + std::ptrdiff_t(oldest), running.begin() + std::ptrdiff_t(taken));
    const std::size_t tail = wraps ? recordAt : 0;
    storage_ = {std::uint8_t(tail), std::uint8_t(tail >> 8), 0, 0, std::uint8_t(endAt), std::uint8_t(endAt >> 8), 0, 0,
                std::uint8_t(kDataRecorded | (wraps ? kOverwriting : 0))};
    return recorded;
}

TPacketLoggerSimulator::TPacketLoggerSimulator(const TPacketSimConfig& config, SimClock clock)
    : pump_(std::make_unique<TPacketSimFirmware>(config), std::move(clock)) {}

void TPacketLoggerSimulator::With(const std::function<void(TPacketSimFirmware&)>& action) {
    pump_.WithFirmware([&](ISimFirmware& firmware) { action(static_cast<TPacketSimFirmware&>(firmware)); });
}

}  // namespace kvw::sim
