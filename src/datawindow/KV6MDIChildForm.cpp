#include "datawindow/KV6MDIChildForm.h"

#include "datawindow/KV6ChildPopup.h"
#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6DisplayLimitControls.h"
#include "datawindow/KV6InfoButtons.h"
#include "datawindow/KV6MDIChildSelection.h"
#include "datawindow/views/KV6StatisticsView.h"
#include "datawindow/views/KV6SummaryView.h"
#include "datawindow/views/KV6TabPages.h"
#include "datawindow/views/KV6ValuesView.h"
#include "loggermodel/GeneralStatisticsPasses.h"

#include <QFontMetrics>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QWheelEvent>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

constexpr double kGraphMinutesPerDay = 1440.0;
constexpr double kMinimumPixelsPerDay = 1024.0 / 365.0;
constexpr double kMaximumPixelsPerDay = 1024.0 * 1440.0;
constexpr double kMinimumPixelsPerValue = 1.536;
constexpr double kMaximumPixelsPerValue = 7680.0;
constexpr double kMinimumValueSpan = 0.1;
constexpr int kZoomBorder = 10;
const QColor kCream(255, 255, 225);

// The visual order of the tabs differs from the window's numbering.
constexpr std::array<const char*, 4> kTabTitles = {"Summary", "Graph", "Statistics", "Values"};
constexpr std::array<int, 4> kVisualOrder = {ChildTab::Summary, ChildTab::Graph, ChildTab::Values,
                                             ChildTab::Statistics};

double ChannelExtreme(const TKV6LoggerChannel& c, bool maximum)
{
    if (c.Samples.empty())
        return 0;
    const auto& r = c.Statistics.at(ChannelStatistics::AllSamples);
    return maximum ? r.Maximum : r.Minimum;
}

}  // namespace

TKV6MDIChildDataForm::TKV6MDIChildDataForm(QWidget* parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(860, 160);
    resize(983, 609);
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
    // The layered graph comes later; until then the tab holds a plain cream surface.
    auto* graph = new QLabel;
    graph->setAutoFillBackground(true);
    QPalette palette = graph->palette();
    palette.setColor(QPalette::Window, kCream);
    graph->setPalette(palette);
    graph->setAlignment(Qt::AlignCenter);
    graphImage_ = graph;
    graphPage_->SetBody(graph);
    tabPages_[ChildTab::Summary] = summaryPage_;
    tabPages_[ChildTab::Graph] = graphPage_;
    tabPages_[ChildTab::Statistics] = statisticsPage_;
    tabPages_[ChildTab::Values] = valuesPage_;

    for (int tab : kVisualOrder)
        pages_->addTab(tabPages_.at(static_cast<std::size_t>(tab)),
                       QString::fromLatin1(kTabTitles.at(static_cast<std::size_t>(tab))));
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        PlaceLimitControlsInHeader();
        PlaceDatasetInfoPanelInHeader();
    });
    for (TKV6TextTabPage* page : {summaryPage_, statisticsPage_, valuesPage_})
        WatchKeysAndWheel(page->PaintBox());
    WatchKeysAndWheel(graph);
    WatchKeysAndWheel(pages_->tabBar());
}

void TKV6MDIChildDataForm::BuildHeaderPanels()
{
    limitControls_ = new TKV6DisplayLimitControls(*this);
    infoButtons_ = new TKV6InfoButtons(*this);
}

void TKV6MDIChildDataForm::WatchKeysAndWheel(QWidget* widget)
{
    widget->installEventFilter(this);
}

std::uint8_t TKV6MDIChildDataForm::GetChildDisplayedParameter() const
{
    return ChildDisplayedParameter(dataSet_.LoggingMode, parameterSelection_);
}

int TKV6MDIChildDataForm::GetChildActiveTab() const
{
    const auto it = std::find(tabPages_.begin(), tabPages_.end(), pages_->currentWidget());
    return it == tabPages_.end() ? ChildTab::Summary : static_cast<int>(it - tabPages_.begin());
}

void TKV6MDIChildDataForm::SetChildActiveTab(int tab)
{
    const int selected = (tab >= ChildTab::Summary && tab <= ChildTab::Statistics) ? tab : ChildTab::Values;
    pages_->setCurrentWidget(tabPages_.at(static_cast<std::size_t>(selected)));
    setCursor(selected == ChildTab::Graph ? Qt::CrossCursor : Qt::IBeamCursor);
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

void TKV6MDIChildDataForm::SetChildStartSample(std::int32_t n)
{
    NormaliseChildMarkers();
    // A marker outside the record would have the statistics read samples that are not there.
    n = std::clamp(n, std::min(1, dataSet_.SamplesLogged), dataSet_.SamplesLogged);
    if (n < dataSet_.EndSample) {
        dataSet_.StartSample = n;
    } else {
        dataSet_.StartSample = dataSet_.EndSample;
        dataSet_.EndSample = n;
    }
    CalculateAllStatistics(*this);
    RefreshChildViews();
}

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
    dataSet_.StartSample = start;
    dataSet_.EndSample = end;
    NormaliseChildMarkers();
    CalculateAllStatistics(*this);
    RefreshChildViews();
}

void TKV6MDIChildDataForm::SetChildCursorSample(std::int32_t n)
{
    dataSet_.CursorSample = dataSet_.SamplesLogged > 0 ? std::clamp(n, 1, dataSet_.SamplesLogged) : 0;
    RefreshChildViews();
}

void TKV6MDIChildDataForm::SetChildGraphPixelsPerDay(double pixels)
{
    dataSet_.GraphPixelsPerDay = std::clamp(pixels, kMinimumPixelsPerDay, kMaximumPixelsPerDay);
}

void TKV6MDIChildDataForm::SetChildGraphPixelsPerLoggedValue(double pixels)
{
    dataSet_.GraphPixelsPerLoggedValue = std::clamp(pixels, kMinimumPixelsPerValue, kMaximumPixelsPerValue);
}

void TKV6MDIChildDataForm::KeepGraphSizeInDataSet()
{
    dataSet_.GraphWidthPixels = graphImage_->width();
    dataSet_.GraphHeightPixels = graphImage_->height();
}

void TKV6MDIChildDataForm::ZoomChildGraphToRange(double topValue, double bottomValue, TDateTime endTime,
                                                 TDateTime startTime)
{
    KeepGraphSizeInDataSet();
    const int width = dataSet_.GraphWidthPixels;
    const int height = dataSet_.GraphHeightPixels;
    dataSet_.GraphPixelsPerDay =
        (width - 2 * kZoomBorder - 1) / std::max(std::abs(endTime - startTime), 1.0 / kGraphMinutesPerDay);
    dataSet_.GraphLDSDateTimeAtLeft = startTime - kZoomBorder / std::max(1.0, dataSet_.GraphPixelsPerDay);
    dataSet_.GraphPixelsPerLoggedValue =
        (height - 2 * kZoomBorder) / std::max(std::abs(topValue - bottomValue), kMinimumValueSpan);
    const double span = height / std::max(1.0, dataSet_.GraphPixelsPerLoggedValue);
    dataSet_.GraphLoggedValueAtTop = (topValue + bottomValue) / 2 + span / 2;
}

namespace {
int GraphPixel(double product)
{
    constexpr double kPixelLimit = 32768.0;
    // Not above the lower limit (NaN included) becomes the lower limit, never a wrapped value.
    if (!(product > -kPixelLimit))
        return static_cast<int>(-kPixelLimit);
    return static_cast<int>(std::lround(std::min(product, kPixelLimit)));
}
}  // namespace

int TKV6MDIChildDataForm::GetGraphXAtLDSDateTime(TDateTime time) const
{
    return GraphPixel((time - dataSet_.GraphLDSDateTimeAtLeft) * dataSet_.GraphPixelsPerDay);
}

int TKV6MDIChildDataForm::GetGraphYAtLoggedValue(double value) const
{
    return GraphPixel((dataSet_.GraphLoggedValueAtTop - value) * dataSet_.GraphPixelsPerLoggedValue);
}

double TKV6MDIChildDataForm::GetChildDisplayedMaximum() const
{
    const auto& c1 = dataSet_.Channel(1);
    switch (GetChildDisplayedParameter()) {
    case 1: return ChannelExtreme(c1, true);
    case 2: return ChannelExtreme(dataSet_.Channel(2), true);
    case 3: return dataSet_.Channel(2).Samples.empty() ? ChannelExtreme(c1, true)
                                                       : std::max(ChannelExtreme(c1, true),
                                                                  ChannelExtreme(dataSet_.Channel(2), true));
    case 4: return ChannelExtreme(dataSet_.Channel(3), true);
    case 5: return dataSet_.Channel(3).Samples.empty() ? ChannelExtreme(c1, true)
                                                       : std::max(ChannelExtreme(c1, true),
                                                                  ChannelExtreme(dataSet_.Channel(3), true));
    default: return 0;
    }
}

double TKV6MDIChildDataForm::GetChildDisplayedMinimum() const
{
    const auto& c1 = dataSet_.Channel(1);
    switch (GetChildDisplayedParameter()) {
    case 1: return ChannelExtreme(c1, false);
    case 2: return ChannelExtreme(dataSet_.Channel(2), false);
    case 3: return dataSet_.Channel(2).Samples.empty() ? ChannelExtreme(c1, false)
                                                       : std::min(ChannelExtreme(c1, false),
                                                                  ChannelExtreme(dataSet_.Channel(2), false));
    case 4: return ChannelExtreme(dataSet_.Channel(3), false);
    case 5: return dataSet_.Channel(3).Samples.empty() ? ChannelExtreme(c1, false)
                                                       : std::min(ChannelExtreme(c1, false),
                                                                  ChannelExtreme(dataSet_.Channel(3), false));
    default: return 0;
    }
}

void TKV6MDIChildDataForm::ZoomKV6MDIChildToAll()
{
    ZoomChildGraphToRange(GetChildDisplayedMaximum(), GetChildDisplayedMinimum(), dataSet_.LDSDateOfLastSample,
                          dataSet_.LDSDateOfFirstSample);
}

void TKV6MDIChildDataForm::RefreshChildViews()
{
    for (QWidget* page : tabPages_)
        page->update();
    for (TKV6TextTabPage* page : {summaryPage_, statisticsPage_, valuesPage_})
        page->PaintBox()->update();
    graphImage_->update();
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
    valuesColumns_ = std::max(columns, 1);
    valuesRows_ = rows;
}

void TKV6MDIChildDataForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    KeepGraphSizeInDataSet();
    if (dataSet_.SamplesLogged > 0)
        CalculateAllStatistics(*this);
}

bool TKV6MDIChildDataForm::ChildKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Plus && (modifiers & Qt::KeypadModifier)) {
        SetChildGraphParameterSelection(NextAllowedParameterSelection(dataSet_.LoggerType, parameterSelection_));
        return true;
    }
    switch (GetChildActiveTab()) {
    case ChildTab::Summary: return summaryPage_->PaintBox()->DoChildPaintBoxKeyDown(key);
    case ChildTab::Statistics: return statisticsPage_->PaintBox()->DoChildPaintBoxKeyDown(key);
    case ChildTab::Values: return DoValuesKeyDown(*this, key, (modifiers & Qt::ControlModifier) != 0);
    default: return false; // the graph's own keys
    }
}

void TKV6MDIChildDataForm::ChildMouseWheel(Qt::KeyboardModifiers modifiers, int delta)
{
    if (modifiers & Qt::ControlModifier) {
        if (GetChildActiveTab() == ChildTab::Values)
            DoValuesMouseWheel(*this, true, delta);
        return;
    }
    if (delta > 0)
        ChildKeyDown(Qt::Key_Up, modifiers);
    else if (delta < 0)
        ChildKeyDown(Qt::Key_Down, modifiers);
}

bool TKV6MDIChildDataForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (ChildKeyDown(key->key(), key->modifiers()))
            return true;
    } else if (event->type() == QEvent::Wheel && watched != graphImage_) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        ChildMouseWheel(wheel->modifiers(), wheel->angleDelta().y());
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void TKV6MDIChildDataForm::keyPressEvent(QKeyEvent* event)
{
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
