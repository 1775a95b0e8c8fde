#include "loggermodel/GeneralStatisticsPasses.h"

#include "foundation/ExceptionRecorder.h"
#include "loggermodel/ColdChainStatistics.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <exception>

namespace kvw {

namespace {

// A 1-based sample number as an array index; -1 (no such index) when it does not fit.
std::int32_t ToIndex(std::int64_t sampleNumber)
{
    const std::int64_t index = sampleNumber - 1;
    return index >= 0 && index <= INT32_MAX ? static_cast<std::int32_t>(index) : -1;
}

// Fills record `which` of every shown channel over the 1-based sample numbers first..last.
template <typename Range>
void RunPass(IDataWindowView& window, std::size_t which, Range range)
{
    TKV6LoggerDataSet& dataSet = window.DataSet();
    const std::uint8_t selection = window.GetChildGraphParameterSelection();
    for (int number = 1; number <= 3; ++number) {
        if (!SelectionShowsChannel(selection, number))
            continue;
        TKV6LoggerChannel& channel = dataSet.Channel(number);
        const auto [first, last] = range(dataSet, channel);
        CalculateStatisticsRecordBasic(ToIndex(first), ToIndex(last), channel.Statistics[which], channel.Samples,
                                       channel.DisplayUpperLimit, channel.DisplayLowerLimit);
    }
}

}  // namespace

bool SelectionShowsChannel(std::uint8_t selection, int channel)
{
    using namespace GraphParameterSelection;
    switch (channel) {
    case 1: return selection == Temperature || selection == TemperatureHumidity || selection == BothTemperatures;
    case 2: return selection == Humidity || selection == TemperatureHumidity;
    case 3: return selection == SecondTemperature || selection == BothTemperatures;
    default: return false;
    }
}

void CalculateGeneralStatisticsAllSamples(IDataWindowView& window)
{
    RunPass(window, ChannelStatistics::AllSamples, [](const TKV6LoggerDataSet&, const TKV6LoggerChannel& channel) {
        return std::pair<std::int64_t, std::int64_t>{1, static_cast<std::int64_t>(channel.Samples.size())};
    });
}

void CalculateGeneralStatisticsStartToEnd(IDataWindowView& window)
{
    RunPass(window, ChannelStatistics::StartToEnd, [](const TKV6LoggerDataSet& dataSet, const TKV6LoggerChannel&) {
        return std::pair<std::int64_t, std::int64_t>{dataSet.StartSample, dataSet.EndSample};
    });
}

void CalculateGeneralStatisticsGraphRange(IDataWindowView& window)
{
    RunPass(window, ChannelStatistics::GraphRange, [](const TKV6LoggerDataSet& dataSet, const TKV6LoggerChannel&) {
        return std::pair<std::int64_t, std::int64_t>{dataSet.GraphFirstVisibleSample(),
                                                     dataSet.GraphLastVisibleSample()};
    });
}

TColdChainStatisticsSteps& ColdChainStatisticsSteps()
{
    static TColdChainStatisticsSteps steps{RunBCAStatistics, RunMKTStatistics, RunPHIStatistics, RunRIStatistics,
                                           RunROCStatistics,  RunTTVStatistics, RunProductIntegrityStatistics};
    return steps;
}

void CalculateColdChainStatistics(IDataWindowView& window)
{
    const TColdChainStatisticsSteps& steps = ColdChainStatisticsSteps();
    for (TWindowStatisticsStep step :
         {steps.BCA, steps.MKT, steps.PHI, steps.RI, steps.ROC, steps.TTV, steps.ProductIntegrity}) {
        if (!step)
            continue;
        try {
            step(window);
        } catch (const std::exception& error) {
            RecordException(QStringLiteral("CalculateColdChainStatistics"), QString::fromUtf8(error.what()));
        }
    }
}

void CalculateAllStatistics(IDataWindowView& window)
{
    CalculateGeneralStatisticsAllSamples(window);
    CalculateGeneralStatisticsStartToEnd(window);
    CalculateColdChainStatistics(window);
    CalculateGeneralStatisticsGraphRange(window);
}

}  // namespace kvw
