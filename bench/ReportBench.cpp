// Time to write the PDF report of a full-size trip (eight channels of 131072 samples), against a
// minimal PDF of one page with one line of text written in the same run (with and without the
// values pages, which list every sample); and the graph page's
// cost at 16384 and at 131072 samples, which should differ little: the printed trace follows the
// plot's columns, not the samples.
//
// PdfReportMemory: the heap a long report takes while it is written (115 pages at 131072 samples,
// 896 at 1048576), per page, against a plain QPdfWriter program drawing the same texts at the same
// places page by page, written to a file in the same run. The report to a file generates twice:
// once to count its pages (leaving out what moves no line), once to draw each page as it is made;
// its time splits into the two passes and the rest (opening and closing the file), and is set beside
// one generation that keeps its pages, timed alone.
#include "loggermodel/ColdChainStatistics.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "reports/KV6ReportFonts.h"
#include "reports/KV6ReportGeneration.h"
#include "settings/ProgramSettings.h"

#include "AlternatingRuns.h"
#include "HeapMeter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

class BenchWindow : public kvw::IDataWindowView
{
public:
    explicit BenchWindow(int samples)
    {
        kvw::TKV6LoggerDataSet& d = m_DataSet;
        d.DataSource = kvw::KV6DataSetSource::File;
        d.FormattedSerialNumber = QStringLiteral("OV-000001");
        d.LoggingMode = 5;
        d.SamplePeriod = 1.0 / 1440;
        d.LDSDateOfFirstSample = 45352.0;
        d.SamplesLogged = samples;
        d.StartSample = 1;
        d.EndSample = samples;
        d.GraphWidthPixels = 1200;
        d.GraphHeightPixels = 600;
        d.GraphLDSDateTimeAtLeft = d.SampleTime(1);
        d.GraphPixelsPerDay = 1200 / (samples * d.SamplePeriod);
        d.GraphLoggedValueAtTop = 60;
        d.GraphPixelsPerLoggedValue = 10;
        for (int c = 1; c <= kvw::kChannelCount; ++c) {
            kvw::TKV6LoggerChannel& channel = d.Channel(c);
            channel.LoggedParameter = c == 2 ? 2 : 1;
            channel.Samples.resize(static_cast<std::size_t>(samples));
            for (int i = 0; i < samples; ++i)
                channel.Samples[static_cast<std::size_t>(i)] = 27.5 + 32.5 * std::cos(i * 0.0005 + c) + 0.3 * std::sin(i);
            channel.DisplayLowerLimit = 2;
            channel.DisplayUpperLimit = 8;
        }
        kvw::ColdChainStatisticsSteps() = {kvw::RunBCAStatistics, kvw::RunMKTStatistics, kvw::RunPHIStatistics,
                                           kvw::RunRIStatistics,  kvw::RunROCStatistics, kvw::RunTTVStatistics,
                                           kvw::RunProductIntegrityStatistics};
        kvw::CalculateAllStatistics(*this);
    }

    kvw::TKV6LoggerDataSet& DataSet() override { return m_DataSet; }
    std::uint8_t GetChildGraphParameterSelection() const override { return 5; }
    std::uint8_t GetChildDisplayedParameter() const override { return 5; }
    int GetChildActiveTab() const override { return kvw::ChildTab::Graph; }
    void NormaliseChildMarkers() override { kvw::NormaliseDataSetMarkers(m_DataSet); }

private:
    kvw::TKV6LoggerDataSet m_DataSet;
};

void WriteMinimalPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Kelvanorix"));
    painter.end();
    benchmark::DoNotOptimize(buffer.size());
}

// Seconds of the reference: a PDF of one page with one line of text.
double MinimalPdfSeconds()
{
    constexpr int kRounds = 50;
    WriteMinimalPdf();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        WriteMinimalPdf();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

// Arguments: samples per channel, and 1 to add the values pages. Otherwise the program's default
// settings. The counter "x_minimal_pdf" is the report's time over the reference's.
void PdfReport(benchmark::State& state)
{
    kvw::PrintingSettings& p = kvw::GlobalSettings().Printing;
    const kvw::PrintingSettings saved = p;
    p.SampleRange = 0;
    p.Values = state.range(1) != 0;
    BenchWindow window(static_cast<int>(state.range(0)));
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/report.pdf");
    const double reference = MinimalPdfSeconds();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!kvw::RenderDataWindowReportToPDFFile(window, file))
            state.SkipWithError("the report was not written");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["pages"] = kvw::GetReportPageCount();
    state.counters["x_minimal_pdf"] = seconds / static_cast<double>(state.iterations()) / reference;
    p = saved;
}
BENCHMARK(PdfReport)->Args({16384, 0})->Args({131072, 0})->Args({131072, 1})->Unit(benchmark::kMillisecond);

// The graph page alone: generation and writing.
void GraphPagePdf(benchmark::State& state)
{
    kvw::PrintingSettings& p = kvw::GlobalSettings().Printing;
    const kvw::PrintingSettings saved = p;
    p.Summary = p.Statistics = p.Values = false;
    p.SampleRange = 0;
    BenchWindow window(static_cast<int>(state.range(0)));
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/graph.pdf");
    for (auto _ : state) {
        if (!kvw::RenderDataWindowReportToPDFFile(window, file))
            state.SkipWithError("the report was not written");
    }
    p = saved;
}
BENCHMARK(GraphPagePdf)->Arg(16384)->Arg(131072)->Arg(1048576)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// The texts of a generated report, page by page, as a plain program would hold them to print.
struct TPlainText
{
    int Font;
    QPointF Position; // millimetres, the baseline's left end
    QString Text;
};
struct TPlainPage
{
    QSizeF Size;
    std::vector<TPlainText> Texts;
};

std::vector<TPlainPage> PlainPagesOfReport()
{
    const kvw::TReportStream& stream = kvw::ReportState().Stream;
    std::vector<TPlainPage> pages;
    for (int index = 0; index < stream.PageCount(); ++index) {
        const kvw::TReportPageRecord& record = stream.Page(index);
        const QStringList texts = stream.PageTexts(index);
        TPlainPage page{record.Size, {}};
        int n = 0;
        for (const kvw::TReportCommand& c : record.Commands)
            if (c.Shape == kvw::TReportShape::Text)
                page.Texts.push_back({c.Font, QPointF(c.X1, c.Y1), texts.at(n++)});
        pages.push_back(std::move(page));
    }
    return pages;
}

// The reference: each text drawn where the report has it, each page at its size, into a file.
void WritePlainPdf(const std::vector<TPlainPage>& pages, const std::vector<kvw::TReportFontDef>& fonts,
                   const QString& file)
{
    QPdfWriter writer(file);
    writer.setResolution(1200);
    const double scale = 1200 / 25.4;
    std::map<int, QFont> made;
    QPainter painter;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        writer.setPageSize(QPageSize(pages[p].Size, QPageSize::Millimeter));
        if (p == 0)
            painter.begin(&writer);
        else
            writer.newPage();
        for (const TPlainText& t : pages[p].Texts) {
            auto font = made.find(t.Font);
            if (font == made.end())
                font = made.emplace(t.Font, kvw::MakeReportFont(fonts.at(static_cast<std::size_t>(t.Font)))).first;
            painter.setFont(font->second);
            painter.drawText(t.Position * scale, t.Text);
        }
    }
    painter.end();
}

double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Argument: samples per channel; the values pages included. Counters: the heap's growth per page
// while the report is written and the reference's, and the time against the reference's.
void PdfReportMemory(benchmark::State& state)
{
    kvw::PrintingSettings& p = kvw::GlobalSettings().Printing;
    const kvw::PrintingSettings saved = p;
    p.SampleRange = 0;
    p.Values = true;
    auto window = std::make_unique<BenchWindow>(static_cast<int>(state.range(0)));
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/report.pdf");
    const QString plain = folder.path() + QStringLiteral("/plain.pdf");
    const kvw::TReportGraphRange r = kvw::GetReportGraphRange(*window);
    // Fonts and glyph caches are made on first use: a first report pays for them.
    kvw::RenderDataWindowReportToPDFFile(*window, file);
    const double generate = Seconds([&] {
        kvw::GenerateFinalPrintImage(window->DataSet(), 5, 0, r.Start, r.End, r.Top, r.Bottom);
    });
    const int pages = kvw::GetReportPageCount();
    const std::vector<kvw::TReportFontDef> fonts = kvw::ReportState().Stream.Fonts();
    const std::vector<TPlainPage> plainPages = PlainPagesOfReport();
    kvw::ReportState().Stream.Clear();

    double seconds = 0, referenceSeconds = 0, growth = 0, referenceGrowth = 0, counting = 0, drawing = 0;
    for (auto _ : state) {
        kvw::bench::ResetHeapPeak();
        std::size_t before = kvw::bench::HeapLiveBytes();
        seconds += Seconds([&] {
            if (!kvw::RenderDataWindowReportToPDFFile(*window, file))
                state.SkipWithError("the report was not written");
        });
        growth = std::max(growth, double(kvw::bench::HeapPeakBytes() - before));
        counting += std::chrono::duration<double>(kvw::ReportState().CountingPass).count();
        drawing += std::chrono::duration<double>(kvw::ReportState().DrawingPass).count();
        kvw::bench::ResetHeapPeak();
        before = kvw::bench::HeapLiveBytes();
        referenceSeconds += Seconds([&] { WritePlainPdf(plainPages, fonts, plain); });
        referenceGrowth = std::max(referenceGrowth, double(kvw::bench::HeapPeakBytes() - before));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pages"] = pages;
    state.counters["MiB_per_page"] = growth / kMiB / pages;
    state.counters["ref_MiB_per_page"] = referenceGrowth / kMiB / pages;
    state.counters["pdf_KiB_per_page"] = static_cast<double>(QFileInfo(file).size()) / 1024 / pages;
    state.counters["report_ms"] = seconds / n * 1000;
    state.counters["counting_pass_ms"] = counting / n * 1000;
    state.counters["drawing_pass_ms"] = drawing / n * 1000;
    state.counters["rest_ms"] = (seconds - counting - drawing) / n * 1000;
    state.counters["kept_generation_ms"] = generate * 1000;
    state.counters["reference_ms"] = referenceSeconds / n * 1000;
    state.counters["x_reference"] = seconds / referenceSeconds;
    kvw::bench::ReportMachineLoad(state);
    p = saved;
}
// Five reports of the shorter trip, for a time that a single run on a busy machine would not give.
BENCHMARK(PdfReportMemory)->Arg(131072)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(PdfReportMemory)->Arg(1048576)->Iterations(1)->Unit(benchmark::kMillisecond);

// Generation alone (the page stream), values pages included.
void GenerateOnly(benchmark::State& state)
{
    kvw::PrintingSettings& p = kvw::GlobalSettings().Printing;
    const kvw::PrintingSettings saved = p;
    p.SampleRange = 0;
    p.Values = true;
    BenchWindow window(131072);
    const kvw::TReportGraphRange r = kvw::GetReportGraphRange(window);
    for (auto _ : state)
        kvw::GenerateFinalPrintImage(window.DataSet(), 5, 0, r.Start, r.End, r.Top, r.Bottom);
    p = saved;
}
BENCHMARK(GenerateOnly)->Unit(benchmark::kMillisecond);
} // namespace

// The application object lives on main's stack, so that it goes before Qt's own globals.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
