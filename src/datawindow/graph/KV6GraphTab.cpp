/*
 * Paints the window's dataset as a stack of layers, redrawing just those whose inputs have
 * changed, and keeps the two scrollbars in step with the view. The view is not held here: View
 * reads it from the dataset and SetView stores it back, after which the caller paints.
 * PaintChildGraph compares keys built from the view, the settings, the displayed parameter and a
 * generation number with the keys of the last drawing; RefreshGraph raises that number when the
 * data has changed. A paint asked for while the tab is hidden or paints are held only sets a flag,
 * which RefreshPendingGraph acts on later.
 */
#include "datawindow/graph/KV6GraphTab.h"

#include "datawindow/graph/GraphPainters.h"
#include "datawindow/graph/GraphPictures.h"
#include "datawindow/graph/KV6GraphCursorPanel.h"
#include "foundation/ExceptionRecorder.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6ChannelsOfMode.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/MissingSample.h"
#include "loggermodel/RIStatistics.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace kvw {

namespace {

// ImageSize subtracts this thickness and the header's height to work out the surface of a hidden
// tab, so both must agree with what the constructor lays out.
constexpr int kScrollbarThickness = 16;
constexpr int kHeaderHeight = 29;

// Both bars run over the same fixed range whatever the data spans; positions are worked out from
// the view and the data's range when a bar is adjusted.
QScrollBar* MakeGraphScrollbar(Qt::Orientation orientation, QWidget* parent)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setRange(0, kScrollMaximum);
    bar->setSingleStep(1);
    bar->setPageStep(2);
    bar->setFocusPolicy(Qt::NoFocus);  // keys belong to the graph
    return bar;
}

// Reads the timer without restarting it, so a caller timing several stages has to restart it
// between them.
std::chrono::nanoseconds Lap(QElapsedTimer& timer)
{
    return std::chrono::nanoseconds(timer.nsecsElapsed());
}

}  // namespace

TKV6GraphTab::TKV6GraphTab(IDataWindowView& window, QWidget* parent) : QWidget(parent), window_(window)
{
    image_ = new TKV6GraphImage(*this, this);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("GraphHeaderPanel"));
    header->setFixedHeight(kHeaderHeight);
    header_ = new QHBoxLayout(header);
    header_->setContentsMargins(0, 0, 0, 0);
    cursorPanel_ = new TKV6GraphCursorPanel(header);
    header_->addWidget(cursorPanel_);
    header_->addStretch();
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
    layout->addWidget(header, 0, 0, 1, 2);
    layout->addWidget(image_, 1, 0);
    layout->addWidget(yBar_, 1, 1);
    layout->addWidget(xBar_, 2, 0);
    layout->addWidget(corner, 2, 1);
    // Only changes made on the bars themselves arrive through these connections. Positions set by
    // the code go through SetScrollbarQuietly, which blocks the signal.
    connect(xBar_, &QScrollBar::valueChanged, this, &TKV6GraphTab::DoGraphPaintboxXScrollbarChange);
    connect(yBar_, &QScrollBar::valueChanged, this, &TKV6GraphTab::DoGraphPaintboxYScrollbarChange);
}

TKV6GraphTab::~TKV6GraphTab() = default;

// Replaces the whole set of hooks. Any of them may be empty: each is tested before it is called,
// and some have a fallback of their own.
void TKV6GraphTab::SetHooks(TGraphWindowHooks hooks)
{
    hooks_ = std::move(hooks);
}

// Tests a range of source codes, so it relies on their numeric order: a source numbered outside
// Logger to WebLegacyFile counts as no data.
bool TKV6GraphTab::HasData() const
{
    const std::uint8_t source = window_.DataSet().DataSource;
    return source >= KV6DataSetSource::Logger && source <= KV6DataSetSource::WebLegacyFile;
}

TGraphView TKV6GraphTab::View() const
{
    return GraphViewOf(window_.DataSet());
}

// Stores the view without painting, so that several changes can share one paint. Pass false when
// the caller places the scrollbar itself, as the scrollbar handlers do.
void TKV6GraphTab::SetView(const TGraphView& view, bool adjustScrollbars)
{
    StoreGraphView(window_.DataSet(), view);
    if (adjustScrollbars) {
        AdjustGraphXScrollbarPosition();
        AdjustGraphYScrollbarPosition();
    }
}

// Channels count from 1 and the arrays from 0; a channel outside the arrays makes at() throw. The
// index depends on the samples alone, so panning and zooming reuse it, and it is rebuilt when the
// generation has moved on or it no longer covers the samples.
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
    RunGraphPainter("DrawGraphLegendLayer", [&] { DrawGraphLegendLayer(layers.Fixed(GraphLayer::Legend), context); });
    // Goes on the same layer as the legend, so it has to be drawn after it.
    RunGraphPainter("DrawGraphNoDataText", [&] {
        DrawGraphNoDataText(layers.Fixed(GraphLayer::Legend), view.Width, view.Height);
    });
    // The layers above the legend are prepared at zero size so that nothing of an earlier chart
    // stays on view.
    for (int layer = GraphLayer::Legend + 1; layer < GraphLayer::Count; ++layer)
        layers.Fixed(layer).Prepare(0, 0);
}

// Blanks the fields a part does not depend on, so that a change in them leaves its key equal. When
// only LeftTime changes, the legend and value axis keys stay the same, while those of the time
// axis and the data differ. The sample range counts for the data part alone, and the legend keeps
// nothing of the view but its size.
TKV6GraphTab::TChartKey TKV6GraphTab::PartOf(TChartKey key, TChartPart part)
{
    if (part != DataPart)
        key.StartSample = key.EndSample = 0;
    switch (part) {
    case LegendPart: key.View = {0, 0, 0, 0, key.View.Width, key.View.Height}; break;
    case TimeAxisPart:
        key.View.TopValue = key.View.PixelsPerValue = 0;
        key.DisplayedParameter = 0;
        break;
    case ValueAxisPart: key.View.LeftTime = key.View.PixelsPerDay = 0; break;
    default: break;
    }
    return key;
}

// More than a question: when the answer is true the new key is stored at once, and a second call
// with the same key returns false. Ask once per drawing, and draw the part whenever it returns
// true.
bool TKV6GraphTab::Stale(const TChartKey& key, TChartPart part)
{
    std::optional<TChartKey>& kept = chartKeys_.at(static_cast<std::size_t>(part));
    const TChartKey wanted = PartOf(key, part);
    if (kept && *kept == wanted)
        return false;
    kept = wanted;
    return true;
}

// Redraws the stale parts into their layers. The grid steps are chosen into the context before the
// grid, label and data layers are drawn from it; an axis that is not stale keeps the steps the
// context came with.
void TKV6GraphTab::DrawChart(TGraphPaintContext& c, const TChartKey& key)
{
    TGraphLayerStack& layers = image_->Layers();
    QElapsedTimer timer;
    timer.start();
    bool drawn = false;
    if (Stale(key, LegendPart)) {
        RunGraphPainter("DrawGraphLegendLayer", [&] { DrawGraphLegendLayer(layers.Fixed(GraphLayer::Legend), c); });
        drawn = true;
    }
    // Kept in a variable because the answer is needed again for the labels, and Stale would say
    // false the second time.
    const bool timeAxis = Stale(key, TimeAxisPart);
    if (timeAxis) {
        ChooseGraphTimeGrid(c);
        RunGraphPainter("DrawGraphTimeGridLayer", [&] { DrawGraphTimeGridLayer(layers.Fixed(GraphLayer::TimeGrid), c); });
    }
    const bool valueAxis = Stale(key, ValueAxisPart);
    if (valueAxis) {
        ChooseGraphValueGrid(c);
        RunGraphPainter("DrawGraphValueGridLayer",
                   [&] { DrawGraphValueGridLayer(layers.Fixed(GraphLayer::ValueGrid), c); });
    }
    timings_.Grid = Lap(timer);
    timer.restart();
    if (timeAxis)
        RunGraphPainter("DrawGraphTimeLabelLayer",
                   [&] { DrawGraphTimeLabelLayer(layers.Fixed(GraphLayer::TimeLabels), c); });
    if (valueAxis)
        RunGraphPainter("DrawGraphValueLabelLayer",
                   [&] { DrawGraphValueLabelLayer(layers.Fixed(GraphLayer::ValueLabels), c); });
    timings_.Labels = Lap(timer);
    if (Stale(key, DataPart)) {
        DrawDataLayers(c);
        drawn = true;
    }
    // The composed image is kept when no part was redrawn, which spares composing it again when,
    // for example, only the cursor or the pointer has moved.
    if (drawn || timeAxis || valueAxis)
        image_->InvalidateComposite();
}

// Draws what depends on the samples and the selected range, in one go under the data part's key,
// so a new range also redraws the traces.
void TKV6GraphTab::DrawDataLayers(TGraphPaintContext& c)
{
    TGraphLayerStack& layers = image_->Layers();
    QElapsedTimer timer;
    timer.start();
    for (int channel = 1; channel <= 3; ++channel) {
        TGraphLayer& layer = layers.Fixed(GraphLayer::Trace1 + channel - 1);
        // A channel that is not selected still has its layer prepared at full size, so that its
        // earlier trace does not remain.
        if (SelectionShowsChannel(static_cast<std::uint8_t>(c.DisplayedParameter), channel))
            RunGraphPainter("DrawGraphTraceLayer", [&] { DrawGraphTraceLayer(layer, c, channel, BlockIndex(channel)); });
        else
            layer.Prepare(c.View.Width, c.View.Height);
    }
    timings_.Traces = Lap(timer);
    timer.restart();
    RunGraphPainter("DrawGraphMarkerLayer", [&] { DrawGraphMarkerLayer(layers.Fixed(GraphLayer::Markers), c); });
    RunGraphPainter("DrawGraphLimitLayer", [&] { DrawGraphLimitLayer(layers.Fixed(GraphLayer::Limits), c); });
    RunGraphPainter("DrawGraphRangeShadingLayer",
               [&] { DrawGraphRangeShadingLayers(layers.Fixed(GraphLayer::Shading), layers.Fixed(GraphLayer::ShadingEnd), c); });
    timings_.Overlays = Lap(timer);
    timer.restart();
    DrawAnnotationLayers(c);
    timings_.Annotations = Lap(timer);
}

void TKV6GraphTab::DrawAnnotationLayers(TGraphPaintContext& c)
{
    TGraphLayerStack& layers = image_->Layers();
    RunGraphPainter("DrawGraphMeanAndMKTLayer", [&] { DrawGraphMeanAndMKTLayer(layers.Fixed(GraphLayer::MeanAndMKT), c); });
    RunGraphPainter("DrawGraphRILayer", [&] {
        if (c.Settings.ShowRI)
            SetRIChartScale(window_);
        DrawGraphRILayer(layers.Fixed(GraphLayer::RefrigerationIndex), c);
    });
    RunGraphPainter("DrawGraphRateOfCoolingLayer",
                    [&] { DrawGraphRateOfCoolingLayer(layers.Fixed(GraphLayer::RateOfCooling), c); });
    RunGraphPainter("DrawGraphRiseAlertLayer", [&] { DrawGraphRiseAlertLayer(layers.Fixed(GraphLayer::RiseAlert), c); });
    RunGraphPainter("DrawProductIntegrityData",
                    [&] { DrawProductIntegrityLayer(layers.Fixed(GraphLayer::ProductIntegrity), c); });
    layers.Fixed(GraphLayer::Spare).Prepare(0, 0);
}

// Draws the cursor and notes what it was drawn for, so that the next PaintChildGraph does not
// repeat it. This lets SetChildCursorSample move the cursor without a full paint.
void TKV6GraphTab::DrawCursorLayer()
{
    TKV6LoggerDataSet& d = window_.DataSet();
    RunGraphPainter("DrawGraphCursorLayer", [&] {
        DrawGraphCursorLayer(image_->Layers().Fixed(GraphLayer::Cursor), d, View());
    });
    cursorKey_ = TPointKey{View(), generation_, d.CursorSample, window_.GetChildDisplayedParameter()};
}

void TKV6GraphTab::DrawPointerTargets()
{
    const TGraphSettings settings = CurrentGraphSettings();
    const TGraphPaintContext context{window_.DataSet(), View(), window_.GetChildDisplayedParameter(), settings, grid_};
    TGraphLayerStack& layers = image_->Layers();
    RunGraphPainter("DrawGraphPointerTargets", [&] {
        DrawGraphPointerTarget(layers.Fixed(GraphLayer::PointerTarget1), context, 1, pointerSample_);
        DrawGraphPointerTarget(layers.Fixed(GraphLayer::PointerTarget2), context, 2, pointerSample_);
    });
    // Uses the same kind of key as the cursor, with the pointer's sample in place of the cursor's;
    // -1 stands for a pointer that has left the graph.
    targetKey_ = TPointKey{View(), generation_, pointerSample_, context.DisplayedParameter};
}

// Brings the stale layers up to date and then asks the surface to repaint. It is cheap to call
// after any change, since each layer group is compared with the key of its last drawing. An
// exception is recorded here and goes no further, and the surface is still updated.
void TKV6GraphTab::PaintChildGraph()
{
    // A window being loaded changes its view several times and takes its size only when shown.
    if (!isVisible() || paintsHeld_ > 0) {
        refreshPending_ = true;
        return;
    }
    QElapsedTimer total;
    total.start();
    timings_ = {};
    try {
        TKV6LoggerDataSet& d = window_.DataSet();
        const TGraphView view = View();
        if (view.Width <= 0 || view.Height <= 0) {
            image_->update();  // nothing to draw on until the surface has a size
            return;
        }
        const int parameter = window_.GetChildDisplayedParameter();
        const TGraphSettings settings = CurrentGraphSettings();
        const bool data = HasData();
        // Without data the parameter is entered as 0, so that choosing another one does not redraw
        // the picture shown for no data.
        const TChartKey key{view, generation_, settings, data ? parameter : 0, d.StartSample, d.EndSample, data};
        SyncCommentLayers();  // comments that came or went with the data get or lose their layers
        if (data) {
            TGraphPaintContext context{d, view, parameter, settings, grid_};
            // Must be worked out before DrawChart, whose call to Stale replaces the stored key
            // with the wanted one. PartOf and the comparison are used here because they leave the
            // key alone.
            const bool dataStale = !chartKeys_.at(DataPart) || !(*chartKeys_.at(DataPart) == PartOf(key, DataPart));
            DrawChart(context, key);
            // The steps are kept for the next paint, which may choose only one axis anew, and for
            // the keyboard, whose arrow keys move by them.
            grid_ = context.Grid;
            if (dataStale || commentsStale_)
                DrawGraphCommentLayers();
        } else if (Stale(key, LegendPart)) {
            DrawNoData(view);
            // The legend's key alone covers the picture without data. Forgetting the others makes
            // every part be drawn again once data arrives, even at the same view.
            for (std::size_t part = TimeAxisPart; part < ChartPartCount; ++part)
                chartKeys_.at(part).reset();
            image_->InvalidateComposite();
        }
        if (data) {
            // An optional around an optional: an empty key means the layer's state is not known,
            // while a key holding no rectangle means the layer was last drawn without one.
            if (!zoomKey_ || *zoomKey_ != zoomRectangle_) {
                DrawGraphZoomRectangleLayer(image_->Layers().Fixed(GraphLayer::ZoomRectangle), zoomRectangle_);
                zoomKey_ = zoomRectangle_;
            }
            // The generation is part of the key because new data can alter the picture at an
            // unchanged sample number.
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

// For changes in the data itself. The new generation makes each chart part, the cursor, the
// pointer targets and the block indexes stale at once; a change of view alone needs no more than
// PaintChildGraph.
void TKV6GraphTab::RefreshGraph()
{
    ++generation_;
    AdjustGraphXScrollbarPosition();
    AdjustGraphYScrollbarPosition();
    PaintChildGraph();
    UpdateGraphCursorPanels();
}

// Catches up on what was put off while the tab was hidden or paints were held. The panels wait
// only for the hold to end, whereas the graph must also be visible. Each flag is cleared before
// its work, because PaintChildGraph sets its own again if paints are still held.
void TKV6GraphTab::RefreshPendingGraph()
{
    if (panelsPending_ && paintsHeld_ == 0) {
        panelsPending_ = false;
        UpdateGraphCursorPanels();
    }
    if (refreshPending_ && isVisible()) {
        refreshPending_ = false;
        PaintChildGraph();
    }
}

void TKV6GraphTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A graph drawn while the tab was hidden took its size from the page around it; shown at a
    // size it had before, no resize comes to correct it.
    KeepGraphSize();
    RefreshPendingGraph();
}

// For a hidden tab in a page area of 800 by 600 the result is 800 - 16 = 784 by 600 - 16 - 29 =
// 555. An area smaller than the bars and the header gives 0, not a negative size.
QSize TKV6GraphTab::ImageSize() const
{
    // A tab page that is not shown keeps its old size; the page area it will fill is its parent's.
    if (!isVisible() && parentWidget())
        return (parentWidget()->size() - QSize(kScrollbarThickness, kScrollbarThickness + kHeaderHeight))
            .expandedTo(QSize(0, 0));
    return image_->size();
}

// Only writes the size to the dataset; what has to follow from a new size is done in
// KeepGraphSize.
void TKV6GraphTab::SyncGraphSize()
{
    TKV6LoggerDataSet& d = window_.DataSet();
    const QSize size = ImageSize();
    d.GraphWidthPixels = size.width();
    d.GraphHeightPixels = size.height();
}

// Can be called at any time, as it returns at once when the dataset already has the surface's
// size. Otherwise it stores the size before the scrollbars, the range statistics and the paint,
// which all work from the view at that size.
void TKV6GraphTab::KeepGraphSize()
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    if (QSize(d.GraphWidthPixels, d.GraphHeightPixels) == ImageSize())
        return;
    // Called while the dataset still holds the old size.
    if (hooks_.SizeChanged)
        hooks_.SizeChanged();
    SyncGraphSize();
    AdjustGraphXScrollbarPosition();
    AdjustGraphYScrollbarPosition();
    // Of all the statistics only the graph range's follow the visible samples; the samples,
    // markers and limits the others read have not changed.
    if (d.SamplesLogged > 0)
        CalculateGeneralStatisticsGraphRange(window_);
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

// The limits are taken for the displayed parameter in the unit on show, so they change with either
// of them and are worked out anew on each call.
TScrollRange TKV6GraphTab::YRange() const
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    const int parameter = window_.GetChildDisplayedParameter();
    const bool fahrenheit = CurrentGraphSettings().Fahrenheit;
    return YScrollRange(View(), GetChildDisplayedMaximum(d, parameter, fahrenheit),
                        GetChildDisplayedMinimum(d, parameter, fahrenheit));
}

// The position comes as a function so that an exception thrown while working it out is caught here
// too; the bar then goes to its minimum and the failure is recorded under the routine's name.
// Signals are blocked because setValue would otherwise lead back into ScrollbarChanged. The
// remembered position is what the next change is measured against.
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

// Works out what kind of move was made from the new position, the remembered one and whether the
// slider is held, then stores the view that follows from it. The position handed back need not be
// the one asked for, and the bar is set to it. All of this runs inside SetScrollbarQuietly, so a
// failure in any step is caught there.
void TKV6GraphTab::ScrollbarChanged(QScrollBar& bar, int& remembered, int position, const TScrollApply& apply,
                                    const QString& routine)
{
    SetScrollbarQuietly(bar, remembered, [&] {
        const TScrollResult result = apply(ClassifyScrollChange(position, remembered, bar.isSliderDown()));
        // False, because the bar being moved is placed from the result just below, and the other
        // direction has not changed.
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

// Moves the cursor without scrolling the view; callers that need it in sight follow with
// EnsureChildCursorVisible. With 1000 samples logged, 0 becomes 1 and 1200 becomes 1000; with none
// logged the cursor is 0.
void TKV6GraphTab::SetChildCursorSample(std::int32_t sample)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    // Held to the recorded samples before anything reads it: the panels show a real sample even
    // while the cursor layer waits to be drawn.
    d.CursorSample = d.SamplesLogged > 0 ? std::clamp(sample, 1, d.SamplesLogged) : 0;
    // A press is a place for a new comment only until the cursor moves, which is why
    // GraphMousePress sets the anchor after calling this.
    pressAnchor_.reset();
    // Only the cursor's layer is drawn here, as nothing else in the picture depends on the cursor
    // sample.
    if (isVisible() && paintsHeld_ == 0)
        DrawCursorLayer();
    else
        refreshPending_ = true; // drawn with the rest when shown
    UpdateGraphCursorPanels();
    if (hooks_.CursorChanged)
        hooks_.CursorChanged();
    image_->update();
}

// Requests made during a hold are merged into one update, made by RefreshPendingGraph once the
// hold is over.
void TKV6GraphTab::UpdateGraphCursorPanels()
{
    if (paintsHeld_ > 0) {
        panelsPending_ = true;
        return;
    }
    cursorPanel_->UpdateGraphCursorPanels(window_.DataSet(), window_.GetChildDisplayedParameter(),
                                          CurrentGraphSettings());
}

namespace {

// The channel the cursor's reading is taken from: the one it was last sent to when the graph
// shows it, else the first channel shown (0 for none).
int CursorChannelShown(int cursorChannel, int displayedParameter)
{
    // If channels 1 and 3 are shown, a cursor channel of 3 stays 3 and one of 2 becomes 1.
    const std::vector<int> shown = ChannelsOfMode(displayedParameter);
    if (std::find(shown.begin(), shown.end(), cursorChannel) != shown.end())
        return cursorChannel;
    return shown.empty() ? 0 : shown.front();
}

}  // namespace

// Picks the place for a new comment: the last press if it is still remembered, else the cursor if
// its time is in view, else the centre of the view. The anchor's value may be empty, so callers
// must allow for a comment that has only a time.
TGraphAnchor TKV6GraphTab::NewCommentAnchor() const
{
    if (pressAnchor_)
        return *pressAnchor_;
    const TKV6LoggerDataSet& d = window_.DataSet();
    const TGraphView view = View();
    TGraphAnchor anchor{view.TimeAtCentre(), view.ValueAtCentre()};
    if (d.CursorSample < 1 || d.CursorSample > d.SamplesLogged)
        return anchor;
    const TDateTime cursor = d.SampleTime(d.CursorSample);
    // Only the time is tested, so a reading above or below the visible values is still used.
    if (cursor < view.LeftTime || cursor > view.TimeAtRight())
        return anchor;
    anchor.Time = cursor;
    // The cursor's reading, of the trace it stands on; where that is missing the comment has no
    // value rather than one the trip never recorded.
    const int channel = CursorChannelShown(hooks_.CursorChannel ? hooks_.CursorChannel() : 0,
                                           window_.GetChildDisplayedParameter());
    if (channel > 0 && IsPresentValue(d.GetSampleValue(channel, d.CursorSample)))
        anchor.Value = GraphValueOfSample(d, channel, d.CursorSample, DisplayUnitIsFahrenheit());
    else
        anchor.Value.reset();
    return anchor;
}

// Scrolls just far enough to put the cursor on the edge it had passed. With a span of 2 days and a
// cursor at day 10 beyond the right edge, the view starts at day 8. It returns true only if the
// view moved, and paints only then, so a caller with other changes to show must paint for itself.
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
    // Mouse moves ask for a shape each time, so the widget's cursor is set only when the shape
    // differs.
    if (shape == pointerShape_)
        return;
    pointerShape_ = shape;
    image_->setCursor(GraphPointerCursor(shape));
}

}  // namespace kvw
