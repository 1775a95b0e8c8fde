// The JSON form of KVX files: any bytes load or fail with a result, what loads saves and reads back
// to the same file text, and what loads opens as a sound trip.

#include "FuzzSupport.h"

#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"

using namespace kvw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::WriteInputFile(fuzz::InputBytes(data, size), QStringLiteral(".kvx"));
    TKV6LoggerDataSet dataSet;
    QString resultText;
    TKV6InterfaceResult result = KV6Result::OK;
    LoadDataSetFromJSONKVXFile(path, fuzz::DataFileKey(), false, resultText, result, dataSet, {});
    if (result != KV6Result::OK)
        return 0;
    fuzz::ExpectKVXSaveLoadStable(dataSet, "JSON KVX");
    fuzz::ExpectOpenedTripSound(dataSet, "JSON KVX");
    return 0;
}
