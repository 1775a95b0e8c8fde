#include "datawindow/graph/KV6GraphTab.h"

#include "foundation/kwmessage.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QApplication>

#include <algorithm>

namespace kvw {

namespace {

constexpr int kPageSpansWithShift = 5;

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

bool TKV6GraphTab::MoveCursorBy(std::int32_t samples)
{
    SetChildCursorSample(window_.DataSet().CursorSample + samples);
    EnsureChildCursorVisible();
    return true;
}

void TKV6GraphTab::ShiftViewAndCursor(double days, double cursorDays)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    TGraphView view = View();
    view.LeftTime += days;
    SetView(view, false);
    d.CursorSample = d.NearestSampleAtTime(d.SampleTime(d.CursorSample) + cursorDays);
    PaintChildGraph();
    EnsureChildCursorVisible();
    if (hooks_.CursorChanged)
        hooks_.CursorChanged();
}

bool TKV6GraphTab::GraphKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!IsGraphKey(key) || !RequireGraphTabOK())
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = !shift && (modifiers & Qt::ControlModifier);  // Shift wins over Ctrl
    const TGraphView view = View();
    const auto moveTop = [&](double delta) {
        SetView(MoveTopValueBy(view, delta), false);
        AdjustGraphYScrollbarPosition();
        PaintChildGraph();
        return true;
    };
    const auto horizontal = [&](int sign) {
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
    case Qt::Key_Home:
        if (hooks_.GoToFirstSample)
            hooks_.GoToFirstSample();
        else
            MoveCursorBy(1 - window_.DataSet().CursorSample);
        return false;
    case Qt::Key_End:
        if (hooks_.GoToLastSample)
            hooks_.GoToLastSample();
        else
            MoveCursorBy(window_.DataSet().SamplesLogged - window_.DataSet().CursorSample);
        return false;
    default: return false;
    }
}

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

void TKV6GraphTab::GraphMousePress(QPoint point, Qt::MouseButton, Qt::KeyboardModifiers modifiers)
{
    if (!HasData())
        return;
    pressPoint_ = point;
    pressView_ = View();
    drag_ = TDrag::Pending;
    if (modifiers & Qt::ControlModifier) {
        SetPointerShape(GraphPointer::ZoomArea);
        return;
    }
    const TKV6LoggerDataSet& d = window_.DataSet();
    SetChildCursorSample(d.NearestSampleAtTime(pressView_.TimeAtX(point.x())));
    SetPointerShape(GraphPointer::Pan);
}

void TKV6GraphTab::GraphMouseMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (!HasData())
        return;
    const TKV6LoggerDataSet& d = window_.DataSet();
    pointerSample_ = d.NearestSampleAtTime(View().TimeAtX(point.x()));
    if (!(buttons & Qt::LeftButton) || drag_ == TDrag::None) {
        SetPointerShape(GraphPointer::Default);
        PaintChildGraph();
        return;
    }
    if (drag_ == TDrag::Pending && (point - pressPoint_).manhattanLength() < QApplication::startDragDistance())
        return;
    if (modifiers & Qt::ControlModifier) {
        drag_ = TDrag::Zooming;
        zoomRectangle_ = NormalisedZoomRectangle(pressPoint_.x(), pressPoint_.y(), point.x(), point.y());
        SetPointerShape(GraphPointer::ZoomArea);
    } else {
        drag_ = TDrag::Panning;
        zoomRectangle_.reset();
        SetPointerShape(GraphPointer::Pan);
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
    if (drag_ == TDrag::Zooming && zoomRectangle_ && (modifiers & Qt::ControlModifier))
        if (const std::optional<TGraphView> zoomed = ZoomToRectangle(View(), *zoomRectangle_))
            SetView(*zoomed, true);
    drag_ = TDrag::None;
    zoomRectangle_.reset();
    PaintChildGraph();
}

void TKV6GraphTab::GraphMouseDoubleClick(QPoint) {}

void TKV6GraphTab::GraphMouseLeave()
{
    if (pointerSample_ == -1)
        return;
    pointerSample_ = -1;
    PaintChildGraph();
}

}  // namespace kvw
