#pragma once

// General statistics of a range of samples: extremes, steps, counts against two limits, mean,
// variance, and optionally the regression line and a Hann-weighted mean. Pure and never throwing.

#include <QString>

#include <cstdint>
#include <vector>

namespace kvw {

using TDynamicArrayOfDouble = std::vector<double>;

struct TStatisticsRecord2 {
    std::int32_t Status = 1;  // 1 not calculated (or failed), 0 calculated
    std::int32_t FirstIndex = 0;
    std::int32_t LastIndex = 0;
    std::int32_t Count = 0;
    double Maximum = 0;
    double Minimum = 0;
    double Range = 0;
    double MaximumDeviation = 0;
    double LargestStep = 0;
    std::int32_t MaximumIndex = 0;
    std::int32_t MinimumIndex = 0;
    std::int32_t LargestStepIndex = 0;
    std::int32_t MaximumDeviationIndex = 0;
    double LowerLimit = 0;
    double UpperLimit = 0;
    std::int32_t FirstBelowIndex = 0;
    std::int32_t FirstAboveIndex = 0;
    std::int32_t CountBelow = 0;
    std::int32_t CountAbove = 0;
    std::int32_t CountWithin = 0;
    std::int32_t CountOutside = 0;
    double PercentBelow = 0;
    double PercentAbove = 0;
    double PercentWithin = 0;
    double PercentOutside = 0;
    double Total = 0;
    double Mean = 0;
    double Variance = 0;
    double StandardDeviation = 0;
    double RegressionIntercept = 0;
    double RegressionSlope = 0;
    double CorrelationSquared = 0;
    double HannMean = 0;
    QString ErrorText;

    bool operator==(const TStatisticsRecord2&) const = default;
};

void ClearStatisticsRecord(TStatisticsRecord2& record);

// Fills the record for samples[first..last] (array indexes, inclusive). A range outside the array
// leaves the record cleared with Status 1. A calculation that meets a value it cannot handle (not
// finite, or overflowing) leaves Status 1 and says so in ErrorText.
void CalculateStatisticsRecord(std::int32_t first, std::int32_t last, TStatisticsRecord2& record, bool hann,
                               bool regression, bool variance, const TDynamicArrayOfDouble& samples,
                               double upperLimit, double lowerLimit);
void CalculateStatisticsRecordBasic(std::int32_t first, std::int32_t last, TStatisticsRecord2& record,
                                    const TDynamicArrayOfDouble& samples, double upperLimit, double lowerLimit);

// What the pages say in place of a record with Status 1: that it could not be calculated, and why.
QString StatisticsUnavailableText(const TStatisticsRecord2& record);

}  // namespace kvw
