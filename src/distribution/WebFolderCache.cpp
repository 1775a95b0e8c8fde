/*
 * Fetches folder listings from the web store on a worker thread, one at a time, and keeps the
 * filtered lines in one cache per folder. A completed request updates the cache of the folder it
 * was started for, marks it current or failed, and then calls the finished listener. Looking a
 * cache up marks it unknown once its last good listing is too old; the stored lines are parsed
 * separately. The caches and the record of the running request have no lock, so they belong to one
 * thread, and phase changes are queued over to it.
 */
#include "distribution/WebFolderCache.h"

#include "distribution/QueuedJobs.h"
#include "distribution/WebQueues.h"
#include "distribution/WebStoreRequests.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRegularExpression>

namespace kvw {

namespace {

constexpr int kResultTextLength = 255;

// Thread is set only while a listing runs. Listeners outlive the single request and stay in place
// when a listing ends or is stopped.
struct TListing {
    std::shared_ptr<TWebStoreThread> Thread;
    QString Folder;
    TWebListListeners Listeners;
};

TListing& Listing()
{
    static TListing listing;
    return listing;
}

}  // namespace

TWebFolderCache* TWebFolderCacheList::Find(const QString& folder) const
{
    for (const auto& cache : FCaches) {
        if (cache->FolderPath == folder)
            return cache.get();
    }
    return nullptr;
}

// Does not look for an existing entry, so callers use Find first; a second cache for the same
// folder would never be found. The returned reference survives later additions because the vector
// holds pointers, but not Clear.
TWebFolderCache& TWebFolderCacheList::Add(const QString& folder)
{
    auto cache = std::make_unique<TWebFolderCache>();
    cache->FolderPath = folder;
    FCaches.push_back(std::move(cache));
    return *FCaches.back();
}

TWebFolderCacheList& WebFolderCacheList()
{
    static TWebFolderCacheList list;
    return list;
}

TWebFolderCache* FindWebFolderCache(const QString& folder)
{
    return WebFolderCacheList().Find(folder);
}

// Only the status changes; the lines and time stamp of the last good listing stay.
void InvalidateAllWebFolderCaches()
{
    TWebFolderCacheList& list = WebFolderCacheList();
    for (int i = 0; i < list.Count(); ++i)
        list.Item(i).Status = TCacheStatus::csUnknown;
}

TWebFolderCache& LookUpWebFolderCache(const QString& folder, TDateTime now)
{
    TWebFolderCache* cache = FindWebFolderCache(folder);
    if (!cache)
        return WebFolderCacheList().Add(folder);
    // Times are in days, so 1/24 is one hour: a listing from 10:00 is kept at 10:59 and unknown at
    // 11:01. A folder never listed successfully has time stamp 0 and so also becomes unknown here,
    // even after an error.
    if (now - cache->TimeStamp > kWebFolderCacheLifeDays)
        cache->Status = TCacheStatus::csUnknown;
    return *cache;
}

// Any first item other than "Folder" is read as a file, so lines should come through
// WebListingLines. Missing items become empty strings, because value() accepts an index past the
// end.
TWebListingEntry ParseWebListingLine(const QString& line)
{
    const QStringList items = SplitCommaItems(line);
    TWebListingEntry entry;
    entry.IsFolder = items.value(0) == QLatin1String("Folder");
    if (entry.IsFolder) {
        entry.Path = items.value(1);
    } else {
        entry.DateTime = items.value(1);
        entry.Size = items.value(2);
        entry.Path = items.value(3);
    }
    return entry;
}

QStringList WebListingLines(const QByteArray& reply)
{
    // "\r\n" comes first so that the pair counts as one break, not two.
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList kept;
    for (const QString& line : QString::fromUtf8(reply).split(kLineBreak)) {
        if (line.startsWith(QLatin1String("Folder")) || line.startsWith(QLatin1String("File")))
            kept << line;
    }
    return kept;
}

// Takes characters by position and skips the separator at index 10: "2024-03-05T10:20:30Z" gives
// "2024-03-05 10:20:30 UTC". The text is not checked, and a short one leaves gaps.
QString WebListingDateText(const QString& dateTime)
{
    return dateTime.mid(0, 10) + QLatin1Char(' ') + dateTime.mid(11, 8) + QStringLiteral(" UTC");
}

QString WebPathName(const QString& path)
{
    QString trimmed = WebPath(path);
    // Without this, "docs/2024/" would give an empty last part instead of "2024".
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.section(QLatin1Char('/'), -1);
}

void SetWebListListeners(TWebListListeners listeners)
{
    Listing().Listeners = std::move(listeners);
}

bool StartWebFolderList(const QString& folder)
{
    TListing& listing = Listing();
    // False means the request was neither started nor queued; the caller has to ask again later.
    if (listing.Thread)
        return false;
    TWebRequest request = CurrentWebRequest(TWebRequestKind::List, GlobalSettings().WebList.ConnectTimeout);
    request.WebPath = folder;
    TWebCallbacks callbacks;
    // The phase arrives on the worker thread; the dialog's status bar is touched on the GUI thread.
    callbacks.PhaseChange = [](int phase) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [phase] {
                // Tested when the queued call runs, not when it is posted, so a phase that arrives
                // after the listing has ended or been stopped is dropped.
                if (Listing().Thread && Listing().Listeners.PhaseChange)
                    Listing().Listeners.PhaseChange(phase);
            },
            Qt::QueuedConnection);
    };
    callbacks.Completion = [folder](const TWebOutcome& outcome) { WebListOnTerminate(folder, outcome); };
    listing.Folder = folder;
    listing.Thread = StartWebStoreThread(std::move(request), std::move(callbacks), QCoreApplication::instance());
    return true;
}

bool WebListThreadRunning()
{
    return static_cast<bool>(Listing().Thread);
}

void WebListOnTerminate(const QString& folder, const TWebOutcome& outcome)
{
    TListing& listing = Listing();
    if (!listing.Thread || listing.Folder != folder)
        return;  // stopped at program end
    // Freed before the finished listener is called, so the listener can start the next listing
    // from inside its call.
    const std::shared_ptr<TWebStoreThread> thread = std::move(listing.Thread);
    listing.Thread.reset();
    TWebFolderCache* cache = FindWebFolderCache(folder);
    // The folder may have no cache yet, since StartWebFolderList does not add one.
    if (!cache)
        cache = &WebFolderCacheList().Add(folder);
    if (outcome.Result == WebResult::OK) {
        cache->Lines = WebListingLines(outcome.Reply);
        cache->Status = TCacheStatus::csCurrent;
        cache->TimeStamp = QueueNow();
        cache->ErrorText.clear();
    } else {
        EventLogError(TranslateFormat(QStringLiteral("List web files failed;Result,%s;Path,%s"),
                                      {outcome.ResultText.left(kResultTextLength), folder}));
        // Lines and TimeStamp are left as they were, so a failure neither discards the last good
        // listing nor extends its life.
        cache->Status = TCacheStatus::csError;
        cache->ErrorText = outcome.ResultText.left(kResultTextLength);
    }
    if (listing.Listeners.Finished)
        listing.Listeners.Finished(folder);
}

void StopWebListThread()
{
    // With the thread gone, a late completion returns before it touches a cache or a listener.
    Listing().Thread.reset();
}

}  // namespace kvw
