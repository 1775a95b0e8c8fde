/*
 * Cuts the marked samples of a channel into consecutive periods of equal sample count and measures
 * each against its own pair of limits. CalculateTTVStatistics turns the settings into a period
 * length in days, then into samples, and calls TakePeriod once per period. The sample number is
 * passed by reference, so each period starts where the one before stopped. Each call fills one
 * slot of the period arrays and adds to the overall figures, which must therefore be reset before
 * the first call.
 */
#include "loggermodel/TTVStatistics.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/Rounding.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

namespace kvw {

namespace {

// The starting extremes. A period whose samples are all missing keeps them, and merging them into
// the overall extremes then changes nothing.
constexpr double kNoMaximum = -273.15;
constexpr double kNoMinimum = 327.67;
constexpr double kOneMillisecond = 1.0 / 86400000.0; // days
constexpr std::array<double, 4> kDayFactors{1.0 / 1440.0, 1.0 / 24.0, 1.0, 7.0};

struct TPeriodLimits
{
    double Lower = 0;
    double Upper = 0;
};

// Readings of all periods together, so that the overall mean weighs each reading equally, however
// short the last period is.
struct TRunningTotals
{
    double Sum = 0;
    std::int64_t Count = 0;
};

// Takes up to SamplesPerPeriod samples from `sample` on into period `j` (0-based); false when the
// marked samples ran out inside it.
bool TakePeriod(const TKV6LoggerDataSet& dataSet, int channel, std::size_t j, TPeriodLimits limits,
                std::int64_t& sample, TTTVStatistics& t, TRunningTotals& totals)
{
    const TSampleValues values = dataSet.SampleValues(channel);
    const double samplePeriod = dataSet.SamplePeriod;
    const std::int64_t end = std::min(dataSet.EndSample, dataSet.SamplesLogged);
    // The period's figures are kept in locals while its samples are taken: fields of the record
    // would be read and written back on every sample.
    double maximum = kNoMaximum, minimum = kNoMinimum;
    double timeBelow = 0, timeAbove = 0, degreesBelow = 0, degreesAbove = 0;
    double sum = 0;
    std::int64_t taken = 0, present = 0;  // a missing sample takes its time in the period, nothing else
    bool more = true;
    while (taken < t.SamplesPerPeriod) {
        if (sample > end) {
            more = false;
            break;
        }
        const double v = values(sample);
        // Counted before the presence test, so gaps cannot stretch a period over more time than
        // its set length.
        ++taken;
        ++sample;
        if (!IsPresentValue(v))
            continue;
        sum += v;
        ++present;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
        // Strict comparisons: a reading equal to a limit is within it. With a lower limit of 2,
        // readings of 1.5 and 0 add two sample periods of time and 0.5 + 2 = 2.5 degrees; the
        // degrees are not multiplied by time.
        if (v < limits.Lower) {
            timeBelow += samplePeriod;
            degreesBelow += limits.Lower - v;
        }
        if (v > limits.Upper) {
            timeAbove += samplePeriod;
            degreesAbove += v - limits.Upper;
        }
    }
    t.PeriodMaximum[j] = maximum;
    t.PeriodMinimum[j] = minimum;
    t.PeriodTimeBelow[j] = timeBelow;
    t.PeriodTimeAbove[j] = timeAbove;
    t.PeriodDegreesBelow[j] = degreesBelow;
    t.PeriodDegreesAbove[j] = degreesAbove;
    t.PeriodMean[j] = present > 0 ? sum / static_cast<double>(present) : 0.0;
    totals.Sum += sum;
    totals.Count += present;
    t.Minimum = std::min(t.Minimum, t.PeriodMinimum[j]);
    t.Maximum = std::max(t.Maximum, t.PeriodMaximum[j]);
    t.TimeBelow += t.PeriodTimeBelow[j];
    t.TimeAbove += t.PeriodTimeAbove[j];
    t.DegreesBelow += t.PeriodDegreesBelow[j];
    t.DegreesAbove += t.PeriodDegreesAbove[j];
    // Still true when the period filled up exactly at the last sample; the caller's loop condition
    // then ends the walk.
    return more;
}

} // namespace

double TTVDayFactor(int multiplier)
{
    return kDayFactors[static_cast<std::size_t>(
        std::clamp(multiplier, 0, static_cast<int>(kDayFactors.size()) - 1))];
}

std::int32_t TTVSamplesPerPeriod(double periodLength, double samplePeriod)
{
    if (samplePeriod < kOneMillisecond)
        return 1;
    const double ratio = periodLength / samplePeriod;
    // Tested before the clamp, which would let NaN through to the integer conversion.
    if (std::isnan(ratio))
        return -1;
    constexpr double kMost = std::numeric_limits<std::int32_t>::max();
    // Clamping first keeps the result within 32 bits. Thirty minutes at a five-minute sample
    // period gives 6.
    return static_cast<std::int32_t>(std::max<std::int64_t>(Round(std::clamp(ratio, 1.0, kMost)), 1));
}

void CalculateTTVStatistics(IDataWindowView& window, int channel)
{
    TKV6LoggerDataSet& dataSet = window.DataSet();
    if (dataSet.Channel(channel).Samples.empty())
        return;
    TTTVStatistics& t = dataSet.Channel(channel).ColdChain.TTVStatistics;
    try {
        const StatisticsDisplaySettings& settings = GlobalSettings().StatisticsDisplay;
        t.PeriodLength = settings.TTVDuration * TTVDayFactor(settings.TTVMultiplier);
        t.SamplesPerPeriod = TTVSamplesPerPeriod(t.PeriodLength, dataSet.SamplePeriod);
        if (t.SamplesPerPeriod < 1) {
            t.PeriodCount = 0;
            RecordException(QStringLiteral("CalculateTTVStatistics"),
                            QStringLiteral("Invalid floating point operation"));
            return;
        }
        // The result arrays hold 20 periods; a larger setting from a hand-edited file is cut there.
        const int periods = std::clamp(settings.TTVPeriodsToShow, 0, kTTVPeriodCount);
        t.Maximum = kNoMaximum;
        t.Minimum = kNoMinimum;
        t.TimeBelow = t.TimeAbove = t.DegreesBelow = t.DegreesAbove = 0;
        t.PeriodCount = 0;
        TRunningTotals totals;
        // Sample numbers start at 1, not 0.
        std::int64_t sample = std::max(dataSet.StartSample, 1);
        for (int j = 1; j <= periods && sample <= dataSet.SamplesLogged && sample <= dataSet.EndSample; ++j) {
            // Counted before the samples are taken, so a last period cut short still counts. Array
            // slots from PeriodCount on are not cleared here.
            ++t.PeriodCount;
            const auto index = static_cast<std::size_t>(j - 1);
            const TPeriodLimits limits{settings.TTVLower[index], settings.TTVUpper[index]};
            if (!TakePeriod(dataSet, channel, index, limits, sample, t, totals))
                break;
        }
        // Means of 4 over six readings and 10 over two give 44 / 8 = 5.5, not 7.
        t.Mean = totals.Count > 0 ? totals.Sum / static_cast<double>(totals.Count) : 0.0;
    } catch (const std::exception& error) {
        RecordException(QStringLiteral("CalculateTTVStatistics"), QString::fromUtf8(error.what()));
    }
}

} // namespace kvw
