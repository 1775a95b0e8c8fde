#pragma once

#include "loggercomms/jov/KV6LoggerInterfaceJov1Jov3.h"
#include "loggersim/JovSimFirmware.h"
#include "loggersim/SimLineClock.h"
#include "platform/ComPortMapping.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kvw::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The engine on the real serial link, over a pseudo-terminal, against the simulated logger, on a
// virtual clock the engine, the port and the simulator share: however busy the machine, the
// logger's answers come when it gives them, and idle spells cost no wall time.
class JovLinkTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t kCOMNumber = 77;

    std::int64_t Now() const { return clock->NowMs(); }
    // The line stays quiet this long.
    void Idle(std::int64_t milliseconds) { clock->SleepMs(std::uint32_t(milliseconds)); }

    // A test whose faults cut a command short passes the logger's own drop time as commandResetMs.
    void Connect(sim::TJovSimConfig config = {}, std::int64_t commandResetMs = sim::kPatientCommandResetMs) {
        config.partialCommandResetMs = commandResetMs;
        clock = std::make_shared<sim::TSimLineClock>();
        simulator = std::make_unique<sim::TJovLoggerSimulator>(config);
        simulator->Pump().UseLineClock(clock);
        ASSERT_TRUE(simulator->Start());
        GlobalComPortMap().Assign(kCOMNumber, simulator->DevicePath());
        port = std::make_unique<TKV6LoggerInterfaceCOMPort>();
        port->SetLineClock(clock);
        const int baud = config.model == sim::TJovSimModel::Jov3a ? kBaudIndex19200 : kBaudIndex2400;
        port->OpenSerialInterfaceIfClosed(kCOMNumber, baud, 0, false, true);
        ASSERT_TRUE(port->LastOK);
        engine = std::make_unique<TKV6Jov1Jov3LoggerInterface>(
            TJovLinkServices{[this] { return Now(); }, [this] { return randomWord.load(); }});
        engine->SetPort(port.get());
        engine->ReadJov1Jov3FirmwareVersion();  // wakes the logger and fills the version
        ASSERT_EQ(engine->ResultCode(), 0);
        simulator->Pump().WaitForInputHandled();
        simulator->Pump().ClearWireLog();
        engine->ResetCommandStats();
    }

    void TearDown() override {
        if (port)
            port->CloseSerialInterface(QStringLiteral("test"), 0, 0);
        if (simulator)
            simulator->Stop();
        GlobalComPortMap().Load({});
    }

    void Firmware(const std::function<void(sim::TJovSimFirmware&)>& action) { simulator->With(action); }
    Bytes FromComputer() const {
        simulator->Pump().WaitForInputHandled();
        return simulator->Pump().BytesFromComputer();
    }
    Bytes ToComputer() const { return simulator->Pump().BytesToComputer(); }

    std::shared_ptr<sim::TSimLineClock> clock;
    std::atomic<std::uint16_t> randomWord{0x1234};
    std::unique_ptr<sim::TJovLoggerSimulator> simulator;
    std::unique_ptr<TKV6LoggerInterfaceCOMPort> port;
    std::unique_ptr<TKV6Jov1Jov3LoggerInterface> engine;
};

}  // namespace kvw::test
