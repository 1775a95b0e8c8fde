#include "SimLogger.h"

#include "JovSimLoggerModel.h"
#include "OrvoSimLoggerModel.h"
#include "PavoSimLoggerModel.h"

namespace kvw::sim {

namespace {

TSimLoggerUnit MakeJov(const TSimLoggerSpec& spec) {
    TJovSimConfig config;
    config.model = spec.model == TSimModel::Jov1 ? TJovSimModel::Jov1
                   : spec.model == TSimModel::Jov3 ? TJovSimModel::Jov3
                                                   : TJovSimModel::Jov3a;
    // Jov1 is the old firmware, Jov3 the last without recalibration, Jov3a the fast one.
    config.version = spec.model == TSimModel::Jov1 ? 150 : spec.model == TSimModel::Jov3 ? 213 : 214;
    if (spec.jovVersion > 0)
        config.version = std::uint8_t(spec.jovVersion);
    config.build = std::uint8_t(spec.jovBuild);
    config.answersBuild = spec.jovAnswersBuild;
    auto firmware = std::make_shared<TJovSimFirmware>(config);
    TJovSimIdentity identity;
    identity.version = config.version;
    identity.sensorConfiguration = spec.humiditySensor ? 1 : 0;
    if (spec.serialNumber != 0)
        identity.serialNumber = spec.serialNumber;
    JovSimProgramIdentity(*firmware, identity);
    TSimLoggerUnit unit{spec, firmware, {}};
    if (!spec.trip.Empty()) {
        TJovSimTrip trip;
        trip.loggingMode = spec.humiditySensor && !spec.trip.humidities.empty() ? 3 : 1;
        trip.temperatures = spec.trip.temperatures;
        if (trip.loggingMode == 3)
            trip.humidities = spec.trip.humidities;
        trip.markersBefore = spec.trip.markersAfter;
        trip.memoryPages = int(config.externalSize / 256);
        trip.loopOverwrite = spec.trip.loopOverwrite;
        trip.periodUnits = std::max(1, spec.trip.periodSeconds / 2);
        trip.loggerMode = spec.trip.stopped ? 3 : 2;
        const TJovSimRecorded recorded = JovSimRecordTrip(*firmware, trip);
        unit.recorded.temperatures = recorded.temperatures;
        unit.recorded.humidities = recorded.humidities;
        for (const auto& [before, marks] : recorded.markers)
            unit.recorded.markersAfter.insert(unit.recorded.markersAfter.end(), std::size_t(marks), before);
    }
    JovSimSetCondition(*firmware, spec.passPhrase, spec.batteryPercent, spec.recalibration);
    JovSimInstallLiveTrip(*firmware);
    return unit;
}

TSimLoggerUnit MakeOrvo(const TSimLoggerSpec& spec) {
    auto firmware = std::make_shared<TPacketSimFirmware>(TPacketSimConfig{});
    TOrvoSimIdentity identity;
    if (spec.serialNumber != 0)
        identity.serialNumber = spec.serialNumber;
    identity.sensorConfiguration = spec.humiditySensor ? 1 : 0;
    identity.batteryPercent = spec.batteryPercent;
    identity.recalibration = spec.recalibration;
    OrvoSimProgramIdentity(*firmware, identity);
    TSimLoggerUnit unit{spec, firmware, {}};
    if (!spec.trip.Empty())
        unit.recorded = OrvoSimRecordTrip(*firmware, spec.trip);
    OrvoSimProtect(*firmware, spec.passPhrase);
    return unit;
}

TSimLoggerUnit MakePavo(const TSimLoggerSpec& spec) {
    auto firmware = std::make_shared<TPacketSimFirmware>(PavoSimConfig());
    TPavoSimIdentity identity;
    if (spec.serialNumber != 0)
        identity.serialNumber = spec.serialNumber;
    PavoSimProgramIdentity(*firmware, identity);
    TSimLoggerUnit unit{spec, firmware, {}};
    if (!spec.trip.Empty())
        unit.recorded = PavoSimRecordTrip(*firmware, spec.trip);
    PavoSimProtect(*firmware, spec.passPhrase);
    PavoSimSetBattery(*firmware, spec.batteryPercent);
    return unit;
}

}  // namespace

TSimLoggerUnit MakeSimLogger(const TSimLoggerSpec& spec) {
    switch (spec.model) {
    case TSimModel::Jov1:
    case TSimModel::Jov3:
    case TSimModel::Jov3a: return MakeJov(spec);
    case TSimModel::Orvo: return MakeOrvo(spec);
    case TSimModel::Pavo: return MakePavo(spec);
    case TSimModel::None: break;
    }
    return {spec, nullptr, {}};
}

TSimLine::TSimLine(const std::vector<TSimLoggerSpec>& loggers, SimClock clock) : pump_(nullptr, std::move(clock)) {
    for (const TSimLoggerSpec& spec : loggers)
        units_.push_back(MakeSimLogger(spec));
}

bool TSimLine::Start() {
    if (!pump_.Start())
        return false;
    Present(units_.empty() ? -1 : 0);
    return true;
}

void TSimLine::Stop() { pump_.Stop(); }

void TSimLine::Present(int index) {
    presented_ = index >= 0 && index < Count() ? index : -1;
    pump_.SetFirmware(presented_ >= 0 ? units_[std::size_t(presented_)].firmware : nullptr);
}

int TSimLine::Next() {
    Present(Count() == 0 ? -1 : (presented_ + 1) % Count());
    return presented_;
}

int TSimLine::Mode(int index) {
    int mode = -1;
    WithJov(index, [&](TJovSimFirmware& f) { mode = f.Internal()[33]; });
    WithPacket(index, [&](TPacketSimFirmware& f) { mode = f.Mode(); });
    return mode;
}

void TSimLine::WithJov(int index, const std::function<void(TJovSimFirmware&)>& action) {
    auto* firmware = dynamic_cast<TJovSimFirmware*>(units_.at(std::size_t(index)).firmware.get());
    if (firmware)
        pump_.Locked([&] { action(*firmware); });
}

void TSimLine::WithPacket(int index, const std::function<void(TPacketSimFirmware&)>& action) {
    auto* firmware = dynamic_cast<TPacketSimFirmware*>(units_.at(std::size_t(index)).firmware.get());
    if (firmware)
        pump_.Locked([&] { action(*firmware); });
}

}  // namespace kvw::sim
