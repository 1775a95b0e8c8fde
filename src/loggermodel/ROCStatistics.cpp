#include "loggermodel/ROCStatistics.h"

#include "foundation/ExceptionRecorder.h"
#include "loggermodel/ColdChainStatistics.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <exception>

namespace kvw {

namespace {

constexpr double kROCMinutesPerDay = 1440.0;

// Follows the product down from sample `sample`, the warmest, through the thresholds. A stage
// whose threshold lies above that warmest value was never entered: the product started below it.
void WalkStages(const TKV6LoggerDataSet& dataSet, int channel,
                const std::array<double, kROCStageCount>& thresholds, std::int32_t sample, double maximum,
                TROCStatistics& roc)
{
    const TSampleValues values = dataSet.SampleValues(channel);
    std::size_t s = 0;
    roc.ROCStageReached[s] = maximum >= thresholds[s];
    while (sample <= dataSet.SamplesLogged && sample <= dataSet.EndSample) {
        // A missing sample ends no stage: its time stays with the stage the product is in.
        const double value = values(sample);
        if (!IsPresentValue(value) || value >= thresholds[s]) {
            ++roc.ROCStageSamples[s];
            ++sample;
            continue;
        }
        roc.ROCStageEnd[s] = sample;
        if (++s >= kROCStageCount)
            return;
        roc.ROCStageReached[s] = maximum >= thresholds[s];
    }
}

} // namespace

int ROCStagesInUse(int zonesToShow)
{
    return std::clamp(zonesToShow, 0, kROCStageCount);
}

void CalculateROCStatistics(IDataWindowView& window, int channel)
{
    TKV6LoggerDataSet& dataSet = window.DataSet();
    TKV6LoggerChannel& data = dataSet.Channel(channel);
    TROCStatistics& roc = data.ColdChain.ROCStatistics;
    try {
        roc = {};
        roc.ROCStageEnd.fill(dataSet.EndSample);
        TStatisticsRecord2 scratch;
        const TStatisticsRecord2& marked = MarkedRangeRecord(dataSet, data, scratch);
        if (marked.Status != 0)
            return;
        const StatisticsDisplaySettings& settings = GlobalSettings().StatisticsDisplay;
        const std::array<double, kROCStageCount>& t = settings.ROCTemperature;
        WalkStages(dataSet, channel, t, marked.MaximumIndex + 1, marked.Maximum, roc);
        const int stages = ROCStagesInUse(settings.ROCZonesToShow);
        for (int s = 0; s < stages; ++s) {
            const auto index = static_cast<std::size_t>(s);
            const double minutes = roc.ROCStageSamples[index] * dataSet.SamplePeriod * kROCMinutesPerDay;
            // A product that started below a stage's top cooled from its maximum, not from that top.
            const double drop = s == 0 ? marked.Maximum - t[0] : std::min(t[index - 1], marked.Maximum) - t[index];
            roc.ROCStageRate[index] = DivideOrZeroBy(minutes, drop);
            roc.ROCTotalSamples += roc.ROCStageSamples[index];
            if (s > 0)
                roc.ROCSamplesAfterFirstStage += roc.ROCStageSamples[index];
        }
    } catch (const std::exception& error) {
        RecordException(QStringLiteral("CalculateROCStatistics"), QString::fromUtf8(error.what()));
    }
}

} // namespace kvw
