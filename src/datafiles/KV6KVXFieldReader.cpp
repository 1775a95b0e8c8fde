/*
 * Fills a data set from the elements of a KVX file, driven by the field tables. ReadKVXHeader and
 * ReadKVXBody both run ReadFields, which walks a table in order, turns each element's text into
 * the kind its entry names and stores it through the entry's member pointer. Lists go to a
 * callback, which reads their records with ReadRecords or ReadChannel, and these call ReadFields
 * again with their own tables. Refused values leave as EKVXRangeError, and what was stored before
 * the throw stays in the data set.
 */
#include "datafiles/KV6KVXFieldReader.h"

#include "datafiles/KV6KVXFieldAccess.h"
#include "datafiles/KV6MetaDataImageRegistry.h"

#include <cstring>
#include <limits>

namespace kvw {

namespace {

std::int64_t IntegerOrZero(const std::optional<QString>& text)
{
    std::int64_t value = 0;
    // Missing text and text that is not a whole number both give 0. The parse result has to be
    // tested because a failed parse can leave digits behind: "12.5" sets value to 12 before it is
    // turned down.
    return text && ParseKVXInteger(*text, value) ? value : 0;
}

template <class R>
void ReadInteger(R& record, const TKVXField<R>& f, const std::optional<QString>& text)
{
    std::int64_t value = IntegerOrZero(text);
    switch (f.Kind) {
    case TKVXKind::Unsigned:
        // Negative text is let through down to -2147483648 and then wraps, so -1 is stored as
        // 4294967295, the same 32 bits. A number that fits neither signed nor unsigned 32 bits
        // becomes 0.
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
            value = 0;
        KVXSetInteger(record, f.Member, static_cast<std::int64_t>(static_cast<std::uint32_t>(value)));
        break;
    // Values out of range are pulled to the nearest bound instead of refused: with bounds 0 and
    // 11, 12 is stored as 11 and -1 as 0.
    case TKVXKind::Byte: KVXSetInteger(record, f.Member, std::clamp<std::int64_t>(value, f.Minimum, f.Maximum)); break;
    case TKVXKind::Ranged:
        // Here a value outside the bounds ends the load. A missing element arrives as 0, so it
        // passes wherever the bounds include 0.
        if (value < f.Minimum || value > f.Maximum)
            throw EKVXRangeError(QStringLiteral("Range check error: %1 %2").arg(QLatin1String(f.Name)).arg(value)
                                     .toStdString());
        KVXSetInteger(record, f.Member, value);
        break;
    case TKVXKind::Boolean:
    case TKVXKind::Flag: KVXSetInteger(record, f.Member, value != 0 ? 1 : 0); break;
    default:
        // Integer and Revision land here. The check must come before the store, since
        // KVXSetInteger casts without one: 2147483648 becomes 0 here rather than a negative
        // number.
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            value = 0;
        KVXSetInteger(record, f.Member, value);
        break;
    }
}

// A value that is there but reads as no number would otherwise become its default without a word:
// a limit of 0 in a trip kept as evidence. `place` says where the field is ("Channel 2").
[[noreturn]] void RefuseNotANumber(const QString& place, const char* name, const QString& text)
{
    constexpr qsizetype kShownCharacters = 40;
    const QString shown = text.size() > kShownCharacters ? text.left(kShownCharacters) + QStringLiteral("...") : text;
    // All three strings go into one arg call, which fills the markers in a single pass. With
    // chained calls a "%2" inside the file's text would be taken for a marker.
    throw EKVXRangeError(QStringLiteral("%1\"%2\" holds \"%3\", which is not a number this program can read")
                             .arg(place.isEmpty() ? QString() : place + QLatin1Char(' '), QLatin1String(name), shown)
                             .toStdString());
}

// Reads the plain fields of one record; `groups` reads the lists, `after` runs after each field.
template <class R, class Groups, class After>
void ReadFields(const TKVXReadNode& node, R& record, const std::vector<TKVXField<R>>& fields, double firstSample,
                const QString& place, Groups&& groups, After&& after)
{
    for (const TKVXField<R>& f : fields) {
        // A skipped field keeps the value the record already had, and neither callback runs for
        // it.
        if (f.Flags & KVXFieldFlag::NotRead)
            continue;
        switch (f.Kind) {
        case TKVXKind::Text: {
            QString text = node.Text(f.Name).value_or(QString());
            if (f.MaxLength > 0)
                text.truncate(f.MaxLength);
            KVXSetText(record, f.Member, text);
            break;
        }
        case TKVXKind::Integer:
        case TKVXKind::Revision:
        case TKVXKind::Unsigned:
        case TKVXKind::Byte:
        case TKVXKind::Ranged:
        case TKVXKind::Boolean:
        case TKVXKind::Flag: ReadInteger(record, f, node.Text(f.Name)); break;
        case TKVXKind::Date:
        case TKVXKind::Real: {
            // The default stands only while the element is missing. An element that is there but
            // empty does not parse, so it is refused like other unreadable text.
            double value = (f.Flags & KVXFieldFlag::DefaultFirstSample) ? firstSample : f.Default;
            const std::optional<QString> text = node.Text(f.Name);
            if (text && !ParseKVXNumber(*text, value))
                RefuseNotANumber(place, f.Name, *text);
            KVXSetReal(record, f.Member, value);
            break;
        }
        case TKVXKind::Version: KVXSetVersion(record, f.Member, TextToVersion(node.Text(f.Name).value_or(QString()))); break;
        case TKVXKind::EncodingName:
        case TKVXKind::HashName:
        case TKVXKind::CompressionName:
        case TKVXKind::EncryptionName: break;  // the header reader takes these
        // Comments, Channels, Markers, CalibrationPoints and Samples have no single value to
        // store, so the caller's callback takes them.
        default: groups(f); break;
        }
        after(f);
    }
}

constexpr auto NoGroups = [](const auto&) {};
constexpr auto NothingAfter = [](const auto&) {};

// `place` and `item` name each record where a refusal tells of it ("Channel 1 CalibrationPoint 2").
template <class R>
std::vector<R> ReadRecords(const std::vector<std::unique_ptr<TKVXReadNode>>& items, const std::vector<TKVXField<R>>& fields,
                           std::size_t limit, const QString& place, const char* item)
{
    std::vector<R> records;
    for (const auto& node : items) {
        if (limit > 0 && records.size() >= limit)
            break;
        R record{};
        // The record is not in the vector yet, so size() + 1 numbers it from 1.
        const QString recordPlace = (place.isEmpty() ? QString() : place + QLatin1Char(' ')) +
                                    QLatin1String(item) + QLatin1Char(' ') + QString::number(records.size() + 1);
        ReadFields(*node, record, fields, 0, recordPlace, NoGroups, NothingAfter);
        records.push_back(std::move(record));
    }
    return records;
}

void ReadChannel(const TKVXReadNode& node, TKV6LoggerChannel& channel, const QString& place, const TKVXReadRules& rules)
{
    ReadFields(node, channel, KVXChannelFields(), 0, place, [&](const TKVXChannelField& f) {
        if (f.Kind == TKVXKind::CalibrationPoints) {
            if (const auto items = node.Items(f.Name, "CalibrationPoint")) {
                // With a limit of 3 and 5 items, ReadRecords returns 3 points and the resize
                // brings the array to 5. When the list is missing, the channel keeps the points it
                // had.
                channel.CalibrationPoints = ReadRecords(*items, KVXPointFields(),
                                                        static_cast<std::size_t>(rules.MaxCalibrationPoints), place,
                                                        "CalibrationPoint");
                // The count is the array's length: points past the limit keep zero values.
                channel.CalibrationPoints.resize(items->size());
            }
        } else if (f.Kind == TKVXKind::Samples) {
            node.Samples(channel.Samples);
        }
    }, NothingAfter);
}

void ReadChannels(const TKVXReadNode& body, TKV6LoggerDataSet& dataSet, const TKVXReadRules& rules)
{
    const auto items = body.Items("Channels", "Channel");
    if (!items)
        return;
    // Channels are filled in place by position, and entries the file does not reach keep their
    // earlier contents.
    for (std::size_t i = 0; i < items->size(); ++i) {
        if (i >= dataSet.Channels.size()) {
            if (rules.ExtraChannelFails)
                throw EKVXRangeError("Range check error: more than eight channels");
            break;
        }
        ReadChannel(*(*items)[i], dataSet.Channels[i], QStringLiteral("Channel %1").arg(i + 1), rules);
    }
}

}  // namespace

TKV6InterfaceResult ReadKVXHeader(const TKVXReadNode& header, TKV6LoggerDataSet& dataSet, TKVXHeaderNames& names,
                                  QString& resultText)
{
    // LDSDateOfFirstSample is a body field, so the default for GraphLDSDateTimeAtLeft is whatever
    // the data set holds at this call. It is the file's own date only if the body was read before.
    const double firstSample = dataSet.LDSDateOfFirstSample;
    // This pass runs before ReadFields, so a missing format name returns with the data set
    // untouched, though names may already hold those found earlier.
    for (const TKVXDataSetField& f : KVXHeaderFields()) {
        if (!(f.Flags & KVXFieldFlag::Required))
            continue;
        const std::optional<QString> text = header.Text(f.Name);
        if (!text) {
            resultText = KVXNodeNotFoundText(QLatin1String(f.Name));
            return KVXResult::ErrorLoadingDataFile;
        }
        // The last branch takes every kind not tested above it, so a new Required kind needs a
        // branch of its own or its text lands in Encryption.
        QString* target = f.Kind == TKVXKind::EncodingName ? &names.Encoding
                          : f.Kind == TKVXKind::HashName   ? &names.Hash
                          : f.Kind == TKVXKind::CompressionName ? &names.Compression
                                                                 : &names.Encryption;
        *target = *text;
    }
    ReadFields(header, dataSet, KVXHeaderFields(), firstSample, QString(), NoGroups, NothingAfter);
    return KV6Result::OK;
}

namespace {

void CheckCommentLengths(const std::vector<TKV6CommentEntry>& comments)
{
    for (const TKV6CommentEntry& c : comments) {
        for (const QString* text : {&c.Author, &c.Editor, &c.Title, &c.Text}) {
            if (text->size() > kLongestKVXCommentText)
                throw EKVXRangeError(QStringLiteral("A comment of the file holds %1 characters; at most %2 are read")
                                         .arg(text->size())
                                         .arg(kLongestKVXCommentText)
                                         .toStdString());
        }
    }
}

}  // namespace

void ReadKVXBody(const TKVXReadNode& body, TKV6LoggerDataSet& dataSet, const TKVXReadRules& rules)
{
    const auto groups = [&](const TKVXDataSetField& f) {
        if (f.Kind == TKVXKind::Comments) {
            // Comments are cleared before the list is looked up, so a file without one leaves no
            // old comments. Channels and markers differ: without their list the earlier ones stay.
            dataSet.Comments.clear();
            dataSet.ClearModifiedFlags();
            if (const auto items = body.Items(f.Name, "Comment")) {
                // The count is tested before ReadRecords, so an oversized list is refused before a
                // single record is built.
                if (items->size() > kMostKVXComments)
                    throw EKVXRangeError(QStringLiteral("The file holds %1 comments; at most %2 are read")
                                             .arg(items->size())
                                             .arg(kMostKVXComments)
                                             .toStdString());
                dataSet.Comments = ReadRecords(*items, KVXCommentFields(), 0, QString(), "Comment");
                CheckCommentLengths(dataSet.Comments);
            }
        } else if (f.Kind == TKVXKind::Channels) {
            ReadChannels(body, dataSet, rules);
        } else if (f.Kind == TKVXKind::Markers) {
            if (const auto items = body.Items(f.Name, "Marker"))
                dataSet.Markers = ReadRecords(*items, KVXMarkerFields(), 0, QString(), "Marker");
        }
    };
    const auto after = [&](const TKVXDataSetField& f) {
        // The dump is made from both LoggerClass and MetaData, so MetaData has to stand before
        // LoggerClass in KVXBodyFields. If it came later, the dump would be made from the data
        // set's earlier text.
        if (std::strcmp(f.Name, "LoggerClass") == 0)
            DumpMetaDataForClass(dataSet.LoggerClass, dataSet.MetaData, dataSet.MetaDataDump);
    };
    ReadFields(body, dataSet, KVXBodyFields(), 0, QString(), groups, after);
}

}  // namespace kvw
