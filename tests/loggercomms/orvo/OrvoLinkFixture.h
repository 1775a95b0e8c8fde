#pragma once

#include "loggercomms/pavo/KV6LoggerInterfacePavoEngine.h"
#include "loggercomms/orvo/KV6OrvoPacketLayer.h"
#include "loggersim/OrvoSimLoggerModel.h"
#include "loggersim/SimLineClock.h"
#include "platform/ComPortMapping.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace kvw::test {

// The simulated Orvo logger used by the engine and facade tests.
constexpr std::size_t kB = 0x30CE;
constexpr std::size_t kConfig = kB + 16;
constexpr int kOffset = 27315 - 5000;  // raw 7000 reads 20.00 degrees

// A one-channel temperature logger with 4 KB of sample memory, logging; its sensor table has two
// entries, no corrections, saturation at 100 and 60000 and the given number of calibration points.
inline void PrepareOrvoLogger(sim::TPacketSimFirmware& f, std::uint8_t channelType = 1, int calibrationPoints = 2) {
    sim::TOrvoSimIdentity identity;
    identity.memorySize = 4096;
    sim::TOrvoSimSensor& sensor = identity.sensors[1];
    sensor.type = channelType;
    sensor.offset = kOffset;
    sensor.step = 1;
    sensor.entries = 2;
    sensor.corrections.clear();
    sensor.minSaturation = 100;
    sensor.maxSaturation = 60000;
    sensor.calibrationPoints.clear();
    for (int i = 1; i <= calibrationPoints; ++i)
        sensor.calibrationPoints.emplace_back(27315 + 1000 * std::uint32_t(i), std::int16_t(-5 * i));
    sim::OrvoSimProgramIdentity(f, identity);
    f.SetMode(2);
}

// An Orvo or Pavo engine on the real serial link, over a pseudo-terminal, against the simulated
// logger, on a virtual clock the engine, the port and the simulator share: a held byte comes when
// it was held for, however busy the machine is. Engine is the engine class under test.
// How long a held byte is late: past the 300 ms character time-out of both families, and in the
// middle of the 300 ms of quiet the computer then waits for.
inline constexpr int kHeldMs = 450;

template <class Engine>
class PacketLinkTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t kCOMNumber = 78;

    void Connect(const sim::TPacketSimConfig& config = {}) {
        clock = std::make_shared<sim::TSimLineClock>();
        simulator = std::make_unique<sim::TPacketLoggerSimulator>(config);
        simulator->Pump().UseLineClock(clock);
        ASSERT_TRUE(simulator->Start());
        GlobalComPortMap().Assign(kCOMNumber, simulator->DevicePath());
        port = std::make_unique<TKV6LoggerInterfaceCOMPort>();
        port->SetLineClock(clock);
        port->OpenSerialInterfaceIfClosed(kCOMNumber, kBaudIndex19200, 0, false, true);
        ASSERT_TRUE(port->LastOK);
        engine = MakeEngine();
        engine->SetPort(port.get());
    }

    virtual std::unique_ptr<Engine> MakeEngine() = 0;

    void TearDown() override {
        if (port)
            port->CloseSerialInterface(QStringLiteral("test"), 0, 0);
        if (simulator)
            simulator->Stop();
        GlobalComPortMap().Load({});
    }

    void Firmware(const std::function<void(sim::TPacketSimFirmware&)>& action) { simulator->With(action); }
    std::vector<sim::TPacketSimCommand> Commands() {
        simulator->Pump().WaitForInputHandled();
        std::vector<sim::TPacketSimCommand> commands;
        Firmware([&](sim::TPacketSimFirmware& f) { commands = f.Commands(); });
        return commands;
    }
    void ClearCommands() {
        Firmware([](sim::TPacketSimFirmware& f) { f.ClearCommands(); });
    }
    void Faults(const std::vector<sim::TPacketSimFault>& faults) {
        Firmware([&](sim::TPacketSimFirmware& f) { f.QueueFaults(faults); });
    }

    // Bytes the logger sends in answer to what `exchange` sends, escapes and end byte included.
    std::size_t AnswerLength(const std::function<void()>& exchange) {
        simulator->Pump().ClearWireLog();
        exchange();
        return simulator->Pump().BytesToComputer().size();
    }
    // Holds the logger's `number`th byte from now, and so the rest of its answer, past the
    // character time-out: the tail arrives while the computer has given up on the answer.
    void HoldByte(std::size_t number) {
        simulator->Pump().InjectByteFault({sim::TByteFaultKind::Delay, int(number), kHeldMs});
    }
    // Character time-outs the engine counted since its statistics were last reset.
    std::uint32_t GapsSeen() const {
        return engine->CommandStats().back().Counter(CommandStat::CharacterTimeouts);
    }

    // Runs `attempt`, which connects and checks what either outcome must give, and returns that the
    // reader saw the gap before a held byte: on the line's clock it always does, however busy the
    // machine.
    void ExpectTheGapSeen(const std::function<bool()>& attempt) {
        EXPECT_TRUE(attempt()) << "the reader never looked between the time-out and the late byte";
        TearDown();
    }

    // One try of a status answer held up mid-way, whose tail must not be read as the next wake-up's
    // answer; true when the reader saw the gap. `statusExchange` gets one status answer, to measure
    // it. A routine that retries gets a second hold in the third answer, which a retry spent on the
    // tail would reach, leaving the logger unidentified; a single check is followed by another.
    bool LateStatusTailAttempt(const std::function<void()>& statusExchange,
                               const std::function<bool(Engine&)>& identified, bool retried, int wakeupRow) {
        const std::size_t answer = AnswerLength(statusExchange);
        engine->ResetCommandStats();
        const int before = Wakeups();
        HoldByte(3);
        bool first = true;
        if (retried)
            HoldByte(2 * answer + 3);
        else
            first = identified(*engine);
        EXPECT_TRUE(identified(*engine)) << engine->ResultTextValue().toStdString();
        const bool seen = GapsSeen() > 0;
        EXPECT_EQ(first, !seen || retried) << "a cut answer identifies nothing";
        EXPECT_EQ(Wakeups() - before, retried && !seen ? 1 : 2);
        EXPECT_EQ(engine->CommandStats()[std::size_t(wakeupRow)].Counter(CommandStat::CRCMismatches), 0u);
        return seen;
    }

    int Wakeups() {
        int wakeups = 0;
        Firmware([&](sim::TPacketSimFirmware& f) { wakeups = f.Wakeups(); });
        return wakeups;
    }

    // The engine's millisecond clock. After `HoldUpTheReader(look, ms)` it moves on by `ms` at the
    // `look`th reading that finds a byte waiting: a busy computer held the reading thread up just as
    // the answer came in.
    std::int64_t EngineNowMs() {
        if (holdUpLook > 0 && port && port->CharactersInWaiting() > 0 && ++looksWithAByte == holdUpLook)
            clockAheadMs += holdUpMs;
        return clock->NowMs() + clockAheadMs;
    }
    void HoldUpTheReader(int look, std::int64_t ms) {
        holdUpLook = look;
        holdUpMs = ms;
        looksWithAByte = 0;
    }

    std::atomic<std::uint8_t> randomByte{0x5A};
    int holdUpLook = 0;
    std::int64_t holdUpMs = 0;
    int looksWithAByte = 0;
    std::int64_t clockAheadMs = 0;
    std::shared_ptr<sim::TSimLineClock> clock;
    std::unique_ptr<sim::TPacketLoggerSimulator> simulator;
    std::unique_ptr<TKV6LoggerInterfaceCOMPort> port;
    std::unique_ptr<Engine> engine;
};

}  // namespace kvw::test
