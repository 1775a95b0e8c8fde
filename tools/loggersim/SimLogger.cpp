/*
 * Builds simulated loggers from their descriptions and puts them, one at a time, on a serial line.
 * MakeSimLogger picks the family's builder, which programs the identity, records the trip and sets
 * the pass phrase, then returns the firmware with the values a correct read must give. TSimLine
 * builds its units once and keeps them, so a logger's memory outlasts its time on the line;
 * Present only hands the pump a shared pointer. The pump may run its own thread and swap loggers
 * on a fault, so queries take its lock and Presented asks it what is attached.
 */
#include "SimLogger.h"

#include "JovSimLoggerModel.h"
#include "OrvoSimLoggerModel.h"
#include "PavoSimLoggerModel.h"

#include <QStringList>

namespace kvw::sim {

namespace {

TSimLoggerUnit MakeJov(const TSimLoggerSetup& setup) {
    TJovSimConfig config;
    config.model = setup.model == TSimModel::Jov1 ? TJovSimModel::Jov1
                   : setup.model == TSimModel::Jov3 ? TJovSimModel::Jov3
                                                   : TJovSimModel::Jov3a;
    // Jov1 is the old firmware, Jov3 the last without recalibration, Jov3a the fast one.
    config.version = setup.model == TSimModel::Jov1 ? 150 : setup.model == TSimModel::Jov3 ? 213 : 214;
    // A version given in the setup wins over the model's. It has to be settled before
    // identity.version is copied below, so that the configuration and the identity agree.
    if (setup.jovVersion > 0)
        config.version = std::uint8_t(setup.jovVersion);
    config.build = std::uint8_t(setup.jovBuild);
    config.answersBuild = setup.jovAnswersBuild;
    config.partialCommandResetMs = setup.jovCommandResetMs;
    config.pauses = setup.pauses;
    auto firmware = std::make_shared<TJovSimFirmware>(config);
    TJovSimIdentity identity;
    identity.version = config.version;
    identity.sensorConfiguration = setup.humiditySensor ? 1 : 0;
    if (setup.serialNumber != 0)
        identity.serialNumber = setup.serialNumber;
    JovSimProgramIdentity(*firmware, identity);
    // Loggers in use have counted their guarded commands differently: each its own counter, so
    // that a challenge meant for one does not pass on another.
    const std::uint32_t counter = (identity.serialNumber * 40503u) & 0xFFFFu;
    // Low byte first: serial number 1 gives 40503, or 9E37h, so 37h goes to 60 and 9Eh to 61.
    firmware->Internal()[60] = std::uint8_t(counter & 0xFF);
    firmware->Internal()[61] = std::uint8_t(counter >> 8);
    // The unit shares the firmware, so the trip and condition written below still reach the logger
    // it returns.
    TSimLoggerUnit unit{setup, firmware, {}};
    if (!setup.trip.Empty()) {
        TJovSimTrip trip;
        // Mode 3 needs both the sensor and humidity values; otherwise the trip is recorded as
        // temperature only and any humidities in the setup are left out.
        trip.loggingMode = setup.humiditySensor && !setup.trip.humidities.empty() ? 3 : 1;
        trip.temperatures = setup.trip.temperatures;
        if (trip.loggingMode == 3)
            trip.humidities = setup.trip.humidities;
        trip.markersBefore = setup.trip.markersAfter;
        trip.memoryPages = int(config.externalSize / 256);
        trip.loopOverwrite = setup.trip.loopOverwrite;
        // The period goes in 2-second units, rounded down: 60 s gives 30 and 5 s gives 2. A 1 s
        // period would give 0 and is raised to 1.
        trip.periodUnits = std::max(1, setup.trip.periodSeconds / 2);
        trip.loggerMode = setup.trip.stopped ? 3 : 2;
        const TJovSimRecorded recorded = JovSimRecordTrip(*firmware, trip);
        unit.recorded.temperatures = recorded.temperatures;
        unit.recorded.humidities = recorded.humidities;
        // The recording counts the marks at each sample, while the unit lists one entry per mark:
        // sample 5 with 2 marks becomes 5, 5.
        for (const auto& [before, marks] : recorded.markers)
            unit.recorded.markersAfter.insert(unit.recorded.markersAfter.end(), std::size_t(marks), before);
    }
    JovSimSetCondition(*firmware, setup.passPhrase, setup.batteryPercent, setup.recalibration);
    JovSimInstallLiveTrip(*firmware, setup.jovCountPhaseMs);
    return unit;
}

TSimLoggerUnit MakeOrvo(const TSimLoggerSetup& setup) {
    TPacketSimConfig config;
    config.firmware = setup.orvoFirmware;
    config.pauses = setup.pauses;
    auto firmware = std::make_shared<TPacketSimFirmware>(config);
    TOrvoSimIdentity identity;
    if (setup.serialNumber != 0)
        identity.serialNumber = setup.serialNumber;
    identity.sensorConfiguration = setup.humiditySensor ? 1 : 0;
    identity.batteryPercent = setup.batteryPercent;
    identity.recalibration = setup.recalibration;
    identity.countPhaseMs = setup.countPhaseMs;
    identity.memorySize = setup.orvoMemoryBytes;
    OrvoSimProgramIdentity(*firmware, identity);
    TSimLoggerUnit unit{setup, firmware, {}};
    if (!setup.trip.Empty())
        unit.recorded = OrvoSimRecordTrip(*firmware, setup.trip);
    OrvoSimProtect(*firmware, setup.passPhrase);
    return unit;
}

TSimLoggerUnit MakePavo(const TSimLoggerSetup& setup) {
    auto firmware = std::make_shared<TPacketSimFirmware>(PavoSimConfig());
    TPavoSimIdentity identity;
    if (setup.serialNumber != 0)
        identity.serialNumber = setup.serialNumber;
    identity.countPhaseMs = setup.countPhaseMs;
    PavoSimProgramIdentity(*firmware, identity);
    // This firmware is made from PavoSimConfig(), not from the setup, so the pauses asked for have
    // to be put into its configuration here.
    firmware->Config().pauses = setup.pauses;
    TSimLoggerUnit unit{setup, firmware, {}};
    if (!setup.trip.Empty())
        unit.recorded = PavoSimRecordTrip(*firmware, setup.trip);
    PavoSimProtect(*firmware, setup.passPhrase);
    PavoSimSetBattery(*firmware, setup.batteryPercent);
    return unit;
}

}  // namespace

TSimLoggerUnit MakeSimLogger(const TSimLoggerSetup& setup) {
    switch (setup.model) {
    case TSimModel::Jov1:
    case TSimModel::Jov3:
    case TSimModel::Jov3a: return MakeJov(setup);
    case TSimModel::Orvo: return MakeOrvo(setup);
    case TSimModel::Pavo: return MakePavo(setup);
    case TSimModel::None: break;
    }
    // An empty line is still a unit, with null firmware, so it keeps its index in the list; code
    // that uses a unit's firmware has to check for null.
    return {setup, nullptr, {}};
}

// Units keep the order of the setups, so an index means the same entry in both. The pump has no
// firmware until Start or Present gives it one.
TSimLine::TSimLine(const std::vector<TSimLoggerSetup>& loggers, SimClock clock) : pump_(nullptr, std::move(clock)) {
    for (const TSimLoggerSetup& setup : loggers)
        units_.push_back(MakeSimLogger(setup));
}

namespace {

// A logger's timing is its own on a virtual clock: there no load stretches the program's gaps, so a
// pause the program makes inside a Jov command shows as a real logger shows it, by dropping the
// command, and a pause the program leaves out, by a byte the logger does not hear.
std::vector<TSimLoggerSetup> OnTheLoggersOwnTiming(std::vector<TSimLoggerSetup> loggers) {
    // Works on a copy: the caller's setups stay as they were, but Setup() returns these changed
    // values, such as a reset after 75 ms in place of the default 2000.
    for (TSimLoggerSetup& setup : loggers) {
        setup.jovCommandResetMs = kJovCommandResetMs;
        setup.pauses = TSimPauses::All;
    }
    return loggers;
}

}  // namespace

TSimLine::TSimLine(const std::vector<TSimLoggerSetup>& loggers, std::shared_ptr<TSimLineClock> clock)
    : TSimLine(OnTheLoggersOwnTiming(loggers)) {
    // Must come before Start, where the pump chooses between joining the line clock and running a
    // thread of its own.
    pump_.UseLineClock(std::move(clock));
}

bool TSimLine::Start() {
    if (!pump_.Start())
        return false;
    // Calling Start on a running line succeeds too, and brings the first logger back.
    Present(units_.empty() ? -1 : 0);
    return true;
}

void TSimLine::Stop() { pump_.Stop(); }

// An index out of range empties the line like -1. Each call also discards answer bytes still
// waiting to be sent, even if the same logger stays.
void TSimLine::Present(int index) {
    presented_ = index >= 0 && index < Count() ? index : -1;
    pump_.SetFirmware(presented_ >= 0 ? units_[std::size_t(presented_)].firmware : nullptr);
}

int TSimLine::Presented() const {
    const std::shared_ptr<ISimFirmware> attached = pump_.Firmware();
    // Comparing the firmware shows whether a fault swapped it. Several empty entries all hold
    // null, so only presented_ can tell them apart: with entry 1 empty and presented, null matches
    // null and 1 is returned.
    if (presented_ < 0 || units_[std::size_t(presented_)].firmware == attached)
        return presented_;
    for (int i = 0; attached && i < Count(); ++i)
        if (units_[std::size_t(i)].firmware == attached)
            return i;
    return -1;
}

int TSimLine::Next() {
    // Counts on from a logger a fault swapped in. With three entries 2 leads to 0, and -1 leads to
    // 0 as well; the check on Count() avoids a remainder by zero.
    Present(Count() == 0 ? -1 : (Presented() + 1) % Count());
    return Presented();
}

void TSimLine::ArmExchangeFaults(TSimExchangeFaults faults, int swapTo) {
    // With no valid index, faults.swapTo stays as the caller set it. If it is null, or the entry
    // is an empty one, the swap leaves nothing on the line.
    if (swapTo >= 0 && swapTo < Count())
        faults.swapTo = units_[std::size_t(swapTo)].firmware;
    pump_.ArmExchangeFaults(std::move(faults));
}

// A unit belongs to one family at most, so at most one of the two actions runs and -1 remains for
// an empty entry. An index outside the list throws std::out_of_range.
int TSimLine::Mode(int index) {
    int mode = -1;
    WithJov(index, [&](TJovSimFirmware& f) { mode = f.Internal()[33]; });
    WithPacket(index, [&](TPacketSimFirmware& f) { mode = f.Mode(); });
    return mode;
}

std::int64_t TSimLine::FirstSampleMs(int index) {
    std::int64_t atMs = -1;
    const auto firstSample = [&atMs](const auto& start) {
        // A negative start time means never started. A start at 5000 ms with a 60 s delay gives
        // 65000, which may still lie ahead.
        if (start.atMs >= 0)
            atMs = start.atMs + start.delaySeconds * 1000;
    };
    WithJov(index, [&](TJovSimFirmware& f) { firstSample(f.LastStart()); });
    WithPacket(index, [&](TPacketSimFirmware& f) { firstSample(f.LastStart()); });
    return atMs;
}

void TSimLine::SetPacing(bool on) { pump_.SetPacing(on); }

std::int64_t TSimLine::PausesMissed() {
    std::int64_t missed = 0;
    pump_.Locked([&] {
        for (const TSimLoggerUnit& unit : units_)
            if (unit.firmware)
                missed += unit.firmware->PausesMissed();
    });
    return missed;
}

std::int64_t TSimLine::PausesMissed(int index) {
    std::int64_t missed = 0;
    // The list does not change after construction, so the pointer can be read without the lock;
    // the firmware's counters cannot, as the pump may be delivering bytes.
    const std::shared_ptr<ISimFirmware>& firmware = units_.at(std::size_t(index)).firmware;
    if (firmware)
        pump_.Locked([&] { missed = firmware->PausesMissed(); });
    return missed;
}

std::vector<TSimCommandTaken> TSimLine::CommandsTaken(int index) {
    std::vector<TSimCommandTaken> taken;
    const std::shared_ptr<ISimFirmware>& firmware = units_.at(std::size_t(index)).firmware;
    if (firmware)
        pump_.Locked([&] { taken = firmware->CommandsTaken(); });
    return taken;
}

QString TSimLine::CommandsTakenText(int index) {
    // Indexed by the command's kind, so the order here must follow that enumeration. The exchange
    // number printed after @ counts from the last arming of exchange faults.
    static const char* const kNames[] = {"start", "stop", "re-use", "write"};
    QStringList words;
    for (const TSimCommandTaken& command : CommandsTaken(index))
        words << QStringLiteral("%1 %2>%3 @%4%5")
                     .arg(QLatin1String(kNames[int(command.kind)]))
                     .arg(command.modeBefore)
                     .arg(command.modeAfter)
                     .arg(command.exchange)
                     .arg(command.answerLost ? QStringLiteral(" lost") : QString());
    return words.join(QStringLiteral(", "));
}

// No byte is delivered or sent while the action holds the lock, so a long action delays the
// logger's answers.
void TSimLine::WithJov(int index, const std::function<void(TJovSimFirmware&)>& action) {
    auto* firmware = dynamic_cast<TJovSimFirmware*>(units_.at(std::size_t(index)).firmware.get());
    if (firmware)
        pump_.Locked([&] { action(*firmware); });
}

void TSimLine::WithPacket(int index, const std::function<void(TPacketSimFirmware&)>& action) {
    // Orvo and Pavo share this firmware class, so the action runs for either; one meant for a
    // single family must check the setup's model.
    auto* firmware = dynamic_cast<TPacketSimFirmware*>(units_.at(std::size_t(index)).firmware.get());
    if (firmware)
        pump_.Locked([&] { action(*firmware); });
}

}  // namespace kvw::sim
