// The text export of a large data set with the default export settings (temperature and humidity,
// eight groups a line), against a reference in alternating runs: the same text made with
// std::to_chars and written with write(). The split shows the text made in memory and the file
// written, and beside them the same text made number by number through the printf-style formatter,
// as the export made it before (the measure of what writing numbers straight saves).
#include "AlternatingRuns.h"

#include "datafiles/KV6ExportRoutines.h"
#include "datafiles/KV6TextExportSections.h"
#include "datafiles/KV6TextExportWriter.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

class TBenchWindow : public kvw::IDataWindowView {
public:
    explicit TBenchWindow(int samples)
    {
        m_DataSet.SamplesLogged = samples;
        m_DataSet.SamplePeriod = 60.0 / 86400.0;
        m_DataSet.LDSDateOfFirstSample = 46082.0;
        for (int c = 1; c <= kvw::kChannelCount; ++c) {
            std::vector<double>& values = m_DataSet.Channel(c).Samples;
            values.resize(std::size_t(samples));
            for (int i = 0; i < samples; ++i)
                values[std::size_t(i)] = (c == 2 ? 40.0 : -20.0) + 0.0625 * ((i * 7 + c * 13) % 1600);
        }
        m_DataSet.StartSample = 1;
        m_DataSet.EndSample = samples;
        for (int s = 100; s < samples; s += 5000) m_DataSet.Markers.push_back({s, 1});
    }

    kvw::TKV6LoggerDataSet& DataSet() override { return m_DataSet; }
    std::uint8_t GetChildGraphParameterSelection() const override { return 3; }
    std::uint8_t GetChildDisplayedParameter() const override { return 3; }
    int GetChildActiveTab() const override { return kvw::ChildTab::Graph; }
    void NormaliseChildMarkers() override {}

private:
    kvw::TKV6LoggerDataSet m_DataSet;
};

void AppendFixed(std::string& text, double value, int decimals)
{
    char buffer[64];
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr);
}

// The samples section's text as the export makes it with its defaults, from std::to_chars.
void ReferenceExport(kvw::TKV6LoggerDataSet& d, const std::string& path)
{
    constexpr int kColumns = 8;
    std::string text;
    text.reserve(std::size_t(d.SamplesLogged) * 14);
    const std::vector<double>& temperature = d.Channel(1).Samples;
    const std::vector<double>& humidity = d.Channel(2).Samples;
    for (std::size_t i = 0; i < temperature.size(); ++i) {
        AppendFixed(text, temperature[i], 2);
        text += ' ';
        AppendFixed(text, humidity[i], 1);
        text += (i + 1) % kColumns == 0 ? "\r\n" : " ";
    }
    text += "\r\n\r\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
    ::close(fd);
}

// The samples' text made with a formatted text per number, a text per group and its UTF-8 copy.
QByteArray FormattedNumbersText(const kvw::TKV6LoggerDataSet& d)
{
    constexpr int kColumns = 8;
    QByteArray text;
    const QString separator = QStringLiteral(" ");
    for (std::int32_t sample = 1; sample <= d.SamplesLogged; ++sample) {
        QString group = kvw::ExportDisplayTemperature(d.GetSampleValue(1, sample)) + separator +
                        kvw::ExportNumber("%1.1f", d.GetSampleValue(2, sample));
        if (d.MarkerCountAtSample(sample) > 0)
            group += QLatin1Char('*');
        text += group.toUtf8();
        text += (sample % kColumns == 0 ? QStringLiteral("\r\n") : separator).toUtf8();
    }
    return text;
}

void TextExport(benchmark::State& state)
{
    const int samples = int(state.range(0));
    kvw::GlobalSettings() = kvw::ProgramSettings();
    TBenchWindow window(samples);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.prn"));
    const std::string referencePath = dir.filePath(QStringLiteral("reference.txt")).toStdString();
    kvw::bench::TAlternatingRuns runs;
    for (auto _ : state) {
        runs.Time("reference", [&] { ReferenceExport(window.DataSet(), referencePath); });
        kvw::TKV6InterfaceResult result = 0;
        state.SetIterationTime(runs.Time("export", [&] { kvw::ExportDataSetToTextFile(window, path, result); }));
        if (result != 0) {
            state.SkipWithError("export failed");
            break;
        }
        // The split: the samples' text made in memory, then the file written.
        kvw::TTextExportWriter out(true, QStringLiteral(" "));
        out.Open(path);
        runs.Time("text", [&] { kvw::WriteExportSamples(out, window, kvw::GlobalSettings()); });
        runs.Time("write", [&] { out.Close(); });
        runs.Time("formatted_text", [&] { benchmark::DoNotOptimize(FormattedNumbersText(window.DataSet())); });
    }
    runs.Report(state, "export", "reference");
    state.counters["formatted_text_to_text"] = runs.Median("formatted_text") / runs.Median("text");
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(TextExport)->Arg(131072)->Arg(1048576)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
