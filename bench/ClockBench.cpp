// Costs of the clock services that the serial link and the engines call per character or per line.
#include "foundation/HiResTimers.h"
#include "foundation/ODShell.h"
#include "foundation/UTCDateAndTimeUtilities.h"

#include <benchmark/benchmark.h>

namespace {

void TimerStartStop(benchmark::State& state)
{
    kvw::THiResTimer timer(QStringLiteral("Bench"));
    for (auto _ : state) {
        timer.Start();
        timer.Stop();
    }
}
BENCHMARK(TimerStartStop);

// A line of a disabled log must cost no more than its flag test.
void DisabledDebugLine(benchmark::State& state)
{
    kvw::ODSInit(QStringLiteral("KVW"), true, true, false);
    const QString name = QStringLiteral("Serial");
    const QString message = QStringLiteral("bytes sent");
    for (auto _ : state)
        kvw::ODSLogNamedText(name, message);
}
BENCHMARK(DisabledDebugLine);

void UtcToLocal(benchmark::State& state)
{
    kvw::BuildDaylightSavingTable();
    double utc = 46085.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvw::UTCToLocalDateTime(utc));
        utc += 0.01;
    }
}
BENCHMARK(UtcToLocal);

}  // namespace
