// Time to write the PDF report of a full-size trip (eight channels of 131072 samples), against a
// minimal PDF of one page with one line of text written in the same run (with and without the
// values pages, which list every sample); and the graph page's
// cost at 16384 and at 131072 samples, which should differ little: the printed trace follows the
// plot's columns, not the samples.
#include "loggermodel/ColdChainStatistics.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "reports/KV6ReportGeneration.h"
#include "settings/ProgramSettings.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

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
