/*
 * Turns an XML KVX file into a logger data set. The bytes become a tree of plain elements, and
 * TXMLReadNode wrappers hand its texts, lists and samples to the KVX field readers while that tree
 * is alive. The header is read first, because the formats it names are settled before the digest
 * of the re-serialised body is checked, and the body is read last. Parse errors travel as
 * exceptions up to the two public functions, which turn them into a result code or an empty text.
 */
#include "datafiles/KV6LoadDataSetFromVCLKVXFile.h"

#include "datafiles/KV6KVXFieldReader.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/SafeFileOpening.h"
#include "foundation/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <exception>

namespace kvw {

namespace {

// ParseDocument counts the node of the document itself too, so 64 nested elements are accepted and
// the 65th is refused. The limit also bounds the recursion of Serialise.
constexpr int MaxElementDepth = 64;
constexpr qsizetype AliveSampleInterval = 300;

struct TXMLElement {
    QString Name;
    QString Text;
    std::vector<TXMLElement> Children;

    // Gives the first direct child of that name; a later duplicate is not seen.
    const TXMLElement* Child(QLatin1String name) const
    {
        for (const TXMLElement& child : Children)
            if (child.Name == name)
                return &child;
        return nullptr;
    }
};

class EXMLError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Files declare UTF-8; one whose bytes are not is taken as Windows-1252, as every text we read.
QByteArray AsUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of a state kept
    // for a later call.
    QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work only when its result is turned into a QString, so hasError() depends
    // on this otherwise unused text.
    const QString text = probe.decode(bytes);
    return probe.hasError() ? FromWindows1252(bytes).toUtf8() : bytes;
}

// The whole document as a tree of elements; texts of elements with children are ignored later.
TXMLElement ParseDocument(const QByteArray& bytes)
{
    TXMLElement document;
    // The path from the document to the innermost open element. Children grows only on the last
    // entry, whose earlier children are already closed and popped, so a reallocation cannot move
    // an element that is still on the path.
    std::vector<TXMLElement*> open{&document};
    QXmlStreamReader reader(AsUtf8(bytes));
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD: throw EXMLError("document type declarations are not accepted");
        case QXmlStreamReader::StartElement:
            if (static_cast<int>(open.size()) > MaxElementDepth)
                throw EXMLError("elements nested too deeply");
            open.back()->Children.push_back(TXMLElement{reader.name().toString(), {}, {}});
            open.push_back(&open.back()->Children.back());
            break;
        case QXmlStreamReader::EndElement: open.pop_back(); break;
        // Appended, not assigned, since one text can arrive in several pieces, for example around
        // a comment.
        case QXmlStreamReader::Characters: open.back()->Text += reader.text(); break;
        default: break;  // entity references stay unexpanded; comments and instructions are skipped
        }
    }
    // atEnd() is also true after an error, so without this test a truncated document would pass as
    // a complete tree.
    if (reader.hasError())
        throw EXMLError(reader.errorString().toStdString());
    return document;
}

void AppendEscaped(QString& out, const QString& text)
{
    for (const QChar ch : text) {
        if (ch == u'&')
            out += QLatin1String("&amp;");
        else if (ch == u'<')
            out += QLatin1String("&lt;");
        else if (ch == u'>')
            out += QLatin1String("&gt;");
        else
            out += ch;
    }
}

// Text beside child elements is dropped, while a leaf's text is kept to the last blank.
// Re-indenting a file therefore leaves its digest text alone, but a space added inside a value
// changes it.
void Serialise(QString& out, const TXMLElement& element)
{
    out += u'<' + element.Name;
    if (element.Children.empty() && element.Text.isEmpty()) {
        out += QLatin1String("/>");
        return;
    }
    out += u'>';
    if (element.Children.empty())
        AppendEscaped(out, element.Text);
    for (const TXMLElement& child : element.Children)
        Serialise(out, child);
    out += QLatin1String("</") + element.Name + u'>';
}

QByteArray SerialisedElement(const TXMLElement& element)
{
    QString text;
    Serialise(text, element);
    return text.toUtf8();
}

// Holds a reference into the tree, so neither a node nor the nodes it returns from Items may
// outlive the document.
class TXMLReadNode final : public TKVXReadNode {
public:
    explicit TXMLReadNode(const TXMLElement& element) : element_(element) {}

    // An absent element gives no value, a present but empty one an empty text, so the field
    // readers can tell the two apart.
    std::optional<QString> Text(const char* name) const override
    {
        const TXMLElement* child = element_.Child(QLatin1String(name));
        return child ? std::optional<QString>(child->Text) : std::nullopt;
    }

    std::optional<std::vector<std::unique_ptr<TKVXReadNode>>> Items(const char* list, const char* item) const override
    {
        // A missing list gives no value; a list without matching items gives an empty vector.
        const TXMLElement* parent = element_.Child(QLatin1String(list));
        if (!parent)
            return std::nullopt;
        std::vector<std::unique_ptr<TKVXReadNode>> items;
        for (const TXMLElement& child : parent->Children)
            if (child.Name == QLatin1String(item))
                items.push_back(std::make_unique<TXMLReadNode>(child));
        return items;
    }

    bool Samples(TDynamicArrayOfDouble& samples) const override
    {
        const TXMLElement* parent = element_.Child(QLatin1String("LoggedSamples"));
        if (!parent)
            return false;
        samples.clear();
        samples.reserve(parent->Children.size());
        for (const TXMLElement& child : parent->Children) {
            if (child.Name != QLatin1String("v"))
                continue;
            // Holds at 0, 300, 600 and so on samples stored, so a long list keeps signalling while
            // it is parsed.
            if (static_cast<qsizetype>(samples.size()) % AliveSampleInterval == 0)
                SignalKVXReaderAlive();
            double value = 0;
            // A text that is no number still takes its place as 0; dropping it would move the
            // later samples to earlier positions.
            if (!ParseKVXNumber(child.Text, value))
                value = 0;
            samples.push_back(value);
        }
        return true;
    }

private:
    const TXMLElement& element_;
};

const TXMLElement* RootElement(const TXMLElement& document)
{
    return document.Children.empty() ? nullptr : &document.Children.front();
}

TKV6InterfaceResult ReadDocument(const TXMLElement& document, const QByteArray& defaultKey, bool useUserKey,
                                 const QByteArray& userKey, TKV6LoggerDataSet& dataSet, QString& resultText)
{
    const TXMLElement* root = RootElement(document);
    if (!root || root->Name != QLatin1String("KelvanorixDataFile")) {
        resultText = QLatin1String(KVXRootNotFound);
        return KVXResult::ErrorLoadingDataFile;
    }
    const TXMLElement* header = root->Child(QLatin1String("Header"));
    if (!header) {
        resultText = QLatin1String(KVXHeaderNotFound);
        return KVXResult::ErrorLoadingDataFile;
    }
    TKVXHeaderNames names;
    TKV6InterfaceResult result = ReadKVXHeader(TXMLReadNode(*header), dataSet, names, resultText);
    if (result != KV6Result::OK)
        return result;
    DeriveKVXEncodingAndHash(dataSet, names.Encoding, names.Hash);
    result = DeriveKVXCompressionAndEncryption(dataSet, names.Compression, names.Encryption, resultText);
    if (result != KV6Result::OK)
        return result;
    const TXMLElement* body = root->Child(QLatin1String("Body"));
    if (!body) {
        resultText = QLatin1String(KVXBodyNotFound);
        return KVXResult::ErrorLoadingDataFile;
    }
    // Comes before ReadKVXBody, so a body that fails the check is not copied in; the header fields
    // are in the data set by then.
    result = CheckKVXDigest(dataSet, SerialisedElement(*body), defaultKey, useUserKey, userKey);
    if (result != KV6Result::OK)
        return result;
    ReadKVXBody(TXMLReadNode(*body), dataSet, TKVXReadRules{});
    return KV6Result::OK;
}

}  // namespace

// Takes Body from under the root whatever the root is called. Even an empty body serialises to its
// own tag, so an empty text always means failure.
QByteArray CanonicalKVXBodyText(const QByteArray& xmlDocument, bool* ok)
{
    if (ok)
        *ok = false;
    try {
        const TXMLElement document = ParseDocument(xmlDocument);
        const TXMLElement* root = RootElement(document);
        const TXMLElement* body = root ? root->Child(QLatin1String("Body")) : nullptr;
        if (!body)
            return {};
        if (ok)
            *ok = true;
        return SerialisedElement(*body);
    } catch (const std::exception&) {
        return {};
    }
}

void LoadDataSetFromXMLKVXFile(const QString& fileName, const QByteArray& defaultKey, bool useUserKey,
                               QString& resultText, TKV6InterfaceResult& result, TKV6LoggerDataSet& dataSet,
                               const QByteArray& userKey)
{
    result = KV6Result::OK;
    resultText.clear();
    try {
        const QFileInfo info(fileName);
        // A missing path or a folder gets the same result as an empty file, with no result text.
        if (!info.isFile() || info.size() == 0) {
            result = KVXResult::FileIsEmpty;
            return;
        }
        QByteArray bytes;
        QString failure;
        if (!ReadRegularFile(fileName, kMaxDataFileBytes, &bytes, &failure))
            throw EXMLError(failure.toStdString());
        const TXMLElement document = ParseDocument(bytes);
        // Reset only after the parse, so a document that cannot be read or parsed leaves the data
        // set untouched.
        dataSet.HashFormat = FormatUnknown;
        dataSet.CompressionFormat = FormatUnknown;
        dataSet.EncryptionFormat = FormatUnknown;
        result = ReadDocument(document, defaultKey, useUserKey, userKey, dataSet, resultText);
        if (result == KV6Result::OK)
            dataSet.DataSource = KV6DataSetSource::File;
    } catch (const std::exception& e) {
        result = KV6Result::Exception;
        resultText = KVXExceptionText(QString::fromStdString(e.what()));
    }
}

}  // namespace kvw
