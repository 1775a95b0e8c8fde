/*
 * Keys, the wheel and the mouse are turned here into changes of the view, the cursor sample and
 * the comments, all of which live in the window's dataset. A press records its point, the view at
 * that moment and any comment hit; later moves are measured from that record and become a pan, a
 * zoom rectangle or a comment drag, and the release applies the result and clears the drag. Every
 * mouse move first refreshes the cached pointer readings, which the status panels, the hint and
 * the pointer targets then share. Storing a view draws nothing, so handlers that change it follow
 * with PaintChildGraph.
 */
#include "datawindow/graph/KV6GraphTab.h"

#include "datawindow/KVWMainFormServices.h"
#include "datawindow/graph/GraphComments.h"
#include "datawindow/graph/GraphHints.h"
#include "datawindow/graph/KV6CommentDialogs.h"
#include "foundation/kwmessage.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QApplication>
#include <QToolTip>

#include <algorithm>

namespace kvw {

namespace {

// With a value span of 40, Page Up raises the top by 40 and Shift+Page Up by 200.
constexpr int kPageSpansWithShift = 5;

// Must list each key that the switch in GraphKeyDown handles: a key left out here is turned away
// before it gets there, and before RequireGraphTabOK can show its message.
bool IsGraphKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F2: return true;
    default: return false;
    }
}

}  // namespace

// A hook, when set, replaces the whole check including the message; the test on HasData is only
// the fallback.
bool TKV6GraphTab::RequireGraphTabOK()
{
    if (hooks_.RequireGraphTabOK)
        return hooks_.RequireGraphTabOK();
    if (!HasData()) {
        ShowInformationPanelMessage(QStringLiteral("No data is loaded.  Read the samples from a logger or open a data file."));
        return false;
    }
    return true;
}

// The sum may run past either end, because SetChildCursorSample holds it to the recorded samples.
bool TKV6GraphTab::MoveCursorBy(std::int32_t samples)
{
    SetChildCursorSample(window_.DataSet().CursorSample + samples);
    EnsureChildCursorVisible();
    return true;
}

// Moves the view and the cursor by separate amounts of time. The cursor is written straight to the
// dataset, not through SetChildCursorSample, so the press anchor has to be dropped and the
// CursorChanged hook called here. The X scrollbar is left to the caller.
void TKV6GraphTab::ShiftViewAndCursor(double days, double cursorDays)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    TGraphView view = View();
    view.LeftTime += days;
    SetView(view, false);
    d.CursorSample = d.NearestSampleAtTime(d.SampleTime(d.CursorSample) + cursorDays);
    pressAnchor_.reset();
    PaintChildGraph();
    EnsureChildCursorVisible();
    if (hooks_.CursorChanged)
        hooks_.CursorChanged();
}

// Paging and arrow keys return true once handled. Home, End and F2 do their work and still return
// false, as do keys that are not the graph's.
bool TKV6GraphTab::GraphKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!IsGraphKey(key) || !RequireGraphTabOK())
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = !shift && (modifiers & Qt::ControlModifier);  // Shift wins over Ctrl
    const TGraphView view = View();
    const auto moveTop = [&](double delta) {
        SetView(MoveTopValueBy(view, delta, YRange().High), false);
        AdjustGraphYScrollbarPosition();
        PaintChildGraph();
        return true;
    };
    const auto horizontal = [&](int sign) {
        // The cursor moves by at least one sample period, since a shorter step could round back to
        // the same sample. With a period of 10 minutes and a grid step of 1 minute, the view
        // shifts by 1 minute and the cursor by 10.
        const double period = window_.DataSet().SamplePeriod;
        if (shift)
            ShiftViewAndCursor(sign * grid_.TimeMajor, sign * std::max(period, grid_.TimeMajor));
        else if (ctrl)
            ShiftViewAndCursor(sign * grid_.TimeStep, sign * std::max(period, grid_.TimeStep));
        else
            MoveCursorBy(sign);
        AdjustGraphXScrollbarPosition();
        return true;
    };
    switch (key) {
    case Qt::Key_PageUp: return moveTop((shift ? kPageSpansWithShift : 1) * view.ValueSpan());
    case Qt::Key_PageDown: return moveTop(-(shift ? kPageSpansWithShift : 1) * view.ValueSpan());
    case Qt::Key_Up: return moveTop(shift ? grid_.ValueMajor : grid_.ValueStep);
    case Qt::Key_Down: return moveTop(-(shift ? grid_.ValueMajor : grid_.ValueStep));
    case Qt::Key_Left: return horizontal(-1);
    case Qt::Key_Right: return horizontal(1);
    // Without a hook the distance to sample 1 is used: from sample 250 the move is 1 - 250 = -249.
    case Qt::Key_Home:
        if (hooks_.GoToFirstSample)
            hooks_.GoToFirstSample();
        else
            MoveCursorBy(1 - window_.DataSet().CursorSample);
        return false;
    // With 1000 samples logged and the cursor at 250, the fallback moves it by 750, onto the last
    // one.
    case Qt::Key_End:
        if (hooks_.GoToLastSample)
            hooks_.GoToLastSample();
        else
            MoveCursorBy(window_.DataSet().SamplesLogged - window_.DataSet().CursorSample);
        return false;
    case Qt::Key_F2: QuickAddComment(ctrl); return false;
    default: return false;
    }
}

// Without Ctrl the wheel stands in for the Up and Down keys, one step per event however large the
// delta, with Shift choosing the major step as it does for the keys. With Ctrl it zooms at the
// pointer's position, and only the sign of the delta counts.
void TKV6GraphTab::GraphMouseWheel(int delta, QPoint point, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier)) {
        if (delta != 0)
            GraphKeyDown(delta > 0 ? Qt::Key_Up : Qt::Key_Down, modifiers);
        return;
    }
    if (!HasData() || delta == 0)
        return;
    SetPointerShape(GraphPointer::WheelZoom);
    SetView(WheelZoom(View(), point.x(), point.y(), delta > 0), true);
    PaintChildGraph();
}

// Has to run before the status panels, the hint and the pointer targets are updated, as they read
// these members rather than the point. A negative comment index means that no comment is under the
// pointer.
void TKV6GraphTab::UpdatePointer(QPoint point)
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    const TGraphView view = View();
    pointerTime_ = view.TimeAtX(point.x());
    pointerValue_ = view.ValueAtY(point.y());
    pointerSample_ = d.NearestSampleAtTime(pointerTime_);
    commentUnderPointer_ = GetGraphCommentAtPoint(d, point.x(), point.y());
}

void TKV6GraphTab::UpdateGraphPointerStatusPanels()
{
    const TGraphPointerPanels panels =
        GraphPointerPanels(window_.DataSet(), window_.GetChildDisplayedParameter(), pointerSample_);
    IKVMainFormServices& main = MainFormServices();
    // A result equal to a default-constructed one means there is nothing to show, so the panels
    // are cleared together.
    if (panels == TGraphPointerPanels{}) {
        main.ClearGraphMouseCursorInfo();
        return;
    }
    main.UpdateGraphMouseCursorSamplePanel(panels.Sample);
    main.UpdateGraphMouseCursorDateTimePanel(panels.DateTime);
    main.UpdateGraphMouseCursorParameterAPanel(panels.ValueA);
    main.UpdateGraphMouseCursorParameterBPanel(panels.ValueB);
}

void TKV6GraphTab::UpdateGraphHint(QPoint point)
{
    const TGraphPointer pointer{point.x(), point.y(), pointerSample_, commentUnderPointer_};
    const QString hint = BuildGraphHint(window_.DataSet(), CurrentGraphSettings(), CurrentGraphHintOptions(),
                                        window_.GetChildDisplayedParameter(), pointer);
    // Showing the same text again on each move would keep restarting the tooltip.
    if (hint == hint_)
        return;
    hint_ = hint;
    // A comment's hint stays up longer: it may hold many lines of text.
    constexpr int kCommentHintTime = 5000;
    // Being over a comment is not enough: the text must also begin with a quotation mark to get
    // the longer time. Otherwise -1 leaves the duration to Qt.
    const bool comment = commentUnderPointer_ >= 0 && hint.startsWith(QLatin1Char('"'));
    QToolTip::showText(image_->mapToGlobal(point), QString(hint).replace(QLatin1Char('\r'), QLatin1Char('\n')), image_,
                       QRect(), comment ? kCommentHintTime : -1);
}

// Sets up a drag without starting one: the state stays Pending until the pointer has travelled far
// enough. A comment under the pointer comes before Ctrl, and only a plain press on the empty graph
// moves the cursor.
void TKV6GraphTab::GraphMousePress(QPoint point, Qt::MouseButton, Qt::KeyboardModifiers modifiers)
{
    if (!HasData())
        return;
    pressPoint_ = point;
    pressView_ = View();
    drag_ = TDrag::Pending;
    const TKV6LoggerDataSet& d = window_.DataSet();
    draggedComment_ = GetGraphCommentAtPoint(d, point.x(), point.y());
    // Remembered after the press has moved the cursor, which would otherwise forget it.
    const auto rememberPress = [this, point] {
        pressAnchor_ = TGraphAnchor{pressView_.TimeAtX(point.x()), pressView_.ValueAtY(point.y())};
    };
    if (draggedComment_ >= 0) {
        rememberPress();
        const TKV6CommentEntry& entry = d.Comments[static_cast<std::size_t>(draggedComment_)];
        draggedLabel_ = QPoint(entry.WorkingA, entry.WorkingB);
        SetPointerShape(entry.Locked ? GraphPointer::LockedComment : GraphPointer::DragComment);
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        rememberPress();
        SetPointerShape(GraphPointer::ZoomArea);
        return;
    }
    SetChildCursorSample(d.NearestSampleAtTime(pressView_.TimeAtX(point.x())));
    rememberPress();
    SetPointerShape(GraphPointer::Pan);
}

void TKV6GraphTab::GraphMouseMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (!HasData())
        return;
    UpdatePointer(point);
    UpdateGraphPointerStatusPanels();
    UpdateGraphHint(point);
    // Hovering: no drag is under way, so only the pointer's shape and the targets at the new
    // sample need to follow.
    if (!(buttons & Qt::LeftButton) || drag_ == TDrag::None) {
        const TKV6LoggerDataSet& d = window_.DataSet();
        const bool locked = commentUnderPointer_ >= 0 && d.Comments[static_cast<std::size_t>(commentUnderPointer_)].Locked;
        SetPointerShape(commentUnderPointer_ < 0 ? GraphPointer::Default
                                                 : locked ? GraphPointer::LockedComment : GraphPointer::DragComment);
        PaintChildGraph();
        return;
    }
    // Small movements in a click must not count as a drag. With a drag distance of 10, a travel of
    // 6 across and 3 down gives 9 and is ignored. Once a drag has begun the test no longer
    // applies, so the pointer may come back to the press point.
    if (drag_ == TDrag::Pending && (point - pressPoint_).manhattanLength() < QApplication::startDragDistance())
        return;
    if (draggedComment_ >= 0) {
        drag_ = TDrag::Comment;
        DragComment(point);
        return;
    }
    // Ctrl is read afresh on each move, so one drag can change between zooming and panning; going
    // over to panning discards the rectangle.
    if (modifiers & Qt::ControlModifier) {
        drag_ = TDrag::Zooming;
        zoomRectangle_ = NormalisedZoomRectangle(pressPoint_.x(), pressPoint_.y(), point.x(), point.y());
        SetPointerShape(GraphPointer::ZoomArea);
    } else {
        drag_ = TDrag::Panning;
        zoomRectangle_.reset();
        SetPointerShape(GraphPointer::Pan);
        // The whole travel is applied to the view kept at the press, not to the current one, so
        // successive moves do not add up.
        const QPoint travel = point - pressPoint_;
        SetView(PanView(pressView_, travel.x(), travel.y()), true);
    }
    PaintChildGraph();
}

void TKV6GraphTab::GraphMouseRelease(QPoint, Qt::MouseButton, Qt::KeyboardModifiers modifiers)
{
    if (!HasData())
        return;
    SetPointerShape(GraphPointer::Default);
    // The zoom takes effect only if Ctrl is still held at the release, and the view stays as it is
    // when the rectangle yields none.
    if (drag_ == TDrag::Zooming && zoomRectangle_ && (modifiers & Qt::ControlModifier))
        if (const std::optional<TGraphView> zoomed = ZoomToRectangle(View(), *zoomRectangle_))
            SetView(*zoomed, true);
    if (drag_ == TDrag::Comment)
        CommentsChanged();
    drag_ = TDrag::None;
    draggedComment_ = -1;
    // Cleared before the paint below, which then redraws the zoom layer without it.
    zoomRectangle_.reset();
    PaintChildGraph();
}

void TKV6GraphTab::GraphMouseDoubleClick(QPoint point)
{
    const int index = GetGraphCommentAtPoint(window_.DataSet(), point.x(), point.y());
    if (index >= 0 && DoEditCommentEntry(*this, index) == 1)
        DrawCommentLayer(index);
}

// Forgetting the hint lets the same text be shown again when the pointer returns. A sample of -1
// means the pointer is on no sample, and if it is that already there is nothing to repaint.
void TKV6GraphTab::GraphMouseLeave()
{
    MainFormServices().ClearGraphMouseCursorInfo();
    hint_.clear();
    if (pointerSample_ == -1)
        return;
    pointerSample_ = -1;
    PaintChildGraph();
}

// Away from a comment it returns false, which leaves the menu to the caller.
bool TKV6GraphTab::GraphContextMenu(QPoint point, QPoint globalPoint)
{
    const int index = GetGraphCommentAtPoint(window_.DataSet(), point.x(), point.y());
    if (index < 0)
        return false;
    ShowGraphCommentPopup(*this, index, globalPoint);
    return true;
}

}  // namespace kvw
