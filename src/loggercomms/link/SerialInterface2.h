#pragma once

// The one byte pipe between the program and a logger, on a ComPort. No operation throws: each
// records its outcome in LastOK, and with the error switch on writes an "**** ERROR ****" line.

#include "loggercomms/link/KV6LineClock.h"
#include "platform/ComPort.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace kvw {

// The four switch bytes and the word the facade hands to the port and every engine.
struct TLoggerInterfaceDebugOptions {
    std::array<std::uint8_t, 4> Switches{};  // 0 bytes and waits, 1 flushed characters, 2 opens and closes, 3 errors
    std::uint16_t Value = 0;
};

namespace SerialDebug {
inline constexpr int Trace = 0;
inline constexpr int Flush = 1;
inline constexpr int OpenClose = 2;
inline constexpr int Errors = 3;
}  // namespace SerialDebug

inline constexpr int kBaudIndex2400 = 4;
inline constexpr int kBaudIndex19200 = 8;

QString BaudRateName(int baudIndex);           // "9600" for an index outside 0..15
double BaudCharacterTimeMs(int baudIndex);     // 10 bits a character

// The longest a receive loop sleeps in one go while it waits for a byte: a byte ends the sleep at
// once, the loop's own time-outs are checked again after it.
inline constexpr std::uint32_t kReceiveWaitSliceMs = 5;

class TSerialInterface2 {
public:
    TSerialInterface2() = default;
    virtual ~TSerialInterface2() = default;
    TSerialInterface2(const TSerialInterface2&) = delete;
    TSerialInterface2& operator=(const TSerialInterface2&) = delete;

    void SetDebugOptions(const TLoggerInterfaceDebugOptions& options) { debugOptions_ = options; }
    // The clock every wait of the line and of the engines on it is timed by; none: the steady clock.
    // The line's times kept so far are taken as long past.
    void SetLineClock(std::shared_ptr<TLineClock> clock);
    TLineClock& LineClock() const { return *clock_; }
    // Milliseconds of the line clock cut to 32 bits, as a tick counter; compare by unsigned difference.
    std::uint32_t TickCountMs() const { return std::uint32_t(clock_->NowMs()); }
    // Waits until at least n ms of the line clock have passed.
    void BusyWaitMs(std::uint32_t milliseconds) { clock_->SleepMs(milliseconds); }
    void BusyWait1ms() { BusyWaitMs(1); }
    void BusyWait55ms() { BusyWaitMs(55); }
    bool IsOpen() const { return port_.IsOpen(); }
    std::uint16_t GetCOMNumber() const { return port_.COMNumber(); }
    void SetCOMNumber(std::uint16_t number) { port_.SetCOMNumber(number); }

    void OpenSerialInterface(std::uint16_t comNumber);
    // An open port is kept only while it is open on `comNumber` and on the device that number
    // names; otherwise it is opened again (the rate and lines set as for a closed port).
    void OpenSerialInterfaceIfClosed(std::uint16_t comNumber, int baudIndex, std::uint32_t settleDelayMs,
                                     bool rtsState, bool dtrState);
    // Open on `comNumber`, on the device that number names now, and that device has not gone.
    bool StillOnDevice(std::uint16_t comNumber);
    void SetSerialBaudrate(int baudIndex);
    void SetSerialBaudrateEx(int baudIndex, bool dtrState, bool rtsState);
    void SetSerialBaudrateDefaultLines(int baudIndex) { SetSerialBaudrateEx(baudIndex, true, false); }
    int GetBaudIndex() const { return port_.BaudIndex(); }
    double CharacterTimeMs(int count) const { return count * BaudCharacterTimeMs(GetBaudIndex()); }

    void WaitForTXBufferEmpty(const QString& caller, std::uint32_t timeoutMs);
    // The port closes once the line has been quiet for `delayBeforeMs` since the port was opened,
    // a line was set, the output drained or a byte was last sent or read; it is not opened again
    // within `delayAfterMs` of closing (the next open waits out the rest). So the caller does not
    // sit out time the line has already rested.
    void CloseSerialInterface(const QString& caller, std::uint32_t delayBeforeMs, std::uint32_t delayAfterMs);
    void FlushIncomingBuffer(const QString& caller);
    // Reads and drops what still arrives until the line has been quiet for `quietMs`, for at most
    // `limitMs`: the rest of an answer cut off by a time-out must not be taken for the next one.
    void DiscardUntilQuiet(const QString& caller, std::uint32_t quietMs, std::uint32_t limitMs);

    void SendByte(std::uint8_t value) { SendBytes({&value, 1}); }
    // The bytes in order, handed to the port at once (a packet, not a byte a call); LastOK only when
    // every one was taken.
    void SendBytes(std::span<const std::uint8_t> bytes);
    void SendWord(std::uint16_t value);
    void SendTwoBytes(std::uint8_t first, std::uint8_t second);
    void SendFourBytes(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
    std::uint8_t ReadByteEx();
    std::uint8_t ReadByte();
    void PurgeInput();
    int CharactersInWaiting();
    // Whether a byte is waiting. Bytes a look found stay in the port's buffer until read or
    // purged, so the port is asked again only once those are taken: a receive loop looks before
    // each byte, and a packet would otherwise cost a look for each.
    bool ByteWaiting();
    // Sleeps until a byte is waiting or the time is up; true when one is waiting.
    bool WaitForCharacters(std::uint32_t timeoutMs);
    int CharactersOutWaiting();
    void SetDTRState(bool on);
    void SetRTSState(bool on);

    void MarkReceiveActivity();
    void MarkSendActivity();
    bool ReceivedRecently();
    bool SentRecently();

    // Transfers that carry a pass-phrase digest show their bytes as "**" in the byte trace.
    void SetByteTraceRedacted(bool redacted) { traceRedacted_ = redacted; }

    bool LastOK = false;
    std::uint64_t BytesSent() const { return bytesSent_; }
    std::uint64_t BytesRead() const { return bytesRead_; }
    std::uint32_t LastReceiveTime() const { return lastReceiveTime_; }
    std::uint32_t LastSendTime() const { return lastSendTime_; }
    ComPort& Port() { return port_; }

protected:
    void DebugLine(const QString& text) const;
    void ErrorLine(const QString& text) const;
    bool Switch(int index) const { return debugOptions_.Switches[std::size_t(index)] != 0; }

private:
    void RecomputeActivity();
    // Reads until the line has been quiet for `silence` or `limit` has passed; the bytes read.
    QByteArray ReadUntilQuiet(std::int64_t silenceUs, std::int64_t limitUs);
    QString TraceByte(std::uint8_t value) const;

    void NoteLineActivity() { lastLineActivityUs_ = clock_->NowUs(); }

    ComPort port_;
    std::shared_ptr<TLineClock> clock_ = SteadyLineClock();
    TLoggerInterfaceDebugOptions debugOptions_;
    std::int64_t lastLineActivityUs_ = 0;  // opened, a line set, the output drained, a byte sent or read
    std::int64_t reopenNotBeforeUs_ = 0;
    std::uint64_t bytesSent_ = 0;
    std::uint64_t bytesRead_ = 0;
    std::atomic<std::uint32_t> lastReceiveTime_{0};
    std::atomic<std::uint32_t> lastSendTime_{0};
    bool receiving_ = false;
    bool sending_ = false;
    bool traceRedacted_ = false;
    int knownWaiting_ = 0;  // bytes the last look found that are still in the port's buffer
};

// The facade's one port, shared by the three engines.
class TKV6LoggerInterfaceCOMPort final : public TSerialInterface2 {};

// The clock of an engine's port; the steady clock while it has none.
inline TLineClock& LineClockOf(const TSerialInterface2* port) {
    return port != nullptr ? port->LineClock() : *SteadyLineClock();
}

}  // namespace kvw
