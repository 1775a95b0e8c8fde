/*
 * Carries the set of open data windows and their remembered views from one program run to the
 * next. At start the previous files list is loaded, and then the files noted in the settings'
 * history are opened again, each taking its stored view from that list. At exit the windows are
 * asked about unsaved data and noted in both places, after which the list is written to its file.
 * A flag set while loading can forbid that last write, so loading has to come before saving.
 */
#include "datawindow/KV6DataWindowSession.h"

#include "datawindow/KV6ChildSaveCheck.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "datawindow/KV6PreviousFilesListRoutines.h"
#include "foundation/AtomicFileSave.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/kwmessage.h"
#include "foundation/ProgramFolders.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "settings/ProgramSettings.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace kvw {

namespace {

// Reads errno, which later library calls may overwrite, so call it straight after the failure.
QString LastErrorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Set when the list's file could be neither read nor kept aside: the exit leaves it as it is.
bool& LeavePreviousFilesListFile()
{
    static bool kept = false;
    return kept;
}

// The exit writes the list over its file: a file that could not be read or is damaged is copied
// aside first and the user told, so no entry is lost without a word.
void KeepDamagedPreviousFilesList(const QString& fileName, const QString& why, bool read)
{
    const QString kept = KeepDamagedCopy(fileName);
    // Only a file that was neither read nor copied is barred from being overwritten; with a copy
    // kept, the exit may write a new list.
    LeavePreviousFilesListFile() = !read && kept.isEmpty();
    QString text = QStringLiteral("The previous files list %1 is damaged: %2.").arg(fileName, why);
    text += kept.isEmpty() ? QStringLiteral(" No copy of it could be kept, so it is left as it is.")
                           : QStringLiteral(" The damaged file is kept as %1.").arg(kept);
    LogStartupError(text);
    ShowAlertDialog(text, 0);
}

void ReopenWebFile(const QString& webPath)
{
    LogStartup(QStringLiteral("Opening previous web file: %1").arg(webPath));
    const int index = FindKV6MDIChildForWebFile(webPath);
    // A file that already has a window is brought to the front instead of being loaded twice.
    // Without a StartWebFileLoad handler nothing is opened.
    if (index >= 0)
        ActivateKV6MDIChild(index);
    else if (DataWindowHost().StartWebFileLoad)
        DataWindowHost().StartWebFileLoad(webPath);
}

void ReopenLocalFile(const QString& fileName)
{
    LogStartup(QStringLiteral("Opening previous local file: %1").arg(fileName));
    // A vanished file is only logged, so the remaining entries still get their turn.
    if (!QFileInfo::exists(fileName)) {
        LogStartup(QStringLiteral("Previous local file not found: %1").arg(fileName));
        return;
    }
    const int index = FindKV6MDIChildForLocalFile(fileName);
    if (index >= 0)
        ActivateKV6MDIChild(index);
    else
        LoadKelvanorixLocalDataFileIntoNewChild(fileName);
}

}  // namespace

void InitialisePreviousFilesList()
{
    const QString fileName = GetPreviousFilesListFileName();
    if (!QFileInfo::exists(fileName)) {
        LogStartupInfo(QStringLiteral("Creating new previous files list \"%1\"").arg(fileName));
        if (!SavePreviousFilesList())
            LogStartupError(
                QStringLiteral("Unable to create previous files list \"%1\" (Error \"%2\")").arg(fileName, LastErrorText()));
    }
    LogStartupInfo(QStringLiteral("Loading previous files list from \"%1\"").arg(fileName));
    // The flag is static and outlives a call, so an earlier result must be cleared before loading.
    LeavePreviousFilesListFile() = false;
    QString damage;
    const bool read = LoadPreviousFilesList(&damage);
    if (!read)
        LogStartupError(QStringLiteral("Unable to load previous files list \"%1\" (Error \"%2\")").arg(fileName, damage));
    // Damage may be reported even when the load succeeded, so this does not depend on read. If no
    // file exists, there is nothing to copy aside.
    if (!damage.isEmpty() && QFileInfo(fileName).isFile())
        KeepDamagedPreviousFilesList(fileName, damage, read);
}

void ReopenPreviousFiles()
{
    ProgramSettings& settings = GlobalSettings();
    if (!settings.Preferences.OpenPreviousFiles)
        return;
    // Working on a copy keeps the iterators valid, whatever opening a file does to the history.
    const QStringList entries = settings.History.OpenFiles;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const QString& entry = *it;
        const int previous = PreviousFilesList().FindInPreviousFilesList(entry);
        if (entry.startsWith(kWebFilePrefix, Qt::CaseInsensitive))
            ReopenWebFile(entry.mid(kWebFilePrefix.size()));
        else
            ReopenLocalFile(entry);
        // Only the window of this entry takes its view: after a vanished file or a web load that has
        // only started, the active window shows another file.
        TKV6MDIChildDataForm* active = GetActiveKV6MDIChild();
        // Example: the entry has index 2 but its file is gone, and the active window's file has
        // index 0; 0 differs from 2, so that window keeps its own view.
        if (active != nullptr && previous >= 0 &&
            PreviousFilesList().FindInPreviousFilesList(PreviousFilesKeyOfChild(*active)) == previous)
            ApplyPreviousFilesEntryToKV6MDIChild(PreviousFilesList(), *active, previous);
    }
}

// Returns false as soon as one window answers Cancel. With windows A, B and C, C is asked first;
// Cancel at B leaves A neither asked nor noted.
bool QueryCloseKV6MDIChildrenAtExit()
{
    // Emptied first so that entries from a cancelled exit do not mix with those of the next
    // attempt.
    GlobalSettings().History.OpenFiles.clear();
    const std::vector<TKV6MDIChildDataForm*> windows = KV6DataWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        TKV6MDIChildDataForm& window = **it;
        const int answer = CheckIfKV6MDIChildNeedsSaving(window);
        // The window is noted before its answer is tested, so the one that cancels is recorded
        // too.
        AddKV6MDIChildFileToHistory(window);
        RememberChildInPreviousFilesList(PreviousFilesList(), window, NowUTC());
        if (answer == ChildAnswer::Cancel)
            return false;
    }
    return true;
}

void SavePreviousFilesListAtExit()
{
    const QString fileName = GetPreviousFilesListFileName();
    LogStartup(QStringLiteral("Saving previous files list: %1").arg(fileName));
    if (LeavePreviousFilesListFile()) {
        LogStartupError(QStringLiteral("The previous files list \"%1\" could not be read at start; it is left as it is")
                            .arg(fileName));
        return;
    }
    if (!SavePreviousFilesList())
        LogStartupError(
            QStringLiteral("Unable to save previous files list \"%1\" (Error \"%2\")").arg(fileName, LastErrorText()));
}

}  // namespace kvw
