#pragma once

// The e-mail queue as the viewer's grid shows it: a row number column, then name, queued, due and
// sent times, attempts, state and result of each job, with a hint per cell. An empty queue shows
// one row that says so. The model only reads the queue; the viewer calls the queue's operations.

#include <QAbstractTableModel>

namespace kvw {

class TSMTPEmailJobQueue;

class TQueuedSMTPEmailJobsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { NumberColumn, NameColumn, QueuedColumn, DueColumn, SentColumn, AttemptsColumn, StatusColumn,
                   ResultColumn, ColumnCount };

    explicit TQueuedSMTPEmailJobsModel(const TSMTPEmailJobQueue& queue, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The queue has changed in any way: every row is read again.
    void Refresh();
    // The job index of a grid row; -1 for the row of an empty queue.
    int JobIndex(int row) const;

    QString CellText(int row, int column) const;
    QString CellHint(int row, int column) const;

private:
    const TSMTPEmailJobQueue& FQueue;
};

// "hh:nn:ss dd mm yyyy": how the viewer writes a job's times.
QString QueuedJobTimeText(double dateTime);

}  // namespace kvw
