#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kvw {

// Number of entries in the rate index the serial link uses; index 15 is the "User" rate.
constexpr int kComPortBaudIndexCount = 16;
constexpr int kComPortDefaultBaudIndex = 6;  // 9600

// Rate in baud of an index; indices outside 0..15 give 9600.
std::uint32_t ComPortBaudRate(int baudIndex);
int NormaliseComPortBaudIndex(int baudIndex);

// A serial device opened raw, 8 data bits, no parity, one stop bit, no flow control, no character
// translation. Every operation reports success as a Boolean and keeps the reason of the last
// failure in LastError(); nothing throws. Used from one thread.
class ComPort {
public:
    ComPort() = default;
    ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // The device opened by Open(int): a COM number is resolved through the process-wide map.
    void SetCOMNumber(std::uint16_t number) { comNumber_ = number; }
    std::uint16_t COMNumber() const { return comNumber_; }

    bool Open();                            // the device mapped to the COM number
    bool OpenDevice(const QString& path);   // a device path directly
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const QString& DevicePath() const { return devicePath_; }
    // The open device is still there (no hang-up: a USB adapter pulled out, the far end of a
    // pseudo-terminal closed) and its COM number still names it (a device plugged in again may
    // come back under another path, and the user may have moved the number). When false,
    // LastError() says why.
    bool StillOnMappedDevice();

    // Rate by index; remembered while closed and applied on open.
    bool SetBaudIndex(int baudIndex);
    int BaudIndex() const { return baudIndex_; }

    // Modem lines; a device without them (a pseudo-terminal) accepts the request.
    bool SetDTR(bool on);
    bool SetRTS(bool on);
    bool HasModemLines() const { return hasModemLines_; }

    // Bytes received and not yet read: those the device holds and those already taken from it.
    bool BytesWaiting(int& count);
    // Bytes already taken from the device and not yet read; a clock that waits on the descriptor
    // itself must not wait while there are any.
    int BytesTaken() const { return int(takenEnd_ - takenNext_); }
    // Sleeps until a byte can be read or the time is up; true when one can (no byte is taken).
    // A precise wait ends on time to the microsecond, not late by the thread's timer slack.
    bool WaitReadable(std::int64_t timeoutMicroseconds, bool precise = false);
    bool BytesUnsent(int& count);

    // Waits up to the read time-out for one byte; a time-out is a failure. What else has come with it
    // is taken from the device at the same time and read from here: one call to the system for an
    // answer, not one for each of its bytes.
    bool ReadByte(std::uint8_t& value);
    bool WriteByte(std::uint8_t value) { return WriteBytes({&value, 1}); }
    // The bytes in order, as few calls to the system as the device takes them in; `written` counts
    // those it took, also when it fails part way.
    bool WriteBytes(std::span<const std::uint8_t> bytes, std::size_t* written = nullptr);
    bool PurgeInput();

    void SetReadTimeoutMs(int milliseconds) { readTimeoutMs_ = milliseconds; }
    int ReadTimeoutMs() const { return readTimeoutMs_; }

    const QString& LastError() const { return lastError_; }
    // The open device's descriptor, for a clock that waits on the line itself; -1 while closed.
    int Descriptor() const { return fd_; }

private:
    bool Fail(const QString& what);
    bool FailErrno(const QString& what, int error);
    bool ApplyTermios();
    bool SetModemLine(int line, bool on, const char* name);

    int fd_ = -1;
    std::uint16_t comNumber_ = 0;
    std::uint16_t openedCOM_ = 0;  // the number Open() resolved; 0 after OpenDevice
    int baudIndex_ = kComPortDefaultBaudIndex;
    int readTimeoutMs_ = 100;
    bool hasModemLines_ = true;
    std::array<std::uint8_t, 512> taken_{};
    std::size_t takenNext_ = 0;
    std::size_t takenEnd_ = 0;
    QString devicePath_;
    QString lastError_;
};

}  // namespace kvw
