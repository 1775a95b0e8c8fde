// The older generation's data files: any bytes load or fail with a result and its text; what
// loads keeps its markers within its samples and saves as a KVX file that reads back the same.

#include "FuzzSupport.h"

#include "datafiles/KV6LoadDataSetFromLegacyFile.h"

using namespace kvw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::WriteInputFile(fuzz::InputBytes(data, size), QStringLiteral(".kv"));
    TKV6LoggerDataSet dataSet;
    QString resultText;
    TKV6InterfaceResult result = KV6Result::OK;
    LoadDataSetFromLegacyFile(path, dataSet, result, resultText);
    if (result != KV6Result::OK) {
        KVW_FUZZ_EXPECT(!resultText.isEmpty(), QStringLiteral("failure %1 without a text").arg(result));
        return 0;
    }
    for (const TKV6LoggerChannel& channel : dataSet.Channels)
        KVW_FUZZ_EXPECT(channel.Samples.size() <= std::size_t(kLegacyMaxSamples),
                        QStringLiteral("%1 samples in one channel").arg(channel.Samples.size()));
    for (const TMarkerEntry& marker : dataSet.Markers)
        KVW_FUZZ_EXPECT(marker.NumberOfMarkers > 0,
                        QStringLiteral("a marker entry of %1 markers").arg(marker.NumberOfMarkers));
    fuzz::ExpectKVXSaveLoadStable(dataSet, "legacy file");
    fuzz::ExpectOpenedTripSound(dataSet, "legacy file");
    return 0;
}
