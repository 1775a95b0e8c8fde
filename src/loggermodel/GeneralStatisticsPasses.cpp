#include "loggermodel/GeneralStatisticsPasses.h"

#include "foundation/ExceptionRecorder.h"
#include "loggermodel/ColdChainStatistics.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace kvw {

namespace {

// A 1-based sample number as an array index; -1 (no such index) when it does not fit.
std::int32_t ToIndex(std::int64_t sampleNumber)
{
    const std::int64_t index = sampleNumber - 1;
    return index >= 0 && index <= INT32_MAX ? static_cast<std::int32_t>(index) : -1;
}

// Fills record `which` of every shown channel over the 1-based sample numbers first..last. With
// `sameAs`, a record of that channel already calculated over the same range and limits within
// this pass is copied rather than calculated again: the samples have not changed in between.
template <typename Range>
void RunPass(IDataWindowView& window, std::size_t which, Range range, std::optional<std::size_t> sameAs = {})
{
    TKV6LoggerDataSet& dataSet = window.DataSet();
    const std::uint8_t selection = window.GetChildGraphParameterSelection();
    for (int number = 1; number <= 3; ++number) {
        if (!SelectionShowsChannel(selection, number))
            continue;
        TKV6LoggerChannel& channel = dataSet.Channel(number);
        const auto [first, last] = range(dataSet, channel);
        const std::int32_t firstIndex = ToIndex(first);
        const std::int32_t lastIndex = ToIndex(last);
        if (sameAs) {
            const TStatisticsRecord2& done = channel.Statistics[*sameAs];
            if (done.FirstIndex == firstIndex && done.LastIndex == lastIndex &&
                done.UpperLimit == channel.DisplayUpperLimit && done.LowerLimit == channel.DisplayLowerLimit) {
                channel.Statistics[which] = done;
                continue;
            }
        }
        CalculateStatisticsRecordBasic(firstIndex, lastIndex, channel.Statistics[which], channel.Samples,
                                       channel.DisplayUpperLimit, channel.DisplayLowerLimit);
    }
}

// The trip's samples: a channel holding more values than SamplesLogged (a damaged or hand-made
// file) is measured over those the trip has, as every other page counts them.
const auto AllSamplesRange = [](const TKV6LoggerDataSet& dataSet, const TKV6LoggerChannel& channel) {
    return std::pair<std::int64_t, std::int64_t>{
        1, std::min<std::int64_t>(static_cast<std::int64_t>(channel.Samples.size()), dataSet.SamplesLogged)};
};
const auto StartToEndRange = [](const TKV6LoggerDataSet& dataSet, const TKV6LoggerChannel&) {
    return std::pair<std::int64_t, std::int64_t>{dataSet.StartSample, dataSet.EndSample};
};
const auto GraphRange = [](const TKV6LoggerDataSet& dataSet, const TKV6LoggerChannel&) {
    return std::pair<std::int64_t, std::int64_t>{dataSet.GraphFirstVisibleSample(), dataSet.GraphLastVisibleSample()};
};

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
    RunPass(window, ChannelStatistics::AllSamples, AllSamplesRange);
}

void CalculateGeneralStatisticsStartToEnd(IDataWindowView& window)
{
    RunPass(window, ChannelStatistics::StartToEnd, StartToEndRange);
}

void CalculateGeneralStatisticsGraphRange(IDataWindowView& window)
{
    RunPass(window, ChannelStatistics::GraphRange, GraphRange);
}

TStatisticsRecord2 VisibleSamplesStatistics(const TKV6LoggerDataSet& dataSet, int channel)
{
    TStatisticsRecord2 record;
    if (!TKV6LoggerDataSet::IsChannelNumber(channel))
        return record;
    const TKV6LoggerChannel& c = dataSet.Channel(channel);
    const auto [first, last] = GraphRange(dataSet, c);
    CalculateStatisticsRecordBasic(ToIndex(first), ToIndex(last), record, c.Samples, c.DisplayUpperLimit,
                                   c.DisplayLowerLimit);
    return record;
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
    // Markers usually span the whole trip and a zoomed-out graph shows all of it: those records
    // are copies of the all-samples record.
    CalculateGeneralStatisticsAllSamples(window);
    RunPass(window, ChannelStatistics::StartToEnd, StartToEndRange, ChannelStatistics::AllSamples);
    CalculateColdChainStatistics(window);
    RunPass(window, ChannelStatistics::GraphRange, GraphRange, ChannelStatistics::AllSamples);
}

}  // namespace kvw
