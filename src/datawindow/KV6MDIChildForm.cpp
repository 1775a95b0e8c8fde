#include "datawindow/KV6MDIChildForm.h"

#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6MDIChildSelection.h"
#include "datawindow/KV6StatisticsView.h"
#include "datawindow/KV6SummaryView.h"
#include "datawindow/KV6TextPageView.h"
#include "datawindow/KV6ValuesView.h"
#include "loggermodel/GeneralStatisticsPasses.h"

#include <QFontMetrics>
#include <QKeyEvent>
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
    // The layered graph comes later; until then the tab holds a plain cream surface.
    auto* graph = new QLabel;
    graph->setAutoFillBackground(true);
    QPalette palette = graph->palette();
    palette.setColor(QPalette::Window, kCream);
    graph->setPalette(palette);
    graph->setAlignment(Qt::AlignCenter);
    graphImage_ = graph;
    tabPages_[ChildTab::Graph] = graph;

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
}

void TKV6MDIChildDataForm::ValuesSetFirstSample(std::int32_t n)
{
    valuesFirstSample_ = ValuesClampFirstSample(n, dataSet_.SamplesLogged);
    tabPages_[ChildTab::Values]->update();
}

void TKV6MDIChildDataForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    KeepGraphSizeInDataSet();
    if (dataSet_.SamplesLogged > 0)
        CalculateAllStatistics(*this);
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
