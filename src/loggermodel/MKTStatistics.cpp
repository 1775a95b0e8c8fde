#include "loggermodel/MKTStatistics.h"

#include "foundation/ExceptionRecorder.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/ValueMemo.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace kvw {

namespace {

constexpr double kAbsoluteZero = -273.15;
// The logarithm is taken to this base, not to e itself, so that results match to the last digit.
const double kLogOfE = std::log(2.71828183);

// The MKT in Kelvin, or NaN when some step has no finite result.
double MKTKelvin(const TKV6LoggerDataSet& dataSet, int channel, double deltaH)
{
    const double energy = deltaH * 1000.0 / kMKTGasConstant;
    const TSampleValues values = dataSet.SampleValues(channel);
    const std::int64_t last = std::min(dataSet.EndSample, dataSet.SamplesLogged);
    double sum = 0;
    static thread_local TValueMemoTable table;
    // A value at or below absolute zero has no term: its NaN carries through the sum.
    TValueMemo term(table, {energy}, [energy](double value) {
        const double kelvin = value - kAbsoluteZero;
        return kelvin > 0 ? std::exp(-energy / kelvin) : std::nan("");
    });
    const std::int64_t first = std::max<std::int64_t>(dataSet.StartSample, 1);
    // Missing samples have no term and do not count; they are rare, so the count follows from
    // them. Samples past those the channel holds read as 0, as everywhere.
    std::int64_t missing = 0;
    const auto walk = [&](auto read) {
        for (std::int64_t i = first; i <= last; ++i) {
            const double value = read(i);
            // A temperature, the common case, is present and has a slot in the memo at once.
            if (std::fabs(value) <= 1000) [[likely]] {
                sum += term.Bounded(value);
                continue;
            }
            if (!IsPresentValue(value)) {
                ++missing;
                continue;
            }
            sum += term(value);
        }
    };
    const TDynamicArrayOfDouble& samples = dataSet.Channel(channel).Samples;
    if (last <= static_cast<std::int64_t>(samples.size()))
        walk([x = samples.data()](std::int64_t i) { return x[i - 1]; });
    else
        walk([&values](std::int64_t i) { return values(i); });
    const std::int64_t count = std::max<std::int64_t>(last - first + 1, 0) - missing;
    if (!std::isfinite(sum))
        return std::nan("");
    if (count == 0 || sum == 0)
        return 0;
    return energy / -(std::log(sum / static_cast<double>(count)) / kLogOfE);
}

} // namespace

void CalculateMKTStatistics(IDataWindowView& window, int channel)
{
    TKV6LoggerDataSet& dataSet = window.DataSet();
    TColdChainStatistics& results = dataSet.Channel(channel).ColdChain;
    try {
        results.MKTError = false;
        window.NormaliseChildMarkers();
        const double kelvin = MKTKelvin(dataSet, channel, GlobalSettings().StatisticsDisplay.MKTDeltaH);
        if (!std::isfinite(kelvin)) {
            results.MKTError = true;
            results.MKT = 0;
            RecordException(QStringLiteral("CalculateMKTStatistics"),
                            QStringLiteral("Invalid floating point operation"));
            return;
        }
        results.MKT = kelvin + kAbsoluteZero;
    } catch (const std::exception& error) {
        results.MKTError = true;
        results.MKT = 0;
        RecordException(QStringLiteral("CalculateMKTStatistics"), QString::fromUtf8(error.what()));
    }
}

void CalculateBCAStatistics(IDataWindowView& window, int channel)
{
    TKV6LoggerDataSet& dataSet = window.DataSet();
    TColdChainStatistics& results = dataSet.Channel(channel).ColdChain;
    try {
        window.NormaliseChildMarkers();
        results.CoolingRiseDetected = false;
        const double rise = GlobalSettings().StatisticsDisplay.MaxProductCoolingRise;
        const TSampleValues values = dataSet.SampleValues(channel);
        std::optional<double> lowestSeen;
        for (std::int32_t i = dataSet.StartSample; i <= dataSet.EndSample; ++i) {
            const double value = values(i);
            if (!IsPresentValue(value))
                continue;
            double& lowest = lowestSeen ? *lowestSeen : lowestSeen.emplace(value);
            if (value < lowest)
                lowest = value;
            // Only the first rise counts.
            if (value > lowest + rise) {
                results.CoolingRiseDetected = true;
                results.CoolingRiseSample = i;
                break;
            }
        }
    } catch (const std::exception& error) {
        RecordException(QStringLiteral("CalculateBCAStatistics"), QString::fromUtf8(error.what()));
    }
}

} // namespace kvw
