// Save and load of a full KVX data set: eight channels of 131072 samples, the most a logger
// read or a web file brings, in both JSON forms.
#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6SaveDatasetToJSONKVXFileEx.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSamples = 131072;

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

void SaveKVX(benchmark::State& state)
{
    const bool formatted = state.range(0) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.kvx"));
    kvw::TKV6LoggerDataSet d = LargeDataSet();
    for (auto _ : state) {
        d.DigestStatus = 10;
        kvw::TKV6InterfaceResult result = 0;
        kvw::SaveDatasetToJSONKVXFile(d, Key(), path, result, formatted);
        if (result != 0)
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kvw::kChannelCount);
}
BENCHMARK(SaveKVX)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void LoadKVX(benchmark::State& state)
{
    const bool formatted = state.range(0) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.kvx"));
    kvw::TKV6LoggerDataSet saved = LargeDataSet();
    kvw::TKV6InterfaceResult result = 0;
    kvw::SaveDatasetToJSONKVXFile(saved, Key(), path, result, formatted);
    for (auto _ : state) {
        kvw::TKV6LoggerDataSet d;
        QString text;
        kvw::LoadDataSetFromJSONKVXFile(path, Key(), false, text, result, d, {});
        if (result != 0 || d.DigestStatus != 9)
            state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kvw::kChannelCount);
}
BENCHMARK(LoadKVX)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
