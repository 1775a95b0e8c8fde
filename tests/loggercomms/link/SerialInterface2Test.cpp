#include "DebugLines.h"
#include "foundation/HiResTimers.h"
#include "foundation/KV6DelayRoutines.h"
#include "loggercomms/link/SerialInterface2.h"
#include "platform/ComPortMapping.h"

#include "support/Deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace kvw {
namespace {

using namespace std::chrono;

// The link on a pseudo-terminal mapped to a COM number; the test plays the far end on the master.
class SerialLinkTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t kCOM = 78;

    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        GlobalComPortMap().Assign(kCOM, QString::fromLocal8Bit(name));
    }
    void TearDown() override {
        stopChatter = true;
        if (chatter.joinable())
            chatter.join();
        link.CloseSerialInterface(QStringLiteral("test"), 0, 0);
        for (int fd : {master, slave})
            if (fd >= 0)
                ::close(fd);
        GlobalComPortMap().Load({});
    }
    void Open(int baudIndex = kBaudIndex19200) {
        link.OpenSerialInterfaceIfClosed(kCOM, baudIndex, 0, false, true);
        ASSERT_TRUE(link.LastOK);
    }
    // What the link sent, once `count` bytes have come or the deadline has passed.
    QByteArray ReadMaster(qsizetype count) const {
        QByteArray got;
        test::HoldsWithin([&] {
            char buffer[64];
            for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
                got.append(buffer, n);
            return got.size() >= count;
        });
        return got;
    }
    // The far end sends; returns once every byte waits at the link (the kernel hands them over a
    // moment later).
    void WriteMaster(const QByteArray& bytes) {
        ASSERT_EQ(::write(master, bytes.constData(), std::size_t(bytes.size())), bytes.size());
        ASSERT_TRUE(test::HoldsWithin([&] { return link.CharactersInWaiting() >= bytes.size(); }))
            << link.CharactersInWaiting() << " of " << bytes.size() << " bytes arrived";
    }

    int master = -1;
    int slave = -1;
    TSerialInterface2 link;
    std::atomic<bool> stopChatter{false};
    std::thread chatter;
    // The chatter's longest stretch without a write taken since `begin`; a write, or the moment
    // asked, ends a stretch.
    steady_clock::duration NoteWrite(bool begin) {
        const std::lock_guard lock(writes);
        const auto now = steady_clock::now();
        if (begin)
            longestWithoutWrite = {};
        else
            longestWithoutWrite = std::max(longestWithoutWrite, now - lastWrite);
        lastWrite = now;
        return longestWithoutWrite;
    }
    std::mutex writes;
    steady_clock::time_point lastWrite = steady_clock::now();
    steady_clock::duration longestWithoutWrite{};
};

TEST(SerialBaudTableTest, CharacterTimesAndNames) {
    const struct {
        int index;
        const char* name;
        double characterMs;
    } cases[] = {{0, "110", 90.909091}, {4, "2400", 4.166667}, {8, "19200", 0.520833}, {6, "9600", 1.041667},
                 {15, "User", 1.041667}, {40, "9600", 1.041667}, {-3, "9600", 1.041667}, {14, "256000", 0.039063}};
    for (const auto& c : cases) {
        EXPECT_EQ(BaudRateName(c.index), QLatin1String(c.name)) << c.index;
        EXPECT_NEAR(BaudCharacterTimeMs(c.index), c.characterMs, 1e-6) << c.index;
    }
}

TEST_F(SerialLinkTest, RatesLinesAndOpeningAnOpenPort) {
    Open(kBaudIndex2400);
    EXPECT_DOUBLE_EQ(link.CharacterTimeMs(3), 12.5);
    link.SetSerialBaudrate(kBaudIndex19200);
    EXPECT_DOUBLE_EQ(link.CharacterTimeMs(3), 1.5625);
    for (int index : {6, 40}) {
        link.SetSerialBaudrate(index);
        EXPECT_TRUE(link.LastOK);
        EXPECT_EQ(link.GetBaudIndex(), 6);
    }
    link.SetSerialBaudrateDefaultLines(kBaudIndex19200);
    EXPECT_TRUE(link.LastOK) << "a pseudo-terminal without modem lines is accepted";

    link.OpenSerialInterfaceIfClosed(kCOM, kBaudIndex2400, 0, false, true);
    EXPECT_TRUE(link.LastOK);
    EXPECT_EQ(link.GetBaudIndex(), kBaudIndex19200) << "an open port keeps its rate";
    EXPECT_EQ(link.GetCOMNumber(), kCOM);
}

// A port left open is used again only while it is still on the device its COM number names: a
// reader pulled out (its line hangs up) or a number moved to another device opens the port again,
// on the device the number names now, or not at all.
TEST_F(SerialLinkTest, AnOpenPortWhoseDeviceChangedIsOpenedAgain) {
    const struct {
        const char* name;
        bool pulledOut;
        bool backElsewhere;  // a device of its own behind the number afterwards
    } cases[] = {{"pulled out, plugged in again under another path", true, true},
                 {"number moved to another device", false, true},
                 {"pulled out for good", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        if (c.pulledOut) {
            ::close(master);
            master = -1;
        }
        int otherMaster = -1;
        int otherSlave = -1;
        char name[256] = {};
        if (c.backElsewhere) {
            ASSERT_EQ(::openpty(&otherMaster, &otherSlave, name, nullptr, nullptr), 0);
            ::fcntl(otherMaster, F_SETFL, O_NONBLOCK);
            GlobalComPortMap().Assign(kCOM, QString::fromLocal8Bit(name));
        }

        link.OpenSerialInterfaceIfClosed(kCOM, kBaudIndex19200, 0, false, true);
        EXPECT_EQ(link.LastOK, c.backElsewhere);
        EXPECT_EQ(link.IsOpen(), c.backElsewhere);
        if (c.backElsewhere) {
            EXPECT_EQ(link.Port().DevicePath(), QString::fromLocal8Bit(name));
            link.SendByte(0x42);
            char got = 0;
            EXPECT_TRUE(test::HoldsWithin([&] { return ::read(otherMaster, &got, 1) == 1; }));
            EXPECT_EQ(got, 0x42);
            link.CloseSerialInterface(QStringLiteral("test"), 0, 0);
            for (int fd : {master, slave})
                if (fd >= 0)
                    ::close(fd);
            master = otherMaster;
            slave = otherSlave;
        }
    }
}

// A read on a device that has gone fails at once instead of spinning on the hang-up until its
// time-out: it ends before the time-out, however loaded the machine, and says why.
TEST_F(SerialLinkTest, AReadOnADeviceThatHasGoneFailsAtOnce) {
    constexpr milliseconds kTimeout{120'000};
    Open();
    link.Port().SetReadTimeoutMs(int(kTimeout.count()));
    ::close(master);
    master = -1;
    const auto start = steady_clock::now();
    link.ReadByte();
    EXPECT_FALSE(link.LastOK);
    EXPECT_LT(steady_clock::now() - start, kTimeout);
    EXPECT_TRUE(link.Port().LastError().contains(QStringLiteral("hang-up"))) << link.Port().LastError().toStdString();
}

TEST_F(SerialLinkTest, EveryOperationOnAClosedPortFailsExceptClose) {
    test::DebugLines log;
    TLoggerInterfaceDebugOptions options;
    options.Switches[SerialDebug::Errors] = 1;
    link.SetDebugOptions(options);
    link.SetCOMNumber(kCOM);
    const std::vector<std::pair<const char*, std::function<void()>>> operations{
        {"SendByte", [&] { link.SendByte(1); }},
        {"SendFourBytes", [&] { link.SendFourBytes(1, 2, 3, 4); }},
        {"ReadByte", [&] { link.ReadByte(); }},
        {"ReadByteEx", [&] { link.ReadByteEx(); }},
        {"FlushIncomingBuffer", [&] { link.FlushIncomingBuffer(QStringLiteral("test")); }},
        {"WaitForTXBufferEmpty", [&] { link.WaitForTXBufferEmpty(QStringLiteral("test"), 10); }},
        {"SetDTRState", [&] { link.SetDTRState(true); }},
        {"SetRTSState", [&] { link.SetRTSState(false); }},
        {"SetSerialBaudrateEx", [&] { link.SetSerialBaudrateEx(kBaudIndex2400, true, false); }},
        {"PurgeInput", [&] { link.PurgeInput(); }},
    };
    for (const auto& [label, operation] : operations) {
        link.LastOK = true;
        operation();
        EXPECT_FALSE(link.LastOK) << label;
    }
    EXPECT_EQ(link.CharactersInWaiting(), 0);
    EXPECT_EQ(link.CharactersOutWaiting(), 0);
    link.CloseSerialInterface(QStringLiteral("test"), 0, 0);
    EXPECT_TRUE(link.LastOK);
    EXPECT_TRUE(log.Messages().contains(QStringLiteral("Serial: (COM78)   **** ERROR **** COM78 not open (SendByte)")))
        << log.Messages().join(QLatin1Char('\n')).toStdString();

    link.OpenSerialInterface(250);
    EXPECT_FALSE(link.LastOK) << "an unmapped COM number";
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(SerialLinkTest, BytesGoOutInArgumentOrderAndComeInCounted) {
    Open();
    link.SendFourBytes(1, 2, 3, 4);
    link.SendWord(0x1234);
    link.SendTwoBytes(0xAA, 0x55);
    EXPECT_TRUE(link.LastOK);
    EXPECT_TRUE(link.SentRecently());  // before the reading below waits out its idle rounds
    EXPECT_EQ(ReadMaster(8), QByteArray("\x01\x02\x03\x04\x34\x12\xAA\x55", 8));
    EXPECT_EQ(link.BytesSent(), 8u);

    WriteMaster(QByteArray("\x00\xFF\x0D", 3));
    EXPECT_EQ(link.CharactersInWaiting(), 3);
    for (std::uint8_t expected : {0x00, 0xFF, 0x0D}) {
        EXPECT_EQ(link.ReadByte(), expected);
        EXPECT_TRUE(link.LastOK);
    }
    EXPECT_EQ(link.BytesRead(), 3u);
    EXPECT_TRUE(link.ReceivedRecently());

    link.ReadByte();
    EXPECT_FALSE(link.LastOK) << "a read that times out";
    EXPECT_EQ(link.BytesRead(), 3u);

    const std::int64_t sleeps = SleepTimer().Figures().count;
    link.WaitForTXBufferEmpty(QStringLiteral("test"), 100);
    EXPECT_TRUE(link.LastOK);
    EXPECT_EQ(SleepTimer().Figures().count, sleeps) << "an empty output is not waited for, nor a character time";
}

// A packet goes out whole and in order; one the line cannot take fails, counting only the bytes
// that went and naming the first that did not.
TEST_F(SerialLinkTest, APacketGoesOutWholeOrFailsCountingWhatWent) {
    Open();
    const std::vector<std::uint8_t> packet{0x10, 0x1B, 0x01, 0x55, 0x0D};
    link.SendBytes(packet);
    EXPECT_TRUE(link.LastOK);
    EXPECT_EQ(ReadMaster(5), QByteArray("\x10\x1B\x01\x55\x0D", 5));
    EXPECT_EQ(link.BytesSent(), 5u);

    // Nobody reads the far end: the line fills and the rest of the packet waits out the time-out.
    test::DebugLines log;
    TLoggerInterfaceDebugOptions options;
    options.Switches[SerialDebug::Errors] = 1;
    link.SetDebugOptions(options);
    std::vector<std::uint8_t> flood(1 << 20);
    for (std::size_t i = 0; i < flood.size(); ++i)
        flood[i] = std::uint8_t(i % 251);
    link.SendBytes(flood);
    EXPECT_FALSE(link.LastOK);
    const std::uint64_t went = link.BytesSent() - 5;
    ASSERT_GT(went, 0u);
    ASSERT_LT(went, flood.size());
    const QString error = log.Messages().filter(QStringLiteral("**** ERROR **** SendByte")).value(0);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Serial: (COM78)   **** ERROR **** SendByte (%1, ")
                                     .arg(flood[went], 2, 16, QLatin1Char('0'))))
        << error.toStdString();
}

// A byte waits only while one the last look found is still there: read, purged or flushed, or the
// port closed, and the next look asks the port again.
TEST_F(SerialLinkTest, AByteWaitsUntilTheBytesLastFoundAreTaken) {
    Open();
    EXPECT_FALSE(link.ByteWaiting());
    WriteMaster(QByteArray("abc"));
    for (const char expected : {'a', 'b', 'c'}) {
        EXPECT_TRUE(link.ByteWaiting()) << expected;
        EXPECT_EQ(link.ReadByte(), std::uint8_t(expected));
    }
    EXPECT_FALSE(link.ByteWaiting()) << "all three read";

    const struct {
        const char* what;
        std::function<void()> drop;
    } drops[] = {
        {"purged", [&] { link.PurgeInput(); }},
        {"flushed", [&] { link.FlushIncomingBuffer(QStringLiteral("test")); }},
        {"closed", [&] { link.CloseSerialInterface(QStringLiteral("test"), 0, 0); }},
    };
    for (const auto& [what, drop] : drops) {
        WriteMaster(QByteArray("de"));
        drop();
        EXPECT_FALSE(link.ByteWaiting()) << what;
    }
}

TEST_F(SerialLinkTest, TracedBytesOfAProtectedTransferAreRedacted) {
    Open();
    TLoggerInterfaceDebugOptions options;
    options.Switches[SerialDebug::Trace] = 1;
    link.SetDebugOptions(options);
    test::DebugLines log;
    link.SendByte(0x4F);
    link.SetByteTraceRedacted(true);
    link.SendByte(0x9C);
    const QStringList messages = log.Messages().filter(QStringLiteral("SendByte"));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Serial: (COM78) SendByte: 4f"), QStringLiteral("Serial: (COM78) SendByte: **")}));
}

TEST_F(SerialLinkTest, FlushEndsOnSilenceOrAfterOneSecondOfChatter) {
    Open();
    // How long one flush took; each ends, and well within a loaded machine's bound.
    const auto timedFlush = [this](const QString& caller) {
        const auto start = steady_clock::now();
        link.FlushIncomingBuffer(caller);
        const auto elapsed = steady_clock::now() - start;
        EXPECT_TRUE(link.LastOK);
        EXPECT_LT(elapsed, seconds(30));
        return elapsed;
    };
    // A quiet line ends the flush on silence, before the one-second limit: a loaded machine may
    // stall a flush past it, so flushes are tried until one ends before it.
    EXPECT_TRUE(test::HoldsWithin([&] { return timedFlush(QStringLiteral("quiet")) < milliseconds(990); },
                                  seconds(30)));

    WriteMaster("leftover");
    const std::uint64_t read = link.BytesRead();
    link.FlushIncomingBuffer(QStringLiteral("leftover"));
    EXPECT_TRUE(link.LastOK);
    EXPECT_EQ(link.BytesRead() - read, 8u) << "the flush takes what waits";
    EXPECT_EQ(link.CharactersInWaiting(), 0);

    // The writer keeps the input full, so a moment's stall of its thread cannot look like silence.
    chatter = std::thread([this] {
        const QByteArray bytes(256, 'w');
        while (!stopChatter) {
            if (::write(master, bytes.constData(), std::size_t(bytes.size())) > 0) {
                NoteWrite(false);
            } else {
                pollfd writable{master, POLLOUT, 0};
                ::poll(&writable, 1, 1);
            }
        }
    });
    ASSERT_TRUE(test::HoldsWithin([&] { return link.CharactersInWaiting() > 0; }));
    // A crowded machine may hold the writer (or the kernel's hand-over of its bytes) back longer
    // than the backlog lasts, and to the flush that is silence; or hold the flush itself up past its
    // limit. Flushes are tried until one meets unbroken chatter, which it reads for a second and
    // ends at the limit while the chatter goes on. Unbroken: a write taken at least every 0.4 s
    // during the flush (a flush held up while it should have read stops the writes too, so it
    // cannot pass for one that read for a second).
    EXPECT_TRUE(test::HoldsWithin(
        [&] {
            NoteWrite(true);
            const auto elapsed = timedFlush(QStringLiteral("chatter"));
            return elapsed >= milliseconds(990) && NoteWrite(false) < milliseconds(400);  // whole-millisecond ticks
        },
        seconds(60)))
        << "no flush read a second of unbroken chatter and ended at the limit";
}

// The flushed characters show under the flush switch, the flush's closing line under the trace switch.
TEST_F(SerialLinkTest, FlushLinesFollowTheirOwnSwitches) {
    Open();
    struct Case {
        int Switch;
        bool Flushed;
        bool Closing;
    };
    for (const Case c : {Case{SerialDebug::Flush, true, false}, Case{SerialDebug::Trace, false, true}}) {
        SCOPED_TRACE(c.Switch);
        TLoggerInterfaceDebugOptions options;
        options.Switches[std::size_t(c.Switch)] = 1;
        link.SetDebugOptions(options);
        test::DebugLines log;
        WriteMaster("leftover");
        link.FlushIncomingBuffer(QStringLiteral("switches"));
        const QString text = log.Messages().join(u'|');
        EXPECT_EQ(text.contains(QStringLiteral("Characters flushed: 'leftover'")), c.Flushed) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("mS. No characters read")), c.Closing) << text.toStdString();
    }
}

// The settling delays around a close are line rest, not fixed sleeps: a line that has rested long
// enough closes at once, a close straight after traffic still waits, and the rest owed after a
// close is waited out by the next open.
TEST_F(SerialLinkTest, CloseAndReopenWaitOnlyForTheRestTheLineStillOwes) {
    Open();
    link.SendByte(0x41);
    std::this_thread::sleep_for(milliseconds(150));
    const std::int64_t sleeps = SleepTimer().Figures().count;
    link.CloseSerialInterface(QStringLiteral("rested"), 100, 200);
    EXPECT_TRUE(link.LastOK);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(SleepTimer().Figures().count, sleeps) << "a rested line closes without a sleep";

    const auto closed = steady_clock::now();
    Open();
    EXPECT_GE(steady_clock::now() - closed, milliseconds(190)) << "the reopen waits out the rest after the close";

    link.SendByte(0x42);
    const auto sent = steady_clock::now();
    link.CloseSerialInterface(QStringLiteral("busy"), 100, 0);
    EXPECT_GE(steady_clock::now() - sent, milliseconds(99)) << "a close straight after traffic still waits";
    const std::int64_t sleepsBeforeOpen = SleepTimer().Figures().count;
    Open();
    EXPECT_EQ(SleepTimer().Figures().count, sleepsBeforeOpen) << "no rest owed: the port opens without a sleep";
}

}  // namespace
}  // namespace kvw
