#include "loggermodel/StatisticsLibrary2.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "loggermodel/Kwformat.h"

#include <cmath>
#include <exception>
#include <numbers>

namespace kvw {

namespace {

// Index of the first present sample of the record's range, or -1 when every one is missing.
std::int32_t FirstPresent(const TStatisticsRecord2& r, const TDynamicArrayOfDouble& samples)
{
    for (std::int32_t i = r.FirstIndex; i <= r.LastIndex; ++i)
        if (IsPresentValue(samples[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}

// Missing samples take no part: they are not counted, and a step runs from one present sample to
// the next. Runs in locals rather than in the record's fields: a store to a field could alias the
// samples, which would tie every step of the loop to memory. For the same reason the loop keeps
// no more state than the registers hold: the count and the sum of the indices follow from the
// missing samples, met rarely, and a sample both above and below (limits the wrong way round)
// is counted apart. Returns the sum of the present samples' indices, which the regression's mean
// abscissa needs: an integer sum, always exact, so the same as a sum of doubles for any trip
// below 2^26 samples (beyond, it is the truer).
std::int64_t MainPass(TStatisticsRecord2& r, const TDynamicArrayOfDouble& samples, std::int32_t first)
{
    const double* x = samples.data();
    const std::int32_t last = r.LastIndex;
    const double upper = r.UpperLimit;
    const double lower = r.LowerLimit;
    double total = 0, largestStep = 0, largestStepSize = 0;  // the size kept apart, off the loop's chain
    double maximum = x[first], minimum = x[first];
    std::int32_t largestStepIndex = 0, maximumIndex = first, minimumIndex = first;
    std::int32_t countAbove = 0, countBelow = 0, firstAbove = 0, firstBelow = 0;
    std::int32_t missing = 0;
    std::int64_t missingIndexTotal = 0;
    double previous = x[first];  // the first sample's step is 0
    for (std::int32_t i = first; i <= last; ++i) {
        const double value = x[i];
        if (!IsPresentValue(value)) [[unlikely]] {
            ++missing;
            missingIndexTotal += i;
            continue;
        }
        const double step = value - previous;
        previous = value;
        if (std::fabs(step) > largestStepSize) [[unlikely]] {
            largestStep = step;
            largestStepSize = std::fabs(step);
            largestStepIndex = i;
        }
        total += value;
        // Strict comparisons: the first of equal extremes keeps its index.
        if (value > maximum) {
            maximum = value;
            maximumIndex = i;
        } else if (value < minimum) {
            minimum = value;
            minimumIndex = i;
        }
        if (value > upper && countAbove++ == 0)
            firstAbove = i;
        if (value < lower && countBelow++ == 0)
            firstBelow = i;
    }
    std::int32_t countBoth = 0;
    if (lower > upper) [[unlikely]]
        for (std::int32_t i = first; i <= last; ++i)
            countBoth += IsPresentValue(x[i]) && x[i] > upper && x[i] < lower ? 1 : 0;
    const std::int64_t span = std::int64_t{last} - first + 1;
    r.Count = static_cast<std::int32_t>(span - missing);
    r.Total = total;
    r.LargestStep = largestStep;
    r.LargestStepIndex = largestStepIndex;
    r.Maximum = maximum;
    r.MaximumIndex = maximumIndex;
    r.Minimum = minimum;
    r.MinimumIndex = minimumIndex;
    r.CountAbove = countAbove;
    r.FirstAboveIndex = firstAbove;
    r.CountBelow = countBelow;
    r.FirstBelowIndex = firstBelow;
    r.CountOutside = countAbove + countBelow - countBoth;
    r.CountWithin = r.Count - r.CountOutside;
    return span * (std::int64_t{first} + last) / 2 - missingIndexTotal;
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
    const double* x = samples.data();
    const double mean = r.Mean;
    double squares = 0.0;
    for (std::int32_t i = r.FirstIndex; i <= r.LastIndex; ++i) {
        if (!IsPresentValue(x[i])) [[unlikely]]
            continue;
        const double d = x[i] - mean;
        squares += d * d;
    }
    if (r.Count > 1) {
        r.Variance = squares / (r.Count - 1);
        r.StandardDeviation = std::sqrt(r.Variance);
    } else {
        r.Variance = r.StandardDeviation = 0.0;
    }
}

// The abscissa is the array index, so a missing sample leaves a gap in the line's abscissae.
void RegressionPass(TStatisticsRecord2& r, const TDynamicArrayOfDouble& samples, std::int64_t indexTotal)
{
    const double meanIndex = static_cast<double>(indexTotal) / r.Count;
    double sxy = 0.0;
    double sxx = 0.0;
    double syy = 0.0;
    for (std::int32_t i = r.FirstIndex; i <= r.LastIndex; ++i) {
        const double x = samples[static_cast<std::size_t>(i)];
        if (!IsPresentValue(x))
            continue;
        const double dj = i - meanIndex;
        const double dx = x - r.Mean;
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

// The window runs over the present samples only, the k-th of n taking the k-th weight.
void HannPass(TStatisticsRecord2& r, const TDynamicArrayOfDouble& samples)
{
    const std::int32_t n = r.Count;
    double weighted = 0.0;
    std::int32_t k = 0;
    for (std::int32_t i = r.FirstIndex; i <= r.LastIndex; ++i) {
        const double x = samples[static_cast<std::size_t>(i)];
        if (!IsPresentValue(x))
            continue;
        const double w = n >= 2 ? 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * k / (n - 1))) : 0.0;
        weighted += w * (x - r.Mean);
        ++k;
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
        // A range of missing samples only has nothing to measure: it stays uncalculated.
        const std::int32_t present = FirstPresent(record, samples);
        if (present < 0)
            return;
        const std::int64_t indexTotal = MainPass(record, samples, present);
        Summaries(record);
        if (variance)
            VariancePass(record, samples);
        if (regression)
            RegressionPass(record, samples, indexTotal);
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

QString StatisticsUnavailableText(const TStatisticsRecord2& record)
{
    if (record.ErrorText.isEmpty())
        return Translate(QStringLiteral("No statistics: these samples hold no readings"));
    return SafeFormat(Translate(QStringLiteral("No statistics: the values of these samples are too large (%s)")),
                      {record.ErrorText});
}

}  // namespace kvw
