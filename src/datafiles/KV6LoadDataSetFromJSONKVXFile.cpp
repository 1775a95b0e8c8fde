#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"

#include "datafiles/KV6KVXFieldReader.h"
#include "datafiles/KVXJSONDocument.h"
#include "datafiles/KVXLoadLimits.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "platform/PrefaultPages.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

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

// Added to the digest ahead's count of bytes read when it ends, however it ends: more than any body.
constexpr qsizetype kDigestEnded = qsizetype{1} << 62;

// A file smaller than this is digested after its parse: a second thread would cost it more.
constexpr qsizetype kDigestAheadFrom = 256 * 1024;

std::atomic<qint64> giveBackTextFrom{kGiveBackKVXTextFrom};

// The body's digest, worked out on a second thread while the text is parsed. Files put the small
// header first and end with the body, so the body's likely place is found from both ends of the
// text before the parse; the digest is taken only when the parse finds the body exactly there and
// the header asks for that digest under that key.
// Once the digest has read the text, the text of the samples the parse has read into numbers is
// let go of as the parse goes on, from kGiveBackKVXTextFrom on: a large file's load then holds its
// numbers and little more of its text, instead of both whole. A smaller text is kept to the load's
// end: pages given back are taken again by the next load, and on a virtual machine taking a page
// the process gave back costs several times what reading its text does. Should the parse find the body elsewhere after all, that text is
// gone and the file is loaded again without the digest ahead (NeedsWholeText).
class TDigestAhead {
public:
    TDigestAhead(const QByteArray& bytes, const QByteArray& keyText)
        : FKey(keyText), FGiveBack(bytes.size() >= giveBackTextFrom.load(std::memory_order_relaxed))
    {
        if (bytes.size() < kDigestAheadFrom || !LikelyBodyPlace(bytes))
            return;
        try {
            FDigest = std::async(std::launch::async, [this, bytes, start = FStart, size = FSize, keyText] {
                // However the digest ends, a parse waiting for it goes on.
                struct TEndTold {
                    std::atomic<qsizetype>& digested;
                    ~TEndTold()
                    {
                        digested.fetch_add(kDigestEnded, std::memory_order_release);
                        digested.notify_all();
                    }
                } endTold{FDigested};
                TDigestResult ahead;
                const QByteArray body = QByteArray::fromRawData(bytes.constData() + start, size);
                ahead.result = DigestKVXBodyInSteps(body, keyText, ahead.digest, HashFormatSHA256,
                                                    [this](qsizetype done) {
                                                        FDigested.store(done, std::memory_order_release);
                                                        FDigested.notify_all();
                                                    });
                return ahead;
            });
        } catch (const std::system_error&) {
            // No thread to be had: the body is digested after the parse.
        }
    }

    // As DigestKVXBody; `bytes` is the parsed text `bodyText` lies in.
    TKV6InterfaceResult Digest(const QByteArray& bytes, const QByteArray& bodyText, const QByteArray& keyText,
                               TDigest32& digest, std::uint8_t hashFormat)
    {
        if (FDigest.valid()) {
            // Waited for in every case, so that no two digests run at once.
            const TDigestResult ahead = FDigest.get();
            const qsizetype start = bodyText.constData() - bytes.constData();
            if (hashFormat == HashFormatSHA256 && keyText == FKey && start == FStart && bodyText.size() == FSize) {
                digest = ahead.digest;
                return ahead.result;
            }
        }
        if (FLetGo) {
            FNeedsWholeText = true;
            return KV6Result::Exception;
        }
        return DigestKVXBody(bodyText, keyText, digest, hashFormat);
    }

    // The parse read the samples at [start, end) of `bytes` into numbers: their text goes as soon as
    // the digest ahead has read it.
    void NumbersRead(const QByteArray& bytes, std::uint32_t start, std::uint32_t end)
    {
        if (!FGiveBack || !FDigest.valid() || start < FStart)
            return;  // numbers before the body (none in a file as written) keep their text
        Q_ASSERT(start < end && end <= bytes.size());
        FRead.emplace_back(start, end);
        // The digest is awaited past these samples before the parse goes on: a parse ahead of it
        // would keep the text of every array it read while it takes room for the next one's
        // numbers. On one core the wait gives the digest its turn; on two the parse waits only
        // where the digest is behind, as while it derives a key it has not derived before.
        const qsizetype needed = std::min<qsizetype>(qsizetype{end} - FStart, FSize);
        qsizetype seen = FDigested.load(std::memory_order_acquire);
        while (seen < needed) {
            FDigested.wait(seen, std::memory_order_acquire);
            seen = FDigested.load(std::memory_order_acquire);
        }
        const qsizetype digested = FStart + std::min(seen % kDigestEnded, FSize);
        // Only text both the parse and the digest are done with is given back.
        Q_ASSERT(seen >= needed && digested <= FStart + FSize);
        for (auto& [first, last] : FRead) {
            const qsizetype upTo = std::min<qsizetype>(last, digested);
            if (upTo > first) {
                DiscardPages(bytes.constData() + first, static_cast<std::size_t>(upTo - first));
                first = static_cast<std::uint32_t>(upTo);
                FLetGo = true;
            }
        }
        std::erase_if(FRead, [](const auto& span) { return span.first >= span.second; });
    }

    // The body was not where it was looked for and a part of the text it needs is gone.
    bool NeedsWholeText() const { return FNeedsWholeText; }

private:
    struct TDigestResult {
        TKV6InterfaceResult result = KV6Result::Exception;
        TDigest32 digest{};
    };

    // From the first "Body" name to the close of the object before the root's close, with a line
    // end after it, as BodyText takes it.
    bool LikelyBodyPlace(const QByteArray& bytes)
    {
        const qsizetype start = bytes.indexOf("\"Body\"");
        qsizetype end = bytes.size();
        const auto closeBefore = [&bytes](qsizetype& at) {
            while (at > 0 && Doc::IsBlank(bytes[at - 1]))
                --at;
            return at > 0 && bytes[at - 1] == '}';
        };
        if (start < 0 || !closeBefore(end))
            return false;
        --end;  // the root's close
        if (!closeBefore(end))
            return false;
        if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n')
            end += 2;
        if (end <= start)
            return false;
        FStart = start;
        FSize = end - start;
        return true;
    }

    QByteArray FKey;
    bool FGiveBack;  // the text is large enough to be let go of as the parse goes on
    qsizetype FStart = -1;
    qsizetype FSize = 0;
    // Bytes of the body the digest ahead has read, kDigestEnded more once it has ended.
    std::atomic<qsizetype> FDigested{0};
    std::future<TDigestResult> FDigest;  // waited for before the members above go
    std::vector<std::pair<std::uint32_t, std::uint32_t>> FRead;  // not yet let go of
    bool FLetGo = false;
    bool FNeedsWholeText = false;
};

TKV6InterfaceResult ReadDocument(Doc& document, TDigestAhead& ahead, const QByteArray& defaultKey,
                                 bool useUserKey, const QByteArray& userKey, TKV6LoggerDataSet& dataSet,
                                 QString& resultText)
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
    const auto digester = [&ahead, &document](const QByteArray& bodyText, const QByteArray& keyText,
                                              TDigest32& digest, std::uint8_t hashFormat) {
        return ahead.Digest(document.Bytes(), bodyText, keyText, digest, hashFormat);
    };
    result = CheckKVXDigest(dataSet, BodyText(document, body), defaultKey, useUserKey, userKey, digester);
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

void GiveBackKVXTextFrom(qint64 bytes)
{
    giveBackTextFrom.store(bytes, std::memory_order_relaxed);
}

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
        // The check of a user key without text computes no digest.
        const bool digestAhead = !useUserKey || !userKey.trimmed().isEmpty();
        // As the caller handed it over, for a second read (the caller's is fresh: the copy is small).
        const TKV6LoggerDataSet before = dataSet;
        for (const bool ahead : {digestAhead, false}) {
            QFile file;
            if (!OpenRegularFileForReading(fileName, kMaxKVXTextBytes, file, &resultText)) {
                result = KVXResult::ErrorLoadingDataFile;
                return;
            }
            const std::optional<QByteArray> bytes = ReadKVXFileText(file, file.size(), kMaxKVXTextBytes, &resultText);
            if (!bytes) {
                result = KVXResult::ErrorLoadingDataFile;
                return;
            }
            file.close();
            TDigestAhead digest(ahead ? *bytes : QByteArray(), useUserKey ? userKey : defaultKey);
            Doc document;
            const auto numbersRead = [&digest, &bytes](std::uint32_t start, std::uint32_t end) {
                digest.NumbersRead(*bytes, start, end);
            };
            if (!document.Parse(*bytes, SignalKVXReaderAlive, numbersRead)) {
                resultText = QLatin1String(KVXRootNotFound);
                result = KVXResult::ErrorLoadingDataFile;
                return;
            }
            result = ReadDocument(document, digest, defaultKey, useUserKey, userKey, dataSet, resultText);
            if (!digest.NeedsWholeText())
                break;
            // Read again, parsed and digested as one: the second text is all that counts.
            dataSet = before;
            resultText.clear();
        }
        if (result == KV6Result::OK)
            dataSet.DataSource = KV6DataSetSource::File;
    } catch (const std::exception& e) {
        result = KV6Result::Exception;
        resultText = KVXExceptionText(QString::fromStdString(e.what()));
    }
}

}  // namespace kvw
