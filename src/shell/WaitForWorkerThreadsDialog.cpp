/*
 * Holds up the shutdown while worker threads run. WaitForWorkerThreads shows the dialog and pumps
 * events until it is hidden; showEvent starts a 10 ms timer, and at each tick Poll refreshes the
 * counters and lets WaitForThreadsStep decide. The buttons only set flags, which the next tick
 * acts on.
 */
#include "shell/WaitForWorkerThreadsDialog.h"

#include "shell/ShellHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace kvw {

namespace {

constexpr int kPollIntervalMs = 10;

}  // namespace

// The order of the tests sets the priority: Close wins when both buttons were pressed, and Cancel
// alone wins even if the time is up or no thread is left. The limit itself still waits: 60000 ms
// gives KeepWaiting, 60001 gives Proceed.
TWaitDecision WaitForThreadsStep(bool closePressed, bool cancelPressed, qint64 elapsedMs, int runningThreads)
{
    if (cancelPressed && !closePressed)
        return TWaitDecision::Cancel;
    if (closePressed || elapsedMs > kWaitForThreadsTimeoutMs || runningThreads == 0)
        return TWaitDecision::Proceed;
    return TWaitDecision::KeepWaiting;
}

TWaitForWorkerThreadsDialog::TWaitForWorkerThreadsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Please wait ..."));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QGridLayout(this);
    auto* text = new QLabel(
        QStringLiteral("Waiting for all processes to complete before exiting Kelvanorix. Please wait."), this);
    text->setWordWrap(true);
    layout->addWidget(text, 0, 0, 1, 2);
    const QString labels[] = {QStringLiteral("Emails sending"), QStringLiteral("Transaction"),
                              QStringLiteral("File save"), QStringLiteral("Emails queued")};
    // The text fills row 0, the four counters rows 1 to 4 and the buttons row 5; another counter
    // needs a larger FCounters and a lower button row.
    for (int i = 0; i < 4; ++i) {
        FCounters[i] = new QLabel(QStringLiteral("0"), this);
        FCounters[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FCounters[i]->setStyleSheet(QStringLiteral("color: grey"));
        layout->addWidget(FCounters[i], i + 1, 0);
        layout->addWidget(new QLabel(labels[i], this), i + 1, 1);
    }
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(close, 5, 0);
    layout->addWidget(cancel, 5, 1);
    connect(close, &QPushButton::clicked, this, [this] { PressClose(); });
    connect(cancel, &QPushButton::clicked, this, [this] { PressCancel(); });
    FTimer = new QTimer(this);
    FTimer->setInterval(kPollIntervalMs);
    connect(FTimer, &QTimer::timeout, this, &TWaitForWorkerThreadsDialog::Poll);
}

QString TWaitForWorkerThreadsDialog::CounterText(int index) const
{
    return FCounters[index]->text();
}

void TWaitForWorkerThreadsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FStopWaiting = false;
    FCancelled = false;
    // A clock set through SetElapsedClock is kept. The shared pointer keeps the default timer
    // alive for as long as a copy of the function exists.
    if (!FClock) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        FClock = [started] { return started->elapsed(); };
    }
    // Filled in at once so that the first picture does not show the zeros from the constructor.
    UpdateCounters();
    FTimer->start();
}

void TWaitForWorkerThreadsDialog::UpdateCounters()
{
    const TWorkerThreadProbes& probes = WorkerThreadProbes();
    // A probe that was not set counts as 0. The first three counters show only 0 or 1, the last
    // one a real number.
    const auto flag = [](const std::function<bool()>& probe) { return probe && probe() ? 1 : 0; };
    FCounters[0]->setNum(flag(probes.smtpSending));
    FCounters[1]->setNum(flag(probes.webTransaction));
    FCounters[2]->setNum(flag(probes.webSave));
    FCounters[3]->setNum(probes.emailsQueued ? probes.emailsQueued() : 0);
}

void TWaitForWorkerThreadsDialog::Poll()
{
    UpdateCounters();
    switch (WaitForThreadsStep(FStopWaiting, FCancelled, FClock(), CountRunningWorkerThreads())) {
    case TWaitDecision::KeepWaiting:
        return;
    case TWaitDecision::Proceed:
        FTimer->stop();
        accept();
        return;
    case TWaitDecision::Cancel:
        FTimer->stop();
        reject();
        return;
    }
}

bool WaitForWorkerThreads(TWaitForWorkerThreadsDialog& dialog)
{
    if (CountRunningWorkerThreads() == 0)
        return true;
    // Pumped here rather than by exec(): the shutdown may run after the main loop was told to quit,
    // and a nested event loop would then return at once.
    dialog.setResult(QDialog::Rejected);
    dialog.setModal(true);
    dialog.show();
    // WaitForMoreEvents sleeps while nothing happens; the dialog's timer wakes it at least every
    // tick, so the end of the threads is noticed without user input.
    while (dialog.isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return dialog.result() == QDialog::Accepted;
}

}  // namespace kvw
