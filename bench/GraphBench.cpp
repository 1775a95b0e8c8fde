// The graph of the largest trips: 8 channels of 131072 samples shown at 1920 x 1080 in a real data
// window (offscreen). A full repaint redraws every layer and composes them; a scroll or zoom step
// goes through the scroll bar or the zoom maths and repaints. Each is printed with its ratio to one
// frame (16 ms) and to a reference from the same run: filling and copying one frame-sized image,
// the least any repaint must do. The counters split the repaint between the layer groups. The first
// showing of a new window and a step of resizing one are timed against a full repaint of the same
// window in alternating runs; the first showing also reports what it adds to the resident memory
// against the samples plus two frame-sized images, split into the graph's layers (their resident
// pages), the window's data set, composing the frame and the rest (the window's backing store,
// widgets, fonts, statistics); its time splits into showing the empty window and setting up and
// drawing its data, the latter into the layer groups' drawing and the rest.

#include "AlternatingRuns.h"

#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace kvw {
namespace {

constexpr int kSamples = 131072;
constexpr QSize kFrame(1920, 1080);
constexpr double kFrameBudgetMs = 16.0;

std::unique_ptr<TKV6MDIChildDataForm>& WindowHolder()
{
    static std::unique_ptr<TKV6MDIChildDataForm> window;
    return window;
}

void FillTrip(TKV6LoggerDataSet& d)
{
    d.DataSource = KV6DataSetSource::File;
    d.LoggerType = 1;
    d.LoggingMode = 3;  // temperature and humidity: two traces
    d.SamplesLogged = kSamples;
    d.SamplePeriod = 1.0 / 1440;
    d.LDSDateOfFirstSample = 44927;
    d.LDSDateOfLastSample = d.LDSDateOfFirstSample + (kSamples - 1) * d.SamplePeriod;
    for (int c = 1; c <= kChannelCount; ++c) {
        TKV6LoggerChannel& ch = d.Channel(c);
        ch.LoggedParameter = c == 2 ? 2 : 1;
        ch.Samples.resize(kSamples);
        for (int i = 0; i < kSamples; ++i)
            ch.Samples[static_cast<std::size_t>(i)] = (c == 2 ? 50 : 5) + 4 * std::sin(i / 300.0) + std::sin(i * 7.1);
        ch.DisplayUpperLimit = c == 2 ? 52 : 8;
        ch.DisplayLowerLimit = c == 2 ? 48 : 2;
    }
    d.StartSample = 1;
    d.EndSample = kSamples;
    d.CursorSample = kSamples / 2;
}

const TKV6LoggerDataSet& Trip()
{
    static const TKV6LoggerDataSet trip = [] {
        TKV6LoggerDataSet d;
        FillTrip(d);
        return d;
    }();
    return trip;
}

// What a data window adds round its graph (frame, tab bar, header, scroll bars), measured once on
// a window of its own.
QSize FrameExtra()
{
    static const QSize extra = [] {
        TKV6MDIChildDataForm probe;
        probe.SetChildActiveTab(ChildTab::Graph);
        probe.resize(kFrame + QSize(200, 200));
        probe.show();
        QApplication::processEvents();
        return probe.size() - probe.Graph().GraphImage().size();
    }();
    return extra;
}

// A window as opening a file leaves it before its data come: on its graph tab, at the size that
// gives a graph of the frame's size, shown.
void ShowEmptyOnGraph(TKV6MDIChildDataForm& w)
{
    w.SetChildActiveTab(ChildTab::Graph);
    w.resize(kFrame + FrameExtra());
    w.show();
    QApplication::processEvents();
}

// Shows a window with its data on its graph tab, set up as after a load.
void ShowOnGraph(TKV6MDIChildDataForm& w)
{
    ShowEmptyOnGraph(w);
    w.SetUpChildViewAfterLoad();
}

TKV6MDIChildDataForm& Window()
{
    std::unique_ptr<TKV6MDIChildDataForm>& window = WindowHolder();
    if (window)
        return *window;
    window = std::make_unique<TKV6MDIChildDataForm>();
    window->DataSet() = Trip();
    ShowOnGraph(*window);
    return *window;
}

double ResidentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The resident memory of files mapped into the process (libraries, fonts and their caches).
double ResidentFileMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("RssFile:"))
            return std::stod(line.substr(8)) / 1024.0;
    return 0;
}

// Resident memory of a range of pages, as the kernel counts it.
double ResidentMiBOf(const uchar* data, std::size_t bytes)
{
    if (data == nullptr || bytes == 0)
        return 0;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(data) / page * page;
    const std::size_t span = reinterpret_cast<std::uintptr_t>(data) + bytes - first;
    std::vector<unsigned char> resident((span + page - 1) / page);
    if (::mincore(reinterpret_cast<void*>(first), span, resident.data()) != 0)
        return 0;
    const auto pages = std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
    return static_cast<double>(pages) * static_cast<double>(page) / (1024.0 * 1024.0);
}

// The resident memory of each fixed layer's pixels.
std::vector<double> LayerResidentMiB(TKV6MDIChildDataForm& window)
{
    std::vector<double> layers;
    for (int layer = 0; layer < GraphLayer::Count; ++layer) {
        const QImage& image = window.Graph().GraphImage().Layers().Fixed(layer).Image();
        layers.push_back(ResidentMiBOf(image.constBits(), static_cast<std::size_t>(image.sizeInBytes())));
    }
    return layers;
}

// The samples and per-sample results the window's data set holds.
double DataSetMiB(const TKV6LoggerDataSet& d)
{
    std::size_t bytes = 0;
    for (int c = 1; c <= kChannelCount; ++c)
        bytes += d.Channel(c).Samples.capacity() * sizeof(double);
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Composes the graph as a paint of the screen would.
void Present(QImage& frame)
{
    QPainter painter(&frame);
    Window().Graph().GraphImage().Render(painter);
}

double& ReferenceMs()
{
    static double reference = 0;
    return reference;
}

// Filling one frame-sized layer and copying it onto the frame: measured once before the graph runs.
double MeasureReferenceMs()
{
    QImage layer(kFrame, QImage::Format_ARGB32_Premultiplied);
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    // The quickest of several batches: the least disturbed by whatever else the machine runs.
    constexpr int kBatches = 7;
    constexpr int kRounds = 20;
    double best = 1e9;
    for (int batch = 0; batch < kBatches; ++batch) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kRounds; ++i) {
            layer.fill(Qt::transparent);
            QPainter painter(&frame);
            painter.drawImage(0, 0, layer);
            painter.end();
            benchmark::DoNotOptimize(frame.constBits());
        }
        best = std::min(best, timer.nsecsElapsed() / 1e6 / kRounds);
    }
    return best;
}

// Milliseconds per frame and its ratios to one frame's budget and to the reference.
void ReportFrames(benchmark::State& state, const QElapsedTimer& timer)
{
    const double ms = timer.nsecsElapsed() / 1e6 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["ms_per_frame"] = ms;
    state.counters["frame_budget_ratio"] = ms / kFrameBudgetMs;
    state.counters["reference_ratio"] = ms / ReferenceMs();
}

// Full repaints, with the time of each layer group and of composing the frame.
void RunFullRepaints(benchmark::State& state)
{
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    TKV6GraphTab& graph = Window().Graph();
    double grid = 0, labels = 0, traces = 0, overlays = 0, annotations = 0, compose = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        graph.RefreshGraph();
        QElapsedTimer present;
        present.start();
        Present(frame);
        compose += static_cast<double>(present.nsecsElapsed());
        const TGraphPaintTimings& t = graph.LastPaintTimings();
        grid += t.Grid.count();
        labels += t.Labels.count();
        traces += t.Traces.count();
        overlays += t.Overlays.count();
        annotations += t.Annotations.count();
    }
    const double n = static_cast<double>(state.iterations()) * 1e6;
    state.counters["grid_ms"] = grid / n;
    state.counters["labels_ms"] = labels / n;
    state.counters["traces_ms"] = traces / n;
    state.counters["overlays_ms"] = overlays / n;
    state.counters["annotations_ms"] = annotations / n;
    state.counters["compose_ms"] = compose / n;
    ReportFrames(state, timer);
}

void Graph_FullRepaint(benchmark::State& state)
{
    RunFullRepaints(state);
}

// The same with every statistics annotation switched on.
void Graph_FullRepaintAnnotated(benchmark::State& state)
{
    StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    const StatisticsDisplaySettings saved = s;
    s.ShowMKTStatistics = s.ShowRIStatistics = s.ShowROCStatistics = true;
    s.ShowProductCoolingAlerts = s.ShowProductIntegrityStatistics = s.ShowTTVStatistics = true;
    GlobalSettings().View.ShowMean = true;
    CalculateAllStatistics(Window());
    RunFullRepaints(state);
    s = saved;
    GlobalSettings().View.ShowMean = false;
}

// One pointer move over the graph: pointer sample, status panels, hint and pointer targets.
void Graph_Hover(benchmark::State& state)
{
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    TKV6GraphTab& graph = Window().Graph();
    graph.RefreshGraph();
    int x = 100;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        x = x >= kFrame.width() - 100 ? 100 : x + 7;
        graph.GraphMouseMove(QPoint(x, kFrame.height() / 2), Qt::NoButton, Qt::NoModifier);
        Present(frame);
    }
    ReportFrames(state, timer);
}

void Graph_ScrollStep(benchmark::State& state)
{
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    QScrollBar& bar = Window().Graph().XScrollbar();
    Window().SetChildGraphPixelsPerDay(2000);
    Window().RefreshChildViews();
    bool forward = true;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        bar.triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        forward = !forward;
        Present(frame);
    }
    ReportFrames(state, timer);
}

void Graph_ZoomStep(benchmark::State& state)
{
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    TKV6MDIChildDataForm& window = Window();
    window.ZoomKV6MDIChildToAll();
    window.RefreshChildViews();
    bool in = true;
    const QPoint centre(kFrame.width() / 2, kFrame.height() / 2);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        window.Graph().GraphMouseWheel(in ? 120 : -120, centre, Qt::ControlModifier);
        in = !in;
        Present(frame);
    }
    ReportFrames(state, timer);
}

// A full repaint of a window: every layer redrawn and the frame composed.
void Repaint(TKV6MDIChildDataForm& window, QImage& frame)
{
    window.Graph().RefreshGraph();
    QPainter painter(&frame);
    window.Graph().GraphImage().Render(painter);
}

// A new window with a trip as opening a file shows it, until the frame is composed, against a full
// repaint of the same window afterwards: the empty window shown on its graph tab at its size, then
// its data set up and drawn once there. Copying the data set into the window is not timed.
void Graph_FirstShow(benchmark::State& state)
{
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    bench::TAlternatingRuns runs;
    double growth = 0;
    std::vector<double> layers(GraphLayer::Count, 0.0);
    double dataSet = 0;
    double shown = 0;
    std::vector<double> growths;
    Trip();  // made once for every run, not counted in the first
    double files = 0;
    for (auto _ : state) {
        const double before = ResidentMiB();
        const double filesBefore = ResidentFileMiB();
        TKV6MDIChildDataForm window;
        double seconds = runs.Time("show_empty", [&] { ShowEmptyOnGraph(window); });
        window.DataSet() = Trip();  // the copy is not timed
        double beforeRender = 0;
        seconds += runs.Time("set_up_and_draw", [&] {
            window.SetUpChildViewAfterLoad();
            beforeRender = ResidentMiB();
            QPainter painter(&frame);
            window.Graph().GraphImage().Render(painter);
        });
        runs.Add("first_show", seconds);
        state.SetIterationTime(seconds);
        const double grown = ResidentMiB() - before;
        growths.push_back(grown);
        if (grown > growth) {
            growth = grown;
            layers = LayerResidentMiB(window);
            dataSet = DataSetMiB(window.DataSet());
            shown = beforeRender - before;
            files = ResidentFileMiB() - filesBefore;
        }
        const TGraphPaintTimings& t = window.Graph().LastPaintTimings();
        runs.Add("draw_grid", std::chrono::duration<double>(t.Grid).count());
        runs.Add("draw_labels", std::chrono::duration<double>(t.Labels).count());
        runs.Add("draw_traces", std::chrono::duration<double>(t.Traces).count());
        runs.Add("draw_overlays", std::chrono::duration<double>(t.Overlays).count());
        runs.Add("draw_annotations", std::chrono::duration<double>(t.Annotations).count());
        runs.Add("draw_total", std::chrono::duration<double>(t.Total).count());
        runs.Time("repaint", [&] { Repaint(window, frame); });
    }
    runs.Report(state, "first_show", "repaint");
    const double samplesMiB = double(kSamples) * kChannelCount * sizeof(double) / (1024.0 * 1024.0);
    const double imageMiB = double(kFrame.width()) * kFrame.height() * 4 / (1024.0 * 1024.0);
    state.counters["resident_growth_MiB"] = growth;
    state.counters["budget_MiB"] = samplesMiB + 2 * imageMiB;
    state.counters["growth_to_budget"] = growth / (samplesMiB + 2 * imageMiB);
    // Where the largest growth went: each layer holding a megabyte or more, all layers, the data set.
    const std::map<int, const char*> names = {
        {GraphLayer::Legend, "legend"},         {GraphLayer::ValueGrid, "value_grid"},
        {GraphLayer::TimeGrid, "time_grid"},    {GraphLayer::TimeLabels, "time_labels"},
        {GraphLayer::ValueLabels, "value_labels"}, {GraphLayer::Trace1, "trace1"},
        {GraphLayer::Trace2, "trace2"},         {GraphLayer::Trace3, "trace3"},
        {GraphLayer::Markers, "markers"},       {GraphLayer::Limits, "limits"},
        {GraphLayer::Shading, "shading"}};
    double allLayers = 0;
    for (int layer = 0; layer < GraphLayer::Count; ++layer) {
        const double mib = layers.at(static_cast<std::size_t>(layer));
        allLayers += mib;
        if (mib >= 1.0) {
            const auto name = names.find(layer);
            state.counters["layer_" + (name != names.end() ? std::string(name->second) : std::to_string(layer)) +
                           "_MiB"] = mib;
        }
    }
    state.counters["layers_MiB"] = allLayers;
    state.counters["data_set_MiB"] = dataSet;
    // Composing the first frame: the composed picture of the lower layers.
    state.counters["compose_MiB"] = growth - shown;
    state.counters["rest_MiB"] = shown - allLayers - dataSet;
    // Of the rest, the files a first window maps (fonts, libraries) and its own memory.
    state.counters["rest_files_MiB"] = files;
    // A later window finds the fonts, styles and the heap the first one set up.
    const std::vector<double> later(growths.begin() + std::min<std::ptrdiff_t>(1, std::ssize(growths)), growths.end());
    state.counters["later_window_growth_MiB"] = later.empty() ? growth : bench::Median(later);
}

// One step of resizing the window by a few pixels, until the frame is composed.
void Graph_ResizeStep(benchmark::State& state)
{
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    TKV6MDIChildDataForm& window = Window();
    const QSize large = window.size();
    const QSize small = large - QSize(12, 8);
    bool shrink = true;
    bench::TAlternatingRuns runs;
    for (auto _ : state) {
        const QSize before = window.Graph().GraphImage().size();
        state.SetIterationTime(runs.Time("resize", [&] {
            window.resize(shrink ? small : large);
            QApplication::processEvents();
            QPainter painter(&frame);
            window.Graph().GraphImage().Render(painter);
        }));
        shrink = !shrink;
        if (window.Graph().GraphImage().size() == before) {
            state.SkipWithError("the graph kept its size");
            break;
        }
        runs.Time("repaint", [&] { Repaint(window, frame); });
    }
    runs.Report(state, "resize", "repaint");
}

}  // namespace
}  // namespace kvw

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    kvw::ReferenceMs() = kvw::MeasureReferenceMs();
    for (auto [name, function] : {std::pair{"Graph_FullRepaint", &kvw::Graph_FullRepaint},
                                  std::pair{"Graph_FullRepaintAnnotated", &kvw::Graph_FullRepaintAnnotated},
                                  std::pair{"Graph_Hover", &kvw::Graph_Hover},
                                  std::pair{"Graph_ScrollStep", &kvw::Graph_ScrollStep},
                                  std::pair{"Graph_ZoomStep", &kvw::Graph_ZoomStep}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Graph_FirstShow", &kvw::Graph_FirstShow)
        ->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Graph_ResizeStep", &kvw::Graph_ResizeStep)
        ->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    kvw::WindowHolder().reset();  // before the application object goes
    return 0;
}
