#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"

#include "datafiles/KV6KVXFieldReader.h"
#include "datafiles/KVXJSONDocument.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace kvw {

namespace {

constexpr int MaxJSONCalibrationPoints = 10;
constexpr qsizetype AliveSampleInterval = 300;

using Doc = TKVXJSONDocument;

class TJSONReadNode final : public TKVXReadNode {
public:
    TJSONReadNode(const Doc& document, Doc::Index index) : doc_(document), index_(index) {}

    std::optional<QString> Text(const char* name) const override
    {
        return doc_.ScalarText(doc_.Member(index_, name));
    }

    std::optional<std::vector<std::unique_ptr<TKVXReadNode>>> Items(const char* list, const char*) const override
    {
        const Doc::Index array = doc_.Member(index_, list);
        if (array == Doc::NoNode || doc_.At(array).type != Doc::Type::Array)
            return std::nullopt;
        std::vector<std::unique_ptr<TKVXReadNode>> items;
        for (std::uint32_t i = 0; i < doc_.ChildCount(array); ++i)
            items.push_back(std::make_unique<TJSONReadNode>(doc_, doc_.ChildAt(array, i)));
        return items;
    }

    bool Samples(TDynamicArrayOfDouble& samples) const override
    {
        const Doc::Index array = doc_.Member(index_, "Samples");
        if (array == Doc::NoNode || doc_.At(array).type != Doc::Type::Array)
            return false;
        const std::uint32_t count = doc_.ChildCount(array);
        samples.assign(count, 0.0);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i % AliveSampleInterval == 0)
                SignalKVXReaderAlive();
            samples[i] = doc_.Number(doc_.ChildAt(array, i)).value_or(0.0);
        }
        return true;
    }

private:
    const Doc& doc_;
    Doc::Index index_;
};

// The root "Body" member from its name to the end of its value, with the line end after it:
// what the writer digested, and nothing the parser did not take as the body.
QByteArray BodyText(const Doc& document, Doc::Index body)
{
    if (body == Doc::NoNode)
        return {};
    const Doc::Node& node = document.At(body);
    std::uint32_t end = node.end;
    const QByteArray& bytes = document.Bytes();
    if (end + 1 < static_cast<std::uint32_t>(bytes.size()) && bytes[end] == '\r' && bytes[end + 1] == '\n')
        end += 2;
    return bytes.mid(node.nameStart, end - node.nameStart);
}

TKV6InterfaceResult ReadDocument(const Doc& document, const QByteArray& defaultKey, bool useUserKey,
                                 const QByteArray& userKey, TKV6LoggerDataSet& dataSet, QString& resultText)
{
    const Doc::Index header = document.Member(document.Root(), "Header");
    if (header == Doc::NoNode || document.At(header).type != Doc::Type::Object) {
        resultText = QLatin1String(KVXHeaderNotFound);
        return KVXResult::ErrorLoadingDataFile;
    }
    TKVXHeaderNames names;
    TKV6InterfaceResult result = ReadKVXHeader(TJSONReadNode(document, header), dataSet, names, resultText);
    if (result != KV6Result::OK)
        return result;
    DeriveKVXEncodingAndHash(dataSet, names.Encoding, names.Hash);
    Doc::Index body = document.Member(document.Root(), "Body");
    if (body != Doc::NoNode && document.At(body).type != Doc::Type::Object)
        body = Doc::NoNode;
    result = CheckKVXDigest(dataSet, BodyText(document, body), defaultKey, useUserKey, userKey);
    if (result != KV6Result::OK)
        return result;
    result = DeriveKVXCompressionAndEncryption(dataSet, names.Compression, names.Encryption, resultText);
    if (result != KV6Result::OK)
        return result;
    if (body == Doc::NoNode) {
        resultText = QLatin1String(KVXBodyNotFound);
        return KVXResult::ErrorLoadingDataFile;
    }
    TKVXReadRules rules;
    rules.ExtraChannelFails = false;
    rules.MaxCalibrationPoints = MaxJSONCalibrationPoints;
    ReadKVXBody(TJSONReadNode(document, body), dataSet, rules);
    return KV6Result::OK;
}

}  // namespace

void LoadDataSetFromJSONKVXFile(const QString& fileName, const QByteArray& defaultKey, bool useUserKey,
                                QString& resultText, TKV6InterfaceResult& result, TKV6LoggerDataSet& dataSet,
                                const QByteArray& userKey)
{
    result = KV6Result::OK;
    resultText.clear();
    try {
        const QFileInfo info(fileName);
        if (!info.isFile() || info.size() == 0) {
            result = KVXResult::FileIsEmpty;
            return;
        }
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            result = KVXResult::ErrorLoadingDataFile;
            return;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            result = KVXResult::ErrorLoadingDataFile;
            return;
        }
        file.close();
        Doc document;
        if (!document.Parse(bytes)) {
            resultText = QLatin1String(KVXRootNotFound);
            result = KVXResult::ErrorLoadingDataFile;
            return;
        }
        result = ReadDocument(document, defaultKey, useUserKey, userKey, dataSet, resultText);
        if (result == KV6Result::OK)
            dataSet.DataSource = KV6DataSetSource::File;
    } catch (const std::exception& e) {
        result = KV6Result::Exception;
        resultText = KVXExceptionText(QString::fromStdString(e.what()));
    }
}

}  // namespace kvw
