/*
 * Runs a packet engine against a simulated logger through the real serial port class. Connect
 * starts the simulator, maps a COM number to its device path, opens the port on that number and
 * gives it to the engine that the derived fixture makes. Tests then queue faults and inspect the
 * commands received, reaching the firmware through the simulator's With.
 */
#pragma once

#include "loggercomms/KV6OrvoPacketLayer.h"
#include "loggersim/PacketSimFirmware.h"
#include "platform/ComPortMapping.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kvw::test {

// An Orvo or Pavo engine on the real serial link, over a pseudo-terminal, against the simulated
// logger. Engine is the engine class under test.
template <class Engine>
class PacketLinkTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t kCOMNumber = 78;

    // A failed ASSERT here leaves only Connect, not the test that called it.
    void Connect(const sim::TPacketSimConfig& config = {}) {
        simulator = std::make_unique<sim::TPacketLoggerSimulator>(config);
        ASSERT_TRUE(simulator->Start());
        GlobalComPortMap().Assign(kCOMNumber, simulator->DevicePath());
        port = std::make_unique<TKV6LoggerInterfaceCOMPort>();
        port->OpenSerialInterfaceIfClosed(kCOMNumber, kBaudIndex19200, 0, false, true);
        ASSERT_TRUE(port->LastOK);
        engine = MakeEngine();
        engine->SetPort(port.get());
    }

    virtual std::unique_ptr<Engine> MakeEngine() = 0;

    void TearDown() override {
        // Runs after a failed Connect too, so either pointer may still be null.
        if (port)
            port->CloseSerialInterface(QStringLiteral("test"), 0, 0);
        if (simulator)
            simulator->Stop();
        GlobalComPortMap().Load({});
    }

    void Firmware(const std::function<void(sim::TPacketSimFirmware&)>& action) { simulator->With(action); }
    std::vector<sim::TPacketSimCommand> Commands() {
        // Waits for the pump first, so commands still being handled are in the copy.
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

    std::atomic<std::uint8_t> randomByte{0x5A};
    // Members are destroyed in reverse order: the engine goes before the port it points to.
    std::unique_ptr<sim::TPacketLoggerSimulator> simulator;
    std::unique_ptr<TKV6LoggerInterfaceCOMPort> port;
    std::unique_ptr<Engine> engine;
};

}  // namespace kvw::test
