/*
 * Moves blocks of logger memory over the serial link in chunks, and wakes the logger to obtain the
 * status packet that identifies it. Block reads and writes split a request into chunk-sized
 * exchanges and stop at the first failure, which callers find through Failed(). Wake-up sends two
 * raw bytes, the reply lands in statusResponse_, and ParseOrvoStatusResponse checks it before
 * copying it into the kept status fields. The class checks run that same path and turn the outcome
 * into a logger class. Block reads also note when each answer began, so that AnswerBeganUTC can
 * later give a time for an address.
 */
#include "loggercomms/orvo/KV6OrvoPacketLayer.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/HiResTimers.h"
#include "foundation/bitmasks.h"

#include <algorithm>

namespace kvw {

namespace {

// The values that bytes 0 and 1 of a status response must hold for ParseOrvoStatusResponse to
// accept it.
constexpr std::uint8_t kOrvoMajor = 4;
constexpr std::uint8_t kOrvoVariant = 6;
// The length of a status response before its channel part, which adds four bytes per channel.
constexpr int kStatusMinimum = kOrvoStatusHeaderSize;
// Passed to HexDump for trace text; the data sent to the logger does not depend on it.
constexpr int kTraceDumpLimit = 100;

// Builds the seven-byte read request: count in two bytes, area, then address in four, with the low
// byte first in both numbers. A count of 256 is sent as 00 01.
std::array<std::uint8_t, 7> ReadPayload(int count, std::uint8_t area, std::uint32_t address) {
    return {std::uint8_t(count & 0xFF), std::uint8_t(count >> 8), area,
            std::uint8_t(address),      std::uint8_t(address >> 8), std::uint8_t(address >> 16),
            std::uint8_t(address >> 24)};
}

QString ByteCountText(int count) {
    return count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(count);
}

// Keeps the low 16 bits, so address 12345h appears as 2345 in trace text.
QString Hex4(unsigned value) { return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')); }

}  // namespace

// ---- memory -------------------------------------------------------------------------------------

bool TKV6OrvoPacketLayer::NeedsPageStartSplit(std::uint32_t address) const {
    // Applies to firmware up to and including kPageStartFixedFirmware. Pages are 256 bytes, so
    // 200h needs the split and 201h does not. Address 0 is exempt, which also keeps the split's at
    // - 1 from wrapping below zero.
    return FirmwareVersionValue() <= kPageStartFixedFirmware && address != 0 && (address & 0xFF) == 0;
}

// Performs one retried exchange. The destination must have room for count bytes, and it is left
// untouched when the exchange fails.
void TKV6OrvoPacketLayer::ReadOrvoMemoryChunk(const QString& caller, std::uint8_t command, std::uint8_t area,
                                              std::uint32_t address, int count,
                                              std::span<std::uint8_t> destination) {
    TOrvoResponsePacket response;
    const auto payload = ReadPayload(count, area, address);
    SendOrvoCommandPacketAndGetExpectedResponseRetried(caller, command, count, payload, response);
    if (!Failed()) {
        std::copy_n(response.Data.begin(), count, destination.begin());
        // Recorded after success, so each entry describes bytes that really arrived.
        blockAnswers_.push_back({area, address, count, answerBeganUTC_});
    }
    // Counts the operation whether or not it succeeded.
    CountOperation(command);
}

// Finds the first recorded answer whose area matches and whose range holds the address; the end of
// a range is exclusive. An entry for address 100h and count 16 covers 100h to 10Fh. Addresses that
// no recorded answer covers give nullopt.
std::optional<TDateTime> TKV6OrvoPacketLayer::AnswerBeganUTC(std::uint8_t area, std::uint32_t address) const {
    // Order matters because a page-start split re-reads the byte before the page. That byte may
    // lie in two entries, and the earlier one belongs to the read whose data was kept.
    for (const TAnswerTime& a : blockAnswers_)
        if (a.area == area && address >= a.address && address < a.address + std::uint32_t(a.count))
            return a.beganUTC;
    return std::nullopt;
}

void TKV6OrvoPacketLayer::ReadOrvoMemoryBlock(const QString& caller, std::uint8_t area, std::uint32_t address,
                                              int count, std::span<std::uint8_t> destination) {
    ClearResult();
    // Answer times from an earlier block must not be found for addresses in this one.
    blockAnswers_.clear();
    // A count of zero or less sends nothing and leaves a cleared result. After a failure, chunks
    // already copied stay in the destination.
    for (int done = 0; done < count && !Failed();) {
        const int chunk = std::min(kReadChunk, count - done);
        const std::uint32_t at = address + std::uint32_t(done);
        auto target = destination.subspan(std::size_t(done), std::size_t(chunk));
        // Just the first address of a chunk is tested, since a page start in the middle of a read
        // needs no split. For at = 200h and chunk = 16, two bytes are read from 1FFh and the
        // second is kept, then 15 bytes are read from 201h.
        if (NeedsPageStartSplit(at)) {
            // The firmware cannot begin a read on a page start: take the byte with its neighbour.
            std::array<std::uint8_t, 2> pair{};
            ReadOrvoMemoryChunk(caller, OrvoCommand::ReadMemory, area, at - 1, 2, pair);
            if (!Failed())
                target[0] = pair[1];
            // A one-byte chunk is already complete here, so this avoids a read of zero bytes.
            if (!Failed() && chunk > 1)
                ReadOrvoMemoryChunk(caller, OrvoCommand::ReadMemory, area, at + 1, chunk - 1, target.subspan(1));
        } else {
            ReadOrvoMemoryChunk(caller, OrvoCommand::ReadMemory, area, at, chunk, target);
        }
        done += chunk;
    }
}

// Sends the whole range as one command, with neither chunks nor a page-start split, because either
// would divide the read. A count above kOrvoMaxData is refused before anything is sent.
void TKV6OrvoPacketLayer::ReadOrvoMemoryBlockIndivisible(const QString& caller, std::uint8_t area,
                                                         std::uint32_t address, int count,
                                                         std::span<std::uint8_t> destination) {
    ClearResult();
    if (count > kOrvoMaxData) {
        // A response cannot carry more; the logger would only fail the exchange.
        SetOrvoExtendedResult(KV6Result::ParameterError,
                              QStringLiteral("Indivisible read of %1 bytes exceeds maximum (%2)").arg(count).arg(kOrvoMaxData));
        return;
    }
    ReadOrvoMemoryChunk(caller, OrvoCommand::ReadMemoryIndivisible, area, address, count, destination);
}

// Sends the source in pieces of kWriteChunk bytes, with a shorter last piece if needed. The source
// must hold at least count bytes. A failure ends the loop, and chunks written before it are not
// undone.
void TKV6OrvoPacketLayer::WriteOrvoMemoryBlock(const QString& caller, std::uint8_t area, std::uint32_t address,
                                               int count, std::span<const std::uint8_t> source) {
    ClearResult();
    int chunkNumber = 0;
    for (int done = 0; done < count && !Failed(); done += kWriteChunk) {
        ++chunkNumber;
        const int chunk = std::min(kWriteChunk, count - done);
        const std::uint32_t at = address + std::uint32_t(done);
        const auto data = source.subspan(std::size_t(done), std::size_t(chunk));
        // The chunk length has a single byte here, so kWriteChunk must not exceed 255. The address
        // follows with its low byte first.
        const std::array<std::uint8_t, 6> prefix{std::uint8_t(chunk),    area,
                                                 std::uint8_t(at),       std::uint8_t(at >> 8),
                                                 std::uint8_t(at >> 16), std::uint8_t(at >> 24)};
        const QString dataText = HexDump(data.data(), chunk, kTraceDumpLimit);
        Trace(OrvoDebug::Commands, TOrvoLineKind::Plain, caller,
              QStringLiteral("(%1) Write %2 to %3 address %4: %5")
                  .arg(caller, ByteCountText(chunk), OrvoAreaName(area), Hex4(at), dataText));
        TOrvoResponsePacket response;
        SendOrvoSecuredCommandPacketAndGetResponseRetried(caller, OrvoCommand::WriteMemory, prefix, data, response);
        CountOperation(OrvoCommand::WriteMemory);
        // Ranges in this text are inclusive, hence the - 1: address 100h with count 40 shows as
        // 0100-0127. The chunk number tells how far the write got.
        if (Failed())
            Trace(OrvoDebug::Commands, TOrvoLineKind::Error, caller,
                  QStringLiteral("(%1) Write %2 to %3 (Chunk %4 of address range %5-%6 (%7-%8), data: %9.  Write "
                                 "failed: %10")
                      .arg(caller, ByteCountText(chunk), OrvoAreaName(area))
                      .arg(chunkNumber)
                      .arg(Hex4(address), Hex4(address + std::uint32_t(count) - 1), Hex4(at),
                           Hex4(at + std::uint32_t(chunk) - 1), dataText, GetResultText()));
    }
}

// ---- wake-up and status -------------------------------------------------------------------------

void TKV6OrvoPacketLayer::SendWakeupBytes(const QString& callerText) {
    ClearResult();
    if (!Port() || !Port()->IsOpen()) {
        SetOrvoResult(KV6Result::InterfaceNotOpen);
        return;
    }
    // Leftover input would otherwise be taken for the start of the status response.
    Port()->FlushIncomingBuffer(callerText);
    Trace(OrvoDebug::Characters, TOrvoLineKind::Plain, QStringLiteral("Wakeup"), QStringLiteral("  Send 00"));
    Port()->SendByte(0x00);
    // If the first byte could not be sent, the wait and the second byte are skipped, and LastOK
    // still reports the failure below.
    if (Port()->LastOK) {
        Port()->BusyWait55ms();
        Trace(OrvoDebug::Characters, TOrvoLineKind::Plain, QStringLiteral("Wakeup"), QStringLiteral("  Send 55h"));
        Port()->SendByte(0x55);
    }
    if (!Port()->LastOK)
        SetOrvoExtendedResult(KV6Result::ErrorSendingToDevice, QStringLiteral("Exception in SendRawCharacter routine"));
    // Set even when sending failed, but not when the port was closed.
    currentCommand_ = OrvoCommand::Wakeup;
}

// Makes one attempt. If the wake-up bytes cannot be sent, statusResponse_ is not refreshed, so
// check Failed() before using it.
void TKV6OrvoPacketLayer::WakeupOrvoLoggerAndGetStatusResponseNoRetries(const QString& caller) {
    SendWakeupBytes(QStringLiteral("%1/WakeupOrvoLoggerAndGetStatusResponseNoRetries (Null, Wakeup)").arg(caller));
    if (!Failed())
        GetOrvoResponsePacket(kStatusExpectedLength, statusResponse_);
}

// Despite its name, this sends the wake-up bytes rather than a command packet. It differs from the
// plain variant in reading the answer through GetOrvoResponsePacketEx.
void TKV6OrvoPacketLayer::SendOrvoCommandPacketNoRetriesEx(const QString& caller) {
    SendWakeupBytes(QStringLiteral("%1/SendOrvoCommandPacketNoRetriesEx (Null, Wakeup)").arg(caller));
    if (!Failed())
        GetOrvoResponsePacketEx(kStatusExpectedLength, statusResponse_);
}

// Each attempt clears the result first, so after the last one the caller sees that attempt's
// error.
void TKV6OrvoPacketLayer::WakeupOrvoLoggerAndGetStatusResponseRetried(const QString& caller) {
    for (int attempt = 1; attempt <= kWakeupAttempts; ++attempt) {
        WakeupOrvoLoggerAndGetStatusResponseNoRetries(caller);
        if (!Failed())
            return;
    }
}

// Retries cover the exchange alone; a status that arrives but fails parsing is not requested
// again.
void TKV6OrvoPacketLayer::WakeupOrvoLoggerAndParseStatus(const QString& caller) {
    WakeupOrvoLoggerAndGetStatusResponseRetried(caller);
    if (!Failed())
        ParseOrvoStatusResponse(statusResponse_);
}

// Validates the whole packet before storing any of it, so a rejected response leaves the
// previously kept status unchanged. The checks run from general to specific: enough bytes to
// identify the logger, its major version and variant, then the length.
void TKV6OrvoPacketLayer::ParseOrvoStatusResponse(const TOrvoResponsePacket& response) {
    ClearResult();
    const int length = response.DataLength;
    if (length < 4) {
        SetOrvoExtendedResult(OrvoResult::BadStatusLength,
                              QStringLiteral("Length of status response packet (%1) less than 4 bytes").arg(length));
        return;
    }
    if (response.Data[0] != kOrvoMajor) {
        // Another family's answer: keeping nothing and reporting success would let operations run
        // on a stale or empty status (and write the configuration at the wrong address).
        SetOrvoExtendedResult(OrvoResult::WrongVariant,
                              QStringLiteral("Checking for Orvo (major version %1), but major version was %2")
                                  .arg(kOrvoMajor)
                                  .arg(response.Data[0]));
        return;
    }
    if (response.Data[1] != kOrvoVariant) {
        SetOrvoExtendedResult(OrvoResult::WrongVariant,
                              QStringLiteral("Checking for Orvo (variant %1), but variant was %2")
                                  .arg(kOrvoVariant)
                                  .arg(response.Data[1]));
        return;
    }
    if (length < kStatusMinimum) {
        SetOrvoExtendedResult(OrvoResult::BadStatusLength,
                              QStringLiteral("Length of status response packet (%1) too small (should be at least %2)")
                                  .arg(length)
                                  .arg(kStatusMinimum));
        return;
    }
    // Each set bit in byte 20 stands for one channel with four bytes of data. A mask of 03h
    // requires the header plus 8 bytes, and a mask of 0 still requires 4. The length must match
    // exactly, so a longer packet is rejected too.
    const int channels = std::max(1, BitCount8(response.Data[20]));
    if (length != kStatusMinimum + 4 * channels) {
        SetOrvoExtendedResult(OrvoResult::BadStatusLength,
                              QStringLiteral("Length of status response packet (%1) too small (should be %2 for %3 "
                                             "enabled channels)")
                                  .arg(length)
                                  .arg(kStatusMinimum + 4 * channels)
                                  .arg(channels));
        return;
    }
    std::copy_n(response.Data.begin(), kOrvoStatusHeaderSize, StatusHeader().begin());
    // Clears entries beyond the reported channels, which would otherwise keep values from an
    // earlier status.
    ChannelBytes.fill(0);
    std::copy_n(response.Data.begin() + kStatusMinimum, 4 * channels, ChannelBytes.begin());
    // Assembled with the low byte first from bytes 8 to 11.
    keyState_ = std::uint32_t(response.Data[8]) | (std::uint32_t(response.Data[9]) << 8) |
                (std::uint32_t(response.Data[10]) << 16) | (std::uint32_t(response.Data[11]) << 24);
    // Mirrors the two status flag bytes into the RAM part of Block, at their address relative to
    // kOrvoRAMFirst, so the image agrees with this status.
    Block[std::size_t(kOrvoBlockRAM + kOrvoStatusFlagsRAM - kOrvoRAMFirst)] = response.Data[18];
    Block[std::size_t(kOrvoBlockRAM + kOrvoStatusFlagsRAM - kOrvoRAMFirst + 1)] = response.Data[19];
    statusKept_ = true;
}

// Tries up to kClassCheckAttempts times at 19200 baud and returns on the first status that parses.
// Both a failed exchange and a rejected status lead to another attempt. When none succeeds, the
// result describes the last one.
TKV6LoggerClass TKV6OrvoPacketLayer::CheckForOrvoLoggerClass() {
    ClearResult();
    if (!Port() || !Port()->IsOpen()) {
        SetOrvoResult(KV6Result::InterfaceNotOpen);
        return KV6LoggerClass::NotIdentified;
    }
    Port()->SetSerialBaudrateDefaultLines(kBaudIndex19200);
    for (int attempt = 1; attempt <= kClassCheckAttempts; ++attempt) {
        Port()->FlushIncomingBuffer(QStringLiteral("CheckForOrvoLoggerClass (Attempt %1)").arg(attempt));
        WakeupOrvoLoggerAndGetStatusResponseNoRetries(QStringLiteral("CheckForOrvoLoggerClass"));
        if (Failed()) {
            // An attempt that brought no data is reported as NoResponse whatever error was raised;
            // the original text is kept and the timeout is counted.
            if (statusResponse_.DataLength == 0 && Result() != KV6Result::NoResponse) {
                StoreOrvoResult(KV6Result::NoResponse, ResultTextValue());
                AddCommandStat(commandStats_, OrvoCommand::Wakeup, CommandStat::NoResponseTimeouts);
            }
            continue;
        }
        ParseOrvoStatusResponse(statusResponse_);
        if (!Failed())
            return KV6LoggerClass::Orvo;
    }
    return KV6LoggerClass::NotIdentified;
}

// Makes a single attempt and, unlike CheckForOrvoLoggerClass, tells silence (NoLogger) from an
// answer that is faulty or from another kind of logger (NotIdentified).
TKV6LoggerClass TKV6OrvoPacketLayer::CheckForOrvoLoggerClassEx() {
    ClearResult();
    if (!Port() || !Port()->IsOpen()) {
        SetOrvoResult(KV6Result::InterfaceNotOpen);
        return KV6LoggerClass::NotIdentified;
    }
    Port()->SetSerialBaudrateDefaultLines(kBaudIndex19200);
    Port()->FlushIncomingBuffer(QStringLiteral("CheckForOrvoLoggerClassEx"));
    SendOrvoCommandPacketNoRetriesEx(QStringLiteral("CheckForOrvoLoggerClassEx"));
    if (Result() == KV6Result::NoResponse)
        return KV6LoggerClass::NoLogger;
    if (Failed())
        return KV6LoggerClass::NotIdentified;
    ParseOrvoStatusResponse(statusResponse_);
    return Failed() ? KV6LoggerClass::NotIdentified : KV6LoggerClass::Orvo;
}

}  // namespace kvw
