/*
 * Presents a cached web folder listing as a read-only table. EntryAt decides what a row is: a
 * parsed entry when the cache is current and the row lies within its lines, otherwise nothing, and
 * then data and flags treat the row as a message. The model keeps no copy of the lines, so each
 * cell request parses its line again. Since the cache sends no signals to the model, its owner
 * must call SetCache or Refresh after a change for the views to see it.
 */
#include "distribution/WebFolderListModel.h"

#include "foundation/KVWTranslationRoutines.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>

#include <algorithm>
#include <array>

namespace kvw {

namespace {

// Indexed by column number in headerData, so the order must follow TColumn.
const std::array<const char*, TWebFolderListModel::ColumnCount> kTitles = {"Name", "Size", "Type", "Date"};

QIcon ThemedIcon(const char* themeName, QStyle::StandardPixmap fallback)
{
    // The style's own picture is used when the icon theme has none of that name.
    return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

// The picture of a listing entry: folder, data file, PDF report or any other document.
QIcon EntryIcon(const TWebListingEntry& entry)
{
    if (entry.IsFolder)
        return ThemedIcon("folder", QStyle::SP_DirIcon);
    // The suffix is what follows the last dot, in lower case, so "Run.1.KVX" gives "kvx" and gets
    // the data file picture.
    const QString suffix = QFileInfo(entry.Path).suffix().toLower();
    if (suffix == QLatin1String("kv") || suffix == QLatin1String("kvx"))
        return ThemedIcon("x-office-spreadsheet", QStyle::SP_FileDialogDetailedView);
    if (suffix == QLatin1String("pdf"))
        return ThemedIcon("application-pdf", QStyle::SP_FileDialogContentsView);
    return ThemedIcon("text-x-generic", QStyle::SP_FileIcon);
}

}  // namespace

void TWebFolderListModel::SetCache(const TWebFolderCache* cache)
{
    // The pointer changes between the two reset calls, so views drop indexes and row counts that
    // belonged to the former cache.
    beginResetModel();
    FCache = cache;
    endResetModel();
}

void TWebFolderListModel::Refresh()
{
    // For the same cache with new contents or a new status: the pointer stays, and the reset makes
    // views ask for rows and texts again.
    beginResetModel();
    endResetModel();
}

std::optional<TWebListingEntry> TWebFolderListModel::EntryAt(int row) const
{
    // An empty result also stands for the message row, so callers need not test the cache status
    // themselves.
    if (!FCache || FCache->Status != TCacheStatus::csCurrent || row < 0 || row >= FCache->Lines.size())
        return std::nullopt;
    return ParseWebListingLine(FCache->Lines.at(row));
}

QString TWebFolderListModel::MessageText() const
{
    if (!FCache)
        return QStringLiteral("...");
    switch (FCache->Status) {
    case TCacheStatus::csLoading:
        return Translate(QStringLiteral("Listing folder contents..."));
    case TCacheStatus::csError:
        return Translate(QStringLiteral("Error reading folder"));
    case TCacheStatus::csCurrent:
        // Empty text means that there are entries to show instead of a message.
        return FCache->Lines.isEmpty() ? Translate(QStringLiteral("No files or folders found")) : QString();
    default:
        return QStringLiteral("...");
    }
}

int TWebFolderListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const bool entries = FCache && FCache->Status == TCacheStatus::csCurrent;
    // A current but empty listing still has one row: max(0, 1) is 1, and EntryAt(0) refuses it
    // because 0 >= 0, so the "No files" text appears there.
    return entries ? std::max(static_cast<int>(FCache->Lines.size()), 1) : 1;
}

int TWebFolderListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TWebFolderListModel::EntryData(const TWebListingEntry& entry, int column, int role) const
{
    if (role == Qt::DecorationRole)
        return column == NameColumn ? QVariant(EntryIcon(entry)) : QVariant();
    if (role == Qt::TextAlignmentRole && column == SizeColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (column) {
    case NameColumn:
        return WebPathName(entry.Path);
    case SizeColumn:
        // Folders have blank size and date cells.
        return entry.IsFolder ? QString() : entry.Size;
    case DateColumn:
        return entry.IsFolder ? QString() : WebListingDateText(entry.DateTime);
    default:
        return {};
    }
}

QVariant TWebFolderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // An entry answers for all its columns and roles; the code below is reached for the message
    // row alone.
    if (const std::optional<TWebListingEntry> entry = EntryAt(index.row()))
        return EntryData(*entry, index.column(), role);
    if (index.column() != NameColumn)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return MessageText();
    case Qt::FontRole: {
        QFont italic;
        italic.setItalic(true);
        return italic;
    }
    case Qt::ForegroundRole:
        // An invalid variant leaves the view's normal text colour.
        return FCache && FCache->Status == TCacheStatus::csError ? QVariant(QColor(Qt::darkRed)) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags TWebFolderListModel::flags(const QModelIndex& index) const
{
    // The selectable flag is left out, so the message cannot be picked as if it were a file.
    if (index.isValid() && !EntryAt(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return QAbstractTableModel::flags(index);
}

QVariant TWebFolderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return Translate(QString::fromLatin1(kTitles[static_cast<size_t>(section)]));
}

}  // namespace kvw
