#pragma once

// The web file dialog's grid: the folders and files of the folder on show, from its cache, with
// name, size, type and date columns; a folder still listing, failed or empty shows one row that
// says so.

#include "distribution/WebFolderCache.h"

#include <QAbstractTableModel>

#include <optional>

namespace kvw {

class TWebFolderListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { NameColumn, SizeColumn, TypeColumn, DateColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // The cache on show (not owned; the cache list keeps it for the program's life), or none.
    void SetCache(const TWebFolderCache* cache);
    void Refresh();
    std::optional<TWebListingEntry> EntryAt(int row) const;
    // The text of the row shown instead of entries; empty while there are entries.
    QString MessageText() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The message row ("Listing folder contents...", "Error reading folder") is no entry to choose.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant EntryData(const TWebListingEntry& entry, int column, int role) const;

    const TWebFolderCache* FCache = nullptr;
};

}  // namespace kvw
