#include "loggermodel/StatisticsLibrary2.h"

#include "foundation/FormattingUtilities.h"

#include <cmath>
#include <exception>
#include <numbers>

namespace kvw {

namespace {

void MainPass(TStatisticsRecord2& r, const TDynamicArrayOfDouble& samples)
{
    for (std::int32_t i = r.FirstIndex; i <= r.LastIndex; ++i) {
        const double x = samples[static_cast<std::size_t>(i)];
        const double previous = i == r.FirstIndex ? x : samples[static_cast<std::size_t>(i - 1)];
        if (std::fabs(x - previous) > std::fabs(r.LargestStep)) {
            r.LargestStep = x - previous;
            r.LargestStepIndex = i;
        }
        r.Total += x;
        ++r.Count;
        if (i == r.FirstIndex) {
            r.Maximum = r.Minimum = x;
            r.MaximumIndex = r.MinimumIndex = i;
        } else if (x > r.Maximum) {
            r.Maximum = x;
            r.MaximumIndex = i;
        } else if (x < r.Minimum) {
            r.Minimum = x;
            r.MinimumIndex = i;
        }
        const bool above = x > r.UpperLimit;
        const bool below = x < r.LowerLimit;
        if (above && r.CountAbove++ == 0)
            r.FirstAboveIndex = i;
        if (below && r.CountBelow++ == 0)
            r.FirstBelowIndex = i;
        if (above || below)
            ++r.CountOutside;
        else
            ++r.CountWithin;
    }
}

void Summaries(TStatisticsRecord2& r)
{
    if (r.Count == 0)
        return;
    r.Mean = r.Total / r.Count;
    r.Range = r.Maximum - r.Minimum;
    r.MaximumDeviation = std::fabs(r.Maximum - r.Mean);
    r.MaximumDeviationIndex = r.MaximumIndex;
    if (std::fabs(r.Minimum - r.Mean) > r.MaximumDeviation) {
        r.MaximumDeviation = std::fabs(r.Minimum - r.Mean);
        r.MaximumDeviationIndex = r.MinimumIndex;
    }
    r.PercentBelow = r.CountBelow * 100.0 / r.Count;
    r.PercentAbove = r.CountAbove * 100.0 / r.Count;
    r.PercentWithin = r.CountWithin * 100.0 / r.Count;
    r.PercentOutside = r.CountOutside * 100.0 / r.Count;
}

void VariancePass(TStatisticsRecord2& r, const TDynamicArrayOfDouble& samples)
{
    double squares = 0.0;
    for (std::int32_t i = r.FirstIndex; i <= r.LastIndex; ++i) {
        const double d = samples[static_cast<std::size_t>(i)] - r.Mean;
        squares += d * d;
    }
    if (r.Count > 1) {
        r.Variance = squares / (r.Count - 1);
        r.StandardDeviation = std::sqrt(r.Variance);
    } else {
        r.Variance = r.StandardDeviation = 0.0;
    }
}

void RegressionPass(TStatisticsRecord2& r, const TDynamicArrayOfDouble& samples)
{
    const double meanIndex = (double(r.FirstIndex) + double(r.LastIndex)) / 2.0;
    double sxy = 0.0;
    double sxx = 0.0;
    double syy = 0.0;
    for (std::int32_t i = r.FirstIndex; i <= r.LastIndex; ++i) {
        const double dj = i - meanIndex;
        const double dx = samples[static_cast<std::size_t>(i)] - r.Mean;
        sxy += dj * dx;
        sxx += dj * dj;
        syy += dx * dx;
    }
    if (sxx != 0.0) {
        r.RegressionSlope = sxy / sxx;
        r.RegressionIntercept = r.Mean - r.RegressionSlope * meanIndex;
    } else {
        r.RegressionSlope = 0.0;
        r.RegressionIntercept = r.Mean;
    }
    r.CorrelationSquared = (sxx != 0.0 && syy != 0.0) ? sxy * sxy / (sxx * syy) : 1.0;
}

void HannPass(TStatisticsRecord2& r, const TDynamicArrayOfDouble& samples)
{
    const std::int32_t n = r.Count;
    double weighted = 0.0;
    for (std::int32_t i = r.FirstIndex; i <= r.LastIndex; ++i) {
        const double w = n >= 2 ? 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * (i - r.FirstIndex) / (n - 1))) : 0.0;
        weighted += w * (samples[static_cast<std::size_t>(i)] - r.Mean);
    }
    r.HannMean = r.Mean + weighted / n;  // divided by n, not by the sum of the weights
}

bool AllFinite(const TStatisticsRecord2& r)
{
    for (double value : {r.Maximum, r.Minimum, r.Range, r.MaximumDeviation, r.LargestStep, r.Total, r.Mean,
                         r.Variance, r.StandardDeviation, r.RegressionIntercept, r.RegressionSlope,
                         r.CorrelationSquared, r.HannMean})
        if (!std::isfinite(value))
            return false;
    return true;
}

void Fail(TStatisticsRecord2& record, const QString& message)
{
    record.Status = 1;
    record.ErrorText = SafeFormat(QStringLiteral("Exception %s at %8.8p"), {message, nullptr});
}

}  // namespace

void ClearStatisticsRecord(TStatisticsRecord2& record)
{
    record = TStatisticsRecord2{};
}

void CalculateStatisticsRecord(std::int32_t first, std::int32_t last, TStatisticsRecord2& record, bool hann,
                               bool regression, bool variance, const TDynamicArrayOfDouble& samples,
                               double upperLimit, double lowerLimit)
{
    ClearStatisticsRecord(record);
    record.FirstIndex = first;
    record.LastIndex = last;
    record.UpperLimit = upperLimit;
    record.LowerLimit = lowerLimit;
    const auto length = static_cast<std::int64_t>(samples.size());
    if (first < 0 || first >= length || last < 0 || last >= length || last < first)
        return;
    try {
        MainPass(record, samples);
        Summaries(record);
        if (variance)
            VariancePass(record, samples);
        if (regression)
            RegressionPass(record, samples);
        if (hann)
            HannPass(record, samples);
        // The arithmetic raises nothing here: a sample that is not finite, or a sum that
        // overflows, shows up as a result that is not finite.
        if (!AllFinite(record)) {
            Fail(record, QStringLiteral("Invalid floating point operation"));
            return;
        }
        record.Status = 0;
    } catch (const std::exception& error) {
        Fail(record, QString::fromUtf8(error.what()));
    }
}

void CalculateStatisticsRecordBasic(std::int32_t first, std::int32_t last, TStatisticsRecord2& record,
                                    const TDynamicArrayOfDouble& samples, double upperLimit, double lowerLimit)
{
    CalculateStatisticsRecord(first, last, record, false, false, true, samples, upperLimit, lowerLimit);
}

}  // namespace kvw
