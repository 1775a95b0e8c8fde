/*
 * Draws an event log as a self-painted grid with a table of the selected event's fields below it.
 * FView holds the scroll position and the selection; the event filter turns keys, clicks and wheel
 * turns into calls on it. Changes of the top line then go through SetTopLine, which gives FView
 * the current total, aligns the scroll bar and refreshes both panes, while a mere change of
 * selection repaints the grid and rebuilds the fields. Painter, hints, fields and entry window all
 * read the log through the one-line cache in CachedLine, and each checks the line number against
 * Total() first.
 */
#include "shell/EventLogFileDisplay.h"

#include "foundation/DateTimeValue.h"
#include "foundation/EventLogFile.h"
#include "foundation/FormattingUtilities.h"
#include "shell/EventLogEntryView.h"
#include "shell/ShellHelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace kvw {

namespace {

constexpr int kSplitterWidth = 8;
constexpr int kInitialDetailHeight = 192;
constexpr int kDetailRowHeight = 16;
constexpr int kMaxGrownDetailWidth = 480;
constexpr int kCellTextLeft = 4;
constexpr int kDetailCellPadding = 12;  // the item view's margins on both sides and the grid line
const QColor kLightGrey(243, 243, 243);

// A kind that isn't listed gives an invalid colour, which PaintCell takes as "draw no icon".
QColor KindColour(QChar kind)
{
    switch (kind.unicode()) {
    case u'!': return QColor(255, 140, 0);
    case u'E': return Qt::red;
    case u'I': return QColor(0, 90, 200);
    case u'W': return QColor(230, 200, 0);
    case u'v': return QColor(0, 160, 0);
    default: return {};
    }
}

}  // namespace

// Paints only the visible rows; the rows come from the display one line at a time.
class TEventLogFileDisplay::TEventGrid : public QWidget {
public:
    explicit TEventGrid(TEventLogFileDisplay& owner) : QWidget(nullptr), FOwner(owner)
    {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& colours = palette();
        const int rows = FOwner.GridRowCount();
        for (int row = 0; row < rows; ++row) {
            int x = 0;
            for (int column = 0; column < 4; ++column) {
                // The text column takes whatever the first three leave, so the stored width of
                // column 3 plays no part in painting.
                const int width = column == 3 ? this->width() - x : FOwner.ShownColumnWidth(column);
                const QRect cell(x, row * kEventRowHeight, width, kEventRowHeight);
                PaintCell(painter, colours, row, column, cell, rows);
                x += width;
            }
        }
        painter.setPen(Qt::gray);
        painter.drawLine(0, kEventRowHeight - 1, this->width(), kEventRowHeight - 1);
    }

private:
    void PaintCell(QPainter& painter, const QPalette& colours, int row, int column, const QRect& cell, int rows)
    {
        const bool textColumn = column == 3;
        QColor background = textColumn ? RowBackground(colours, row, rows) : colours.color(QPalette::Button);
        const int64_t line = FOwner.FView.LineAtRow(row);
        // The range is tested against the log's own total, because FView may still hold an older
        // one, as after SetEventLogFile(nullptr). Row 0 is the heading, and a row cut off at the
        // bottom doesn't count as having a line, so it gets neither stripe nor selection frame.
        const bool hasLine = row > 0 && line >= 1 && line <= FOwner.Total() && row <= FOwner.FullyVisibleRows();
        if (row > 0 && FOwner.Total() > 0 && !hasLine)
            background = colours.color(QPalette::Base);
        painter.fillRect(cell, background);
        if (textColumn && row > 0 && row == FOwner.FView.SelectedRow() && hasLine) {
            painter.fillRect(cell, colours.color(QPalette::ToolTipBase));
            painter.setPen(QColor(128, 128, 0));
            // drawRect with a one pixel pen reaches one pixel past the rectangle at the right and
            // bottom; the adjustment keeps the frame inside the cell.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
        const QString text = FOwner.EventCellText(row, column);
        if (column == 2 && !text.isEmpty()) {
            const QColor icon = KindColour(text.at(0));
            if (icon.isValid())
                painter.fillRect(QRect(cell.x() + 5, cell.y() + 2, 13, 13), icon);
            // Leaves before drawText, so the kind's letter itself is never painted, not even for a
            // kind without a colour.
            return;
        }
        const bool emptyNote = FOwner.Total() == 0 && row == 1 && textColumn;
        painter.setPen(emptyNote ? Qt::gray : Qt::black);
        painter.drawText(cell.adjusted(kCellTextLeft, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    }

    QColor RowBackground(const QPalette& colours, int row, int rows) const
    {
        // Stripes alternate by comparing the parity of the row with that of the row count. With 13
        // rows, even rows get the base colour and odd ones light grey; with 14 it is the other way
        // round.
        return (row % 2) != (rows % 2) ? colours.color(QPalette::Base) : kLightGrey;
    }

    TEventLogFileDisplay& FOwner;
};

TEventLogFileDisplay::TEventLogFileDisplay(TEventLogFile* log, QWidget* parent) : QWidget(parent), FLog(log)
{
    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setHandleWidth(kSplitterWidth);
    auto* upper = new QWidget(FSplitter);
    // The grid keeps a reference to this display. It becomes the display's descendant through the
    // upper pane, so Qt deletes it along with the display.
    FEventGrid = new TEventGrid(*this);
    FEventGrid->setParent(upper);
    FScrollBar = new QScrollBar(Qt::Vertical, upper);
    FScrollBar->setMinimum(1);
    auto* upperLayout = new QHBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(0);
    upperLayout->addWidget(FEventGrid, 1);
    upperLayout->addWidget(FScrollBar);

    FDetail = new QTableWidget(2, kDetailColumns, FSplitter);
    FDetail->horizontalHeader()->hide();
    FDetail->verticalHeader()->hide();
    FDetail->verticalHeader()->setDefaultSectionSize(kDetailRowHeight);
    FDetail->horizontalHeader()->setDefaultSectionSize(100);
    FDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FDetail->setMouseTracking(true);
    FDetail->viewport()->setMouseTracking(true);
    const int detailWidths[] = {100, 129, 100, 72};
    for (int i = 0; i < 4; ++i)
        FDetail->setColumnWidth(i, detailWidths[i]);
    FDetail->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(QStringLiteral("Copy"), FDetail);
    copy->setShortcut(QKeySequence::Copy);
    // Limits the shortcut to the time when the table or a child of it has the focus; the default
    // context would claim the copy key for the whole window.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &TEventLogFileDisplay::CopyDetailCell);
    FDetail->addAction(copy);
    FSplitter->setSizes({200, kInitialDetailHeight});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FSplitter);

    // SyncScrollBar clears FScrollNotify while it sets the bar, so only changes from elsewhere,
    // such as the user's dragging, move the view here.
    connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        if (FScrollNotify) {
            FView.ScrollTo(position);
            Refresh();
        }
    });
    FEventGrid->installEventFilter(this);
    // An item view gets its mouse and wheel events on the viewport, so a filter on the table
    // itself would miss them.
    FDetail->viewport()->installEventFilter(this);
}

// The log is held as a plain pointer and not owned, so pass null before it is destroyed. The cache
// must go too: the same line number in another log means another text. With null, Total() is 0 and
// the grid shows its empty note.
void TEventLogFileDisplay::SetEventLogFile(TEventLogFile* log)
{
    FLog = log;
    FCachedLineNumber = -1;
    FCachedLine.clear();
    Refresh();
}

QWidget* TEventLogFileDisplay::EventGrid() const
{
    return FEventGrid;
}

int64_t TEventLogFileDisplay::Total() const
{
    return FLog ? FLog->GetTotalLines() : 0;
}

// Counts the heading, a row cut off at the bottom and one to spare. A height of 200 gives 200 / 18
// = 11, so 13 rows are painted, while FullyVisibleRows() gives 10: the whole rows less the
// heading.
int TEventLogFileDisplay::GridRowCount() const
{
    return FEventGrid->height() / kEventRowHeight + 2;
}

int TEventLogFileDisplay::FullyVisibleRows() const
{
    return std::max(1, FEventGrid->height() / kEventRowHeight - 1);
}

// Remembers one line only. The painter asks for the four cells of a row one after another, so a
// row costs one read instead of four. The number is stored after GetLine returns: if that throws,
// the old number and text still belong together.
QString TEventLogFileDisplay::CachedLine(int64_t lineNumber)
{
    if (lineNumber != FCachedLineNumber && FLog) {
        FCachedLine = FLog->GetLine(lineNumber);
        FCachedLineNumber = lineNumber;
    }
    return FCachedLine;
}

QString TEventLogFileDisplay::EventCellText(int row, int column)
{
    static const QString headings[] = {QStringLiteral("Date"), QStringLiteral("Time"), QString(),
                                       QStringLiteral("Event")};
    if (row == 0)
        return headings[column];
    if (Total() == 0)
        return row == 1 && column == 3 ? QStringLiteral("No events logged.") : QString();
    // Beyond either end of the log, and for lines not meant to be shown, the cell stays empty.
    const int64_t line = FView.LineAtRow(row);
    if (line < 1 || line > Total())
        return {};
    const TEventLineCells cells = EventLineCells(CachedLine(line));
    if (!cells.shown)
        return {};
    const auto settings = CurrentFormatSettings();
    switch (column) {
    case 0: return FormatDateTimePattern(FDateFormat, cells.time, *settings);
    case 1: return FormatDateTimePattern(FTimeFormat, cells.time, *settings);
    case 2: return cells.kind.isSpace() ? QString() : QString(cells.kind);
    default: return cells.text;
    }
}

QString TEventLogFileDisplay::EventCellHint(int row)
{
    const int64_t line = FView.LineAtRow(row);
    if (row < 1 || Total() == 0 || line < 1 || line > Total())
        return {};
    const TEventLineCells cells = EventLineCells(CachedLine(line));
    if (!cells.shown)
        return {};
    const int left = ShownColumnWidth(0) + ShownColumnWidth(1) + ShownColumnWidth(2);
    const int room = FEventGrid->width() - left - kCellTextLeft;
    // The text is cut either when the cell's version already differs from the whole text or when
    // it is too wide. With a grid of 400 and 138 for the first three columns, 400 - 138 - 4 leaves
    // 258 pixels.
    const bool cut = cells.text != cells.whole || FEventGrid->fontMetrics().horizontalAdvance(cells.text) > room;
    return cut ? cells.whole : QString();
}

bool TEventLogFileDisplay::ShowEventHint(const QHelpEvent& help)
{
    const int row = help.pos().y() / kEventRowHeight;
    const int left = ShownColumnWidth(0) + ShownColumnWidth(1) + ShownColumnWidth(2);
    const QString hint = help.pos().x() >= left ? EventCellHint(row) : QString();
    if (hint.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Rich text, so that the tip wraps its lines instead of running off the screen.
    const QRect cell(left, row * kEventRowHeight, FEventGrid->width() - left, kEventRowHeight);
    // The text is escaped because it goes into rich text, where a "<" in an event would be read as
    // markup. The tip belongs to the cell's rectangle and goes away once the mouse leaves it.
    QToolTip::showText(help.globalPos(),
                       QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(hint.toHtmlEscaped()), FEventGrid,
                       cell);
    return true;
}

void TEventLogFileDisplay::OpenEntryView()
{
    const int64_t line = FView.SelectedLine();
    if (line < 1 || line > Total())
        return;
    // Created on first use and kept: closing the dialog only hides it, so the pointer stays valid
    // and the same window is shown again. As a child it is deleted with the display.
    if (!FEntryView)
        FEntryView = new TEventLogEntryView(this);
    UpdateEntryView();
    FEntryView->show();
    FEntryView->raise();
    FEntryView->activateWindow();
}

// When the selection has no line, the window keeps the event it showed last.
void TEventLogFileDisplay::UpdateEntryView()
{
    const int64_t line = FView.SelectedLine();
    if (FEntryView && line >= 1 && line <= Total())
        FEntryView->SetLine(CachedLine(line), line);
}

void TEventLogFileDisplay::ShowNewestEvents()
{
    FView.SetTotal(Total());
    SetTopLine(Total());
}

// FView must know the new total before it adjusts itself to the added lines; the top line it
// arrives at is then applied to the bar and the grid.
void TEventLogFileDisplay::EventLogChanged()
{
    FView.SetTotal(Total());
    FView.EventLogChanged();
    SetTopLine(FView.TopLine());
}

void TEventLogFileDisplay::SetTopLine(int64_t topLine)
{
    FView.SetTotal(Total());
    FView.SetTopLine(topLine);
    SyncScrollBar();
    Refresh();
}

void TEventLogFileDisplay::SyncScrollBar()
{
    // Both setMaximum, which may pull the value down, and setValue can emit valueChanged. Without
    // the flag, the handler would scroll the view again while it is being aligned.
    FScrollNotify = false;
    FScrollBar->setMaximum(int(std::min<int64_t>(FView.ScrollMaximum(), INT_MAX)));
    FScrollBar->setPageStep(FullyVisibleRows());
    FScrollBar->setValue(int(std::clamp<int64_t>(FView.ScrollPosition(), 1, INT_MAX)));
    // The bar counts from the newest event, line numbers from the oldest. With 500 lines, position
    // 1 shows 500 and position 500 shows 1.
    FScrollBar->setToolTip(QString::number(FView.Total() - FScrollBar->value() + 1));
    FScrollNotify = true;
}

// The number of visible rows is passed on first, since the grid may have been resized. update()
// only schedules the painting, whereas the fields are rebuilt at once.
void TEventLogFileDisplay::Refresh()
{
    FView.SetVisibleRows(FullyVisibleRows());
    FEventGrid->update();
    RebuildDetail();
}

void TEventLogFileDisplay::RebuildDetail()
{
    QList<QStringList> rows;
    try {
        const int64_t line = FView.SelectedLine();
        const bool inRange = line >= 1 && line <= Total();
        rows = EventDetailRows(inRange ? CachedLine(line) : QString(), line, Total());
    } catch (const std::exception&) {
        // A line that can't be read or split leaves a one-cell note in the table instead of
        // letting the exception out into Qt's event handling.
        rows = {{QStringLiteral("Exception")}};
    }
    if (FEntryView && FEntryView->isVisible())
        UpdateEntryView();
    FDetail->setRowCount(std::max<int>(int(rows.size()), 2));
    for (int r = 0; r < FDetail->rowCount(); ++r) {
        const QStringList parts = r < rows.size() ? rows[r] : QStringList();
        for (int c = 0; c < kDetailColumns; ++c) {
            // The blank in front is for looks, and DetailRows takes it off again. It also tells an
            // empty field, stored as " ", from a cell without a field, which DetailRows skips.
            const QString text = c < parts.size() ? QStringLiteral(" ") + parts[c] : QString();
            FDetail->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    WidenDetailColumnsToText();
}

void TEventLogFileDisplay::WidenDetailColumnsToText()
{
    // A column grows to show its longest text whole (up to a limit; the hint shows the rest) and
    // never shrinks below the user's width.
    const QFontMetrics metrics = FDetail->fontMetrics();
    for (int c = 0; c < kDetailColumns; ++c) {
        int wanted = 0;
        for (int r = 0; r < FDetail->rowCount(); ++r)
            if (const QTableWidgetItem* item = FDetail->item(r, c); item && !item->text().isEmpty())
                wanted = std::max(wanted, metrics.horizontalAdvance(item->text()) + kDetailCellPadding);
        // A text 150 pixels wide asks for 162, so a column of 129 grows to 162; one of 600 is held
        // at 480. A column already dragged to 500 stays there, and a widened one keeps its width
        // for later, shorter events.
        wanted = std::min(wanted, kMaxGrownDetailWidth);
        if (wanted > FDetail->columnWidth(c))
            FDetail->setColumnWidth(c, wanted);
    }
}

QList<QStringList> TEventLogFileDisplay::DetailRows() const
{
    QList<QStringList> rows;
    for (int r = 0; r < FDetail->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < kDetailColumns; ++c)
            if (const QTableWidgetItem* item = FDetail->item(r, c); item && !item->text().isEmpty())
                cells << item->text().mid(1);
        rows << cells;
    }
    return rows;
}

void TEventLogFileDisplay::MoveUpOneLine()
{
    FView.MoveUpOneLine();
    SetTopLine(FView.TopLine());
}

void TEventLogFileDisplay::MoveDownOneLine()
{
    FView.MoveDownOneLine();
    SetTopLine(FView.TopLine());
}

bool TEventLogFileDisplay::HandleKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
        FView.PageUp();
        SetTopLine(FView.TopLine());
        break;
    case Qt::Key_PageDown:
        FView.PageDown();
        SetTopLine(FView.TopLine());
        break;
    case Qt::Key_Up:
        FView.SetSelectedRow(FView.SelectedRow() - 1);
        RebuildDetail();
        FEventGrid->update();
        break;
    case Qt::Key_Down:
        // The arrow keys move the selection within the rows on screen and don't scroll, so Down
        // stops at the last whole row. The top line stays as it is, and SetTopLine isn't needed.
        FView.SetSelectedRow(std::min(FView.SelectedRow() + 1, FullyVisibleRows()));
        RebuildDetail();
        FEventGrid->update();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OpenEntryView();
        break;
    default:
        break;
    }
    return true;  // every key is consumed
}

// Copies from row 1 down; with row 0 or no cell current, the clipboard keeps its content.
void TEventLogFileDisplay::CopyDetailCell()
{
    const QTableWidgetItem* item = FDetail->currentItem();
    if (item && FDetail->currentRow() >= 1)
        QGuiApplication::clipboard()->setText(item->text());
}

bool TEventLogFileDisplay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEventGrid) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Presses are swallowed and the work is done on release, where a key let go with Shift
            // held does nothing.
            return true;
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            return (key->modifiers() & Qt::ShiftModifier) ? true : HandleKey(key->key());
        }
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int row = int(mouse->position().y()) / kEventRowHeight;
            // A click on the heading or on a row cut off at the bottom keeps the selection. At y =
            // 40 the row is 40 / 18 = 2.
            if (row >= 1 && row <= FullyVisibleRows())
                FView.SetSelectedRow(row);
            FEventGrid->update();
            RebuildDetail();
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The first press of the double-click has already selected the row, so only the
            // heading has to be ruled out.
            if (int(mouse->position().y()) / kEventRowHeight >= 1)
                OpenEntryView();
            return true;
        }
        case QEvent::ToolTip:
            return ShowEventHint(*static_cast<QHelpEvent*>(event));
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // Only the direction counts: one wheel event moves one line however large its angle,
            // and a purely sideways turn moves nothing.
            if (wheel->angleDelta().y() > 0)
                MoveUpOneLine();
            else if (wheel->angleDelta().y() < 0)
                MoveDownOneLine();
            return true;
        }
        case QEvent::Resize:
            ResizeColumns();
            break;
        default:
            break;
        }
    } else if (watched == FDetail->viewport()) {
        // Swallows the wheel until a cell below row 0 is current; currentRow() is -1 when there is
        // none.
        if (event->type() == QEvent::Wheel)
            return FDetail->currentRow() < 1;
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QTableWidgetItem* item = FDetail->itemAt(mouse->position().toPoint());
            const bool wider = item && FDetail->fontMetrics().horizontalAdvance(item->text()) >
                                           FDetail->columnWidth(item->column());
            const QString hint = wider ? item->text() : QString();
            // The table's tool tip doubles as a memory of the last hint, so the tip is shown again
            // only when the text changes. An empty hint hides it.
            if (hint != FDetail->toolTip()) {
                FDetail->setToolTip(hint);
                QToolTip::showText(mouse->globalPosition().toPoint(), hint, FDetail);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

int TEventLogFileDisplay::ShownColumnWidth(int column) const
{
    const int stored = FEventColWidths[std::size_t(column)];
    if (column > 1)
        return stored;
    // Widths saved by an older version or for another font cut the date and time: the column
    // takes the width its text needs. The saved width itself is kept as the user's.
    static const TDateTime kWidestStamp = QDateTimeToDateTime(QDateTime(QDate(2088, 12, 28), QTime(20, 58, 58)));
    const QString& pattern = column == 0 ? FDateFormat : FTimeFormat;
    const QString text = FormatDateTimePattern(pattern, kWidestStamp, *CurrentFormatSettings());
    // With a stored 49 and a text 52 pixels wide, the column is painted 52 + 2 * 4 = 60 wide. The
    // text is measured on each call, so a change of font takes effect at the next painting.
    return std::max(stored, FEventGrid->fontMetrics().horizontalAdvance(text) + 2 * kCellTextLeft);
}

void TEventLogFileDisplay::ResizeColumns()
{
    // Keeps the width that GetEventColWidths reports for the text column in step with the grid.
    FEventColWidths[3] = FEventGrid->width() - ShownColumnWidth(0) - ShownColumnWidth(1) - ShownColumnWidth(2) - 4;
    Refresh();
}

void TEventLogFileDisplay::SetDetailHeight(int pixels)
{
    const int total = FSplitter->sizes().value(0) + FSplitter->sizes().value(1);
    // Shares out the present sum of both panes: of 392 pixels, a detail height of 192 leaves 200
    // for the grid. A height above the sum gives the grid 0 rather than a negative size.
    FSplitter->setSizes({std::max(0, total - pixels), pixels});
}

int TEventLogFileDisplay::GetDetailHeight() const
{
    return FSplitter->sizes().value(1);
}

void TEventLogFileDisplay::SetDetailColWidths(const QString& text)
{
    SetGridColWidthsFromText(*FDetail, text);
}

QString TEventLogFileDisplay::GetDetailColWidths() const
{
    return GetGridColWidthsAsText(*FDetail);
}

void TEventLogFileDisplay::SetEventColWidths(const QString& text)
{
    // The current widths are passed along with the text. The list must keep its four entries,
    // since the painting and ResizeColumns index it without a check.
    FEventColWidths = ColWidthsFromText(text, FEventColWidths);
    FEventGrid->update();
}

QString TEventLogFileDisplay::GetEventColWidths() const
{
    return ColWidthsToText(FEventColWidths);
}

// Without a page the display has no parent, and the caller must delete it.
TEventLogFileDisplay* CreateEventLogFileDisplay(TEventLogFile* log, QWidget* page)
{
    auto* display = new TEventLogFileDisplay(log, page);
    display->setObjectName(QStringLiteral("EventLog%1").arg(QRandomGenerator::global()->bounded(1000000)));
    if (page) {
        // A widget can have only one layout, so one already on the page is used.
        auto* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
        layout->addWidget(display);
    }
    // The log may call back after the display is gone; the guarded pointer is null by then and the
    // call does nothing. The callback changes widgets, so lines have to be reported on the GUI
    // thread.
    if (log)
        log->SetOnLineAdded([guard = QPointer<TEventLogFileDisplay>(display)](TEventLogFile&) {
            if (guard)
                guard->EventLogChanged();
        });
    display->ShowNewestEvents();
    return display;
}

}  // namespace kvw
