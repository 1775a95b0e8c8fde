#include "loggermodel/MKTStatistics.h"

#include "ColdChainTestWindow.h"
#include "foundation/ExceptionRecorder.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace kvw {
namespace {

using test::ColdChainWindow;
using test::StatisticsSettingsGuard;

TEST(MKTStatistics, KnownTrips)
{
    StatisticsSettingsGuard settings;
    struct Case
    {
        std::vector<double> values;
        double mkt;
        double tolerance;
    };
    const Case cases[] = {
        {{20, 20, 20}, 20.00, 1e-6},
        {{2, 8, 25}, 17.02, 0.005}, // above the arithmetic mean of 11.67
        {{-18.5}, -18.5, 1e-6},
    };
    for (const Case& c : cases) {
        ColdChainWindow window(c.values);
        CalculateMKTStatistics(window, 1);
        EXPECT_FALSE(window.Results().MKTError);
        EXPECT_NEAR(window.Results().MKT, c.mkt, c.tolerance) << c.values.size();
    }
}

TEST(MKTStatistics, MarkersAreNormalisedAndOnlyTheMarkedRangeCounts)
{
    StatisticsSettingsGuard settings;
    ColdChainWindow window({40, 20, 20, 20, 40});
    window.dataSet.StartSample = 4; // reversed markers
    window.dataSet.EndSample = 2;
    CalculateMKTStatistics(window, 1);
    EXPECT_EQ(window.dataSet.StartSample, 2);
    EXPECT_EQ(window.dataSet.EndSample, 4);
    EXPECT_NEAR(window.Results().MKT, 20.0, 1e-6);
}

TEST(MKTStatistics, RangeWithoutSamplesGivesAbsoluteZero)
{
    StatisticsSettingsGuard settings;
    ColdChainWindow window({});
    window.dataSet.StartSample = 5;
    window.dataSet.EndSample = 9;
    CalculateMKTStatistics(window, 1);
    EXPECT_FALSE(window.Results().MKTError);
    EXPECT_DOUBLE_EQ(window.Results().MKT, -273.15);
}

// Values and settings the formula cannot take set the error instead of giving NaN or infinity.
TEST(MKTStatistics, NonFiniteCalculationsSetTheError)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double deltaH;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"activation energy 0", 0.0, {5, 6, 7}},         {"absolute zero", 83.14472, {5, -273.15, 7}},
        {"below absolute zero", 83.14472, {5, -300, 7}}, {"overflow", -1e6, {5, 6, 7}},
    };
    for (const Case& c : cases) {
        StatisticsSettingsGuard settings;
        settings.Display().MKTDeltaH = c.deltaH;
        ColdChainWindow window(c.values);
        window.dataSet.Channel(1).ColdChain.MKT = 12.5;
        CalculateMKTStatistics(window, 1);
        EXPECT_TRUE(window.Results().MKTError) << c.name;
        EXPECT_EQ(window.Results().MKT, 0.0) << c.name;
        EXPECT_EQ(LastHandledException().routine, "CalculateMKTStatistics") << c.name;
    }
    // The error does not stick once the values are usable again.
    StatisticsSettingsGuard settings;
    // A value that is not a number is no reading: it is left out as a missing one is.
    ColdChainWindow withNaN({5, nan, 7});
    ColdChainWindow withMissing({5, kMissingSampleValue, 7});
    CalculateMKTStatistics(withNaN, 1);
    CalculateMKTStatistics(withMissing, 1);
    EXPECT_FALSE(withNaN.Results().MKTError);
    EXPECT_EQ(withNaN.Results().MKT, withMissing.Results().MKT);
    ColdChainWindow window({20});
    window.dataSet.Channel(1).ColdChain.MKTError = true;
    CalculateMKTStatistics(window, 1);
    EXPECT_FALSE(window.Results().MKTError);
}

TEST(MKTStatistics, AgreesWithTheTextbookFormulaOnRandomTrips)
{
    std::mt19937 random(20261212);
    std::uniform_real_distribution<double> temperature(-30.0, 60.0);
    std::uniform_int_distribution<int> length(1, 400);
    const double energies[] = {83.14472, 60.0, 120.5};
    std::vector<std::vector<double>> trips;
    QByteArray input;
    // The last ten trips hold runs of equal values, as quantised loggers log them; the ten before
    // them gaps (about one sample in six missing, runs of them too), which the formula is not given.
    std::uniform_int_distribution<int> run(1, 6);
    for (int n = 0; n < 40; ++n) {
        std::vector<double> trip(static_cast<std::size_t>(length(random)));
        for (double& t : trip)
            t = std::round(temperature(random) * 100) / 100;
        for (std::size_t i = 1; n >= 30 && i < trip.size(); ++i)
            if (run(random) > 1)
                trip[i] = trip[i - 1];
        for (std::size_t i = 1; n >= 20 && n < 30 && i < trip.size(); ++i)
            if (run(random) == 1 || (trip[i - 1] == kMissingSampleValue && run(random) > 3))
                trip[i] = kMissingSampleValue;
        input += QByteArray::number(energies[n % 3], 'g', 17);
        for (double t : trip)
            if (t != kMissingSampleValue)
                input += ' ' + QByteArray::number(t, 'g', 17);
        input += '\n';
        trips.push_back(std::move(trip));
    }
    QByteArray output;
    ASSERT_EQ(test::RunPython(QStringLiteral("loggermodel/mkt_reference.py"), {}, &output, input), 0);
    const QList<QByteArray> expected = output.trimmed().split('\n');
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(trips.size()));
    for (std::size_t n = 0; n < trips.size(); ++n) {
        StatisticsSettingsGuard settings;
        settings.Display().MKTDeltaH = energies[n % 3];
        ColdChainWindow window(trips[n]);
        CalculateMKTStatistics(window, 1);
        ASSERT_FALSE(window.Results().MKTError);
        EXPECT_NEAR(window.Results().MKT, expected[static_cast<qsizetype>(n)].toDouble(), 1e-6)
            << "trip " << n;
    }
}

// Long quantised trips, one energy after another on the same thread: each MKT is exactly the one
// a plain walk gives, summing every sample's term in order, however the range falls on the blocks
// the walk takes and whatever an earlier energy left behind.
TEST(MKTStatistics, LongTripsMatchThePlainSumExactlyAcrossEnergies)
{
    std::vector<double> trip(3000 + 37);
    for (std::size_t i = 0; i < trip.size(); ++i)
        trip[i] = std::round((5 + 40 * std::sin(static_cast<double>(i) * 0.003)) * 100) / 100;
    for (const double deltaH : {83.14472, 60.0, 83.14472, 120.5}) {
        StatisticsSettingsGuard settings;
        settings.Display().MKTDeltaH = deltaH;
        ColdChainWindow window(trip);
        window.dataSet.StartSample = 7;
        window.dataSet.EndSample = static_cast<std::int32_t>(trip.size()) - 2;
        CalculateMKTStatistics(window, 1);

        const double energy = deltaH * 1000.0 / kMKTGasConstant;
        double sum = 0;
        for (std::int32_t i = window.dataSet.StartSample; i <= window.dataSet.EndSample; ++i)
            sum += std::exp(-energy / (trip[static_cast<std::size_t>(i - 1)] + 273.15));
        const double n = window.dataSet.EndSample - window.dataSet.StartSample + 1;
        const double expected = energy / -(std::log(sum / n) / std::log(2.71828183)) - 273.15;
        ASSERT_FALSE(window.Results().MKTError);
        EXPECT_EQ(window.Results().MKT, expected) << deltaH;
    }
}

TEST(CoolingRise, FirstRiseAboveTheLowestValueSoFar)
{
    struct Case
    {
        std::vector<double> values;
        double limit;
        bool detected;
        std::int32_t sample;
    };
    const Case cases[] = {
        {{5, 4, 6, 8.5}, 3.0, true, 4},       // minimum 4, 8.5 > 7.0
        {{5, 4, 6, 7.0}, 3.0, false, 99},     // 7.0 itself does not count: the old sample stays
        {{5, 4, 7.5, 9, 2, 6}, 3.0, true, 3}, // only the first rise is kept
        {{10, 12.9, 9, 12.5}, 3.0, true, 4},  // measured from the minimum so far, not the start
        {{10, 11}, 0.5, true, 2},
    };
    for (const Case& c : cases) {
        StatisticsSettingsGuard settings;
        settings.Display().MaxProductCoolingRise = c.limit;
        ColdChainWindow window(c.values);
        window.dataSet.Channel(1).ColdChain.CoolingRiseDetected = true;
        window.dataSet.Channel(1).ColdChain.CoolingRiseSample = 99;
        CalculateBCAStatistics(window, 1);
        EXPECT_EQ(window.Results().CoolingRiseDetected, c.detected) << c.values.size();
        EXPECT_EQ(window.Results().CoolingRiseSample, c.sample) << c.values.size();
    }
}

TEST(CoolingRise, StartsAtTheStartMarker)
{
    StatisticsSettingsGuard settings;
    ColdChainWindow window({1, 9, 8, 12});
    window.dataSet.StartSample = 2; // the 1 before the marker would make 9 a rise
    CalculateBCAStatistics(window, 1);
    EXPECT_TRUE(window.Results().CoolingRiseDetected);
    EXPECT_EQ(window.Results().CoolingRiseSample, 4);
}

} // namespace
} // namespace kvw
