#include "loggermodel/StatisticsLibrary2.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "loggermodel/Kwformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The main pass's running figures. Missing samples take no part: they are not counted, and a step
// runs from one present sample to the next. Kept in a local rather than in the record's fields: a
// store to a field could alias the samples, which would tie every step of the loop to memory. The
// count and the sum of the indices follow from the missing samples, met rarely.
struct TMainPassFigures {
    double Upper, Lower;
    double Total = 0, LargestStep = 0, LargestStepSize = 0;  // the size kept apart, off the loop's chain
    double Maximum, Minimum, Previous;
    std::int32_t LargestStepIndex = 0, MaximumIndex, MinimumIndex;
    std::int32_t CountAbove = 0, CountBelow = 0, FirstAbove = 0, FirstBelow = 0;
    std::int32_t Missing = 0;
    std::int64_t MissingIndexTotal = 0;

    TMainPassFigures(double upper, double lower, double first, std::int32_t firstIndex)
        : Upper(upper), Lower(lower), Maximum(first), Minimum(first), Previous(first), MaximumIndex(firstIndex),
          MinimumIndex(firstIndex)
    {
    }

    // One sample, in the order that defines every figure.
    void Take(double value, std::int32_t i)
    {
        if (!IsPresentValue(value)) [[unlikely]] {
            ++Missing;
            MissingIndexTotal += i;
            return;
        }
        const double step = value - Previous;
        Previous = value;
        if (std::fabs(step) > LargestStepSize) [[unlikely]] {
            LargestStep = step;
            LargestStepSize = std::fabs(step);
            LargestStepIndex = i;
        }
        Total += value;
        // Strict comparisons: the first of equal extremes keeps its index.
        if (value > Maximum) {
            Maximum = value;
            MaximumIndex = i;
        } else if (value < Minimum) {
            Minimum = value;
            MinimumIndex = i;
        }
        if (value > Upper && CountAbove++ == 0)
            FirstAbove = i;
        if (value < Lower && CountBelow++ == 0)
            FirstBelow = i;
    }
};

// What a block of samples holds, worked out two at a time: its extremes, its largest step, how many
// lie outside the limits, and whether each is surely a reading.
constexpr std::int32_t kBlock = 32;
using TPair = double __attribute__((vector_size(16)));
using TPairMask = std::int64_t __attribute__((vector_size(16)));

struct TBlockOutline {
    double Maximum, Minimum, LargestStepSize;
    std::int64_t Above, Below;
    bool AllReadings;
};

TBlockOutline OutlineBlock(const double* b, double previous, double upper, double lower)
{
    constexpr double kSurelyReading = 1000;  // as IsPresentValue's first test
    const TPair upperPair = {upper, upper}, lowerPair = {lower, lower}, sure = {kSurelyReading, kSurelyReading};
    const TPairMask magnitude = {INT64_MAX, INT64_MAX};
    TPair v, p;
    std::memcpy(&v, b, sizeof v);
    TPair maximum = v, minimum = v, largestStep = {0, 0};
    TPairMask above = {0, 0}, below = {0, 0}, readings = {-1, -1};
    for (std::int32_t k = 0; k < kBlock; k += 2) {
        std::memcpy(&v, b + k, sizeof v);
        if (k == 0)
            p = TPair{previous, b[0]};
        else
            std::memcpy(&p, b + k - 1, sizeof p);
        maximum = v > maximum ? v : maximum;
        minimum = v < minimum ? v : minimum;
        above -= v > upperPair;
        below -= v < lowerPair;
        readings &= TPair((TPairMask)v & magnitude) <= sure;  // false for NaN as well
        const TPair step = TPair((TPairMask)(v - p) & magnitude);
        largestStep = step > largestStep ? step : largestStep;
    }
    return {std::max(maximum[0], maximum[1]), std::min(minimum[0], minimum[1]),
            std::max(largestStep[0], largestStep[1]), above[0] + above[1], below[0] + below[1],
            (readings[0] & readings[1]) != 0};
}

// Block by block, a block of readings that brings no new extreme, no larger step and no first
// sample outside a limit only adds to the sum and the counts; any other block is taken sample by
// sample. Either way every figure is what taking each sample in turn gives, bit for bit: the sum
// runs in the samples' order, and comparisons alone decide the rest. Returns the sum of the present
// samples' indices, which the regression's mean abscissa needs: an integer sum, always exact, so the
// same as a sum of doubles for any trip below 2^26 samples (beyond, it is the truer).
std::int64_t MainPass(TStatisticsRecord2& r, const TDynamicArrayOfDouble& samples, std::int32_t first)
{
    const double* x = samples.data();
    const std::int32_t last = r.LastIndex;
    TMainPassFigures f(r.UpperLimit, r.LowerLimit, x[first], first);
    std::int32_t i = first;
    for (; last - i >= kBlock - 1; i += kBlock) {
        const double* b = x + i;
        const TBlockOutline outline = OutlineBlock(b, f.Previous, f.Upper, f.Lower);
        if (!outline.AllReadings || outline.Maximum > f.Maximum || outline.Minimum < f.Minimum ||
            outline.LargestStepSize > f.LargestStepSize || (outline.Above != 0 && f.CountAbove == 0) ||
            (outline.Below != 0 && f.CountBelow == 0)) [[unlikely]] {
            for (std::int32_t k = 0; k < kBlock; ++k)
                f.Take(b[k], i + k);
            continue;
        }
        double total = f.Total;
        for (std::int32_t k = 0; k < kBlock; ++k)
            total += b[k];
        f.Total = total;
        f.Previous = b[kBlock - 1];
        f.CountAbove += static_cast<std::int32_t>(outline.Above);
        f.CountBelow += static_cast<std::int32_t>(outline.Below);
    }
    for (; i <= last; ++i)
        f.Take(x[i], i);
    std::int32_t countBoth = 0;
    if (f.Lower > f.Upper) [[unlikely]]
        for (std::int32_t k = first; k <= last; ++k)
            countBoth += IsPresentValue(x[k]) && x[k] > f.Upper && x[k] < f.Lower ? 1 : 0;
    const std::int64_t span = std::int64_t{last} - first + 1;
    r.Count = static_cast<std::int32_t>(span - f.Missing);
    r.Total = f.Total;
    r.LargestStep = f.LargestStep;
    r.LargestStepIndex = f.LargestStepIndex;
    r.Maximum = f.Maximum;
    r.MaximumIndex = f.MaximumIndex;
    r.Minimum = f.Minimum;
    r.MinimumIndex = f.MinimumIndex;
    r.CountAbove = f.CountAbove;
    r.FirstAboveIndex = f.FirstAbove;
    r.CountBelow = f.CountBelow;
    r.FirstBelowIndex = f.FirstBelow;
    r.CountOutside = f.CountAbove + f.CountBelow - countBoth;
    r.CountWithin = r.Count - r.CountOutside;
    return span * (std::int64_t{first} + last) / 2 - f.MissingIndexTotal;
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
