/*
 * Runs the byte traffic of one COM port: opening and closing, rate and control lines, sending,
 * reading, draining and waiting. Sends meet in SendBytes and reads in ReadByteEx; both leave their
 * outcome in LastOK, which the next call may overwrite, so it has to be checked at once. A
 * remembered count of waiting bytes links the looks to the reads and is reset on open, close and
 * purge. Activity times link sends, reads and line changes to closing, and closing sets the
 * earliest time of the next open.
 */
#include "loggercomms/link/SerialInterface2.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/HiResTimers.h"
#include "foundation/ODShell.h"

#include <algorithm>

namespace kvw {

namespace {

// A byte counts as recent while its age is below this: at 99 ms it does, at 100 ms it no longer
// does.
constexpr std::uint32_t kActivityWindowMs = 100;
// At 9600 baud a character takes about 1.04 ms, so this gap is just under two characters long.
constexpr std::int64_t kFlushSilenceUs = 2000;
constexpr std::int64_t kFlushLimitUs = 1'000'000;
// Limits the debug line only; the bytes beyond it are dropped from the input all the same.
constexpr int kFlushShownCharacters = 64;
constexpr std::uint32_t kOpenFailureSleepMs = 100;

// The position is the baud index, so the order is fixed: 4 must stay "2400" and 8 "19200" to agree
// with kBaudIndex2400 and kBaudIndex19200.
const std::array<const char*, kComPortBaudIndexCount> kBaudNames{
    "110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
    "38400", "56000", "57600", "115200", "128000", "256000", "User"};

// The local static is built on first use, and all ports share this one timer.
THiResTimer& RXByteTimer() {
    static THiResTimer timer(QStringLiteral("Serial Interface RX Byte"));
    return timer;
}

QString HexByte(std::uint8_t value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')); }

}  // namespace

QString BaudRateName(int baudIndex) {
    return QString::fromLatin1(kBaudNames[std::size_t(NormaliseComPortBaudIndex(baudIndex))]);
}

// 9600 baud gives 10 / 9600 * 1000 = 1.04 ms and 2400 baud 4.17 ms. Index 15 ("User") is reckoned
// as 9600.
double BaudCharacterTimeMs(int baudIndex) {
    const int index = NormaliseComPortBaudIndex(baudIndex);
    const std::uint32_t baud = index == 15 ? 9600 : ComPortBaudRate(index);
    return 10.0 / baud * 1000.0;
}

// A null clock falls back to the steady one, because the methods use clock_ without a null check.
// The stored times are zeroed since readings of two clocks cannot be compared.
void TSerialInterface2::SetLineClock(std::shared_ptr<TLineClock> clock) {
    clock_ = clock ? std::move(clock) : SteadyLineClock();
    lastLineActivityUs_ = reopenNotBeforeUs_ = 0;
}

void TSerialInterface2::DebugLine(const QString& text) const {
    ODSLogText(QStringLiteral("Serial: (COM%1) %2").arg(GetCOMNumber(), -2).arg(text));
}

void TSerialInterface2::ErrorLine(const QString& text) const {
    if (Switch(SerialDebug::Errors))
        DebugLine(text);
}

// Error lines of SendBytes use this too, so a redacted byte does not show up there either.
QString TSerialInterface2::TraceByte(std::uint8_t value) const {
    return traceRedacted_ ? QStringLiteral("**") : HexByte(value);
}

void TSerialInterface2::OpenSerialInterface(std::uint16_t comNumber) {
    LastOK = false;
    knownWaiting_ = 0;
    port_.SetCOMNumber(comNumber);
    // Waits out what is left of the pause set by the last close: closed at 1000 ms with a 500 ms
    // pause, an open at 1200 ms sleeps 300 ms.
    clock_->SleepUntilUs(reopenNotBeforeUs_);
    if (port_.Open()) {
        NoteLineActivity();
        if (Switch(SerialDebug::OpenClose))
            DebugLine(QStringLiteral("Open COM%1").arg(comNumber));
        LastOK = true;
        return;
    }
    ErrorLine(QStringLiteral("  **** ERROR **** OpenSerialInterface (COM%1): %2").arg(comNumber).arg(port_.LastError()));
    if (Switch(SerialDebug::OpenClose))
        DebugLine(QStringLiteral("attempting to close COM%1").arg(comNumber));
    port_.Close();
    // Slows down a caller that tries again at once after a failed open.
    clock_->SleepMs(kOpenFailureSleepMs);
}

void TSerialInterface2::OpenSerialInterfaceIfClosed(std::uint16_t comNumber, int baudIndex,
                                                    std::uint32_t settleDelayMs, bool rtsState, bool dtrState) {
    if (IsOpen()) {
        if (StillOnDevice(comNumber)) {
            if (Switch(SerialDebug::OpenClose))
                DebugLine(QStringLiteral("  INFO:  COM%1 already open (OpenSerialInterface)").arg(GetCOMNumber()));
            // The open port is kept with its present rate and line states; baudIndex, rtsState,
            // dtrState and settleDelayMs have no effect on this path.
            LastOK = true;
            return;
        }
        // Bytes from another device, or none at all, would be taken for the logger's answers.
        if (Switch(SerialDebug::OpenClose))
            DebugLine(QStringLiteral("  INFO:  COM%1 open on %2, which is not the port asked for any more: %3")
                          .arg(GetCOMNumber())
                          .arg(port_.DevicePath(),
                               comNumber != GetCOMNumber() ? QStringLiteral("COM%1 asked for").arg(comNumber)
                                                           : port_.LastError()));
        port_.Close();
        knownWaiting_ = 0;
    }
    OpenSerialInterface(comNumber);
    if (!LastOK)
        return;
    // Mind the order of the two flags: this method takes RTS before DTR, SetSerialBaudrateEx takes
    // DTR before RTS, and both are bool, so a swap would compile.
    SetSerialBaudrateEx(baudIndex, dtrState, rtsState);
    if (LastOK && settleDelayMs > 0)
        clock_->SleepMs(settleDelayMs);
}

bool TSerialInterface2::StillOnDevice(std::uint16_t comNumber) {
    return IsOpen() && comNumber == GetCOMNumber() && port_.StillOnMappedDevice();
}

void TSerialInterface2::SetSerialBaudrate(int baudIndex) {
    LastOK = port_.SetBaudIndex(NormaliseComPortBaudIndex(baudIndex));
    if (!LastOK)
        ErrorLine(QStringLiteral("  **** ERROR **** SetSerialBaudrate (%1): %2").arg(BaudRateName(baudIndex), port_.LastError()));
}

// Each step runs only if the one before succeeded, so LastOK ends as the result of the last step
// tried and a failed rate leaves both lines untouched.
void TSerialInterface2::SetSerialBaudrateEx(int baudIndex, bool dtrState, bool rtsState) {
    SetSerialBaudrate(baudIndex);
    // Each line goes to the opposite state first, so every request makes an edge on the line.
    if (LastOK)
        SetDTRState(!dtrState);
    if (LastOK)
        SetDTRState(dtrState);
    if (LastOK)
        SetRTSState(!rtsState);
    if (LastOK)
        SetRTSState(rtsState);
}

// LastOK tells here whether the port was open, not whether the buffer drained: after a time-out it
// is true as well and only the trace shows the difference.
void TSerialInterface2::WaitForTXBufferEmpty(const QString& caller, std::uint32_t timeoutMs) {
    static const QString kName = QStringLiteral("WaitForTXBufferEmpty");
    if (!IsOpen()) {
        LastOK = false;
        if (Switch(SerialDebug::Trace))
            DebugLine(QStringLiteral("%1/%2:  **** ERROR **** COM%3 not open (WaitForTXBufferEmpty)")
                          .arg(caller, kName).arg(GetCOMNumber()));
        return;
    }
    if (CharactersOutWaiting() > 0) {
        const std::uint32_t start = TickCountMs();
        while (CharactersOutWaiting() > 0) {
            // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
            // 0x10 it gives 32 ms.
            if (TickCountMs() - start >= timeoutMs) {
                if (Switch(SerialDebug::Trace))
                    DebugLine(QStringLiteral("%1/%2: output buffer still not empty after %3 mS").arg(caller, kName).arg(timeoutMs));
                break;
            }
            BusyWait1ms();
        }
        // The last character is still in the shift register when the buffer reads empty.
        BusyWaitMs(std::uint32_t(CharacterTimeMs(1) + 0.5));
        // The quiet time before a close is thus counted from the end of the output, not from the
        // moment the bytes were handed over.
        NoteLineActivity();
        if (Switch(SerialDebug::Trace))
            DebugLine(QStringLiteral("%1/%2: output buffer empty after %3 mS").arg(caller, kName).arg(TickCountMs() - start));
    }
    LastOK = true;
}

void TSerialInterface2::CloseSerialInterface(const QString& caller, std::uint32_t delayBeforeMs, std::uint32_t delayAfterMs) {
    if (!IsOpen()) {
        if (Switch(SerialDebug::OpenClose))
            DebugLine(QStringLiteral("  INFO:  COM%1 already closed (CloseSerialInterface)").arg(GetCOMNumber()));
        LastOK = true;
        return;
    }
    // Only the missing part of the quiet time is slept: with 50 ms asked for and the last activity
    // 30 ms ago, 20 ms remain, and after 50 ms or more nothing does.
    clock_->SleepUntilUs(lastLineActivityUs_ + std::int64_t(delayBeforeMs) * 1000);
    port_.Close();
    knownWaiting_ = 0;
    if (Switch(SerialDebug::OpenClose))
        DebugLine(QStringLiteral("Close COM%1 (%2)").arg(GetCOMNumber()).arg(caller));
    // The larger value wins, so a close with a short pause cannot cut a longer one that is still
    // running.
    reopenNotBeforeUs_ = std::max(reopenNotBeforeUs_, clock_->NowUs() + std::int64_t(delayAfterMs) * 1000);
    LastOK = true;
}

// Works in two stages: bytes still arriving are read until the line falls silent, then the port's
// buffer is purged. A read that fails in the first stage does not end the flush; LastOK comes from
// the purge.
void TSerialInterface2::FlushIncomingBuffer(const QString& caller) {
    const QString prefix = QStringLiteral("%1/FlushIncomingBuffer (COM%2):").arg(caller).arg(GetCOMNumber());
    if (!IsOpen()) {
        LastOK = false;
        ErrorLine(prefix + QStringLiteral("  **** ERROR **** COM port not open"));
        return;
    }
    const std::uint32_t start = TickCountMs();
    const QByteArray flushed = ReadUntilQuiet(kFlushSilenceUs, kFlushLimitUs);
    if (!flushed.isEmpty() && Switch(SerialDebug::Flush))
        DebugLine(prefix + QStringLiteral("  Characters flushed: %1").arg(ControlCharsToText(flushed.left(kFlushShownCharacters))));
    knownWaiting_ = 0;
    if (!port_.PurgeInput()) {
        LastOK = false;
        ErrorLine(prefix + QStringLiteral("  **** ERROR **** FlushIncomingBuffer (%1): %2")
                               .arg(CharactersOutWaiting()).arg(port_.LastError()));
        return;
    }
    // Done even with the trace off, because it also sets knownWaiting_ to what arrived after the
    // purge. Such bytes are not treated as a failure.
    const int still = CharactersInWaiting();
    if (Switch(SerialDebug::Trace)) {
        if (still > 0)
            DebugLine(prefix + QStringLiteral(" WARNING: characters still buffered (%1) after purge").arg(still));
        else
            DebugLine(prefix + QStringLiteral(" %1 mS. No characters read").arg(TickCountMs() - start));
    }
    LastOK = true;
}

QByteArray TSerialInterface2::ReadUntilQuiet(std::int64_t silenceUs, std::int64_t limitUs) {
    // Silence is waited for, not polled: the wait ends with the first byte or the deadline.
    const std::int64_t begun = clock_->NowUs();
    // Each byte read moves this deadline on, while the overall limit stays where it is: with 2000
    // us of silence and a limit of 1,000,000 us, a byte at 999,500 us moves it to 1,001,500, yet
    // the loop ends at 1,000,000.
    std::int64_t deadline = begun + silenceUs;
    QByteArray read;
    for (;;) {
        if (ByteWaiting()) {
            const std::uint8_t b = ReadByte();
            // A failed read ends the loop with the bytes got so far; LastOK stays false for the
            // caller.
            if (!LastOK)
                break;
            read.append(char(b));
            deadline = clock_->NowUs() + silenceUs;
        }
        const std::int64_t until = std::min(deadline, begun + limitUs);
        if (clock_->NowUs() >= until)
            break;
        clock_->WaitReadableUntilUs(port_, until, true);
    }
    return read;
}

// Unlike FlushIncomingBuffer it purges nothing and lets the caller choose both times. On a closed
// port it returns without touching LastOK.
void TSerialInterface2::DiscardUntilQuiet(const QString& caller, std::uint32_t quietMs, std::uint32_t limitMs) {
    if (!IsOpen())
        return;
    const QByteArray dropped = ReadUntilQuiet(std::int64_t(quietMs) * 1000, std::int64_t(limitMs) * 1000);
    if (!dropped.isEmpty() && Switch(SerialDebug::Flush))
        DebugLine(QStringLiteral("%1/DiscardUntilQuiet (COM%2):  Characters dropped: %3")
                      .arg(caller)
                      .arg(GetCOMNumber())
                      .arg(ControlCharsToText(dropped.left(kFlushShownCharacters))));
}

void TSerialInterface2::SendBytes(std::span<const std::uint8_t> bytes) {
    LastOK = false;
    if (!IsOpen()) {
        ErrorLine(QStringLiteral("  **** ERROR **** COM%1 not open (SendByte)").arg(GetCOMNumber()));
        return;
    }
    std::size_t written = 0;
    // A failed write may still have taken some bytes. If 2 of 4 were taken, the trace shows three,
    // the error line names bytes[2], and bytesSent_ grows by 2.
    const bool sent = port_.WriteBytes(bytes, &written);
    // The trace tells each byte handed over, and the one that failed, as it would byte by byte.
    if (Switch(SerialDebug::Trace))
        for (std::size_t i = 0; i < std::min(bytes.size(), written + (sent ? 0 : 1)); ++i)
            DebugLine(QStringLiteral("SendByte: %1").arg(TraceByte(bytes[i])));
    bytesSent_ += written;
    if (written > 0)
        MarkSendActivity();
    if (!sent) {
        int unsent = 0;
        port_.BytesUnsent(unsent);
        ErrorLine(QStringLiteral("  **** ERROR **** SendByte (%1, %2): %3")
                      .arg(TraceByte(bytes[written]))
                      .arg(unsent)
                      .arg(port_.LastError()));
        return;
    }
    LastOK = true;
}

// The low byte goes first: 0x1234 is sent as 0x34, 0x12.
void TSerialInterface2::SendWord(std::uint16_t value) { SendTwoBytes(std::uint8_t(value & 0xFF), std::uint8_t(value >> 8)); }

void TSerialInterface2::SendTwoBytes(std::uint8_t first, std::uint8_t second) {
    const std::array<std::uint8_t, 2> bytes{first, second};
    SendBytes(bytes);
}

void TSerialInterface2::SendFourBytes(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
    const std::array<std::uint8_t, 4> bytes{b1, b2, b3, b4};
    SendBytes(bytes);
}

// Returns 0 on failure, which is also a valid byte, so only LastOK tells them apart. It does not
// mark receive activity; ReadByte adds that.
std::uint8_t TSerialInterface2::ReadByteEx() {
    LastOK = false;
    if (!IsOpen()) {
        ErrorLine(QStringLiteral("  **** ERROR **** COM%1 not open (ReadByteEx)").arg(GetCOMNumber()));
        return 0;
    }
    std::uint8_t value = 0;
    bool read = false;
    {
        // The inner block ends the timing right after the port read, which keeps the trace output
        // out of the measurement.
        THiResTimerScope timing(RXByteTimer());
        read = port_.ReadByte(value);
    }
    if (!read) {
        knownWaiting_ = 0;
        ErrorLine(QStringLiteral("  **** ERROR **** ReadByteEx: %1").arg(port_.LastError()));
        return 0;
    }
    // Held at 0 because a byte may be read without a look before it, when the count is already 0.
    knownWaiting_ = std::max(knownWaiting_ - 1, 0);
    ++bytesRead_;
    if (Switch(SerialDebug::Trace))
        DebugLine(QStringLiteral("ReadByteEx: %1").arg(TraceByte(value)));
    LastOK = true;
    return value;
}

std::uint8_t TSerialInterface2::ReadByte() {
    if (!IsOpen()) {
        LastOK = false;
        ErrorLine(QStringLiteral("  **** ERROR **** COM%1 not open (ReadByte)").arg(GetCOMNumber()));
        return 0;
    }
    const std::uint8_t value = ReadByteEx();
    if (LastOK)
        MarkReceiveActivity();
    return value;
}

// Drops what is buffered now without waiting for bytes still on their way, as FlushIncomingBuffer
// does.
void TSerialInterface2::PurgeInput() {
    knownWaiting_ = 0;
    LastOK = port_.PurgeInput();
}

int TSerialInterface2::CharactersInWaiting() {
    if (!IsOpen()) {
        ErrorLine(QStringLiteral("  **** ERROR **** COM%1 not open (CharactersInWaiting)").arg(GetCOMNumber()));
        return 0;
    }
    int count = 0;
    if (!port_.BytesWaiting(count))
        ErrorLine(QStringLiteral("  **** ERROR **** Exception in CharactersInWaiting: %1").arg(port_.LastError()));
    knownWaiting_ = count;
    return count;
}

// If a look finds 12 bytes, the next 12 reads count knownWaiting_ down to 0 without another query,
// and the port is asked again for the 13th.
bool TSerialInterface2::ByteWaiting() {
    return (knownWaiting_ > 0 && IsOpen()) || CharactersInWaiting() > 0;
}

bool TSerialInterface2::WaitForCharacters(std::uint32_t timeoutMs) {
    if (!IsOpen())
        return false;
    if (ByteWaiting())
        return true;
    clock_->WaitReadableUntilUs(port_, clock_->NowUs() + std::int64_t(timeoutMs) * 1000, false);
    // The answer comes from a fresh query, not from how the wait ended, so a byte arriving at the
    // last moment still counts.
    return CharactersInWaiting() > 0;
}

// Gives 0 on a closed port, which also lets the loop in WaitForTXBufferEmpty end if the port
// closes meanwhile.
int TSerialInterface2::CharactersOutWaiting() {
    if (!IsOpen()) {
        ErrorLine(QStringLiteral("  **** ERROR **** COM%1 not open (CharactersOutWaiting)").arg(GetCOMNumber()));
        return 0;
    }
    int count = 0;
    if (!port_.BytesUnsent(count))
        ErrorLine(QStringLiteral("  **** ERROR **** CharactersOutWaiting: %1").arg(port_.LastError()));
    return count;
}

void TSerialInterface2::SetDTRState(bool on) {
    LastOK = false;
    if (!IsOpen()) {
        ErrorLine(QStringLiteral("  **** ERROR **** COM%1 not open (SetDTRState=%2)").arg(GetCOMNumber()).arg(int(on)));
        return;
    }
    LastOK = port_.SetDTR(on);
    // Noted whether or not the request succeeded, so a close after it keeps its full quiet time.
    NoteLineActivity();
    if (!LastOK)
        ErrorLine(QStringLiteral("  **** ERROR **** SetDTRState=%1: %2").arg(int(on)).arg(port_.LastError()));
}

void TSerialInterface2::SetRTSState(bool on) {
    LastOK = false;
    if (!IsOpen()) {
        ErrorLine(QStringLiteral("  **** ERROR **** COM%1 not open (SetRTSState=%2)").arg(GetCOMNumber()).arg(int(on)));
        return;
    }
    LastOK = port_.SetRTS(on);
    NoteLineActivity();
    if (!LastOK)
        ErrorLine(QStringLiteral("  **** ERROR **** SetRTSState=%1: %2").arg(int(on)).arg(port_.LastError()));
}

// Both flags are renewed together, so a send also ends a receive flag that has run out.
void TSerialInterface2::RecomputeActivity() {
    const std::uint32_t now = TickCountMs();
    receiving_ = now - lastReceiveTime_ < kActivityWindowMs;
    sending_ = now - lastSendTime_ < kActivityWindowMs;
}

void TSerialInterface2::MarkReceiveActivity() {
    NoteLineActivity();
    lastReceiveTime_ = TickCountMs();
    RecomputeActivity();
}

void TSerialInterface2::MarkSendActivity() {
    NoteLineActivity();
    lastSendTime_ = TickCountMs();
    RecomputeActivity();
}

// Worked out afresh at each call, since the stored flag would stay true when traffic stops and
// nothing marks activity any more.
bool TSerialInterface2::ReceivedRecently() {
    receiving_ = TickCountMs() - lastReceiveTime_ < kActivityWindowMs;
    return receiving_;
}

bool TSerialInterface2::SentRecently() {
    sending_ = TickCountMs() - lastSendTime_ < kActivityWindowMs;
    return sending_;
}

}  // namespace kvw
