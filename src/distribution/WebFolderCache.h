#pragma once

// Listings of the web store's folders, kept for the program's life so that moving between folders
// asks the server again only after an hour, and the folder-listing thread that fills them. A
// listing is tied to the folder it was asked for: its reply fills that folder's cache whatever the
// user looks at when it arrives.

#include "foundation/DateTimeType.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kvw {

struct TWebOutcome;

enum class TCacheStatus { csUnknown = 0, csLoading = 1, csCurrent = 2, csError = 3 };

inline constexpr double kWebFolderCacheLifeDays = 1.0 / 24.0;

struct TWebFolderCache {
    QStringList Lines;  // "Folder" and "File" lines of the listing, in their order
    QString FolderPath;
    TCacheStatus Status = TCacheStatus::csUnknown;
    TDateTime TimeStamp = 0.0;  // local time of the last good listing
    QString ErrorText;          // why the last listing failed
};

// Owns every cache; caches are only ever added.
class TWebFolderCacheList {
public:
    int Count() const { return static_cast<int>(FCaches.size()); }
    TWebFolderCache& Item(int index) const { return *FCaches.at(static_cast<size_t>(index)); }
    TWebFolderCache* Find(const QString& folder) const;  // exact, case-sensitive
    TWebFolderCache& Add(const QString& folder);
    void Clear() { FCaches.clear(); }

private:
    std::vector<std::unique_ptr<TWebFolderCache>> FCaches;
};

TWebFolderCacheList& WebFolderCacheList();
TWebFolderCache* FindWebFolderCache(const QString& folder);
void InvalidateAllWebFolderCaches();
// The folder's cache, added when new; one older than an hour becomes unknown (step 1 of a refresh).
TWebFolderCache& LookUpWebFolderCache(const QString& folder, TDateTime now);

// One line of a listing: "Folder",path or "File",date-time,size,path.
struct TWebListingEntry {
    bool IsFolder = false;
    QString Path;
    QString DateTime;  // UTC; the date in characters 1-10, the time in 12-19
    QString Size;
};
TWebListingEntry ParseWebListingLine(const QString& line);
// The lines of a reply that begin with "Folder" or "File".
QStringList WebListingLines(const QByteArray& reply);
// "yyyy-mm-dd hh:nn:ss UTC" from the listing's date-time text.
QString WebListingDateText(const QString& dateTime);
// The last part of a path, without the slash that ends a folder.
QString WebPathName(const QString& path);

// The folder-listing thread. A request while one runs is not started; the folder's cache then
// stays loading, and the listing of the folder on show is asked for once the running one ends.
// The phase and finished listeners run on the GUI thread.
struct TWebListListeners {
    std::function<void(int phase)> PhaseChange;
    std::function<void(const QString& folder)> Finished;
};
void SetWebListListeners(TWebListListeners listeners);
bool StartWebFolderList(const QString& folder);
bool WebListThreadRunning();
void WebListOnTerminate(const QString& folder, const TWebOutcome& outcome);
// Program end: a listing still running is stopped and its reply dropped.
void StopWebListThread();

}  // namespace kvw
