#include "datawindow/KV6MDIChildForm.h"

#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6MDIChildSelection.h"
#include "datawindow/KV6StatisticsView.h"
#include "datawindow/KV6SummaryView.h"
#include "datawindow/KV6TextPageView.h"
#include "datawindow/KV6ValuesView.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/Kwformat.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {


// The visual order of the tabs differs from the window's numbering.
constexpr std::array<const char*, 4> kTabTitles = {"Summary", "Graph", "Statistics", "Values"};
constexpr std::array<int, 4> kVisualOrder = {ChildTab::Summary, ChildTab::Graph, ChildTab::Values,
                                             ChildTab::Statistics};

// The caution notes about unreliable shown channels lead the text tabs once samples were read.
TTextPage WithFaultNotes(TTextPage page, const TKV6LoggerDataSet& d, std::uint8_t displayedParameter)
{
    if (d.DataSource == KV6DataSetSource::None || d.DataSource == KV6DataSetSource::Kernel)
        return page;
    TTextPage notes;
    for (const QString& note : ChannelFaultNotes(d, displayedParameter)) {
        AddTextLine(notes, QStringLiteral("CAUTION\r") + note, QColor(192, 0, 0));
        AddBlankLine(notes);
    }
    page.insert(page.begin(), notes.begin(), notes.end());
    return page;
}

}  // namespace

TKV6MDIChildDataForm::TKV6MDIChildDataForm(QWidget* parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(860, 160);
    resize(983, 609);
    BuildTabs();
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

    tabPages_[ChildTab::Summary] = new TKV6TextPageView(
        [this](const QWidget&) {
            return WithFaultNotes(BuildSummaryPage(dataSet_, TSummaryOptions{}), dataSet_, GetChildDisplayedParameter());
        });
    tabPages_[ChildTab::Statistics] = new TKV6TextPageView([this](const QWidget&) {
        return WithFaultNotes(BuildStatisticsPage(dataSet_, GetChildDisplayedParameter(), true), dataSet_,
                              GetChildDisplayedParameter());
    });
    tabPages_[ChildTab::Values] = new TKV6TextPageView([this](const QWidget& surface) {
        const QFontMetrics metrics(surface.font());
        const int column = metrics.horizontalAdvance(QStringLiteral(" (-000.00 C, -000.00 C) "));
        const TValuesLayout layout = ValuesColumnLayout(surface.width() - 4, column, true, 4);
        const int rows = std::max((surface.height() - 4) / std::max(metrics.height(), 1), 1);
        valuesColumns_ = layout.Columns;
        valuesRows_ = rows;
        return WithFaultNotes(
            BuildValuesPage(dataSet_, GetChildDisplayedParameter(), valuesFirstSample_, layout, rows),
            dataSet_, GetChildDisplayedParameter());
    });
    graph_ = new TKV6GraphTab(*this);
    TGraphWindowHooks hooks;
    hooks.RequireGraphTabOK = [this] { return RequireChildGraphTabOK(*this); };
    hooks.CommentsChanged = [this] { RefreshChildViews(); };
    graph_->SetHooks(std::move(hooks));
    tabPages_[ChildTab::Graph] = graph_;

    for (int tab : kVisualOrder)
        pages_->addTab(tabPages_.at(static_cast<std::size_t>(tab)),
                       QString::fromLatin1(kTabTitles.at(static_cast<std::size_t>(tab))));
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
    if (tab >= ChildTab::Summary && tab <= ChildTab::Values)
        pages_->setCurrentWidget(tabPages_.at(static_cast<std::size_t>(tab)));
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
    RefreshChildViews();
}

void TKV6MDIChildDataForm::SetChildStartSample(std::int32_t n)
{
    NormaliseChildMarkers();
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
    graph_->SyncGraphSize();
    StoreGraphView(dataSet_, ZoomToRange(GraphViewOf(dataSet_), topValue, bottomValue, endTime, startTime));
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
}

void TKV6MDIChildDataForm::RefreshChildViews()
{
    for (QWidget* page : tabPages_)
        page->update();
    graph_->RefreshGraph();
}

void TKV6MDIChildDataForm::ValuesSetFirstSample(std::int32_t n)
{
    valuesFirstSample_ = ValuesClampFirstSample(n, dataSet_.SamplesLogged);
    tabPages_[ChildTab::Values]->update();
}

void TKV6MDIChildDataForm::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    graph_->KeepGraphSize();
}

void TKV6MDIChildDataForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier)) {
        SetChildGraphParameterSelection(NextAllowedParameterSelection(dataSet_.LoggerType, parameterSelection_));
        event->accept();
        return;
    }
    if (GetChildActiveTab() == ChildTab::Values) {
        static const std::array<std::pair<int, TValuesKey>, 4> keys = {{{Qt::Key_PageUp, TValuesKey::PageUp},
                                                                         {Qt::Key_PageDown, TValuesKey::PageDown},
                                                                         {Qt::Key_Up, TValuesKey::Up},
                                                                         {Qt::Key_Down, TValuesKey::Down}}};
        for (const auto& [key, valuesKey] : keys)
            if (event->key() == key) {
                const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
                ValuesSetFirstSample(ValuesFirstSampleAfterKey(valuesFirstSample_, valuesKey, ctrl, valuesColumns_,
                                                               valuesRows_, dataSet_.SamplesLogged));
                event->accept();
                return;
            }
    }
    QWidget::keyPressEvent(event);
}

}  // namespace kvw
