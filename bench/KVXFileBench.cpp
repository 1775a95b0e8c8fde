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
#include "platform/PrefaultPages.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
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

// Large buffers of both sides of a comparison come from fresh pages (cold: what a first open of a
// file meets) or from pages the heap kept from the run before (warm: the reading alone). Freed
// heap pages are kept either way, so that a warm run finds them after a cold one.
void UseWarmHeap(bool warm)
{
    constexpr int kDefaultMmapThreshold = 128 * 1024;
    constexpr int kLargestMmapThreshold = 32 * 1024 * 1024;  // glibc's ceiling; the files are smaller
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_MMAP_THRESHOLD, warm ? kLargestMmapThreshold : kDefaultMmapThreshold);
}

// The reference's buffers: kept from run to run in the warm pair, so that it never meets pages a
// load gave back (on a virtual machine a page given back costs about as much as a fresh one), and
// fresh for each run in the cold pair.
struct TReferenceBuffers {
    std::unique_ptr<char[]> text;
    std::size_t capacity = 0;
    std::vector<std::vector<double>> channels;
};

// The file's bytes as the load takes them: a buffer of the file's size, uninitialised, its pages
// made present in one call.
std::string_view ReadWholeFile(const std::string& path, TReferenceBuffers& buffers)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return {};
    const auto size = static_cast<std::size_t>(::lseek(fd, 0, SEEK_END));
    if (buffers.capacity < size) {
        buffers.text.reset(new char[size]);
        buffers.capacity = size;
        kvw::PrefaultPagesForWriting(buffers.text.get(), size);
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffers.text.get() + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return {buffers.text.get(), done};
}

// Every element of every samples array of `text` converted with std::from_chars.
void ConvertSamples(std::string_view text, TReferenceBuffers& buffers)
{
    const std::string_view opening = "\"Samples\":[";
    std::size_t channel = 0;
    for (std::size_t at = text.find(opening); at != std::string_view::npos; at = text.find(opening, at), ++channel) {
        if (channel == buffers.channels.size())
            buffers.channels.emplace_back();
        std::vector<double>& samples = buffers.channels[channel];
        samples.clear();
        if (samples.capacity() < kSamples) {
            samples.reserve(kSamples);
            kvw::PrefaultPagesForWriting(samples.data(), samples.capacity() * sizeof(double));
        }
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
    benchmark::DoNotOptimize(buffers.channels.data());
}

// The load reference: the file read, then every element of every samples array converted.
void ReferenceLoad(const std::string& path, TReferenceBuffers& buffers)
{
    ConvertSamples(ReadWholeFile(path, buffers), buffers);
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

// The load against its reference in a warm and a cold pair, each with the wide reading of samples
// where the processor has it and with the narrow one that processors without it take (with the
// 256-bit instructions where the processor has those; the parse without them is split out too). Timed by the
// process's processor time, both threads of the load counted: run it on one core (taskset -c N).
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
    kvw::bench::TAlternatingRuns runs(kvw::bench::TRunClock::ProcessCpu);
    kvw::bench::TAlternatingRuns splits(kvw::bench::TRunClock::ThreadCpu);
    TReferenceBuffers warmReference;
    double peakBytes = 0;
    bool loaded = true;
    const auto load = [&](const std::string& name, bool wide) {
        kvw::TKVXJSONDocument::AllowWideNumberReading(wide);
        kvw::TKV6LoggerDataSet d;
        QString text;
        const double seconds = runs.Time(name, [&] { kvw::LoadDataSetFromJSONKVXFile(path, Key(), false, text, result, d, {}); });
        kvw::TKVXJSONDocument::AllowWideNumberReading(true);
        loaded = loaded && result == 0 && d.DigestStatus == 9;
        return seconds;
    };
    for (auto _ : state) {
        UseWarmHeap(false);
        TReferenceBuffers fresh;  // let go of after the timing, as the load's data set is
        runs.Time("reference_cold", [&] { ReferenceLoad(path.toStdString(), fresh); });
        load("load_cold", true);
        load("load_narrow_cold", false);
        UseWarmHeap(true);
        runs.Time("reference", [&] { ReferenceLoad(path.toStdString(), warmReference); });
        const std::size_t before = kvw::bench::HeapLiveBytes();
        kvw::bench::ResetHeapPeak();
        state.SetIterationTime(load("load", true));
        peakBytes = static_cast<double>(kvw::bench::HeapPeakBytes() - before);
        load("load_narrow", false);
        if (!loaded) {
            state.SkipWithError("load failed");
            break;
        }
        // The split, each part on this thread alone and timed by its processor time: the file read,
        // the parse (both readings), the digest with its key (in the load it runs beside the parse),
        // the key alone; the rest of the load converts the samples and reads the fields.
        QByteArray bytes;
        splits.Time("read", [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            bytes = QByteArray(file.size(), Qt::Uninitialized);
            kvw::PrefaultPagesForWriting(bytes.data(), static_cast<std::size_t>(bytes.size()));
            file.read(bytes.data(), bytes.size());
        });
        // The text's first reading costs its pages' first touch (on a virtual machine that of the
        // process as well as the kernel's): taken here, so that each parse meets the text alike.
        kvw::TKVXJSONDocument document;
        document.Parse(bytes);
        splits.Time("parse", [&] { document.Parse(bytes); });
        kvw::TKVXJSONDocument::AllowWideNumberReading(false);
        kvw::TKVXJSONDocument narrowDocument;
        splits.Time("parse_narrow", [&] { narrowDocument.Parse(bytes); });
        // Without the 256-bit instructions either: the oldest processors.
        kvw::TKVXJSONDocument::AllowFourLaneNumberReading(false);
        kvw::TKVXJSONDocument oneByOneDocument;
        splits.Time("parse_one_by_one", [&] { oneByOneDocument.Parse(bytes); });
        kvw::TKVXJSONDocument::AllowFourLaneNumberReading(true);
        kvw::TKVXJSONDocument::AllowWideNumberReading(true);
        TReferenceBuffers convertBuffers;
        ConvertSamples({bytes.constData(), static_cast<std::size_t>(bytes.size())}, convertBuffers);
        splits.Time("convert_reference", [&] {
            ConvertSamples({bytes.constData(), static_cast<std::size_t>(bytes.size())}, convertBuffers);
        });
        const kvw::TKVXJSONDocument::Node& body = document.At(document.Member(document.Root(), "Body"));
        const QByteArray bodyText = QByteArray::fromRawData(bytes.constData() + body.nameStart,
                                                            body.end - body.nameStart);
        splits.Time("digest", [&] {
            kvw::TDigest32 digest{};
            kvw::DigestKVXBody(bodyText, Key(), digest, kvw::HashFormatSHA256);
        });
        splits.Time("key", DeriveKey);
    }
    runs.Report(state, "load", "reference");
    splits.Report(state, "parse_narrow", "parse");
    // The parse against the reference's conversion of the same text, pages touched before either.
    const double convertTime = splits.Median("convert_reference");
    state.counters["parse_to_convert_reference"] = convertTime > 0 ? splits.Median("parse") / convertTime : 0;
    state.counters["parse_narrow_to_convert_reference"] =
        convertTime > 0 ? splits.Median("parse_narrow") / convertTime : 0;
    const auto ratio = [&](const char* name, const std::string& work, const std::string& reference) {
        const double referenceTime = runs.Median(reference);
        state.counters[name] = referenceTime > 0 ? runs.Median(work) / referenceTime : 0;
    };
    ratio("load_narrow_to_reference", "load_narrow", "reference");
    ratio("load_cold_to_reference_cold", "load_cold", "reference_cold");
    ratio("load_narrow_cold_to_reference_cold", "load_narrow_cold", "reference_cold");
    const double parseOrDigest = std::max(splits.Median("parse"), splits.Median("digest"));
    state.counters["convert_and_fields_ms"] = (runs.Median("load") - splits.Median("read") - parseOrDigest) * 1000;
    if (kvw::bench::HeapMeterAvailable()) {
        state.counters["peak_MiB"] = peakBytes / kMiB;
        state.counters["file_MiB"] = fileBytes / kMiB;
        state.counters["peak_to_file_and_1.2_samples"] = peakBytes / (fileBytes + 1.2 * sampleBytes);
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kvw::kChannelCount);
}
BENCHMARK(LoadKVX)->Arg(0)->Arg(1)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
