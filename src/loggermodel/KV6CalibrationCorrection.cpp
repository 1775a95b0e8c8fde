/*
 * Turns packed calibration points into a smooth correction curve and reads corrections off it.
 * Building drops points outside their limits, sorts the rest, adds a point at either end and fits
 * a natural cubic spline. The fit status is kept in the table, so a lookup on a table without a
 * usable curve gives 0, and a table has to be built before it can correct anything. The check word
 * sum uses the same validity tests but is a separate path: building does not consult it.
 */
#include "loggermodel/KV6CalibrationCorrection.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace kvw {

namespace {

constexpr std::int16_t kUnusedHalf = INT16_MIN;  // 8000h

struct TCorrectionLimits {
    double lowEnd;         // abscissa of the flat start of the curve
    double highEnd;        // abscissa of its flat end
    double maxCorrection;  // the correction stays within +-this
    int sortPasses;
};

// The high end is 32767 hundredths, the largest value a point can hold. A point lying exactly on
// an end leaves an interval of zero width, which the fit reports as PointsTooClose.
constexpr TCorrectionLimits kTemperatureLimits{-273.15, 327.67, 30.0, 3};
constexpr TCorrectionLimits kHumidityLimits{-150.0, 150.0, 20.0, 2};

int BuildCorrectionTable(std::span<const TCalibrationPoint> points, bool (*isValid)(TCalibrationPoint),
                         const TCorrectionLimits& limits, TCalibrationCorrectionTable& table)
{
    // Clears an earlier build, whose values would otherwise remain in the slots a shorter list
    // leaves unused.
    table = TCalibrationCorrectionTable{};
    int i = 0;  // slot 0 stays free for the low end point
    for (TCalibrationPoint point : points) {
        if (!isValid(point))
            continue;
        ++i;
        table.X[static_cast<std::size_t>(i)] = CalibrationValueOf(point) / 100.0;
        table.Y[static_cast<std::size_t>(i)] = CalibrationCorrectionOf(point) / 100.0;
    }
    // The two end points are counted as well: three valid points give 5, none gives 2, which
    // CorrectionAt takes as no curve.
    table.Count = static_cast<std::uint16_t>(i + 2);
    if (i == 0)
        return table.FitStatus = SplineStatus::OK;  // nothing to correct

    // Bubble sort of slots 1..i that moves each correction with its value. Values 30, 10, 20 are
    // in order after the first pass, and the second swaps nothing and stops. Equal values end up
    // side by side, where the fit finds them too close.
    for (int pass = 0; pass < limits.sortPasses && i >= 2; ++pass) {
        bool swapped = false;
        for (int k = 1; k < i; ++k) {
            const auto a = static_cast<std::size_t>(k);
            if (table.X[a] > table.X[a + 1]) {
                std::swap(table.X[a], table.X[a + 1]);
                std::swap(table.Y[a], table.Y[a + 1]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
    const auto last = static_cast<std::size_t>(i);
    // Each end repeats the correction of its nearest point. A single point at 20.00 with
    // correction 0.50 gives 0.50 at all three abscissas, so the curve is 0.50 throughout.
    table.X[0] = limits.lowEnd;
    table.Y[0] = table.Y[1];
    table.X[last + 1] = limits.highEnd;
    table.Y[last + 1] = table.Y[last];

    table.FitStatus = CubicSplineFit(table.Count, table.X, table.Y, table.H, table.A, table.B, table.C, table.D);
    return table.FitStatus;
}

double CorrectionAt(const TCalibrationCorrectionTable& table, double value, double maxCorrection)
{
    // The Count test is needed besides the status, because a default table and one without valid
    // points both carry status OK.
    if (table.Count < 3 || table.Count > TCalibrationCorrectionTable::Size || table.FitStatus != SplineStatus::OK)
        return 0.0;
    const double correction = CubicSplineEvaluate(table.Count, table.X, table.A, table.B, table.C, table.D, value);
    // A cubic can swing beyond the points it passes through, so valid points alone do not bound
    // the result.
    return std::clamp(correction, -maxCorrection, maxCorrection);
}

}  // namespace

std::int16_t CalibrationValueOf(TCalibrationPoint point)
{
    // The cast brings the sign back: a low half of FE0Ch reads as -500, which is -5.00.
    return static_cast<std::int16_t>(point & 0xFFFFu);
}

std::int16_t CalibrationCorrectionOf(TCalibrationPoint point)
{
    return static_cast<std::int16_t>(point >> 16);
}

TCalibrationPoint MakeCalibrationPoint(std::int16_t value, std::int16_t correction)
{
    // Passing through uint16_t keeps the sign bits of a negative value out of the correction half:
    // value -500 with correction 25 packs to 0019FE0Ch.
    return TCalibrationPoint(std::uint16_t(value)) | TCalibrationPoint(std::uint16_t(correction)) << 16;
}

bool IsValidTemperatureCalibrationPoint(TCalibrationPoint point)
{
    const std::int16_t value = CalibrationValueOf(point);
    const std::int16_t correction = CalibrationCorrectionOf(point);
    // Accepts values from -273.15 with corrections within +-30.00. A word of zero passes too, as a
    // point at 0.00 with no correction.
    return value != kUnusedHalf && value >= -27315 && correction != kUnusedHalf && correction >= -3000 &&
           correction <= 3000;
}

bool IsValidHumidityCalibrationPoint(TCalibrationPoint point)
{
    const std::int16_t value = CalibrationValueOf(point);
    const std::int16_t correction = CalibrationCorrectionOf(point);
    // Accepts values from -5.00 to 105.00 with corrections within +-20.00.
    return value != kUnusedHalf && value >= -500 && value <= 10500 && correction != kUnusedHalf &&
           correction >= -2000 && correction <= 2000;
}

TCalibrationCheck SumCalibrationPoints(const TTemperatureCalibrationPoints& temperature,
                                       const THumidityCalibrationPoints& humidity, std::uint16_t storedCheckWord)
{
    TCalibrationCheck check;
    check.StoredCheckWord = storedCheckWord;
    std::uint16_t sum = 0;  // wraps, as the logger's own sum does
    const auto add = [&sum](TCalibrationPoint point) {
        // Both halves are added as unsigned words modulo 65536. Points (-500, 25) and (500, 0)
        // give 65036, 65061 and then 65561, which wraps to 25.
        sum = static_cast<std::uint16_t>(sum + std::uint16_t(CalibrationValueOf(point)));
        sum = static_cast<std::uint16_t>(sum + std::uint16_t(CalibrationCorrectionOf(point)));
    };
    for (TCalibrationPoint point : temperature)
        if (IsValidTemperatureCalibrationPoint(point)) {
            add(point);
            ++check.TemperaturePoints;
        }
    for (TCalibrationPoint point : humidity)
        if (IsValidHumidityCalibrationPoint(point)) {
            add(point);
            ++check.HumidityPoints;
        }
    check.CalculatedCheckWord = sum;
    return check;
}

bool CalibrationCheckWordOK(const TCalibrationCheck& check)
{
    // Without valid points the calculated word is 0, so only a stored 0 matches.
    return check.StoredCheckWord == check.CalculatedCheckWord;
}

bool HasTemperatureCalibrationPoints(const TCalibrationCheck& check)
{
    return check.TemperaturePoints > 0;
}

bool HasHumidityCalibrationPoints(const TCalibrationCheck& check)
{
    return check.HumidityPoints > 0;
}

int BuildTemperatureCorrectionTable(const TTemperatureCalibrationPoints& points, TCalibrationCorrectionTable& table)
{
    return BuildCorrectionTable(points, IsValidTemperatureCalibrationPoint, kTemperatureLimits, table);
}

int BuildHumidityCorrectionTable(const THumidityCalibrationPoints& points, TCalibrationCorrectionTable& table)
{
    return BuildCorrectionTable(points, IsValidHumidityCalibrationPoint, kHumidityLimits, table);
}

TKV6InterfaceResult CalibrationFitResult(int splineStatus)
{
    switch (splineStatus) {
    case SplineStatus::OK: return KV6Result::OK;
    case SplineStatus::PointsTooClose: return KV6Result::CalibrationPointsTooClose;
    // Wrong order, too few points and missing work memory share this one code.
    default: return KV6Result::ErrorInCalibrationPointList;
    }
}

double TemperatureCorrectionAt(const TCalibrationCorrectionTable& table, double temperature)
{
    return CorrectionAt(table, temperature, kTemperatureLimits.maxCorrection);
}

double HumidityCorrectionAt(const TCalibrationCorrectionTable& table, double humidity)
{
    return CorrectionAt(table, humidity, kHumidityLimits.maxCorrection);
}

int CubicSplineFit(int n, std::span<const double> X, std::span<const double> Y, std::span<double> H,
                   std::span<double> A, std::span<double> B, std::span<double> C, std::span<double> D)
{
    // Tested before the cast below, which would turn a negative n into a huge count.
    if (n < 2)
        return SplineStatus::TooFewPoints;
    const auto count = static_cast<std::size_t>(n);
    for (std::size_t size : {X.size(), Y.size(), H.size(), A.size(), B.size(), C.size(), D.size()})
        if (size < count)
            return SplineStatus::NoWorkMemory;  // the caller's arrays cannot hold the fit

    // The last faulty interval decides the status, and within one interval OutOfOrder replaces
    // PointsTooClose. Returning on either keeps zero widths out of the divisions below.
    int status = SplineStatus::OK;
    for (std::size_t j = 0; j + 1 < count; ++j) {
        H[j] = X[j + 1] - X[j];
        if (std::fabs(H[j]) < 1e-7)
            status = SplineStatus::PointsTooClose;
        if (H[j] < 0)
            status = SplineStatus::OutOfOrder;
    }
    if (status != SplineStatus::OK)
        return status;
    for (std::size_t j = 0; j < count; ++j)
        A[j] = Y[j];

    std::vector<double> alpha, l, mu, z;
    try {
        // The zeros matter: mu[0] and z[0] are never assigned later, which makes C[0] come out as
        // 0, the natural spline's condition at the first point.
        alpha.assign(count + 1, 0.0);
        l.assign(count + 1, 0.0);
        mu.assign(count + 1, 0.0);
        z.assign(count + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return SplineStatus::NoWorkMemory;
    }
    // Three times the change of slope at each inner point, over a common denominator.
    for (std::size_t j = 1; j + 1 < count; ++j)
        alpha[j] = 3.0 * (H[j - 1] * A[j + 1] - (X[j + 1] - X[j - 1]) * A[j] + H[j] * A[j - 1]) / (H[j - 1] * H[j]);
    // Forward elimination of the tridiagonal system for C. With X ascending, mu stays below 1/2,
    // so l is positive and can be divided by.
    for (std::size_t j = 1; j + 1 < count; ++j) {
        l[j] = 2.0 * (X[j + 1] - X[j - 1]) - H[j - 1] * mu[j - 1];
        mu[j] = H[j] / l[j];
        z[j] = (alpha[j] - H[j - 1] * z[j - 1]) / l[j];
    }
    C[count - 1] = 0.0;
    // Runs downwards because each C needs the one after it. B and D get no value at the last
    // point, where no interval starts.
    for (std::size_t j = count - 1; j-- > 0;) {
        C[j] = z[j] - mu[j] * C[j + 1];
        B[j] = (A[j + 1] - A[j]) / H[j] - H[j] * (2.0 * C[j] + C[j + 1]) / 3.0;
        D[j] = (C[j + 1] - C[j]) / (3.0 * H[j]);
    }
    return SplineStatus::OK;
}

double CubicSplineEvaluate(int n, std::span<const double> X, std::span<const double> A, std::span<const double> B,
                           std::span<const double> C, std::span<const double> D, double x)
{
    if (n < 1)
        return 0.0;
    const auto count = std::min({static_cast<std::size_t>(n), X.size(), A.size(), B.size(), C.size(), D.size()});
    std::size_t lo = 0;
    std::size_t hi = count - 1;
    // Bisects for the interval that starts at lo. An x outside the points uses the first or last
    // interval, extending its cubic. With two or more points lo stops short of the last index,
    // which has no B or D.
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (x >= X[mid])
            lo = mid;
        else
            hi = mid;
    }
    const double t = x - X[lo];
    return ((D[lo] * t + C[lo]) * t + B[lo]) * t + A[lo];
}

}  // namespace kvw
