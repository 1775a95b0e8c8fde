/*
 * Checks how calibration points become corrections: the limits that make a point valid, the check
 * word summed over the valid points, the cubic spline fitted through them, and the temperature and
 * humidity tables that evaluate that spline within a limit. The table tests follow one path, from
 * packed points through a build call that returns a fit status to corrections read at chosen
 * abscissas. Curves are compared with values that a Python script computes from the same knots, so
 * those tests need a working Python.
 */
#include "loggermodel/KV6CalibrationCorrection.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

namespace kvw {
namespace {

// Both 16-bit halves are 0x8000, which is -327.68 in hundredths and so outside the limits for
// value and correction alike. Such a point fails both validity checks and takes no part in sums or
// tables.
constexpr TCalibrationPoint kUnused = 0x80008000u;

// Packs both numbers as signed hundredths, so 300.0 becomes 30000. Arguments must stay within
// -327.68 to 327.67 or the cast to 16 bits changes them. Rounding matters because a product such
// as 30.01 * 100 need not be exact in binary, and plain truncation could then lose a hundredth.
TCalibrationPoint Point(double value, double correction)
{
    return MakeCalibrationPoint(static_cast<std::int16_t>(std::lround(value * 100)),
                                static_cast<std::int16_t>(std::lround(correction * 100)));
}

QJsonArray ToJson(const std::vector<double>& values)
{
    QJsonArray array;
    for (double v : values)
        array.append(v);
    return array;
}

// Values of an independent natural spline through the knots at the given abscissas.
std::vector<double> ReferenceSpline(const std::vector<double>& x, const std::vector<double>& y,
                                    const std::vector<double>& at)
{
    const QJsonObject input{{"x", ToJson(x)}, {"y", ToJson(y)}, {"at", ToJson(at)}};
    QByteArray output;
    const int exitCode = test::RunPython(QStringLiteral("loggermodel/natural_spline.py"), {}, &output,
                                         QJsonDocument(input).toJson());
    // ASSERT macros only work in functions returning void, so a failed script is recorded here and
    // the function still returns. Callers therefore assert the size again before they index the
    // result.
    EXPECT_EQ(exitCode, 0);
    std::vector<double> values;
    // Splitting leaves an empty piece after a final newline. Without the blank check it would be
    // converted to 0 and counted as an extra value.
    for (const QByteArray& line : output.split('\n'))
        if (!line.trimmed().isEmpty())
            values.push_back(line.toDouble());
    EXPECT_EQ(values.size(), at.size());
    return values;
}

TEST(CalibrationPoints, ValidityAndTheWrappingCheckWord)
{
    struct Case { TCalibrationPoint point; bool temperature; bool humidity; };
    // Limits are inclusive. Temperature takes values from -273.15 with corrections up to 30.00
    // either way; humidity takes values from -5.00 to 105.00 with corrections up to 20.00. One
    // half at 0x8000 is enough to make a point invalid for both.
    const Case cases[] = {
        {Point(20.0, 0.5), true, true},      {Point(-273.15, 0), true, false},   {Point(-273.16, 0), false, false},
        {Point(20.0, 30.0), true, false},    {Point(20.0, 30.01), false, false}, {Point(20.0, -30.0), true, false},
        {Point(105.0, 20.0), true, true},    {Point(105.01, 0), true, false},    {Point(-5.0, -20.0), true, true},
        {Point(-5.01, 0), true, false},      {Point(50.0, 20.01), true, false},  {0x00008000u, false, false},
        {0x80000000u, false, false},         {kUnused, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidTemperatureCalibrationPoint(c.point), c.temperature) << std::hex << c.point;
        EXPECT_EQ(IsValidHumidityCalibrationPoint(c.point), c.humidity) << std::hex << c.point;
    }

    // 300.00 + 30.00 + 250.00 + 25.00 overflows 16 bits: 30000+3000+25000+2500 = 60500, then
    // 5000 + 1000 more wraps to 60500+6000-65536 = 964.
    const TTemperatureCalibrationPoints temperature{Point(300.0, 30.0), Point(250.0, 25.0), Point(20.0, 30.01)};
    const THumidityCalibrationPoints humidity{Point(50.0, 10.0), kUnused};
    // Only valid points are summed and counted. The third temperature point has a correction of
    // 30.01, so it is left out; including it would add 2000 + 3001 and give 5965 instead of 964.
    const TCalibrationCheck check = SumCalibrationPoints(temperature, humidity, 964);
    EXPECT_EQ(check.CalculatedCheckWord, 964);
    EXPECT_TRUE(CalibrationCheckWordOK(check));
    EXPECT_EQ(check.TemperaturePoints, 2);
    EXPECT_EQ(check.HumidityPoints, 1);
    EXPECT_TRUE(HasTemperatureCalibrationPoints(check));
    EXPECT_FALSE(CalibrationCheckWordOK(SumCalibrationPoints(temperature, humidity, 963)));
    // With no valid point the sum is 0, so a stored word of 0 passes the check. A matching check
    // word therefore does not show that there is any calibration; the two Has functions answer
    // that.
    const TCalibrationCheck none = SumCalibrationPoints({kUnused, kUnused, kUnused}, {kUnused, kUnused}, 0);
    EXPECT_FALSE(HasTemperatureCalibrationPoints(none));
    EXPECT_FALSE(HasHumidityCalibrationPoints(none));
    EXPECT_TRUE(CalibrationCheckWordOK(none));
}

TEST(CalibrationCorrection, SplineAgreesWithAnIndependentNaturalSpline)
{
    const std::vector<std::vector<double>> xs = {
        {0.0, 1.0, 3.0}, {-2.0, 0.5, 1.0, 4.0}, {-10.0, -3.0, 0.0, 7.5, 20.0}};
    const std::vector<std::vector<double>> ys = {
        {1.0, -1.0, 2.0}, {0.0, 2.0, -1.0, 0.5}, {0.3, -0.2, 0.0, 1.1, -0.4}};
    for (std::size_t k = 0; k < xs.size(); ++k) {
        const auto& x = xs[k];
        const auto& y = ys[k];
        const int n = static_cast<int>(x.size());
        // The work arrays may be longer than n: at most five of the seven entries are needed for
        // these knots.
        std::array<double, 7> h{}, a{}, b{}, c{}, d{};
        ASSERT_EQ(CubicSplineFit(n, x, y, h, a, b, c, d), SplineStatus::OK);
        std::vector<double> at;
        // Runs 2.0 past both ends, so the continuation of the outer pieces is compared as well as
        // the inside of the curve.
        for (double t = x.front() - 2.0; t <= x.back() + 2.0; t += 0.37)
            at.push_back(t);
        // The 0.37 steps would meet a knot only by chance, so the knots are added exactly: there
        // the evaluation changes from one piece to the next.
        at.insert(at.end(), x.begin(), x.end());
        const std::vector<double> expected = ReferenceSpline(x, y, at);
        ASSERT_EQ(expected.size(), at.size());
        for (std::size_t i = 0; i < at.size(); ++i)
            EXPECT_NEAR(CubicSplineEvaluate(n, x, a, b, c, d, at[i]), expected[i], 1e-9) << k << " at " << at[i];
    }
}

TEST(CalibrationCorrection, TemperatureTableIsSortedFlatAtTheEndsAndClamped)
{
    // Three points out of order: sorted before the fit, curve through them, flat beyond.
    TCalibrationCorrectionTable table;
    ASSERT_EQ(BuildTemperatureCorrectionTable({Point(30.0, 0.4), Point(-10.0, -0.2), Point(5.0, 0.1)}, table), 0);
    // Three points plus a knot at each end of the range. The end knots repeat the correction of
    // the outermost points, -0.2 and 0.4 here.
    EXPECT_EQ(table.Count, 5);
    const std::vector<double> knotsX{-273.15, -10.0, 5.0, 30.0, 327.67};
    const std::vector<double> knotsY{-0.2, -0.2, 0.1, 0.4, 0.4};
    for (std::size_t i = 0; i < knotsX.size(); ++i) {
        EXPECT_DOUBLE_EQ(table.X[i], knotsX[i]);
        EXPECT_DOUBLE_EQ(table.Y[i], knotsY[i]);
    }
    const std::vector<double> at{-300.0, -40.0, -10.0, 0.0, 5.0, 12.5, 30.0, 100.0, 400.0};
    // The reference runs through all five knots, so -40 and 100 are checked against the spline
    // itself and not against a constant. It knows no limit, hence the clamp on the expected value
    // below.
    const std::vector<double> expected = ReferenceSpline(knotsX, knotsY, at);
    ASSERT_EQ(expected.size(), at.size());
    for (std::size_t i = 0; i < at.size(); ++i)
        EXPECT_NEAR(TemperatureCorrectionAt(table, at[i]), std::clamp(expected[i], -30.0, 30.0), 1e-9) << at[i];

    // One point: a flat correction everywhere.
    ASSERT_EQ(BuildTemperatureCorrectionTable({kUnused, Point(20.0, 0.5), kUnused}, table), 0);
    // Unused slots are skipped wherever they stand. The one point and the two end knots all hold
    // 0.5, so the spline is a level line.
    EXPECT_EQ(table.Count, 3);
    for (double t : {-273.15, -50.0, 20.0, 100.0, 327.67})
        EXPECT_NEAR(TemperatureCorrectionAt(table, t), 0.5, 1e-12) << t;

    // No valid point (a correction of 30.01 is not valid): no correction.
    ASSERT_EQ(BuildTemperatureCorrectionTable({kUnused, Point(20.0, 30.01), kUnused}, table), 0);
    // The table still held 0.5 from the build before, so this also shows that a rebuild without
    // valid points clears the old correction.
    EXPECT_EQ(TemperatureCorrectionAt(table, 20.0), 0.0);

    // Steep points would carry the curve far past 30 between them: the result stops at +-30.
    ASSERT_EQ(BuildTemperatureCorrectionTable({Point(0.0, 30.0), Point(0.5, -30.0), Point(1.0, 30.0)}, table), 0);
    double highest = 0.0;
    double lowest = 0.0;
    for (double t = -5.0; t <= 5.0; t += 0.01) {
        highest = std::max(highest, TemperatureCorrectionAt(table, t));
        lowest = std::min(lowest, TemperatureCorrectionAt(table, t));
    }
    // Exact equality shows both that the curve reaches the limit and that no sample passes it.
    EXPECT_EQ(highest, 30.0);
    EXPECT_EQ(lowest, -30.0);
}

TEST(CalibrationCorrection, HumidityTableUsesItsOwnEndsAndLimit)
{
    TCalibrationCorrectionTable table;
    // The points are given in descending order and must come out as 20 before 80, between end
    // knots at -150 and 150.
    ASSERT_EQ(BuildHumidityCorrectionTable({Point(80.0, 3.0), Point(20.0, -1.0)}, table), 0);
    EXPECT_EQ(table.Count, 4);
    const std::vector<double> knotsX{-150.0, 20.0, 80.0, 150.0};
    const std::vector<double> knotsY{-1.0, -1.0, 3.0, 3.0};
    for (std::size_t i = 0; i < knotsX.size(); ++i)
        EXPECT_DOUBLE_EQ(table.X[i], knotsX[i]);
    // Only the X values of the knots are compared directly; the corrections are covered by the
    // curve, which is read at 20 and 80 and on both sides of them.
    const std::vector<double> at{-200.0, 0.0, 20.0, 50.0, 80.0, 99.0, 200.0};
    const std::vector<double> expected = ReferenceSpline(knotsX, knotsY, at);
    ASSERT_EQ(expected.size(), at.size());
    for (std::size_t i = 0; i < at.size(); ++i)
        EXPECT_NEAR(HumidityCorrectionAt(table, at[i]), std::clamp(expected[i], -20.0, 20.0), 1e-9) << at[i];

    ASSERT_EQ(BuildHumidityCorrectionTable({Point(10.0, 20.0), Point(12.0, -20.0)}, table), 0);
    double extreme = 0.0;
    for (double t = -20.0; t <= 40.0; t += 0.05)
        extreme = std::max(extreme, std::fabs(HumidityCorrectionAt(table, t)));
    EXPECT_EQ(extreme, 20.0);
}

TEST(CalibrationCorrection, AFitThatCannotBeMadeIsReportedAndNotApplied)
{
    // Each case leaves two knots at the same abscissa and so an interval of width 0. A point at
    // -273.15 is valid by itself, yet it coincides with the low end knot, as 327.67 does with the
    // high one.
    struct Case { TTemperatureCalibrationPoints points; int status; };
    const Case cases[] = {
        {{Point(20.0, 1.0), Point(20.0, 2.0), kUnused}, SplineStatus::PointsTooClose},  // equal values
        {{Point(-273.15, 1.0), kUnused, kUnused}, SplineStatus::PointsTooClose},        // on the low end
        {{Point(327.67, 1.0), Point(0.0, 1.0), kUnused}, SplineStatus::PointsTooClose}, // on the high end
    };
    for (const Case& c : cases) {
        TCalibrationCorrectionTable table;
        EXPECT_EQ(BuildTemperatureCorrectionTable(c.points, table), c.status);
        // The status is returned and also kept in the table, and a table whose fit failed gives a
        // correction of 0 everywhere it is read.
        EXPECT_EQ(table.FitStatus, c.status);
        EXPECT_EQ(CalibrationFitResult(table.FitStatus), KV6Result::CalibrationPointsTooClose);
        for (double t : {-100.0, 0.0, 20.0, 300.0})
            EXPECT_EQ(TemperatureCorrectionAt(table, t), 0.0) << t;
    }
    EXPECT_EQ(CalibrationFitResult(SplineStatus::OK), KV6Result::OK);
    EXPECT_EQ(CalibrationFitResult(SplineStatus::OutOfOrder), KV6Result::ErrorInCalibrationPointList);

    std::array<double, 3> x{0.0, 2.0, 1.0}, y{}, h{}, a{}, b{}, c{}, d{};
    EXPECT_EQ(CubicSplineFit(3, x, y, h, a, b, c, d), SplineStatus::OutOfOrder);
    EXPECT_EQ(CubicSplineFit(1, x, y, h, a, b, c, d), SplineStatus::TooFewPoints);
    // Four points do not fit arrays of three. This is reported although the same x is also out of
    // order, so the size takes precedence over the order.
    EXPECT_EQ(CubicSplineFit(4, x, y, h, a, b, c, d), SplineStatus::NoWorkMemory);
}

}  // namespace
}  // namespace kvw
