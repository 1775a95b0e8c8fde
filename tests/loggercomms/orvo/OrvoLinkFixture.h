#pragma once

#include "loggercomms/pavo/KV6LoggerInterfacePavoEngine.h"
#include "loggercomms/orvo/KV6OrvoPacketLayer.h"
#include "loggersim/PacketSimFirmware.h"
#include "platform/ComPortMapping.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kvw::test {

// The simulated Orvo logger used by the engine and facade tests.
constexpr std::size_t kB = 0x30CE;
constexpr std::size_t kConfig = kB + 16;
constexpr std::size_t kTable = 0x2000;
constexpr int kOffset = 27315 - 5000;  // raw 7000 reads 20.00 degrees

inline void Put(std::vector<std::uint8_t>& area, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        area[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

// A one-channel temperature logger with 4 KB of sample memory, logging.
inline void PrepareOrvoLogger(sim::TPacketSimFirmware& f, std::uint8_t channelType = 1, int calibrationPoints = 2) {
    auto& code = f.Area(0);
    Put(code, kConfig + 0, 1234567, 4);
    Put(code, kConfig + 36, 1, 1);                      // logging mode T
    Put(code, kConfig + 324, 4095, 3);                  // memory size - 1
    Put(code, kConfig + 327, 0, 1);                     // sensor configuration T
    const std::size_t record = kConfig + 318 + 11;      // channel 1
    Put(code, record, channelType, 1);
    Put(code, record + 1, 1, 1);
    Put(code, record + 8, kTable, 2);
    Put(code, kTable + 17, 100, 1);                     // divisor: hundredths, scale 1
    Put(code, kTable + 18, std::uint32_t(kOffset), 3);
    Put(code, kTable + 21, 1, 1);
    Put(code, kTable + 22, 2, 1);                       // N
    const std::size_t m = kTable + 23 + 4;
    Put(code, m, 0, 1);                                 // M
    Put(code, m + 1, 100, 2);
    Put(code, m + 3, 60000, 2);
    Put(code, m + 5, std::uint32_t(calibrationPoints), 1);
    for (int i = 1; i <= calibrationPoints; ++i) {
        Put(code, m + 1 + 5 * std::size_t(i), 27315 + 1000 * std::uint32_t(i), 3);
        Put(code, m + 4 + 5 * std::size_t(i), std::uint32_t(-5 * i) & 0xFFFF, 2);
    }
    auto& ram = f.Area(1);
    ram[0x34] = 2;
    ram[0x6A] = 15;
    ram[0x28] = 0x01;
}


// An Orvo or Pavo engine on the real serial link, over a pseudo-terminal, against the simulated
// logger. Engine is the engine class under test.
template <class Engine>
class PacketLinkTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t kCOMNumber = 78;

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

    std::atomic<std::uint8_t> randomByte{0x5A};
    std::unique_ptr<sim::TPacketLoggerSimulator> simulator;
    std::unique_ptr<TKV6LoggerInterfaceCOMPort> port;
    std::unique_ptr<Engine> engine;
};

}  // namespace kvw::test
