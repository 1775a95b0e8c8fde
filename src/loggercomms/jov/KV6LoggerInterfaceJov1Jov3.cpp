/*
 * Carries out the byte-level exchange with a logger: sends commands, collects and checks the
 * answers, and keeps retries, statistics and link timings. A command first flushes old input and
 * wakes a logger that has been quiet too long; its answer is then read byte by byte against a
 * limit for the whole block. Steps report through a shared result code, which the senders test
 * between bytes and which a block read clears when it starts. They also share the current command,
 * which the statistics are booked under, the time of the last byte received, which decides on
 * waking, and CRCAccumulator, which must be set before an incoming CRC is checked.
 */
#include "loggercomms/jov/KV6LoggerInterfaceJov1Jov3.h"

#include "foundation/HiResTimers.h"
#include "foundation/KV6DelayRoutines.h"
#include "foundation/TimingUtilities.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace kvw {

namespace {

constexpr std::int64_t kNeverMs = -24LL * 3600 * 1000;  // long enough ago for the logger to doze
constexpr std::uint32_t kWakeupPauseMs = 55;
constexpr std::uint32_t kTxEmptyBeforeReadMs = 150;
constexpr std::uint32_t kTxEmptyAfterByteMs = 100;
constexpr std::uint32_t kOptionalByteTimeoutMs = 20;
constexpr int kSleepEveryRounds = 100;
constexpr std::int64_t kBackoffWaitMs = 100;

const std::array<std::uint16_t, 16> kCRCLowNibble{0x0000, 0x1189, 0x2312, 0x329B, 0x4624, 0x57AD, 0x6536, 0x74BF,
                                                  0x8C48, 0x9DC1, 0xAF5A, 0xBED3, 0xCA6C, 0xDBE5, 0xE97E, 0xF8F7};
const std::array<std::uint16_t, 16> kCRCHighNibble{0x0000, 0x1081, 0x2102, 0x3183, 0x4204, 0x5285, 0x6306, 0x7387,
                                                   0x8408, 0x9489, 0xA50A, 0xB58B, 0xC60C, 0xD68D, 0xE70E, 0xF78F};

struct TJovTimers {
    THiResTimer flush{QStringLiteral("Jov3 Flush Incoming Buffer Duration")};
    THiResTimer emptyOutgoing{QStringLiteral("Jov3 Empty Outgoing Buffer Duration")};
    THiResTimer fastWakeup{QStringLiteral("Jov3 Fast Wakeup Duration")};
    THiResTimer responseDelay{QStringLiteral("Jov3 Command Response Delay")};
    THiResTimer responseDuration{QStringLiteral("Jov3 Command Response Duration")};
    THiResTimer interCharacter{QStringLiteral("Jov3 Response Inter-character Delay")};
};

// One static set serves the whole process, so the figures add up over all interface objects, and a
// reset affects all of them.
TJovTimers& Timers() {
    static TJovTimers timers;
    return timers;
}

double TotalSeconds(const THiResTimer& timer) { return CounterTicksToSeconds(timer.Figures().total); }

}  // namespace

TJovLinkTimeSplit JovLinkTimeSplit() {
    TJovTimers& t = Timers();
    // The values are matched to the struct's fields by position: flush, drain, answers,
    // firstBytes. The last is a part of the answers, not a further share to add.
    return {TotalSeconds(t.flush), TotalSeconds(t.emptyOutgoing), TotalSeconds(t.responseDuration),
            TotalSeconds(t.responseDelay)};
}

void ResetJovLinkTimers() {
    TJovTimers& t = Timers();
    for (THiResTimer* timer : {&t.flush, &t.emptyOutgoing, &t.fastWakeup, &t.responseDelay, &t.responseDuration,
                               &t.interCharacter})
        timer->Reset();
}

namespace {

std::uint8_t Complement(std::uint8_t value) { return std::uint8_t(~value); }
std::uint8_t Low(int value) { return std::uint8_t(value & 0xFF); }
std::uint8_t High(int value) { return std::uint8_t((value >> 8) & 0xFF); }

QString Hex4(int value) { return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')); }

}  // namespace

// An entry's position is its command code, for example ConvertHumidity at index 14 for 0Eh.
// WakeLoggerIfIdle looks names up this way, so entries must not be reordered or left out.
const std::vector<QString>& Jov1Jov3CommandNames() {
    static const std::vector<QString> names{
        QStringLiteral("Wakeup"),        QStringLiteral("Echo"),           QStringLiteral("ReadIntRAM"),
        QStringLiteral("WriteIntRAM"),   QStringLiteral("ReadExtRAM"),     QStringLiteral("WriteExtRAM"),
        QStringLiteral("ReadVersion"),   QStringLiteral("ConvertTemperature"), QStringLiteral("Start"),
        QStringLiteral("Stop"),          QStringLiteral("Reuse"),          QStringLiteral("Reset"),
        QStringLiteral("ReadTabs"),      QStringLiteral("ReadExtRAMEx"),   QStringLiteral("ConvertHumidity"),
        QStringLiteral("SetWriteEnable"), QStringLiteral("ReadFirmwareBuild"), QStringLiteral("ForceSleep"),
        QStringLiteral("Invalid")};
    return names;
}

// The two halves of the index are looked up separately, which needs two tables of 16 words instead
// of one of 256. From CRC 0, byte 12h takes 2312h and 1081h, giving 3393h.
std::uint16_t UpdateJov1Jov3CRC(std::uint16_t crc, std::uint8_t value) {
    const std::uint8_t index = std::uint8_t((crc & 0xFF) ^ value);
    return std::uint16_t((crc >> 8) ^ kCRCLowNibble[index & 0x0F] ^ kCRCHighNibble[index >> 4]);
}

// The start value is 0 for answers and the key counter for a protected command. From 0, the bytes
// 01h and 00h give 1189h and then 19D8h; an empty span returns the start value.
std::uint16_t Jov1Jov3CRC(std::uint16_t initial, std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = initial;
    for (std::uint8_t b : bytes)
        crc = UpdateJov1Jov3CRC(crc, b);
    return crc;
}

TJovLinkServices DefaultJovLinkServices() {
    // The generator is held by shared pointer so that copies of the services draw from one
    // sequence instead of each repeating it.
    auto generator = std::make_shared<std::mt19937>(std::random_device{}());
    // The empty first member is the clock, which makes NowMs fall back to the port's line clock.
    return {{}, [generator] { return std::uint16_t(std::uniform_int_distribution<int>(0, 65534)(*generator)); }};
}

TKV6Jov1Jov3LoggerInterface::TKV6Jov1Jov3LoggerInterface(TJovLinkServices services)
    : services_(std::move(services)), commandStats_(MakeCommandStatsArray(Jov1Jov3CommandNames())) {
    // With the last byte dated a day back, the idle test is met at once and the first command is
    // preceded by a wake-up.
    lastByteReceivedMs_ = NowMs() + kNeverMs;
    ResetResult();
}

void TKV6Jov1Jov3LoggerInterface::SetLineClock(std::function<std::int64_t()> nowMs) {
    services_.nowMs = std::move(nowMs);
    // A time taken from the old clock can't be compared with the new one, so the last byte is
    // dated afresh.
    lastByteReceivedMs_ = NowMs() + kNeverMs;
}

// ---- sending ------------------------------------------------------------------------------

void TKV6Jov1Jov3LoggerInterface::SendJov1Jov3Byte(std::uint8_t value) {
    if (Port())
        Port()->SendByte(value);
    // A good send leaves the result as it was, so an earlier failure is not hidden by a later byte
    // that goes through.
    if (!Port() || !Port()->LastOK)
        SetResultWithName(QStringLiteral("SendJov1Jov3Byte"), KV6Result::ErrorSendingToDevice);
}

// Sends 20h as 20h, DFh. If the first byte fails, its complement is not sent.
void TKV6Jov1Jov3LoggerInterface::SendParameterPair(std::uint8_t value) {
    if (!Failed())
        SendJov1Jov3Byte(value);
    if (!Failed())
        SendJov1Jov3Byte(Complement(value));
}

void TKV6Jov1Jov3LoggerInterface::SendJov1Jov3ByteAndDelay(std::uint8_t value, std::uint32_t delayMs) {
    // The delay counts from before the send, so time spent in the send itself is part of it.
    const std::int64_t sent = NowMs();
    SendJov1Jov3Byte(value);
    // Leaving here also covers a missing port, which the lines below would use.
    if (Failed())
        return;
    while (NowMs() - sent < std::int64_t(delayMs))
        Port()->BusyWait1ms();
    Port()->WaitForTXBufferEmpty(QStringLiteral("SendJov1Jov3ByteAndDelay"), kTxEmptyAfterByteMs);
}

// Exactly 5000 ms of silence still counts as awake; 5001 ms does not. A Wakeup command needs no
// wake-up before it, but its idle span is still recorded.
void TKV6Jov1Jov3LoggerInterface::WakeLoggerIfIdle(TKV6Jov1Jov3Command command) {
    idleSpanMs_ = NowMs() - lastByteReceivedMs_;
    if (command == JovCommand::Wakeup || idleSpanMs_ <= kSleepIdleMs)
        return;
    JovDebugLine(QStringLiteral("**** WARNING **** Command issued after logger has probably gone back to sleep: "
                                "Duration: %1, Command: %2")
                     .arg(PreciseDurationText(double(idleSpanMs_) / 86'400'000.0), Jov1Jov3CommandNames()[command]));
    JovDebugLine(QStringLiteral("Sendng wakeup"));
    SendJov1Jov3Byte(JovCommand::Wakeup);
    if (Failed())
        return;
    LineClock().SleepMs(kWakeupPauseMs);
    // An answer is optional. Reading it keeps it from being taken as the first byte of the
    // command's own answer, and restarts the idle time. Silence or a failed read here is no error.
    if (Port()->ByteWaiting()) {
        const std::uint8_t answer = Port()->ReadByte();
        if (Port()->LastOK) {
            lastByteReceivedMs_ = NowMs();
            JovDebugLine(QStringLiteral("Wakeup response: %1h").arg(answer, 2, 16, QLatin1Char('0')));
        }
    }
}

void TKV6Jov1Jov3LoggerInterface::SendJov1Jov3Command(TKV6Jov1Jov3Command command) {
    // Set before the port is tested, so that even a command that can't be sent is counted under
    // its own code.
    currentCommand_ = command;
    if (!Port()) {
        SetResultWithName(QStringLiteral("SendJov1Jov3Command"), KV6Result::ErrorSendingToDevice);
        return;
    }
    {
        THiResTimerScope timing(Timers().flush);
        // Bytes left over from an earlier exchange would otherwise be read as the start of this
        // answer.
        Port()->FlushIncomingBuffer(QStringLiteral("SendJov1Jov3Command"));
    }
    WakeLoggerIfIdle(command);
    if (!Failed())
        SendJov1Jov3Byte(command);
}

void TKV6Jov1Jov3LoggerInterface::SendJov1Jov3ConfirmedCommand(TKV6Jov1Jov3Command command) {
    SendJov1Jov3Command(command);
    if (!Failed())
        SendJov1Jov3Byte(0x55);
    if (!Failed())
        SendJov1Jov3Byte(0xAA);
}

// Both sides compute a CRC over the same random word, seeded with the key counter, and exchange
// the results; the answers agree only if the counters do. The logger's word is read first, then
// ours is sent, and only then are the two compared, so a mismatch is reported after the logger has
// received its two bytes.
void TKV6Jov1Jov3LoggerInterface::SendJov1Jov3ProtectedCommand(const QString& name, TKV6Jov1Jov3Command command) {
    // The counter advances before the exchange and stays advanced on failure; the facade re-reads
    // it before the next write sequence.
    const std::uint16_t counter = std::uint16_t(KeyCounter() + 1);
    SetKeyCounter(counter);
    const std::uint16_t challenge = services_.randomWord();
    const std::array<std::uint8_t, 2> challengeBytes{Low(challenge), High(challenge)};
    const std::uint16_t expected = Jov1Jov3CRC(counter, challengeBytes);
    SendJov1Jov3Command(command);
    for (std::uint8_t b : challengeBytes)
        if (!Failed())
            SendJov1Jov3Byte(b);
    std::array<std::uint8_t, 2> answerBytes{};
    if (!Failed())
        ReadJov1Jov3ResponseBlock(name, 2, answerBytes);
    if (Failed())
        return;
    SendJov1Jov3Byte(Low(expected));
    if (!Failed())
        SendJov1Jov3Byte(High(expected));
    if (Failed())
        return;
    const std::uint16_t answer = std::uint16_t(answerBytes[0] | (answerBytes[1] << 8));
    if (answer != expected) {
        SetResultWithName(name, KV6Result::SecureCommandFailed);
        JovDebugLine(QStringLiteral("  *** ERROR *** : Secure command logger CRC (%1) doesn't match sent CRC (%2)")
                         .arg(Hex4(answer), Hex4(expected)));
    }
}

// ---- receiving ----------------------------------------------------------------------------

TKV6InterfaceResult TKV6Jov1Jov3LoggerInterface::RequireLinkByte(std::uint8_t& value) {
    value = Port()->ReadByte();
    if (!Port()->LastOK)
        return KV6Result::ErrorReadingFromDevice;
    lastByteReceivedMs_ = NowMs();
    return KV6Result::OK;
}

// Ends with the result cleared when a byte came, ErrorReadingFromDevice on a port fault, or
// NoResponse on a time-out, when value is left untouched. A quiet time-out sets the code without a
// text, for callers that treat silence as routine. A time-out of 0 still looks at the port once.
void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3ResponseBlockByte(const QString& name, std::uint8_t& value, bool quiet,
                                                                std::uint32_t timeoutMs) {
    if (!Port()) {
        SetResultWithName(name, KV6Result::ErrorReadingFromDevice);
        return;
    }
    const std::int64_t start = NowMs();
    for (;;) {
        // The clock before the look: a byte that came while this thread was held up is no time-out.
        const std::int64_t elapsed = NowMs() - start;
        if (Port()->ByteWaiting()) {
            if (RequireLinkByte(value) != KV6Result::OK)
                SetResultWithName(name, KV6Result::ErrorReadingFromDevice);
            else
                ClearResult();
            return;
        }
        if (elapsed >= std::int64_t(timeoutMs)) {
            if (quiet)
                SetResultCode(KV6Result::NoResponse, QString());
            else
                SetResultWithText(name, KV6Result::NoResponse,
                                  QStringLiteral("Timeout (%1mS) exceeded waiting for response after %2mS").arg(timeoutMs).arg(elapsed));
            return;
        }
        // At least 1 ms is left at this point, since the time-out test above has not been met.
        Port()->WaitForCharacters(std::uint32_t(std::min<std::int64_t>(timeoutMs - elapsed, kReceiveWaitSliceMs)));
    }
}

// A time-out on a single byte only starts another wait; the block limit decides failure. If 64
// characters take 266.7 ms and the extra is 1000, the limit is 1267 ms: a silent logger passes the
// first 1000 ms time-out, is waited for again, and fails at the second, near 2000 ms.
void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3ResponseBlockEx(const QString& name, int count, std::uint32_t blockExtraMs,
                                                              std::uint32_t nextByteTimeoutMs,
                                                              std::uint32_t firstByteTimeoutMs,
                                                              std::span<std::uint8_t> buffer) {
    if (!Port()) {
        SetResultWithName(name, KV6Result::ErrorReadingFromDevice);
        return;
    }
    if (count < 0 || std::size_t(count) > buffer.size()) {
        SetResultWithName(name, KV6Result::ParameterError);
        return;
    }
    const std::int64_t limit = std::llround(Port()->CharacterTimeMs(count)) + blockExtraMs;
    {
        THiResTimerScope timing(Timers().emptyOutgoing);
        // The output must drain before the clock starts, or the time to send the command would use
        // up part of the answer's limit.
        Port()->WaitForTXBufferEmpty(QStringLiteral("ReadJov1Jov3ResponseBlockEx"), kTxEmptyBeforeReadMs);
    }
    const std::int64_t start = NowMs();
    const std::int64_t startCounter = ReadPerformanceCounter();
    std::int64_t previousCounter = startCounter;
    int received = 0;
    int rounds = 0;
    // This drops any earlier failure, so callers must test Failed() after sending and before they
    // read.
    ClearResult();
    while (received < count) {
        std::uint8_t value = 0;
        ReadJov1Jov3ResponseBlockByte(name, value, true, received == 0 ? firstByteTimeoutMs : nextByteTimeoutMs);
        const std::int64_t elapsed = NowMs() - start;
        if (ResultCode() == KV6Result::NoResponse) {
            if (DebugSwitch(JovDebug::Timeouts))
                JovTimeoutLine(QStringLiteral("%1: %2/%3 bytes after %4mS").arg(name).arg(received).arg(count).arg(elapsed));
            // NoResponse is also the code when some bytes came before the silence; the text tells
            // how many.
            if (elapsed > limit) {
                SetResultWithText(name, KV6Result::NoResponse,
                                  QStringLiteral("No response: %1/%2 bytes after %3mS (timeout=%4)").arg(received).arg(count).arg(elapsed).arg(limit));
                return;
            }
            ClearResult();
        } else if (Failed()) {
            return;
        } else {
            // Kept so that a value in the answer can be dated by when it began to arrive, not by
            // when the block was complete.
            if (received == 0)
                answerBeganUTC_ = UTCNow();
            const std::int64_t counter = ReadPerformanceCounter();
            (received == 0 ? Timers().responseDelay : Timers().interCharacter).AddInterval(counter, previousCounter);
            previousCounter = counter;
            buffer[std::size_t(received++)] = value;
            // Bytes may still be trickling in, but too slowly. The last byte is accepted even
            // after the limit, because the block is then complete.
            if (received < count && elapsed > limit) {
                SetResultWithText(name, KV6Result::PartResponse,
                                  QStringLiteral("%1/%2 bytes after %3mS (timeout=%4)").arg(received).arg(count).arg(elapsed).arg(limit));
                return;
            }
        }
        if (++rounds % kSleepEveryRounds == 0)
            Port()->WaitForCharacters(1);  // the round's pause, cut short by the next byte
    }
    // Failed reads return earlier, so this timer holds complete answers only, while the first-byte
    // delay is counted for broken ones too.
    Timers().responseDuration.AddInterval(ReadPerformanceCounter(), startCounter);
}

void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3ResponseBlock(const QString& name, int count, std::span<std::uint8_t> buffer) {
    ReadJov1Jov3ResponseBlockEx(name, count, blockTimeoutExtraMs_, nextByteTimeoutMs_, firstByteTimeoutMs_, buffer);
}

void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3ResponseBlockAndCRC(const QString& name, int count,
                                                                  std::span<std::uint8_t> buffer) {
    ReadJov1Jov3ResponseBlock(name, count, buffer);
    // Each block replaces the accumulator instead of continuing it, so its CRC must be checked
    // before the next block is read. After a failed read the old value stays.
    if (!Failed())
        CRCAccumulator = Jov1Jov3CRC(0, buffer.first(std::size_t(count)));
}

// Compares against whatever the last successful data read left in CRCAccumulator. The bytes D8h,
// 19h make the word 19D8h.
void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3CRCAndCheck(const QString& name) {
    std::array<std::uint8_t, 2> bytes{};
    ReadJov1Jov3ResponseBlock(name, 2, bytes);
    if (Failed())
        return;
    ReceivedCRC = std::uint16_t(bytes[0] | (bytes[1] << 8));
    if (ReceivedCRC != CRCAccumulator) {
        SetResultWithName(name, KV6Result::BadCRCInResponse);
        JovDebugLine(QStringLiteral("  *** ERROR *** : Incoming CRC (%1) doesn't match calculated CRC (%2)")
                         .arg(Hex4(ReceivedCRC), Hex4(CRCAccumulator)));
    }
}

void TKV6Jov1Jov3LoggerInterface::ReadJov1Jov3OptionalResponseByteAndCRC(const QString& name, std::uint8_t& value) {
    // Silence for 20 ms ends with NoResponse and no text, which the caller can take as "no such
    // byte". Once the byte has come, its CRC is required.
    ReadJov1Jov3ResponseBlockByte(name, value, true, kOptionalByteTimeoutMs);
    if (Failed())
        return;
    CRCAccumulator = UpdateJov1Jov3CRC(0, value);
    ReadJov1Jov3CRCAndCheck(name);
}

// ---- retries and statistics ---------------------------------------------------------------

void TKV6Jov1Jov3LoggerInterface::CommandRetryBackoff() {
    if (!Port())
        return;
    const std::int64_t start = NowMs();
    const bool trace = DebugSwitch(JovDebug::Retries);
    // Waits for a byte, woken by its arrival rather than polling in 1 ms steps.
    while (!Port()->ByteWaiting()) {
        const std::int64_t waited = NowMs() - start;
        if (waited >= kBackoffWaitMs)
            break;
        Port()->WaitForCharacters(std::uint32_t(std::clamp<std::int64_t>(kBackoffWaitMs - waited, 1, kReceiveWaitSliceMs)));
    }
    if (!Port()->ByteWaiting()) {
        if (trace)
            JovDebugLine(QStringLiteral("Command retry backoff: no characters waiting after %1 mS").arg(NowMs() - start));
        return;
    }
    if (trace)
        JovDebugLine(QStringLiteral("Command retry backoff: character waiting after %1 mS").arg(NowMs() - start));
    // Swallow what a confused logger still sends, but not for ever.
    while (Port()->ByteWaiting()) {
        // The 500 ms include the first wait: a byte that arrived after 80 ms leaves 420 ms for
        // swallowing.
        if (NowMs() - start >= 500) {
            if (trace)
                JovDebugLine(QStringLiteral("Command retry backoff: impatience delay exceeded after %1 mS").arg(NowMs() - start));
            return;
        }
        std::uint8_t value = 0;
        // Swallowed bytes also restart the idle time, so the retry need not wake the logger first.
        if (RequireLinkByte(value) != KV6Result::OK) {
            if (trace)
                JovDebugLine(QStringLiteral("Command retry backoff: COM port error swallowing character after %1 mS").arg(NowMs() - start));
            return;
        }
        if (trace)
            JovDebugLine(QStringLiteral("Command retry backoff: character swallowed after %1 mS: %2")
                             .arg(NowMs() - start).arg(value, 2, 16, QLatin1Char('0')));
    }
}

// Call it once the outcome is known and before another read clears the result, since success or
// failure is taken from the current result code.
void TKV6Jov1Jov3LoggerInterface::CountJov1Jov3Command() {
    AddCommandStat(commandStats_, currentCommand_, JovStat::Commands);
    AddCommandStat(commandStats_, currentCommand_, Failed() ? JovStat::Failures : JovStat::Successes);
}

void TKV6Jov1Jov3LoggerInterface::NoteRetry(int attempt, int attempts, const QString& what, const QString& caller,
                                            int counter) {
    // The last attempt is counted as well, although no retry follows it.
    AddCommandStat(commandStats_, currentCommand_, counter);
    const QString who = caller.isEmpty() ? QString() : caller + QStringLiteral(", ");
    // A final failure is logged whatever the debug switches say, and skips the backoff because
    // nothing more will be sent. With 3 attempts, the first two back off and the third ends here.
    if (attempt >= attempts) {
        JovDebugLine(QStringLiteral("**** %1 failed (%2%3 attempts, error \"%4\") ****").arg(what, who).arg(attempt).arg(GetResultText()));
        return;
    }
    if (DebugSwitch(JovDebug::Retries))
        JovDebugLine(QStringLiteral("**** %1 retry (%2%3) ****").arg(what, who).arg(attempt));
    CommandRetryBackoff();
}

void TKV6Jov1Jov3LoggerInterface::RecordAttempts(int counter, int attempts) {
    RaiseCommandStat(commandStats_, currentCommand_, counter, std::uint32_t(attempts));
}

}  // namespace kvw
