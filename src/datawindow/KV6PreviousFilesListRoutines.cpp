/*
 * Saves the state of a data window as one comma-text line and puts it back when the same file is
 * shown again. RememberChildInPreviousFilesList copies a window into an entry and stores it under
 * the window's key; RestoreChildFromPreviousFilesList looks up that key and applies the entry it
 * finds. The list keeps raw lines and parses one only when its entry is asked for. The recent and
 * open lists of the settings are updated here too, through one shared helper. The functions
 * without a list or settings argument work on a single static list and on the global settings.
 */
#include "datawindow/KV6PreviousFilesListRoutines.h"

#include "datawindow/KV6MDIChildForm.h"
#include "foundation/SafeFileOpening.h"
#include "foundation/StringUtilities.h"
#include "foundation/history.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/ProgramFolders.h"
#include "settings/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStringDecoder>

#include <QFile>

#include <algorithm>
#include <array>

namespace kvw {

namespace {

// The values are positions in the stored line, so their order is the file format: the name is item
// 0, the cursor 13, the whole-trip flag 16. Add a new item at the end; one inserted earlier would
// shift the meaning of every number in lines already saved.
enum Item {
    ItemFileName, ItemLastUsed, ItemTop, ItemLeft, ItemWidth, ItemHeight, ItemWindowState,
    ItemLeftTime, ItemTopValue, ItemPixelsPerDay, ItemPixelsPerValue, ItemStart, ItemEnd, ItemCursor,
    // After the fourteen items an older reader takes, which it restores as before.
    ItemRightTime, ItemBottomValue,
    // 1: the view was the whole trip, which the window shows again at whatever size it has.
    ItemWholeTrip
};

constexpr int kMaximumWindowState = 2;
constexpr std::uint8_t kWindowStateMinimised = 1;
constexpr std::uint8_t kWindowStateMaximised = 2;
constexpr int kPreviousFilesCapacity = 100;

// Paths on Linux differ by case, so the lists compare exactly.
void AddHistoryEntry(QStringList& list, int maximum, const QString& entry)
{
    // The limits passed in this file are 36 and 20, well inside 16 bits; one above 65535 would
    // wrap in the cast.
    THistory history(static_cast<std::uint16_t>(maximum), Qt::CaseSensitive);
    history.Strings() = list;
    history.AddEntry(entry);
    list = history.Strings();
}

// The entry's size held to the screen or to the area the window lives in, whichever is larger, and
// its place to start in that room: a window that fitted comes back as it was, while one larger
// than both is never seen whole and its graph layers would be made at that size (a damaged entry
// of 2^31 - 1 pixels a side took minutes and gigabytes).
QRect PlacementOnScreen(const QWidget& window, const TPreviousFilesListEntry& e)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // Without a screen there is no room to measure against, so only negative positions are
    // corrected and the size is taken as stored.
    if (screen == nullptr)
        return {std::max(e.Left, 0), std::max(e.Top, 0), e.Width, e.Height};
    // The room takes the larger width and the larger height separately: a 1920 x 1040 screen and a
    // 1200 x 2000 parent give 1920 x 2000.
    QSize room = screen->availableGeometry().size();
    if (const QWidget* area = window.parentWidget())
        room = room.expandedTo(area->size());
    // A Left of 5000 in a room 1920 wide becomes 1919, so the window's corner stays inside, though
    // the rest may reach past the edge. The inner max keeps the upper bound from dropping below 0
    // for an empty room, which std::clamp does not allow.
    return {std::clamp(e.Left, 0, std::max(room.width() - 1, 0)), std::clamp(e.Top, 0, std::max(room.height() - 1, 0)),
            std::clamp(e.Width, 0, room.width()), std::clamp(e.Height, 0, room.height())};
}

// Entries go from the end, which is the oldest. A negative filesToKeep counts as 0 and empties the
// list.
void CutRecentFiles(HistorySettings& history, int filesToKeep)
{
    while (history.RecentFiles.size() > std::max(filesToKeep, 0))
        history.RecentFiles.removeLast();
}

}  // namespace

// The user's limit is applied after the fixed one, so the smaller of the two holds: 10 leaves ten
// files, 50 still leaves 36. The folder is recorded even when a limit of 0 removes the file again.
void AddToRecentFiles(HistorySettings& history, int filesToKeep, const QString& fileName)
{
    AddHistoryEntry(history.RecentFiles, kRecentFilesMaximum, fileName);
    CutRecentFiles(history, filesToKeep);
    AddFileFolderToRecentFolders(history, fileName);
}

void AddFileFolderToRecentFolders(HistorySettings& history, const QString& fileName)
{
    // Cleaning the path makes "/data/./trips/a" and "/data/trips/a" share one folder entry. It
    // also strips the final slash except for the root, so the slash is put back below unless it is
    // already there.
    const QString folder = QDir::cleanPath(QFileInfo(fileName).absolutePath());
    AddHistoryEntry(history.RecentFolders, kRecentFoldersMaximum,
                    folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// Web files share the recent-files list and its limits with local ones, but add no folder, as a
// web path names none on this machine.
void AddToRecentWebFiles(HistorySettings& history, int filesToKeep, const QString& webPath)
{
    AddHistoryEntry(history.RecentFiles, kRecentFilesMaximum, kWebFilePrefix + webPath);
    CutRecentFiles(history, filesToKeep);
}

// The prefix keeps a web path from matching a local file of the same spelling. The empty key for
// other sources means "no file", and the callers that add or look up by key test for it.
QString PreviousFilesKeyOfDataSet(std::uint8_t dataSource, const QString& fileName, const QString& webPath)
{
    switch (dataSource) {
    case KV6DataSetSource::File:
    case KV6DataSetSource::LegacyFile: return fileName;
    case KV6DataSetSource::WebFile:
    case KV6DataSetSource::WebLegacyFile: return kWebFilePrefix + webPath;
    default: return {};
    }
}

void AddFileKeyToOpenFiles(HistorySettings& history, const QString& key)
{
    if (!key.isEmpty())
        AddHistoryEntry(history.OpenFiles, kOpenFilesMaximum, key);
}

// Mirror of PreviousFilesEntryFromLine: an item written here must be read there from the same
// position and with the same type.
QString PreviousFilesEntryToLine(const TPreviousFilesListEntry& entry)
{
    TItemStringList items;
    items.PutItem(ItemFileName, entry.FileName);
    items.PutFloat(ItemLastUsed, entry.LastUsed);
    items.PutInteger(ItemTop, entry.Top);
    items.PutInteger(ItemLeft, entry.Left);
    items.PutInteger(ItemWidth, entry.Width);
    items.PutInteger(ItemHeight, entry.Height);
    items.PutInteger(ItemWindowState, entry.WindowState);
    items.PutFloat(ItemLeftTime, entry.GraphLDSDateTimeAtLeft);
    items.PutFloat(ItemTopValue, entry.GraphLoggedValueAtTop);
    items.PutFloat(ItemPixelsPerDay, entry.GraphPixelsPerDay);
    items.PutFloat(ItemPixelsPerValue, entry.GraphPixelsPerLoggedValue);
    items.PutInteger(ItemStart, entry.StartSample);
    items.PutInteger(ItemEnd, entry.EndSample);
    items.PutInteger(ItemCursor, entry.CursorSample);
    items.PutFloat(ItemRightTime, entry.GraphLDSDateTimeAtRight);
    items.PutFloat(ItemBottomValue, entry.GraphLoggedValueAtBottom);
    items.PutInteger(ItemWholeTrip, entry.GraphWholeTrip ? 1 : 0);
    return items.CommaText();
}

// A line with only the first fourteen items gives 0 for the right time and bottom value and false
// for the whole trip, which sends ApplyPreviousFilesEntryToKV6MDIChild to the stored scales.
TPreviousFilesListEntry PreviousFilesEntryFromLine(const QString& line)
{
    TItemStringList items;
    items.SetCommaText(line);
    TPreviousFilesListEntry entry;
    entry.FileName = items.GetItem(ItemFileName);
    entry.LastUsed = items.GetFloat(ItemLastUsed);
    entry.Top = items.GetInteger(ItemTop);
    entry.Left = items.GetInteger(ItemLeft);
    entry.Width = items.GetInteger(ItemWidth);
    entry.Height = items.GetInteger(ItemHeight);
    const int state = items.GetInteger(ItemWindowState);
    // The range is checked before the cast to eight bits; cast first, a damaged 258 would turn
    // into 2 and maximise the window.
    entry.WindowState = (state >= 0 && state <= kMaximumWindowState) ? static_cast<std::uint8_t>(state) : 0;
    entry.GraphLDSDateTimeAtLeft = items.GetFloat(ItemLeftTime);
    entry.GraphLoggedValueAtTop = items.GetFloat(ItemTopValue);
    entry.GraphPixelsPerDay = items.GetFloat(ItemPixelsPerDay);
    entry.GraphPixelsPerLoggedValue = items.GetFloat(ItemPixelsPerValue);
    entry.StartSample = items.GetInteger(ItemStart);
    entry.EndSample = items.GetInteger(ItemEnd);
    entry.CursorSample = items.GetInteger(ItemCursor);
    entry.GraphLDSDateTimeAtRight = items.GetFloat(ItemRightTime);
    entry.GraphLoggedValueAtBottom = items.GetFloat(ItemBottomValue);
    entry.GraphWholeTrip = items.GetInteger(ItemWholeTrip) == 1;
    return entry;
}

// The line is parsed anew on each call, so changing the entry handed out does not change the list.
// On false the caller's entry is left untouched.
bool TPreviousFilesList::GetEntry(int index, TPreviousFilesListEntry& entry) const
{
    if (index < 0 || index >= Count())
        return false;
    entry = PreviousFilesEntryFromLine(lines_.at(index));
    return true;
}

void TPreviousFilesList::InsertEntry(int index, const TPreviousFilesListEntry& entry)
{
    // An index out of range is moved to the nearest end. The list is cut from the back afterwards,
    // so a line inserted at the end of a full list is itself dropped, and a capacity of 0 or less
    // keeps nothing.
    lines_.insert(std::clamp(index, 0, Count()), PreviousFilesEntryToLine(entry));
    while (Count() > std::max(capacity_, 0))
        lines_.removeLast();
}

void TPreviousFilesList::DeleteEntry(int index)
{
    if (index >= 0 && index < Count())
        lines_.removeAt(index);
}

// Only the name item of each line is taken out and compared, not the whole entry. With the newest
// entries first, the first match is also the latest.
int TPreviousFilesList::FindInPreviousFilesList(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (CommaTextItem(lines_.at(i), ItemFileName) == name)
            return i;
    return -1;
}

void TPreviousFilesList::Remember(const TPreviousFilesListEntry& entry)
{
    // The old entry goes before the new one comes in. The other way round, a full list of 100
    // would briefly hold 101 and lose its last line, an unrelated file, although replacing an
    // entry needs no extra room.
    const int existing = FindInPreviousFilesList(entry.FileName);
    if (existing >= 0)
        DeleteEntry(existing);
    InsertEntry(0, entry);
}

bool TPreviousFilesList::LoadPreviousFilesList(const QString& fileName, QString* damage)
{
    QByteArray bytes;
    if (!ReadRegularFile(fileName, kMaxSettingsFileBytes, &bytes, damage))
        return false;
    // Stateless makes a multi-byte character cut off at the end of the data count as an error;
    // otherwise the decoder would hold it back, waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    // Tabs count as control characters here too; only CR and LF pass, as they separate the lines.
    const auto control = [](const QChar c) { return c.unicode() < 0x20 && c != u'\r' && c != u'\n'; };
    QString why;
    // The tests form one chain, so only the first reason that applies is reported. None of them
    // stops the load: the readable lines are still taken and the result is true.
    if (decoder.hasError())
        why = QStringLiteral("it is no UTF-8 text");
    else if (std::any_of(decoded.cbegin(), decoded.cend(), control))
        why = QStringLiteral("it holds control bytes such as NUL");
    else if (!decoded.isEmpty() && !decoded.endsWith(u'\n'))
        why = QStringLiteral("its last line has no line end, so the file may have been cut short");
    // Written for a sound file as well, so that a text left from an earlier call is cleared.
    if (damage)
        *damage = why;
    TCommaTextStringList text;
    text.SetText(decoded);
    // The new lines are gathered apart and replace the list only at the end, so the early return
    // above leaves the old list whole. Blank lines and lines with control or replacement
    // characters are skipped, and once the capacity is reached the later, older lines are left
    // out.
    QStringList lines;
    for (const QString& line : std::as_const(text))
        if (!line.isEmpty() && std::none_of(line.cbegin(), line.cend(), control) &&
            !line.contains(QChar::ReplacementCharacter) && lines.size() < std::max(capacity_, 0))
            lines.append(line);
    lines_ = lines;
    return true;
}

bool TPreviousFilesList::SavePreviousFilesList(const QString& fileName) const
{
    return SavePrivateFileUnlessUnchanged(fileName, TCommaTextStringList(lines_).Text().toUtf8());
}

QString PreviousFilesKeyOfChild(const TKV6MDIChildDataForm& window)
{
    const TKV6LoggerDataSet& d = window.DataSet();
    return PreviousFilesKeyOfDataSet(d.DataSource, d.DataFileID, d.DataWebFileID);
}

void RememberChildInPreviousFilesList(TPreviousFilesList& list, const TKV6MDIChildDataForm& window, TDateTime utcNow)
{
    const TKV6LoggerDataSet& d = window.DataSet();
    TPreviousFilesListEntry e;
    e.FileName = PreviousFilesKeyOfChild(window);
    e.LastUsed = utcNow;
    const QRect bounds = window.geometry();
    e.Top = bounds.top();
    e.Left = bounds.left();
    e.Width = bounds.width();
    e.Height = bounds.height();
    // Maximised is tested first, so a window that carries both states is stored as 2.
    e.WindowState = window.isMaximized() ? 2 : (window.isMinimized() ? 1 : 0);
    e.GraphLDSDateTimeAtLeft = d.GraphLDSDateTimeAtLeft;
    e.GraphLoggedValueAtTop = d.GraphLoggedValueAtTop;
    e.GraphPixelsPerDay = d.GraphPixelsPerDay;
    e.GraphPixelsPerLoggedValue = d.GraphPixelsPerLoggedValue;
    const TGraphSpan span = d.GraphSizeKept() ? GraphSpanOf(GraphViewOf(d)) : HeldGraphSpanOf(d);
    e.GraphLDSDateTimeAtRight = span.Right;
    e.GraphLoggedValueAtBottom = span.Bottom;
    e.GraphWholeTrip = d.GraphViewIsWholeTrip();
    e.StartSample = d.StartSample;
    e.EndSample = d.EndSample;
    e.CursorSample = d.CursorSample;
    list.Remember(e);
}

// An index of -1, as a failed search gives, leaves the window untouched.
void ApplyPreviousFilesEntryToKV6MDIChild(const TPreviousFilesList& list, TKV6MDIChildDataForm& window, int index)
{
    TPreviousFilesListEntry e;
    if (!list.GetEntry(index, e))
        return;
    // The normal placement first, so that a minimised or maximised window restores to it. An MDI
    // child put into the normal state takes back its remembered geometry, so only a change is applied.
    if (window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        window.showNormal();
    window.setGeometry(PlacementOnScreen(window, e));
    if (e.WindowState == kWindowStateMinimised)
        window.showMinimized();
    else if (e.WindowState == kWindowStateMaximised)
        window.showMaximized();
    // The span the window showed, at whatever width it has now; an entry that predates spans
    // keeps its scales, meant for the window size it restores. A span that does not show the trip
    // (the file changed since) leaves the view the file opened on.
    const TGraphSpan span{e.GraphLDSDateTimeAtLeft, e.GraphLDSDateTimeAtRight, e.GraphLoggedValueAtTop,
                          e.GraphLoggedValueAtBottom};
    // The whole-trip flag wins even though a span is stored beside it, because the trip must fill
    // whatever size the window has now.
    if (e.GraphWholeTrip) {
        window.ZoomKV6MDIChildToAll();
    } else if (span.Valid()) {
        // This test is nested on purpose: joined to the condition above, a valid span that misses
        // the trip would fall through to the old scales instead of leaving the view alone.
        if (window.DataSet().GraphSpanShowsTrip(span.Left, span.Right, span.Top, span.Bottom))
            window.FitChildGraphToSpan(span);
    } else {
        window.SetChildGraphLDSDateTimeAtLeft(e.GraphLDSDateTimeAtLeft);
        window.SetChildGraphValueAtTop(e.GraphLoggedValueAtTop);
        window.SetChildGraphPixelsPerDay(e.GraphPixelsPerDay);
        window.SetChildGraphPixelsPerLoggedValue(e.GraphPixelsPerLoggedValue);
    }
    window.SetChildStartAndEndSamples(e.StartSample, e.EndSample);
    window.SetChildCursorSample(e.CursorSample);
}

bool RestoreChildFromPreviousFilesList(const TPreviousFilesList& list, TKV6MDIChildDataForm& window)
{
    const QString key = PreviousFilesKeyOfChild(window);
    // An empty key is not searched for. Remember can store a window without a file under an empty
    // name, and a match would give its placement to a different window.
    const int index = key.isEmpty() ? -1 : list.FindInPreviousFilesList(key);
    ApplyPreviousFilesEntryToKV6MDIChild(list, window, index);
    // True means an entry was found, even when its span did not fit the data and the view was left
    // as it was.
    return index >= 0;
}

TPreviousFilesList& PreviousFilesList()
{
    // Made on the first call and shared by every caller afterwards; the reference stays valid
    // until the program ends.
    static TPreviousFilesList list(kPreviousFilesCapacity);
    return list;
}

bool LoadPreviousFilesList(QString* damage)
{
    // An exception is recorded and turned into false, so start-up goes on without the list. In
    // that case `damage` may still hold what the caller put there.
    try {
        return PreviousFilesList().LoadPreviousFilesList(GetPreviousFilesListFileName(), damage);
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("LoadPreviousFilesList"), QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool SavePreviousFilesList()
{
    try {
        return PreviousFilesList().SavePreviousFilesList(GetPreviousFilesListFileName());
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("SavePreviousFilesList"), QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void AddToRecentFiles(const QString& fileName)
{
    ProgramSettings& settings = GlobalSettings();
    AddToRecentFiles(settings.History, settings.Preferences.FilesToKeepInHistory, fileName);
}

void AddToRecentWebFiles(const QString& webPath)
{
    ProgramSettings& settings = GlobalSettings();
    AddToRecentWebFiles(settings.History, settings.Preferences.FilesToKeepInHistory, webPath);
}

void AddKV6MDIChildFileToHistory(const TKV6MDIChildDataForm& window)
{
    AddFileKeyToOpenFiles(GlobalSettings().History, PreviousFilesKeyOfChild(window));
}

}  // namespace kvw
