#include "loggermodel/PHIStatistics.h"

#include "foundation/ExceptionRecorder.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/ValueMemo.h"

#include <algorithm>
#include <exception>

namespace kvw {

namespace {

constexpr double kLowestGrowth = 6.0;
constexpr double kHighestGrowth = 45.0;
constexpr double kLagBudget = 60.3;
constexpr double kOneSecond = 1.0 / 86400.0; // days

// Growth with a lag phase: while lag remains, a sample only uses some of it up.
struct TLaggedGrowth
{
    double Lag = kLagBudget;

    void Add(double growth, double consumption, double& total)
    {
        if (Lag > 0)
            Lag -= consumption;
        else
            total += growth;
    }
};

// A sample's growth under each model.
struct TGrowths
{
    double Anaerobic;
    double Aerobic;
};

// The models, inlined into the walk: called out of line they would cost it three calls a sample.
inline double Anaerobic(double t)
{
    if (t > 40)
        return 1.33;
    if (t > 30.5)
        return 0.0163 * t + 0.676;
    return 0.0433 * t - 0.15;
}

inline double Aerobic(double t)
{
    if (t > 40)
        return 1.63;
    if (t > 30)
        return 0.027 * t + 0.55;
    if (t > 6)
        return 0.0513 * t - 0.17;
    return Anaerobic(t);
}

inline double LagConsumption(double t)
{
    return -0.00259 * t * t * t + 0.1835 * t * t - 2.08 * t + 7.49;
}

} // namespace

double AnaerobicGrowthRate(double t)
{
    return Anaerobic(t);
}

double AerobicGrowthRate(double t)
{
    return Aerobic(t);
}

double GrowthLagConsumption(double t)
{
    return LagConsumption(t);
}

void CalculatePHIStatistics(IDataWindowView& window, int channel)
{
    TKV6LoggerDataSet& dataSet = window.DataSet();
    TPHIStatistics& growth = dataSet.Channel(channel).ColdChain.PHIStatistics;
    growth = {};
    try {
        const double samplesPerHour = (1.0 / 24.0) / std::max(dataSet.SamplePeriod, kOneSecond);
        TLaggedGrowth anaerobicLag;
        TLaggedGrowth aerobicLag;
        // Summed in a local record: sums kept in the channel would go through memory on every sample.
        TPHIStatistics sums;
        // A sample's growth follows from its value alone; each distinct value's divisions are
        // done once rather than on every sample, both models' together.
        static thread_local TValueMemoTableOf<TGrowths> table;
        TValueMemo growthOf(table, {samplesPerHour}, [samplesPerHour](double t) {
            const double anaerobic = Anaerobic(t);
            const double aerobic = Aerobic(t);
            return TGrowths{anaerobic * anaerobic / samplesPerHour, aerobic * aerobic / samplesPerHour};
        });
        // Only samples the channel holds can grow anything: the others read as 0, below growth.
        const TDynamicArrayOfDouble& samples = dataSet.Channel(channel).Samples;
        const double* x = samples.data();
        const std::int64_t first = std::max<std::int64_t>(dataSet.StartSample, 1);
        const std::int64_t last = std::min<std::int64_t>(dataSet.EndSample, static_cast<std::int64_t>(samples.size()));
        for (std::int64_t i = first; i <= last; ++i) {
            const double t = x[i - 1];
            if (!(t >= kLowestGrowth && t <= kHighestGrowth))
                continue;
            const auto [growthA, growthB] = growthOf.Bounded(t);
            sums.AnaerobicGrowth += growthA;
            sums.AerobicGrowth += growthB;
            // The lag consumed is only used while some lag remains: once both are spent, its
            // division is saved for the rest of the trip.
            const bool lagging = anaerobicLag.Lag > 0 || aerobicLag.Lag > 0;
            const double lag = lagging ? LagConsumption(t) / samplesPerHour : 0.0;
            anaerobicLag.Add(growthA, lag, sums.AnaerobicGrowthWithLag);
            aerobicLag.Add(growthB, lag, sums.AerobicGrowthWithLag);
        }
        growth = sums;
    } catch (const std::exception& error) {
        RecordException(QStringLiteral("CalculatePHIStatistics"), QString::fromUtf8(error.what()));
    }
}

} // namespace kvw
