// Cost of the whole statistics pass a data window runs on every marker, limit or view change,
// over a full-size trip: eight channels of 131072 samples.
#include "loggermodel/DataWindowView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kSamples = 131072;

class BenchWindow : public kvw::IDataWindowView
{
public:
    explicit BenchWindow(std::uint8_t parameter) : m_Parameter(parameter)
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
            for (int i = 0; i < kSamples; ++i)
                channel.Samples[static_cast<std::size_t>(i)] = 27.5 + 32.5 * std::cos(i * 0.0005 + c);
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

// Argument: the displayed parameter. 5 (both temperatures) is the heaviest view: two channels
// with every general and cold-chain statistic; 3 gives temperature and humidity.
void CalculateAllStatistics(benchmark::State& state)
{
    BenchWindow window(static_cast<std::uint8_t>(state.range(0)));
    for (auto _ : state) {
        kvw::CalculateAllStatistics(window);
        benchmark::DoNotOptimize(window.DataSet().Channel(1).ColdChain.MKT);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(CalculateAllStatistics)->Arg(5)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
