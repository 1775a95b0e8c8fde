/*
 * Watches the GUI thread by comparing the time of its last heartbeat with a time-out. A Qt timer
 * calls Beat while the event loop runs, and a second thread calls CheckOnce about once a second.
 * The values both threads touch are atomics; the mutex and condition variable serve only to stop
 * the watcher. One program-wide instance is reached through hooks, which must be cleared before it
 * is destroyed.
 */
#include "shell/FreezeWatchdog.h"

#include "datafiles/KV6KVXFileDeclarations.h"
#include "foundation/ProgramFolders.h"
#include "shell/DiagnosticsReports.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <memory>

namespace kvw {

namespace {

constexpr int kHeartbeatMs = 500;
constexpr auto kWatchInterval = std::chrono::seconds(1);

// A steady clock, so that setting the system time cannot look like a freeze.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<TFreezeWatchdog>& ProgramWatchdog()
{
    static std::unique_ptr<TFreezeWatchdog> watchdog;
    return watchdog;
}

// Runs on the watcher thread while the GUI is stuck, so it only saves a log and shows no dialog.
void WriteFreezeReport(int64_t silentMs)
{
    const QString name = GetExceptionReportFileName();
    const QString text = QStringLiteral("Frozen GUI thread: no response for %1 ms").arg(silentMs);
    SaveReportLog(NewDiagnosticsReport(name, QStringLiteral("Frozen thread"), text, text), GetErrorLogsFolder());
}

}  // namespace

TFreezeWatchdog::TFreezeWatchdog(TOnFreeze onFreeze, TClock clock, QObject* parent)
    : QObject(parent), FOnFreeze(std::move(onFreeze)), FClock(clock ? std::move(clock) : TClock(SteadyMs))
{
    FLastBeat = FClock();
    FHeartbeat = new QTimer(this);
    FHeartbeat->setInterval(kHeartbeatMs);
    connect(FHeartbeat, &QTimer::timeout, this, &TFreezeWatchdog::Beat);
}

// The watcher must be joined before the members go: destroying a joinable std::thread calls
// std::terminate.
TFreezeWatchdog::~TFreezeWatchdog()
{
    Stop();
}

void TFreezeWatchdog::Start()
{
    // Drops the time since construction, which would otherwise count as silence.
    Beat();
    FHeartbeat->start();
    if (!FWatcher.joinable()) {
        FStopping = false;
        FWatcher = std::thread([this] { Watch(); });
    }
}

void TFreezeWatchdog::Stop()
{
    FHeartbeat->stop();
    {
        // Setting the flag under the lock keeps the wake-up from falling between the watcher's
        // test and its wait. Do not call Stop from the freeze callback, as the watcher would then
        // join itself.
        std::lock_guard guard(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    if (FWatcher.joinable())
        FWatcher.join();
}

void TFreezeWatchdog::Beat()
{
    FLastBeat = FClock();
    FReported = false;
}

void TFreezeWatchdog::Pause()
{
    ++FPauses;
}

void TFreezeWatchdog::Resume()
{
    // Two pauses need two resumes. A surplus Resume is set back to zero, so it cannot cancel a
    // later Pause.
    if (--FPauses <= 0) {
        FPauses = 0;
        Beat();  // the paused time does not count
    }
}

void TFreezeWatchdog::SetTimeoutMs(int64_t milliseconds)
{
    FTimeoutMs = milliseconds;
}

void TFreezeWatchdog::CheckOnce()
{
    // A time-out of zero or less turns detection off.
    if (FPauses > 0 || FTimeoutMs <= 0 || FReported)
        return;
    const int64_t silent = FClock() - FLastBeat;
    // With a time-out of 5000, a silence of 5000 passes and 5001 reports.
    if (silent > FTimeoutMs) {
        FReported = true;  // once per freeze; the next heartbeat re-arms it
        if (FOnFreeze)
            FOnFreeze(silent);
    }
}

void TFreezeWatchdog::Watch()
{
    std::unique_lock lock(FLock);
    while (!FWake.wait_for(lock, kWatchInterval, [this] { return FStopping; })) {
        // Released during the check, so Stop can set its flag while a report is being written.
        lock.unlock();
        CheckOnce();
        lock.lock();
    }
}

void InstallFreezeDetection()
{
    auto& watchdog = ProgramWatchdog();
    watchdog = std::make_unique<TFreezeWatchdog>(WriteFreezeReport);
    watchdog->Start();
    TProgramServiceHooks& hooks = ProgramServiceHooks();
    hooks.PauseFreezeDetection = [] { ProgramWatchdog()->Pause(); };
    hooks.ResumeFreezeDetection = [] { ProgramWatchdog()->Resume(); };
    hooks.SetFreezeDetectionTimeout = [](int milliseconds) { ProgramWatchdog()->SetTimeoutMs(milliseconds); };
    // A long data file is read on the GUI thread: its reader says the program is alive meanwhile.
    SetKVXReaderAliveSignal([] { ProgramWatchdog()->Beat(); });
}

void UninstallFreezeDetection()
{
    // The hooks use the watchdog without testing for null, so they are cleared before it is reset.
    TProgramServiceHooks& hooks = ProgramServiceHooks();
    hooks.PauseFreezeDetection = {};
    hooks.ResumeFreezeDetection = {};
    hooks.SetFreezeDetectionTimeout = {};
    SetKVXReaderAliveSignal({});
    ProgramWatchdog().reset();
}

bool FreezeDetectionEnabled()
{
    return ProgramWatchdog() && ProgramWatchdog()->TimeoutMs() > 0;
}

int64_t FreezeDetectionSilentMs()
{
    return ProgramWatchdog() ? ProgramWatchdog()->SilentMs() : -1;
}

}  // namespace kvw
