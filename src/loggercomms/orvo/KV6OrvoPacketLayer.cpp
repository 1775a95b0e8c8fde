/*
 * Runs one exchange at a time with an Orvo logger over a serial port: flushes old input, sends a
 * framed command, collects and unescapes the answer, checks its CRC and turns its result byte into
 * the layer's current result. Sending records the current command, and the receiving side uses
 * that as its statistics row and trace name, so a send has to come before a receive. Methods
 * report failure through the shared result, which sending and receiving both clear at their start;
 * callers must read it before the next exchange. Above the single exchange sit a length check and
 * two retry loops, one for plain commands and one for commands carrying a rolling key. The key
 * state outlives the exchange and is put back when the logger reports a damaged command.
 */
#include "loggercomms/orvo/KV6OrvoPacketLayer.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/HiResTimers.h"
#include "foundation/KV6DelayRoutines.h"
#include "loggercomms/link/KV6PacketFraming.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace kvw {

namespace {

// Counted in passes of the receive loop, not in bytes or milliseconds.
constexpr int kSleepEveryPasses = 100;
// Upper limit given to HexDump, so that traces and time-out messages stay short for a long packet.
constexpr int kTraceDumpLimit = 100;

struct TOrvoTimers {
    THiResTimer flush{QStringLiteral("Orvo Flush Incoming Buffer Duration")};
    THiResTimer responseDelay{QStringLiteral("Orvo Command Response Delay")};
    THiResTimer responseDuration{QStringLiteral("Orvo Command Response Duration")};
    THiResTimer interCharacter{QStringLiteral("Orvo Response Inter-character Delay")};
};

// Built on the first call and shared by all packet layer objects in the process, so the figures
// are not kept per port.
TOrvoTimers& Timers() {
    static TOrvoTimers timers;
    return timers;
}

// Keeps the low 16 bits only: 0xAB gives "00AB" and 0x12345678 gives "5678". That fits a CRC, but
// a 32-bit key state is shown by its lower half.
QString Hex4(unsigned value) { return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper(); }

bool OneOf(TKV6InterfaceResult code, std::initializer_list<TKV6InterfaceResult> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

// The position in the list is the command code, and the statistics rows are made from the same
// list, so a name may not be moved or left out. Callers index it unchecked; a code must lie in
// 0..17.
const std::vector<QString>& OrvoCommandNames() {
    static const std::vector<QString> names{
        QStringLiteral("ACK and Echo"),          QStringLiteral("Read Status"),
        QStringLiteral("Read Memory"),           QStringLiteral("Write Memory"),
        QStringLiteral("Start Conversion"),      QStringLiteral("Start Logging"),
        QStringLiteral("Stop Logging"),          QStringLiteral("Reuse Logger"),
        QStringLiteral("Submit Passphrase"),     QStringLiteral("Suspend Task"),
        QStringLiteral("Resume Task"),           QStringLiteral("Get Storage Info"),
        QStringLiteral("Read Memory Indivisible"), QStringLiteral("Refresh Display"),
        QStringLiteral("Set Factory Flags"),     QStringLiteral("Trigger Breakpoint"),
        QStringLiteral("Wakeup (WARNING - unexpected"), QStringLiteral("Invalid Command")};
    return names;
}

// Areas 0 to 4 have names; a higher number is shown as a number instead of reading past the table.
QString OrvoAreaName(std::uint8_t area) {
    static const char* const kNames[] = {"Code", "IntRAM", "ExtRAM", "IntEEROM", "ExtEEROM"};
    return area < 5 ? QString::fromLatin1(kNames[area]) : QStringLiteral("Area %1").arg(area);
}

// The clock is left empty on purpose: NowMs then falls back to the line clock. The generator sits
// behind a shared pointer, so copies of the returned function go on drawing from one sequence
// rather than repeating it.
TOrvoLinkServices DefaultOrvoLinkServices() {
    auto generator = std::make_shared<std::mt19937>(std::random_device{}());
    // The distribution runs over int because the standard does not allow it for 8-bit types; the
    // range 0..255 makes the narrowing lossless.
    return {{}, [generator] { return std::uint8_t(std::uniform_int_distribution<int>(0, 255)(*generator)); }};
}

// The three shifts and their order define the sequence, and both ends must step alike. Example:
// state 1 becomes 0x2001 after the first step, is unchanged by the second as 0x2001 >> 17 is 0,
// and ends as 0x2001 ^ 0x40020 = 0x42021.
std::uint32_t OrvoNextKeyState(std::uint32_t state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

TKV6OrvoPacketLayer::TKV6OrvoPacketLayer(TOrvoLinkServices services)
    : services_(std::move(services)), commandStats_(MakeCommandStatsArray(OrvoCommandNames())) {
    ResetResult();
}

void TKV6OrvoPacketLayer::Trace(int debugSwitch, TOrvoLineKind kind, const QString& name,
                                const QString& message) const {
    // The switch is tested here as well, so a caller may trace without asking first. Callers with
    // costly texts test it themselves, because the message is built before this call.
    if (DebugSwitch(debugSwitch))
        OrvoLine(kind, name, message);
}

// Judges by the result as it stands now. Call it when the operation is over and before another
// exchange clears the result.
void TKV6OrvoPacketLayer::CountOperation(std::uint8_t command) {
    AddCommandStat(commandStats_, command, Failed() ? CommandStat::Failures : CommandStat::Successes);
}

// ---- sending ------------------------------------------------------------------------------------

QString TKV6OrvoPacketLayer::SendOrvoCommandPacketNoRetries(const QString& caller, std::uint8_t command,
                                                            std::span<const std::uint8_t> payload) {
    // Set before anything can fail, since the time-out, byte and packet checks book their
    // statistics under this command.
    currentCommand_ = command;
    ClearResult();
    const QString name = OrvoCommandNames()[command];
    // The limit covers the payload alone, without command byte, CRC or framing: 29 bytes pass, 30
    // are refused before the port is touched.
    if (payload.size() > std::size_t(kOrvoMaxPayload)) {
        SetOrvoExtendedResult(KV6Result::PacketTooBig,
                              QStringLiteral("Payload size of command packet (%1) exceeds maximum (%2)")
                                  .arg(payload.size())
                                  .arg(kOrvoMaxPayload));
        AddCommandStat(commandStats_, command, CommandStat::PacketsSent);
        return {};
    }
    const std::vector<std::uint8_t> wire = BuildCommandPacket(command, payload);
    // The texts of a packet's trace are built only while packets are traced: every exchange comes here.
    QString description;
    if (DebugSwitch(OrvoDebug::Packets)) {
        // Worked out for the trace text only. The command byte goes into the CRC first and the
        // payload after it.
        const std::uint16_t crc = PacketCRC(payload, UpdatePacketCRC(kPacketCRCInitial, command));
        description =
            QStringLiteral("SendOrvoCommandPacketNoRetries - %1 %2, %3")
                .arg(name, HexDump(payload.data(), int(payload.size()), kTraceDumpLimit), Hex4(crc));
        Trace(OrvoDebug::Packets, TOrvoLineKind::Plain, caller, description);
    }
    if (!Port() || !Port()->IsOpen()) {
        SetOrvoResult(KV6Result::InterfaceNotOpen);
    } else {
        {
            // The enclosing block ends before the bytes are sent, so this timer measures the flush
            // alone.
            THiResTimerScope timing(Timers().flush);
            // Must be read before the flush, which changes it; the trace shows the count before
            // and after.
            const int waitingBefore = Port()->CharactersInWaiting();
            QElapsedTimer flushTime;
            flushTime.start();
            // Input still waiting belongs to an earlier exchange. Left in place, it would be read
            // as the start of this command's answer.
            Port()->FlushIncomingBuffer(
                QStringLiteral("SendOrvoCommandPacketNoRetries (%1, %2)").arg(caller, name));
            if (waitingBefore > 0)
                Trace(OrvoDebug::Packets, TOrvoLineKind::Plain, caller,
                      QStringLiteral("%1/SendOrvoCommandPacketNoRetries (FLUSH: %2 to %3 in %4s) %5")
                          .arg(caller)
                          .arg(waitingBefore)
                          .arg(Port()->CharactersInWaiting())
                          .arg(QString::number(double(flushTime.nsecsElapsed()) / 1e9, 'f', 9), name));
        }
        Port()->SendBytes(wire);
        // Tells about the SendBytes call just made, so no other port call may come between them.
        if (!Port()->LastOK)
            SetOrvoExtendedResult(KV6Result::ErrorSendingToDevice,
                                  QStringLiteral("Exception in SendRawCharacter routine"));
    }
    // Counts attempts rather than deliveries: a closed port or a failed send is included, like the
    // refused payload above.
    AddCommandStat(commandStats_, command, CommandStat::PacketsSent);
    // Empty unless packets are being traced, so callers must judge success by the result and not
    // by this text.
    return description;
}

// ---- receiving ----------------------------------------------------------------------------------

struct TKV6OrvoPacketLayer::TReceiveState {
    // When waiting began, in NowMs milliseconds; the first-byte limit and the whole-packet limit
    // both count from here.
    std::int64_t start = 0;
    // Has meaning only once received is above 0; until then the first-byte limit applies instead.
    std::int64_t lastByte = 0;
    std::int64_t packetTimeout = 0;
    // The unescaped content in order of arrival: result byte, data, then two CRC bytes.
    std::vector<std::uint8_t> stored;
    TPacketUnescaper unescaper;
    // Counts bytes read from the line, including those the unescaper drops, so it can be larger
    // than stored.size().
    int received = 0;
    // Set by the end of the packet whether or not the packet proves good; the verdict is in the
    // result.
    bool ended = false;
};

// The expected length only sizes the whole-packet time-out here. An answer of another length is
// accepted; the check is made by the ExpectedResponse methods.
QString TKV6OrvoPacketLayer::GetOrvoResponsePacket(int expectedLength, TOrvoResponsePacket& response) {
    return Receive(expectedLength, response, false);
}

// Differs from the plain form in two ways: the response delay timer is left alone, and bytes
// beyond the buffer are dropped without an error while reading goes on.
QString TKV6OrvoPacketLayer::GetOrvoResponsePacketEx(int expectedLength, TOrvoResponsePacket& response) {
    return Receive(expectedLength, response, true);
}

QString TKV6OrvoPacketLayer::Receive(int expectedLength, TOrvoResponsePacket& response, bool alternative) {
    ClearResult();
    // Emptied first so that a failed receive cannot leave the previous answer's data with the
    // caller.
    response = {};
    if (!Port() || !Port()->IsOpen()) {
        SetOrvoResult(KV6Result::InterfaceNotOpen);
        return {};
    }
    TReceiveState state;
    // Transfer time rounded to whole milliseconds plus the allowance: if the port gives 33.3 ms
    // for the expected length, the limit is 33 + 2000 = 2033 ms.
    state.packetTimeout = std::llround(Port()->CharacterTimeMs(expectedLength)) + kPacketAllowanceMs;
    state.start = NowMs();
    // Stopped by TakeByte when the first byte is there.
    if (!alternative)
        Timers().responseDelay.Start();
    for (int pass = 1;; ++pass) {
        // The clock before the look: a byte that came while this thread was held up is no time-out.
        const std::int64_t now = NowMs();
        const bool byteWaiting = Port()->ByteWaiting();
        CheckReceiveTimeouts(state, now, byteWaiting);
        // A time-out shows up as a failed result, and the loop ends before another byte is read.
        if (Failed())
            break;
        if (byteWaiting)
            TakeByte(state, response, alternative);
        else
            Port()->WaitForCharacters(kReceiveWaitSliceMs);  // time-outs are checked on each pass
        if (state.ended || Failed())
            break;
        // When bytes are waiting on each pass, the wait above is not reached; this one is, first
        // at pass 100.
        if (pass % kSleepEveryPasses == 0)
            Port()->WaitForCharacters(1);
    }
    QString trace;
    if (DebugSwitch(OrvoDebug::Packets)) {
        // The CRC shown is computed again over all but the last two stored bytes. With fewer than
        // two stored it covers nothing, because the unsigned size minus 2 would otherwise wrap
        // round to a huge length.
        trace = QStringLiteral("%1 bytes in %2mS, %3, %4, %5: %6")
                    .arg(state.stored.size())
                    .arg(NowMs() - state.start)
                    .arg(ResultText(Result()), Hex4(response.ReceivedCRC),
                         Hex4(PacketCRC(std::span(state.stored)
                                            .first(state.stored.size() >= 2 ? state.stored.size() - 2 : 0))),
                         HexDump(state.stored.data(), int(state.stored.size()), kTraceDumpLimit));
        Trace(OrvoDebug::Packets, TOrvoLineKind::Plain, QStringLiteral("PACKET"), trace);
    }
    // Command, wake-up and class check alike: the next exchange must not begin on this one's tail.
    DropRestOfCutAnswer(*Port(), OrvoCommandNames()[currentCommand_], Result(), kInterCharacterTimeoutMs,
                        kInitialCharacterTimeoutMs);
    return trace;
}

// A byte waiting ends the wait for it however late this thread looks; the packet's whole time still
// holds, so a line that never stops sending ends.
void TKV6OrvoPacketLayer::CheckReceiveTimeouts(TReceiveState& state, std::int64_t now, bool byteWaiting) {
    const int row = currentCommand_;
    if (state.received == 0) {
        // The comparison is strict: with a start at 5000, a clock of 6000 still waits and 6001
        // gives up.
        if (!byteWaiting && now > state.start + kInitialCharacterTimeoutMs) {
            SetOrvoExtendedResult(KV6Result::NoResponse,
                                  QStringLiteral("No characters received - initial character timeout (%1mS) "
                                                 "exceeded after %2mS")
                                      .arg(kInitialCharacterTimeoutMs)
                                      .arg(now - state.start));
            AddCommandStat(commandStats_, row, CommandStat::NoResponseTimeouts);
        }
        // Until a byte has been taken there is no last byte to measure from, and the whole-packet
        // limit is not applied either.
        return;
    }
    // Told only when a time-out ends the answer: each pass of the loop comes here.
    const auto dump = [&state] { return HexDump(state.stored.data(), int(state.stored.size()), kTraceDumpLimit); };
    // Tested before the whole-packet limit, so a silent line is reported as a character time-out
    // even when both have run out. With the last byte at 1200, 1500 still waits and 1501 ends the
    // answer as a part response.
    if (!byteWaiting && now > state.lastByte + kInterCharacterTimeoutMs) {
        SetOrvoExtendedResult(KV6Result::PartResponse,
                              QStringLiteral("%1 bytes received - channel character timeout (%2mS) exceeded "
                                             "after %3mS: %4")
                                  .arg(state.stored.size())
                                  .arg(kInterCharacterTimeoutMs)
                                  .arg(now - state.lastByte)
                                  .arg(dump()));
        AddCommandStat(commandStats_, row, CommandStat::CharacterTimeouts);
    } else if (now > state.start + state.packetTimeout) {
        SetOrvoExtendedResult(KV6Result::PartResponse,
                              QStringLiteral("%1 bytes received - channel packet timeout (%2mS) exceeded after "
                                             "%3mS: %4")
                                  .arg(state.stored.size())
                                  .arg(state.packetTimeout)
                                  .arg(now - state.start)
                                  .arg(dump()));
        // Both kinds of part response go into the same counter; only the message text tells them
        // apart.
        AddCommandStat(commandStats_, row, CommandStat::CharacterTimeouts);
    }
}

void TKV6OrvoPacketLayer::TakeByte(TReceiveState& state, TOrvoResponsePacket& response, bool alternative) {
    const int row = currentCommand_;
    // Read anew, because the loop's own clock value was taken before it looked for a byte.
    const std::int64_t now = NowMs();
    if (state.received == 0) {
        // Must be asked before the next line raises the counter, or no delay would ever be marked
        // as the first of its row.
        const bool firstOfRow = commandStats_[std::size_t(row)].Counter(CommandStat::Responses) == 0;
        AddCommandStat(commandStats_, row, CommandStat::Responses);
        const std::int64_t delay = now - state.start;
        if (delay > 0)
            RecordCommandDelay(commandStats_, row, std::uint32_t(delay), firstOfRow);
        if (!alternative)
            Timers().responseDelay.Stop();
        // Kept after the exchange, and set as soon as an answer starts, even if that answer later
        // proves damaged.
        answerBeganUTC_ = UTCNow();
    }
    state.lastByte = now;
    const std::uint8_t value = Port()->ReadByte();
    if (!Port()->LastOK) {
        SetOrvoExtendedResult(KV6Result::ErrorReadingFromDevice,
                              QStringLiteral("Exception %1 in ReadRawCharacter routine").arg(QStringLiteral("EReadError")));
        // The failed result ends the receive loop; the byte value is not used.
        return;
    }
    ++state.received;
    if (state.received == 1 && DebugSwitch(OrvoDebug::Characters))
        Trace(OrvoDebug::Characters, TOrvoLineKind::Plain, OrvoCommandNames()[std::size_t(row)],
              QStringLiteral("  1st byte ($%1) after %2mS").arg(value, 2, 16, QLatin1Char('0')).arg(now - state.start));
    std::uint8_t stored = 0;
    // The unescaper keeps its state from byte to byte, so each byte read must be passed to it once
    // and in order. The output byte is used only on Store.
    switch (state.unescaper.Take(value, stored)) {
    case TPacketUnescaper::TStep::Drop:
        // Nothing is stored, yet the byte has already renewed lastByte and so keeps the
        // inter-character limit from running out.
        return;
    case TPacketUnescaper::TStep::End:
        state.ended = true;
        if (DebugSwitch(OrvoDebug::Characters))
            Trace(OrvoDebug::Characters, TOrvoLineKind::Plain, OrvoCommandNames()[std::size_t(row)],
                  QStringLiteral("  Last byte: ($%1, %2 received in %3 mS)")
                      .arg(value, 2, 16, QLatin1Char('0'))
                      .arg(state.received)
                      .arg(now - state.start));
        EvaluatePacket(state.stored, response);
        return;
    case TPacketUnescaper::TStep::Store:
        break;
    }
    // The buffer holds 1 result byte, 256 data bytes and 2 CRC bytes, 259 in all: the 259th is
    // stored and the 260th overflows. The alternative form discards it and reads on to the end of
    // the packet or a time-out.
    if (state.stored.size() >= std::size_t(kOrvoReceiveBufferSize)) {
        if (!alternative)
            SetOrvoExtendedResult(KV6Result::OverflowResponse,
                                  QStringLiteral("response bytes exceed incoming buffer size (%1)")
                                      .arg(kOrvoReceiveBufferSize));
        return;
    }
    state.stored.push_back(stored);
}

void TKV6OrvoPacketLayer::EvaluatePacket(const std::vector<std::uint8_t>& stored, TOrvoResponsePacket& response) {
    const int row = currentCommand_;
    // Fills the response and returns the CRC calculated over the received content, for comparison
    // with the one the logger sent.
    const std::uint16_t calculated = SplitResponsePacket(std::span(stored), response);
    // A result byte and two CRC bytes are the least an answer can hold, so anything shorter is
    // rejected even if the two values happen to agree.
    if (stored.size() < 3 || calculated != response.ReceivedCRC) {
        SetOrvoExtendedResult(KV6Result::BadCRCInResponse,
                              QStringLiteral("Incoming CRC (%1) does not match calculated CRC (%2)")
                                  .arg(Hex4(response.ReceivedCRC), Hex4(calculated)));
        AddCommandStat(commandStats_, row, CommandStat::CRCMismatches);
        // Leaves before the result byte is looked at, since a damaged packet's result cannot be
        // relied on.
        return;
    }
    const std::uint8_t result = response.Result;
    if (result > KV6Result::Last) {
        SetOrvoExtendedResult(KV6Result::InvalidResponse,
                              QStringLiteral("Invalid return code in response (%1)").arg(result));
    } else if (result == 2) {
        // The logger's word that the command reached it damaged. The key rollback and both retry
        // loops look for this value.
        StoreOrvoResult(result, QStringLiteral("Packet response: %1").arg(ResultText(result)));
    } else if (result == KV6Result::AccessDenied) {
        SetOrvoExtendedResult(result, QStringLiteral("Response error: Access denied"));
        AddCommandStat(commandStats_, row, CommandStat::AccessDenied);
    } else if (result != KV6Result::OK) {
        // Other known codes become the result unchanged. For OK nothing is set, and the result
        // stays as Receive cleared it.
        SetOrvoExtendedResult(result, QStringLiteral("Packet response: %1").arg(ResultText(result)));
    }
}

// ---- exchanges and retries ----------------------------------------------------------------------

void TKV6OrvoPacketLayer::SendOrvoCommandPacketAndGetResponse(const QString& caller, std::uint8_t command,
                                                              int expectedLength,
                                                              std::span<const std::uint8_t> payload,
                                                              TOrvoResponsePacket& response) {
    // Receive empties the response too, but a failed send returns before getting there.
    response = {};
    SendOrvoCommandPacketNoRetries(caller, command, payload);
    if (Failed())
        return;
    // The port can be used unchecked because a missing or closed one has already failed the send.
    // Waiting for the output to drain keeps the command's own sending time out of the answer's
    // time-outs.
    Port()->WaitForTXBufferEmpty(caller, kTxEmptyTimeoutMs);
    THiResTimerScope timing(Timers().responseDuration);
    const QString received = GetOrvoResponsePacket(expectedLength, response);
    if (DebugSwitch(OrvoDebug::Packets))
        Trace(OrvoDebug::Packets, TOrvoLineKind::Plain, QStringLiteral("PACKET"),
              QStringLiteral("Command (%1), Result: \"%2\", Response: %3")
                  .arg(OrvoCommandNames()[command], GetResultText(), received));
}

void TKV6OrvoPacketLayer::SendOrvoCommandPacketAndGetExpectedResponseNoRetries(
    const QString& caller, std::uint8_t command, int expectedLength, std::span<const std::uint8_t> payload,
    TOrvoResponsePacket& response) {
    SendOrvoCommandPacketAndGetResponse(caller, command, expectedLength, payload, response);
    // Only an otherwise good answer is checked, so an earlier error is not overwritten. Example:
    // 64 bytes expected and an intact answer with none gives result 31, and the response still
    // holds what came.
    if (!Failed() && response.DataLength != expectedLength)
        SetOrvoExtendedResult(OrvoResult::WrongDataLength,
                              QStringLiteral("Response packet data length (%1) does not match expected length (%2)")
                                  .arg(response.DataLength)
                                  .arg(expectedLength));
}

void TKV6OrvoPacketLayer::SendOrvoCommandPacketAndGetExpectedResponseRetried(
    const QString& caller, std::uint8_t command, int expectedLength, std::span<const std::uint8_t> payload,
    TOrvoResponsePacket& response) {
    int attempts = 0;
    for (;;) {
        ++attempts;
        SendOrvoCommandPacketAndGetExpectedResponseNoRetries(caller, command, expectedLength, payload, response);
        const TKV6InterfaceResult result = Result();
        // These results settle the command, whether it was carried out or refused, so sending it
        // again is pointless. Results in neither list also end the loop, just below.
        if (OneOf(result, {0, 5, 6, 8, 9}))
            break;
        // Whole and checked but of another length: most likely the late answer of an exchange that
        // gave up on it, this command's own following it, which the next attempt's flush drops.
        if (!OneOf(result, {2, 23, 25, OrvoResult::WrongDataLength, 32}))
            break;
        // Attempts are counted from 1. Three failures with result 2 give two retries in the
        // statistics and a highest attempt count of 3, and the last attempt's result stays for the
        // caller.
        if (attempts >= kPlainAttempts) {
            Trace(OrvoDebug::Results, TOrvoLineKind::Error, caller,
                  QStringLiteral("Error response (%1 - %2). Max retry attempts (%3) reached")
                      .arg(ResultText(result), ResultTextValue())
                      .arg(kPlainAttempts));
            break;
        }
        Trace(OrvoDebug::Results, TOrvoLineKind::Alert, caller,
              QStringLiteral("Retrying - Command response (%1 - %2). Attempt %3 of %4")
                  .arg(ResultText(result), ResultTextValue())
                  .arg(attempts + 1)
                  .arg(kPlainAttempts));
        AddCommandStat(commandStats_, command, CommandStat::PlainRetries);
    }
    // Reached from each way out of the loop; a command that succeeds at once enters 1.
    RaiseCommandStat(commandStats_, command, CommandStat::MostPlainAttempts, std::uint32_t(attempts));
}

// For commands whose answer is a bare result byte: data in the answer counts as a wrong length and
// causes a retry.
void TKV6OrvoPacketLayer::SendOrvoCommandRetried(const QString& caller, std::uint8_t command,
                                                 std::span<const std::uint8_t> payload) {
    TOrvoResponsePacket response;
    SendOrvoCommandPacketAndGetExpectedResponseRetried(caller, command, 0, payload, response);
}

// Also expects an answer without data, and leaves any failure in the result.
void TKV6OrvoPacketLayer::SendOrvoCommandOnce(const QString& caller, std::uint8_t command,
                                              std::span<const std::uint8_t> payload) {
    TOrvoResponsePacket response;
    SendOrvoCommandPacketAndGetExpectedResponseNoRetries(caller, command, 0, payload, response);
}

// Advances the key state for good; a caller that may have to undo this must save the state first.
void TKV6OrvoPacketLayer::NextSecurityKey(std::array<std::uint8_t, 4>& mask, std::uint8_t& random) {
    keyState_ = OrvoNextKeyState(keyState_);
    random = services_.randomByte();
    // The lowest key byte goes first. With state 0x00042021 and random byte 0x5A the mask is 7B,
    // 7A, 5E, 5A.
    for (int k = 0; k < 4; ++k)
        mask[std::size_t(k)] = std::uint8_t(random ^ (keyState_ >> (8 * k)));
}

void TKV6OrvoPacketLayer::SendOrvoSecuredCommandPacketAndGetResponseNoRetries(
    const QString& caller, std::uint8_t command, std::span<const std::uint8_t> prefix,
    std::span<const std::uint8_t> data, TOrvoResponsePacket& response) {
    // Taken before the key advances, as the value to return to.
    const std::uint32_t saved = keyState_;
    std::array<std::uint8_t, 4> mask{};
    std::uint8_t random = 0;
    NextSecurityKey(mask, random);
    std::vector<std::uint8_t> payload(prefix.begin(), prefix.end());
    // The order is prefix, random byte, four mask bytes, data. The key part costs 5 of the 29
    // payload bytes, so a write chunk of 18 leaves 6 for the prefix.
    payload.push_back(random);
    payload.insert(payload.end(), mask.begin(), mask.end());
    payload.insert(payload.end(), data.begin(), data.end());
    SendOrvoCommandPacketAndGetExpectedResponseNoRetries(caller, command, 0, payload, response);
    // The logger refused the packet as damaged, so its own key has not moved. Going back makes the
    // next attempt use the same key state, under a new random byte.
    if (Result() == 2) {
        // Traced before the restore, while the advanced key state is still there to be shown.
        Trace(OrvoDebug::Results, TOrvoLineKind::Alert, caller,
              QStringLiteral("Command returned CRC error - restoring security key from %1 back to %2")
                  .arg(Hex4(keyState_), Hex4(saved)));
        keyState_ = saved;
    }
}

void TKV6OrvoPacketLayer::SendOrvoSecuredCommandPacketAndGetResponseRetried(
    const QString& caller, std::uint8_t command, std::span<const std::uint8_t> prefix,
    std::span<const std::uint8_t> data, TOrvoResponsePacket& response) {
    int attempts = 0;
    for (;;) {
        ++attempts;
        SendOrvoSecuredCommandPacketAndGetResponseNoRetries(caller, command, prefix, data, response);
        // Unlike the plain loop, this one repeats on anything not settled, including no answer at
        // all. Each attempt builds its payload afresh, so after any failure but result 2 it
        // carries the next key.
        if (OneOf(Result(), {0, 5, 6, 8, 9}) || attempts >= kSecuredAttempts)
            break;
        Trace(OrvoDebug::Results, TOrvoLineKind::Alert, caller,
              QStringLiteral("Retrying - Command response (%1 - %2). Attempt %3 of %4")
                  .arg(ResultText(Result()), ResultTextValue())
                  .arg(attempts + 1)
                  .arg(kSecuredAttempts));
        // Only a repeat that really follows is counted: four failed attempts add 3 here and enter
        // 4 as the highest attempt count.
        AddCommandStat(commandStats_, command, CommandStat::SecuredRetries);
    }
    RaiseCommandStat(commandStats_, command, CommandStat::MostSecuredAttempts, std::uint32_t(attempts));
}

}  // namespace kvw
