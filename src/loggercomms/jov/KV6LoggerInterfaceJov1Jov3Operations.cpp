// Jov logger operations: sequences of the link layer's reads and writes over image fields.

#include "foundation/AtomicFileSave.h"
#include "foundation/DateTimeValue.h"
#include "foundation/Windows1252.h"
#include "loggercomms/jov/KV6LoggerInterfaceJov1Jov3.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6SerialNumbers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kvw {

namespace {

constexpr TDateTime kConversionWindow = 2.0 / 86400.0;
constexpr int kUserDataLines = 5;
constexpr int kUserDataLineLength = 40;
constexpr int kOwnerTextOffset = 208;
constexpr int kLastImageBlock = kJovExternalSize / TKV6Jov1Jov3LoggerInterface::kSampleBlockSize - 1;
constexpr std::uint32_t kLegacyPassPhraseLimit = 99999999;
// A write that completes a command did not take on the logger the command was for.
constexpr TKV6InterfaceResult kWriteAfterCommandFailed = 158;
// Another logger than the one identified answered ("Device data check failed").
constexpr TKV6InterfaceResult kOtherLogger = 116;

// A pass phrase of the old numeric kind: an optional sign and decimal digits.
bool LegacyNumericPassPhrase(const QString& text, std::int64_t& value)
{
    qsizetype i = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    if (i >= text.size() || text.size() - i > 12)
        return false;
    for (qsizetype k = i; k < text.size(); ++k)
        if (!text[k].isDigit() || text[k].unicode() > '9')
            return false;
    value = text.mid(i).toLongLong();
    if (text.startsWith(u'-'))
        value = -value;
    return true;
}

// While it lives, bytes on the line show as "**" and neither the engine's command trace nor the
// list of flushed characters is written: the pass-phrase digest stays out of every trace.
class TSecretTransfer
{
public:
    explicit TSecretTransfer(TKV6Jov1Jov3LoggerInterface& engine)
        : engine_(engine), saved_(engine.DebugOptions())
    {
        TLoggerInterfaceDebugOptions quiet = saved_;
        quiet.Switches[JovDebug::Commands] = 0;
        quiet.Switches[SerialDebug::Flush] = 0;
        engine_.SetDebugOptions(quiet);
        if (engine_.Port())
            engine_.Port()->SetByteTraceRedacted(true);
    }
    ~TSecretTransfer()
    {
        engine_.SetDebugOptions(saved_);
        if (engine_.Port())
            engine_.Port()->SetByteTraceRedacted(false);
    }
    TSecretTransfer(const TSecretTransfer&) = delete;
    TSecretTransfer& operator=(const TSecretTransfer&) = delete;

private:
    TKV6Jov1Jov3LoggerInterface& engine_;
    TLoggerInterfaceDebugOptions saved_;
};

QString ModeName(TKV6LoggerMode mode)
{
    static const char* const names[] = {"unknown", "Ready", "Start delay", "Logging", "Stopped", "invalid"};
    return QString::fromLatin1(names[std::min<int>(mode, 5)]);
}

} // namespace

// ---- field transfers ----------------------------------------------------------------------------

void TKV6Jov1Jov3LoggerInterface::ReadField(const TJovField& field, const QString& callerText)
{
    const QString name = callerText.isEmpty() ? QString::fromLatin1(field.callerText) : callerText;
    if (field.memory == TJovMemory::Internal)
        ReadJov1Jov3IntRAMImage(name, field.offset, field.size);
    else
        ReadJov1Jov3ExtRAMImage(name, field.offset, field.size);
}

void TKV6Jov1Jov3LoggerInterface::WriteField(const TJovField& field, const QString& callerText)
{
    const QString name = callerText.isEmpty() ? QString::fromLatin1(field.callerText) : callerText;
    if (field.memory == TJovMemory::Internal)
        WriteJov1Jov3IntRAMImage(name, field.offset, field.size);
    else
        WriteJov1Jov3ExtRAMImage(name, field.offset, field.size);
}

void TKV6Jov1Jov3LoggerInterface::ReadLoggerMode()
{
    ReadField(JovField::LoggerMode);
}
void TKV6Jov1Jov3LoggerInterface::ReadSamplePeriod()
{
    ReadField(JovField::SamplePeriod);
}
void TKV6Jov1Jov3LoggerInterface::ReadLoggerVariant()
{
    ReadField(JovField::Variant);
}
void TKV6Jov1Jov3LoggerInterface::ReadStartDelayRemaining()
{
    ReadField(JovField::StartDelay, QStringLiteral("start delay remaining"));
}
void TKV6Jov1Jov3LoggerInterface::ReadLoggerType()
{
    ReadField(JovField::SensorConfiguration);
}
void TKV6Jov1Jov3LoggerInterface::ReadLoggerGrade()
{
    ReadField(JovField::LoggerGrade);
}
// A read that failed (no answer: a logger of another family, or none) leaves the serial number of
// the logger identified, not the bytes of a read that never came.
void TKV6Jov1Jov3LoggerInterface::ReadSerialNumber()
{
    const auto identified = FieldValue(JovField::SerialNumber);
    ReadField(JovField::SerialNumber);
    if (ResultCode() != KV6Result::OK)
        SetFieldValue(JovField::SerialNumber, identified);
}
void TKV6Jov1Jov3LoggerInterface::ReadFactoryFlags()
{
    ReadField(JovField::Locked);
}
void TKV6Jov1Jov3LoggerInterface::ReadFactoryResetNeeded()
{
    ReadField(JovField::FactoryResetNeeded);
}
void TKV6Jov1Jov3LoggerInterface::WriteFactoryResetNeeded()
{
    WriteField(JovField::FactoryResetNeeded);
}
void TKV6Jov1Jov3LoggerInterface::ReadProgrammedRecalExpiry()
{
    ReadField(JovField::ProgrammedRecalExpiry);
}
void TKV6Jov1Jov3LoggerInterface::WriteProgrammedRecalExpiry()
{
    WriteField(JovField::ProgrammedRecalExpiry);
}
void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3PasswordDigest()
{
    const TSecretTransfer secret(*this);
    ReadField(JovField::Digest);
}

void TKV6Jov1Jov3LoggerInterface::WriteJov1Jov3PasswordDigest()
{
    const TSecretTransfer secret(*this);
    WriteField(JovField::Digest);
    // A verify error names the bytes written and read back.
    if (ResultCode() != KV6Result::OK && !ResultText().isEmpty())
        SetResultCode(ResultCode(), QStringLiteral("digest (%1)").arg(ResultCodeText(ResultCode())));
}
void TKV6Jov1Jov3LoggerInterface::WriteControlFlags()
{
    WriteField(JovField::ControlFlags);
}
void TKV6Jov1Jov3LoggerInterface::WriteStartOnUTCDateTime()
{
    WriteField(JovField::StartOnDateTime);
}

void TKV6Jov1Jov3LoggerInterface::WriteLoggingMode()
{
    ClearResult();
    const std::uint8_t mode = GetLoggingMode();
    if ((mode == 2 || mode == 3) && GetSensorConfiguration() != 1) {
        SetResultWithName(QStringLiteral("WriteLoggingMode (humidity not supported)"),
                          KV6Result::FunctionNotSupportedByLogger);
        return;
    }
    WriteField(JovField::LoggingMode);
}

void TKV6Jov1Jov3LoggerInterface::WriteSamplePeriod()
{
    ClearResult();
    const TDateTime period = GetSamplePeriod();
    if (!IsValidJovSamplePeriod(period)) {
        SetResultWithText(QStringLiteral("WriteSamplePeriod"), 84, JovSpanRangeText(period, false));
        return;
    }
    WriteField(JovField::SamplePeriod);
}

void TKV6Jov1Jov3LoggerInterface::WriteStartDelay()
{
    ClearResult();
    const TDateTime delay = GetStartDelay();
    if (!IsValidJovStartDelay(delay)) {
        SetResultWithText(QStringLiteral("WriteStartDelay"), 83, JovSpanRangeText(delay, false));
        return;
    }
    WriteField(JovField::StartDelay);
    if (ResultCode() == KV6Result::OK)
        WriteField(JovField::SavedStartDelay);
}

void TKV6Jov1Jov3LoggerInterface::WriteStartDelayOrStartTime()
{
    if (GetStartOnDateTimeEnable())
        WriteStartOnUTCDateTime();
    else
        WriteStartDelay();
}

void TKV6Jov1Jov3LoggerInterface::WriteUserData()
{
    ClearResult();
    for (int line = 0; line < kUserDataLines && ResultCode() == KV6Result::OK; ++line)
        WriteJov1Jov3ExtRAMImage(QStringLiteral("user data"),
                                 JovField::UserData.offset + line * kUserDataLineLength, kUserDataLineLength);
}

void TKV6Jov1Jov3LoggerInterface::WriteUpperLimit(int channel)
{
    if (channel == 1) {
        WriteField(JovField::UpperTLimit);
        if (ResultCode() == KV6Result::OK)
            WriteField(JovField::UpperTLimitCount);
    } else if (channel == 2) {
        WriteField(JovField::UpperHLimit);
    } else {
        SetResultOK(QStringLiteral("WriteUpperLimit"));
    }
}

void TKV6Jov1Jov3LoggerInterface::WriteLowerLimit(int channel)
{
    if (channel == 1) {
        WriteField(JovField::LowerTLimit);
        if (ResultCode() == KV6Result::OK)
            WriteField(JovField::LowerTLimitCount);
    } else if (channel == 2) {
        WriteField(JovField::LowerHLimit);
    } else {
        SetResultOK(QStringLiteral("WriteLowerLimit"));
    }
}

void TKV6Jov1Jov3LoggerInterface::WriteAlarmDelay(int channel)
{
    if (channel == 1)
        WriteField(JovField::AlarmDelay);
    else
        SetResultOK(QStringLiteral("WriteAlarmDelay"));
}

void TKV6Jov1Jov3LoggerInterface::WriteChannelParameters()
{
    ClearResult();
    const std::uint8_t mode = GetLoggingMode();
    const bool temperature = mode == 1 || mode == 3;
    const bool humidity = mode == 2 || mode == 3;
    struct TStep
    {
        const char* name;
        bool wanted;
        std::function<void()> write;
    };
    const std::vector<TStep> steps = {
        {"Jov1Jov3 T Upper Limit", temperature, [this] { WriteUpperLimit(1); }},
        {"Jov1Jov3 T Lower Limit", temperature, [this] { WriteLowerLimit(1); }},
        {"Jov1Jov3 H Upper Limit", humidity, [this] { WriteUpperLimit(2); }},
        {"Jov1Jov3 H Lower Limit", humidity, [this] { WriteLowerLimit(2); }},
        {"Jov1Jov3 Alarm Delay", true, [this] { WriteAlarmDelay(1); }},
        {"Jov1Jov3 Control flags", true, [this] { WriteControlFlags(); }},
    };
    for (const TStep& step : steps) {
        if (ResultCode() != KV6Result::OK)
            return;
        if (!step.wanted)
            continue;
        JovDebugLine(QStringLiteral("Writing parameter: %1").arg(QString::fromLatin1(step.name)));
        step.write();
    }
}

// ---- kernel and samples -------------------------------------------------------------------------

void TKV6Jov1Jov3LoggerInterface::ReadKernelInformation()
{
    ClearResult();
    TDateTime countersRead = 0;
    for (int read = 1;; ++read) {
        ReadJov1Jov3IntRAMImage(QStringLiteral("kernel"), kJovKernelFirstInternal,
                                kJovInternalSize - kJovKernelFirstInternal);
        // The counters hold the moment their answer began, not the end of the read: a late or
        // retried answer on a busy line must not move the dates counted from them.
        countersRead = IntRAMAnswerBeganUTC(JovField::TimeSinceActivation.offset).value_or(Now());
        if (read == kKernelHeaderReads || !SampleTakenDuringHeaderRead())
            break;
    }
    // The same 64-byte exchanges as one read of the block; the first one carries the digest.
    if (ResultCode() == KV6Result::OK) {
        const TSecretTransfer secret(*this);
        ReadJov1Jov3ExtRAMImage(QStringLiteral("kernel"), 0, kMaxExtReadChunk);
    }
    if (ResultCode() == KV6Result::OK)
        ReadJov1Jov3ExtRAMImage(QStringLiteral("kernel"), kMaxExtReadChunk,
                                kJovConfigurationSize - kMaxExtReadChunk);
    if (ResultCode() != KV6Result::OK)
        return;
    SetTimeOfReading(Now());
    SetImageSource(JovImageSource::Logger);
    // An unchanged logger's dates stay put from one read to the next.
    SetCounterReference(activation_.CountersReference(GetSerialNumber(), countersRead, GetTimeSinceActivation()));
    if (activation_.TakeSaveFailure())
        JovDebugLine(activation_.SaveFailure());
    PrepareCorrectionTables();
    ClearSamples();
}

// The header comes in several exchanges: the write pointer, which counts the trip's samples, in the
// first, the date of the last sample in the last. A logger logging on that takes a sample in between
// would have its trip counted at one moment and dated at another, a period apart; its pointer, read
// again after the header, tells.
bool TKV6Jov1Jov3LoggerInterface::SampleTakenDuringHeaderRead()
{
    if (ResultCode() != KV6Result::OK || GetLoggerMode() != KV6LoggerMode::Logging)
        return false;
    const TJovField& pointer = JovField::StartDelay;
    std::array<std::uint8_t, 2> now{};
    ReadJov1Jov3IntRAMBlock(QStringLiteral("write pointer"), pointer.offset, pointer.size, now);
    if (ResultCode() != KV6Result::OK)
        return false;
    return !std::equal(now.begin(), now.end(), Internal().begin() + pointer.offset);
}

bool TKV6Jov1Jov3LoggerInterface::LoggerIsConfigured() const
{
    const TKV6LoggerMode mode = GetLoggerMode();
    const auto variant = FieldValue(JovField::Variant);
    return mode >= KV6LoggerMode::Ready && mode <= KV6LoggerMode::Stopped && variant >= 1 && variant <= 4;
}

int TKV6Jov1Jov3LoggerInterface::LastSampleBlock() const
{
    int last = 0;
    if (LoggerIsConfigured() && !GetFull()) {
        const int pointer = WritePointer();
        last = pointer == 0 ? 0 : (pointer - 1) / kSampleBlockSize;
    } else {
        last = GetMemorySize() / kSampleBlockSize - 1;
    }
    // A write pointer is a 16-bit word: it may point past anything the image can hold.
    return std::clamp(last, kFirstSampleBlock, kLastImageBlock);
}

// Blocks read together between two identity reads of a tied read: each is read twice whatever the
// group, so a group only spares identity reads, as many as the line carries in about the time of
// one block at 2400 baud (a logger logging on writes into one group while it is read twice).
int TKV6Jov1Jov3LoggerInterface::TieGroupBlocks() const
{
    if (Port() == nullptr)
        return 1;
    return std::clamp(int(kTieGroupMs / Port()->CharacterTimeMs(kSampleBlockSize)), 1, kMaxTieGroupBlocks);
}

bool TKV6Jov1Jov3LoggerInterface::ReadSampleBlocks(const TLoggerReadProgressProc& callback, void* argument)
{
    bool abort = false;
    const int last = LastSampleBlock();
    const int total = (last - (kFirstSampleBlock - 1)) * kSampleBlockSize;
    int done = 0;
    auto report = [&](int phase) {
        if (callback)
            callback(argument, phase, done, total, abort);
    };
    report(2);
    const int group = blockTie_ != nullptr ? TieGroupBlocks() : 1;
    for (int first = kFirstSampleBlock; first <= last; first += group) {
        const int address = first * kSampleBlockSize;
        const int bytes = std::min(group, last + 1 - first) * kSampleBlockSize;
        const TTiedBlockRead tied = ReadBlockTiedToLogger(
            std::span(External()).subspan(std::size_t(address), std::size_t(bytes)),
            [&](std::span<std::uint8_t> into) {
                ReadJov1Jov3ExtRAMBlock(QStringLiteral("samples"), address, bytes, into);
                return ResultCode() == KV6Result::OK;
            },
            blockTie_);
        if (ResultCode() != KV6Result::OK)
            break;
        if (tied != TTiedBlockRead::Tied) {
            SetResultWithName(QStringLiteral("ReadLoggerSamples"), KV6Result::Aborted);
            break;
        }
        done += bytes;
        report(1);
        if (first + group > last)
            break;
        if (abort) {
            SetResultWithName(QStringLiteral("ReadLoggerSamples"), KV6Result::Aborted);
            break;
        }
    }
    report(2);
    return ResultCode() == KV6Result::OK;
}

void TKV6Jov1Jov3LoggerInterface::ReadLoggerSamples(const TLoggerReadProgressProc& callback, void* argument)
{
    ClearResult();
    ClearSamples();
    if (!ReadSampleBlocks(callback, argument))
        return;
    const TKV6InterfaceResult decoded = DecodeJovSamples();
    if (decoded != KV6Result::OK)
        SetResultWithName(QStringLiteral("ReadLoggerSamples"), decoded);
}

bool TKV6Jov1Jov3LoggerInterface::ReadTripHeader(std::vector<std::uint8_t>& now)
{
    now.assign(std::size_t(kJovInternalSize - kJovKernelFirstInternal), 0);
    for (int done = 0; done < int(now.size()) && ResultCode() == KV6Result::OK; done += kMaxIntRAMChunk)
        ReadJov1Jov3IntRAMBlock(QStringLiteral("trip header"), kJovKernelFirstInternal + done,
                                std::min(kMaxIntRAMChunk, int(now.size()) - done),
                                std::span(now).subspan(std::size_t(done)));
    return ResultCode() == KV6Result::OK;
}

bool TKV6Jov1Jov3LoggerInterface::TripHeaderUnchanged(bool logging)
{
    ClearResult();
    std::vector<std::uint8_t> now;
    if (!ReadTripHeader(now))
        return false;
    // A memory that loops has its oldest samples overwritten once it is full, which it may become
    // during the read.
    const bool looping = logging && GetLoopOverwrite();
    if (!HeaderContinues(now, logging, looping))
        return false;
    if (!logging)
        return true;
    if (!looping)
        return HeaderWord(now, JovField::StartDelay) >= FieldValue(JovField::StartDelay);
    return CatchUpLoopedSamples(now);
}

std::uint32_t TKV6Jov1Jov3LoggerInterface::HeaderWord(const std::vector<std::uint8_t>& header, const TJovField& field)
{
    const std::size_t at = std::size_t(field.offset - kJovKernelFirstInternal);
    return std::uint32_t(header[at] | (header[at + 1] << 8));
}

// What moves on its own: the counters, conversions and the guard; while logging also the count,
// the last sample and the mode (the logger may stop when its memory is full), and in a memory that
// loops the start counts, which follow the oldest sample held.
bool TKV6Jov1Jov3LoggerInterface::HeaderContinues(const std::vector<std::uint8_t>& now, bool logging, bool looping) const
{
    std::vector<TJovField> moving{JovField::TimeSinceActivation, JovField::TimeTillNextSample,
                                  JovField::ConversionReference, JovField::ConversionCount, JovField::Key,
                                  JovField::StatusFlags};
    if (logging)
        moving.insert(moving.end(), {JovField::LoggerMode, JovField::StartDelay, JovField::LifetimeSamples,
                                     JovField::LastSample});
    if (looping)
        moving.insert(moving.end(), {JovField::FirstTemperature, JovField::FirstHumidity});
    const auto kept = std::span<const std::uint8_t>(Internal()).subspan(std::size_t(kJovKernelFirstInternal));
    for (std::size_t i = 0; i < now.size(); ++i) {
        const int address = kJovKernelFirstInternal + int(i);
        const bool moves = std::any_of(moving.begin(), moving.end(), [address](const TJovField& f) {
            return address >= f.offset && address < f.offset + f.size;
        });
        if (!moves && now[i] != kept[i])
            return false;
    }
    return true;
}

// A looping memory read while the logger logs on: the samples it wrote during the read went over
// the oldest ones, from the write pointer of the kernel read on, whether or not their blocks were
// read before. Those blocks are read again and the trip kept as the header read after the blocks
// dates it, as long as the logger wrote nothing between that header and the one read after it
// (the bytes past its pointer were then read before it wrote them).
bool TKV6Jov1Jov3LoggerInterface::CatchUpLoopedSamples(std::vector<std::uint8_t> now)
{
    constexpr int kAttempts = 3;
    const int ringFirst = kFirstSampleBlock * kSampleBlockSize;
    const int ringEnd = GetMemorySize();
    const int ringSize = ringEnd - ringFirst;
    const auto inRing = [&](int pointer) { return pointer >= ringFirst && pointer < ringEnd; };
    const int from = int(FieldValue(JovField::StartDelay));
    if (ringSize <= 0 || !inRing(from))
        return false;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const int to = int(HeaderWord(now, JovField::StartDelay));
        if (!inRing(to))
            return false;
        const int written = (to - from + ringSize) % ringSize;
        if (written == 0)
            return true;
        for (int block = from / kSampleBlockSize, left = written + from % kSampleBlockSize; left > 0;
             left -= kSampleBlockSize) {
            ReadJov1Jov3ExtRAMImage(QStringLiteral("samples"), block * kSampleBlockSize, kSampleBlockSize);
            if (ResultCode() != KV6Result::OK)
                return false;
            block = block + 1 < ringEnd / kSampleBlockSize ? block + 1 : kFirstSampleBlock;
        }
        std::vector<std::uint8_t> again;
        if (!ReadTripHeader(again) || !HeaderContinues(again, true, true))
            return false;
        if (HeaderWord(again, JovField::StartDelay) == std::uint32_t(to)) {
            for (const TJovField& field : {JovField::LoggerMode, JovField::StartDelay, JovField::LifetimeSamples,
                                           JovField::LastSample, JovField::StatusFlags, JovField::FirstTemperature,
                                           JovField::FirstHumidity}) {
                const std::size_t at = std::size_t(field.offset - kJovKernelFirstInternal);
                std::copy_n(now.begin() + std::ptrdiff_t(at), field.size, Internal().begin() + field.offset);
            }
            ClearSamples();
            const TKV6InterfaceResult decoded = DecodeJovSamples();
            if (decoded != KV6Result::OK)
                SetResultWithName(QStringLiteral("ReadLoggerSamples"), decoded);
            return decoded == KV6Result::OK;
        }
        now = std::move(again);
    }
    return false;
}

// ---- start, stop, re-use ------------------------------------------------------------------------

void TKV6Jov1Jov3LoggerInterface::SettleAfterCommand()
{
    if (settleDelay_)
        settleDelay_(kSettleAfterCommandMs);
    else
        LineClock().SleepMs(kSettleAfterCommandMs);
}

void TKV6Jov1Jov3LoggerInterface::SendStateCommand(TKV6Jov1Jov3Command command, const QString& name)
{
    SendJov1Jov3ConfirmedCommand(command);
    CountJov1Jov3Command();
    if (ResultCode() == KV6Result::OK) {
        SetResultOK(name);
        SettleAfterCommand();
    }
}

void TKV6Jov1Jov3LoggerInterface::StartLogger()
{
    ClearResult();
    const auto flags = FieldValue(JovField::StatusFlags);
    if (flags != 0) {
        JovDebugLine(
            QStringLiteral("Resetting logger status flags (%1)").arg(flags, 2, 16, QLatin1Char('0')));
        SetFieldValue(JovField::StatusFlags, 0);
        WriteField(JovField::StatusFlags);
        if (ResultCode() != KV6Result::OK)
            return;
    }
    SendStateCommand(JovCommand::Start, QStringLiteral("StartLogger"));
}

void TKV6Jov1Jov3LoggerInterface::StopLogger()
{
    ClearResult();
    SendStateCommand(JovCommand::Stop, QStringLiteral("StopLogger"));
}

void TKV6Jov1Jov3LoggerInterface::ReuseLogger()
{
    ClearResult();
    reuseEnd_ = {};
    const TDateTime period = GetSamplePeriod();
    const TDateTime delay = GetStartDelay();
    // The facade identified this logger just before the command.
    const std::uint32_t serialNumber = GetSerialNumber();
    for (int attempt = 1;; ++attempt) {
        SendJov1Jov3ProtectedCommand(QStringLiteral("ReuseLogger"), JovCommand::Reuse);
        CountJov1Jov3Command();
        if (ResultCode() != KV6Result::OK)
            return;
        SettleAfterCommand();
        // From here the logger may have forgotten its period and delay, until the writes below put them back.
        reuseEnd_.unset = QStringLiteral("sample period");
        if (!ReusedLoggerInReader(serialNumber))
            return;
        if (GetLoggerMode() == KV6LoggerMode::Ready)
            break;
        // Not taken: the facade's mode check tells. A logger drops a command whose last bytes come
        // after its own short pause, and a busy computer may answer the challenge that late: the
        // same logger, still in its mode, is asked again, with its counter read afresh and, last
        // before the command, who is in the reader. Until then it may yet have taken it.
        if (attempt == kReuseAttempts) {
            reuseEnd_.unset.clear();
            return;
        }
        JovDebugLine(QStringLiteral("**** Reuse not taken, retrying (%1) ****").arg(attempt));
        ReadJov1Jov3Key();
        if (ResultCode() != KV6Result::OK || !ReusedLoggerInReader(serialNumber))
            return;
        if (GetLoggerMode() == KV6LoggerMode::Ready)
            break;
    }
    readyReadAfterReuse_ = true;
    WriteReuseSettings(serialNumber, period, delay);
    readyReadAfterReuse_ = false;
}

// The logger forgets its trip, its period and its delay on re-use: until the programmed ones are
// back it would log at period 0.
void TKV6Jov1Jov3LoggerInterface::WriteReuseSettings(std::uint32_t serialNumber, TDateTime period, TDateTime delay)
{
    ClearResult();
    reuseEnd_ = {.foundAfter = 0, .unset = QStringLiteral("sample period"), .answered = false, .taken = reuseEnd_.taken};
    if (SetSamplePeriod(period) && !WriteAfterCommand(JovField::SamplePeriod, serialNumber, QStringLiteral("sample period")))
        return;
    if (SetStartDelayOK(delay) && WriteAfterCommand(JovField::StartDelay, serialNumber, QStringLiteral("start delay")))
        WriteAfterCommand(JovField::SavedStartDelay, serialNumber, QStringLiteral("start delay"));
    if (ResultCode() == KV6Result::OK) {
        reuseEnd_.unset.clear();
        SetResultOK(QStringLiteral("ReuseLogger"));
    }
}

// The delay a start counts is the word the logger holds while Ready; once logging that word is the
// write pointer and the trip is dated from the saved copy, which a re-use cut short leaves as the
// last trip's, or blank. Both are read from the logger, and the copy is put right before the start.
bool TKV6Jov1Jov3LoggerInterface::SavedStartDelayHeldOK(std::uint32_t serialNumber, std::uint32_t& found)
{
    ClearResult();
    found = serialNumber;
    ReadField(JovField::StartDelay);
    if (ResultCode() == KV6Result::OK)
        ReadField(JovField::SavedStartDelay);
    if (ResultCode() != KV6Result::OK)
        return false;
    // Read between two answers of its serial number, they are this logger's; and the start command
    // follows an answer of it.
    if (!SameLoggerForWrite(serialNumber, found)) {
        if (ResultCode() == KV6Result::OK)
            SetResultWithName(QStringLiteral("StartLogger"), kOtherLogger);
        SetFieldValue(JovField::SerialNumber, serialNumber);
        return false;
    }
    const auto held = static_cast<std::uint16_t>(FieldValue(JovField::StartDelay));
    if (DatedFromStartDelayUnits(held))
        return true;
    JovDebugLine(QStringLiteral("Saved start delay %1 put right to the %2 held")
                     .arg(FieldValue(JovField::SavedStartDelay), 4, 16, QLatin1Char('0'))
                     .arg(held));
    // The write's account of a re-use is not this one's.
    const TReuseEnd reuse = reuseEnd_;
    SetFieldValue(JovField::SavedStartDelay, held);
    const bool written =
        WriteAfterCommand(JovField::SavedStartDelay, serialNumber, QStringLiteral("start delay"));
    if (!written && reuseEnd_.foundAfter != 0)
        found = reuseEnd_.foundAfter;
    reuseEnd_ = reuse;
    return written;
}

// The re-use has no answer: whether the logger took it shows only in the logger in the reader now,
// and in its mode.
bool TKV6Jov1Jov3LoggerInterface::ReusedLoggerInReader(std::uint32_t serialNumber)
{
    std::uint32_t found = serialNumber;
    if (!SameLoggerForWrite(serialNumber, found)) {
        if (ResultCode() == KV6Result::OK) {
            reuseEnd_.foundAfter = found;
            SetResultWithText(QStringLiteral("ReuseLogger"), kOtherLogger,
                              QStringLiteral("Logger %1 was in the reader after the command")
                                  .arg(LoggerSerialNumberText(found)));
        }
        SetFieldValue(JovField::SerialNumber, serialNumber);
        return false;
    }
    ReadLoggerMode();
    return ResultCode() == KV6Result::OK;
}

bool TKV6Jov1Jov3LoggerInterface::SameLoggerForWrite(std::uint32_t serialNumber, std::uint32_t& found)
{
    ReadSerialNumber();
    if (ResultCode() != KV6Result::OK)
        return false;
    found = GetSerialNumber();
    if (found != serialNumber)
        return false;
    if (std::exchange(readyReadAfterReuse_, false))
        reuseEnd_.taken = true;
    return true;
}

bool TKV6Jov1Jov3LoggerInterface::WriteGuardOK(const QString& name)
{
    if (writeGuard_ == 0)
        return true;
    std::uint32_t found = writeGuard_;
    if (SameLoggerForWrite(writeGuard_, found)) {
        ++guardedWrites_;
        return true;
    }
    guardMet_ = found;
    if (ResultCode() == KV6Result::OK)
        SetResultWithText(name, kOtherLogger,
                          QStringLiteral("Logger %1 was in the reader in place of logger %2 and was left as it is")
                              .arg(LoggerSerialNumberText(found), LoggerSerialNumberText(writeGuard_)));
    SetFieldValue(JovField::SerialNumber, writeGuard_);
    return false;
}

// A write that completes a command: made only on the logger the command was for (asked before each
// attempt), read back, and made once more when the logger did not take it. An internal write has
// no answer, so a swapped or deaf logger shows only here. Failing, the logger is named with what it
// still needs (LastReuseEnd).
bool TKV6Jov1Jov3LoggerInterface::WriteAfterCommand(const TJovField& field, std::uint32_t serialNumber,
                                                    const QString& what)
{
    constexpr int kAttempts = 2;
    const auto span = FieldBytes(field);
    const std::vector<std::uint8_t> wanted(span.begin(), span.end());
    std::uint32_t found = serialNumber;
    // The last attempt read this logger holding another value than the one written.
    bool heldOther = false;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        ClearResult();
        heldOther = false;
        if (!SameLoggerForWrite(serialNumber, found))
            break;
        // What the logger holds already is not written again: a write the logger does not guard
        // lands on whatever logger is in the reader.
        ReadField(field);
        const bool held = ResultCode() == KV6Result::OK &&
                          std::equal(wanted.begin(), wanted.end(), FieldBytes(field).begin());
        std::copy(wanted.begin(), wanted.end(), FieldBytes(field).begin());
        if (ResultCode() != KV6Result::OK)
            continue;
        if (!held) {
            // The counter an internal write is guarded by, as this logger has it now: read between
            // two of its answers, so that the guard never passes on another logger.
            if (field.memory == TJovMemory::Internal) {
                ReadJov1Jov3Key();
                if (ResultCode() != KV6Result::OK)
                    continue;
                if (!SameLoggerForWrite(serialNumber, found))
                    break;
            }
            WriteField(field);
            if (ResultCode() == KV6Result::OK)
                ReadField(field);
        }
        const auto readBack = FieldBytes(field);
        const bool taken =
            ResultCode() == KV6Result::OK && std::equal(wanted.begin(), wanted.end(), readBack.begin());
        // The read back is this logger's only if it is still in the reader after it.
        if (taken && SameLoggerForWrite(serialNumber, found))
            return true;
        if (found != serialNumber)
            break;
        heldOther = !taken && ResultCode() == KV6Result::OK;
        JovDebugLine(QStringLiteral("%1 did not read back as written (attempt %2)").arg(what).arg(attempt));
    }
    std::copy(wanted.begin(), wanted.end(), FieldBytes(field).begin());
    reuseEnd_.unset = what;
    reuseEnd_.answered = heldOther;
    reuseEnd_.foundAfter = found != serialNumber ? found : 0;
    SetResultWithText(QStringLiteral("ReuseLogger"), kWriteAfterCommandFailed,
                      ResultCode() != KV6Result::OK ? kvw::ResultText(ResultCode())
                                                    : QStringLiteral("the %1 did not read back as written").arg(what));
    SetFieldValue(JovField::SerialNumber, serialNumber);
    return false;
}

// ---- pass phrases -------------------------------------------------------------------------------

bool TKV6Jov1Jov3LoggerInterface::SubmitPassPhrase(const QString& phrase)
{
    const QString name = QStringLiteral("SubmitPassPhrase");
    ReadJov1Jov3PasswordDigest();
    if (ResultCode() != KV6Result::OK)  // a digest not read is no refusal: its failure is kept
        return false;
    const std::uint32_t stored = GetPassPhraseDigest();
    if (PassPhraseIsBlank(phrase)) {
        if (stored != 0) {
            SetResultWithName(name, KV6Result::PassphraseMismatch);
            return false;
        }
        lastSubmittedPassPhrase_.clear();
        SetResultOK(name);
        return true;
    }
    if (!PassPhraseIsValid(phrase)) {
        SetResultWithName(name, 72);
        return false;
    }
    const QString sanitised = SanitisePassPhrase(phrase);
    std::int64_t number = -1;
    bool accepted = LegacyNumericPassPhrase(sanitised, number) && number >= 0 &&
                    number <= kLegacyPassPhraseLimit && static_cast<std::uint32_t>(number) == stored;
    if (!accepted) {
        // The digest of the phrase as given, not of its sanitised form.
        std::uint32_t digest = 0;
        accepted = PassPhraseDigest32(phrase, digest) && digest == stored;
    }
    if (!accepted) {
        SetResultWithName(name, KV6Result::PassphraseMismatch);
        return false;
    }
    lastSubmittedPassPhrase_ = sanitised;
    SetResultOK(name);
    return true;
}

void TKV6Jov1Jov3LoggerInterface::ChangePassPhrase(const QString& current, const QString& next)
{
    const QString name = QStringLiteral("ChangePassPhrase");
    ClearResult();
    ReadJov1Jov3PasswordDigest();
    if (ResultCode() != KV6Result::OK)
        return;
    if (GetPassPhraseDigest() != 0 && !SubmitPassPhrase(current))
        return;
    if (PassPhraseIsBlank(next)) {
        SetFieldValue(JovField::Digest, 0);
    } else if (ValidatePassPhrase(next) != QStringLiteral("OK")) {
        SetResultWithName(name, 72);
        return;
    } else {
        std::uint32_t digest = 0;
        if (!PassPhraseDigest32(next, digest)) {
            // Writing the old digest back would report a change that did not happen.
            SetResultWithName(name, KV6Result::InternalError);
            return;
        }
        SetJov1Jov3PassPhrase(next);
    }
    WriteJov1Jov3PasswordDigest();
}

// ---- recalibration expiry -----------------------------------------------------------------------

void TKV6Jov1Jov3LoggerInterface::CheckForRecalExpiryAdjustment()
{
    ClearResult();
    if (GetTotalTrips() == 0 && GetLoggerMode() == KV6LoggerMode::Ready) {
        JovDebugLine(QStringLiteral(
                         "CheckForRecalExpiryAdjustment: Logger not ready for adjustment (trips=%1, mode=%2)")
                         .arg(GetTotalTrips())
                         .arg(ModeName(GetLoggerMode())));
        return;
    }
    if (RecalExpiryNeedsAdjustment()) {
        DoRecalibrationAdjustment();
        return;
    }
    JovDebugLine(
        QStringLiteral(
            "CheckForRecalibrationAdjustmentOnSummaryRead: Logger cal. has already been adjusted to: %1")
            .arg(DateTimeToQDateTime(GetProgrammedRecalExpiryUTCDate()).toString(Qt::ISODate)));
}

void TKV6Jov1Jov3LoggerInterface::DoRecalibrationAdjustment()
{
    ClearResult();
    const TDateTime now = Now();
    const TDateTime manufactured = GetManufactureUTCDate();
    const int grace = GetGracePeriod();
    const int period = GetRecalExpiryPeriod();
    const TDateTime certificate = manufactured + grace + period;
    auto text = [](TDateTime t) {
        return DateTimeToQDateTime(t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    JovDebugLine(QStringLiteral("  Age: %1").arg(now - manufactured));
    // The logger's birth date is its manufacture date; the trace names it both ways.
    JovDebugLine(QStringLiteral("  DOB: %1").arg(text(manufactured)));
    JovDebugLine(QStringLiteral("  MFD: %1").arg(text(manufactured)));
    JovDebugLine(QStringLiteral("  REP: %1").arg(period));
    JovDebugLine(QStringLiteral("  GP:  %1").arg(grace));
    TDateTime next = 0;
    if (now >= manufactured + grace) {
        next = certificate;
        JovDebugLine(QStringLiteral("  New = REP+GP: %1").arg(text(next)));
    } else if (GetLoggerMode() == KV6LoggerMode::Ready) {
        next = now + period;
        JovDebugLine(QStringLiteral("  New: %1").arg(text(next)));
    } else {
        next = GetLDSDateStarted() + period;
        JovDebugLine(QStringLiteral("  New = AAS+REP: %1").arg(text(next)));
    }
    if (next > certificate) {
        JovDebugLine(
            QStringLiteral("DoRecalibrationAdjustment: New cal. date (%1) past certificate date (%2)")
                .arg(text(next), text(certificate)));
        next = certificate;
    }
    SetProgrammedRecalExpiryUTCDate(next);
    const std::uint32_t written = FieldValue(JovField::ProgrammedRecalExpiry);
    WriteProgrammedRecalExpiry();
    if (ResultCode() == KV6Result::OK)
        ReadProgrammedRecalExpiry();
    if (ResultCode() == KV6Result::OK && FieldValue(JovField::ProgrammedRecalExpiry) != written)
        SetResultWithName(QStringLiteral("DoRecalibrationAdjustment"), 158);
}

// ---- TSN, conversions ---------------------------------------------------------------------------

int TKV6Jov1Jov3LoggerInterface::RepairTSNInOwnerText()
{
    const int check = CheckTSNText(TSNFieldToText(FieldBytes(JovField::TSN).first<12>()));
    if (check < 1 || check > 4)
        return 0;
    // The owner, the bytes after it and the TSN field form one 40-character owner text.
    auto bytes = External().subspan(kOwnerTextOffset, kOwnerFieldLength);
    const QString before =
        FromWindows1252(QByteArray(reinterpret_cast<const char*>(bytes.data()), kOwnerFieldLength));
    QString owner = before;
    // Finding only the TSN field itself moves nothing.
    if (MoveTSNToEndOfOwnerText(owner) != 1 || owner == before)
        return 0;
    const QByteArray moved = ToWindows1252(owner);
    if (moved.size() != kOwnerFieldLength)
        return 0;
    std::copy_n(moved.constData(), kOwnerFieldLength, bytes.begin());
    return 1;
}

void TKV6Jov1Jov3LoggerInterface::RequestConversion(int kind)
{
    ClearResult();
    TKV6Jov1Jov3Command command = 0;
    if (kind == 1) {
        JovDebugLine(QStringLiteral("Start T conversion"));
        command = JovCommand::ConvertTemperature;
    } else if (kind == 2) {
        if (GetSensorConfiguration() != 1) {
            JovDebugLine(QStringLiteral("Logger not capable of humidity conversion"));
            SetResultWithName(QStringLiteral("RequestConversion"), KV6Result::FunctionNotSupportedByLogger);
            return;
        }
        JovDebugLine(QStringLiteral("Start H conversion"));
        command = JovCommand::ConvertHumidity;
    } else {
        SetResultOK(QStringLiteral("RequestConversion"));
        return;
    }
    SendJov1Jov3ConfirmedCommand(command);
    CountJov1Jov3Command();
    if (ResultCode() != KV6Result::OK)
        return; // nothing was started, so nothing is pending
    (kind == 1 ? temperatureConversionPending_ : humidityConversionPending_) = true;
    conversionRequestTime_ = Now();
    (kind == 1 ? temperatureResultTime_ : humidityResultTime_) = 0.0;
}

void TKV6Jov1Jov3LoggerInterface::ReadConversionStatus(int kind)
{
    const QString name = QStringLiteral("ReadConversionStatus (%1)").arg(kind);
    const std::uint8_t mode = GetLoggingMode();
    const bool available = (kind == 1 && (mode == 1 || mode == 3)) || (kind == 2 && (mode == 2 || mode == 3));
    if (!available) {
        SetResultWithName(name, KV6Result::ConversionUnavailable);
        return;
    }
    bool& pending = kind == 1 ? temperatureConversionPending_ : humidityConversionPending_;
    if (pending && Now() - conversionRequestTime_ < kConversionWindow) {
        SetResultWithName(name, KV6Result::ConversionInProgress);
        return;
    }
    pending = false;
    SetResultWithName(name, KV6Result::ConversionCompleted);
}

void TKV6Jov1Jov3LoggerInterface::ReadConversionResult(int kind)
{
    if (kind == 1)
        ReadJov1Jov3IntRAMImage(QStringLiteral("T conversion"), JovField::ConversionReference.offset, 4);
    else if (kind == 2)
        ReadField(JovField::ConversionCount);
    else {
        SetResultOK(QStringLiteral("ReadConversionResult"));
        return;
    }
    if (ResultCode() == KV6Result::OK)
        (kind == 1 ? temperatureResultTime_ : humidityResultTime_) = Now();
}

double TKV6Jov1Jov3LoggerInterface::GetConversionValue(int kind) const
{
    const auto measured = static_cast<std::uint16_t>(FieldValue(JovField::ConversionCount));
    if (kind == 1) {
        const auto reference = static_cast<std::uint16_t>(FieldValue(JovField::ConversionReference));
        const int count = std::clamp<int>(static_cast<std::int16_t>(measured - reference), -4999, 4999);
        const std::uint8_t sensor = GetTemperatureSensor(1);
        return sensor < kSensorTypeNone ? CorrectTemperature(JovCountToTemperature(sensor, count)) : 0.0;
    }
    if (kind == 2)
        return CorrectHumidity(JovSensorCountToValue(GetHumiditySensor(2), measured));
    return 0.0;
}

} // namespace kvw
