#include "datawindow/graph/KV6GraphTab.h"

#include "datawindow/graph/GraphPainters.h"
#include "datawindow/graph/GraphPictures.h"
#include "foundation/ExceptionRecorder.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include <exception>

namespace kvw {

namespace {

constexpr int kScrollbarThickness = 16;

QScrollBar* MakeGraphScrollbar(Qt::Orientation orientation, QWidget* parent)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setRange(0, kScrollMaximum);
    bar->setSingleStep(1);
    bar->setPageStep(2);
    bar->setFocusPolicy(Qt::NoFocus);  // keys belong to the graph
    return bar;
}

// Runs one painter; a failure is recorded under the painter's name and the repaint goes on.
template <typename Painter>
void RunPainter(const char* name, Painter&& painter)
{
    try {
        painter();
    } catch (const std::exception& e) {
        RecordException(QString::fromLatin1(name), QString::fromLocal8Bit(e.what()));
    }
}

std::chrono::nanoseconds Lap(QElapsedTimer& timer)
{
    return std::chrono::nanoseconds(timer.nsecsElapsed());
}

}  // namespace

TKV6GraphTab::TKV6GraphTab(IDataWindowView& window, QWidget* parent) : QWidget(parent), window_(window)
{
    image_ = new TKV6GraphImage(*this, this);
    xBar_ = MakeGraphScrollbar(Qt::Horizontal, this);
    yBar_ = MakeGraphScrollbar(Qt::Vertical, this);
    xBar_->setFixedHeight(kScrollbarThickness);
    yBar_->setFixedWidth(kScrollbarThickness);
    auto* corner = new QToolButton(this);
    corner->setFixedSize(kScrollbarThickness, kScrollbarThickness);
    corner->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(image_, 0, 0);
    layout->addWidget(yBar_, 0, 1);
    layout->addWidget(xBar_, 1, 0);
    layout->addWidget(corner, 1, 1);
    connect(xBar_, &QScrollBar::valueChanged, this, &TKV6GraphTab::DoGraphPaintboxXScrollbarChange);
    connect(yBar_, &QScrollBar::valueChanged, this, &TKV6GraphTab::DoGraphPaintboxYScrollbarChange);
}

TKV6GraphTab::~TKV6GraphTab() = default;

void TKV6GraphTab::SetHooks(TGraphWindowHooks hooks)
{
    hooks_ = std::move(hooks);
}

bool TKV6GraphTab::HasData() const
{
    const std::uint8_t source = window_.DataSet().DataSource;
    return source >= KV6DataSetSource::Logger && source <= KV6DataSetSource::WebLegacyFile;
}

TGraphView TKV6GraphTab::View() const
{
    return GraphViewOf(window_.DataSet());
}

void TKV6GraphTab::SetView(const TGraphView& view, bool adjustScrollbars)
{
    StoreGraphView(window_.DataSet(), view);
    if (adjustScrollbars) {
        AdjustGraphXScrollbarPosition();
        AdjustGraphYScrollbarPosition();
    }
}

const TTraceBlockIndex& TKV6GraphTab::BlockIndex(int channel)
{
    const auto i = static_cast<std::size_t>(channel - 1);
    const TDynamicArrayOfDouble& samples = window_.DataSet().Channel(channel).Samples;
    if (blockGenerations_.at(i) != generation_ || !blockIndexes_.at(i).Covers(samples)) {
        blockIndexes_.at(i) = TTraceBlockIndex(samples);
        blockGenerations_.at(i) = generation_;
    }
    return blockIndexes_.at(i);
}

void TKV6GraphTab::DrawNoData(const TGraphView& view)
{
    TGraphLayerStack& layers = image_->Layers();
    const TGraphSettings settings = CurrentGraphSettings();
    const TGraphPaintContext context{window_.DataSet(), view, window_.GetChildDisplayedParameter(), settings, grid_};
    RunPainter("DrawGraphLegendLayer", [&] { DrawGraphLegendLayer(layers.Fixed(GraphLayer::Legend), context); });
    RunPainter("DrawGraphNoDataText", [&] {
        DrawGraphNoDataText(layers.Fixed(GraphLayer::Legend), view.Width, view.Height);
    });
    for (int layer = GraphLayer::Legend + 1; layer < GraphLayer::Count; ++layer)
        layers.Fixed(layer).Prepare(0, 0);
}

void TKV6GraphTab::DrawChart(TGraphPaintContext& c)
{
    TGraphLayerStack& layers = image_->Layers();
    QElapsedTimer timer;
    timer.start();
    RunPainter("DrawGraphLegendLayer", [&] { DrawGraphLegendLayer(layers.Fixed(GraphLayer::Legend), c); });
    ChooseGraphTimeGrid(c);
    RunPainter("DrawGraphTimeGridLayer", [&] { DrawGraphTimeGridLayer(layers.Fixed(GraphLayer::TimeGrid), c); });
    ChooseGraphValueGrid(c);
    RunPainter("DrawGraphValueGridLayer", [&] { DrawGraphValueGridLayer(layers.Fixed(GraphLayer::ValueGrid), c); });
    timings_.Grid = Lap(timer);
    timer.restart();
    RunPainter("DrawGraphTimeLabelLayer", [&] { DrawGraphTimeLabelLayer(layers.Fixed(GraphLayer::TimeLabels), c); });
    RunPainter("DrawGraphValueLabelLayer",
               [&] { DrawGraphValueLabelLayer(layers.Fixed(GraphLayer::ValueLabels), c); });
    timings_.Labels = Lap(timer);
    timer.restart();
    for (int channel = 1; channel <= 3; ++channel)
        RunPainter("DrawGraphTraceLayer", [&] {
            DrawGraphTraceLayer(layers.Fixed(GraphLayer::Trace1 + channel - 1), c, channel, BlockIndex(channel));
        });
    timings_.Traces = Lap(timer);
    timer.restart();
    RunPainter("DrawGraphMarkerLayer", [&] { DrawGraphMarkerLayer(layers.Fixed(GraphLayer::Markers), c); });
    RunPainter("DrawGraphLimitLayer", [&] { DrawGraphLimitLayer(layers.Fixed(GraphLayer::Limits), c); });
    RunPainter("DrawGraphRangeShadingLayer",
               [&] { DrawGraphRangeShadingLayer(layers.Fixed(GraphLayer::Shading), c); });
    for (int layer = GraphLayer::MeanAndMKT; layer <= GraphLayer::Spare; ++layer)
        layers.Fixed(layer).Prepare(0, 0);
    timings_.Overlays = Lap(timer);
}

void TKV6GraphTab::DrawCursorLayer()
{
    TKV6LoggerDataSet& d = window_.DataSet();
    RunPainter("DrawGraphCursorLayer", [&] {
        DrawGraphCursorLayer(image_->Layers().Fixed(GraphLayer::Cursor), d, View());
    });
    cursorKey_ = TPointKey{View(), generation_, d.CursorSample, window_.GetChildDisplayedParameter()};
}

void TKV6GraphTab::DrawPointerTargets()
{
    const TGraphSettings settings = CurrentGraphSettings();
    const TGraphPaintContext context{window_.DataSet(), View(), window_.GetChildDisplayedParameter(), settings, grid_};
    TGraphLayerStack& layers = image_->Layers();
    RunPainter("DrawGraphPointerTargets", [&] {
        DrawGraphPointerTarget(layers.Fixed(GraphLayer::PointerTarget1), context, 1, pointerSample_);
        DrawGraphPointerTarget(layers.Fixed(GraphLayer::PointerTarget2), context, 2, pointerSample_);
    });
    targetKey_ = TPointKey{View(), generation_, pointerSample_, context.DisplayedParameter};
}

void TKV6GraphTab::PaintChildGraph()
{
    QElapsedTimer total;
    total.start();
    timings_ = {};
    try {
        TKV6LoggerDataSet& d = window_.DataSet();
        const TGraphView view = View();
        const int parameter = window_.GetChildDisplayedParameter();
        const TGraphSettings settings = CurrentGraphSettings();
        const bool data = HasData();
        const TChartKey key{view, generation_, settings, data ? parameter : 0, d.StartSample, d.EndSample};
        if (!chartKey_ || !(*chartKey_ == key)) {
            if (data) {
                TGraphPaintContext context{d, view, parameter, settings, grid_};
                DrawChart(context);
                grid_ = context.Grid;
            } else {
                DrawNoData(view);
            }
            chartKey_ = key;
            image_->InvalidateComposite();
        }
        if (data) {
            if (!zoomKey_ || *zoomKey_ != zoomRectangle_) {
                DrawGraphZoomRectangleLayer(image_->Layers().Fixed(GraphLayer::ZoomRectangle), zoomRectangle_);
                zoomKey_ = zoomRectangle_;
            }
            const TPointKey cursor{view, generation_, d.CursorSample, parameter};
            if (!cursorKey_ || !(*cursorKey_ == cursor))
                DrawCursorLayer();
            const TPointKey target{view, generation_, pointerSample_, parameter};
            if (!targetKey_ || !(*targetKey_ == target))
                DrawPointerTargets();
        } else {
            zoomKey_.reset();
            cursorKey_.reset();
            targetKey_.reset();
        }
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("PaintChildGraph"), QString::fromLocal8Bit(e.what()));
    }
    timings_.Total = Lap(total);
    image_->update();
}

void TKV6GraphTab::RefreshGraph()
{
    ++generation_;
    AdjustGraphXScrollbarPosition();
    AdjustGraphYScrollbarPosition();
    PaintChildGraph();
}

QSize TKV6GraphTab::ImageSize() const
{
    // A tab page that is not shown keeps its old size; the page area it will fill is its parent's.
    if (!isVisible() && parentWidget())
        return parentWidget()->size() - QSize(kScrollbarThickness, kScrollbarThickness);
    return image_->size();
}

void TKV6GraphTab::SyncGraphSize()
{
    TKV6LoggerDataSet& d = window_.DataSet();
    const QSize size = ImageSize();
    d.GraphWidthPixels = size.width();
    d.GraphHeightPixels = size.height();
}

void TKV6GraphTab::KeepGraphSize()
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    if (QSize(d.GraphWidthPixels, d.GraphHeightPixels) == ImageSize())
        return;
    SyncGraphSize();
    AdjustGraphXScrollbarPosition();
    AdjustGraphYScrollbarPosition();
    if (d.SamplesLogged > 0)
        CalculateAllStatistics(window_);
    PaintChildGraph();
}

void TKV6GraphTab::GraphImageResized()
{
    KeepGraphSize();
}

TScrollRange TKV6GraphTab::XRange() const
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    return XScrollRange(View(), d.LDSDateOfFirstSample, d.LDSDateOfLastSample);
}

TScrollRange TKV6GraphTab::YRange() const
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    const int parameter = window_.GetChildDisplayedParameter();
    const bool fahrenheit = CurrentGraphSettings().Fahrenheit;
    return YScrollRange(View(), GetChildDisplayedMaximum(d, parameter, fahrenheit),
                        GetChildDisplayedMinimum(d, parameter, fahrenheit));
}

void TKV6GraphTab::SetScrollbarQuietly(QScrollBar& bar, int& remembered, const std::function<int()>& position,
                                       const QString& routine)
{
    const QSignalBlocker blocker(&bar);
    try {
        remembered = position();
        bar.setValue(remembered);
    } catch (const std::exception& e) {
        bar.setValue(bar.minimum());
        RecordException(routine, QString::fromLocal8Bit(e.what()));
    }
}

void TKV6GraphTab::AdjustGraphXScrollbarPosition()
{
    SetScrollbarQuietly(*xBar_, rememberedX_, [this] { return XScrollPosition(View(), XRange()); },
                        QStringLiteral("AdjustGraphXScrollbarPosition"));
}

void TKV6GraphTab::AdjustGraphYScrollbarPosition()
{
    SetScrollbarQuietly(*yBar_, rememberedY_, [this] { return YScrollPosition(View(), YRange()); },
                        QStringLiteral("AdjustGraphYScrollbarPosition"));
}

void TKV6GraphTab::ScrollbarChanged(QScrollBar& bar, int& remembered, int position, const TScrollApply& apply,
                                    const QString& routine)
{
    SetScrollbarQuietly(bar, remembered, [&] {
        const TScrollResult result = apply(ClassifyScrollChange(position, remembered, bar.isSliderDown()));
        SetView(result.View, false);
        return result.Position;
    }, routine);
    PaintChildGraph();
}

void TKV6GraphTab::DoGraphPaintboxXScrollbarChange(int position)
{
    ScrollbarChanged(*xBar_, rememberedX_, position,
                     [&](TScrollMove move) { return ApplyXScrollChange(View(), XRange(), move, position); },
                     QStringLiteral("DoGraphPaintboxXScrollbarChange"));
}

void TKV6GraphTab::DoGraphPaintboxYScrollbarChange(int position)
{
    ScrollbarChanged(*yBar_, rememberedY_, position,
                     [&](TScrollMove move) { return ApplyYScrollChange(View(), YRange(), move, position); },
                     QStringLiteral("DoGraphPaintboxYScrollbarChange"));
}

void TKV6GraphTab::SetChildCursorSample(std::int32_t sample)
{
    window_.DataSet().CursorSample = sample;
    DrawCursorLayer();
    if (hooks_.CursorChanged)
        hooks_.CursorChanged();
    image_->update();
}

bool TKV6GraphTab::EnsureChildCursorVisible()
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    TGraphView view = View();
    const TDateTime time = d.SampleTime(d.CursorSample);
    if (d.CursorSample < d.GraphFirstVisibleSample())
        view.LeftTime = time;
    else if (d.CursorSample > d.SampleIndexAtTimeForEnd(d.GraphRightEdgeTime()))
        view.LeftTime = time - view.TimeSpan();
    else
        return false;
    SetView(view, true);
    PaintChildGraph();
    return true;
}

void TKV6GraphTab::SetPointerShape(int shape)
{
    if (shape == pointerShape_)
        return;
    pointerShape_ = shape;
    image_->setCursor(GraphPointerCursor(shape));
}

}  // namespace kvw
