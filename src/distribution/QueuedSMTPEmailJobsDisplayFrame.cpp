/*
 * Shows the e-mail queue in a grid and turns menu choices into queue operations. A menu handler
 * finds the job through the grid's current row, calls the queue, then RefreshDisplay resets the
 * model and restores the current row. The model reads the queue whenever a cell is painted, so
 * nothing is copied here; the queue is held by reference and must outlive the frame. Changes made
 * to the queue elsewhere need a RefreshDisplay call to bring the grid's rows up to date.
 */
#include "distribution/QueuedSMTPEmailJobsDisplayFrame.h"

#include "distribution/QueuedJobs.h"
#include "distribution/QueuedSMTPEmailJobsModel.h"
#include "controls/GridHelpers.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kvw {

namespace {

constexpr int kRowHeight = 17;
constexpr int kTextLeft = 5;
constexpr int kTextTop = 2;

// Cells as the grid draws them: the text 5 pixels in and 2 down, shortened to fit its cell.
class TJobCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the whole cell itself without calling the base class, so whatever should appear,
    // selection colours included, has to be drawn here.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view uses one painter for many cells; save and restore keep this cell's pen and font
        // from reaching the next.
        painter->save();
        const QRect cell = option.rect;
        // The number column keeps its own background even in the selected row, so it goes on
        // looking like a row header.
        const bool selected = option.state.testFlag(QStyle::State_Selected) &&
                              index.column() != TQueuedSMTPEmailJobsModel::NumberColumn;
        const QVariant background = index.data(Qt::BackgroundRole);
        // The model gives a background only for the number column. Elsewhere the variant is
        // invalid, cannot convert to a brush, and nothing is filled.
        if (selected)
            painter->fillRect(cell, option.palette.highlight());
        else if (background.canConvert<QBrush>())
            painter->fillRect(cell, background.value<QBrush>());
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->setPen(selected ? option.palette.highlightedText().color()
                                 : foreground.value<QBrush>().color());
        painter->setFont(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int width = cell.width() - kTextLeft;
        // A column without an alignment gives an invalid variant, which reads as 0 and so takes
        // the left-aligned branch.
        const bool centred = index.data(Qt::TextAlignmentRole).toInt() == Qt::AlignCenter;
        if (centred) {
            const QString shown = ShortenTextToWidth(painter->fontMetrics(), width, text);
            // Centres on the full cell width, not on the reduced one: in a cell 60 wide starting
            // at 0, a text 20 wide begins at x = 20.
            const int x = cell.left() + (cell.width() - painter->fontMetrics().horizontalAdvance(shown)) / 2;
            // drawText with a point takes the baseline, so the ascent is added to reach it from
            // the top of the text.
            painter->drawText(QPoint(x, cell.top() + kTextTop + painter->fontMetrics().ascent()), shown);
        } else {
            TextOutShortened(*painter, cell.left() + kTextLeft, cell.top() + kTextTop, text, width);
        }
        painter->restore();
    }
};

}  // namespace

// The steps depend on each other: the model must be set before a column width or span can refer to
// its columns, and the grid must exist before BuildPopupMenu adds the Delete action to it.
TQueuedSMTPEmailJobsDisplayFrame::TQueuedSMTPEmailJobsDisplayFrame(TSMTPEmailJobQueue& queue, QWidget* parent)
    : QFrame(parent), FQueue(queue)
{
    setObjectName(QStringLiteral("QueuedSMTPEmailJobsDisplay"));
    FModel = new TQueuedSMTPEmailJobsModel(queue, this);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("FGrid"));
    FGrid->setModel(FModel);
    // setItemDelegate does not take ownership; the grid is passed as parent so that the delegate
    // is destroyed with it.
    FGrid->setItemDelegate(new TJobCellDelegate(FGrid));
    FGrid->verticalHeader()->hide();
    FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FGrid->horizontalHeader()->setHighlightSections(false);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setWordWrap(false);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area receives wheel events on its viewport, so the filter is installed there rather
    // than on the grid.
    FGrid->viewport()->installEventFilter(this);
    FGrid->setColumnWidth(TQueuedSMTPEmailJobsModel::NumberColumn, 24);
    SpanEmptyQueueRow();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FGrid);
    BuildPopupMenu();
    // The row under the pointer becomes current before the menu opens, so the commands act on the
    // job clicked. A click below the last row leaves the current row as it was. The position is in
    // viewport coordinates, which indexAt and mapToGlobal both expect here.
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = FGrid->indexAt(at);
        if (index.isValid())
            FGrid->setCurrentIndex(index);
        FPopup->popup(FGrid->viewport()->mapToGlobal(at));
    });
}

void TQueuedSMTPEmailJobsDisplayFrame::BuildPopupMenu()
{
    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("PopupMenu"));
    const auto add = [this](const QString& caption, void (TQueuedSMTPEmailJobsDisplayFrame::*handler)()) {
        QAction* action = FPopup->addAction(caption);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add(QStringLiteral("Pause"), &TQueuedSMTPEmailJobsDisplayFrame::Pause1Click);
    add(QStringLiteral("Pause All"), &TQueuedSMTPEmailJobsDisplayFrame::PauseAll1Click);
    FPopup->addSeparator();
    add(QStringLiteral("Resume"), &TQueuedSMTPEmailJobsDisplayFrame::Resume1Click);
    add(QStringLiteral("Resume All"), &TQueuedSMTPEmailJobsDisplayFrame::ResumeAll1Click);
    FPopup->addSeparator();
    QAction* remove = add(QStringLiteral("Delete"), &TQueuedSMTPEmailJobsDisplayFrame::Delete1Click);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut of this context works only from widgets that hold the action. Adding it to the
    // grid as well as the menu lets the Delete key work while the grid or a child has the focus.
    FGrid->addAction(remove);
    add(QStringLiteral("Delete All"), &TQueuedSMTPEmailJobsDisplayFrame::DeleteAllClick);
}

void TQueuedSMTPEmailJobsDisplayFrame::RefreshDisplay()
{
    // The current row survives the refresh, so that a job chosen stays chosen while others change.
    const int row = FGrid->currentIndex().row();
    const int column = std::max(FGrid->currentIndex().column(), 0);
    // The reset clears the grid's current index, which is why row and column are read before it.
    FModel->Refresh();
    SpanEmptyQueueRow();
    // What is restored is the row number. If row 4 was current and only 3 rows remain, no cell is
    // current afterwards.
    if (row >= 0 && row < FModel->rowCount())
        FGrid->setCurrentIndex(FModel->index(row, column));
    FGrid->viewport()->update();
}

// "No jobs queued." stands alone in its row: it reads across the job columns rather than being
// cut to the width of the name column.
void TQueuedSMTPEmailJobsDisplayFrame::SpanEmptyQueueRow()
{
    // An old span must go first, or the first job to arrive would be drawn across all the job
    // columns. For an empty queue the span covers 8 - 1 = 7 columns from the name column on.
    FGrid->clearSpans();
    if (FQueue.Count() == 0)
        FGrid->setSpan(0, TQueuedSMTPEmailJobsModel::NameColumn, 1,
                       TQueuedSMTPEmailJobsModel::ColumnCount - TQueuedSMTPEmailJobsModel::NameColumn);
}

QString TQueuedSMTPEmailJobsDisplayFrame::GetGridColumnWidths() const
{
    return GetGridColWidthsAsText(*FGrid);
}

void TQueuedSMTPEmailJobsDisplayFrame::SetGridColumnWidths(const QString& text)
{
    SetGridColWidthsFromText(*FGrid, text);
}

// Goes by the current cell, not the highlighted selection. The queue's operations ignore -1, so
// the handlers pass the result on unchecked.
int TQueuedSMTPEmailJobsDisplayFrame::SelectedJob() const
{
    const QModelIndex current = FGrid->currentIndex();
    return current.isValid() ? FModel->JobIndex(current.row()) : -1;
}

// Takes a pointer to a queue method that accepts an index. Running from last to first keeps the
// remaining indexes valid even for an operation that removes its job, and the display is refreshed
// once at the end.
template <typename Operation>
void TQueuedSMTPEmailJobsDisplayFrame::ForEachJobLastFirst(Operation operation)
{
    for (int i = FQueue.Count() - 1; i >= 0; --i)
        (FQueue.*operation)(i);
    RefreshDisplay();
}

void TQueuedSMTPEmailJobsDisplayFrame::Pause1Click()
{
    FQueue.PauseJob(SelectedJob());
    RefreshDisplay();
}

void TQueuedSMTPEmailJobsDisplayFrame::PauseAll1Click()
{
    ForEachJobLastFirst(&TSMTPEmailJobQueue::PauseJob);
}

void TQueuedSMTPEmailJobsDisplayFrame::Resume1Click()
{
    FQueue.ResumeJob(SelectedJob());
    RefreshDisplay();
}

void TQueuedSMTPEmailJobsDisplayFrame::ResumeAll1Click()
{
    ForEachJobLastFirst(&TSMTPEmailJobQueue::ResumeJob);
}

// Only marks the job: its entry stays in the queue, and the grid shows it as "Deleting".
void TQueuedSMTPEmailJobsDisplayFrame::Delete1Click()
{
    FQueue.MarkJobDeleting(SelectedJob());
    RefreshDisplay();
}

void TQueuedSMTPEmailJobsDisplayFrame::DeleteAllClick()
{
    ForEachJobLastFirst(&TSMTPEmailJobQueue::MarkJobDeleting);
}

bool TQueuedSMTPEmailJobsDisplayFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel moves the grid only while its current cell lies inside it.
    if (watched == FGrid->viewport() && event->type() == QEvent::Wheel && !FGrid->currentIndex().isValid())
        return true;
    return QFrame::eventFilter(watched, event);
}

// With a null tab sheet the frame has no parent and belongs to the caller. Otherwise the sheet
// owns it, and a layout already on the sheet is used with its margins unchanged.
TQueuedSMTPEmailJobsDisplayFrame* CreateQueuedSMTPEmailJobsDisplayFrame(TSMTPEmailJobQueue& queue, QWidget* tabSheet)
{
    auto* frame = new TQueuedSMTPEmailJobsDisplayFrame(queue, tabSheet);
    if (tabSheet) {
        if (!tabSheet->layout()) {
            auto* layout = new QVBoxLayout(tabSheet);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        tabSheet->layout()->addWidget(frame);
    }
    frame->Grid()->clearSelection();
    // Also refreshes the grid, so no separate RefreshDisplay is needed.
    frame->ResumeAll1Click();
    return frame;
}

}  // namespace kvw
