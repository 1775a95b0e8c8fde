/*
 * Drives a serial device through a non-blocking descriptor, so reads and writes return at once and
 * the waiting is done in poll() against a deadline. Open() turns the COM number into a path
 * through the global map and hands it to OpenDevice(), which claims the device and sets it up with
 * ApplyTermios(). Incoming bytes pass through taken_, which ReadByte() fills in blocks and
 * BytesWaiting(), WaitReadable() and PurgeInput() must take into account. Failures go through
 * Fail() or FailErrno(), which store the reason and return false.
 */
#include "platform/ComPort.h"

#include "platform/ComPortMapping.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace kvw {

namespace {

// A row's position in the table is its baud index, so the order must stay. Index 7, for example,
// is 14400 with code 0, which sends ApplyTermios() to the custom rate.
struct TBaudEntry {
    std::uint32_t rate;
    speed_t code;  // 0: no standard termios code
};

// 14400, 56000, 128000 and 256000 have no termios code and are set as custom rates.
constexpr std::array<TBaudEntry, kComPortBaudIndexCount> kBaudTable{{
    {110, B110}, {300, B300}, {600, B600}, {1200, B1200}, {2400, B2400}, {4800, B4800},
    {9600, B9600}, {14400, 0}, {19200, B19200}, {38400, B38400}, {56000, 0}, {57600, B57600},
    {115200, B115200}, {128000, 0}, {256000, 0}, {9600, B9600},
}};

// The monotonic clock keeps deadlines right when the wall clock is set during a wait.
std::int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Pseudo-terminals and some adapters have no modem lines.
bool IsNoModemLineError(int error) { return error == ENOTTY || error == EINVAL; }

// A device that is gone reports a hang-up (or an error) to poll(), however long one waits.
constexpr short kDeviceGoneEvents = POLLHUP | POLLERR | POLLNVAL;

constexpr std::int64_t kWriteStallMs = 1000;

}  // namespace

bool SetComPortCustomRate(int fd, std::uint32_t baud);  // ComPortCustomRate.cpp

// The table is indexed without a bounds check, so an index from outside must pass here first: 15
// stays 15, while -1 and 16 both become 6.
int NormaliseComPortBaudIndex(int baudIndex) {
    return baudIndex >= 0 && baudIndex < kComPortBaudIndexCount ? baudIndex : kComPortDefaultBaudIndex;
}

std::uint32_t ComPortBaudRate(int baudIndex) {
    return kBaudTable[std::size_t(NormaliseComPortBaudIndex(baudIndex))].rate;
}

ComPort::~ComPort() { Close(); }

bool ComPort::Fail(const QString& what) {
    lastError_ = what;
    return false;
}

// The error is passed as a value because later system calls may overwrite errno.
bool ComPort::FailErrno(const QString& what, int error) {
    return Fail(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error))));
}

bool ComPort::Open() {
    const QString path = GlobalComPortMap().DeviceForCOM(comNumber_);
    if (path.isEmpty())
        return Fail(QStringLiteral("COM%1 is not mapped to a device").arg(comNumber_));
    if (!OpenDevice(path))
        return false;
    // Set only now, because OpenDevice() resets it to 0. A non-zero number makes
    // StillOnMappedDevice() compare the map with the open path.
    openedCOM_ = comNumber_;
    return true;
}

bool ComPort::OpenDevice(const QString& path) {
    if (IsOpen())
        return Fail(QStringLiteral("%1 is already open").arg(devicePath_));
    const QByteArray native = path.toLocal8Bit();
    // O_NOCTTY keeps the line from becoming the controlling terminal, O_NONBLOCK keeps open() from
    // waiting for a carrier, and O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FailErrno(QStringLiteral("open %1").arg(path), errno);
    // ApplyTermios() and Close() work on fd_, so it is stored before either can be called.
    fd_ = fd;
    devicePath_ = path;
    openedCOM_ = 0;
    hasModemLines_ = true;
    // Exclusive mode makes further ordinary opens of the device fail. A device that does not know
    // the request is still accepted.
    if (::ioctl(fd_, TIOCEXCL) != 0 && !IsNoModemLineError(errno)) {
        // Close() makes system calls of its own, so the error is kept before it runs.
        const int error = errno;
        Close();
        return FailErrno(QStringLiteral("exclusive use of %1").arg(path), error);
    }
    if (!ApplyTermios()) {
        const QString reason = lastError_;
        Close();
        return Fail(reason);
    }
    lastError_.clear();
    return true;
}

// May be called repeatedly, and the destructor relies on that. The path stays readable through
// DevicePath() after closing.
void ComPort::Close() {
    if (fd_ < 0)
        return;
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    // Bytes left from this device must not be read as if they came from the next one opened.
    takenNext_ = takenEnd_ = 0;
}

bool ComPort::ApplyTermios() {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0)
        return FailErrno(QStringLiteral("tcgetattr"), errno);
    ::cfmakeraw(&tio);
    // cfmakeraw() does not clear the second stop bit or hardware flow control, so they are cleared
    // here. CSIZE is a mask and has to be cleared before CS8 is set.
    tio.c_cflag &= ~tcflag_t(CSTOPB | PARENB | CRTSCTS | CSIZE);
    // CLOCAL ignores the carrier line, and CREAD enables the receiver.
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // With both at 0 a read never waits for bytes; ReadByte() does the waiting itself.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // No check is needed here, since baudIndex_ starts at the default and SetBaudIndex() stores
    // only normalised values.
    const TBaudEntry& entry = kBaudTable[std::size_t(baudIndex_)];
    ::cfsetispeed(&tio, entry.code != 0 ? entry.code : B38400);
    ::cfsetospeed(&tio, entry.code != 0 ? entry.code : B38400);
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0)
        return FailErrno(QStringLiteral("tcsetattr"), errno);
    // Must follow tcsetattr(): the custom rate is written over the settings just applied, and the
    // other order would put the stand-by 38400 back.
    if (entry.code == 0 && !SetComPortCustomRate(fd_, entry.rate))
        return FailErrno(QStringLiteral("%1 baud").arg(entry.rate), errno);
    return true;
}

bool ComPort::SetBaudIndex(int baudIndex) {
    const int normalised = NormaliseComPortBaudIndex(baudIndex);
    const int previous = baudIndex_;
    // ApplyTermios() reads the rate from baudIndex_, so the new index is stored first and the
    // previous one put back on failure.
    baudIndex_ = normalised;
    if (IsOpen() && !ApplyTermios()) {
        baudIndex_ = previous;
        return false;
    }
    return true;
}

// Sets or clears just the given line and leaves the others as they are. A device without modem
// lines counts as success, and hasModemLines_ then stays false until the next open.
bool ComPort::SetModemLine(int line, bool on, const char* name) {
    if (!IsOpen())
        return Fail(QStringLiteral("port not open (%1)").arg(QLatin1String(name)));
    int bits = line;
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0)
        return true;
    if (IsNoModemLineError(errno)) {
        hasModemLines_ = false;
        return true;
    }
    return FailErrno(QLatin1String(name), errno);
}

bool ComPort::SetDTR(bool on) { return SetModemLine(TIOCM_DTR, on, "DTR"); }
bool ComPort::SetRTS(bool on) { return SetModemLine(TIOCM_RTS, on, "RTS"); }

bool ComPort::StillOnMappedDevice() {
    if (!IsOpen())
        return Fail(QStringLiteral("port not open"));
    // No events are requested because poll() reports hang-up and error regardless; the zero
    // time-out makes this a mere look.
    pollfd pfd{fd_, 0, 0};
    if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & kDeviceGoneEvents) != 0)
        return Fail(QStringLiteral("%1 has gone (hang-up)").arg(devicePath_));
    if (openedCOM_ != 0) {
        const QString mapped = GlobalComPortMap().DeviceForCOM(openedCOM_);
        if (mapped != devicePath_)
            return Fail(QStringLiteral("COM%1 now stands for %2, not %3")
                            .arg(openedCOM_)
                            .arg(mapped.isEmpty() ? QStringLiteral("no device") : mapped, devicePath_));
    }
    return true;
}

bool ComPort::BytesWaiting(int& count) {
    count = 0;
    if (!IsOpen())
        return Fail(QStringLiteral("port not open"));
    if (::ioctl(fd_, FIONREAD, &count) != 0) {
        count = 0;
        return FailErrno(QStringLiteral("FIONREAD"), errno);
    }
    // The device no longer counts bytes already moved into taken_, so they are added.
    count += BytesTaken();
    return true;
}

// False can mean a failure, but also that the time ran out or a signal ended the wait; those two
// leave LastError() unchanged.
bool ComPort::WaitReadable(std::int64_t timeoutMicroseconds, bool precise) {
    if (!IsOpen())
        return Fail(QStringLiteral("port not open"));
    if (BytesTaken() > 0)
        return true;
    pollfd pfd{fd_, POLLIN, 0};
    const std::int64_t wait = std::max<std::int64_t>(0, timeoutMicroseconds);
    // Splits the wait into seconds and nanoseconds: 1,500,000 us becomes 1 s and 500,000,000 ns.
    const timespec timeout{time_t(wait / 1'000'000), long(wait % 1'000'000) * 1000};
    // The default slack (50 us) would let the kernel end the wait that much later.
    constexpr int kPreciseSlackNs = 1000;
    // The slack belongs to the whole thread, so the old value is read here and restored after the
    // wait. Without a precise wait, -1 keeps it from being touched.
    const int slack = precise ? ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0) : -1;
    const bool tighten = slack > kPreciseSlackNs;
    if (tighten)
        ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(kPreciseSlackNs), 0, 0, 0);
    const int ready = ::ppoll(&pfd, 1, &timeout, nullptr);
    // Restoring the slack may overwrite errno, which is still needed to judge the poll.
    const int pollError = errno;
    if (tighten)
        ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack), 0, 0, 0);
    errno = pollError;
    if (ready < 0 && errno != EINTR)
        return FailErrno(QStringLiteral("poll"), errno);
    return ready > 0 && (pfd.revents & POLLIN) != 0;
}

bool ComPort::BytesUnsent(int& count) {
    count = 0;
    if (!IsOpen())
        return Fail(QStringLiteral("port not open"));
    if (::ioctl(fd_, TIOCOUTQ, &count) != 0) {
        count = 0;
        return FailErrno(QStringLiteral("TIOCOUTQ"), errno);
    }
    return true;
}

bool ComPort::ReadByte(std::uint8_t& value) {
    if (!IsOpen())
        return Fail(QStringLiteral("port not open"));
    if (takenNext_ < takenEnd_) {
        value = taken_[takenNext_++];
        return true;
    }
    // One deadline covers the whole call, so interrupted or fruitless waits do not extend it.
    const std::int64_t deadline = MonotonicMs() + readTimeoutMs_;
    for (;;) {
        const ssize_t got = ::read(fd_, taken_.data(), taken_.size());
        if (got > 0) {
            value = taken_[0];
            // The first byte is returned now and the rest kept. If 5 bytes came, the range becomes
            // 1 to 5 and the next four calls need no read().
            takenNext_ = 1;
            takenEnd_ = std::size_t(got);
            return true;
        }
        if (got < 0 && errno != EAGAIN && errno != EINTR)
            return FailErrno(QStringLiteral("read"), errno);
        const std::int64_t left = deadline - MonotonicMs();
        if (left <= 0)
            return Fail(QStringLiteral("read time-out (%1 ms)").arg(readTimeoutMs_));
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, int(left));
        if (ready < 0 && errno != EINTR)
            return FailErrno(QStringLiteral("poll"), errno);
        // Nothing more will come from a device that has gone (a hung-up line reads as readable and
        // then gives nothing): waiting out the time-out would only spin on the hang-up.
        if (ready > 0 && (pfd.revents & kDeviceGoneEvents) != 0)
            return Fail(QStringLiteral("%1 has gone (hang-up)").arg(devicePath_));
    }
}

bool ComPort::WriteBytes(std::span<const std::uint8_t> bytes, std::size_t* written) {
    std::size_t done = 0;
    // Each return goes through here so that the caller learns how many bytes were taken, on
    // failure too.
    const auto report = [&](bool ok) {
        if (written != nullptr)
            *written = done;
        return ok;
    };
    if (!IsOpen())
        return report(Fail(QStringLiteral("port not open")));
    std::int64_t deadline = MonotonicMs() + kWriteStallMs;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += std::size_t(put);
            // For example, a device that takes a part every 600 ms never times out, however long
            // the whole write lasts.
            deadline = MonotonicMs() + kWriteStallMs;  // the time-out is for a device that takes nothing
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR)
            return report(FailErrno(QStringLiteral("write"), errno));
        const std::int64_t left = deadline - MonotonicMs();
        if (left <= 0)
            return report(Fail(QStringLiteral("write time-out")));
        // The result is not needed: the next write() reports an error, and the deadline ends a
        // wait without progress.
        pollfd pfd{fd_, POLLOUT, 0};
        ::poll(&pfd, 1, int(left));
    }
    return report(true);
}

bool ComPort::PurgeInput() {
    if (!IsOpen())
        return Fail(QStringLiteral("port not open"));
    // Both places that hold input must be emptied, or ReadByte() would still return old bytes from
    // taken_.
    takenNext_ = takenEnd_ = 0;
    if (::tcflush(fd_, TCIFLUSH) != 0)
        return FailErrno(QStringLiteral("tcflush"), errno);
    return true;
}

}  // namespace kvw
