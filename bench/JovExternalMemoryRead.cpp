// A whole 32 KB external-memory read from the simulated Jov3a at 19200 baud with the line paced
// at the real byte time. Reports the elapsed time against the pure wire time of every byte that
// crossed the line (both directions, 10 bits a byte); the aim is a ratio of at most 1.05, with
// the simulator using no processor time while it waits (measured over one idle second). The split
// shows where the time beyond the wire went: the silence each command's flush waits for (2 ms a
// 64-byte block by the protocol, 5 % of its wire time), the output drains, and what the answers
// took, with the processor time of the engine and of the simulator's thread. floor_to_wire is
// the least the protocol allows (the wire and the flush silences); the line_* counters give the
// same split from the simulator's side: the program's turn-around between an answer and its next
// command (flush silence included) and how late the simulator wrote each answer's last byte.
#include "loggercomms/jov/KV6LoggerInterfaceJov1Jov3.h"
#include "loggersim/JovSimFirmware.h"
#include "platform/ComPortMapping.h"
#include "WireLineSplit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

constexpr std::uint16_t kCOMNumber = 90;
constexpr int kBaud = 19200;
constexpr double kFlushSilenceSeconds = 0.002;

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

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

    // The simulator between exchanges: its thread should sleep, not poll.
    const double idleStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double idleCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - idleStart;

    for (auto _ : state) {
        simulator.Pump().ClearWireLog();
        kvw::ResetJovLinkTimers();
        const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double engineStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        const std::int64_t startUs =
            std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
        engine.ReadJov1Jov3ExtRAMImage(QStringLiteral("samples"), 0, kvw::kJovExternalMemorySize);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double engineCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - engineStart;
        const double simulatorCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart - engineCpu;
        if (engine.ResultCode() != 0) {
            state.SkipWithError("read failed");
            break;
        }
        simulator.Pump().WaitForInputHandled();
        const std::vector<kvw::sim::TWireByte> log = simulator.Pump().WireLog();
        const double wireSeconds = double(log.size()) * 10.0 / kBaud;
        // The same time seen from the line: the program's turn-around between an answer's last
        // byte and its next command (flush silence included) and the simulator's late answers.
        const kvw::bench::TLineIdle idle = kvw::bench::LineIdle(log, 0, log.size(), startUs, 1'000'000 * 10 / kBaud, "read", 4);
        state.counters["line_turnaround_s"] = idle.computer;
        state.counters["line_answer_delay_s"] = idle.logger;
        state.counters["line_late_answers_s"] = idle.lateAnswers;
        const kvw::TJovLinkTimeSplit split = kvw::JovLinkTimeSplit();
        state.SetIterationTime(elapsed);
        state.counters["elapsed_to_wire"] = elapsed / wireSeconds;
        // The least the protocol allows: the wire and each 64-byte exchange's flush silence.
        const double exchanges = double(kvw::kJovExternalMemorySize) / kvw::TKV6Jov1Jov3LoggerInterface::kMaxExtReadChunk;
        state.counters["floor_to_wire"] = (wireSeconds + exchanges * kFlushSilenceSeconds) / wireSeconds;
        state.counters["wire_s"] = wireSeconds;
        state.counters["flush_s"] = split.flush;
        state.counters["drain_s"] = split.drain;
        state.counters["answers_s"] = split.answers;
        state.counters["first_bytes_s"] = split.firstBytes;
        state.counters["rest_s"] = elapsed - split.flush - split.drain - split.answers;
        state.counters["engine_cpu_s"] = engineCpu;
        state.counters["simulator_cpu_s"] = simulatorCpu;
        state.counters["simulator_idle_cpu_ms_per_s"] = idleCpu * 1000;
    }
    port.CloseSerialInterface(QStringLiteral("bench"), 0, 0);
    simulator.Stop();
}

BENCHMARK(BM_JovFullExternalRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
