// Memory reads and writes, detection and the firmware version of the Jov link layer.
#include "loggercomms/jov/KV6LoggerInterfaceJov1Jov3.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6DelayRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"

#include <algorithm>
#include <exception>

namespace kvw {

namespace {

// Attempt limits count the first try as well: 3 means one try and at most two repeats.
constexpr int kIntRAMAttempts = 3;
constexpr int kExtRAMAttempts = 4;
constexpr int kVersionAttempts = 3;
constexpr int kDetectionAttempts = 3;
constexpr std::uint32_t kDetectionWaitMs = 300;
// Bounds when a new wake-up may still be sent, not how long a running attempt may take; the test
// comes after an attempt has ended.
constexpr std::int64_t kDetectionRetryWindowMs = 300;
constexpr std::uint32_t kAckPauseMs = 55;
constexpr std::uint8_t kAck = 0x55;
constexpr std::uint32_t kPaceOldFirmwareMs = 25;  // firmware 200..213 stores a byte more slowly
constexpr std::uint32_t kPaceMs = 15;
constexpr std::uint8_t kFirstWriteEnableVersion = 214;
// Versions above this one are also asked for a build number. It is one below
// kFirstWriteEnableVersion, so 214 is the first version that gets both the build query and the
// write enable command.
constexpr std::uint8_t kLastVersionWithoutBuild = 213;
constexpr TKV6InterfaceResult kAddressConfirmationError = 29;
constexpr TKV6InterfaceResult kVerifyError = 158;

// Low and High split an address for the link, which carries it low byte first: 0x1302 becomes
// 0x02, then 0x13. Higher bits are dropped without an error, so callers check ranges beforehand.
std::uint8_t Low(int value) { return std::uint8_t(value & 0xFF); }
std::uint8_t High(int value) { return std::uint8_t((value >> 8) & 0xFF); }
QString Hex4(int value) { return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')); }

QString BytesText(std::span<const std::uint8_t> bytes) { return BytesToHexText(bytes.data(), int(bytes.size())); }

QString SizeRangeText(int count, int last) {
    return QStringLiteral("Request size (%1) outside range %2..%3").arg(count).arg(1).arg(last);
}

}  // namespace

// ---- internal RAM -------------------------------------------------------------------------

void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3IntRAMBlock(const QString& name, int address, int count,
                                                          std::span<std::uint8_t> buffer) {
    // Reads one chunk as a single command. The answer is the data, then one byte echoing the end
    // address, then the CRC. A failure in any part repeats the whole exchange from the command
    // byte, because a half-read answer cannot be resumed. The range check comes first, so a bad
    // request sends nothing and leaves the buffer untouched.
    ClearResult();
    if (count < 1 || count > kMaxIntRAMChunk || address < 0 || address + count > kJovInternalRAMSize ||
        buffer.size() < std::size_t(count)) {
        SetResultWithText(name, KV6Result::ParameterError, SizeRangeText(count, std::min(kMaxIntRAMChunk, kJovInternalRAMSize - address)));
        return;
    }
    int attempt = 0;
    while (++attempt <= kIntRAMAttempts) {
        // Cleared per attempt, since the steps below are skipped while Failed() holds. Clearing at
        // the top rather than the bottom lets the last failure reach the caller once the attempts
        // are used up.
        ClearResult();
        SendJov1Jov3Command(JovCommand::ReadIntRAM);
        SendParameterPair(Low(address));
        SendParameterPair(Low(count));
        if (!Failed())
            ReadJov1Jov3ResponseBlockAndCRC(name, count, buffer);
        // Taken before the echo and CRC are read, so the time belongs to the data part of the
        // answer.
        const TDateTime began = answerBeganUTC_;
        std::array<std::uint8_t, 1> echo{};
        if (!Failed())
            ReadJov1Jov3ResponseBlock(name, 1, echo);
        // The echo is the low byte of the address just past the block: for address 16 and count 4
        // it must be 20. A mismatch means the logger worked from another address or count, even if
        // the data arrived without an error.
        if (!Failed() && echo[0] != Low(address + count))
            SetResultWithName(QStringLiteral("ReadJov1Jov3IntRAMBlock (%1)").arg(name), kAddressConfirmationError);
        if (!Failed())
            ReadJov1Jov3CRCAndCheck(name);
        if (!Failed()) {
            // Recorded after the CRC check has passed, so a failed attempt leaves no time entry
            // behind.
            intRAMAnswers_.push_back({address, count, began});
            break;
        }
        NoteRetry(attempt, kIntRAMAttempts, QStringLiteral("Read Int RAM"), name, JovStat::ReadRetries);
    }
    // When the loop runs out, the counter has gone one past the limit: three failures leave
    // attempt at 4, and min() brings it back to 3. A success on the second try records 2.
    RecordAttempts(JovStat::MostReadAttempts, std::min(attempt, kIntRAMAttempts));
    CountJov1Jov3Command();
}

// Splits a read of any valid length into chunks of at most kMaxIntRAMChunk. Each chunk has its own
// retries, and the first one that still fails ends the read, leaving the earlier chunks in the
// buffer and the error in the result.
void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3IntRAM(const QString& name, int address, int count,
                                                     std::span<std::uint8_t> buffer) {
    ClearResult();
    if (count < 1 || address < 0 || address + count > kJovInternalRAMSize || buffer.size() < std::size_t(count)) {
        SetResultWithText(name, KV6Result::ParameterError, SizeRangeText(count, kJovInternalRAMSize - address));
        return;
    }
    // The answer times describe the latest read through this method. Without the clear,
    // IntRAMAnswerBeganUTC could return a time from an earlier read, as it takes the first entry
    // that matches.
    intRAMAnswers_.clear();
    for (int done = 0; done < count && !Failed();) {
        const int chunk = std::min(count - done, kMaxIntRAMChunk);
        ReadJov1Jov3IntRAMBlock(name, address + done, chunk, buffer.subspan(std::size_t(done)));
        done += chunk;
    }
}

// Finds the chunk that covered the address and returns when its answer began. Ranges are
// half-open: an entry with address 16 and count 4 covers 16 to 19, while 20 belongs to the next
// chunk. An address that no recorded chunk covers gives nullopt, so callers must handle an empty
// result.
std::optional<TDateTime> TKV6Jov1Jov3LoggerInterface::IntRAMAnswerBeganUTC(int address) const {
    for (const TAnswerTime& a : intRAMAnswers_)
        if (address >= a.address && address < a.address + a.count)
            return a.beganUTC;
    return std::nullopt;
}

void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3IntRAMImage(const QString& name, int offset, int count) {
    // subspan needs a start inside the image, so the offset is clamped for the span alone. The
    // unclamped offset is still passed on, and the range check there refuses it: -5 yields a valid
    // span from 0, but the read ends with ParameterError.
    ReadJov1Jov3IntRAM(name, offset, count, std::span(Internal()).subspan(std::size_t(std::clamp(offset, 0, kJovInternalRAMSize))));
}

// Sends one byte with its address under a protected command. Success means that sending did not
// fail; the byte is not read back here, so a caller that needs proof must read the address itself.
void TKV6Jov1Jov3LoggerInterface::WriteJov1Jov3IntRAMByte(const QString& name, std::uint8_t value, int address) {
    ClearResult();
    if (address < 0 || address >= kJovInternalRAMSize) {
        SetResultWithText(name, KV6Result::ParameterError, SizeRangeText(1, 0));
        return;
    }
    int attempt = 0;
    while (++attempt <= kIntRAMAttempts) {
        ClearResult();
        // The guard is asked again before each attempt, and a refusal leaves the loop at once,
        // since repeating the command would not change the answer.
        if (!WriteGuardOK(name))
            break;
        SendJov1Jov3ProtectedCommand(name, JovCommand::WriteIntRAM);
        SendParameterPair(Low(address));
        SendParameterPair(value);
        if (!Failed())
            break;
        NoteRetry(attempt, kIntRAMAttempts, QStringLiteral("Write Int RAM"), name, JovStat::WriteRetries);
    }
    RecordAttempts(JovStat::MostWriteAttempts, std::min(attempt, kIntRAMAttempts));
    CountJov1Jov3Command();
}

// Writes byte by byte, each with its own retries. It stops at the first byte that fails, so the
// logger may then hold new values up to that point and old ones after it.
void TKV6Jov1Jov3LoggerInterface::WriteJov1Jov3IntRAMBlock(const QString& name, int address, int count,
                                                           std::span<const std::uint8_t> data) {
    ClearResult();
    if (count < 1 || address < 0 || address + count > kJovInternalRAMSize || data.size() < std::size_t(count)) {
        SetResultWithText(name, KV6Result::ParameterError, SizeRangeText(count, kJovInternalRAMSize - address));
        return;
    }
    for (int i = 0; i < count && !Failed(); ++i)
        WriteJov1Jov3IntRAMByte(name, data[std::size_t(i)], address + i);
}

void TKV6Jov1Jov3LoggerInterface::WriteJov1Jov3IntRAMImage(const QString& name, int offset, int count) {
    WriteJov1Jov3IntRAMBlock(name, offset, count, std::span<const std::uint8_t>(Internal()).subspan(std::size_t(std::clamp(offset, 0, kJovInternalRAMSize))));
}

// Leaves the two key bytes in the internal RAM image. It goes through ReadJov1Jov3IntRAM, so it
// also discards the answer times of the previous read.
void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3Key() { ReadJov1Jov3IntRAMImage(QStringLiteral("key"), kJovKeyOffset, 2); }

// ---- external memory ----------------------------------------------------------------------

// Address and count must both fit the external memory, not the count alone.
bool TKV6Jov1Jov3LoggerInterface::CheckExternalRange(const QString& name, int address, int count, std::size_t room) {
    // Shared by the external reads and writes; room is the size of the caller's buffer or data.
    // The count is tested alone first, so the later comparisons work with a positive value no
    // larger than the memory.
    if (count < 1 || count > kJovExternalMemorySize) {
        SetResultWithText(name, KV6Result::ParameterError, SizeRangeText(count, kJovExternalMemorySize));
        return false;
    }
    if (address < 0 || address + count > kJovExternalMemorySize || room < std::size_t(count)) {
        SetResultWithText(name, KV6Result::ParameterError,
                          SizeRangeText(count, std::max(0, std::min(kJovExternalMemorySize - address, int(std::min<std::size_t>(room, kJovExternalMemorySize))))));
        return false;
    }
    return true;
}

// Makes one attempt at one chunk. It neither clears the result nor repeats;
// ReadJov1Jov3ExtRAMBlock does both around it.
void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3ExtRAMChunk(const QString& name, int address, int count,
                                                          std::span<std::uint8_t> buffer) {
    SendJov1Jov3Command(JovCommand::ReadExtRAM);
    SendParameterPair(Low(address));
    SendParameterPair(High(address));
    SendParameterPair(Low(count));
    if (!Failed())
        ReadJov1Jov3ResponseBlockAndCRC(name, count, buffer);
    std::array<std::uint8_t, 2> echo{};
    if (!Failed())
        ReadJov1Jov3ResponseBlock(name, 2, echo);
    // The echo is the 16-bit address after the chunk, low byte first: a read of 4 bytes at 0x12FE
    // must return 02 13, which is 0x1302. The mask makes a chunk that ends exactly at 0x10000
    // expect 0.
    if (!Failed() && (echo[0] | (echo[1] << 8)) != ((address + count) & 0xFFFF))
        SetResultWithName(QStringLiteral("ReadJov1Jov3ExtRAMBlock (%1)").arg(name), kAddressConfirmationError);
    if (!Failed())
        ReadJov1Jov3CRCAndCheck(name);
}

void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3ExtRAMBlock(const QString& name, int address, int count,
                                                          std::span<std::uint8_t> buffer) {
    ClearResult();
    if (!CheckExternalRange(name, address, count, buffer.size()))
        return;
    // Chunks that are not reached after a failure then read as zero instead of showing what the
    // buffer held before. Bytes beyond count are left alone.
    std::fill(buffer.begin(), buffer.begin() + count, std::uint8_t(0));
    for (int done = 0; done < count && !Failed();) {
        const int chunk = std::min(count - done, kMaxExtReadChunk);
        int attempt = 0;
        // The attempts are counted per chunk, so a long read on a poor line does not start over
        // from its first chunk.
        while (++attempt <= kExtRAMAttempts) {
            ClearResult();
            ReadJov1Jov3ExtRAMChunk(name, address + done, chunk, buffer.subspan(std::size_t(done)));
            if (!Failed())
                break;
            NoteRetry(attempt, kExtRAMAttempts, QStringLiteral("Read Ext RAM"), QString(), JovStat::ReadRetries);
        }
        // Still runs when the chunk has failed, so the statistics include it; the loop condition
        // then ends the read.
        RecordAttempts(JovStat::MostReadAttempts, std::min(attempt, kExtRAMAttempts));
        CountJov1Jov3Command();
        done += chunk;
    }
}

void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3ExtRAMImage(const QString& name, int offset, int count) {
    ReadJov1Jov3ExtRAMBlock(name, offset, count, std::span(External()).subspan(std::size_t(std::clamp(offset, 0, kJovExternalMemorySize))));
}

// Does nothing below version 214. The decision rests on the stored version byte, so
// ReadJov1Jov3FirmwareVersion has to run before an external write. A failed send stays in the
// result for the caller to test.
void TKV6Jov1Jov3LoggerInterface::SetJov1Jov3WriteEnable() {
    if (VersionByte() < kFirstWriteEnableVersion)
        return;
    SendJov1Jov3Command(JovCommand::SetWriteEnable);
    CountJov1Jov3Command();
}

// A pace that has been set takes precedence over the version, even if it is zero. Otherwise
// versions 200 and 213 get 25 ms, while 199 and 214 get 15 ms.
std::uint32_t TKV6Jov1Jov3LoggerInterface::ExternalWritePaceMs() const {
    if (writePaceMs_)
        return *writePaceMs_;
    return VersionByte() >= 200 && VersionByte() <= 213 ? kPaceOldFirmwareMs : kPaceMs;
}

// Makes one attempt at one chunk: guard, write enable where the version needs it, header, then
// data. The enable goes out before each attempt, so a repeated chunk is enabled afresh. The length
// sent is data.size(), so the caller must pass exactly the chunk and not the rest of its data.
void TKV6Jov1Jov3LoggerInterface::WriteJov1Jov3ExtRAMChunk(int address, std::span<const std::uint8_t> data,
                                                           std::uint32_t paceMs) {
    if (!WriteGuardOK(QStringLiteral("Write Ext RAM")))
        return;
    SetJov1Jov3WriteEnable();
    lastByteReceivedMs_ = NowMs();
    if (!Failed())
        SendJov1Jov3Command(JovCommand::WriteExtRAM);
    SendParameterPair(Low(address));
    SendParameterPair(High(address));
    SendParameterPair(Low(int(data.size())));
    if (Failed())
        return;
    // The header needs its own pause before the first data byte; the delay in the loop comes after
    // a byte, not before it.
    LineClock().SleepMs(paceMs);
    for (std::uint8_t b : data) {
        SendJov1Jov3ByteAndDelay(b, paceMs);
        if (Failed())
            return;
    }
}

// Writes in chunks without reading back, so an OK result says that the bytes were sent, not that
// they were stored. WriteVerifiedRun adds that check. A repeat sends the whole chunk to the same
// address again, which overwrites whatever part of it had arrived.
void TKV6Jov1Jov3LoggerInterface::WriteJov1Jov3ExtRAMBlockEx(const QString& name, int address, int count,
                                                             std::span<const std::uint8_t> data) {
    ClearResult();
    if (!CheckExternalRange(name, address, count, data.size()))
        return;
    const std::uint32_t pace = ExternalWritePaceMs();
    for (int done = 0; done < count && !Failed();) {
        const int chunk = std::min(count - done, kMaxExtWriteChunk);
        int attempt = 0;
        while (++attempt <= kExtRAMAttempts) {
            ClearResult();
            WriteJov1Jov3ExtRAMChunk(address + done, data.subspan(std::size_t(done), std::size_t(chunk)), pace);
            if (!Failed())
                break;
            NoteRetry(attempt, kExtRAMAttempts, QStringLiteral("Write Ext RAM"), QString(), JovStat::WriteRetries);
        }
        // Gives the last byte of the chunk its time before another command follows, be it the next
        // chunk or the read back.
        if (!Failed())
            LineClock().SleepMs(pace);
        RecordAttempts(JovStat::MostWriteAttempts, std::min(attempt, kExtRAMAttempts));
        CountJov1Jov3Command();
        done += chunk;
    }
}

// Sends just the stretches where data differs from current, which must be at least as long as
// data. With data 1 2 3 4 and current 1 9 9 4, one run of two bytes goes to address + 1. A single
// equal byte between two differences makes two runs. A run that fails ends the loop, so later
// differences stay unwritten.
void TKV6Jov1Jov3LoggerInterface::WriteVerifiedRuns(const QString& name, int address, std::span<const std::uint8_t> data,
                                                    std::span<const std::uint8_t> current) {
    const int count = int(data.size());
    for (int i = 0; i < count && !Failed();) {
        if (data[std::size_t(i)] == current[std::size_t(i)]) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < count && data[std::size_t(i)] != current[std::size_t(i)])
            ++i;
        const auto run = data.subspan(std::size_t(start), std::size_t(i - start));
        const int runAddress = address + start;
        if (DebugSwitch(JovDebug::Commands)) {
            if (run.size() == 1)
                JovDebugLine(QStringLiteral("%1 (%2): Writing fragment %3 (%4) from position %5 to address %6")
                                 .arg(QStringLiteral("WriteJov1Jov3ExtRAMBlock"), name, BytesText(run)).arg(run.size()).arg(start).arg(Hex4(runAddress)));
            else
                JovDebugLine(QStringLiteral("%1 (%2): Writing fragment %3 (%4) from position %5-%6 to address %7 - %8")
                                 .arg(QStringLiteral("WriteJov1Jov3ExtRAMBlock"), name, BytesText(run)).arg(run.size()).arg(start).arg(i - 1)
                                 .arg(Hex4(runAddress), Hex4(runAddress + int(run.size()) - 1)));
        }
        WriteVerifiedRun(name, runAddress, run);
    }
}

// The logger acknowledges no write: one it dropped (a command cut short by a pause of the computer
// longer than the logger waits between bytes, or a byte it did not hear) shows only in the read
// back, and is written again as a failed send is.
void TKV6Jov1Jov3LoggerInterface::WriteVerifiedRun(const QString& name, int address, std::span<const std::uint8_t> run) {
    // The read back needs its own buffer of the same length as the run, as std::equal below takes
    // its length from the run alone.
    std::vector<std::uint8_t> readBack(run.size());
    for (int attempt = 1; attempt <= kExtRAMAttempts; ++attempt) {
        WriteJov1Jov3ExtRAMBlockEx(name, address, int(run.size()), run);
        if (!Failed())
            ReadJov1Jov3ExtRAMBlock(name, address, int(run.size()), readBack);
        // A failed transfer returns at once, because the block methods have already used up their
        // own attempts. The attempts of this loop are spent on mismatches, where both transfers
        // succeeded but the bytes differ.
        if (Failed() || std::equal(run.begin(), run.end(), readBack.begin()))
            return;
        SetResultWithText(name, kVerifyError, QStringLiteral("External memory verify error [%1]: W %2 R %3")
                                                  .arg(Hex4(address), BytesText(run), BytesText(readBack)));
        NoteRetry(attempt, kExtRAMAttempts, QStringLiteral("Verify Ext RAM"), name, JovStat::WriteRetries);
        // After the last attempt the verify error has to stay, otherwise the caller would take the
        // mismatch for a success.
        if (attempt < kExtRAMAttempts)
            ClearResult();
    }
}

// Reads the present contents first and hands them to WriteVerifiedRuns, so unchanged bytes are not
// written again. If that first read fails, nothing is written.
void TKV6Jov1Jov3LoggerInterface::WriteJov1Jov3ExtRAMBlock(const QString& name, int address, int count,
                                                           std::span<const std::uint8_t> data) {
    // An exception must never leave a half-done write looking successful.
    try {
        ClearResult();
        if (!CheckExternalRange(name, address, count, data.size()))
            return;
        std::vector<std::uint8_t> current(static_cast<std::size_t>(count));
        ReadJov1Jov3ExtRAMBlock(name, address, count, current);
        if (!Failed())
            WriteVerifiedRuns(name, address, data.first(std::size_t(count)), current);
    } catch (const std::exception& error) {
        const QString message = QString::fromLocal8Bit(error.what());
        RecordException(QStringLiteral("WriteJov1Jov3ExtRAMBlock"), message);
        // An error already in the result is closer to the cause, so the exception does not replace
        // it.
        if (!Failed())
            SetResultWithText(name, KV6Result::Exception, message);
    } catch (...) {
        RecordException(QStringLiteral("WriteJov1Jov3ExtRAMBlock"), QStringLiteral("unknown exception"));
        if (!Failed())
            SetResultWithText(name, KV6Result::Exception, QStringLiteral("WriteJov1Jov3ExtRAMBlock"));
    }
}

void TKV6Jov1Jov3LoggerInterface::WriteJov1Jov3ExtRAMImage(const QString& name, int offset, int count) {
    const std::size_t from = std::size_t(std::clamp(offset, 0, kJovExternalMemorySize));
    WriteJov1Jov3ExtRAMBlock(name, offset, count, std::span<const std::uint8_t>(External()).subspan(from));
}

// ---- detection and version ----------------------------------------------------------------

TKV6LoggerClass TKV6Jov1Jov3LoggerInterface::CheckForJov3orJov3aLoggerClass(int baudIndex) {
    // Sends a wake-up at the given rate, up to three times, and expects the acknowledge byte 0x55.
    // That byte is the same for both families, so the class follows from the rate: 2400 means
    // Jov1Jov3, any other index Jov3a. Without a match the last failure stays in the result.
    ClearResult();
    if (DebugSwitch(JovDebug::Retries))
        JovDebugLine(QStringLiteral("Setting baudrate to %1").arg(BaudRateName(baudIndex)));
    if (Port())
        Port()->SetSerialBaudrateDefaultLines(baudIndex);
    TKV6LoggerClass found = KV6LoggerClass::NotIdentified;
    for (int attempt = 1; attempt <= kDetectionAttempts; ++attempt) {
        ClearResult();
        SendJov1Jov3Command(JovCommand::Wakeup);
        std::uint8_t answer = 0;
        if (!Failed())
            ReadJov1Jov3ResponseBlockByte(QStringLiteral("CheckForJov3orJov3aLoggerClass"), answer, true, kDetectionWaitMs);
        // Silence keeps its NoResponse code, so the caller can tell it from a device that answered
        // with something else, which ends as InvalidResponse.
        if (ResultCode() == KV6Result::NoResponse) {
            found = KV6LoggerClass::NotIdentified;
        } else if (!Failed() && answer == kAck) {
            LineClock().SleepMs(kAckPauseMs);
            found = baudIndex == kBaudIndex2400 ? KV6LoggerClass::Jov1Jov3 : KV6LoggerClass::Jov3a;
            SetResultOK(found == KV6LoggerClass::Jov1Jov3 ? QStringLiteral("Jov3 ACK") : QStringLiteral("Jov3a ACK"));
        } else if (!Failed()) {
            LineClock().SleepMs(kAckPauseMs);
            found = KV6LoggerClass::NotIdentified;
            SetResultWithName(QStringLiteral("CheckForJov3orJov3aLoggerClass"), KV6Result::InvalidResponse);
        }
        CountJov1Jov3Command();
        if (found != KV6LoggerClass::NotIdentified)
            break;
    }
    return found;
}

// Repeats the wake-up until an acknowledge arrives or the retry window has passed, polling the
// port itself so that it can tell silence from foreign bytes. NoLogger means that nothing was
// heard, NotIdentified that something answered without a valid acknowledge.
TKV6LoggerClass TKV6Jov1Jov3LoggerInterface::CheckForJov3orJov3aLoggerClassEx(bool baud19200) {
    ClearResult();
    const QString family = baud19200 ? QStringLiteral("Jov3a") : QStringLiteral("Jov3");
    const TKV6LoggerClass ackClass = baud19200 ? KV6LoggerClass::Jov3a : KV6LoggerClass::Jov1Jov3;
    if (Port())
        Port()->SetSerialBaudrateDefaultLines(baud19200 ? kBaudIndex19200 : kBaudIndex2400);
    TKV6LoggerClass found = KV6LoggerClass::NotIdentified;
    const std::int64_t start = NowMs();
    // Kept outside the loop, so foreign bytes add up over repeated wake-ups: one after the first
    // and one after the second make two, and the second ends its attempt as InvalidResponse.
    int foreignBytes = 0;
    bool anyByte = false;
    for (;;) {
        ClearResult();
        SendJov1Jov3Command(JovCommand::Wakeup);
        const std::int64_t sent = NowMs();
        std::int64_t lastByte = sent;
        while (!Failed()) {
            // The clock before the look: a byte that came while this thread was held up is no time-out.
            const std::int64_t now = NowMs();
            if (Port()->ByteWaiting()) {
                std::uint8_t value = 0;
                if (RequireLinkByte(value) != KV6Result::OK) {
                    SetResultWithName(QStringLiteral("CheckForJov3orJov3aLoggerClassEx"), KV6Result::ErrorReadingFromDevice);
                    break;
                }
                anyByte = true;
                lastByte = NowMs();
                LineClock().SleepMs(kAckPauseMs);
                if (value == kAck) {
                    found = ackClass;
                    SetResultOK(QStringLiteral("CheckForJov3orJov3aLoggerClassEx: %1 ACK received").arg(family));
                    break;
                }
                if (++foreignBytes >= 2) {  // one stray byte is tolerated
                    found = KV6LoggerClass::NotIdentified;
                    SetResultWithName(QStringLiteral("CheckForJov3orJov3aLoggerClassEx"), KV6Result::InvalidResponse);
                    break;
                }
            } else if (!anyByte && now - sent >= firstByteTimeoutMs_) {
                found = KV6LoggerClass::NoLogger;
                SetResultWithName(QStringLiteral("CheckForJov3orJov3aLoggerClassEx"), KV6Result::NoResponse);
                JovDebugLine(QStringLiteral("CheckForJov3orJov3aLoggerClassEx: No %1 response after %2 mS").arg(family).arg(NowMs() - sent));
            } else if (anyByte && now - lastByte >= nextByteTimeoutMs_) {
                found = KV6LoggerClass::NotIdentified;
                SetResultWithName(QStringLiteral("CheckForJov3orJov3aLoggerClassEx"), KV6Result::PartResponse);
                JovDebugLine(QStringLiteral("CheckForJov3orJov3aLoggerClassEx: No additional %1 response after %2 mS").arg(family).arg(NowMs() - lastByte));
            } else {
                // Sleeps until a byte arrives or the time-out falls due, not in blind 1 ms steps:
                // the answer is taken the moment it comes.
                const std::int64_t due = anyByte ? lastByte + nextByteTimeoutMs_ : sent + firstByteTimeoutMs_;
                // The lower bound of 1 matters when the due time has just passed: a negative
                // difference cast to unsigned would become a very long wait. The upper bound makes
                // the loop look at the clock and the port again regularly.
                Port()->WaitForCharacters(
                    std::uint32_t(std::clamp<std::int64_t>(due - NowMs(), 1, kReceiveWaitSliceMs)));
            }
        }
        if (found == KV6LoggerClass::Jov1Jov3 || found == KV6LoggerClass::Jov3a)
            break;
        // Tested after an attempt, so at least one always runs in full. An attempt that ends 120
        // ms after the start is followed by another; one that ends at 310 ms is the last.
        if (NowMs() - start >= kDetectionRetryWindowMs) {
            JovDebugLine(QStringLiteral("Received no valid Jov3/3a response after %1 mS. Returning with result of \"%2\"")
                             .arg(NowMs() - start).arg(LoggerClassName(found)));
            break;
        }
    }
    CountJov1Jov3Command();
    return found;
}

// Reads the version and, above 213, the build as one unit: a failed build query repeats the
// version read too. The stored version decides the write enable and the pace of external writes.
// It changes only after a good CRC, so a failed read leaves the earlier value in place.
void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3FirmwareVersion() {
    ClearResult();
    int attempt = 0;
    while (++attempt <= kVersionAttempts) {
        ClearResult();
        std::array<std::uint8_t, 1> version{};
        SendJov1Jov3Command(JovCommand::ReadVersion);
        if (!Failed())
            ReadJov1Jov3ResponseBlockAndCRC(QStringLiteral("version"), 1, version);
        if (!Failed())
            ReadJov1Jov3CRCAndCheck(QStringLiteral("version"));
        if (!Failed())
            SetVersionByte(version[0]);
        // Reset before the query, so a build number from an earlier read cannot remain beside a
        // version that reports none.
        SetBuildByte(0);
        if (!Failed() && VersionByte() > kLastVersionWithoutBuild) {
            std::uint8_t build = 0;
            SendJov1Jov3Command(JovCommand::ReadFirmwareBuild);
            if (!Failed())
                ReadJov1Jov3OptionalResponseByteAndCRC(QStringLiteral("build"), build);
            if (!Failed())
                SetBuildByte(build);
            else if (ResultCode() == KV6Result::NoResponse)
                SetResultOK(QStringLiteral("Read version (no build)"));
        }
        if (!Failed())
            break;
        NoteRetry(attempt, kVersionAttempts, QStringLiteral("Read version"), QString(), JovStat::ReadRetries);
    }
    CountJov1Jov3Command();
}

}  // namespace kvw
