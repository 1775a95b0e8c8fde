/*
 * Carries commands to a Pavo logger over the serial port and checks what comes back.
 * SendPavoCommandPacket writes a framed command, ReceivePavoResponsePacket collects the answer,
 * and PavoTransaction joins the two and repeats an exchange whose answer was damaged. Memory reads
 * and secured writes are cut into chunks, each of them one transaction. Secured commands carry a
 * key that moves on with each command and starts from the logger's status, so CheckPavoStatus must
 * have accepted a status first. The methods report through one shared result, which callers test
 * with Failed() before they use any data.
 */
#include "loggercomms/pavo/KV6LoggerInterfacePavoEngine.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KV6DelayRoutines.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggercomms/orvo/KV6OrvoPacketLayer.h"
#include "loggercomms/link/KV6PacketFraming.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace kvw {

namespace {

// Room for the largest data block plus the result byte in front of it and the two CRC bytes behind
// it.
constexpr int kReceiveBufferSize = kPavoMaxData + 3;

// Only the low 16 bits are shown, so a 32-bit key state such as 1234ABCDh appears in the trace as
// ABCD.
QString Hex4(unsigned value) { return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper(); }

// An answer cut off (its end byte lost or turned into another on a noisy line) is damaged as one
// whose CRC fails is, and its tail has been drained: asked again. Silence (22) is not.
bool Retried(TKV6InterfaceResult code) {
    return code == 2 || code == KV6Result::PartResponse || code == 25 || code == 31 || code == 32;
}

}  // namespace

// The position in this list is the command code: it names the command in traces and picks its row
// in the statistics. Names must stay in code order, and a new command needs an entry here before
// it is sent, or the lookup would run past the end.
const std::vector<QString>& PavoCommandNames() {
    static const std::vector<QString> names{
        QStringLiteral("ACK and Echo"),     QStringLiteral("Read Status"),   QStringLiteral("Read Memory"),
        QStringLiteral("Write Memory"),     QStringLiteral("Start Conversion"), QStringLiteral("Start Logging"),
        QStringLiteral("Stop Logging"),     QStringLiteral("Reuse Logger"),  QStringLiteral("Submit Passphrase"),
        QStringLiteral("Suspend Task"),     QStringLiteral("Resume Task"),   QStringLiteral("Wakeup"),
        QStringLiteral("Invalid Command")};
    return names;
}

// Only the random byte source is filled in, borrowed from the Orvo family. The other two services
// start empty, and the logger delay can be supplied later through SetSettleDelay.
TPavoLinkServices DefaultPavoLinkServices() { return {{}, DefaultOrvoLinkServices().randomByte, {}}; }

TKV6PavoLoggerEngine::TKV6PavoLoggerEngine(TPavoLinkServices services)
    : services_(std::move(services)), commandStats_(MakeCommandStatsArray(PavoCommandNames())) {
    ResetResult();
}

void TKV6PavoLoggerEngine::SetSettleDelay(std::function<void(std::uint16_t)> delay) {
    services_.loggerDelay = std::move(delay);
}

// Adds one success or failure for a whole operation, judged by the result as it stands now. It
// must be called after the last packet and before anything clears the result.
void TKV6PavoLoggerEngine::CountOperation(std::uint8_t command) {
    AddCommandStat(commandStats_, command, Failed() ? CommandStat::Failures : CommandStat::Successes);
}

// ---- packets ------------------------------------------------------------------------------------

bool TKV6PavoLoggerEngine::SendPavoCommandPacket(std::uint8_t command, std::span<const std::uint8_t> payload) {
    // Set before any check can fail, because receiving an answer uses it to choose the statistics
    // row and the name given to the drain.
    currentCommand_ = command;
    ClearResult();
    // Tested ahead of the port, so an oversized payload is reported as such even with the port
    // closed. PavoTransaction relies on that code to tell this case from a failed send.
    if (payload.size() > std::size_t(kOrvoMaxPayload)) {
        SetPavoResult(KV6Result::PacketTooBig, QStringLiteral("Payload size of command packet (%1) exceeds maximum (%2)")
                                                   .arg(payload.size())
                                                   .arg(kOrvoMaxPayload));
        return false;
    }
    if (!Port() || !Port()->IsOpen()) {
        SetPavoResult(KV6Result::InterfaceNotOpen);
        return false;
    }
    // Drops bytes left by an earlier exchange, which would otherwise be read as the start of this
    // command's answer.
    Port()->FlushIncomingBuffer(QStringLiteral("SendPavoCommandPacket (%1)").arg(PavoCommandNames()[command]));
    Port()->SendBytes(BuildCommandPacket(command, payload));
    if (!Port()->LastOK) {
        SetPavoResult(KV6Result::ErrorSendingToDevice, QStringLiteral("Exception in SendRawCharacter routine"));
        return false;
    }
    commandStats_[command].Counter(CommandStat::PacketsSent) += 1;
    return true;
}

void TKV6PavoLoggerEngine::ReceivePavoResponsePacket(int expectedLength, TPavoResponsePacket& response, bool probe) {
    ReadResponsePacket(expectedLength, response, probe);
    // Transaction, wake-up and class check alike: the next exchange must not begin on this one's tail.
    if (Port() && Port()->IsOpen())
        DropRestOfCutAnswer(*Port(), PavoCommandNames()[currentCommand_], Result(), kCharacterTimeoutMs,
                            kInitialTimeoutMs);
}

// Takes one byte per pass until the unescaper reports the end byte or a time-out or read error
// returns early. The response is reset first, so after an early return it holds no data from the
// exchange before. With probe set, the texts and statistics differ but the reading is the same.
void TKV6PavoLoggerEngine::ReadResponsePacket(int expectedLength, TPavoResponsePacket& response, bool probe) {
    ClearResult();
    response = {};
    if (!Port() || !Port()->IsOpen()) {
        SetPavoResult(KV6Result::InterfaceNotOpen);
        return;
    }
    const int row = currentCommand_;
    const std::int64_t start = NowMs();
    // The time the expected bytes need at the current line speed plus a fixed allowance, so long
    // answers get more time than short ones.
    const std::int64_t packetLimit = std::llround(Port()->CharacterTimeMs(expectedLength)) + kPacketAllowanceMs;
    std::int64_t lastByte = start;
    int received = 0;
    // The bytes are gathered in a member, not a local, because StatusAnswerDamaged looks at how a
    // cut answer began after this method has returned.
    std::vector<std::uint8_t>& stored = answerBytes_;
    stored.clear();
    TPacketUnescaper unescaper;
    for (;;) {
        // The clock before the look: a byte that came while this thread was held up is no time-out.
        // The packet's whole time still holds, so a line that never stops sending ends.
        const std::int64_t now = NowMs();
        const bool byteWaiting = Port()->ByteWaiting();
        // Applies only until the first byte arrives. Its result counts as silence, which
        // PavoTransaction does not retry.
        if (received == 0 && !byteWaiting && now > start + kInitialTimeoutMs) {
            SetPavoResult(KV6Result::NoResponse,
                          (probe ? QStringLiteral("No response from logger.  Initial character timeout (%1mS) exceeded after %2 mS")
                                 : QStringLiteral("No response from logger.  Initial response timeout (%1 mS) exceeded after %2 mS"))
                              .arg(kInitialTimeoutMs)
                              .arg(now - start));
            AddCommandStat(commandStats_, row, CommandStat::NoResponseTimeouts);
            return;
        }
        // From the first byte on, the limit is the gap since the last one. A byte already waiting
        // overrides it, so a late pass of this loop does not cut off a good answer.
        if (received > 0 && !byteWaiting && now > lastByte + kCharacterTimeoutMs) {
            SetPavoResult(KV6Result::PartResponse,
                          (probe ? QStringLiteral("No subsequent response from logger. Character timeout (%1mS) exceeded after %2 mS")
                                 : QStringLiteral("No subsequent response from logger. Character timeout (%1 mS) exceeded after %2 mS"))
                              .arg(kCharacterTimeoutMs)
                              .arg(now - lastByte));
            AddCommandStat(commandStats_, row, CommandStat::CharacterTimeouts);
            return;
        }
        // Measured from the start of the wait and not from the first byte, so the time the logger
        // took to begin answering uses up part of this limit.
        if (received > 0 && now > start + packetLimit) {
            SetPavoResult(KV6Result::PartResponse,
                          QStringLiteral("%1 bytes received - channel packet timeout (%2mS) exceeded after %3mS")
                              .arg(stored.size())
                              .arg(packetLimit)
                              .arg(now - start));
            AddCommandStat(commandStats_, row, CommandStat::CharacterTimeouts);
            return;
        }
        if (!byteWaiting && !Port()->WaitForCharacters(kReceiveWaitSliceMs))
            continue;  // time-outs are checked on each pass
        if (received == 0) {
            answerBeganUTC_ = UTCNow();
            // Must be read before the count goes up below; afterwards the row would no longer be
            // at zero and the first delay could not be told from later ones.
            const bool firstOfRow = commandStats_[std::size_t(row)].Counter(CommandStat::Responses) == 0;
            if (probe)
                AddCommandStat(commandStats_, row, CommandStat::Responses);
            else
                commandStats_[std::size_t(row)].Counter(CommandStat::Responses) += 1;
            // A probe answered within the same clock reading has a delay of 0 and is left out of
            // the delay figures, while ordinary commands record it.
            if (!probe || now > start)
                RecordCommandDelay(commandStats_, row, std::uint32_t(now - start), firstOfRow);
        }
        const std::uint8_t value = Port()->ReadByte();
        if (!Port()->LastOK) {
            SetPavoResult(KV6Result::ErrorReadingFromDevice, QStringLiteral("Exception EReadError in ReadRawCharacter routine"));
            return;
        }
        // Counts raw bytes, framing and escapes included. The time-outs thus change from silence
        // to gap even if nothing has been stored yet.
        ++received;
        lastByte = now;
        std::uint8_t byte = 0;
        const TPacketUnescaper::TStep step = unescaper.Take(value, byte);
        // Bytes beyond the buffer size are dropped, but reading goes on to the end byte so that an
        // overlong answer does not stay on the line.
        if (step == TPacketUnescaper::TStep::Store && stored.size() < std::size_t(kReceiveBufferSize))
            stored.push_back(byte);
        if (step == TPacketUnescaper::TStep::End)
            break;
    }
    // Splits the unescaped bytes into result, data and received CRC, and returns the CRC worked
    // out over them for the comparison below.
    const std::uint16_t calculated = SplitResponsePacket(std::span(stored), response);
    // With traceRedacted_ set the data is written as two asterisks; result, length and CRC still
    // appear.
    PavoLine(QStringLiteral("Response (%1): (%2) %3, %4")
                 .arg(ResultCodeShortText(response.Result))
                 .arg(response.DataLength)
                 .arg(traceRedacted_ ? QStringLiteral("**") : HexDump(response.Data.data(), response.DataLength, 25),
                      Hex4(response.ReceivedCRC)));
    // Fewer than 3 bytes cannot hold a result and a CRC. The CRC is judged before the result byte,
    // since a damaged packet could carry any result code.
    if (stored.size() < 3 || calculated != response.ReceivedCRC) {
        SetPavoResult(KV6Result::BadCRCInResponse, QStringLiteral("Incoming CRC (%1) does not match calculated CRC (%2)")
                                                       .arg(Hex4(response.ReceivedCRC), Hex4(calculated)));
        if (probe)
            AddCommandStat(commandStats_, row, CommandStat::CRCMismatches);
    } else if (response.Result > KV6Result::Last) {
        SetPavoResult(KV6Result::InvalidResponse, QStringLiteral("Invalid return code in response (%1)").arg(response.Result));
    } else if (response.Result != 0) {
        // The logger's own error code becomes the result, so a code listed in Retried leads to
        // another attempt just as a damaged answer does.
        SetPavoResult(response.Result, QStringLiteral("Response error: %1").arg(ResultText(response.Result)));
        if (probe && response.Result == KV6Result::AccessDenied)
            AddCommandStat(commandStats_, row, CommandStat::AccessDenied);
    } else {
        lastGoodResponseUTC_ = UTCNow();
    }
}

// Runs one exchange up to the allowed number of times and leaves the result of the last attempt.
// The same payload goes out on each attempt, so a secured command is repeated with the same key
// and random byte.
void TKV6PavoLoggerEngine::PavoTransaction(std::uint8_t command, std::span<const std::uint8_t> payload,
                                           int expectedLength, TPavoResponsePacket& response, int allowed) {
    int attempts = 0;
    for (;;) {
        ++attempts;
        if (SendPavoCommandPacket(command, payload)) {
            LineClock().SleepMs(2);
            ReceivePavoResponsePacket(expectedLength, response);
            CheckAnswerLength(expectedLength, response);
        } else if (Result() != KV6Result::PacketTooBig) {
            // An oversized payload keeps its own result; other failures to send, a closed port
            // among them, are reported under this one code.
            SetPavoResult(OrvoResult::SendCommandError, QStringLiteral("Send command error"));
        }
        // With 3 allowed, a damaged first or second answer leads round again and the third is
        // final. Success, silence and results not listed in Retried leave at once.
        if (!Retried(Result()) || attempts >= allowed)
            break;
        PavoLine(QStringLiteral("Error response (%1). Attempt %2 of %3").arg(ResultText(Result())).arg(attempts + 1).arg(allowed));
        if (command == PavoCommand::ReadMemory)
            AddCommandStat(commandStats_, command, CommandStat::PlainRetries);
        if (command == PavoCommand::WriteMemory)
            AddCommandStat(commandStats_, command, CommandStat::SecuredRetries);
    }
    if (command == PavoCommand::ReadMemory || command == PavoCommand::WriteMemory) {
        const int counter = command == PavoCommand::ReadMemory ? CommandStat::MostPlainAttempts : CommandStat::MostSecuredAttempts;
        auto& cell = commandStats_[command].Counter(counter);
        // Keeps the highest number of attempts seen: after transactions that took 1, 3 and 2
        // attempts the cell holds 3.
        cell = std::max(cell, std::uint32_t(attempts));
    }
    AddCommandStat(commandStats_, command, CommandStat::PacketsSent);
}

// Whole and checked but of another length: most likely the late answer of an exchange that gave
// up on it, this command's own following it, which the next attempt's flush drops. Checked within
// the attempt, so that the family's retry after result 31 asks again.
void TKV6PavoLoggerEngine::CheckAnswerLength(int expectedLength, const TPavoResponsePacket& response) {
    // A failure already recorded stands, because the length of a rejected answer says nothing
    // about the command.
    if (!Failed() && response.DataLength != expectedLength)
        SetPavoResult(OrvoResult::WrongDataLength,
                      QStringLiteral("Response packet data length (%1) does not match expected length (%2)")
                          .arg(response.DataLength)
                          .arg(expectedLength));
}

// Builds the payload as prefix, random byte, four masked key bytes and then data. The caller's
// prefix must therefore hold what the logger expects ahead of the key.
void TKV6PavoLoggerEngine::PavoSecureCommand(std::uint8_t command, std::span<const std::uint8_t> prefix,
                                             std::span<const std::uint8_t> data, TPavoResponsePacket& response) {
    const std::uint32_t old = keyState_;
    // The key moves on once per command, before sending, and is not put back if the command fails.
    // Accepting a new status sets it again from the logger's bytes.
    keyState_ = OrvoNextKeyState(keyState_);
    const std::uint8_t r = services_.randomByte();
    std::vector<std::uint8_t> payload(prefix.begin(), prefix.end());
    payload.push_back(r);
    // Key bytes go out lowest first, each XORed with the random byte: r = 5Ah and key 11223344h
    // give 1E, 69, 78, 4B.
    for (int k = 0; k < 4; ++k)
        payload.push_back(std::uint8_t(r ^ (keyState_ >> (8 * k))));
    payload.insert(payload.end(), data.begin(), data.end());
    PavoLine(QStringLiteral("(Secure command) %1 -> %2, %3").arg(Hex4(old), Hex4(keyState_)).arg(r, 2, 16, QLatin1Char('0')));
    // The expected length of 0 means a secured command's answer may carry no data; one that does
    // fails the length check.
    PavoTransaction(command, payload, 0, response);
}

void TKV6PavoLoggerEngine::PavoReadMemory(std::uint8_t area, std::uint32_t address, int count,
                                          std::span<std::uint8_t> destination) {
    ClearResult();
    // Stops at the first failed chunk. With a chunk size of 100 and a count of 250 the reads would
    // be 100, 100 and 50 bytes at offsets 0, 100 and 200.
    for (int done = 0; done < count && !Failed(); done += kReadChunk) {
        const int chunk = std::min(kReadChunk, count - done);
        const std::uint32_t at = address + std::uint32_t(done);
        // Count in two bytes, area in one, address in four, all lowest byte first: address 1234h
        // is sent as 34, 12, 00, 00.
        const std::array<std::uint8_t, 7> payload{std::uint8_t(chunk), std::uint8_t(chunk >> 8), area,
                                                  std::uint8_t(at),    std::uint8_t(at >> 8),    std::uint8_t(at >> 16),
                                                  std::uint8_t(at >> 24)};
        PavoLine(QStringLiteral("Read %1 from %2 [%3]").arg(chunk).arg(OrvoAreaName(area), Hex4(at)));
        TPavoResponsePacket response;
        PavoTransaction(PavoCommand::ReadMemory, payload, chunk, response);
        // Copied only after a checked answer of exactly this length. The destination needs room
        // for count bytes, and after a failure it still holds the chunks read before it.
        if (!Failed())
            std::copy_n(response.Data.begin(), chunk, destination.begin() + done);
    }
    // One success or failure is counted for the whole read, however many chunks it took.
    CountOperation(PavoCommand::ReadMemory);
}

// The source must hold at least count bytes. A failure stops the loop but leaves the earlier
// chunks written, so the logger's memory may then be a mix of old and new.
void TKV6PavoLoggerEngine::PavoWriteMemory(std::uint8_t area, std::uint32_t address, int count,
                                           std::span<const std::uint8_t> source) {
    ClearResult();
    for (int done = 0; done < count && !Failed(); done += kWriteChunk) {
        const int chunk = std::min(kWriteChunk, count - done);
        const std::uint32_t at = address + std::uint32_t(done);
        // Unlike a read, a write gives its count in a single byte, so kWriteChunk has to stay
        // below 256.
        const std::array<std::uint8_t, 6> prefix{std::uint8_t(chunk), area, std::uint8_t(at), std::uint8_t(at >> 8),
                                                 std::uint8_t(at >> 16), std::uint8_t(at >> 24)};
        const auto data = source.subspan(std::size_t(done), std::size_t(chunk));
        PavoLine(QStringLiteral("Write to %1: %2").arg(OrvoAreaName(area), HexDump(data.data(), chunk, 25)));
        TPavoResponsePacket response;
        // Each chunk is a secured command of its own and moves the key on by one step.
        PavoSecureCommand(PavoCommand::WriteMemory, prefix, data, response);
    }
}

// ---- wake-up, status, detection -----------------------------------------------------------------

void TKV6PavoLoggerEngine::SendWakeup() {
    // Uses the port unchecked, so callers must have made sure that it is open. The logger's answer
    // to this sequence is its status packet.
    Port()->SendByte(0x00);
    Port()->BusyWait55ms();
    Port()->SendByte(0x55);
}

// Read and dropped until the line has been quiet for the character time-out: what is still on its
// way from an earlier step (another family's probe, or the tail of a cut answer held up past the
// drain that followed it) is not taken for the answer to this step's wake-up.
void TKV6PavoLoggerEngine::DrainLine(const QString& caller) {
    Port()->FlushIncomingBuffer(caller);
    Port()->DiscardUntilQuiet(caller, kCharacterTimeoutMs, kInitialTimeoutMs);
}

// A status answer the line damaged, asked for again as the commands ask again: a CRC mismatch, the
// logger's "Bad CRC in command", or an answer cut off that had begun as a Pavo's status. Silence and
// another family's answer, whole or cut, are answers to take as they are.
bool TKV6PavoLoggerEngine::StatusAnswerDamaged() const {
    const std::array<std::uint8_t, 3> statusHead{0x00, kPavoMajor, kPavoVariant};
    switch (Result()) {
    case KV6Result::BadCRCInResponse:
    case OrvoResult::BadCRCInCommand:
        return true;
    case KV6Result::PartResponse: {
        const std::size_t head = std::min(answerBytes_.size(), statusHead.size());
        // The bytes received are compared with as much of the expected start as they cover: a lone
        // 00 counts as a Pavo's beginning. The head > 0 test is needed because an empty range
        // would compare equal.
        return head > 0 && std::equal(answerBytes_.begin(), answerBytes_.begin() + std::ptrdiff_t(head),
                                      statusHead.begin());
    }
    default:
        return false;
    }
}

void TKV6PavoLoggerEngine::CheckPavoStatus(const TPavoResponsePacket& response) {
    const int length = response.DataLength;
    // Ensures that the version bytes read next were really received.
    if (length < 4) {
        SetPavoResult(OrvoResult::BadStatusLength,
                      QStringLiteral("Length of status response packet (%1) less than 4 bytes").arg(length));
        return;
    }
    if (response.Data[0] != kPavoMajor) {
        // Another family's status: refused rather than kept silently as success.
        SetPavoResult(OrvoResult::WrongVariant, QStringLiteral("Checking for Pavo (major version %1), but major version was %2")
                                                    .arg(kPavoMajor)
                                                    .arg(response.Data[0]));
        return;
    }
    if (response.Data[1] != kPavoVariant) {
        SetPavoResult(OrvoResult::WrongVariant, QStringLiteral("Checking for Pavo (variant %1), but variant was %2")
                                                    .arg(kPavoVariant)
                                                    .arg(response.Data[1]));
        return;
    }
    // The exact length is tested after the family, so a status of another family and another
    // length is reported as the wrong variant and not as an invalid response.
    if (length != kPavoStatusSize) {
        SetPavoResult(KV6Result::InvalidResponse, QStringLiteral("Length of status response packet (%1) incorrect (should be %2)")
                                                      .arg(length)
                                                      .arg(kPavoStatusSize));
        return;
    }
    // Reached only when each check has passed, so a refused status leaves the previous copy and
    // key state as they were.
    std::copy_n(response.Data.begin(), kPavoStatusSize, Status().begin());
    // Status bytes 8 to 11 hold the key, lowest byte first: 44, 33, 22, 11 give 11223344h. This
    // brings the key in step with the logger before the next secured command.
    keyState_ = std::uint32_t(response.Data[8]) | (std::uint32_t(response.Data[9]) << 8) |
                (std::uint32_t(response.Data[10]) << 16) | (std::uint32_t(response.Data[11]) << 24);
}

// Makes a single attempt without retries. The status copy changes only if the answer is whole and
// passes CheckPavoStatus.
void TKV6PavoLoggerEngine::ReadPavoLoggerStatus() {
    ClearResult();
    if (!Port() || !Port()->IsOpen()) {
        SetPavoResult(KV6Result::InterfaceNotOpen);
        return;
    }
    Port()->FlushIncomingBuffer(QStringLiteral("ReadPavoLoggerStatus"));
    SendWakeup();
    currentCommand_ = PavoCommand::Wakeup;
    ReceivePavoResponsePacket(kStatusExpectedLength, statusResponse_);
    if (Failed()) {
        // A failure that brought no data is reported as silence whatever its cause, so a caller
        // sees one code for it.
        if (statusResponse_.DataLength == 0 && Result() != KV6Result::NoResponse)
            SetPavoResult(KV6Result::NoResponse, QStringLiteral("No response"));
        return;
    }
    CheckPavoStatus(statusResponse_);
}

// Tries again after any failure, silence and a refused status included, and stops at the first
// accepted one. If all attempts fail, the result of the last one stands; this variant does not
// tell a missing logger from an unknown one.
TKV6LoggerClass TKV6PavoLoggerEngine::CheckForPavoLoggerClass() {
    ClearResult();
    if (!Port() || !Port()->IsOpen()) {
        SetPavoResult(KV6Result::InterfaceNotOpen);
        return KV6LoggerClass::NotIdentified;
    }
    Port()->SetSerialBaudrateDefaultLines(kBaudIndex19200);
    for (int attempt = 1; attempt <= kClassCheckAttempts; ++attempt) {
        DrainLine(QStringLiteral("CheckForPavoLoggerClass (Attempt %1)").arg(attempt));
        SendWakeup();
        currentCommand_ = PavoCommand::Wakeup;
        ReceivePavoResponsePacket(kStatusExpectedLength, statusResponse_);
        if (Failed())
            continue;
        CheckPavoStatus(statusResponse_);
        if (!Failed())
            return KV6LoggerClass::Pavo;
    }
    return KV6LoggerClass::NotIdentified;
}

// Tells three cases apart: NoLogger for silence, NotIdentified for an answer that is not a usable
// Pavo status, and Pavo. Only a damaged answer is asked for again, so silence costs a single
// attempt.
TKV6LoggerClass TKV6PavoLoggerEngine::CheckForPavoLoggerClassEx() {
    ClearResult();
    if (!Port() || !Port()->IsOpen()) {
        SetPavoResult(KV6Result::InterfaceNotOpen);
        return KV6LoggerClass::NotIdentified;
    }
    Port()->SetSerialBaudrateDefaultLines(kBaudIndex19200);
    for (int attempt = 1;; ++attempt) {
        DrainLine(QStringLiteral("CheckForPavoLoggerClassEx (Attempt %1)").arg(attempt));
        SendWakeup();
        currentCommand_ = PavoCommand::Wakeup;
        ReceivePavoResponsePacket(kStatusExpectedLength, statusResponse_, true);
        if (!StatusAnswerDamaged() || attempt >= kAttempts)
            break;
        PavoLine(QStringLiteral("Error response (%1). Attempt %2 of %3").arg(ResultText(Result())).arg(attempt + 1).arg(kAttempts));
        AddCommandStat(commandStats_, PavoCommand::Wakeup, CommandStat::PlainRetries);
    }
    // Silence is also a failure, so it must be tested before the general check or it would come
    // out as NotIdentified.
    if (Result() == KV6Result::NoResponse)
        return KV6LoggerClass::NoLogger;
    if (Failed())
        return KV6LoggerClass::NotIdentified;
    // Checked after the loop, so a whole status from another family is refused at once and does
    // not use up further attempts.
    CheckPavoStatus(statusResponse_);
    return Failed() ? KV6LoggerClass::NotIdentified : KV6LoggerClass::Pavo;
}

}  // namespace kvw
