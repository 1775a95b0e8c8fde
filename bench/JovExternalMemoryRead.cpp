// A whole 32 KB external-memory read from the simulated Jov3a at 19200 baud with the line paced
// at the real byte time. Reports the elapsed time against the pure wire time of every byte that
// crossed the line (both directions, 10 bits a byte); the aim is a ratio below 1.15.
#include "loggercomms/jov/KV6LoggerInterfaceJov1Jov3.h"
#include "loggersim/JovSimFirmware.h"
#include "platform/ComPortMapping.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr std::uint16_t kCOMNumber = 90;
constexpr int kBaud = 19200;

void BM_JovFullExternalRead(benchmark::State& state) {
    kvw::sim::TJovLoggerSimulator simulator({.model = kvw::sim::TJovSimModel::Jov3a});
    if (!simulator.Start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    simulator.Pump().SetPacing(true);
    simulator.With([](kvw::sim::TJovSimFirmware& f) {
        for (std::size_t i = 0; i < f.External().size(); ++i)
            f.External()[i] = std::uint8_t(i * 31);
    });
    kvw::GlobalComPortMap().Assign(kCOMNumber, simulator.DevicePath());
    kvw::TKV6LoggerInterfaceCOMPort port;
    port.OpenSerialInterfaceIfClosed(kCOMNumber, kvw::kBaudIndex19200, 0, false, true);
    kvw::TKV6Jov1Jov3LoggerInterface engine;
    engine.SetPort(&port);
    engine.CheckForJov3aLoggerClass();

    double ratio = 0;
    for (auto _ : state) {
        simulator.Pump().ClearWireLog();
        const auto start = std::chrono::steady_clock::now();
        engine.ReadJov1Jov3ExtRAMImage(QStringLiteral("samples"), 0, kvw::kJovExternalMemorySize);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (engine.ResultCode() != 0) {
            state.SkipWithError("read failed");
            break;
        }
        simulator.Pump().WaitForInputHandled();
        const double wireSeconds = double(simulator.Pump().WireLog().size()) * 10.0 / kBaud;
        ratio = elapsed / wireSeconds;
        state.SetIterationTime(elapsed);
        state.counters["wire_s"] = wireSeconds;
    }
    state.counters["elapsed_to_wire"] = ratio;
    port.CloseSerialInterface(QStringLiteral("bench"), 0, 0);
    simulator.Stop();
}

BENCHMARK(BM_JovFullExternalRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
