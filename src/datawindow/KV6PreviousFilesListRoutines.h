#pragma once

// The previous-files list: for each file a data window has shown, the window's placement, graph
// view and markers when it was last closed, so that reopening the file brings the window back as
// it was. Kept in "KVW.pfl", one comma-text line per entry, most recent first.

#include "foundation/DateTimeType.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kvw {

struct HistorySettings;
class TKV6MDIChildDataForm;

// The recent files (36 at most, further cut to filesToKeep), recent folders (20) and open files
// (20) of the settings, most recent first. Web files are "Web:" followed by their web path.
inline constexpr int kRecentFilesMaximum = 36;
inline constexpr int kRecentFoldersMaximum = 20;
inline constexpr int kOpenFilesMaximum = 20;
inline const QString kWebFilePrefix = QStringLiteral("Web:");

void AddToRecentFiles(HistorySettings& history, int filesToKeep, const QString& fileName);
void AddFileFolderToRecentFolders(HistorySettings& history, const QString& fileName);
void AddToRecentWebFiles(HistorySettings& history, int filesToKeep, const QString& webPath);
// The key a data set is remembered under: its file for sources 3 and 4, "Web:" + its web path for
// 5 and 6, empty for others.
QString PreviousFilesKeyOfDataSet(std::uint8_t dataSource, const QString& fileName, const QString& webPath);
void AddFileKeyToOpenFiles(HistorySettings& history, const QString& key);

struct TPreviousFilesListEntry {
    QString FileName; // local file, "Web:" + web path, or empty for a window without a file
    TDateTime LastUsed = 0;
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint8_t WindowState = 0; // 0 normal, 1 minimised, 2 maximised
    TDateTime GraphLDSDateTimeAtLeft = 0;
    double GraphLoggedValueAtTop = 0;
    double GraphPixelsPerDay = 0;
    double GraphPixelsPerLoggedValue = 0;
    std::int32_t StartSample = 0;
    std::int32_t EndSample = 0;
    std::int32_t CursorSample = 0;
    // The span the graph showed (0: an entry that predates them, restored by its scales).
    TDateTime GraphLDSDateTimeAtRight = 0;
    double GraphLoggedValueAtBottom = 0;
    // The view was the whole trip: shown again as the whole trip, at any size (the span and scales
    // above are kept for older readers).
    bool GraphWholeTrip = false;

    bool operator==(const TPreviousFilesListEntry&) const = default;
};

// The comma text of an entry's seventeen items (the fourteen older readers take, then the span's
// right time and bottom value, and the whole-trip flag), and back. Reading is tolerant: a missing or unreadable number is
// 0, a missing name empty, a window state above 2 normal.
QString PreviousFilesEntryToLine(const TPreviousFilesListEntry& entry);
TPreviousFilesListEntry PreviousFilesEntryFromLine(const QString& line);

class TPreviousFilesList {
public:
    explicit TPreviousFilesList(int capacity = 100) : capacity_(capacity) {}

    int Count() const { return static_cast<int>(lines_.size()); }
    int Capacity() const { return capacity_; }
    bool GetEntry(int index, TPreviousFilesListEntry& entry) const; // false when out of range
    void InsertEntry(int index, const TPreviousFilesListEntry& entry);
    void DeleteEntry(int index);
    void Clear() { lines_.clear(); }

    // Index of the first entry whose FileName equals name (Linux names differ by case); -1 when none.
    int FindInPreviousFilesList(const QString& name) const;
    // Stores the entry at the top, replacing an older entry of the same name.
    void Remember(const TPreviousFilesListEntry& entry);

    // Whole-file load and save; on failure the list is left as it was. Saving replaces the old
    // file only once the new one is complete. A file that is read but is no whole list as the
    // program writes it (not UTF-8, control bytes, its last line cut short) gives its readable
    // lines, and `damage` says why; empty for a sound file. A file that cannot be read gives false
    // and why in `damage`.
    bool LoadPreviousFilesList(const QString& fileName, QString* damage = nullptr);
    bool SavePreviousFilesList(const QString& fileName) const;

private:
    int capacity_;
    QStringList lines_;
};

// The program's list (capacity 100), and "KVW.pfl" read at start-up and written at exit; false
// (the list left as it was) when the file cannot be read or written.
TPreviousFilesList& PreviousFilesList();
bool LoadPreviousFilesList(QString* damage = nullptr);
bool SavePreviousFilesList();

// The recent files and folders of the program's settings.
void AddToRecentFiles(const QString& fileName);
void AddToRecentWebFiles(const QString& webPath);
// The window's file (local, or "Web:" + web path) into the files open at exit; others add nothing.
void AddKV6MDIChildFileToHistory(const TKV6MDIChildDataForm& window);

// The window's placement, graph view and markers, stored at the top under the window's key
// (replacing its older entry), and restored from entry index when it exists.
QString PreviousFilesKeyOfChild(const TKV6MDIChildDataForm& window);
void RememberChildInPreviousFilesList(TPreviousFilesList& list, const TKV6MDIChildDataForm& window,
                                      TDateTime utcNow);
void ApplyPreviousFilesEntryToKV6MDIChild(const TPreviousFilesList& list, TKV6MDIChildDataForm& window, int index);
bool RestoreChildFromPreviousFilesList(const TPreviousFilesList& list, TKV6MDIChildDataForm& window);

}  // namespace kvw
