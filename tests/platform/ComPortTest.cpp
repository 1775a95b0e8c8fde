/*
 * Drives ComPort against a pseudo-terminal, so that opening, line settings, byte transfer,
 * timeouts and purging are checked without serial hardware. The port opens the slave end by its
 * path, the test reads and writes the master, and the test's own slave descriptor shows the
 * terminal settings the port has made. Arriving bytes are waited for with a deadline, since they
 * may reach the other end later than the write.
 */
#include "platform/ComPort.h"
#include "platform/ComPortMapping.h"

#include "support/Deadline.h"

#include <gtest/gtest.h>

#include <chrono>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace kvw {
namespace {

// A pseudo-terminal pair whose master end the test plays.
class PtyPair {
public:
    PtyPair() {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~PtyPair() {
        ::close(master);
        ::close(slave);
    }
    // What the port sent, once `count` bytes have come or the deadline has passed.
    QByteArray ReadMaster(qsizetype count) const {
        // Lives outside the lambda so that bytes add up over repeated checks. The master is
        // non-blocking: read returns -1 once nothing is left, which ends the inner loop instead of
        // hanging. After the deadline a short result is returned as it is.
        QByteArray got;
        test::HoldsWithin([&] {
            char buffer[64];
            for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
                got.append(buffer, n);
            return got.size() >= count;
        });
        return got;
    }
    void WriteMaster(const QByteArray& bytes) const {
        ASSERT_EQ(::write(master, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    int master = -1;
    int slave = -1;
    QString path;
};

TEST(ComPortTest, BaudIndexOutsideTheTableMeans9600) {
    const struct {
        int index;
        std::uint32_t baud;
    } cases[] = {{0, 110}, {4, 2400}, {6, 9600}, {8, 19200}, {12, 115200}, {15, 9600}, {16, 9600}, {40, 9600}, {-1, 9600}};
    for (const auto& c : cases)
        EXPECT_EQ(ComPortBaudRate(c.index), c.baud) << c.index;
}

TEST(ComPortTest, OpensRawAtTheRequestedRateAndToleratesMissingModemLines) {
    PtyPair pty;
    ASSERT_FALSE(pty.path.isEmpty());
    ComPort port;
    ASSERT_TRUE(port.SetBaudIndex(4));
    ASSERT_TRUE(port.OpenDevice(pty.path)) << port.LastError().toStdString();
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B2400));
    // The terminal must not wait for whole lines, echo, or turn bytes such as 0x03 into signals.
    // Further down, IXON would swallow 0x11 and 0x13, and ICRNL would turn 0x0d into 0x0a.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    // The mask must leave exactly CS8: eight data bits, no parity, one stop bit and no RTS/CTS
    // flow control.
    EXPECT_EQ(tio.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t(CS8));

    // A pseudo-terminal has no modem lines; setting them still reports success, and HasModemLines
    // tells the difference.
    EXPECT_TRUE(port.SetDTR(true));
    EXPECT_TRUE(port.SetRTS(false));
    EXPECT_FALSE(port.HasModemLines());

    ASSERT_TRUE(port.SetBaudIndex(8));
    ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B19200));
    ASSERT_TRUE(port.SetBaudIndex(7)) << port.LastError().toStdString();
    EXPECT_EQ(port.BaudIndex(), 7);
    ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(0010000)) << "14400 is a custom rate (the kernel's BOTHER)";
}

TEST(ComPortTest, MovesBinaryBytesBothWaysAndCountsWhatWaits) {
    PtyPair pty;
    ComPort port;
    ASSERT_TRUE(port.OpenDevice(pty.path));
    // The length is given because the first byte is zero and would end a C string at once.
    const QByteArray binary("\x00\x0d\x0a\x11\x13\x7f\xff\x03", 8);
    for (char c : binary)
        ASSERT_TRUE(port.WriteByte(std::uint8_t(c)));
    EXPECT_EQ(pty.ReadMaster(binary.size()), binary);

    pty.WriteMaster(binary);
    int waiting = 0;
    // The kernel hands bytes from one end to the other a moment later: all of them count once there.
    EXPECT_TRUE(test::HoldsWithin([&] { return port.BytesWaiting(waiting) && waiting >= binary.size(); }));
    EXPECT_EQ(waiting, binary.size());
    QByteArray read;
    std::uint8_t b = 0;
    // The size is tested first, so that no further ReadByte runs into its timeout after the last
    // byte.
    while (read.size() < binary.size() && port.ReadByte(b))
        read.append(char(b));
    EXPECT_EQ(read, binary);
    int unsent = -1;
    EXPECT_TRUE(port.BytesUnsent(unsent));
    EXPECT_EQ(unsent, 0);
}

TEST(ComPortTest, ReadTimesOutAsAFailureAndPurgeEmptiesTheInput) {
    PtyPair pty;
    ComPort port;
    ASSERT_TRUE(port.OpenDevice(pty.path));
    port.SetReadTimeoutMs(30);
    std::uint8_t b = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.ReadByte(b));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
    EXPECT_FALSE(port.LastError().isEmpty());

    pty.WriteMaster("abc");
    int waiting = -1;
    // A purge before all three bytes have arrived would let the rest come in afterwards and spoil
    // the zero count.
    ASSERT_TRUE(test::HoldsWithin([&] { return port.BytesWaiting(waiting) && waiting == 3; }))
        << "the bytes to purge never arrived: " << waiting;
    ASSERT_TRUE(port.PurgeInput());
    ASSERT_TRUE(port.BytesWaiting(waiting));
    EXPECT_EQ(waiting, 0);
    EXPECT_FALSE(port.ReadByte(b)) << "a purged byte was read";
}

TEST(ComPortTest, EveryOperationFailsOnAClosedPort) {
    ComPort port;
    std::uint8_t b = 0;
    // Starts at 7 so that the 0 expected below proves that the failing call cleared it.
    int count = 7;
    EXPECT_FALSE(port.ReadByte(b));
    EXPECT_FALSE(port.WriteByte(1));
    EXPECT_FALSE(port.BytesWaiting(count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(port.BytesUnsent(count));
    EXPECT_FALSE(port.PurgeInput());
    EXPECT_FALSE(port.SetDTR(true));
    EXPECT_FALSE(port.OpenDevice(QStringLiteral("/nonexistent/tty")));
    EXPECT_FALSE(port.IsOpen());
    port.SetCOMNumber(250);
    EXPECT_FALSE(port.Open()) << "an unmapped number opens nothing";
}

TEST(ComPortTest, OpensByCOMNumberThroughTheMap) {
    PtyPair pty;
    // Open looks the number up in the map shared by the whole process. The checks that follow are
    // EXPECTs, so even a failed open reaches the Load at the end, which keeps 42 from staying
    // assigned for later tests.
    GlobalComPortMap().Assign(42, pty.path);
    ComPort port;
    port.SetCOMNumber(42);
    EXPECT_TRUE(port.Open()) << port.LastError().toStdString();
    EXPECT_EQ(port.DevicePath(), pty.path);
    port.Close();
    GlobalComPortMap().Load({});
}

}  // namespace
}  // namespace kvw
