/*
 * Runs each cold-chain calculation over the temperature channels a window displays and supplies
 * the marked-range record such calculations start from. Every Run function hands its per-channel
 * calculation to ForEachColdChainChannel, so the channel choice is made in one place.
 */
#include "loggermodel/ColdChainStatistics.h"

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/MKTStatistics.h"
#include "loggermodel/PHIStatistics.h"
#include "loggermodel/ProductIntegrityStatistics.h"
#include "loggermodel/RIStatistics.h"
#include "loggermodel/ROCStatistics.h"
#include "loggermodel/TTVStatistics.h"

namespace kvw {

double DivideOrZeroBy(double a, double c)
{
    // Just an exact 0 is caught; DivideOrZeroBy(4, 10) gives 2.5.
    return a == 0 ? 0.0 : c / a;
}

void ForEachColdChainChannel(IDataWindowView& window, void (*calculate)(IDataWindowView&, int))
{
    const std::uint8_t parameter = window.GetChildDisplayedParameter();
    if (parameter == 1 || parameter == 3 || parameter == 5)
        calculate(window, 1);
    // Not an else branch: parameter 5 passes both tests and runs channel 1, then channel 3.
    if (parameter == 4 || parameter == 5)
        calculate(window, 3);
}

const TStatisticsRecord2& MarkedRangeRecord(const TKV6LoggerDataSet& dataSet,
                                            const TKV6LoggerChannel& channel, TStatisticsRecord2& scratch)
{
    const TStatisticsRecord2& record = channel.Statistics[ChannelStatistics::StartToEnd];
    // Markers are 1-based sample numbers and the record holds 0-based indexes, so marker 1 becomes
    // 0.
    const std::int32_t first = dataSet.StartSample - 1;
    const std::int32_t last = dataSet.EndSample - 1;
    // The limits are compared exactly, so the slightest change to either one forces a new
    // calculation.
    if (record.Status == 0 && record.FirstIndex == first && record.LastIndex == last &&
        record.UpperLimit == channel.DisplayUpperLimit &&
        record.LowerLimit == channel.DisplayLowerLimit)
        return record;
    // The channel is const, so the fresh record is not kept there and the next call calculates
    // again. The returned reference may point into scratch, which must outlive its use.
    CalculateStatisticsRecordBasic(first, last, scratch, channel.Samples, channel.DisplayUpperLimit,
                                   channel.DisplayLowerLimit);
    return scratch;
}

void RunBCAStatistics(IDataWindowView& window)
{
    ForEachColdChainChannel(window, CalculateBCAStatistics);
}
void RunMKTStatistics(IDataWindowView& window)
{
    ForEachColdChainChannel(window, CalculateMKTStatistics);
}
void RunPHIStatistics(IDataWindowView& window)
{
    ForEachColdChainChannel(window, CalculatePHIStatistics);
}
void RunRIStatistics(IDataWindowView& window)
{
    ForEachColdChainChannel(window, CalculateRIStatistics);
}
void RunROCStatistics(IDataWindowView& window)
{
    ForEachColdChainChannel(window, CalculateROCStatistics);
}
void RunTTVStatistics(IDataWindowView& window)
{
    ForEachColdChainChannel(window, CalculateTTVStatistics);
}
void RunProductIntegrityStatistics(IDataWindowView& window)
{
    ForEachColdChainChannel(window, CalculateProductIntegrityStatistics);
}

} // namespace kvw
