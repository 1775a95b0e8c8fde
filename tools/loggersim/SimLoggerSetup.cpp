#include "SimLoggerSetup.h"

#include <QDateTime>

#include <cmath>

namespace kvw::sim {

TSimTrip SimWaveTrip(int samples, bool humidity) {
    TSimTrip trip;
    for (int k = 0; k < samples; ++k) {
        trip.temperatures.push_back(5.0 + 2.0 * std::sin(k / 60.0));
        if (humidity)
            trip.humidities.push_back(55.0 + 10.0 * std::cos(k / 90.0));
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
