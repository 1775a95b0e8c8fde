#pragma once

// Calibration correction of the Jov family: up to three temperature and two humidity calibration
// points held in the logger become a correction curve through a natural cubic spline.

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <array>
#include <cstdint>
#include <span>

namespace kvw {

// Low 16 bits the calibration value, high 16 bits the correction, both signed hundredths
// (degC or %RH); 8000h in either half marks an unused point.
using TCalibrationPoint = std::uint32_t;
using TTemperatureCalibrationPoints = std::array<TCalibrationPoint, 3>;
using THumidityCalibrationPoints = std::array<TCalibrationPoint, 2>;

struct TCalibrationCheck {
    std::uint16_t StoredCheckWord = 0;
    std::uint16_t CalculatedCheckWord = 0;
    std::uint16_t TemperaturePoints = 0;  // valid ones
    std::uint16_t HumidityPoints = 0;
};

// Spline statuses.
namespace SplineStatus {
inline constexpr int OK = 0;
inline constexpr int PointsTooClose = 1;  // two abscissas less than 1e-7 apart
inline constexpr int OutOfOrder = 2;
inline constexpr int TooFewPoints = 3;
inline constexpr int NoWorkMemory = 4;
}  // namespace SplineStatus

struct TCalibrationCorrectionTable {
    static constexpr int Size = 7;
    std::uint16_t Count = 0;
    std::array<double, Size> X{}, Y{}, H{}, A{}, B{}, C{}, D{};
    // Status of the last fit. A table whose fit failed is never applied: its correction is 0.
    int FitStatus = SplineStatus::OK;
};

std::int16_t CalibrationValueOf(TCalibrationPoint point);
std::int16_t CalibrationCorrectionOf(TCalibrationPoint point);
TCalibrationPoint MakeCalibrationPoint(std::int16_t value, std::int16_t correction);

bool IsValidTemperatureCalibrationPoint(TCalibrationPoint point);
bool IsValidHumidityCalibrationPoint(TCalibrationPoint point);

TCalibrationCheck SumCalibrationPoints(const TTemperatureCalibrationPoints& temperature,
                                       const THumidityCalibrationPoints& humidity, std::uint16_t storedCheckWord);
bool CalibrationCheckWordOK(const TCalibrationCheck& check);
bool HasTemperatureCalibrationPoints(const TCalibrationCheck& check);
bool HasHumidityCalibrationPoints(const TCalibrationCheck& check);

// Fill the table and give the fit status; with no valid point there is nothing to fit (status 0,
// correction 0 everywhere).
int BuildTemperatureCorrectionTable(const TTemperatureCalibrationPoints& points, TCalibrationCorrectionTable& table);
int BuildHumidityCorrectionTable(const THumidityCalibrationPoints& points, TCalibrationCorrectionTable& table);
// The result code that reports a failed fit: 0, 129 "Calibration points too close" or 125.
TKV6InterfaceResult CalibrationFitResult(int splineStatus);

double TemperatureCorrectionAt(const TCalibrationCorrectionTable& table, double temperature);  // within +-30
double HumidityCorrectionAt(const TCalibrationCorrectionTable& table, double humidity);        // within +-20

// Natural cubic spline through n points (n at most the size of every span).
int CubicSplineFit(int n, std::span<const double> X, std::span<const double> Y, std::span<double> H,
                   std::span<double> A, std::span<double> B, std::span<double> C, std::span<double> D);
double CubicSplineEvaluate(int n, std::span<const double> X, std::span<const double> A, std::span<const double> B,
                           std::span<const double> C, std::span<const double> D, double x);

}  // namespace kvw
