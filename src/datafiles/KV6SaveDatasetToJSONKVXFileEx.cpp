/*
 * Writes a data set as a JSON KVX file of three members: an identification, the header and the
 * body. Tables of field descriptions drive the output, and callbacks write the nested lists the
 * tables name. The body is built first, because its exact text is digested and the digest is
 * stored in the data set before the header is written from it. The whole text is assembled in
 * memory, and only then is the file replaced in one step.
 */
#include "datafiles/KV6SaveDatasetToJSONKVXFileEx.h"

#include "datafiles/KV6JSONTextWriterEx.h"
#include "datafiles/KV6KVXFieldAccess.h"
#include "foundation/AtomicFileSave.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/FileUtilities.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace kvw {

namespace {

using W = TKV6JSONTextWriterEx;

// The order of the table is the order in the file, so reordering a body table changes the digested
// text. The last flag tells the writer that no member follows. Kinds without a case of their own
// go to groups, which must pass the flag on.
template <class R, class Groups>
void WriteFields(W& w, const R& record, const std::vector<TKVXField<R>>& fields, Groups&& groups)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TKVXField<R>& f = fields[i];
        const bool last = i + 1 == fields.size();
        switch (f.Kind) {
        case TKVXKind::Text: w.StringMember(f.Name, KVXTextOf(record, f.Member), last); break;
        case TKVXKind::Integer:
        case TKVXKind::Byte:
        case TKVXKind::Ranged:
        case TKVXKind::Flag: w.IntegerMember(f.Name, KVXIntegerOf(record, f.Member), last); break;
        case TKVXKind::Unsigned:
            // Values above 2147483647 come out negative in the file: 4294967295 is written as -1.
            w.IntegerMember(f.Name, static_cast<std::int32_t>(KVXIntegerOf(record, f.Member)), last);
            break;
        case TKVXKind::Boolean: w.BooleanMember(f.Name, KVXIntegerOf(record, f.Member) != 0, last); break;
        case TKVXKind::Date:
        case TKVXKind::Real: w.RealMember(f.Name, KVXRealOf(record, f.Member), last); break;
        case TKVXKind::Version: w.StringMember(f.Name, KVXVersionText(KVXVersionOf(record, f.Member)), last); break;
        // This revision, and the hash, compression and encryption names below, come from constants
        // rather than from the record: they describe what this writer produces, whatever the data
        // set was loaded from.
        case TKVXKind::Revision: w.IntegerMember(f.Name, KVXFileFormatRevision, last); break;
        case TKVXKind::EncodingName:
            w.StringMember(f.Name, EncodingFormatName(static_cast<std::uint8_t>(KVXIntegerOf(record, f.Member))), last);
            break;
        case TKVXKind::HashName: w.StringMember(f.Name, HashFormatName(HashFormatSHA256), last); break;
        case TKVXKind::CompressionName:
            w.StringMember(f.Name, CompressionFormatName(CompressionFormatNone), last);
            break;
        case TKVXKind::EncryptionName: w.StringMember(f.Name, EncryptionFormatName(EncryptionFormatNone), last); break;
        default: groups(f, last); break;
        }
    }
}

// A list of records as an array of objects.
template <class R, class Groups>
void WriteObjectArray(W& w, const char* name, const std::vector<R>& items, const std::vector<TKVXField<R>>& fields,
                      bool last, Groups&& groups)
{
    w.BeginArray(name);
    for (std::size_t i = 0; i < items.size(); ++i) {
        w.BeginObjectInArray();
        WriteFields(w, items[i], fields, groups);
        w.EndObject(i + 1 == items.size());
    }
    w.EndArray(last);
}

// For tables without nested lists; a list field in such a table would be passed over in silence.
constexpr auto NoGroups = [](const auto&, bool) {};

void WriteChannel(W& w, const TKV6LoggerChannel& channel)
{
    WriteFields(w, channel, KVXChannelFields(), [&](const TKVXChannelField& f, bool last) {
        if (f.Kind == TKVXKind::CalibrationPoints) {
            // Without points the member is left out altogether, unlike the samples, which give an
            // empty array. The member before it was written with last false, so another field has
            // to follow this one in the table.
            if (!channel.CalibrationPoints.empty())
                WriteObjectArray(w, f.Name, channel.CalibrationPoints, KVXPointFields(), last, NoGroups);
        } else if (f.Kind == TKVXKind::Samples) {
            w.BeginArray(f.Name);
            const qsizetype count = static_cast<qsizetype>(channel.Samples.size());
            for (qsizetype i = 0; i < count; ++i)
                w.SampleElement(channel.Samples[static_cast<std::size_t>(i)], i + 1 == count);
            w.EndArray(last);
        }
    });
}

void WriteBody(W& w, const TKV6LoggerDataSet& dataSet)
{
    w.BeginObject("Body");
    WriteFields(w, dataSet, KVXBodyFields(), [&](const TKVXDataSetField& f, bool last) {
        if (f.Kind == TKVXKind::Comments) {
            WriteObjectArray(w, f.Name, dataSet.Comments, KVXCommentFields(), last, NoGroups);
        } else if (f.Kind == TKVXKind::Markers) {
            WriteObjectArray(w, f.Name, dataSet.Markers, KVXMarkerFields(), last, NoGroups);
        } else if (f.Kind == TKVXKind::Channels) {
            w.BeginArray(f.Name);
            for (std::size_t i = 0; i < dataSet.Channels.size(); ++i) {
                w.BeginObjectInArray();
                WriteChannel(w, dataSet.Channels[i]);
                w.EndObject(i + 1 == dataSet.Channels.size());
            }
            w.EndArray(last);
        }
    });
    // Body is the last member of the document; BuildJSONKVXText adds the closing brace of the
    // whole.
    w.EndObject(true);
}

qsizetype EstimatedBodySize(const TKV6LoggerDataSet& dataSet)
{
    qsizetype samples = 0;
    for (const TKV6LoggerChannel& channel : dataSet.Channels)
        samples += static_cast<qsizetype>(channel.Samples.size());
    // Used only to reserve memory, not as a limit. Two channels of 1000 samples each give 16384 +
    // 2000 * 16 = 48384 bytes.
    return 16384 + samples * 16;
}

TKV6InterfaceResult UpdateDigest(TKV6LoggerDataSet& dataSet, const QByteArray& bodyText, const QByteArray& keyText)
{
    const std::uint8_t state = dataSet.DigestStatus;
    // In other states the stored digest is left as it is and the call still succeeds, so saving
    // does not put a fresh digest on a set whose earlier check did not end well.
    if (state != KV6DigestStatus::LegacyCRCOK && state != KV6DigestStatus::DigestOK &&
        state != KV6DigestStatus::NotCalculated)
        return KV6Result::OK;
    // Calculated into a local value first, so a failure leaves the stored digest unchanged.
    TDigest32 digest{};
    const TKV6InterfaceResult result = DigestKVXBody(bodyText, keyText, digest, HashFormatSHA256);
    if (result != KV6Result::OK)
        return result;
    std::copy(digest.begin(), digest.end(), dataSet.DigestValue.begin());
    dataSet.Digest = DigestToText(digest);
    // LegacyCRCOK keeps its status although the digest is now a SHA-256 one; only NotCalculated
    // moves on to DigestOK.
    if (state == KV6DigestStatus::NotCalculated)
        dataSet.DigestStatus = KV6DigestStatus::DigestOK;
    return KV6Result::OK;
}

}  // namespace

TKV6InterfaceResult BuildJSONKVXText(TKV6LoggerDataSet& dataSet, const QByteArray& keyText, QByteArray& text,
                                     bool formatted, bool compress, bool encrypt)
{
    text.clear();
    // Refused before anything is built, with the data set unchanged and the text empty.
    if (compress || encrypt)
        return KVXResult::FormatNotImplemented;
    W identification(formatted);
    identification.RawMember("FEFID", formatted ? QByteArrayLiteral("\"SOJSONHR\"") : QByteArrayLiteral("\"SOJSON\""),
                             false);
    W body(formatted);
    body.Reserve(EstimatedBodySize(dataSet));
    WriteBody(body, dataSet);
    // Must run on the very bytes appended below and before the header is written, or the file
    // would carry the digest of an earlier state.
    const TKV6InterfaceResult result = UpdateDigest(dataSet, body.Text(), keyText);
    if (result != KV6Result::OK)
        return result;
    // The file keeps the span the window showed, which a window of any width can show again.
    dataSet.StoreGraphSpan();
    W header(formatted);
    header.BeginObject("Header");
    WriteFields(header, dataSet, KVXHeaderFields(), NoGroups);
    header.EndObject(false);

    text.reserve(3 + identification.Text().size() + header.Text().size() + body.Text().size());
    // These three bytes open the file in both the formatted and the compact form.
    text.append("{\r\n", 3);
    text.append(identification.Text());
    text.append(header.Text());
    text.append(body.Text());
    text.append('}');
    return KV6Result::OK;
}

void SaveDatasetToJSONKVXFile(TKV6LoggerDataSet& dataSet, const QByteArray& keyText, const QString& fileName,
                              TKV6InterfaceResult& result, bool formatted)
{
    result = KV6Result::OK;
    try {
        const QFileInfo info(fileName);
        QString why;
        if (!MakeFolderPath(info.absolutePath(), &why)) {
            // The result code alone does not say which folder, nor that a link was refused.
            NoteFileSaveFailure(info.absoluteFilePath(), why);
            result = KVXResult::ErrorCreatingFolder;
            return;
        }
        QByteArray text;
        // A refusal, such as one over the key, returns before the target is opened, so an existing
        // file of that name keeps its content.
        result = BuildJSONKVXText(dataSet, keyText, text, formatted);
        if (result != KV6Result::OK)
            return;
        if (!SaveFileAtomically(info.absoluteFilePath(), text))
            result = KV6Result::Exception;
    } catch (const std::exception&) {
        result = KV6Result::Exception;
    }
}

}  // namespace kvw
