/*
 * Lists the comments of one data window in a grid and runs the find, add, edit, lock, delete and
 * duplicate commands on them. A grid row is an index into the data set's Comments, so the dialog
 * refills the grid after each change it makes to that list. The changes go through the graph tab,
 * which keeps a layer for each comment, and CommentsChanged then has the graph follow. Window size
 * and column widths are read from the settings when the dialog is built and written back in
 * done().
 */
#include "datawindow/graph/KV6EditCommentsDialog.h"

#include "datawindow/graph/GraphCommentValues.h"
#include "datawindow/graph/GraphComments.h"
#include "datawindow/graph/KV6CommentDialogs.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/kwmessage.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/MissingSample.h"
#include "settings/ProgramSettings.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace kvw {

namespace {

constexpr std::int32_t kDeleteCommentHelp = 907897;
// FindOnGraph centres on a comment's time only between these two bounds; outside them it goes to
// the first sample instead.
constexpr TDateTime kFirstPlausible = 25569;  // 1970
constexpr TDateTime kLastPlausible = 54789;   // 2050
constexpr double kPlausibleValue = 1e12;

// The value with the unit of the channel it was read from; nothing for a comment without one.
QString ValueCellText(const TKV6LoggerDataSet& d, const TKV6CommentEntry& e)
{
    const TCommentValue value = CommentValueOf(d, e, DisplayUnitIsFahrenheit());
    return IsPresentValue(value.Shown) ? CommentValueText(value) : QString();
}

}  // namespace

// The actions and signals are set up before Fill runs last, so locked_ exists by the time a change
// of the current cell reads it.
TfrmEditComments::TfrmEditComments(TKV6GraphTab& graph, QWidget* parent)
    : QDialog(parent), graph_(graph), grid_(new QTableWidget(this))
{
    setObjectName(QStringLiteral("Edit Comments"));
    setWindowTitle(Translate(QStringLiteral("Edit Comments")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    grid_->setColumnCount(5);
    grid_->setHorizontalHeaderLabels({QStringLiteral("#"), Translate(QStringLiteral("Date")),
                                      Translate(QStringLiteral("Value")), Translate(QStringLiteral("Title")),
                                      Translate(QStringLiteral("Comment Text"))});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setMouseTracking(true);
    // With this policy the grid's own actions form its context menu, so the order of the action()
    // calls below is the order of the menu.
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    const EditCommentsSettings& s = GlobalSettings().EditComments;
    const QStringList widths = s.ColWidths.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Saved widths are matched to columns by position. Entries past the fifth are ignored, and
    // with fewer than five the remaining columns keep their default width.
    for (int column = 0; column < std::min<int>(widths.size(), 5); ++column)
        grid_->setColumnWidth(column, widths.at(column).toInt());
    resize(s.Width, s.Height);
    const auto action = [this](const QString& text, QKeySequence key, auto slot) {
        auto* a = new QAction(Translate(text), grid_);
        a->setShortcut(key);
        // The keys work only while the grid or a child of it has the focus, so Return, Insert and
        // Delete keep their usual meaning elsewhere in the dialog.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        grid_->addAction(a);
        return a;
    };
    action(QStringLiteral("Find on graph"), QKeySequence(), [this] { FindOnGraph(); });
    action(QStringLiteral("Add new..."), QKeySequence(Qt::Key_Insert), [this] { AddNew(); });
    action(QStringLiteral("Edit..."), QKeySequence(Qt::Key_Return), [this] { EditCurrent(); });
    locked_ = action(QStringLiteral("Locked"), QKeySequence(), [this] { ToggleLocked(); });
    locked_->setCheckable(true);
    // Ctrl is read at the moment the action runs: held while the menu entry is picked, it skips
    // the questions.
    action(QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete), [this] {
        DeleteSelected(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    action(QStringLiteral("Duplicate"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { DuplicateSelected(); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { EditCurrent(); });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] {
        const int row = grid_->currentRow();
        const auto& comments = graph_.Window().DataSet().Comments;
        // The check mark shows the current row's state only. The row test also covers the "none"
        // row of an empty list, which has no comment behind it.
        locked_->setChecked(row >= 0 && row < static_cast<int>(comments.size()) &&
                            comments[static_cast<std::size_t>(row)].Locked);
    });
    connect(grid_, &QTableWidget::cellEntered, this, [this](int row) { ShowRowHint(row); });
    Fill();
}

// Rebuilds all cells from the data set. An empty list still gets one row, reading "none", so a
// valid grid row is not proof of a comment; the commands compare it with the size of Comments.
void TfrmEditComments::Fill()
{
    const TKV6LoggerDataSet& d = graph_.Window().DataSet();
    grid_->clearContents();
    const auto& comments = d.Comments;
    grid_->setRowCount(std::max<int>(static_cast<int>(comments.size()), 1));
    if (comments.empty()) {
        grid_->setItem(0, 1, new QTableWidgetItem(Translate(QStringLiteral("none"))));
        grid_->clearSelection();
        return;
    }
    for (int row = 0; row < static_cast<int>(comments.size()); ++row) {
        const TKV6CommentEntry& e = comments[static_cast<std::size_t>(row)];
        // Numbers count from 1 and a star marks a locked comment: index 2, locked, shows as "3 *".
        const QStringList cells = {QString::number(row + 1) + (e.Locked ? QStringLiteral(" *") : QString()),
                                   DataSetLongDateLongTimeZoneIfChangesText(d, e.LDSDateTimePosition),
                                   ValueCellText(d, e), e.Title, CommaTextToSpacedText(e.Text)};
        for (int column = 0; column < cells.size(); ++column)
            grid_->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
}

// Returns the selected comment indexes in ascending order. The selection model promises no order,
// and DeleteSelected relies on this one. The "none" row is dropped because its index is not below
// the comment count.
std::vector<int> TfrmEditComments::SelectedRows() const
{
    std::vector<int> rows;
    const int count = static_cast<int>(graph_.Window().DataSet().Comments.size());
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
        if (index.row() < count)
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Moves the view so that the current comment lies at its centre, on the axes the comment is
// anchored to. It does nothing unless the graph is the active tab.
void TfrmEditComments::FindOnGraph()
{
    const int row = grid_->currentRow();
    TKV6LoggerDataSet& d = graph_.Window().DataSet();
    if (row < 0 || row >= static_cast<int>(d.Comments.size()) ||
        graph_.Window().GetChildActiveTab() != ChildTab::Graph)
        return;
    const TKV6CommentEntry& e = d.Comments[static_cast<std::size_t>(row)];
    TGraphView view = GraphViewOf(d);
    if (e.DateTimeEnable) {
        const bool plausible = e.LDSDateTimePosition >= kFirstPlausible && e.LDSDateTimePosition <= kLastPlausible;
        view = CentreOnTime(view, plausible ? e.LDSDateTimePosition : d.FirstSampleTime());
    }
    if (e.ValueEnable) {
        // NaN fails both comparisons and so counts as implausible too.
        const bool plausible = e.ValuePosition >= -kPlausibleValue && e.ValuePosition <= kPlausibleValue;
        // Displayed parameter 2 reads channel 2 and parameter 4 reads channel 3; the others, such
        // as 5 with its two temperatures, use channel 1.
        const int channel = graph_.Window().GetChildDisplayedParameter() == 2 ? 2
                            : graph_.Window().GetChildDisplayedParameter() == 4 ? 3 : 1;
        // An implausible height falls back to the channel's first reading; with none the height stays.
        if (plausible)
            view = CentreOnValue(view, e.ValuePosition);
        else if (const std::int32_t first = NearestPresentSample(d, channel, 1); first > 0)
            view = CentreOnValue(view, d.GetSampleValue(channel, first));
    }
    // Both centring steps work on a local copy, so the data set receives the finished view once.
    StoreGraphView(d, view);
    graph_.CommentsChanged();
}

void TfrmEditComments::AddNew()
{
    if (DoAddNewCommentEntry(graph_) == CommentDialogResult::OK)
        graph_.Window().DataSet().ShowGraphComments = true;
    // Needed after Cancel as well: the new comment is in the list while its dialog is open and is
    // taken out again.
    Fill();
    graph_.CommentsChanged();
}

void TfrmEditComments::EditCurrent()
{
    if (DoEditCommentEntry(graph_, grid_->currentRow()) == CommentDialogResult::OK) {
        Fill();
        graph_.CommentsChanged();
    }
}

void TfrmEditComments::ToggleLocked()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Each row flips its own state, so a locked and an unlocked row trade places instead of both
    // becoming locked.
    for (int row : rows)
        graph_.DoToggleCommentLocked(row);
    graph_.CommentsChanged();
    Fill();
}

// Works on a snapshot of the selection, because Fill and the reselecting below change the real
// one. Going from the highest index down keeps the remaining ones valid: for rows 1, 3 and 4,
// deleting 4 and then 3 leaves index 1 untouched.
void TfrmEditComments::DeleteSelected(bool withoutQuestion)
{
    TKV6LoggerDataSet& d = graph_.Window().DataSet();
    std::vector<int> rows = SelectedRows();
    const int first = rows.empty() ? 0 : rows.front();
    bool all = withoutQuestion;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (!all) {
            int answer = 0;
            ShowVerifyDialogWithResponse(
                TranslateFormat(QStringLiteral("Delete comment \"%s\"?"), {d.Comments[static_cast<std::size_t>(*it)].Title}),
                answer, kDeleteCommentHelp);
            // Cancel ends the loop, but comments deleted before it stay deleted. No skips just
            // this one, and All silences the questions for the rest.
            if (answer == mrCancel)
                break;
            all = answer == mrAll;
            if (answer != mrYes && answer != mrAll)
                continue;
        }
        graph_.DeleteCommentEntry(*it);
        d.ShowGraphComments = true;
        Fill();
        // The grid may now be shorter than the deleted index: deleting index 4 of five comments
        // leaves four rows, so last becomes 3.
        const int last = std::min<int>(*it, grid_->rowCount() - 1);
        grid_->clearSelection();
        for (int row = first; row <= last; ++row)
            grid_->selectRow(row);
        graph_.CommentsChanged();
    }
}

void TfrmEditComments::DuplicateSelected()
{
    // Copies are appended at the end of the list, so the indexes collected before the loop stay
    // valid throughout.
    for (int row : SelectedRows())
        graph_.DuplicateCommentEntry(row);
    graph_.Window().DataSet().ShowGraphComments = true;
    Fill();
    graph_.CommentsChanged();
}

void TfrmEditComments::ShowRowHint(int row)
{
    const TKV6LoggerDataSet& d = graph_.Window().DataSet();
    if (row < 0 || row >= static_cast<int>(d.Comments.size()))
        return;
    const QString hint = BuildCommentHintText(d, d.Comments[static_cast<std::size_t>(row)]);
    // Tooltips break lines at line feeds, so the carriage returns in the hint are exchanged.
    QToolTip::showText(QCursor::pos(), QString(hint).replace(QLatin1Char('\r'), QLatin1Char('\n')), grid_);
}

// Accept, reject and closing the window all pass through here, so the layout is saved whatever the
// result. The widths are joined by spaces, the form the constructor splits.
void TfrmEditComments::done(int result)
{
    EditCommentsSettings& s = GlobalSettings().EditComments;
    QStringList widths;
    for (int column = 0; column < grid_->columnCount(); ++column)
        widths << QString::number(grid_->columnWidth(column));
    s.ColWidths = widths.join(QLatin1Char(' '));
    s.Width = width();
    s.Height = height();
    graph_.CommentsChanged();
    QDialog::done(result);
}

// Runs the dialog modally over the graph's window. A standard exception is recorded here rather
// than passed on through Qt's event handling.
void ShowEditCommentsDialog(TKV6GraphTab& graph)
{
    try {
        TfrmEditComments dialog(graph, graph.window());
        dialog.exec();
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("ShowEditCommentsDialog"), QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace kvw
