// Cost of the whole statistics pass a data window runs on every marker, limit or view change,
// over a full-size trip: eight channels of 131072 samples in hundredths of a degree, as the loggers
// store them, one in 4096 missing (StatisticsPassUnquantised: the same trip unrounded). The
// reference, timed in alternating runs, is a plain single pass over each displayed channel's
// present samples that keeps the minimum, maximum and mean and, for a temperature, sums the MKT
// terms with std::exp: the least a pass that shows an MKT must do. A second reference does the
// exponentials a pass that works every sample out would need (see RequiredExponentials); the pass
// itself works each distinct value out once.
// The split times the general records and each cold-chain step on their own.
// bench/statistics_numpy.py compares the same pass with numpy on the same samples.
#include "AlternatingRuns.h"

#include "loggermodel/DataWindowView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/MKTStatistics.h"
#include "settings/ProgramSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int kSamples = 131072;
constexpr int kMissingEvery = 4096;

class BenchWindow : public kvw::IDataWindowView
{
public:
    BenchWindow(std::uint8_t parameter, bool quantised) : m_Parameter(parameter)
    {
        m_DataSet.SamplePeriod = 1.0 / 1440;
        m_DataSet.SamplesLogged = kSamples;
        m_DataSet.StartSample = 1;
        m_DataSet.EndSample = kSamples;
        m_DataSet.GraphPixelsPerDay = 1024;
        m_DataSet.GraphWidthPixels = 1200;
        for (int c = 1; c <= kvw::kChannelCount; ++c) {
            kvw::TKV6LoggerChannel& channel = m_DataSet.Channel(c);
            channel.Samples.resize(kSamples);
            // Repeated warm-cool cycles, so that every zone and stage is visited.
            for (int i = 0; i < kSamples; ++i) {
                const double value = 27.5 + 32.5 * std::cos(i * 0.0005 + c);
                channel.Samples[static_cast<std::size_t>(i)] =
                    i % kMissingEvery == kMissingEvery - 1 ? kvw::kMissingSampleValue
                                                          : quantised ? std::round(value * 100) / 100 : value;
            }
            channel.DisplayLowerLimit = 2;
            channel.DisplayUpperLimit = 8;
        }
    }

    kvw::TKV6LoggerDataSet& DataSet() override { return m_DataSet; }
    std::uint8_t GetChildGraphParameterSelection() const override { return m_Parameter; }
    std::uint8_t GetChildDisplayedParameter() const override { return m_Parameter; }
    int GetChildActiveTab() const override { return kvw::ChildTab::Statistics; }
    void NormaliseChildMarkers() override { kvw::NormaliseDataSetMarkers(m_DataSet); }

private:
    kvw::TKV6LoggerDataSet m_DataSet;
    std::uint8_t m_Parameter;
};

struct TReferenceResult {
    double MKT = 0, Minimum = 0, Maximum = 0, Mean = 0;
};

// The reference: one pass with the extremes, the mean and, for a temperature channel, the MKT sum,
// over the samples present: like the statistics, it tests each sample for the missing-value marker.
TReferenceResult ReferencePass(const std::vector<double>& samples, double deltaH, bool temperature)
{
    const double energy = deltaH * 1000.0 / kvw::kMKTGasConstant;
    double terms = 0, total = 0;
    double minimum = samples.front(), maximum = samples.front();
    std::size_t present = 0;
    for (const double x : samples) {
        if (!kvw::IsPresentValue(x)) [[unlikely]]
            continue;
        ++present;
        if (temperature)
            terms += std::exp(-energy / (x + 273.15));
        total += x;
        minimum = std::min(minimum, x);
        maximum = std::max(maximum, x);
    }
    const double n = static_cast<double>(present);
    return {temperature ? energy / -std::log(terms / n) - 273.15 : 0, minimum, maximum, total / n};
}

// The exponentials a pass that works every sample out needs, and nothing else: one per sample for
// the MKT and one per interval warmer than 7 degrees for the refrigeration index. The reference
// loop has only the first kind. The pass itself works each distinct value out once and keeps the
// results for the next pass over the trip, so on logged values it needs far fewer.
double RequiredExponentials(const std::vector<double>& samples, double deltaH)
{
    const double energy = deltaH * 1000.0 / kvw::kMKTGasConstant;
    double sum = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += std::exp(-energy / (samples[i] + 273.15));
        if (i + 1 < samples.size()) {
            const double mean = (std::min(samples[i], 49.55) + std::min(samples[i + 1], 49.55)) / 2;
            if (mean >= 7)
                sum += std::exp((mean - 49.55) * 0.2635);
        }
    }
    return sum;
}

// The temperature channels that get the cold-chain statistics for a displayed parameter.
std::vector<int> TemperatureChannels(std::uint8_t parameter)
{
    std::vector<int> channels;
    if (parameter == 1 || parameter == 3 || parameter == 5)
        channels.push_back(1);
    if (parameter == 4 || parameter == 5)
        channels.push_back(3);
    return channels;
}

// The humidity channel the view shows beside the temperature: extremes and mean, no MKT.
std::vector<int> HumidityChannels(std::uint8_t parameter)
{
    return parameter == 2 || parameter == 3 ? std::vector<int>{2} : std::vector<int>{};
}

// Argument: the displayed parameter. 5 (both temperatures) is the heaviest view: two channels
// with every general and cold-chain statistic; 3 gives temperature and humidity.
void RunStatisticsPass(benchmark::State& state, bool quantised)
{
    const auto parameter = static_cast<std::uint8_t>(state.range(0));
    BenchWindow window(parameter, quantised);
    const double deltaH = kvw::GlobalSettings().StatisticsDisplay.MKTDeltaH;
    const kvw::TColdChainStatisticsSteps& steps = kvw::ColdChainStatisticsSteps();
    const std::pair<const char*, kvw::TWindowStatisticsStep> split[] = {
        {"bca", steps.BCA}, {"mkt", steps.MKT}, {"phi", steps.PHI}, {"ri", steps.RI},
        {"roc", steps.ROC}, {"ttv", steps.TTV}, {"pip", steps.ProductIntegrity}};
    kvw::bench::TAlternatingRuns runs(kvw::bench::TRunClock::ThreadCpu);
    for (auto _ : state) {
        runs.Time("reference", [&] {
            for (const int channel : TemperatureChannels(parameter))
                benchmark::DoNotOptimize(ReferencePass(window.DataSet().Channel(channel).Samples, deltaH, true));
            for (const int channel : HumidityChannels(parameter))
                benchmark::DoNotOptimize(ReferencePass(window.DataSet().Channel(channel).Samples, deltaH, false));
        });
        runs.Time("exponentials", [&] {
            for (const int channel : TemperatureChannels(parameter))
                benchmark::DoNotOptimize(RequiredExponentials(window.DataSet().Channel(channel).Samples, deltaH));
        });
        state.SetIterationTime(runs.Time("pass", [&] { kvw::CalculateAllStatistics(window); }));
        benchmark::DoNotOptimize(window.DataSet().Channel(1).ColdChain.MKT);
        runs.Time("general", [&] {
            kvw::CalculateGeneralStatisticsAllSamples(window);
            kvw::CalculateGeneralStatisticsStartToEnd(window);
            kvw::CalculateGeneralStatisticsGraphRange(window);
        });
        for (const auto& [name, step] : split)
            runs.Time(name, [&] { step(window); });
    }
    runs.Report(state, "pass", "reference");
    // The machine is shared: its load over the last minute stands beside the figures.
    double load[1] = {0};
    state.counters["load1"] = getloadavg(load, 1) == 1 ? load[0] : -1;
    state.counters["pass_to_exponentials"] = runs.Median("pass") / runs.Median("exponentials");
    state.SetItemsProcessed(state.iterations() * kSamples);
}
void StatisticsPass(benchmark::State& state)
{
    RunStatisticsPass(state, true);
}
BENCHMARK(StatisticsPass)->Arg(5)->Arg(3)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Values no logger gives: every sample distinct, so no repeated value saves any work.
void StatisticsPassUnquantised(benchmark::State& state)
{
    RunStatisticsPass(state, false);
}
BENCHMARK(StatisticsPassUnquantised)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
