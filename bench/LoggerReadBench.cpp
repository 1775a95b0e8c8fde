// A full Jov3a memory read through the program at 19200 baud, with the simulated line paced at the
// real byte time: the read command from opening the port and identifying the logger to the filled
// data window, with the progress window on screen. Prints the elapsed time against the wire time
// of every byte that crossed the line (10 bits a byte) and how it splits between finding the
// logger and fetching its samples; the aim is a ratio of at most 1.10. From the simulator's
// time-stamped wire log: how long the line stood idle before the program's bytes (find_idle_computer_s,
// read_idle_computer_s: the 300 ms settle after opening, the 55 ms pause after the logger's
// acknowledgement, each command's 2 ms flush silence, the program's own work), how late the
// simulator's answers were (read_late_answers_s), what came after the last byte (after_line_s:
// the data window taking the samples, closing the port) and the event handling of the progress
// updates (event_pump_s); the longest idle gaps are printed with the bytes that ended them.
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "foundation/HiResTimers.h"
#include "foundation/KV6DelayRoutines.h"
#include "foundation/KV6ProgressIndication.h"
#include "foundation/ui/QtUserInterfacePresenter.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerQueryRead.h"
#include "loggersim/SimLogger.h"
#include "WireLineSplit.h"
#include "platform/ComPortMapping.h"
#include "settings/ProgramSettings.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace kvw {
namespace {

constexpr int kCOMNumber = 91;
constexpr double kBaud = 19200;
constexpr int kMoreSamplesThanTheMemoryHolds = 40000;
// The link's own pauses: the settle after opening the port, the pause after the logger's
// acknowledgement, the silence each command's flush waits for.
constexpr double kOpeningSettleSeconds = 0.300;
constexpr double kWakePauseSeconds = 0.055;
constexpr double kFlushSilenceSeconds = 0.002;

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

std::int64_t Microseconds(TClock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

// The first byte of the sample read: the external read of the first block after the
// configuration (address 0100h, 64 bytes).
std::size_t FirstSampleReadByte(const std::vector<sim::TWireByte>& log)
{
    for (std::size_t i = 0; i + 6 < log.size(); ++i)
        if (log[i].fromComputer && log[i].value == 0x04 && log[i + 1].value == 0x00 && log[i + 3].value == 0x01 &&
            log[i + 5].value == 0x40 && (i == 0 || !log[i - 1].fromComputer))
            return i;
    return log.size();
}

void LoggerRead_FullJov3aMemory(benchmark::State& state)
{
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Jov3a;
    setup.trip = sim::SimWaveTrip(kMoreSamplesThanTheMemoryHolds, false, setup.serialNumber);
    setup.trip.loopOverwrite = true;
    setup.trip.stopped = true;
    sim::TSimLine line({setup});
    if (!line.Start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    line.SetPacing(true);
    GlobalComPortMap().Assign(kCOMNumber, line.DevicePath());

    TQtUserInterfacePresenter presenter;
    SetUserInterfacePresenter(&presenter);
    QMainWindow mainWindow;
    auto* area = new QMdiArea(&mainWindow);
    mainWindow.setCentralWidget(area);
    mainWindow.resize(1000, 700);
    mainWindow.show();
    presenter.SetMainWindow(&mainWindow);
    DataWindowHost().MDIArea = area;
    TKV6LoggerInterface facade;
    facade.SetPreferredLoggerClass(KV6LoggerClass::Jov3a);
    SetLoggerOperationsInterface(&facade);
    TLoggerOperationServices services;
    services.chooseCOMPort = [] { return kCOMNumber; };
    SetLoggerOperationServices(services);

    double ratio = 0;
    for (auto _ : state) {
        line.Pump().ClearWireLog();
        ProcessMessagesTimer().Reset();
        const TClock::time_point start = TClock::now();
        // Finding the logger ends where the samples start to come in.
        double findSeconds = 0;
        std::size_t findBytes = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (findSeconds == 0 && ProgressIndicator().Text().startsWith(QStringLiteral("Reading R"))) {
                findSeconds = SecondsSince(start);
                findBytes = line.Pump().WireLog().size();
            }
        });
        watch.start(5);
        DoReadLogger(nullptr, false);
        const double elapsed = SecondsSince(start);
        const std::vector<TKV6MDIChildDataForm*> windows = KV6DataWindows();
        if (windows.empty() || windows.front()->DataSet().DataSource != KV6DataSetSource::Logger) {
            state.SkipWithError("read failed");
            break;
        }
        line.Pump().WaitForInputHandled();
        const std::vector<sim::TWireByte> log = line.Pump().WireLog();
        const double wireSeconds = double(log.size()) * 10.0 / kBaud;
        ratio = elapsed / wireSeconds;
        state.SetIterationTime(elapsed);
        state.counters["wire_s"] = wireSeconds;
        state.counters["find_s"] = findSeconds;
        state.counters["find_wire_s"] = double(findBytes) * 10.0 / kBaud;
        // The same split from the line itself: finding ends with the first sample block's command.
        const std::int64_t startUs = Microseconds(start);
        const std::int64_t byteUs = std::int64_t(10e6 / kBaud);
        const std::size_t firstSample = FirstSampleReadByte(log);
        if (firstSample < log.size()) {
            const bench::TLineIdle findIdle = bench::LineIdle(log, 0, firstSample, startUs, byteUs, "find");
            const bench::TLineIdle readIdle = bench::LineIdle(log, firstSample, log.size(), startUs, byteUs, "read");
            state.counters["line_find_s"] = double(log[firstSample].atUs - byteUs - startUs) * 1e-6;
            state.counters["line_find_wire_s"] = double(firstSample) * 10.0 / kBaud;
            state.counters["find_idle_computer_s"] = findIdle.computer;
            state.counters["find_idle_logger_s"] = findIdle.logger + findIdle.lateAnswers;
            state.counters["read_idle_computer_s"] = readIdle.computer;
            state.counters["read_idle_logger_s"] = readIdle.logger;
            state.counters["read_late_answers_s"] = readIdle.lateAnswers;
            state.counters["after_line_s"] = elapsed - double(log.back().atUs - startUs) * 1e-6;
            // What the link's own pauses add to the wire time, whatever the program does besides.
            const int commands = findIdle.commands + readIdle.commands;
            state.counters["commands"] = commands;
            state.counters["link_floor_to_wire"] =
                (wireSeconds + kOpeningSettleSeconds + kWakePauseSeconds + commands * kFlushSilenceSeconds) /
                wireSeconds;
        }
        state.counters["samples"] = windows.front()->DataSet().SamplesLogged;
        state.counters["progress_texts"] = ProgressIndicator().TextLayouts();
        // The GUI thread handling its events (progress and window painting) while the logger waits.
        const THiResTimerFigures pumps = ProcessMessagesTimer().Figures();
        state.counters["event_pumps"] = double(pumps.count);
        state.counters["event_pump_s"] = CounterTicksToSeconds(pumps.total);
    }
    state.counters["elapsed_to_wire"] = ratio;
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        window->DiscardChild();
    SetLoggerOperationsInterface(nullptr);
    DataWindowHost() = {};
    SetUserInterfacePresenter(nullptr);
    line.Stop();
}

}  // namespace
}  // namespace kvw

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kvw::SelectSensorTableColumn(2);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("LoggerRead_FullJov3aMemory", &kvw::LoggerRead_FullJov3aMemory)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
