#pragma once

// Shown at shutdown while e-mail, web-save or web-transaction threads still run: it closes by
// itself once they are done, after 60 s, or on "Close"; "Cancel" keeps the program running.

#include <QDialog>

#include <functional>

class QLabel;
class QTimer;

namespace kvw {

inline constexpr qint64 kWaitForThreadsTimeoutMs = 60000;

enum class TWaitDecision { KeepWaiting, Proceed, Cancel };

TWaitDecision WaitForThreadsStep(bool closePressed, bool cancelPressed, qint64 elapsedMs, int runningThreads);

class TWaitForWorkerThreadsDialog : public QDialog {
public:
    using TElapsedClock = std::function<qint64()>;  // milliseconds since the wait began

    explicit TWaitForWorkerThreadsDialog(QWidget* parent = nullptr);

    void SetElapsedClock(TElapsedClock clock) { FClock = std::move(clock); }
    QString CounterText(int index) const;  // 0 e-mails sending, 1 transaction, 2 file save, 3 e-mails queued
    void PressClose() { FStopWaiting = true; }
    void PressCancel() { FCancelled = true; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Poll();
    void UpdateCounters();

    TElapsedClock FClock;
    QTimer* FTimer = nullptr;
    QLabel* FCounters[4] = {};
    bool FStopWaiting = false;
    bool FCancelled = false;
};

// True when the shutdown may go on: at once when no thread runs, else after the dialog.
bool WaitForWorkerThreads(TWaitForWorkerThreadsDialog& dialog);

}  // namespace kvw
