/*
 * Downloads web store files one after another, saves each reply into the web files folder and
 * opens it by its suffix. One static record holds the running thread, its web path and the paths
 * still waiting, and starting, finishing and stopping all work on it. A start fills the record,
 * and the completion empties its running slot, saves and opens the file, then starts the next
 * waiting path. The record has no lock, so its functions must all be called on one thread.
 */
#include "distribution/WebFileLoad.h"

#include "datawindow/KV6OpenDataFiles.h"
#include "distribution/WebQueues.h"
#include "distribution/WebStoreRequests.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/kwmessage.h"
#include "settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <array>

namespace kvw {

namespace {

constexpr int kResultTextLength = 255;
constexpr int kLoadErrorHelpContext = 100017;
constexpr int kOpenErrorHelpContext = 100018;
// A fixed number for the message text: openUrl returns only true or false and gives no error code
// of its own.
constexpr int kNoAssociationError = 31;
// The file system's 255 bytes less room for the temporary name the atomic save writes first.
constexpr int kMaxFileNameBytes = 240;

// Documents a viewer shows without running anything of theirs.
const std::array<const char*, 5> kViewerSuffixes = {"pdf", "txt", "csv", "xls", "xlsx"};

// Thread is set exactly while a download counts as running, and WebPath means something only then.
// A waiting path leaves Waiting before it becomes WebPath.
struct TLoad {
    std::shared_ptr<TWebStoreThread> Thread;
    QString WebPath;
    QStringList Waiting;  // chosen together with an earlier one, in order
};

TLoad& Load()
{
    static TLoad load;
    return load;
}

// Control characters become "_" as well, and a name too long for the file system is cut in its
// base name, keeping the extension that decides how it opens.
QString LocalNameComponent(const QString& name)
{
    QString result = SanitisePathComponent(name);
    for (QChar& c : result) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    // The limit counts UTF-8 bytes, not characters: 130 letters "é" are 260 bytes and get cut, 130
    // plain letters do not.
    if (result.toUtf8().size() <= kMaxFileNameBytes)
        return result;
    // The suffix is what follows the last dot, so "a.tar.gz" splits into base "a.tar" and ending
    // ".gz". The extra 1 taken off the length is the dot.
    const QString suffix = QFileInfo(result).suffix();
    QString base = suffix.isEmpty() ? result : result.left(result.size() - suffix.size() - 1);
    const QString ending = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    // The bytes are counted again after each cut because characters differ in width. 300 plain
    // letters with ".pdf" are 304 bytes, and the base shrinks to 236 letters.
    while (!base.isEmpty() && (base + ending).toUtf8().size() > kMaxFileNameBytes)
        base.chop(1);
    return base + ending;
}

// Only the last suffix counts, in either case: "Plan.KVX" is a data file, "plan.kv.txt" is not.
bool IsDataFileName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.compare(QLatin1String("kv"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("kvx"), Qt::CaseInsensitive) == 0;
}

// Does nothing while a download runs, so it can be called after every change to the list.
// takeFirst removes the path before the start, which keeps it from being loaded twice.
void StartNextWebFileLoad()
{
    TLoad& load = Load();
    if (!load.Thread && !load.Waiting.isEmpty())
        StartWebFileLoad(load.Waiting.takeFirst());
}

// The local name's suffix picks the way of opening. Data files are tested first because their
// suffixes are not among the viewer's and would otherwise end in the "not opened" message.
void OpenDownloadedFile(const QString& webPath, const QString& localFile)
{
    if (IsDataFileName(localFile)) {
        LoadKelvanorixWebDataFileIntoNewChild(webPath, localFile);
    } else if (!WebLoadOpensWithViewer(localFile)) {
        ShowAlertDialog(TranslateFormat(QStringLiteral("Web file %s was saved as %s.\r\rFiles of this type are not "
                                                       "opened from the web store."),
                                        {webPath, localFile}),
                        kOpenErrorHelpContext);
    } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(localFile))) {
        ShowErrorDialog(TranslateFormat(QStringLiteral("Unable to open web file %s (Error %d)"),
                                        {webPath, kNoAssociationError}),
                        kOpenErrorHelpContext);
    }
}

}  // namespace

QString WebLoadLocalFileName(const QString& webPath)
{
    const QString name = LocalNameComponent(WebPath(webPath).section(QLatin1Char('/'), -1));
    if (name.isEmpty())
        return {};
    // The name is appended without a separator, so the folder text has to end with one.
    const QString folder = GetWebFilesFolder();
    const QString path = folder + name;
    // A path rejected here comes back empty, which FinishWebFileLoad reports as a file that cannot
    // be created.
    return PathStaysInside(path, folder) && path != folder ? path : QString();
}

// A name without a suffix matches nothing in the list and is not opened.
bool WebLoadOpensWithViewer(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (const char* allowed : kViewerSuffixes) {
        if (suffix.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void StartWebFileLoad(const QString& webPath)
{
    TLoad& load = Load();
    // The path is dropped here, not queued; callers that want it to wait its turn use
    // StartWebFileLoads.
    if (load.Thread)
        return;
    TWebRequest request = CurrentWebRequest(TWebRequestKind::Load, GlobalSettings().WebLoad.ConnectTimeout);
    request.WebPath = webPath;
    TWebCallbacks callbacks;
    // The path is captured by value because the caller's string, such as the temporary from
    // takeFirst, is gone by the time the completion runs.
    callbacks.Completion = [webPath](const TWebOutcome& outcome) { WebLoadOnTerminate(webPath, outcome); };
    load.WebPath = webPath;
    load.Thread = StartWebStoreThread(std::move(request), std::move(callbacks), QCoreApplication::instance());
}

void StartWebFileLoads(const QStringList& webPaths)
{
    TLoad& load = Load();
    for (const QString& webPath : webPaths) {
        // With A running and B waiting, a request for A, B, C, C adds C once. A file whose
        // download has ended can be asked for again.
        if ((!load.Thread || webPath != load.WebPath) && !load.Waiting.contains(webPath))
            load.Waiting << webPath;
    }
    // Has no effect while a download runs; WebLoadOnTerminate then takes up the list when that one
    // ends.
    StartNextWebFileLoad();
}

bool WebLoadThreadRunning()
{
    return static_cast<bool>(Load().Thread);
}

namespace {

void FinishWebFileLoad(const QString& webPath, const TWebOutcome& outcome)
{
    const QString path = WebPath(webPath);
    const QString filePart = path.section(QLatin1Char('/'), -1);
    // The last slash stays with the folder: "docs/a.pdf" gives "docs\" and "a.pdf". Without a
    // slash lastIndexOf is -1, so left(0) leaves the folder part empty.
    const QString folderPart = SlashesToBackslashes(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
    const QString text = outcome.ResultText.left(kResultTextLength);
    if (outcome.Result != WebResult::OK) {
        EventLogError(TranslateFormat(QStringLiteral("Load file from web failed;Result,%s;File,%s;Path,%s"),
                                      {text, filePart, folderPart}));
        ShowErrorDialog(TranslateFormat(QStringLiteral("Error loading web file: %s"), {webPath}), kLoadErrorHelpContext);
        return;
    }
    // An empty reply is an empty file on the store: it replaces an older download of that name, so
    // an earlier file is never opened in its place.
    const QString localFile = WebLoadLocalFileName(webPath);
    // Set beforehand because an empty local name ends the condition below before
    // SaveFileAtomically can supply a text.
    QString error = QStringLiteral("no file name in %1").arg(webPath);
    // The order matters: the name is checked first, then the folder is made, and only then is the
    // file written into it.
    if (localFile.isEmpty() || !EnsureFolderExists(GetWebFilesFolder()) ||
        !SaveFileAtomically(localFile, outcome.Reply, &error)) {
        RecordException(QStringLiteral("WebLoadOnTerminate"), error);
        ShowErrorDialog(TranslateFormat(QStringLiteral("Error creating temporary file: %s"),
                                        {localFile.isEmpty() ? filePart : localFile}),
                        0);
        return;
    }
    // Logged before opening, so the entry records the download even when no viewer takes the file.
    EventLogOK(TranslateFormat(QStringLiteral("File loaded from web: %s;Result,%s;File,%s;Path,%s;Owner,%s"),
                               {webPath, text, filePart, folderPart, GlobalSettings().Web.Username}));
    OpenDownloadedFile(path, localFile);
}

}  // namespace

void WebLoadOnTerminate(const QString& webPath, const TWebOutcome& outcome)
{
    TLoad& load = Load();
    if (!load.Thread || load.WebPath != webPath)
        return;  // stopped at program end
    // The slot is emptied before the file is saved and opened, so a load requested meanwhile can
    // start, and StartNextWebFileLoad below then leaves the list alone. The local pointer keeps a
    // hold on the thread object until this function returns.
    const std::shared_ptr<TWebStoreThread> thread = std::move(load.Thread);
    load.Thread.reset();
    load.WebPath.clear();
    FinishWebFileLoad(webPath, outcome);
    StartNextWebFileLoad();
}

void StopWebLoadThread()
{
    // Clears the waiting paths too, so nothing further starts, and a completion that still arrives
    // finds no thread and returns.
    Load() = {};
}

}  // namespace kvw
