/*
 * Carries a termination signal from the handler to a callback on the GUI thread. The handler notes
 * the request and writes one byte to a socket pair; the notifier at the other end reads it, clears
 * the note and calls FOnSignal. The pair and the signal handlers belong to the whole process, so
 * only one TTerminationSignals may exist at a time. EndModalDialogsThen works apart from this, by
 * timer.
 */
#include "shell/TerminationSignals.h"

#include "foundation/TerminationRequest.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kvw {

namespace {

// The handler may only write a byte; the notifier turns it into a call on the GUI thread.
std::array<int, 2> signalPipe{-1, -1};
constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

constexpr int kModalRetryMs = 20;
// 250 attempts 20 ms apart make about 5 seconds before an open dialog is given up on.
constexpr int kModalAttempts = 250;

// With no modal widget open, then runs before this returns. If context is destroyed first, then is
// never called.
void EndModalDialogs(const QPointer<QObject>& context, std::function<void()> then, int attemptsLeft)
{
    if (!context)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || attemptsLeft <= 0) {
        then();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
    // The dialog's loop returns only after this call: look again once it has.
    QTimer::singleShot(kModalRetryMs, context.data(), [context, then = std::move(then), attemptsLeft]() mutable {
        EndModalDialogs(context, std::move(then), attemptsLeft - 1);
    });
}

extern "C" void OnTerminationSignal(int)
{
    NoteTerminationRequest();  // long work on the GUI thread stops at it before the close can run
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

TTerminationSignals::TTerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), FOnSignal(std::move(onSignal))
{
    // On failure no handler is installed, so the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe.data()) != 0)
        return;
    FNotifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        // Cleared before the callback, so long work started by the close does not stop at the same
        // request.
        ClearTerminationRequest();
        if (FOnSignal)
            FOnSignal();
    });
    struct sigaction action
    {
    };
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

void EndModalDialogsThen(QObject& context, std::function<void()> then)
{
    EndModalDialogs(QPointer<QObject>(&context), std::move(then), kModalAttempts);
}

TTerminationSignals::~TTerminationSignals()
{
    // The order matters: the notifier stops watching and the handlers are removed before the
    // descriptors close, so no late signal writes to a closed one.
    if (FNotifier)
        FNotifier->setEnabled(false);
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    for (int& descriptor : signalPipe) {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
    }
}

} // namespace kvw
