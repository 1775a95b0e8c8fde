#include "SimLoggerSetup.h"

#include <QDateTime>

#include <cmath>

namespace kvw::sim {

namespace {

// Each logger's wave rises and falls at a rate and from a phase of its own serial number: two
// loggers' values differ within any few dozen samples, and so do their differences from one sample
// to the next (what some memories hold). Within 3-7 °C and 45-65 %RH, inside the limits the
// loggers are made with, so that no trip raises an alarm.
constexpr double kTemperatureMiddle = 5.0;
constexpr double kTemperatureSwing = 2.0;
constexpr double kHumidityMiddle = 55.0;
constexpr double kHumiditySwing = 10.0;
constexpr std::uint32_t kWaveRates = 7;
constexpr double kTemperatureRadianSamples = 40.0;  // samples to a radian of the fastest wave
constexpr double kHumidityRadianSamples = 60.0;
constexpr double kRadianSamplesPerRate = 5.0;
constexpr std::uint64_t kWavePhases = 360;
constexpr std::uint64_t kPhaseStride = 233;  // samples of phase between one serial number and the next

}  // namespace

TSimTrip SimWaveTrip(int samples, bool humidity, std::uint32_t serialNumber) {
    const double rate = double(serialNumber % kWaveRates);
    const double phase = double(serialNumber * kPhaseStride % kWavePhases);
    const double temperatureRadian = kTemperatureRadianSamples + kRadianSamplesPerRate * rate;
    const double humidityRadian = kHumidityRadianSamples + kRadianSamplesPerRate * rate;
    TSimTrip trip;
    for (int k = 0; k < samples; ++k) {
        trip.temperatures.push_back(kTemperatureMiddle + kTemperatureSwing * std::sin((k + phase) / temperatureRadian));
        if (humidity)
            trip.humidities.push_back(kHumidityMiddle + kHumiditySwing * std::cos((k + phase) / humidityRadian));
    }
    return trip;
}

std::int64_t SimNowSecondsSince1970() { return QDateTime::currentSecsSinceEpoch(); }

std::uint32_t SimSecondsSince2000(std::int64_t secondsSince1970) {
    constexpr std::int64_t k2000 = 946684800;
    return std::uint32_t(std::max<std::int64_t>(0, secondsSince1970 - k2000));
}

std::uint32_t SimMinutesSince2010(std::int64_t secondsSince1970) {
    constexpr std::int64_t k2010 = 1262304000;
    return std::uint32_t(std::max<std::int64_t>(0, (secondsSince1970 - k2010) / 60));
}

QString SimModelName(TSimModel model) {
    switch (model) {
    case TSimModel::None: return QStringLiteral("none");
    case TSimModel::Jov1: return QStringLiteral("jov1");
    case TSimModel::Jov3: return QStringLiteral("jov3");
    case TSimModel::Jov3a: return QStringLiteral("jov3a");
    case TSimModel::Orvo: return QStringLiteral("orvo");
    case TSimModel::Pavo: return QStringLiteral("pavo");
    }
    return {};
}

}  // namespace kvw::sim
