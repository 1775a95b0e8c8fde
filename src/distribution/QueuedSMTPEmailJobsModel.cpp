/*
 * Presents the queue as a flat table, one row per job in queue order. Each request from the grid
 * passes through data, which uses JobIndex to tell a job's row from the single message row of an
 * empty queue and then builds the text from the live job. Nothing is cached, so after the queue
 * changes Refresh must be called for the view to learn the new row count.
 */
#include "distribution/QueuedSMTPEmailJobsModel.h"

#include "distribution/QueuedJobs.h"
#include "foundation/FormattingUtilities.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <array>

namespace kvw {

namespace {

// In the order of TColumn; a column added there needs its title at the same place here.
const std::array<const char*, TQueuedSMTPEmailJobsModel::ColumnCount> kTitles = {
    "", "Name", "Queued", "Due", "Sent", "Attempts", "Status", "Result"};

const QColor kNoJobsColour(128, 128, 128);

}  // namespace

QString QueuedJobTimeText(double dateTime)
{
    return SafeDateTimeToString(QStringLiteral("hh:nn:ss dd mm yyyy"), dateTime);
}

TQueuedSMTPEmailJobsModel::TQueuedSMTPEmailJobsModel(const TSMTPEmailJobQueue& queue, QObject* parent)
    : QAbstractTableModel(parent), FQueue(queue)
{
}

// A valid parent means a cell, and cells of a table have no children. An empty queue still counts
// one row, to carry the message.
int TQueuedSMTPEmailJobsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(FQueue.Count(), 1);
}

int TQueuedSMTPEmailJobsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The range check also covers a row the view still remembers after the queue has shrunk: it reads
// as the message row instead of making Item throw.
int TQueuedSMTPEmailJobsModel::JobIndex(int row) const
{
    return FQueue.ValidIndex(row) ? row : -1;
}

QString TQueuedSMTPEmailJobsModel::CellText(int row, int column) const
{
    // Answered before the job is looked up, so the message row is numbered 1 too.
    if (column == NumberColumn)
        return QString::number(row + 1);
    const int index = JobIndex(row);
    if (index < 0)
        return column == NameColumn ? QStringLiteral("No jobs queued.") : QString();
    const TQueuedSMTPEmailJob& job = *FQueue.Item(index);
    switch (column) {
    case NameColumn:
        return job.Name;
    case QueuedColumn:
        return QueuedJobTimeText(job.QueuedTime);
    case DueColumn:
        return QueuedJobTimeText(job.DueTime);
    case SentColumn:
        // A sent time of 0.0 marks a job not yet sent; it must not be formatted as a date.
        return job.SentTime == 0.0 ? QString() : QueuedJobTimeText(job.SentTime);
    case AttemptsColumn:
        // Two attempts of at most five read "2/5".
        return QStringLiteral("%1/%2").arg(job.Attempts).arg(job.MaxAttempts);
    case StatusColumn:
        return job.StateName();
    case ResultColumn:
        return job.ResultDisplayText();
    default:
        return {};
    }
}

QString TQueuedSMTPEmailJobsModel::CellHint(int row, int column) const
{
    const int index = JobIndex(row);
    if (index < 0 || column == NumberColumn)
        return {};
    const TQueuedSMTPEmailJob& job = *FQueue.Item(index);
    switch (column) {
    case QueuedColumn:
        return QStringLiteral("Job was queued for sending at ") + QueuedJobTimeText(job.QueuedTime);
    case DueColumn:
        return QStringLiteral("Job is due to be sent at ") + QueuedJobTimeText(job.DueTime);
    case SentColumn:
        return job.SentTime == 0.0 ? QStringLiteral("Job has not yet been sent")
                                   : QStringLiteral("Job sent at ") + QueuedJobTimeText(job.SentTime);
    default:
        // Repeats the cell's text, so a value shortened in the grid can be read in full.
        return CellText(row, column);
    }
}

QVariant TQueuedSMTPEmailJobsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return CellText(row, column);
    case Qt::ToolTipRole: {
        const QString hint = CellHint(row, column);
        // An invalid variant rather than an empty string tells the view there is no tooltip.
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    case Qt::TextAlignmentRole:
        return column == NumberColumn || column == AttemptsColumn ? QVariant(Qt::AlignCenter) : QVariant();
    case Qt::ForegroundRole:
        // Only the message is grey; the row number beside it stays black.
        if (JobIndex(row) < 0 && column != NumberColumn)
            return QBrush(kNoJobsColour);
        return QBrush(Qt::black);
    case Qt::BackgroundRole:
        return column == NumberColumn ? QVariant(QGuiApplication::palette().button()) : QVariant();
    default:
        return {};
    }
}

QVariant TQueuedSMTPEmailJobsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kTitles[static_cast<size_t>(section)]);
    if (role == Qt::TextAlignmentRole && section == AttemptsColumn)
        return QVariant(Qt::AlignCenter);
    return {};
}

// A full reset makes views drop their current cell and selection, so a caller that wants them kept
// must restore them, as the viewer does for the current cell.
void TQueuedSMTPEmailJobsModel::Refresh()
{
    beginResetModel();
    endResetModel();
}

}  // namespace kvw
