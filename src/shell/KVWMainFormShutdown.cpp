// The main window's close: the question, the data windows' unsaved changes, the wait for the
// worker threads and the saves of the exit, in that order. A refused close leaves the program
// running as it was.

#include "shell/KVWMainForm.h"

#include "foundation/kwmessage.h"
#include "settings/ProgramSettings.h"
#include "shell/KVWApplicationEvents.h"
#include "shell/ShellHelpers.h"
#include "shell/kwinit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QThread>
#include <QTimer>

namespace kvw {

namespace {

constexpr int kExitHelpContext = 50060;

}  // namespace

bool TKVMainForm::FormCloseQuery()
{
    FClosing = true;
    bool allowed = true;
    if (GlobalSettings().Prompts.Exiting && !CommandLineOptions().Exit && !FSystemClose) {
        const int answer = ShowConfirmDialog(QStringLiteral("MainForm.FormCloseQuery"),
                                             QStringLiteral("Do you wish to exit Kelvanorix?"), kExitHelpContext,
                                             GlobalSettings().Prompts.Exiting);
        allowed = answer == mrYes;
    }
    if (allowed && FCloseQuery)
        allowed = FCloseQuery();
    if (allowed && CountRunningWorkerThreads() > 0 && FWorkerWait) {
        allowed = FWorkerWait();
        // A thread's last report (a mail sent) is posted as it ends: apply it before the queues
        // are saved, or the next start would send that mail again.
        QCoreApplication::sendPostedEvents();
    }
    if (allowed && FExitSaves)
        FExitSaves();
    FClosing = allowed;
    if (!allowed)
        return false;
    // Hints stay on for a user who cancelled the close; only a closing program switches them off.
    if (TKVWApplicationEvents* events = ApplicationEvents())
        events->SetHintsEnabled(false);
    LogEventNote(QStringLiteral("Kelvanorix shut down"));
    return true;
}

void TKVMainForm::CloseAtSystemRequest()
{
    FSystemClose = true;
    close();
    FSystemClose = false;
}

void TKVMainForm::closeEvent(QCloseEvent* event)
{
    if (FClosed) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    FClosed = true;
    FMainTimer->stop();
    if (FCloseHandler)
        FCloseHandler();
    // The other forms are hidden top-level windows, so the last-window rule cannot end the run.
    // A close outside any event loop (a test's) leaves no quit behind for a later loop to meet.
    if (QThread::currentThread()->loopLevel() > 0)
        QApplication::quit();
}

}  // namespace kvw
