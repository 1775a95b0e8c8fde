#pragma once

// The simulator as a test or a user drives it: a serial line (a pseudo-terminal) with one of a
// list of loggers attached at a time, of any family, each with its own memory kept while it is
// away. Typical use from a test:
//
//     TSimLoggerSetup orvo;
//     orvo.model = TSimModel::Orvo;
//     orvo.trip = SimWaveTrip(500, true, 4100001);     // logging, temperature and humidity
//     orvo.passPhrase = QStringLiteral("Cold chain 42");
//     orvo.batteryPercent = 8;
//     orvo.recalibration = TSimRecal::Expired;
//     TSimLine line({orvo, TSimLoggerSetup{TSimModel::None}, jov});
//     line.Start();                            // the first logger is attached
//     ... point COM n at line.DevicePath() and use the program ...
//     line.Recorded(0).temperatures            // what a correct read must give
//     line.Mode(0)                             // 0 Ready, 1 Start delay, 2 Logging, 3 Stopped
//     line.Next();                             // the next one: here nothing on the line
//     line.SetFaults({.drop = 0.001, .seed = 7});
//
// A logger started from the program logs on in the line's clock (SimLiveTrip.h); a test moves that
// clock with the SimClock it gives the line, or gives the line a virtual clock it shares with the
// program (SimLineClock.h). Faults apply to the bytes the logger sends. A logger's memory can be
// read or changed with WithJov / WithPacket (the family's firmware, see JovSimFirmware.h and
// PacketSimFirmware.h).

#include "JovSimFirmware.h"
#include "PacketSimFirmware.h"
#include "SimLoggerSetup.h"
#include "SimPtyPump.h"

#include <functional>
#include <memory>
#include <vector>

namespace kvw::sim {

// One logger of the list: its firmware (none for an empty line) and what it recorded.
struct TSimLoggerUnit {
    TSimLoggerSetup setup;
    std::shared_ptr<ISimFirmware> firmware;
    TSimRecorded recorded;
};

// Builds the firmware of a logger from the description of the logger to play.
TSimLoggerUnit MakeSimLogger(const TSimLoggerSetup& setup);

class TSimLine {
public:
    explicit TSimLine(const std::vector<TSimLoggerSetup>& loggers, SimClock clock = {});
    // On a virtual clock (SimLineClock.h) the program shares.
    TSimLine(const std::vector<TSimLoggerSetup>& loggers, std::shared_ptr<TSimLineClock> clock);

    bool Start();  // opens the line with the first logger attached
    void Stop();
    const QString& DevicePath() const { return pump_.DevicePath(); }
    TSimPtyPump& Pump() { return pump_; }

    int Count() const { return int(units_.size()); }
    // Attaches logger `index`; -1 (or an entry of model None) leaves the line empty.
    void Present(int index);
    // The logger attached now (an exchange fault may have swapped it); -1 for none.
    int Presented() const;
    // The entry after the one presented, after the last the first; returns its index.
    int Next();

    const TSimLoggerSetup& Setup(int index) const { return units_.at(std::size_t(index)).setup; }
    const TSimRecorded& Recorded(int index) const { return units_.at(std::size_t(index)).recorded; }
    // 0 Ready, 1 Start delay, 2 Logging, 3 Stopped; -1 for an empty entry.
    int Mode(int index);
    // When logger `index` took, or takes, the first sample of its last start on the simulator's
    // clock; -1 if it was never started.
    std::int64_t FirstSampleMs(int index);

    // Runs the action on logger `index` under the line's lock (not at all for another family).
    void WithJov(int index, const std::function<void(TJovSimFirmware&)>& action);
    void WithPacket(int index, const std::function<void(TPacketSimFirmware&)>& action);

    void SetFaults(const TSimFaults& faults) { pump_.SetFaults(faults); }
    // Paces the line's bytes at the wire's rate.
    void SetPacing(bool on);
    // Exchange faults (SimPtyPump.h) with logger `swapTo` the one attached after `faults.swapAfter`.
    void ArmExchangeFaults(TSimExchangeFaults faults, int swapTo = -1);
    std::int64_t ExchangeCount() const { return pump_.ExchangeCount(); }
    // Bytes the line's loggers did not hear because the program left out a pause they need.
    std::int64_t PausesMissed();
    // The same of logger `index` alone.
    std::int64_t PausesMissed(int index);
    // The commands logger `index` took, in order (none for an empty entry).
    std::vector<TSimCommandTaken> CommandsTaken(int index);
    // The same as a line of words: "stop 2>3 @14" (its exchange; "lost" where its answer was lost).
    QString CommandsTakenText(int index);

private:
    std::vector<TSimLoggerUnit> units_;
    TSimPtyPump pump_;
    int presented_ = -1;  // the last Present; an exchange fault may have swapped another in since
};

}  // namespace kvw::sim
