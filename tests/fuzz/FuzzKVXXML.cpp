// The XML form of KVX files: any bytes load or fail with a result; what loads saves as JSON and
// reads back to the same file text; the digested body text is the same however it is asked for.

#include "FuzzSupport.h"

#include "datafiles/KV6LoadDataSetFromVCLKVXFile.h"

using namespace kvw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::InputBytes(data, size);
    bool ok = false;
    const QByteArray body = CanonicalKVXBodyText(bytes, &ok);
    KVW_FUZZ_EXPECT(ok || body.isEmpty(), QStringLiteral("a body text from a document that did not parse"));

    const QString path = fuzz::WriteInputFile(bytes, QStringLiteral(".kvx"));
    TKV6LoggerDataSet dataSet;
    QString resultText;
    TKV6InterfaceResult result = KV6Result::OK;
    LoadDataSetFromXMLKVXFile(path, fuzz::DataFileKey(), false, resultText, result, dataSet, {});
    if (result != KV6Result::OK)
        return 0;
    fuzz::ExpectKVXSaveLoadStable(dataSet, "XML KVX");
    fuzz::ExpectOpenedTripSound(dataSet, "XML KVX");
    return 0;
}
