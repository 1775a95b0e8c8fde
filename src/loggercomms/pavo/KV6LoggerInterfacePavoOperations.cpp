#include "loggercomms/pavo/KV6LoggerInterfacePavoEngine.h"

#include "loggercomms/orvo/KV6OrvoPacketLayer.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"

#include <algorithm>
#include <utility>

namespace kvw {

namespace {

constexpr int kPavoWritePointerRAM = 0x46;  // where the logger writes its next sample

constexpr std::uint8_t kAreaCode = 0;
constexpr std::uint8_t kAreaIntRAM = 1;
constexpr int kProgressEvery = 100;
constexpr double kConversionSeconds = 2.0;
constexpr double kSecondsPerDayPavo = 86400.0;

}  // namespace

void TKV6PavoLoggerEngine::ReadRAMField(int address, int count) {
    PavoReadMemory(kAreaIntRAM, std::uint32_t(address), count,
                   RAM().subspan(std::size_t(address - kPavoRAMFirst), std::size_t(count)));
}

void TKV6PavoLoggerEngine::ReadParamField(int offset, int count) {
    PavoReadMemory(kAreaCode, ParameterBlockAddress() + std::uint32_t(offset), count,
                   Parameters().subspan(std::size_t(offset), std::size_t(count)));
}

void TKV6PavoLoggerEngine::WriteParamField(int offset, int count) {
    PavoWriteMemory(kAreaCode, ParameterBlockAddress() + std::uint32_t(offset), count,
                    Parameters().subspan(std::size_t(offset), std::size_t(count)));
}

void TKV6PavoLoggerEngine::WriteResolution() {
    WriteParamField(PavoParam::Resolution, 2);
    if (!Failed())
        WriteParamField(PavoParam::Resolution75, 2);
}

void TKV6PavoLoggerEngine::WriteUserData() {
    const int length = std::min<int>(int(ParamValue(PavoParam::UserData, 1)), PavoParam::UserDataMax);
    WriteParamField(PavoParam::UserData, length + 1);
}

void TKV6PavoLoggerEngine::WriteChannelParameters() {
    WriteParamField(PavoParam::UpperLimit, 2);
    if (!Failed())
        WriteParamField(PavoParam::LowerLimit, 2);
    if (!Failed())
        WriteParamField(PavoParam::AlarmDelay, 1);
}

void TKV6PavoLoggerEngine::ReadKernelInformation() {
    std::fill(RAM().begin(), RAM().end(), 0);
    std::fill(Parameters().begin(), Parameters().end(), 0);
    static_assert(kPavoRAMSize <= kReadChunk, "the counters come in the one answer");
    PavoReadMemory(kAreaIntRAM, kPavoRAMFirst, kPavoRAMSize, RAM());
    if (Failed())
        return;
    // The counters hold the moment their answer began, not the end of the read: a late or retried
    // answer on a busy line must not move the dates counted from them.
    const TDateTime countersRead = answerBeganUTC_;
    // The block begins with the stored pass phrase: keep it out of the traces.
    traceRedacted_ = true;
    Port()->SetByteTraceRedacted(true);
    PavoReadMemory(kAreaCode, ParameterBlockAddress(), kPavoParameterSize, Parameters());
    Port()->SetByteTraceRedacted(false);
    traceRedacted_ = false;
    if (Failed())
        return;
    KernelReadUTC = UTCNow();
    // An unchanged logger's dates stay put from one read to the next.
    CountersReadUTC = activation_.CountersReference(GetSerialNumber(), countersRead, GetTimeSinceActivation());
    Samples.clear();
    MinimumSaturation = MaximumSaturation = false;
}

bool TKV6PavoLoggerEngine::TripHeaderUnchanged(bool logging) {
    // The write pointer, not the samples decoded, counts what the logger holds.
    const std::vector<std::uint8_t> kept(RAM().begin(), RAM().end());
    const TKV6LoggerMode mode = GetLoggerMode();
    const auto pointer = RAMValue(kPavoWritePointerRAM, 2);
    // The end marker the sample read stopped at lies where the logger writes its next sample (a
    // memory that has not wrapped), and a logger logging on only writes past it. A piece of another
    // logger's memory, taken between two reads of the serial number, ends elsewhere.
    const bool inMemory =
        pointer >= ParamValue(PavoParam::SampleStart, 2) && pointer <= ParamValue(PavoParam::SampleEnd, 2);
    const auto end = std::uint32_t(sampleEnd_);
    if (sampleEnd_ >= 0 && inMemory && (logging ? end < pointer : end != pointer))
        return false;
    PavoReadMemory(kAreaIntRAM, kPavoRAMFirst, kPavoRAMSize, RAM());
    const auto pointerNow = RAMValue(kPavoWritePointerRAM, 2);
    // A logger logging on only moves its pointer on; in a memory that loops, round past its end.
    const bool movedOn = pointerNow >= pointer || GetLoopOverwrite();
    bool same = !Failed() && (logging ? movedOn : pointerNow == pointer && GetLoggerMode() == mode);
    std::copy(kept.begin(), kept.end(), RAM().begin());
    // Where the trip's samples lie and its period never change on their own.
    for (const int field : {PavoParam::SampleStart, PavoParam::SampleEnd, PavoParam::SamplePeriod}) {
        if (!same)
            break;
        const std::uint32_t held = ParamValue(field, 2);
        ReadParamField(field, 2);
        same = !Failed() && ParamValue(field, 2) == held;
        PutParamValue(field, 2, held);
    }
    return same;
}

void TKV6PavoLoggerEngine::ModeCommand(std::uint8_t command) {
    TPavoResponsePacket response;
    PavoTransaction(command, {}, 0, response, 1);
    // Taken or not (a lost answer), a start or re-use may begin a new count: dated afresh.
    if (command == PavoCommand::StartLogging || command == PavoCommand::ReuseLogger)
        activation_.Forget(GetSerialNumber());
    CountOperation(command);
    // A lost or damaged answer may follow a command the logger took: it settles all the same, and
    // would not hear the checks that follow.
    if (!Failed() || AnswerMissedOrDamaged(Result()))
        SettleAfterModeCommand();
}

void TKV6PavoLoggerEngine::SettleAfterModeCommand() {
    if (services_.loggerDelay)
        services_.loggerDelay(kModeCommandDelayMs);
    else
        LineClock().SleepMs(kModeCommandDelayMs);
}

// ---- samples ------------------------------------------------------------------------------------

// The answers of a cache tied together between two identity reads: as many as the line carries in
// about a tied block's time, each read twice whatever the group, so a group only spares identity
// reads.
int TKV6PavoLoggerEngine::TieGroupBytes() const {
    if (Port() == nullptr)
        return kReadChunk;
    const int answers = std::clamp(int(kTiedBlockLineMs / Port()->CharacterTimeMs(kReadChunk)), 1,
                                   kCacheSize / kReadChunk);
    return answers * kReadChunk;
}

bool TKV6PavoLoggerEngine::FetchSampleByte(std::uint32_t address, std::uint8_t& value) {
    for (const TCache& cache : caches_)
        if (cache.valid && address >= cache.first && address < cache.first + cache.bytes.size()) {
            value = cache.bytes[address - cache.first];
            return true;
        }
    const int use = 1 - lastCache_;
    TCache& cache = caches_[std::size_t(use)];
    cache.bytes.assign(kCacheSize, 0);
    cache.first = address;
    // Tied a group of answers at a time, progress between the groups: a caller's progress taking
    // its time within a group's two reads would let a logger logging on write into it every time.
    const int group = TieGroupBytes();
    for (int done = 0; done < kCacheSize; done += group) {
        if (done > 0 && betweenGroups_ && !betweenGroups_())
            return false;
        const int count = std::min(group, kCacheSize - done);
        const std::uint32_t at = address + std::uint32_t(done);
        const TTiedBlockRead tied = ReadBlockTiedToLogger(
            std::span(cache.bytes).subspan(std::size_t(done), std::size_t(count)),
            [&](std::span<std::uint8_t> into) {
                PavoReadMemory(kAreaCode, at, count, into);
                return !Failed();
            },
            blockTie_);
        if (tied != TTiedBlockRead::Tied) {
            if (!Failed())
                SetPavoResult(KV6Result::Aborted, QStringLiteral("Abort requested"));
            return false;
        }
    }
    cache.valid = true;
    lastCache_ = use;

    for (int i = 0; i < kCacheSize; ++i) {
        const int at = int(address) + i;
        if (at >= kPavoSampleBlockFirst && at < kPavoSampleBlockFirst + kPavoSampleBlockSize)
            SampleBlock()[std::size_t(at - kPavoSampleBlockFirst)] = cache.bytes[std::size_t(i)];
    }
    value = cache.bytes[0];
    return true;
}

void TKV6PavoLoggerEngine::ReadLoggerSamples(const TPavoReadProgressProc& progress, void* argument) {
    ClearResult();
    const int s = int(ParamValue(PavoParam::SampleStart, 2));
    const int e = int(ParamValue(PavoParam::SampleEnd, 2));
    const int span = e - s + 1;
    const int offset = std::int16_t(ParamValue(PavoParam::MinimumTemperature, 2));
    const int resolution = int(ParamValue(PavoParam::Resolution, 2));
    const double sensorMinimum = std::int16_t(ParamValue(PavoParam::SensorMinimum, 2)) / 100.0;
    const bool fahrenheit = GetUnitsFahrenheit();
    Samples.clear();
    MinimumSaturation = MaximumSaturation = false;
    sampleEnd_ = -1;
    caches_ = {};
    lastCache_ = 1;
    bytesFetched_ = 0;
    bool abort = false;
    auto report = [&](int phase) {
        if (progress)
            progress(argument, phase, bytesFetched_, e - s, abort);
        if (abort)
            SetPavoResult(KV6Result::Aborted, QStringLiteral("Abort requested"));
        return !abort;
    };
    if (span <= 0) {
        SetPavoResult(KV6Result::BadData, QStringLiteral("Sentinel not found"));
        return;
    }
    auto readAt = [&](int address, std::uint8_t& value) {
        if (address < s)
            address += span;
        else if (address > e)
            address -= span;
        if (!FetchSampleByte(std::uint32_t(address), value))
            return false;
        ++bytesFetched_;
        return bytesFetched_ % kProgressEvery != 0 || report(1);
    };
    if (!report(2))
        return;
    struct TForget {
        std::function<bool()>& hook;
        ~TForget() { hook = {}; }
    } forget{betweenGroups_};
    betweenGroups_ = [&] { return report(1); };
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
    std::uint8_t value = 0;
    int address = s;
    // A memory that loops, filled during the read, wrapped over the samples read first: its end
    // marker now lies behind them, and the memory is read again from its start.
    bool readAgain = GetLoggerMode() == KV6LoggerMode::Logging && GetLoopOverwrite();
    for (;; ++address) {
        if (address > e && std::exchange(readAgain, false)) {
            caches_ = {};
            lastCache_ = 1;
            first.clear();
            address = s;
        }
        if (address > e) {
            SetPavoResult(KV6Result::BadData, QStringLiteral("Sentinel not found"));
            return;
        }
        if (!readAt(address, value))
            return;
        if (value == 0xFE || value == 0xFF)
            break;
        first.push_back(value);
    }
    const int endMarker = address;
    const bool wrapped = value == 0xFF;
    if (wrapped)
        for (++address; address <= e; ++address) {
            if (!readAt(address, value))
                return;
            if (value == 0xFE || value == 0xFF) {
                SetPavoResult(KV6Result::BadData,
                              QStringLiteral("Spurious sentinel found (%1)").arg(value, 2, 16, QLatin1Char('0')));
                return;
            }
            second.push_back(value);
        }
    second.insert(second.end(), first.begin(), first.end());
    for (std::uint8_t b : second) {
        MinimumSaturation = MinimumSaturation || b == 0x00;
        MaximumSaturation = MaximumSaturation || b == 0xFD;
        const int h = b * resolution + offset;
        if (h < -32768 || h > 32767) {
            SetPavoResult(KV6Result::Exception, QStringLiteral("Range check error"));
            return;
        }
        const double temperature = h / 100.0 + sensorMinimum;
        Samples.push_back(fahrenheit ? LoggerFahrenheitToCelsius(temperature) : temperature);
    }
    if (!report(2))
        return;
    if (!wrapped)
        sampleEnd_ = endMarker;
    // A logger logging on wrote samples past the write pointer its header held when the read
    // began, the end marker moving on with them (in a ring that wrapped, over its oldest ones).
    // The trip is kept as that header dates it, its last sample the one the header names: its
    // sample count and its dates come from the one answer that held the pointer and the date.
    const int pointer = int(RAMValue(kPavoWritePointerRAM, 2));
    if (GetLoggerMode() != KV6LoggerMode::Logging || pointer < s || pointer > e)
        return;
    const int writtenSince = (endMarker - pointer + span) % span;
    if (writtenSince > 0 && writtenSince < int(Samples.size()))
        Samples.resize(Samples.size() - std::size_t(writtenSince));
}

// ---- pass phrases -------------------------------------------------------------------------------

bool TKV6PavoLoggerEngine::SubmitKey(const QByteArray& key) {
    keyState_ = OrvoNextKeyState(keyState_);
    const std::uint8_t r = services_.randomByte();
    std::array<std::uint8_t, 4> mask{};
    for (int k = 0; k < 4; ++k)
        mask[std::size_t(k)] = std::uint8_t(r ^ (keyState_ >> (8 * k)));
    std::array<std::uint8_t, 17> payload{};
    payload[0] = r;
    for (int i = 0; i < 16; ++i) {
        std::uint8_t& m = mask[std::size_t(i % 4)];
        payload[std::size_t(1 + i)] = std::uint8_t(std::uint8_t(key[i]) ^ m);
        m = std::uint8_t(m ^ (m << 4));
        m = std::uint8_t(m ^ (m >> 5));
        m = std::uint8_t(m ^ (m << 3));
    }
    Port()->SetByteTraceRedacted(true);
    TPavoResponsePacket response;
    PavoTransaction(PavoCommand::SubmitPassphrase, payload, 0, response);
    Port()->SetByteTraceRedacted(false);
    CountOperation(PavoCommand::SubmitPassphrase);
    return !Failed();
}

bool TKV6PavoLoggerEngine::SubmitPassPhrase(const QString& text) {
    if (!Port()) {
        SetPavoResult(KV6Result::InterfaceNotOpen);
        return false;
    }
    bool accepted = SubmitKey(PadTextWithNuls16(text));
    // Only the logger's refusal of the phrase as text calls for its digest: an answer the line lost
    // may follow a phrase the logger took, which a digest it then refuses would hide.
    if (!accepted && PassPhraseRefusal(Result()) && !PassPhraseIsBlank(text)) {
        std::uint8_t digest[PassPhraseDigest16Size]{};
        if (PassPhraseDigest16(text, digest))
            accepted = SubmitKey(QByteArray(reinterpret_cast<const char*>(digest), PassPhraseDigest16Size));
    }
    if (accepted)
        passPhrase_ = text;
    return accepted;
}

void TKV6PavoLoggerEngine::ChangePassPhrase(const QString& current, const QString& newText) {
    if (!LoggerHasNoPassPhrase() && !SubmitPassPhrase(current)) {
        if (!Failed())
            SetPavoResult(KV6Result::PassphraseMismatch);
        return;
    }
    const QByteArray padded = PadTextWithNuls16(newText);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(padded.constData()), 16);
    Port()->SetByteTraceRedacted(true);
    PavoWriteMemory(kAreaCode, ParameterBlockAddress() + PavoParam::PassPhrase, 16, bytes);
    Port()->SetByteTraceRedacted(false);
    if (!Failed())
        passPhrase_ = newText;
}

// ---- conversions --------------------------------------------------------------------------------

void TKV6PavoLoggerEngine::RequestConversion(int) {
    TPavoResponsePacket response;
    PavoTransaction(PavoCommand::StartConversion, {}, 0, response);
    CountOperation(PavoCommand::StartConversion);
    conversionPending_ = true;
    conversionRequestUTC_ = UTCNow();
    ConversionResultUTC = 0;
    PavoLine(QStringLiteral("Convert request"));
}

void TKV6PavoLoggerEngine::ReadConversionStatus(int kind) {
    if (kind != 1) {
        SetPavoResult(KV6Result::ConversionUnavailable);
        return;
    }
    if (!conversionPending_) {
        SetPavoResult(KV6Result::ConversionCompleted);
        return;
    }
    if ((UTCNow() - conversionRequestUTC_) * kSecondsPerDayPavo <= kConversionSeconds) {
        SetPavoResult(KV6Result::ConversionInProgress);
        return;
    }
    conversionPending_ = false;
    SetPavoResult(KV6Result::ConversionCompleted);
}

void TKV6PavoLoggerEngine::ReadConversionResult(int kind) {
    if (kind != 1) {
        ClearResult();
        return;
    }
    ReadPavoLoggerStatus();
    if (!Failed())
        ConversionResultUTC = UTCNow();
}

}  // namespace kvw
