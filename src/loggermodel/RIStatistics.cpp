#include "loggermodel/RIStatistics.h"

#include "foundation/ExceptionRecorder.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/ValueMemo.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace kvw {

namespace {

constexpr std::array<TRIProductProfile, kRIProductTypeCount> kProfiles{{
    {"Carcass", 6.5, 51.7, 0.993},
    {"Boxed Trim", 6.5, 51.7, 0.993},
    {"Primal (lean)", 5.4, 86.5, 0.993},
    {"Primal (fat/mixture/not sure)", 6.8, 0.0, 0.99},
    {"Offal", 6.8, 25.0, 0.995},
    {"Recovered meat products", 6.8, 51.0, 0.995},
}};

constexpr double kHighestTemperature = 49.55;
constexpr double kLowestGrowth = 7.0;
constexpr double kLag = 1.5;
constexpr double kLog10Of2 = 0.30103;

// The product's constant share of the growth rate.
double ProductFactor(const TRIProductProfile& p)
{
    const double fa = std::sqrt(p.WaterActivity - 0.9508);
    const double fph =
        std::sqrt(1 - std::pow(10.0, 3.909 - p.PH)) * std::sqrt(1 - std::pow(10.0, p.PH - 8.86));
    const double fu = std::sqrt(1 - p.Lactate / ((1 + std::pow(10.0, p.PH - 3.86)) * 10.43));
    const double fd = std::sqrt(1 - p.Lactate / ((1 + std::pow(10.0, 3.86 - p.PH)) * 995.508));
    return fa * fph * fu * fd;
}

// No growth below 7 degrees: the exponential is not needed there.
double IntervalRate(double meanTemperature, double productFactor)
{
    if (meanTemperature < kLowestGrowth)
        return 0.0;
    const double r = (meanTemperature - 4.14) * 0.279 *
                     (1 - std::exp((meanTemperature - kHighestTemperature) * 0.2635)) * productFactor;
    return r < 0 ? 0.0 : r;
}

// Upper bound of the axis value and the step used below it.
struct TRIChartStep
{
    double Below;
    double Step;
};
constexpr std::array<TRIChartStep, 10> kChartSteps{{{0.055, 0.005},
                                                    {0.105, 0.01},
                                                    {0.205, 0.02},
                                                    {0.505, 0.05},
                                                    {1.05, 0.1},
                                                    {2.05, 0.2},
                                                    {5.5, 0.5},
                                                    {10.5, 1},
                                                    {20.5, 2},
                                                    {50.5, 5}}};
constexpr double kLastChartStep = 10;
constexpr double kSmallestChartMaximum = 0.01;
constexpr double kLargestChartMaximum = 100;

} // namespace

const TRIProductProfile& RIProductProfile(int productType)
{
    return kProfiles[static_cast<std::size_t>(std::clamp(productType, 0, kRIProductTypeCount - 1))];
}

void CalculateRIStatistics(IDataWindowView& window, int channel)
{
    TKV6LoggerDataSet& dataSet = window.DataSet();
    TRIStatisticsRecord& ri = dataSet.Channel(channel).ColdChain.RIStatistics;
    const auto fail = [&ri] {
        ri.RIError = true;
        ri.RIValues.clear();
        ri.RIFinal = 0;
    };
    try {
        ri.RIError = false;
        window.NormaliseChildMarkers();
        ri.RIFirstBelowSeven = -1;
        // Resized rather than refilled: every element the walk does not write is zeroed below, so
        // a recalculation over the same range does not clear a megabyte first.
        const auto count = static_cast<std::size_t>(std::max(dataSet.EndSample - dataSet.StartSample + 1, 0));
        ri.RIValues.resize(count);
        const StatisticsSettings& settings = GlobalSettings().Statistics;
        const double factor = ProductFactor(RIProductProfile(settings.RIProductType));
        const TSampleValues values = dataSet.SampleValues(channel);
        const double period = dataSet.SamplePeriod;
        const bool lagged = settings.RIStartingTemperatureIsHot;
        double* riValues = ri.RIValues.data();
        double growth = 0;
        std::size_t k = 0;
        std::int32_t firstBelowSeven = -1;
        // Intervals j..j+1 within the marked range and 1..SamplesLogged.
        const std::int32_t first = std::max(dataSet.StartSample, 1);
        const std::int32_t last = std::min(dataSet.EndSample, dataSet.SamplesLogged) - 1;
        // The growth of an interval follows from its mean alone.
        const auto growthOf = [factor, period](double mean) {
            const double r = IntervalRate(mean, factor);
            return r * r * 24 * period * kLog10Of2;
        };
        static thread_local TValueMemoTable table;
        TValueMemo intervalGrowth(table, {factor, period}, growthOf);
        // Below 7 degrees an interval adds a growth of exactly zero (unless the period is not a
        // number): the sum stays as it is without a look-up.
        const bool coldAddsNothing = growthOf(0.0) == 0.0;
        // Each sample is read, tested and capped once and serves as the end of one interval and
        // the start of the next. Samples past those the channel holds read as 0, as everywhere.
        // The index is stored unlagged; the lag is taken off afterwards. A sum that is no longer
        // finite stays so: it is looked for once, at the end.
        const auto walk = [&](auto read) {
            double next = first <= last ? read(first) : 0.0;
            bool nextPresent = IsPresentValue(next);
            next = std::min(next, kHighestTemperature);
            for (std::int32_t j = first; j <= last; ++j) {
                const double current = next;
                const bool currentPresent = nextPresent;
                next = read(j + 1);
                nextPresent = IsPresentValue(next);
                next = std::min(next, kHighestTemperature);
                // An interval with a missing end adds no growth; the index carries on unchanged.
                if (currentPresent && nextPresent) [[likely]] {
                    const double mean = (current + next) / 2;
                    if (mean < kLowestGrowth) {
                        if (firstBelowSeven == -1)
                            firstBelowSeven = j;
                        if (!coldAddsNothing)
                            growth += intervalGrowth(mean);
                    } else {
                        growth += intervalGrowth.Bounded(mean);  // at most the highest temperature
                    }
                }
                riValues[++k] = growth;
            }
        };
        const TDynamicArrayOfDouble& samples = dataSet.Channel(channel).Samples;
        const double* x = samples.data();
        if (last < first || static_cast<std::size_t>(last) + 1 <= samples.size())
            walk([x](std::int32_t j) { return x[j - 1]; });
        else
            walk([&values](std::int32_t j) { return values(j); });
        if (!std::isfinite(growth)) {
            // The index ends at the first interval that made it so: a cold interval met there or
            // after it was never reached.
            std::size_t failed = 1;
            while (std::isfinite(riValues[failed]))
                ++failed;
            const std::int64_t failedInterval = first + static_cast<std::int64_t>(failed) - 1;
            ri.RIFirstBelowSeven = firstBelowSeven != -1 && firstBelowSeven < failedInterval ? firstBelowSeven : -1;
            fail();
            RecordException(QStringLiteral("CalculateRIStatistics"),
                            QStringLiteral("Invalid floating point operation"));
            return;
        }
        ri.RIFirstBelowSeven = firstBelowSeven;
        if (lagged)
            for (std::size_t i = 1; i <= k; ++i)
                riValues[i] = riValues[i] >= kLag ? riValues[i] - kLag : 0.0;
        if (count > 0) {
            riValues[0] = 0;
            std::fill(ri.RIValues.begin() + static_cast<std::ptrdiff_t>(k + 1), ri.RIValues.end(), 0.0);
        }
        ri.RIFinal = ri.RIValues.empty() ? 0.0 : ri.RIValues.back();
    } catch (const std::exception& error) {
        fail();
        RecordException(QStringLiteral("CalculateRIStatistics"), QString::fromUtf8(error.what()));
    }
}

void SetRIChartScale(IDataWindowView& window)
{
    TKV6LoggerDataSet& dataSet = window.DataSet();
    TRIStatisticsRecord& chart = dataSet.Channel(1).ColdChain.RIStatistics;
    const double first = std::max(dataSet.Channel(1).ColdChain.RIStatistics.RIFinal, kSmallestChartMaximum);
    const double third = std::max(dataSet.Channel(3).ColdChain.RIStatistics.RIFinal, kSmallestChartMaximum);
    double value = chart.RIChartMaximum;
    switch (window.GetChildDisplayedParameter()) {
    case 1:
    case 3:
        value = first;
        break;
    case 4:
        value = third;
        break;
    case 5:
        value = std::max(first, third);
        break;
    default:
        break;
    }
    value = std::min(value, kLargestChartMaximum);
    chart.RIChartMaximum = chart.RIChartRange = value;
    chart.RIChartMinimum = 0;
    chart.RIChartStep = kLastChartStep;
    for (const TRIChartStep& step : kChartSteps) {
        if (value < step.Below) {
            chart.RIChartStep = step.Step;
            break;
        }
    }
}

} // namespace kvw
