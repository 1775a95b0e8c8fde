/*
 * Builds the data window's four tab pages and carries input, markers and graph view between them
 * and the data set. The view lives in the data set: zooms read it with GraphViewOf and write it
 * back with StoreGraphView, and a snapshot of the last fit lets a resize repeat it. One set of
 * limit controls and one of information buttons serve all the pages and are moved into the header
 * of the active one. Keys and wheel turns on the watched widgets reach the window's event filter
 * first, which passes them to the active tab. Marker setters store, recalculate the statistics and
 * then refresh, in that order.
 */
#include "datawindow/KV6MDIChildForm.h"

#include "datawindow/KV6ChildPopup.h"
#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6DisplayLimitControls.h"
#include "datawindow/KV6InfoButtons.h"
#include "datawindow/KV6MDIChildSelection.h"
#include "datawindow/views/KV6StatisticsView.h"
#include "datawindow/views/KV6SummaryView.h"
#include "datawindow/views/KV6TabPages.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/graph/GraphPainters.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "datawindow/views/KV6ValuesView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/Kwformat.h"

#include <QFontMetrics>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QWheelEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

// The visual order of the tabs differs from the window's numbering.
constexpr std::array<const char*, 4> kTabTitles = {"Summary", "Graph", "Statistics", "Values"};
// Position 2 on the tab bar is Values, number 3, and position 3 is Statistics, number 2. An index
// taken from the tab widget is therefore not a ChildTab number.
constexpr std::array<int, 4> kVisualOrder = {ChildTab::Summary, ChildTab::Graph, ChildTab::Values,
                                             ChildTab::Statistics};

}  // namespace

TKV6MDIChildDataForm::TKV6MDIChildDataForm(QWidget* parent) : QMdiSubWindow(parent)
{
    // An accepted close also deletes the window, so a pointer to it must not be used later on.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(860, 160);
    resize(983, 609);
    // The tabs come first because the header panels are placed on a page BuildTabs creates;
    // selecting the Summary comes after both, since it places the panels.
    BuildTabs();
    BuildHeaderPanels();
    popup_ = new TKV6ChildPopup(*this);
    SetChildActiveTab(ChildTab::Summary);
    UpdateChildDisplayLimitControls();
    UpdateChildCaption();
}

void TKV6MDIChildDataForm::BuildTabs()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(body);
    layout->addWidget(pages_);
    setWidget(body);

    summaryPage_ = new TKV6TextTabPage([this](TChildFormPaintBox&) { PaintChildSummary(*this); });
    statisticsPage_ = new TKV6TextTabPage([this](TChildFormPaintBox&) { PaintChildStatistics(*this); });
    valuesPage_ = new TKV6TextTabPage([this](TChildFormPaintBox&) { PaintChildValues(*this); });
    valuesPage_->SetYScrollHandler([this](int position) { DoValuesPaintboxYScrollbarChange(*this, position); });
    graphPage_ = new TKV6TabPage;
    graph_ = new TKV6GraphTab(*this);
    // The graph reaches the window only through these hooks. SizeChanged is the one that keeps a
    // fitted view fitted when the graph's surface changes size.
    TGraphWindowHooks hooks;
    hooks.RequireGraphTabOK = [this] { return RequireChildGraphTabOK(*this); };
    hooks.CommentsChanged = [this] { RefreshChildViews(); };
    hooks.SizeChanged = [this] { RefitGraphIfKept(); };
    hooks.CursorChannel = [this] { return int(cursorChannel_); };
    graph_->SetHooks(std::move(hooks));
    graphPage_->SetBody(graph_);
    // Stored by ChildTab number, not in visual order. The header placement casts these entries
    // back to TKV6TabPage, so a page added here must be one.
    tabPages_[ChildTab::Summary] = summaryPage_;
    tabPages_[ChildTab::Graph] = graphPage_;
    tabPages_[ChildTab::Statistics] = statisticsPage_;
    tabPages_[ChildTab::Values] = valuesPage_;

    for (int tab : kVisualOrder)
        pages_->addTab(tabPages_.at(static_cast<std::size_t>(tab)),
                       QString::fromLatin1(kTabTitles.at(static_cast<std::size_t>(tab))));
    // Connected only after the pages are added: the first addTab already changes the current page,
    // and the slot would then run while the limit controls and information buttons are still null.
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        PlaceLimitControlsInHeader();
        PlaceDatasetInfoPanelInHeader();
        graph_->RefreshPendingGraph();
    });
    for (TKV6TextTabPage* page : {summaryPage_, statisticsPage_, valuesPage_})
        WatchKeysAndWheel(page->PaintBox());
    // The tab bar is watched too, so the active tab's keys also work while the bar has the focus.
    WatchKeysAndWheel(pages_->tabBar());
}

void TKV6MDIChildDataForm::BuildHeaderPanels()
{
    // The limit controls start on the graph page, out of sight behind the Summary, so that a page
    // owns them even in a window that never leaves the Summary.
    limitControls_ = new TKV6DisplayLimitControls(*this);
    graphPage_->PlaceAtLeft(limitControls_);
    infoButtons_ = new TKV6InfoButtons(*this);
}

// Installing the filter is not enough by itself: eventFilter takes events only from widgets on
// this list. The pointers are compared there and not followed.
void TKV6MDIChildDataForm::WatchKeysAndWheel(QWidget* widget)
{
    keyWatched_.push_back(widget);
    widget->installEventFilter(this);
}

std::uint8_t TKV6MDIChildDataForm::GetChildDisplayedParameter() const
{
    return ChildDisplayedParameter(dataSet_.LoggingMode, parameterSelection_);
}

int TKV6MDIChildDataForm::GetChildActiveTab() const
{
    // Looks the page up by pointer, as the bar's index follows the visual order. No current page
    // counts as the Summary.
    const auto it = std::find(tabPages_.begin(), tabPages_.end(), pages_->currentWidget());
    return it == tabPages_.end() ? ChildTab::Summary : static_cast<int>(it - tabPages_.begin());
}

void TKV6MDIChildDataForm::SetChildActiveTab(int tab)
{
    // The range test leaves out only one real tab, Values, which is also the fallback: 2 stays
    // Statistics, while 3, 4 and -1 all end up as Values.
    const int selected = (tab >= ChildTab::Summary && tab <= ChildTab::Statistics) ? tab : ChildTab::Values;
    pages_->setCurrentWidget(tabPages_.at(static_cast<std::size_t>(selected)));
    setCursor(selected == ChildTab::Graph ? Qt::CrossCursor : Qt::IBeamCursor);
    // Done here as well as in the currentChanged slot, because that signal stays silent when the
    // page is already current. The constructor's call for the Summary is such a case, and without
    // this the buttons would have no header.
    PlaceLimitControlsInHeader();
    PlaceDatasetInfoPanelInHeader();
    UpdateChildInfoButtons();
}

void TKV6MDIChildDataForm::PlaceLimitControlsInHeader()
{
    const int tab = GetChildActiveTab();
    // On the Summary tab the controls stay where they are, out of sight.
    if (tab != ChildTab::Summary)
        static_cast<TKV6TabPage*>(tabPages_.at(static_cast<std::size_t>(tab)))->PlaceAtLeft(limitControls_);
}

void TKV6MDIChildDataForm::PlaceDatasetInfoPanelInHeader()
{
    static_cast<TKV6TabPage*>(tabPages_.at(static_cast<std::size_t>(GetChildActiveTab())))->PlaceAtRight(infoButtons_);
    UpdateChildInfoButtons();
}

QWidget* TKV6MDIChildDataForm::ChildTabPage(int tab) const
{
    return (tab >= 0 && tab < static_cast<int>(tabPages_.size())) ? tabPages_.at(static_cast<std::size_t>(tab))
                                                                   : nullptr;
}

void TKV6MDIChildDataForm::NormaliseChildMarkers()
{
    NormaliseDataSetMarkers(dataSet_);
}

void TKV6MDIChildDataForm::SetChildGraphParameterSelection(int selection)
{
    parameterSelection_ = ClampParameterSelection(selection);
    UpdateChildDisplayLimitControls();
    RefreshChildViews();
}

// Moving the start marker past the end swaps their roles, so that start never exceeds end. With
// 100 samples and the end at 50, setting the start to 80 gives start 50 and end 80.
void TKV6MDIChildDataForm::SetChildStartSample(std::int32_t n)
{
    NormaliseChildMarkers();
    // A marker outside the record would have the statistics read samples that are not there.
    n = std::clamp(n, std::min(1, dataSet_.SamplesLogged), dataSet_.SamplesLogged);
    // The lower bound above is the smaller of 1 and the sample count because clamp needs its
    // bounds in order: without samples both become 0 and so does the marker.
    if (n < dataSet_.EndSample) {
        dataSet_.StartSample = n;
    } else {
        dataSet_.StartSample = dataSet_.EndSample;
        dataSet_.EndSample = n;
    }
    CalculateAllStatistics(*this);
    RefreshChildViews();
}

// The mirror case of the start marker: with start 50 and end 80, setting the end to 20 gives start
// 20 and end 50. An end equal to the start takes the second branch and leaves both markers on that
// sample.
void TKV6MDIChildDataForm::SetChildEndSample(std::int32_t n)
{
    NormaliseChildMarkers();
    n = std::clamp(n, std::min(1, dataSet_.SamplesLogged), dataSet_.SamplesLogged);
    if (dataSet_.StartSample < n) {
        dataSet_.EndSample = n;
    } else {
        dataSet_.EndSample = dataSet_.StartSample;
        dataSet_.StartSample = n;
    }
    CalculateAllStatistics(*this);
    RefreshChildViews();
}

void TKV6MDIChildDataForm::SetChildStartAndEndSamples(std::int32_t start, std::int32_t end)
{
    // Both are stored before normalising, so that the new pair is judged together and neither
    // marker is compared with an old one.
    dataSet_.StartSample = start;
    dataSet_.EndSample = end;
    NormaliseChildMarkers();
    CalculateAllStatistics(*this);
    RefreshChildViews();
}

void TKV6MDIChildDataForm::SetChildCursorSample(std::int32_t n)
{
    graph_->SetChildCursorSample(n);
}

void TKV6MDIChildDataForm::SetChildGraphLDSDateTimeAtLeft(TDateTime time)
{
    dataSet_.GraphLDSDateTimeAtLeft = time;
    graph_->AdjustGraphXScrollbarPosition();
}

void TKV6MDIChildDataForm::SetChildGraphValueAtTop(double value)
{
    dataSet_.GraphLoggedValueAtTop = value;
    graph_->AdjustGraphYScrollbarPosition();
}

void TKV6MDIChildDataForm::SetChildGraphPixelsPerDay(double pixels)
{
    dataSet_.GraphPixelsPerDay = ClampPixelsPerDay(pixels);
}

void TKV6MDIChildDataForm::SetChildGraphPixelsPerLoggedValue(double pixels)
{
    dataSet_.GraphPixelsPerLoggedValue = ClampPixelsPerValue(pixels);
}

void TKV6MDIChildDataForm::ZoomChildGraphToRange(double topValue, double bottomValue, TDateTime endTime,
                                                 TDateTime startTime)
{
    // The size is synchronised first because the zoom is worked out from the view the data set
    // holds. The borders depend on the axis font and the displayed parameter, so a change of
    // either needs a new zoom.
    graph_->SyncGraphSize();
    const TZoomBorders borders = GraphDataBorders(CurrentGraphSettings().AxisFont, GetChildDisplayedParameter());
    StoreGraphView(dataSet_, ZoomToRange(GraphViewOf(dataSet_), topValue, bottomValue, endTime, startTime, borders));
}

int TKV6MDIChildDataForm::GetGraphXAtLDSDateTime(TDateTime time) const
{
    return GraphViewOf(dataSet_).XAtTime(time);
}

int TKV6MDIChildDataForm::GetGraphYAtLoggedValue(double value) const
{
    return GraphViewOf(dataSet_).YAtValue(value);
}

double TKV6MDIChildDataForm::GetChildDisplayedMaximum() const
{
    return kvw::GetChildDisplayedMaximum(dataSet_, GetChildDisplayedParameter(), DisplayUnitIsFahrenheit());
}

double TKV6MDIChildDataForm::GetChildDisplayedMinimum() const
{
    return kvw::GetChildDisplayedMinimum(dataSet_, GetChildDisplayedParameter(), DisplayUnitIsFahrenheit());
}

void TKV6MDIChildDataForm::ZoomKV6MDIChildToAll()
{
    ZoomChildGraphToRange(GetChildDisplayedMaximum(), GetChildDisplayedMinimum(), dataSet_.LDSDateOfLastSample,
                          dataSet_.LDSDateOfFirstSample);
    // The snapshot is taken after the zoom is stored, so that RefitGraphIfKept compares like with
    // like. An empty span beside a set view means that the whole trip was fitted.
    fittedView_ = GraphViewOf(dataSet_);
    fittedSpan_.reset();
    dataSet_.KeepGraphViewAsWholeTrip();
}

// The argument may be fittedSpan_ itself, as RefitGraphIfKept passes it by reference, so
// fittedSpan_ must not be reset before the span has been used.
void TKV6MDIChildDataForm::FitChildGraphToSpan(const TGraphSpan& span)
{
    graph_->SyncGraphSize();
    StoreGraphView(dataSet_, FitToSpan(GraphViewOf(dataSet_), span));
    fittedView_ = GraphViewOf(dataSet_);
    fittedSpan_ = span;
    dataSet_.GraphWholeTripScales.reset();
}

// A window is often zoomed to its trip, or given a file's span, before it has its final size (a
// new window, a hidden tab, a window the previous-files list or the main window then resizes):
// while the user has not moved that view, it follows the surface, so the same span stays in view.
void TKV6MDIChildDataForm::RefitGraphIfKept()
{
    // No flag records that the user moved the view; a difference from the snapshot is the sign.
    // The fit is then forgotten, and later resizes leave the view alone until the next Zoom All or
    // span fit.
    if (!fittedView_ || !(GraphViewOf(dataSet_) == *fittedView_)) {
        fittedView_.reset();
        fittedSpan_.reset();
    } else if (fittedSpan_) {
        FitChildGraphToSpan(*fittedSpan_);
    } else {
        ZoomKV6MDIChildToAll();
    }
}

// The updates of pages and paint boxes only schedule painting, so several refreshes in a row are
// merged by Qt before the event loop paints them.
void TKV6MDIChildDataForm::RefreshChildViews()
{
    for (QWidget* page : tabPages_)
        page->update();
    for (TKV6TextTabPage* page : {summaryPage_, statisticsPage_, valuesPage_})
        page->PaintBox()->update();
    graph_->RefreshGraph();
    UpdateChildInfoButtons();
}

void TKV6MDIChildDataForm::ValuesSetFirstSample(std::int32_t n)
{
    valuesFirstSample_ = ValuesClampFirstSample(n, dataSet_.SamplesLogged);
    AdjustValuesYScrollbarPosition(*this);
    valuesPage_->PaintBox()->update();
}

void TKV6MDIChildDataForm::SetValuesLayout(int columns, int rows)
{
    // At least one column is kept, while the row count is stored as given and may be 0.
    valuesColumns_ = std::max(columns, 1);
    valuesRows_ = rows;
}

void TKV6MDIChildDataForm::resizeEvent(QResizeEvent* event)
{
    // The base class goes first so that the window has handled its own new size before the graph
    // looks at its surface.
    QMdiSubWindow::resizeEvent(event);
    graph_->KeepGraphSize();
}

bool TKV6MDIChildDataForm::ChildKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Handled ahead of the tabs, so the keypad plus steps the parameter on each of them. The plus
    // of the main keyboard lacks the keypad modifier and goes to the active tab like other keys.
    if (key == Qt::Key_Plus && (modifiers & Qt::KeypadModifier)) {
        SetChildGraphParameterSelection(NextAllowedParameterSelection(dataSet_.LoggerType, parameterSelection_));
        return true;
    }
    switch (GetChildActiveTab()) {
    case ChildTab::Summary: return summaryPage_->PaintBox()->DoChildPaintBoxKeyDown(key);
    case ChildTab::Statistics: return statisticsPage_->PaintBox()->DoChildPaintBoxKeyDown(key);
    case ChildTab::Values: return DoValuesKeyDown(*this, key, (modifiers & Qt::ControlModifier) != 0);
    // The active tab is always one of the four numbers, so this branch stands for the graph.
    default: return graph_->GraphKeyDown(key, modifiers);
    }
}

void TKV6MDIChildDataForm::ChildMouseWheel(Qt::KeyboardModifiers modifiers, int delta)
{
    // With Ctrl held, a turn outside the Values tab does nothing and does not fall through to the
    // Up and Down keys.
    if (modifiers & Qt::ControlModifier) {
        if (GetChildActiveTab() == ChildTab::Values)
            DoValuesMouseWheel(*this, true, delta);
        return;
    }
    // Only the sign counts: a delta of 120 and one of 240 both give a single key press. A purely
    // horizontal turn has a delta of 0 and gives none.
    if (delta > 0)
        ChildKeyDown(Qt::Key_Up, modifiers);
    else if (delta < 0)
        ChildKeyDown(Qt::Key_Down, modifiers);
}

bool TKV6MDIChildDataForm::eventFilter(QObject* watched, QEvent* event)
{
    // An MDI child filters every widget inside it; only the text surfaces and the tab bar see
    // the window's keys first.
    const bool ours = std::find(keyWatched_.begin(), keyWatched_.end(), watched) != keyWatched_.end();
    if (!ours)
        return QMdiSubWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key the tab does not use goes on to the base class and the widget, whereas a wheel
        // turn below is always consumed.
        if (ChildKeyDown(key->key(), key->modifiers()))
            return true;
    } else if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        ChildMouseWheel(wheel->modifiers(), wheel->angleDelta().y());
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void TKV6MDIChildDataForm::keyPressEvent(QKeyEvent* event)
{
    // Keys the graph did not take come up here; the graph has seen them already.
    const bool keypadPlus = event->key() == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier);
    // On the graph tab ChildKeyDown would hand the key to the graph a second time. The keypad plus
    // is let through because ChildKeyDown deals with it before it reaches the graph.
    if (GetChildActiveTab() == ChildTab::Graph && !keypadPlus) {
        QMdiSubWindow::keyPressEvent(event);
        return;
    }
    if (ChildKeyDown(event->key(), event->modifiers()))
        event->accept();
    else
        QMdiSubWindow::keyPressEvent(event);
}

void TKV6MDIChildDataForm::contextMenuEvent(QContextMenuEvent* event)
{
    popup_->Popup(event->globalPos());
}

}  // namespace kvw
