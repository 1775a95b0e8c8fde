// Save and load of a full KVX data set: eight channels of 131072 samples, the most a logger read
// or a web file brings, in both JSON forms. Each is timed against a reference in alternating runs:
// for the load, reading the file and converting every sample with std::from_chars; for the save,
// converting every sample with std::to_chars and writing the text with write(). The split shows
// where the time goes; the load also reports its peak heap against the file size plus the
// decoded samples.
#include "AlternatingRuns.h"
#include "HeapMeter.h"

#include "datafiles/KV6KVXFileDeclarations.h"
#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6SaveDatasetToJSONKVXFileEx.h"
#include "datafiles/KVXJSONDocument.h"
#include "foundation/FileUtilities.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSamples = 131072;
constexpr double kMiB = 1024.0 * 1024.0;

kvw::TKV6LoggerDataSet LargeDataSet()
{
    kvw::TKV6LoggerDataSet d;
    d.DigestStatus = 10;
    d.EncodingFormat = 3;
    d.SamplesLogged = kSamples;
    for (int c = 1; c <= kvw::kChannelCount; ++c) {
        kvw::TKV6LoggerChannel& channel = d.Channel(c);
        channel.Samples.resize(kSamples);
        for (int i = 0; i < kSamples; ++i)
            channel.Samples[static_cast<std::size_t>(i)] = -20.0 + 0.0625 * ((i * 7 + c * 13) % 1600);
    }
    return d;
}

QByteArray Key()
{
    return kvw::PadDigestKeyTo32(kvw::GetDefaultDigestKeyText());
}

std::string ReadWholeFile(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    bytes.resize(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

// The load reference: the file read, then every element of every samples array converted.
std::vector<std::vector<double>> ReferenceLoad(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    std::vector<std::vector<double>> channels;
    const std::string_view text(bytes);
    const std::string_view opening = "\"Samples\":[";
    for (std::size_t at = text.find(opening); at != std::string_view::npos; at = text.find(opening, at)) {
        std::vector<double>& samples = channels.emplace_back();
        samples.reserve(kSamples);
        const char* p = text.data() + at + opening.size();
        const char* end = text.data() + text.size();
        while (p < end && *p != ']') {
            if (*p == ',' || *p == '\r' || *p == '\n' || *p == '\t' || *p == ' ') {
                ++p;
                continue;
            }
            double value = 0;
            p = std::from_chars(p, end, value).ptr;
            samples.push_back(value);
        }
        at = static_cast<std::size_t>(p - text.data());
    }
    return channels;
}

// The save reference: every sample converted into one text, written with write().
void ReferenceSave(const kvw::TKV6LoggerDataSet& d, const std::string& path, bool formatted)
{
    std::string text;
    text.reserve(kSamples * kvw::kChannelCount * 16);
    char buffer[64];
    for (const kvw::TKV6LoggerChannel& channel : d.Channels) {
        text += "\"Samples\":[\r\n";
        for (const double value : channel.Samples) {
            if (formatted)
                text += "\t\t\t\t";
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
            text.append(buffer, end);
            text += ",\r\n";
        }
        text += "]\r\n";
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
    ::close(fd);
}

// The digest key's derivation alone: the digest of an empty body.
void DeriveKey()
{
    kvw::TDigest32 digest{};
    kvw::DigestKVXBody(QByteArray(), Key(), digest, kvw::HashFormatSHA256);
}

void SaveKVX(benchmark::State& state)
{
    const bool formatted = state.range(0) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.kvx"));
    const std::string referencePath = dir.filePath(QStringLiteral("reference.txt")).toStdString();
    kvw::TKV6LoggerDataSet d = LargeDataSet();
    kvw::bench::TAlternatingRuns runs;
    for (auto _ : state) {
        runs.Time("reference", [&] { ReferenceSave(d, referencePath, formatted); });
        kvw::TKV6InterfaceResult result = 0;
        state.SetIterationTime(runs.Time("save", [&] {
            d.DigestStatus = 10;
            kvw::SaveDatasetToJSONKVXFile(d, Key(), path, result, formatted);
        }));
        if (result != 0) {
            state.SkipWithError("save failed");
            break;
        }
        // The split: the text with its digest, the digest alone, the key alone, the file written.
        QByteArray text;
        runs.Time("text", [&] { kvw::BuildJSONKVXText(d, Key(), text, formatted); });
        runs.Time("digest", [&] {
            kvw::TDigest32 digest{};
            kvw::DigestKVXBody(text, Key(), digest, kvw::HashFormatSHA256);
        });
        runs.Time("key", DeriveKey);
        runs.Time("write", [&] { kvw::SaveFileAtomically(path, text); });
    }
    runs.Report(state, "save", "reference");
    state.SetItemsProcessed(state.iterations() * kSamples * kvw::kChannelCount);
}
BENCHMARK(SaveKVX)->Arg(0)->Arg(1)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

void LoadKVX(benchmark::State& state)
{
    const bool formatted = state.range(0) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.kvx"));
    kvw::TKV6LoggerDataSet saved = LargeDataSet();
    kvw::TKV6InterfaceResult result = 0;
    kvw::SaveDatasetToJSONKVXFile(saved, Key(), path, result, formatted);
    const double fileBytes = static_cast<double>(QFile(path).size());
    const double sampleBytes = double(kSamples) * kvw::kChannelCount * sizeof(double);
    kvw::bench::TAlternatingRuns runs;
    double peakBytes = 0;
    for (auto _ : state) {
        runs.Time("reference", [&] { benchmark::DoNotOptimize(ReferenceLoad(path.toStdString())); });
        kvw::TKV6LoggerDataSet d;
        QString text;
        const std::size_t before = kvw::bench::HeapLiveBytes();
        kvw::bench::ResetHeapPeak();
        state.SetIterationTime(runs.Time("load", [&] {
            kvw::LoadDataSetFromJSONKVXFile(path, Key(), false, text, result, d, {});
        }));
        peakBytes = static_cast<double>(kvw::bench::HeapPeakBytes() - before);
        if (result != 0 || d.DigestStatus != 9) {
            state.SkipWithError("load failed");
            break;
        }
        // The split: the file read, the parse, the digest with its key (in the load it runs beside
        // the parse), the key alone; the rest of the load converts the samples and reads the fields.
        QByteArray bytes;
        runs.Time("read", [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            bytes = QByteArray(file.size(), Qt::Uninitialized);
            file.read(bytes.data(), bytes.size());
        });
        kvw::TKVXJSONDocument document;
        runs.Time("parse", [&] { document.Parse(bytes); });
        const kvw::TKVXJSONDocument::Node& body = document.At(document.Member(document.Root(), "Body"));
        const QByteArray bodyText = QByteArray::fromRawData(bytes.constData() + body.nameStart,
                                                            body.end - body.nameStart);
        runs.Time("digest", [&] {
            kvw::TDigest32 digest{};
            kvw::DigestKVXBody(bodyText, Key(), digest, kvw::HashFormatSHA256);
        });
        runs.Time("key", DeriveKey);
    }
    runs.Report(state, "load", "reference");
    const double parseOrDigest = std::max(runs.Median("parse"), runs.Median("digest"));
    state.counters["convert_and_fields_ms"] = (runs.Median("load") - runs.Median("read") - parseOrDigest) * 1000;
    if (kvw::bench::HeapMeterAvailable()) {
        state.counters["peak_MiB"] = peakBytes / kMiB;
        state.counters["file_MiB"] = fileBytes / kMiB;
        state.counters["peak_to_file_and_1.2_samples"] = peakBytes / (fileBytes + 1.2 * sampleBytes);
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kvw::kChannelCount);
}
BENCHMARK(LoadKVX)->Arg(0)->Arg(1)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
