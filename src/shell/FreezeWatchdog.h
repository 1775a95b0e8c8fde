#pragma once

// Detects a frozen GUI thread: a timer on the GUI thread stamps a heartbeat, a watcher thread
// reports once when the heartbeat is older than the time-out. Pauses nest in pairs.

#include "foundation/ProgramFolders.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class QTimer;

namespace kvw {

class TFreezeWatchdog : public QObject {
public:
    using TClock = std::function<int64_t()>;          // milliseconds, monotonic
    using TOnFreeze = std::function<void(int64_t)>;  // milliseconds without a heartbeat; watcher thread

    TFreezeWatchdog(TOnFreeze onFreeze, TClock clock = {}, QObject* parent = nullptr);
    ~TFreezeWatchdog() override;

    void Start();  // heartbeat timer and watcher thread
    void Stop();

    void Beat();
    void Pause();
    void Resume();
    void SetTimeoutMs(int64_t milliseconds);
    int64_t TimeoutMs() const { return FTimeoutMs; }
    // Milliseconds since the last heartbeat.
    int64_t SilentMs() const { return FClock() - FLastBeat; }
    // One look at the heartbeat, as the watcher thread takes it every second.
    void CheckOnce();

private:
    void Watch();

    TOnFreeze FOnFreeze;
    TClock FClock;
    QTimer* FHeartbeat = nullptr;
    std::atomic<int64_t> FLastBeat{0};
    std::atomic<int64_t> FTimeoutMs{kDefaultFreezeTimeoutSeconds * 1000};
    std::atomic<int> FPauses{0};
    std::atomic<bool> FReported{false};
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStopping = false;
    std::thread FWatcher;
};

// Starts the program's watchdog (reports go to the error-logs folder) and routes the program's
// pause, resume and time-out calls to it.
void InstallFreezeDetection();
// Before the QApplication goes: stops the watcher and unhooks the program's calls.
void UninstallFreezeDetection();
bool FreezeDetectionEnabled();
// How long the program's watchdog has gone without a heartbeat; -1 without one.
int64_t FreezeDetectionSilentMs();

}  // namespace kvw
