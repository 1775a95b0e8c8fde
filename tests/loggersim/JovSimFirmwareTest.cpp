/*
 * Checks a simulated logger at the level of raw bytes on its serial line, after first pinning the
 * CRC the expected answers are built with. A line test calls Open, sends commands with Exchange or
 * ExchangeExpecting and compares the bytes that come back. Where an answer cannot show the effect,
 * With reaches into the firmware's memory and counters, and the pump tells which bytes crossed the
 * line and when. The simulator runs on a thread of its own, so waits go by the pump's byte counts
 * instead of fixed sleeps, and time-dependent behaviour is reached by moving shiftMs.
 */
#include "loggersim/JovSimFirmware.h"

#include "platform/ComPort.h"
#include "support/Deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kvw::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An upper bound only: the waits end as soon as their bytes are there, so a passing test does not
// spend it.
constexpr std::chrono::milliseconds kLineDeadline{10'000};

// The CRC covers the data alone, so it is taken before the echo is appended. On the wire the order
// is data, echo, CRC low byte, CRC high byte.
Bytes WithCRC(Bytes data, const Bytes& echo) {
    const std::uint16_t crc = JovSimCRC(0, data.data(), data.size());
    data.insert(data.end(), echo.begin(), echo.end());
    data.push_back(std::uint8_t(crc & 0xFF));
    data.push_back(std::uint8_t(crc >> 8));
    return data;
}

// The simulator driven byte by byte through a raw port, with a clock the test can move.
class JovSimTest : public ::testing::Test {
protected:
    // The port's rate has to match the model, index 8 for Jov3a and 4 for the others, or the
    // firmware hears nothing. A second call in one test needs TearDown first, since it replaces
    // the simulator.
    void Open(const TJovSimConfig& config) {
        sim = std::make_unique<TJovLoggerSimulator>(config, [this] { return SteadyMs() + shiftMs.load(); });
        ASSERT_TRUE(sim->Start()) << sim->Pump().LastError().toStdString();
        ASSERT_TRUE(port.SetBaudIndex(config.model == TJovSimModel::Jov3a ? 8 : 4));
        ASSERT_TRUE(port.OpenDevice(sim->DevicePath()));
        port.SetReadTimeoutMs(150);
    }
    // The whole answer, however late a crowded machine lets the simulator's thread run: the
    // request is waited for until the firmware has taken every byte of it, the answer until every
    // byte the firmware sent is written; then exactly those bytes are read.
    Bytes Exchange(const Bytes& request) {
        // The pump's counts run on over the whole test, so both are noted before the first byte
        // goes out; taken later, they could already include part of this answer.
        TSimPtyPump& pump = sim->Pump();
        const std::size_t heard = pump.BytesFromComputer().size();
        const std::size_t told = pump.BytesToComputer().size();
        for (std::uint8_t b : request)
            EXPECT_TRUE(port.WriteByte(b));
        EXPECT_TRUE(kvw::test::HoldsWithin(
            [&] { return pump.BytesFromComputer().size() >= heard + request.size(); }, kLineDeadline));
        EXPECT_TRUE(pump.WaitForOutputWritten(int(kLineDeadline.count())));
        // Zero for a request the firmware leaves unanswered: the loop below is then skipped and
        // the empty answer returns without sitting out a read time-out.
        const std::size_t count = pump.BytesToComputer().size() - told;
        const int timeoutMs = port.ReadTimeoutMs();
        port.SetReadTimeoutMs(int(kLineDeadline.count()));
        Bytes answer;
        std::uint8_t b = 0;
        while (answer.size() < count && port.ReadByte(b))
            answer.push_back(b);
        port.SetReadTimeoutMs(timeoutMs);
        return answer;
    }
    // Returns as soon as `count` bytes are in, so a command that must follow at once is not held
    // back by the wait for more; a loaded machine may still take long over each byte.
    Bytes ExchangeExpecting(const Bytes& request, std::size_t count) {
        for (std::uint8_t b : request)
            EXPECT_TRUE(port.WriteByte(b));
        port.SetReadTimeoutMs(1000);
        Bytes answer;
        std::uint8_t b = 0;
        while (answer.size() < count && port.ReadByte(b))
            answer.push_back(b);
        // Unlike Exchange, this leaves the port at 30 ms, whatever time-out was set before the
        // call.
        port.SetReadTimeoutMs(30);
        return answer;
    }
    // Also called by hand between two simulators, so it has to stand being run again by the
    // framework at the end of that test.
    void TearDown() override {
        port.Close();
        if (sim)
            sim->Stop();
    }
    // Atomic because the simulator's clock reads it while the test changes it. Declared before
    // sim, so it outlives the simulator whose clock refers to it.
    std::atomic<std::int64_t> shiftMs{0};
    std::unique_ptr<TJovLoggerSimulator> sim;
    ComPort port;
};

TEST(JovSimCRCTest, CheckValues) {
    const Bytes digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(JovSimCRC(0, digits.data(), digits.size()), 0x2189);
    EXPECT_EQ(JovSimCRC(0, nullptr, 0), 0x0000);
    const Bytes challenge{0x34, 0x12};
    // The same challenge with seed 1 is what the protected write test gets back, low byte first,
    // as 89h FBh.
    EXPECT_EQ(JovSimCRC(1, challenge.data(), 2), 0xFB89);
}

// Each address and count byte is followed by its complement, 20h by DFh. The echo is the address
// after the last byte read: 20h + 20h gives 40h, and 0100h + 2 gives 0102h, sent as 02h 01h.
TEST_F(JovSimTest, AnswersReadsWithDataEchoAndCRC) {
    Open({});
    Bytes internal(128), external(300);
    for (std::size_t i = 0; i < internal.size(); ++i)
        internal[i] = std::uint8_t(i * 3);
    for (std::size_t i = 0; i < external.size(); ++i)
        external[i] = std::uint8_t(i ^ 0xA5);
    sim->With([&](TJovSimFirmware& f) {
        std::copy(internal.begin(), internal.end(), f.Internal().begin());
        std::copy(external.begin(), external.end(), f.External().begin());
    });
    const struct {
        Bytes request;
        Bytes answer;
    } cases[] = {
        {{0x00}, {0x55}},
        {{0x02, 0x20, 0xDF, 0x20, 0xDF}, WithCRC(Bytes(internal.begin() + 32, internal.begin() + 64), {0x40})},
        {{0x02, 0x40, 0xBF, 0x08, 0xF7}, WithCRC(Bytes(internal.begin() + 64, internal.begin() + 72), {0x48})},
        {{0x04, 0x00, 0xFF, 0x01, 0xFE, 0x02, 0xFD}, WithCRC(Bytes(external.begin() + 256, external.begin() + 258), {0x02, 0x01})},
        {{0x06}, WithCRC({214}, {})},
        {{0x10}, WithCRC({3}, {})},
        {{0x02, 0x20, 0xDE, 0x01, 0xFE}, {}},  // a bad complement is not answered
        {{0x02, 0x7F, 0x80, 0x02, 0xFD}, {}},  // beyond the internal RAM
    };
    for (const auto& c : cases)
        EXPECT_EQ(Exchange(c.request), c.answer) << int(c.request[0]);
}

// Command 3 carries a challenge, advances the counter and answers with the challenge's CRC seeded
// by the new count. The computer must send that CRC back ahead of the address and value, each with
// its complement.
TEST_F(JovSimTest, ProtectedWriteNeedsTheRightHandshake) {
    Open({});
    port.SetReadTimeoutMs(30);  // the handshake must follow the counter's answer within the logger's patience
    EXPECT_EQ(ExchangeExpecting({0x03, 0x34, 0x12}, 2), (Bytes{0x89, 0xFB}));  // counter 0 -> 1
    EXPECT_EQ(Exchange({0x89, 0xFB, 0x21, 0xDE, 0x77, 0x88}), Bytes{});
    const Bytes second = ExchangeExpecting({0x03, 0x00, 0x00}, 2);  // counter 1 -> 2, answer thrown away
    ASSERT_EQ(second.size(), 2u);
    // One flipped bit spoils the handshake. The counter still ends at 2, as it moves with the
    // challenge and not with the outcome of the write.
    Exchange({std::uint8_t(second[0] ^ 1), second[1], 0x22, 0xDD, 0x66, 0x99});
    sim->With([](TJovSimFirmware& f) {
        EXPECT_EQ(f.Internal()[0x21], 0x77);
        EXPECT_EQ(f.Internal()[0x22], 0x00) << "a failed handshake writes nothing";
        EXPECT_EQ(f.Counter(), 2);
        EXPECT_EQ(f.HandshakesFailed(), 1);
    });
}

// Command 5 writes external memory directly on 213, while 214 takes it only behind a 0Fh prefix
// and counts the bare one as refused. Version 213 accepts the prefixed form too.
TEST_F(JovSimTest, ExternalWritesNeedWriteEnableFrom214) {
    for (std::uint8_t version : {213, 214}) {
        Open({.version = version});
        Exchange({0x05, 0x10, 0xEF, 0x00, 0xFF, 0x02, 0xFD, 0xAB, 0xCD});
        Exchange({0x0F, 0x05, 0x12, 0xED, 0x00, 0xFF, 0x01, 0xFE, 0xEE});
        sim->With([&](TJovSimFirmware& f) {
            EXPECT_EQ(f.External()[0x10], version == 213 ? 0xAB : 0x00) << int(version);
            EXPECT_EQ(f.External()[0x12], 0xEE);
            EXPECT_EQ(f.WritesRefusedWithoutEnable(), version == 213 ? 0 : 1);
        });
        EXPECT_EQ(Exchange({0x10}), version == 213 ? Bytes{} : WithCRC({3}, {}));
        TearDown();
    }
}

// Exchange still waits for the byte to be counted at the wrong rate, so the empty answer means it
// arrived and was ignored, not that it was lost on the way.
TEST_F(JovSimTest, HearsOnlyItsFamilyRate) {
    Open({.model = TJovSimModel::Jov3});
    EXPECT_EQ(Exchange({0x00}), Bytes{0x55});
    ASSERT_TRUE(port.SetBaudIndex(8));
    EXPECT_EQ(Exchange({0x00}), Bytes{});
    EXPECT_EQ(sim->Pump().CurrentBaud(), 19200u);
}

TEST_F(JovSimTest, SleepsAfterFiveIdleSecondsAndWakesOnAnyByte) {
    Open({});
    EXPECT_EQ(Exchange({0x06}), WithCRC({214}, {}));
    // Just past the five seconds, on the simulator's clock only, so the test does not really wait.
    shiftMs += 5100;
    EXPECT_EQ(Exchange({0x06}), Bytes{}) << "the waking byte is lost";
    EXPECT_EQ(Exchange({0x06}), WithCRC({214}, {}));
    shiftMs += 5100;
    EXPECT_EQ(Exchange({0x00}), Bytes{0x55}) << "a wake-up byte is answered";
    sim->With([](TJovSimFirmware& f) { f.GoToSleep(); });
    EXPECT_EQ(Exchange({0x06}), Bytes{});
    EXPECT_EQ(Exchange({0x06}), WithCRC({214}, {}));
}

// Queued answer faults are used up in order, one per answer, and the fourth request shows the line
// back to normal. In the clean answer bytes 0-1 are data, 2-3 the echo and 4-5 the CRC.
TEST_F(JovSimTest, InjectedFaultsChangeOneAnswerEach) {
    Open({});
    const Bytes request{0x04, 0x00, 0xFF, 0x00, 0xFF, 0x02, 0xFD};
    const Bytes clean = WithCRC({0, 0}, {0x02, 0x00});
    sim->With([](TJovSimFirmware& f) {
        f.QueueAnswerFaults({TJovAnswerFault::WrongEcho, TJovAnswerFault::WrongCRC, TJovAnswerFault::Silent});
    });
    Bytes wrongEcho = clean;
    wrongEcho[2] ^= 1;
    Bytes wrongCRC = clean;
    wrongCRC[4] ^= 1;
    wrongCRC[5] ^= 1;
    EXPECT_EQ(Exchange(request), wrongEcho);
    EXPECT_EQ(Exchange(request), wrongCRC);
    EXPECT_EQ(Exchange(request), Bytes{});
    EXPECT_EQ(Exchange(request), clean);

    // Byte faults count positions from 1 in the undamaged answer: 2 drops index 1, while 4 and 5
    // change indexes 3 and 4. The expected bytes are therefore altered first and the dropped one
    // erased last.
    sim->Pump().InjectByteFault({TByteFaultKind::Drop, 2});
    sim->Pump().InjectByteFault({TByteFaultKind::Corrupt, 4});
    sim->Pump().InjectByteFault({TByteFaultKind::Corrupt, 5, 0, 0x01});
    Bytes damaged = clean;
    damaged[3] ^= 0x5A;
    damaged[4] ^= 0x01;
    damaged.erase(damaged.begin() + 1);
    EXPECT_EQ(Exchange(request), damaged);

    // A held byte leaves 400 ms after the request landed, beyond a 250 ms read time-out: told by
    // the line's own times, which a crowded machine does not move.
    sim->Pump().InjectByteFault({TByteFaultKind::Delay, 1, 400});
    const std::size_t logged = sim->Pump().WireLog().size();
    EXPECT_EQ(Exchange(request), clean);
    const std::vector<TWireByte> wire = sim->Pump().WireLog();
    ASSERT_EQ(wire.size(), logged + request.size() + clean.size());
    // The log holds both directions in order, so these two entries are the first answer byte and
    // the last request byte. Times are in microseconds.
    EXPECT_GE(wire[logged + request.size()].dueUs - wire[logged + request.size() - 1].atUs, 400'000)
        << "held back beyond the read time-out";

    // A late answer leaves whole, as late as the fault says.
    sim->With([](TJovSimFirmware& f) { f.QueueAnswerFaults({TJovAnswerFault::Late}); });
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(ExchangeExpecting(request, clean.size()), clean);
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(kJovSimLateAnswerMs));
    port.SetReadTimeoutMs(400);

    sim->With([](TJovSimFirmware& f) { f.QueueAnswerFaults({TJovAnswerFault::WrongAck, TJovAnswerFault::WrongAck}); });
    EXPECT_EQ(Exchange({0x00}), Bytes{0x00});
    sim->With([](TJovSimFirmware& f) { f.SetSilent(true); });
    EXPECT_EQ(Exchange({0x00}), Bytes{});
}

// Only a lower bound is checked, as a busy machine can add time but not remove it: 75 bytes need
// 312.5 ms, and the test asks for at least 300.
TEST_F(JovSimTest, PacingSpacesAnswerBytesAtTheByteTime) {
    Open({.model = TJovSimModel::Jov1});
    sim->Pump().SetPacing(true);
    const auto start = std::chrono::steady_clock::now();
    // 7 bytes out, 64 + 2 + 2 back: 75 bytes at 4.1667 ms.
    const Bytes answer = Exchange({0x04, 0x00, 0xFF, 0x00, 0xFF, 0x40, 0xBF});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer.size(), 68u);
    EXPECT_GE(elapsed, std::chrono::milliseconds(75 * 4));
}

}  // namespace
}  // namespace kvw::sim
