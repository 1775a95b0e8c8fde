#include "ComputerPacket.h"
#include "loggersim/JovSimFirmware.h"
#include "loggersim/PavoSimLoggerModel.h"
#include "loggersim/SimEncodings.h"
#include "loggersim/SimLogger.h"

#include "platform/ComPort.h"
#include "support/Deadline.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <utility>

#include <unistd.h>

namespace kvw::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

TSimLoggerSetup LoggerOf(TSimModel model, int samples = 0, bool stopped = false) {
    TSimLoggerSetup setup;
    setup.model = model;
    setup.trip = SimWaveTrip(samples, false, setup.serialNumber);
    setup.trip.stopped = stopped;
    return setup;
}

// Writes the bytes and collects the answer up to its end byte (packet families) or its first byte.
Bytes Exchange(ComPort& port, const Bytes& request, bool packet) {
    for (std::uint8_t b : request)
        EXPECT_TRUE(port.WriteByte(b));
    Bytes answer;
    std::uint8_t b = 0;
    while (port.ReadByte(b)) {
        answer.push_back(b);
        if (!packet || b == 0x0D)
            break;
    }
    return answer;
}

// Starts the line, opens the port at the Jov3a's rate and wakes the logger, waiting for its answer as
// long as a crowded machine may need.
void WakeJov3aOn(TSimLine& line, ComPort& port) {
    ASSERT_TRUE(line.Start()) << line.Pump().LastError().toStdString();
    ASSERT_TRUE(port.SetBaudIndex(8));
    ASSERT_TRUE(port.OpenDevice(line.DevicePath()));
    port.SetReadTimeoutMs(10'000);
    ASSERT_EQ(Exchange(port, {0x00}, false), Bytes{0x55});
}

// What a firmware sends, fed byte by byte at the times a test chooses.
class TRecordedAnswer final : public TSimOutput {
public:
    void Send(const std::vector<std::uint8_t>& bytes, int /*lateMs*/) override
    {
        sent.insert(sent.end(), bytes.begin(), bytes.end());
    }
    Bytes sent;
};

// A Jov drops a command left unfinished after the logger's own 75 ms where a line's faults cut
// commands short; by default it waits through the pauses a loaded computer makes.
TEST(SimLine, AJovDropsAnUnfinishedCommandAfterTheChosenPause) {
    const struct {
        const char* name;
        bool loggersOwn;
        std::int64_t pauseMs;
        bool answered;
    } cases[] = {
        {"the logger's own, within it", true, kJovCommandResetMs - 25, true},
        {"the logger's own, past it", true, kJovCommandResetMs + 25, false},
        {"the default, a loaded computer's pause", false, 1500, true},
        {"the default, past it", false, kPatientCommandResetMs + 25, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSimLoggerSetup setup = LoggerOf(TSimModel::Jov3a);
        if (c.loggersOwn)
            setup.jovCommandResetMs = kJovCommandResetMs;
        const TSimLoggerUnit jov = MakeSimLogger(setup);
        TRecordedAnswer out;
        std::int64_t nowMs = 1000;
        for (std::uint8_t b : Bytes{0x02, 0x20, 0xDF})  // an internal read, cut after its address
            jov.firmware->OnByte(b, 19200, nowMs, out);
        nowMs += c.pauseMs;
        for (std::uint8_t b : Bytes{0x20, 0xDF})
            jov.firmware->OnByte(b, 19200, nowMs, out);
        EXPECT_EQ(out.sent.size(), c.answered ? 32u + 1 + 2 : 0u);
    }
}

// A Jov on its own timing is deaf while it settles after a start, stop or re-use, and does not
// hear an external write byte that comes before it stored the last: a program that leaves out
// either pause gets no answer or a write with bytes missing. On the wall clock it checks the settle
// alone, from the earliest moment the command can have come to the latest the next byte can have;
// the store runs between the moments the program wrote the bytes, whatever queue of the line's
// rate they then waited in.
TEST(SimLine, AJovOnItsOwnTimingNeedsItsSettleAndItsWritePace) {
    const Bytes readStatus{0x02, 0x21, 0xDE, 0x01, 0xFE};  // internal 21h, one byte
    const Bytes start{0x08, 0x55, 0xAA};
    const Bytes write{0x05, 0x00, 0xFF, 0x01, 0xFE, 0x02, 0xFD};  // external 100h, two bytes
    constexpr TSimPauses kAll = TSimPauses::All;
    constexpr TSimPauses kSettles = TSimPauses::Settles;
    const struct {
        const char* name;
        TSimPauses pauses;
        int version;
        Bytes command;           // the mode command, or an external write whose data follow
        std::int64_t pauseMs;    // after the command, or between the write's bytes
        bool heard;
        // The first data byte waits this long behind the line's queue; or the thread takes the bytes
        // after the pause this late, their earliest moment that much before the latest.
        std::int64_t queuedMs = 0;
        std::int64_t lateMs = 0;
    } cases[] = {
        {"a read after the 2 s settle of a start", kAll, 214, start, 2000, true},
        {"a read at once after a start", kAll, 214, start, 5, false},
        {"a read at once after a stop", kAll, 214, {0x09, 0x55, 0xAA}, 5, false},
        {"a read at once after a conversion, which needs no settle", kAll, 214, {0x07, 0x55, 0xAA}, 5, true},
        {"a read at once after a start, unchecked", TSimPauses::Unchecked, 214, start, 5, true},
        {"a read at once after a start, on the wall clock", kSettles, 214, start, 5, false},
        {"a read 2 s after a start, taken 1.5 s late", kSettles, 214, start, 2000, true, 0, 1500},
        {"a read 0.9 s after a start, taken 1.5 s late", kSettles, 214, start, 900, false, 0, 1500},
        {"a write paced 15 ms", kAll, 214, write, 15, true},
        {"a write unpaced", kAll, 214, write, 1, false},
        {"a write paced 15 ms on firmware 213, which needs 25", kAll, 213, write, 15, false},
        {"a write paced 25 ms on firmware 213", kAll, 213, write, 25, true},
        {"a write unpaced, on the wall clock", kSettles, 214, write, 1, true},
        {"a write paced 15 ms, its first byte queued 12 ms", kAll, 214, write, 15, true, 12},
        {"a write unpaced, its first byte queued 12 ms", kAll, 214, write, 1, false, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSimLoggerSetup setup = LoggerOf(TSimModel::Jov3a);
        setup.jovVersion = c.version;
        setup.pauses = c.pauses;
        const TSimLoggerUnit unit = MakeSimLogger(setup);
        auto& jov = dynamic_cast<TJovSimFirmware&>(*unit.firmware);
        TRecordedAnswer out;
        std::int64_t nowMs = 1000;
        const auto send = [&](const Bytes& bytes, std::int64_t queuedMs = 0, std::int64_t lateMs = 0) {
            for (std::uint8_t b : bytes)
                jov.OnByte(b, 19200, TSimByteTime(nowMs + queuedMs - lateMs, nowMs + queuedMs, nowMs), out);
        };
        send({0x0F});  // write enable, ignored by firmware that needs none
        send(c.command);
        if (c.command.front() == 0x05) {
            std::int64_t queuedMs = c.queuedMs;
            for (std::uint8_t b : Bytes{0xA5, 0x5A}) {
                nowMs += c.pauseMs;
                send({b}, std::exchange(queuedMs, 0));
            }
            const bool written = jov.External()[0x100] == 0xA5 && jov.External()[0x101] == 0x5A;
            EXPECT_EQ(written, c.heard);
        } else {
            nowMs += c.pauseMs;
            send(readStatus, 0, c.lateMs);
            EXPECT_EQ(out.sent.size(), c.heard ? 1u + 1 + 2 : 0u);
        }
        EXPECT_EQ(jov.PausesMissed() == 0, c.heard);
    }
}

// An Orvo up to firmware 4.6.1.11 and a Pavo on their own timing are deaf while they settle after a
// start, stop or re-use, and either family hears the 55h of a wake-up only once it woke on the 00h
// before it: a program that leaves out either pause gets no answer. A later Orvo needs no settle; on
// the wall clock neither family checks the wake-up.
TEST(SimLine, AnOrvoOrAPavoOnItsOwnTimingNeedsItsSettleAndItsWakeUp) {
    const Bytes readMode = ComputerPacket({0x02, 0x01, 0x00, 0x01, 0x34, 0x00, 0x00, 0x00});  // RAM 34h, one byte
    const std::array<std::uint8_t, 4> old{4, 6, 1, 11};
    const std::array<std::uint8_t, 4> later{4, 6, 2, 0};
    constexpr TSimPauses kAll = TSimPauses::All;
    constexpr TSimPauses kSettles = TSimPauses::Settles;
    const struct {
        const char* name;
        TSimModel model;
        std::array<std::uint8_t, 4> orvoFirmware;
        TSimPauses pauses;
        std::uint8_t modeCommand;  // 0: a wake-up alone
        std::int64_t pauseMs;      // from the mode command to a read, or from the 00h to the 55h
        bool heard;
    } cases[] = {
        {"a read after the 2 s settle of a Pavo's start", TSimModel::Pavo, later, kAll, 5, 2000, true},
        {"a read at once after a Pavo's start", TSimModel::Pavo, later, kAll, 5, 5, false},
        {"a read a second after a Pavo's stop", TSimModel::Pavo, later, kAll, 6, 1000, false},
        {"a read at once after a Pavo's start, unchecked", TSimModel::Pavo, later, TSimPauses::Unchecked, 5, 5, true},
        {"a read at once after a Pavo's start, on the wall clock", TSimModel::Pavo, later, kSettles, 5, 5, false},
        {"a read after the 2 s settle of a re-use on Orvo 4.6.1.11", TSimModel::Orvo, old, kAll, 7, 2000, true},
        {"a read at once after a re-use on Orvo 4.6.1.11", TSimModel::Orvo, old, kAll, 7, 5, false},
        {"a read at once after a re-use on Orvo 4.6.1.11, on the wall clock", TSimModel::Orvo, old, kSettles, 7, 5, false},
        {"a read at once after a stop on Orvo 4.6.2.0", TSimModel::Orvo, later, kAll, 6, 5, true},
        {"an Orvo's 55h 55 ms after the 00h", TSimModel::Orvo, later, kAll, 0, 55, true},
        {"an Orvo's 55h 5 ms after the 00h", TSimModel::Orvo, later, kAll, 0, 5, false},
        {"a Pavo's 55h 5 ms after the 00h", TSimModel::Pavo, later, kAll, 0, 5, false},
        {"an Orvo's 55h 5 ms after the 00h, on the wall clock", TSimModel::Orvo, later, kSettles, 0, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSimLoggerSetup setup = LoggerOf(c.model);
        setup.orvoFirmware = c.orvoFirmware;
        setup.pauses = c.pauses;
        const TSimLoggerUnit unit = MakeSimLogger(setup);
        auto& logger = dynamic_cast<TPacketSimFirmware&>(*unit.firmware);
        TRecordedAnswer out;
        std::int64_t nowMs = 1000;
        const auto send = [&](const Bytes& bytes) {
            for (std::uint8_t b : bytes)
                logger.OnByte(b, TPacketSimFirmware::kBaud, nowMs, out);
        };
        send(c.modeCommand != 0 ? ComputerPacket({c.modeCommand}) : Bytes{0x00});
        out.sent.clear();
        nowMs += c.pauseMs;
        send(c.modeCommand != 0 ? readMode : Bytes{0x55});
        EXPECT_EQ(!out.sent.empty(), c.heard);
        EXPECT_EQ(logger.PausesMissed() == 0, c.heard);
    }
}

// The simulator's thread held up while the program sends the rest of a command: the logger has had
// each byte as it was written, so the thread's lateness does not part a command the program sent
// within the logger's own 75 ms. The thread is held up on purpose as it takes the command's first
// bytes, while the rest is written, for longer than the logger's window.
TEST(SimLine, AJovTakesACommandItsThreadWasHeldUpIn) {
    TSimLoggerSetup setup = LoggerOf(TSimModel::Jov3a);
    setup.jovCommandResetMs = kJovCommandResetMs;
    ComPort port;  // outlives the line's thread, which writes on it
    TSimLine line({setup});
    WakeJov3aOn(line, port);
    if (HasFatalFailure())
        return;
    constexpr std::int64_t kThreadHeldMs = 2 * kJovCommandResetMs;
    const Bytes first{0x02, 0x20};  // an internal read, cut after its address
    const Bytes rest{0xDF, 0x20, 0xDF};
    std::atomic<bool> restWritten{false};
    bool restAccepted = false;
    // Each part in one write, so that only the held thread comes between them.
    line.Pump().HoldUpAfterInput(std::int64_t(first.size()),
                                 [&] {
                                     restAccepted = port.WriteBytes(rest);
                                     restWritten = true;
                                 },
                                 kThreadHeldMs);
    ASSERT_TRUE(port.WriteBytes(first));
    // The port is this thread's again once the held thread wrote the rest.
    ASSERT_TRUE(kvw::test::HoldsWithin([&restWritten] { return restWritten.load(); }, std::chrono::minutes(1)));
    EXPECT_TRUE(restAccepted);
    Bytes answer;
    std::uint8_t b = 0;
    while (answer.size() < 32 + 1 + 2 && port.ReadByte(b))
        answer.push_back(b);
    EXPECT_EQ(answer.size(), 32u + 1 + 2) << line.Pump().WireTraceText();
}

// On the wall clock a pause the program made after a logger's answer is never cut short by the
// simulator's lateness: the thread held up from the moment it answered a Pavo's stop until after
// the program, having waited out the settle, sent a wake-up takes that wake-up at the latest moment
// it can have come, past the settle, and answers it.
TEST(SimLine, AThreadHeldUpDoesNotShortenTheSettleTheProgramWaited) {
    TSimLoggerSetup setup = LoggerOf(TSimModel::Pavo, 10);
    setup.pauses = TSimPauses::Settles;
    ComPort port;  // outlives the line's thread
    TSimLine line({setup});
    ASSERT_TRUE(line.Start()) << line.Pump().LastError().toStdString();
    ASSERT_TRUE(port.SetBaudIndex(8));
    ASSERT_TRUE(port.OpenDevice(line.DevicePath()));
    port.SetReadTimeoutMs(10'000);
    constexpr std::int64_t kSettleWaitedMs = 2000;  // the program's, longer than the logger's settle
    constexpr std::int64_t kThreadHeldMs = kSettleWaitedMs + 500;
    const Bytes stop = ComputerPacket({0x06});
    line.Pump().HoldUpAfterInput(std::int64_t(stop.size()), [] {}, kThreadHeldMs);
    ASSERT_EQ(Exchange(port, stop, true).size(), 4u) << line.Pump().WireTraceText();  // result, CRC, end
    ::usleep(useconds_t(kSettleWaitedMs * 1000));
    const Bytes status = Exchange(port, {0x00, 0x55}, true);
    ASSERT_GT(status.size(), 3u) << line.Pump().WireTraceText();
    EXPECT_EQ(Bytes(status.begin(), status.begin() + 3), (Bytes{0, 4, 3}));
    EXPECT_EQ(line.PausesMissed(), 0);
    port.Close();
    line.Stop();
}

// Where the system lets it (root, as on the test machines), the simulated logger's thread runs ahead
// of ordinary work, so that a loaded machine does not hold its answers back past the program's
// time-outs.
TEST(SimLine, TheLoggersThreadRunsAheadOfOrdinaryWorkWhereAllowed) {
    TSimLine line({LoggerOf(TSimModel::Jov3a)});
    ASSERT_TRUE(line.Start()) << line.Pump().LastError().toStdString();
    if (::geteuid() == 0) {
        EXPECT_TRUE(kvw::test::HoldsWithin([&line] { return line.Pump().RunsAhead(); }));
    }
}

TEST(SimLine, PresentsEachLoggerOfTheListInTurn) {
    TSimLine line({LoggerOf(TSimModel::Jov3a), LoggerOf(TSimModel::None), LoggerOf(TSimModel::Orvo, 30),
                   LoggerOf(TSimModel::Pavo, 30, true)});
    ASSERT_TRUE(line.Start()) << line.Pump().LastError().toStdString();
    ComPort port;
    ASSERT_TRUE(port.SetBaudIndex(8));
    ASSERT_TRUE(port.OpenDevice(line.DevicePath()));
    // An answer is waited for as long as a crowded machine may need; silence for a moment only.
    const auto answerWait = [&port] { port.SetReadTimeoutMs(10'000); };
    const auto silenceWait = [&port] { port.SetReadTimeoutMs(200); };

    EXPECT_EQ(line.Presented(), 0);
    answerWait();
    EXPECT_EQ(Exchange(port, {0x00}, false), Bytes{0x55});
    EXPECT_EQ(line.Next(), 1);
    silenceWait();
    EXPECT_TRUE(Exchange(port, {0x00, 0x55}, true).empty());
    EXPECT_EQ(line.Next(), 2);
    answerWait();
    const Bytes orvo = Exchange(port, {0x00, 0x55}, true);
    ASSERT_GT(orvo.size(), 3u);
    EXPECT_EQ(Bytes(orvo.begin(), orvo.begin() + 3), (Bytes{0, 4, 6}));  // result, firmware 4, variant 6
    line.Next();
    const Bytes pavo = Exchange(port, {0x00, 0x55}, true);
    ASSERT_GT(pavo.size(), 3u);
    EXPECT_EQ(Bytes(pavo.begin(), pavo.begin() + 3), (Bytes{0, 4, 3}));
    EXPECT_EQ(line.Next(), 0);  // round again

    EXPECT_EQ(line.Mode(0), 0);   // a new logger is Ready
    EXPECT_EQ(line.Mode(1), -1);
    EXPECT_EQ(line.Mode(2), 2);   // logging
    EXPECT_EQ(line.Mode(3), 3);   // stopped

    line.Present(2);
    line.SetFaults({.drop = 1.0});
    silenceWait();
    EXPECT_TRUE(Exchange(port, {0x00, 0x55}, true).empty());
    port.Close();
    line.Stop();
}

// Faults by exchange: the next logger once the Nth request is answered and the first back M
// requests later; an answer lost or held back. Each Jov wake-up 00h is one request.
TEST(SimLine, FaultsFallOnTheExchangesCounted) {
    TSimLine line({LoggerOf(TSimModel::Jov3a), LoggerOf(TSimModel::Jov3a)});
    ASSERT_TRUE(line.Start()) << line.Pump().LastError().toStdString();
    ComPort port;
    ASSERT_TRUE(port.SetBaudIndex(8));
    ASSERT_TRUE(port.OpenDevice(line.DevicePath()));
    // An answer is waited for as long as a crowded machine may need; only the lost one is waited out.
    port.SetReadTimeoutMs(10'000);
    const auto wakeups = [&line](int unit) {
        int count = 0;
        line.WithJov(unit, [&count](TJovSimFirmware& f) { count = int(f.Exchanges()); });
        return count;
    };

    TSimExchangeFaults faults;
    faults.swapAfter = 2;
    faults.backAfter = 3;
    line.ArmExchangeFaults(faults, 1);
    for (int request = 1; request <= 6; ++request) {
        SCOPED_TRACE(request);
        EXPECT_EQ(Exchange(port, {0x00}, false), Bytes{0x55});
        EXPECT_EQ(line.Presented(), request >= 2 && request < 5 ? 1 : 0);
    }
    EXPECT_EQ(wakeups(0), 3);  // requests 1, 2 and 6
    EXPECT_EQ(wakeups(1), 3);  // 3, 4 and 5
    EXPECT_EQ(line.ExchangeCount(), 6);

    faults = {};
    faults.lostAnswer = 1;
    faults.lateAnswer = 2;
    faults.lateMs = 1500;
    line.ArmExchangeFaults(faults);
    port.SetReadTimeoutMs(300);
    EXPECT_TRUE(Exchange(port, {0x00}, false).empty());
    port.SetReadTimeoutMs(10'000);
    QElapsedTimer held;
    held.start();
    EXPECT_EQ(Exchange(port, {0x00}, false), Bytes{0x55}) << "still on its way";
    EXPECT_GE(held.elapsed(), faults.lateMs) << "held back past a time-out";
    port.Close();
    line.Stop();
}

// Each logger keeps the commands it acted on, the line's exchange each came in and whether its
// answer was lost: the stop whose answer the line lost is the first Pavo's, the re-use after the
// swap the second's, and a wake-up is no command.
TEST(SimLine, EachLoggerKeepsTheCommandsItTook) {
    TSimLine line({LoggerOf(TSimModel::Pavo, 10), LoggerOf(TSimModel::Pavo, 10, true)});
    ASSERT_TRUE(line.Start()) << line.Pump().LastError().toStdString();
    ComPort port;
    ASSERT_TRUE(port.SetBaudIndex(8));
    ASSERT_TRUE(port.OpenDevice(line.DevicePath()));
    TSimExchangeFaults faults;
    faults.lostAnswer = 2;
    faults.swapAfter = 2;
    line.ArmExchangeFaults(faults, 1);
    port.SetReadTimeoutMs(10'000);
    EXPECT_FALSE(Exchange(port, {0x00, 0x55}, true).empty());
    port.SetReadTimeoutMs(300);
    EXPECT_TRUE(Exchange(port, ComputerPacket({TPacketSimFirmware::kStop}), true).empty());
    port.SetReadTimeoutMs(10'000);
    // Past the settle of the one swapped out: the other one hears at once.
    EXPECT_FALSE(Exchange(port, ComputerPacket({TPacketSimFirmware::kReuse}), true).empty());
    port.Close();
    line.Stop();
    const std::vector<TSimCommandTaken> first = line.CommandsTaken(0);
    const std::vector<TSimCommandTaken> second = line.CommandsTaken(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].kind, TSimCommandKind::Stop);
    EXPECT_EQ(first[0].modeBefore, 2);
    EXPECT_EQ(first[0].modeAfter, 3);
    EXPECT_EQ(first[0].exchange, 2);
    EXPECT_TRUE(first[0].answerLost);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].kind, TSimCommandKind::Reuse);
    EXPECT_EQ(second[0].modeBefore, 3);
    EXPECT_EQ(second[0].modeAfter, 0);
    EXPECT_EQ(second[0].exchange, 3);
    EXPECT_FALSE(second[0].answerLost);
    EXPECT_EQ(line.CommandsTakenText(0), QStringLiteral("stop 2>3 @2 lost"));
}

// A stopped line is gone for a program that opens its name again, and its number is not handed to
// the next line meanwhile: as root, the program would otherwise open another test's logger.
TEST(SimLine, AStoppedLinesNameReachesNoOtherLine) {
    TSimLine gone({LoggerOf(TSimModel::Jov3a)});
    ASSERT_TRUE(gone.Start()) << gone.Pump().LastError().toStdString();
    const QString name = gone.DevicePath();
    gone.Stop();
    ComPort port;
    EXPECT_FALSE(port.OpenDevice(name));
    TSimLine next({LoggerOf(TSimModel::Jov3a)});
    ASSERT_TRUE(next.Start()) << next.Pump().LastError().toStdString();
    EXPECT_NE(next.DevicePath(), name);
    EXPECT_FALSE(port.OpenDevice(name));

    // Started again, the line has a device of its own once more.
    ASSERT_TRUE(gone.Start()) << gone.Pump().LastError().toStdString();
    ASSERT_TRUE(port.OpenDevice(gone.DevicePath())) << port.LastError().toStdString();
    ASSERT_TRUE(port.SetBaudIndex(8));
    port.SetReadTimeoutMs(10'000);
    EXPECT_EQ(Exchange(port, {0x00}, false), Bytes{0x55});
}

// A failed test's trace: a line for each run of bytes one side sent without a pause, the last
// bytes only where the log is long.
TEST(SimLine, TheWireTraceShowsWhoSentWhatInTurn) {
    TSimLine line({LoggerOf(TSimModel::Jov3a)});
    ComPort port;
    WakeJov3aOn(line, port);
    if (HasFatalFailure())
        return;
    ::usleep(60'000);
    ASSERT_EQ(Exchange(port, {0x00}, false), Bytes{0x55});
    ASSERT_TRUE(line.Pump().WaitForInputHandled());

    const std::string trace = line.Pump().WireTraceText();
    EXPECT_EQ(trace.rfind("Wire trace (4 of 4 bytes;", 0), 0u) << trace;
    // The lines of bytes; a crowded machine may add where the simulator's thread came late.
    std::vector<std::string> lines;
    for (std::size_t at = trace.find('\n'); at != std::string::npos;) {
        const std::size_t end = trace.find('\n', at + 1);
        if (end != std::string::npos && trace.compare(at + 1, 4, "   (") != 0)
            lines.push_back(trace.substr(at + 1, end - at - 1));
        at = end;
    }
    ASSERT_EQ(lines.size(), 4u) << trace;
    EXPECT_EQ(lines[0], "+0 computer: 00");
    // The thread may have written the answer late, which the line then says after it.
    EXPECT_EQ(lines[1].substr(lines[1].find(' '), 13), " logger:   55") << trace;
    EXPECT_GE(std::stoi(lines[2].substr(1)), 50) << trace;  // the pause between the two wake-ups
    EXPECT_EQ(lines[2].substr(lines[2].find(' ')), " computer: 00");
    EXPECT_EQ(line.Pump().WireTraceText(1).rfind("Wire trace (1 of 4 bytes;", 0), 0u);

    // A round the simulator's thread could not run is told after the bytes it held up.
    line.Pump().Locked([&] {
        EXPECT_TRUE(port.WriteByte(0x00));
        ::usleep(150'000);
    });
    std::uint8_t answer = 0;
    ASSERT_TRUE(port.ReadByte(answer));
    // The thread tells a round late as the round ends, which may be after its answer went out. A
    // crowded machine may have made it late before as well: the round held here is told after the
    // last wake-up.
    std::string held;
    std::size_t told = std::string::npos;
    EXPECT_TRUE(kvw::test::HoldsWithin([&] {
        held = line.Pump().WireTraceText();
        told = held.find("(the simulator's thread ran ", held.rfind(" computer: 00"));
        return told != std::string::npos;
    }));
    ASSERT_NE(told, std::string::npos) << held;
    EXPECT_GE(std::stoi(held.substr(told + 28)), 100) << held;
    EXPECT_GT(told, held.rfind(" computer: 00")) << held;
}

// A Ready Jov set to start at a date and time starts by itself as its count passes that date, with
// its first sample at that count; a date already past when the switch was set (the last trip's,
// kept over a re-use) never comes round again.
TEST(SimLine, AReadyJovStartsByItselfAtAComingDate) {
    const struct {
        const char* name;
        int dateUnits;  // after the count at the first byte heard
        bool starts;
    } cases[] = {{"a date ahead", 30, true}, {"a date passed", -5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TSimLoggerUnit unit = MakeSimLogger(LoggerOf(TSimModel::Jov3a));
        auto& jov = dynamic_cast<TJovSimFirmware&>(*unit.firmware);
        TRecordedAnswer out;
        const auto hear = [&](std::int64_t ms) { jov.OnByte(0x00, 19200, ms, out); };
        hear(1000);
        const std::uint32_t first = NegatedBytes(GetLE(jov.Internal(), 40, 4));
        const std::uint32_t date = first + std::uint32_t(c.dateUnits);
        PutLE(jov.Internal(), 62, NegatedBytes(date), 4);
        jov.Internal()[95] |= 0x08;
        hear(1000 + 2000 * 30 - 500);
        EXPECT_EQ(jov.Internal()[33], 0) << "Ready until the date";
        hear(1000 + 2000 * 30 + 500);
        EXPECT_EQ(jov.Internal()[33], c.starts ? 2 : 0);
        if (c.starts) {
            EXPECT_EQ(NegatedBytes(GetLE(jov.Internal(), 44, 4)), date) << "the first sample's count";
        }
    }
}

TEST(SimLine, PavoKeepsTheNewestSamplesWhenItLoggedOverTheOldest) {
    TSimLoggerSetup setup = LoggerOf(TSimModel::Pavo, 5000, true);
    setup.trip.loopOverwrite = true;
    const TSimLoggerUnit unit = MakeSimLogger(setup);
    const TPavoSimIdentity identity;
    ASSERT_EQ(unit.recorded.temperatures.size(), 4681u);
    EXPECT_EQ(unit.recorded.temperatures.front(),
              PavoSimByteToValue(identity, PavoSimValueToByte(identity, setup.trip.temperatures[5000 - 4681])));
    EXPECT_EQ(unit.recorded.temperatures.back(),
              PavoSimByteToValue(identity, PavoSimValueToByte(identity, setup.trip.temperatures.back())));
}

}  // namespace
}  // namespace kvw::sim
