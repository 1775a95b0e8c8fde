#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"

#include "datafiles/KV6KVXFieldReader.h"
#include "datafiles/KVXJSONDocument.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <optional>
#include <utility>

namespace kvw {

namespace {

constexpr int MaxJSONCalibrationPoints = 10;

using Doc = TKVXJSONDocument;

class TJSONReadNode final : public TKVXReadNode {
public:
    TJSONReadNode(Doc& document, Doc::Index index) : doc_(document), index_(index) {}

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
        std::optional<std::vector<double>> numbers = doc_.TakeNumbers(doc_.Member(index_, "Samples"));
        if (!numbers)
            return false;
        samples = std::move(*numbers);
        return true;
    }

private:
    Doc& doc_;  // hands its numbers over
    Doc::Index index_;
};

// The root "Body" member from its name to the end of its value, with the line end after it:
// what the writer digested, and nothing the parser did not take as the body. A view into the
// document's bytes, not a copy of them.
QByteArray BodyText(const Doc& document, Doc::Index body)
{
    if (body == Doc::NoNode)
        return {};
    const Doc::Node& node = document.At(body);
    std::uint32_t end = node.end;
    const QByteArray& bytes = document.Bytes();
    if (end + 1 < static_cast<std::uint32_t>(bytes.size()) && bytes[end] == '\r' && bytes[end + 1] == '\n')
        end += 2;
    return QByteArray::fromRawData(bytes.constData() + node.nameStart, end - node.nameStart);
}

TKV6InterfaceResult ReadDocument(Doc& document, const QByteArray& defaultKey, bool useUserKey,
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

// In one buffer of the file's size: readAll grows its buffer in steps, well past the file's size
// for a large file. nullopt when the file cannot be read.
std::optional<QByteArray> ReadWholeFile(QFile& file)
{
    QByteArray bytes(file.size(), Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 read = file.read(bytes.data() + done, bytes.size() - done);
        if (read <= 0)
            break;
        done += read;
    }
    bytes.truncate(done);
    if (!file.atEnd())
        bytes += file.readAll();  // it grew meanwhile
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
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
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            result = KVXResult::ErrorLoadingDataFile;
            return;
        }
        const std::optional<QByteArray> bytes = ReadWholeFile(file);
        if (!bytes) {
            result = KVXResult::ErrorLoadingDataFile;
            return;
        }
        file.close();
        Doc document;
        if (!document.Parse(*bytes, SignalKVXReaderAlive)) {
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
