// Opening the largest trips, 8 channels of 131072 samples in a KVX file: loading the file into a
// data set alone is the reference; opening it into a data window until its Summary is painted
// is printed as a ratio to that load (target: at most 2). Painting a Values page and paging it
// once are printed against a budget of 5 ms each.

#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "datawindow/views/KV6TabPages.h"
#include "datawindow/views/KV6ValuesView.h"
#include "foundation/ScriptedPresenter.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace kvw {
namespace {

constexpr int kSamples = 131072;
constexpr double kValuesBudgetMs = 5.0;
// Both image size and page size in every run here, so the painted area stays the same from one
// benchmark to the next.
const QSize kPage(1200, 800);

// The trip file, written once by the program's own save.
const QString& TripFile()
{
    // Static, so the folder lasts through all the benchmarks and is removed with its file at exit.
    // It is declared before `file` because the lambda below asks it for a path.
    static QTemporaryDir folder;
    static const QString file = [] {
        TKV6LoggerDataSet d;
        d.DataSource = KV6DataSetSource::Logger;
        d.DigestStatus = 10;
        d.FactoryConfigOK = true;
        d.LoggerType = 1;
        d.LoggingMode = 3;
        d.SamplesLogged = kSamples;
        d.SamplePeriod = 1.0 / 1440;
        d.LDSDateOfFirstSample = 44927;
        // The last sample lies kSamples - 1 periods after the first: 131071 / 1440 is about 91.02,
        // so the trip ends near 45018.02.
        d.LDSDateOfLastSample = d.LDSDateOfFirstSample + (kSamples - 1) * d.SamplePeriod;
        d.StartSample = 1;
        d.EndSample = kSamples;
        for (int c = 1; c <= kChannelCount; ++c) {
            TKV6LoggerChannel& ch = d.Channel(c);
            ch.LoggedParameter = c == 2 ? 2 : 1;
            ch.Samples.resize(kSamples);
            // A slow sine of amplitude 4 round 5, or round 50 on channel 2, kept to hundredths: at
            // i = 0 channel 1 gets round(500) / 100 = 5, and its values stay between 1 and 9.
            for (int i = 0; i < kSamples; ++i)
                ch.Samples[static_cast<std::size_t>(i)] = std::round((c == 2 ? 50 : 5) * 100 + 400 * std::sin(i / 300.0)) / 100;
        }
        const QString name = folder.filePath(QStringLiteral("large.kvx"));
        TKV6InterfaceResult result = KV6Result::UnknownError;
        SaveDatasetToKVXFile(d, name, result);
        return name;
    }();
    return file;
}

// Mean load time in milliseconds, left by DataWindow_LoadKVXAlone for
// DataWindow_OpenUntilSummaryPainted to divide by; 0 until the load has been measured.
double& LoadMs()
{
    static double ms = 0;
    return ms;
}

// The reference is the mean of its own timer readings, taken round the load call alone. Building
// and destroying the data set stays out of it, though the time the library prints includes both.
void DataWindow_LoadKVXAlone(benchmark::State& state)
{
    const QString& file = TripFile(); // written before the clock runs
    QElapsedTimer timer;
    double total = 0;
    for (auto _ : state) {
        TKV6LoggerDataSet d;
        QString detail;
        TKV6InterfaceResult result = KV6Result::UnknownError;
        timer.start();
        LoadLocalDataFile(file, detail, result, d);
        total += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(d.SamplesLogged);
    }
    // The library may call this function several times while it settles the number of iterations;
    // each call overwrites the figure, so the last mean remains.
    LoadMs() = total / static_cast<double>(state.iterations());
}

// Each round opens a fresh window, and the timer runs from the open call to the end of the first
// Summary paint. Discarding the window falls outside both this timer and the library's.
void DataWindow_OpenUntilSummaryPainted(benchmark::State& state)
{
    QMdiArea area;
    area.resize(kPage + QSize(100, 100));
    // The host holds a pointer to a local object, so it is cleared again before the area goes out
    // of scope.
    DataWindowHost().MDIArea = &area;
    GlobalSettings().View.ViewHowAfterRead = 0;
    QImage image(kPage, QImage::Format_ARGB32);
    QElapsedTimer timer;
    double total = 0;
    for (auto _ : state) {
        timer.start();
        TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(TripFile());
        window->SummaryPage()->PaintBox()->resize(kPage);
        window->SummaryPage()->PaintBox()->PaintInto(image);
        total += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        window->DiscardChild();
        // No event loop runs between rounds, so pending deferred deletions are delivered by hand;
        // otherwise objects waiting for one would pile up from round to round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    const double open = total / static_cast<double>(state.iterations());
    // A load of 40 ms and an open of 70 ms give 1.75, within the target. A ratio of 0 means that
    // no load was measured beforehand.
    state.counters["ratio_to_load"] = LoadMs() > 0 ? open / LoadMs() : 0;
    state.counters["target_ratio"] = 2;
    DataWindowHost().MDIArea = nullptr;
}

// A window of the trip with its Values tab shown at page size.
TKV6MDIChildDataForm& ValuesWindow(QMdiArea& area)
{
    // The caller's area must outlive the window, and the caller discards the window and clears
    // this pointer when done.
    DataWindowHost().MDIArea = &area;
    TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(TripFile());
    window->SetChildActiveTab(ChildTab::Values);
    window->ValuesPage()->PaintBox()->resize(kPage);
    return *window;
}

// Averages the total over the rounds: 50 rounds in 125 ms are 2.5 ms each, a ratio of 0.5. Above 1
// the budget is exceeded.
void ReportBudget(benchmark::State& state, double totalMs)
{
    const double each = totalMs / static_cast<double>(state.iterations());
    state.counters["ratio_to_5ms"] = each / kValuesBudgetMs;
}

// Repaints one unmoving page into an image allocated before the timer starts, so only painting is
// measured.
void DataWindow_PaintValuesPage(benchmark::State& state)
{
    QMdiArea area;
    TKV6MDIChildDataForm& window = ValuesWindow(area);
    QImage image(kPage, QImage::Format_ARGB32);
    QElapsedTimer timer;
    double total = 0;
    for (auto _ : state) {
        timer.start();
        window.ValuesPage()->PaintBox()->PaintInto(image);
        total += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    ReportBudget(state, total);
    state.counters["values_on_page"] = window.ValuesRows() * window.ValuesColumns();
    window.DiscardChild();
    DataWindowHost().MDIArea = nullptr;
}

void DataWindow_ScrollValuesPage(benchmark::State& state)
{
    QMdiArea area;
    TKV6MDIChildDataForm& window = ValuesWindow(area);
    QImage image(kPage, QImage::Format_ARGB32);
    window.ValuesPage()->PaintBox()->PaintInto(image); // the layout of the page
    QElapsedTimer timer;
    double total = 0;
    for (auto _ : state) {
        // Returns to the start, untimed, before the pages run out. With 400 values on a page the
        // limit is 131072 - 800 = 130272, so a full page still follows the one shown.
        if (window.ValuesFirstSample() > kSamples - 2 * window.ValuesRows() * window.ValuesColumns())
            window.ValuesSetFirstSample(1);
        timer.start();
        DoValuesKeyDown(window, Qt::Key_PageDown, false);
        window.ValuesPage()->PaintBox()->PaintInto(image);
        total += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    ReportBudget(state, total);
    window.DiscardChild();
    DataWindowHost().MDIArea = nullptr;
}

}  // namespace
}  // namespace kvw

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is built, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kvw::TScriptedPresenter presenter; // no dialog waits for an answer
    benchmark::Initialize(&argc, argv);
    // Benchmarks run in the order registered: the load comes first because the open benchmark
    // divides by its result.
    for (auto [name, function] : {std::pair{"DataWindow_LoadKVXAlone", &kvw::DataWindow_LoadKVXAlone},
                                  std::pair{"DataWindow_OpenUntilSummaryPainted", &kvw::DataWindow_OpenUntilSummaryPainted},
                                  std::pair{"DataWindow_PaintValuesPage", &kvw::DataWindow_PaintValuesPage},
                                  std::pair{"DataWindow_ScrollValuesPage", &kvw::DataWindow_ScrollValuesPage}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
