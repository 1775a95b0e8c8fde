/*
 * Holds the tables that tie element names to record members, and the number, digest and format
 * rules that go with them. The reader walks each table in order, so the order of entries matters
 * as well as their names. The parse functions ignore the locale and expect a point, which the text
 * functions pass as their separator. Once a header is read, the Derive functions turn its format
 * names into codes, and CheckKVXDigest relies on the hash code set there. The tables are built
 * once and then shared, and the alive signal is one callback for the whole process.
 */
#include "datafiles/KV6KVXFileDeclarations.h"

#include "datafiles/KVXDigestKeyCache.h"
#include "foundation/FloatDigits.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "loggermodel/StoredSamplePrecision.h"

#include <array>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kvw {

namespace {

using DS = TKV6LoggerDataSet;
using CE = TKV6CommentEntry;
using CH = TKV6LoggerChannel;
using K = TKVXKind;
namespace F = KVXFieldFlag;

// The member's type is deduced and wrapped in the variant, so a member of a type the variant does
// not list fails to compile. The kind is not checked against that type: a Real kind on an integer
// member compiles, but KVXSetReal then stores nothing. The default counts only for Date and Real
// fields, as ReadFields uses it nowhere else.
template <class R, class M>
TKVXField<R> Field(const char* name, K kind, M R::*member, double defaultValue = 0)
{
    return {name, kind, TKVXMember<R>(member), defaultValue};
}

// The bounds are inclusive, and the kind decides what they do in ReadInteger: Byte clamps to them,
// while Ranged throws. Other kinds ignore them, so Limited with Integer would have no effect on
// reading.
template <class R, class M>
TKVXField<R> Limited(const char* name, K kind, M R::*member, std::int32_t minimum, std::int32_t maximum)
{
    TKVXField<R> field{name, kind, TKVXMember<R>(member)};
    field.Minimum = minimum;
    field.Maximum = maximum;
    return field;
}

// The entry carries no member pointer, so its kind must be one that ReadFields passes to the
// groups callback. It still needs its place in the table, because that sets when the list is read.
template <class R>
TKVXField<R> Group(const char* name, K kind)
{
    return {name, kind};
}

// This replaces the flags and does not add to them, so a field that needs two flags must get both
// in one call.
TKVXDataSetField WithFlags(TKVXDataSetField field, std::uint8_t flags)
{
    field.Flags = flags;
    return field;
}

// The index is the status number, so the order is fixed: an entry put in the middle would shift
// the text of each status after it. The size of 11 has to grow with the list, and a size larger
// than the list would leave null pointers at the end.
constexpr std::array<const char*, 11> DigestStatusExplanations{
    "The digest status of this file in unknown.  The file is possibly damaged, or is not a Kelvanorix data file.",
    "An internal error occurred when calculating the digest of the data file contents. The file is possibly "
    "damaged, or is not a Kelvanorix data file.",
    "This file was saved from a legacy Kelvanorix data file that used a 32-bit CRC for integrity checking.  The "
    "CRC was incorrect in the original file. The original file was possibly damaged, or was not a Kelvanorix data "
    "file",
    "This file was saved from a legacy Kelvanorix data file that used a 32-bit CRC for integrity checking.  The "
    "CRC was correct in the original file.",
    "The Kelvanorix installation that produced this data file did not have the digest option enabled.  The "
    "integrity of the data cannot be verified.",
    "This file was saved from a later version of Kelvanorix that uses a format for the digest that is not "
    "supported by this version.  The integrity of the data cannot be verified.  You should upgrade Kelvanorix.",
    "This file contains a digest but the integrity of the data in the file cannot be verified because no local "
    "passphrase is specified.  Go to Options/File Saving to specify a passphrase that matches the one used to "
    "produce the file.",
    "This file contains a digest but the digest does not agree with the data in the file.  The file could be "
    "damaged, have parts missing, or the data may have been tampered with.  The integrity of the data cannot be "
    "verified. This message can also result if the file was saved with a key - in this case the same key needs "
    "to be entered in the Digest Options. Go to Options/File Saving to specify a passphrase that matches the one "
    "used when the file was saved.",
    "This file contains a digest but the digest does not match the digest calculated using the local passphrase. "
    "The integrity of the data cannot be verified.  Go to Options/File Saving to specify a passphrase that matches "
    "the one used to produce the file.",
    "This file contains a digest and the digest matches the digest calculated from the file data.  The integrity "
    "of the data can be verified to the certainty level of the digest used (HMAC256)",
    "This data in this dataset is from a logger and no digest has been calculated.  When the dataset is saved to a "
    "disk file the digest will be calculated.",
};

// A static inside the function is built on first use, so the signal can be set or raised during
// the start-up of other static objects without depending on their order.
std::function<void()>& AliveSignal()
{
    static std::function<void()> signal;
    return signal;
}

}  // namespace

QString DigestStatusExplanation(unsigned status)
{
    // The valid range is 0 to 10. Status 11 or higher gives an empty string instead of reading
    // past the array.
    return status < DigestStatusExplanations.size() ? QString::fromLatin1(DigestStatusExplanations[status])
                                                    : QString();
}

// A reader finds an element by these names alone. If a name here is changed, files with the old
// name read as if the element were missing and take the default without an error, except for the
// four Required names, where ReadKVXHeader fails.
const std::vector<TKVXDataSetField>& KVXHeaderFields()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The four format entries point at members, but ReadFields passes over their kinds: the names
    // go to TKVXHeaderNames, and the Derive functions set the members. DataFileID is marked
    // NotRead, so loading leaves that member as it was.
    static const std::vector<TKVXDataSetField> fields{
        WithFlags(Field("DataFileID", K::Text, &DS::DataFileID), F::NotRead),
        Field("DataWebFileID", K::Text, &DS::DataWebFileID),
        Field("SoftwareVersionSaved", K::Version, &DS::SoftwareVersionSaved),
        Field("FileFormatRevision", K::Revision, &DS::FileFormatRevision),
        Field("Digest", K::Text, &DS::Digest),
        WithFlags(Field("EncodingFormat", K::EncodingName, &DS::EncodingFormat), F::Required),
        WithFlags(Field("HashFormat", K::HashName, &DS::HashFormat), F::Required),
        WithFlags(Field("CompressionFormat", K::CompressionName, &DS::CompressionFormat), F::Required),
        WithFlags(Field("EncryptionFormat", K::EncryptionName, &DS::EncryptionFormat), F::Required),
        Field("UTCDateTimeFileLastSaved", K::Date, &DS::UTCDateTimeFileLastSaved),
        Field("TimezoneOffsetFileLastSaved", K::Date, &DS::TimezoneOffsetFileLastSaved, -1),
        Field("TimezoneNameFileLastSaved", K::Text, &DS::TimezoneNameFileLastSaved),
        WithFlags(Field("GraphLDSDateTimeAtLeft", K::Date, &DS::GraphLDSDateTimeAtLeft), F::DefaultFirstSample),
        Field("GraphPixelsPerDay", K::Real, &DS::GraphPixelsPerDay, 1024),
        Field("GraphLoggedValueAtTop", K::Real, &DS::GraphLoggedValueAtTop, 50),
        Field("GraphPixelsPerLoggedValue", K::Real, &DS::GraphPixelsPerLoggedValue, 76.8),
        // Added later: readers that predate them skip them and keep reading the scales above.
        Field("GraphLDSDateTimeAtRight", K::Date, &DS::GraphLDSDateTimeAtRight),
        Field("GraphLoggedValueAtBottom", K::Real, &DS::GraphLoggedValueAtBottom),
        Field("ShowGraphComments", K::Boolean, &DS::ShowGraphComments),
        Field("StartSample", K::Integer, &DS::StartSample),
        Field("EndSample", K::Integer, &DS::EndSample),
        Field("CursorSample", K::Integer, &DS::CursorSample),
    };
    return fields;
}

// Order matters in this table. MetaData must stay ahead of LoggerClass, because ReadKVXBody makes
// the metadata dump as soon as LoggerClass is read. Kinds differ in how strict they are:
// FirmwareBuildNumber is Ranged, so 70000 stops the load, while CaseAppearance is Byte, so 300 is
// stored as 255.
const std::vector<TKVXDataSetField>& KVXBodyFields()
{
    static const std::vector<TKVXDataSetField> fields{
        Field("FirmwareVersion", K::Version, &DS::FirmwareVersion),
        Limited("FirmwareBuildNumber", K::Ranged, &DS::FirmwareBuildNumber, 0, 65535),
        Field("SoftwareVersionCreated", K::Version, &DS::SoftwareVersionCreated),
        Field("OriginalFileFormatRevision", K::Integer, &DS::OriginalFileFormatRevision),
        Field("OriginalFileID", K::Text, &DS::OriginalFileID),
        Field("UserName", K::Text, &DS::UserName),
        Field("Computer", K::Text, &DS::Computer),
        Field("Workgroup", K::Text, &DS::Workgroup),
        Field("Organization", K::Text, &DS::Organization),
        Field("MetaData", K::Text, &DS::MetaData),
        Field("UTCDateTimeFileCreated", K::Date, &DS::UTCDateTimeFileCreated),
        Field("TimezoneOffsetFileCreated", K::Date, &DS::TimezoneOffsetFileCreated, -1),
        Field("TimezoneNameFileCreated", K::Text, &DS::TimezoneNameFileCreated),
        Group<DS>("Comments", K::Comments),
        Field("SerialNumber", K::Integer, &DS::SerialNumber),
        Field("FormattedSerialNumber", K::Text, &DS::FormattedSerialNumber),
        Field("FactoryConfigOK", K::Boolean, &DS::FactoryConfigOK),
        Limited("FactoryResetNeeded", K::Byte, &DS::FactoryResetNeeded, 0, 3),
        Field("LoggedSamplesRecoverable", K::Boolean, &DS::LoggedSamplesRecoverable),
        Limited("BatteryType", K::Byte, &DS::BatteryType, 0, 11),
        Field("BatteryCapacityAH", K::Real, &DS::BatteryCapacityAH),
        Field("BatteryRemainingAvailable", K::Boolean, &DS::BatteryRemainingAvailable),
        Field("BatteryRemainingAH", K::Real, &DS::BatteryRemainingAH),
        Field("BatteryRemainingPercent", K::Real, &DS::BatteryRemainingPercent),
        Field("UTCDateOfBuild", K::Date, &DS::UTCDateOfBuild),
        Field("LDSDateOfActivation", K::Date, &DS::LDSDateOfActivation),
        Field("LoggerDescription", K::Text, &DS::LoggerDescription),
        Limited("LoggerType", K::Byte, &DS::LoggerType, 0, 10),
        Limited("LoggerClass", K::Byte, &DS::LoggerClass, 0, 5),
        Field("MemorySize", K::Integer, &DS::MemorySize),
        Field("LoggerCapacity", K::Integer, &DS::LoggerCapacity),
        Field("SampleCapacity", K::Integer, &DS::SampleCapacity),
        Field("SamplesLogged", K::Integer, &DS::SamplesLogged),
        Field("AllSamplesLogged", K::Integer, &DS::AllSamplesLogged),
        Limited("LoggerMode", K::Byte, &DS::LoggerMode, 0, 5),
        Field("TotalSamples", K::Integer, &DS::TotalSamples),
        Field("TotalTrips", K::Integer, &DS::TotalTrips),
        Field("Full", K::Boolean, &DS::Full),
        Field("Overwriting", K::Boolean, &DS::Overwriting),
        Field("LDSDateTimeSamplesRead", K::Date, &DS::LDSDateTimeSamplesRead),
        Field("TimeZoneOffsetSamplesRead", K::Date, &DS::TimeZoneOffsetSamplesRead, -1),
        Field("TimeZoneNameSamplesRead", K::Text, &DS::TimeZoneNameSamplesRead),
        Field("TimeZoneOffsetStarted", K::Date, &DS::TimeZoneOffsetStarted, -1),
        Limited("TimeZoneIDStarted", K::Ranged, &DS::TimeZoneIDStarted, 0, 255),
        Field("LDSDateStarted", K::Date, &DS::LDSDateStarted),
        Field("LDSDateOfInitialSample", K::Date, &DS::LDSDateOfInitialSample),
        Field("LDSDateOfFirstSample", K::Date, &DS::LDSDateOfFirstSample),
        Field("LDSDateOfLastSample", K::Date, &DS::LDSDateOfLastSample),
        Field("TSN", K::Unsigned, &DS::TSN),
        Field("RecalExpiryEnable", K::Boolean, &DS::RecalExpiryEnable),
        Field("RecalExpirySupported", K::Boolean, &DS::RecalExpirySupported),
        Field("GracePeriod", K::Date, &DS::GracePeriod),
        Field("RecalExpiryPeriod", K::Date, &DS::RecalExpiryPeriod),
        Field("DisplayedRecalExpiryUTCDate", K::Date, &DS::DisplayedRecalExpiryUTCDate),
        Field("ProgrammedRecalExpiryUTCDate", K::Date, &DS::ProgrammedRecalExpiryUTCDate),
        Field("ManufactureUTCDate", K::Date, &DS::ManufactureUTCDate),
        Limited("RecalExpiryStatus", K::Byte, &DS::RecalExpiryStatus, 0, 7),
        Field("RefurbishCount", K::Integer, &DS::RefurbishCount),
        Limited("CaseAppearance", K::Byte, &DS::CaseAppearance, 0, 255),
        [] {
            // The lambda is there because MaxLength has no helper like Limited. It runs once,
            // while the table is built.
            TKVXDataSetField field = Field("OwnerName", K::Text, &DS::OwnerName);
            // ReadFields cuts longer text down without an error, so "ABCDEFGHIJ" is stored as
            // "ABCDEFGH". In the other entries the limit is not set here.
            field.MaxLength = 8;
            return field;
        }(),
        Field("Locked", K::Boolean, &DS::Locked),
        Limited("LoggingMode", K::Byte, &DS::LoggingMode, 0, 6),
        Field("UserData", K::Text, &DS::UserData),
        Field("Colour", K::Integer, &DS::Colour),
        Field("SamplePeriod", K::Date, &DS::SamplePeriod),
        Field("TimeTillNextSample", K::Date, &DS::TimeTillNextSample),
        Field("StartDelay", K::Date, &DS::StartDelay),
        Field("StartDelayRemaining", K::Date, &DS::StartDelayRemaining),
        Field("StartDelayAvailable", K::Boolean, &DS::StartDelayAvailable),
        Field("LoopOverwrite", K::Boolean, &DS::LoopOverwrite),
        Field("StartWithButton", K::Boolean, &DS::StartWithButton),
        Field("StopWithButton", K::Boolean, &DS::StopWithButton),
        Field("MarkWithButton", K::Boolean, &DS::MarkWithButton),
        Field("MarkWithEvent", K::Boolean, &DS::MarkWithEvent),
        Field("EnableLED", K::Boolean, &DS::EnableLED),
        Field("ReuseWithButton", K::Boolean, &DS::ReuseWithButton),
        Field("StartOnDateTimeAvailable", K::Boolean, &DS::StartOnDateTimeAvailable),
        Field("StartOnDateTimeEnable", K::Boolean, &DS::StartOnDateTimeEnable),
        Field("StartOnUTCDateTime", K::Date, &DS::StartOnUTCDateTime),
        Field("UnitsFahrenheit", K::Boolean, &DS::UnitsFahrenheit),
        Field("LowerLimitExternalAlarm", K::Boolean, &DS::LowerLimitExternalAlarm),
        Field("UpperLimitExternalAlarm", K::Boolean, &DS::UpperLimitExternalAlarm),
        Field("SREExternalAlarm", K::Boolean, &DS::SREExternalAlarm),
        Field("LowBatteryExternalAlarm", K::Boolean, &DS::LowBatteryExternalAlarm),
        Field("MinimumTemperature", K::Real, &DS::MinimumTemperature),
        Field("MaximumTemperature", K::Real, &DS::MaximumTemperature),
        Field("Resolution", K::Real, &DS::Resolution),
        Group<DS>("Channels", K::Channels),
        Group<DS>("Markers", K::Markers),
    };
    return fields;
}

// ReadRecords starts each comment from an empty record and no entry sets a default, so missing
// numbers read as 0 and missing text as empty. Flag and Boolean are read the same way, with a
// nonzero number counting as true. The length limit on the four text fields is not in the table:
// CheckCommentLengths applies it after the list is read.
const std::vector<TKVXCommentField>& KVXCommentFields()
{
    static const std::vector<TKVXCommentField> fields{
        Field("Locked", K::Flag, &CE::Locked),
        Field("DateTimeEnable", K::Flag, &CE::DateTimeEnable),
        Field("ValueEnable", K::Flag, &CE::ValueEnable),
        Field("XPosition", K::Integer, &CE::XPosition),
        Field("YPosition", K::Integer, &CE::YPosition),
        Field("UTCDateTimeCreated", K::Date, &CE::UTCDateTimeCreated),
        Field("UTCDateTimeEdited", K::Date, &CE::UTCDateTimeEdited),
        Field("LDSDateTimePosition", K::Date, &CE::LDSDateTimePosition),
        Field("ValuePosition", K::Real, &CE::ValuePosition),
        Field("Author", K::Text, &CE::Author),
        Field("Editor", K::Text, &CE::Editor),
        Field("Title", K::Text, &CE::Title),
        Field("Text", K::Text, &CE::Text),
    };
    return fields;
}

// Resolution defaults to 1 here, while the body field of the same name defaults to 0. The two
// delays and SRELimit are Ranged, so 256 in one of them stops the load, whereas a LoggedParameter
// of 9 is clamped to 3. CalibrationPoints and Samples have no member and are read by ReadChannel.
const std::vector<TKVXChannelField>& KVXChannelFields()
{
    static const std::vector<TKVXChannelField> fields{
        Limited("LoggedParameter", K::Byte, &CH::LoggedParameter, 0, 3),
        Limited("TemperatureSensor", K::Byte, &CH::TemperatureSensor, 0, 13),
        Limited("HumiditySensor", K::Byte, &CH::HumiditySensor, 0, 4),
        Limited("SensorLocation", K::Byte, &CH::SensorLocation, 0, 4),
        Field("UpperLimit", K::Real, &CH::UpperLimit),
        Field("LowerLimit", K::Real, &CH::LowerLimit),
        Limited("AlarmDelay", K::Ranged, &CH::AlarmDelay, 0, 255),
        Limited("SREDelay", K::Ranged, &CH::SREDelay, 0, 255),
        Limited("SRELimit", K::Ranged, &CH::SRELimit, 0, 255),
        Field("SREEnable", K::Boolean, &CH::SREEnable),
        Field("UpperLimitExceeded", K::Boolean, &CH::UpperLimitExceeded),
        Field("LowerLimitExceeded", K::Boolean, &CH::LowerLimitExceeded),
        Limited("SafeRangeStatus", K::Byte, &CH::SafeRangeStatus, 0, 10),
        Field("InternalError", K::Boolean, &CH::InternalError),
        Field("MaximumSaturation", K::Boolean, &CH::MaximumSaturation),
        Field("MinimumSaturation", K::Boolean, &CH::MinimumSaturation),
        Field("LoggedSamplesMean", K::Real, &CH::LoggedSamplesMean),
        Field("LoggedSamplesMinimum", K::Real, &CH::LoggedSamplesMinimum),
        Field("LoggedSamplesMaximum", K::Real, &CH::LoggedSamplesMaximum),
        Field("DisplayUpperLimit", K::Real, &CH::DisplayUpperLimit),
        Field("DisplayLowerLimit", K::Real, &CH::DisplayLowerLimit),
        Field("MaxLoggedValue", K::Real, &CH::MaxLoggedValue),
        Field("MinLoggedValue", K::Real, &CH::MinLoggedValue),
        Field("Resolution", K::Real, &CH::Resolution, 1),
        Group<CH>("CalibrationPoints", K::CalibrationPoints),
        Group<CH>("Samples", K::Samples),
    };
    return fields;
}

// Both fields are Real, so a point lacking one of them reads it as 0, while text that is no number
// stops the load and the message names the channel and the point.
const std::vector<TKVXPointField>& KVXPointFields()
{
    static const std::vector<TKVXPointField> fields{
        Field("Value", K::Real, &TKV6CalibrationPoint::Value),
        Field("Correction", K::Real, &TKV6CalibrationPoint::Correction),
    };
    return fields;
}

// Both fields are Integer, so missing or unreadable text gives 0 and does not stop the load,
// unlike the Real fields of a calibration point.
const std::vector<TKVXMarkerField>& KVXMarkerFields()
{
    static const std::vector<TKVXMarkerField> fields{
        Field("SampleNumber", K::Integer, &TMarkerEntry::SampleNumber),
        Field("NumberOfMarkers", K::Integer, &TMarkerEntry::NumberOfMarkers),
    };
    return fields;
}

namespace {

// The largest magnitude whose 15-digit text reads back as a double: the text of the largest double
// itself rounds up past it, to a number no double holds.
constexpr double kLargestKVXReal = 1.79769313486231E+308;
// That rounded-up text, as files saved before the writer held to the bound carry it.
constexpr long double kLargestKVXRealRoundedUp = 1.79769313486232E+308L;

}  // namespace

QString KVXRealText(double value)
{
    // Only finite values are pulled back to the bound, and infinities and NaN pass through
    // unchanged. The largest double, about 1.7976931348623157E+308, would round up to
    // 1.79769313486232E+308 at 15 digits, so it is written as 1.79769313486231E+308. copysign
    // keeps a negative value negative.
    if (std::isfinite(value) && std::fabs(value) > kLargestKVXReal)
        value = std::copysign(kLargestKVXReal, value);
    return ExponentText(value, 15, 4, u'.');
}

QString KVXDateText(double value)
{
    // The point is passed explicitly because ParseKVXNumber reads with std::from_chars, which
    // takes no decimal comma whatever the locale.
    return FixedText(value, 8, u'.');
}

QString KVXXMLSampleText(double value)
{
    // The XML form passes 4 here and the JSON form 3, so the two sample functions cannot stand in
    // for each other.
    return FixedText(value, 4, u'.');
}

QString KVXJSONSampleText(double value)
{
    return FixedText(value, 3, u'.');
}

namespace {

// Values read from a logger are held at this precision already (StoredSamplePrecision.h).
constexpr int kSampleDecimals = kStoredSampleDecimals;

} // namespace

// Returns the position just past the last character written, and AppendKVXJSONSampleText gets the
// length from it. The caller must supply room for KVXJSONSampleTextMaxLength characters. The
// precision follows kStoredSampleDecimals, while KVXJSONSampleText passes its own 3, so a change
// to one does not reach the other.
char* WriteKVXJSONSampleText(char* out, double value)
{
    return WriteFixedChars(out, value, kSampleDecimals);
}

void AppendKVXJSONSampleText(QByteArray& text, double value)
{
    char buffer[KVXJSONSampleTextMaxLength];
    // The arguments are evaluated before append runs, so the buffer is filled by the time it is
    // copied. The length is passed along, so the text needs no terminating zero.
    text.append(buffer, WriteKVXJSONSampleText(buffer, value) - buffer);
}

QString KVXVersionText(const TVersionNumber& version)
{
    return QStringLiteral("%1.%2.%3.%4").arg(version.major).arg(version.minor).arg(version.release).arg(version.build);
}

bool ParseKVXInteger(const QString& text, std::int64_t& value)
{
    // std::from_chars does not skip leading spaces, hence the trim. Characters outside Latin-1 do
    // not survive the conversion as digits, so text holding them is turned down. The byte array
    // must stay alive while first and last point into it.
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over here. A
    // lone "+" leaves nothing to read and fails.
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be used up, so "12.5" and "7 days" fail. Value may still have been
    // changed to 12 or 7, so callers must go by the result. A number too large for 64 bits fails
    // and leaves value as it was.
    return error == std::errc() && end == last && first != last;
}

bool ParseKVXNumber(const QString& text, double& value)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (first != last && *first == '+')
        ++first;
    // Takes both plain and exponent forms, such as "76.8" and "7.68E+01". It also takes "inf" and
    // "nan", so a true result does not promise a finite number.
    const auto [end, error] = std::from_chars(first, last, value);
    // This error covers numbers too small for a double as well as too large ones, and value has
    // not been set in either case. The second try needs a long double with a wider range than
    // double; where the two types are alike it fails as well and the function returns false.
    if (error == std::errc::result_out_of_range && end == last) {
        // The largest doubles as earlier saves wrote them read back as the largest double.
        long double wide = 0;
        const auto [wideEnd, wideError] = std::from_chars(first, last, wide);
        // "1.79769313486232E+308" passes both bounds, while "1.8E+308" is above the upper one and
        // stays refused. The test against 1 keeps out tiny numbers: "1E-400" may fit a long double
        // and would otherwise turn into the largest double.
        if (wideError == std::errc() && wideEnd == last && std::fabs(wide) <= kLargestKVXRealRoundedUp &&
            std::fabs(wide) > 1) {
            // Only the sign of wide is used. When such a value is saved again, KVXRealText lowers
            // it to 1.79769313486231E+308, which reads back without this detour.
            value = std::copysign(std::numeric_limits<double>::max(), static_cast<double>(wide));
            return true;
        }
    }
    return error == std::errc() && end == last && first != last;
}

TKV6InterfaceResult DigestKVXBody(const QByteArray& bodyText, const QByteArray& keyText, TDigest32& digest,
                                  std::uint8_t hashFormat)
{
    // The empty function means that no progress is reported; everything else is the same as in the
    // stepwise form, so both give the same digest.
    return DigestKVXBodyInSteps(bodyText, keyText, digest, hashFormat, {});
}

TKV6InterfaceResult DigestKVXBodyInSteps(const QByteArray& bodyText, const QByteArray& keyText, TDigest32& digest,
                                         std::uint8_t hashFormat,
                                         const std::function<void(qsizetype done)>& stepDone)
{
    // Cleared first, so a caller whose key cannot be made finds zeros and not the digest of an
    // earlier call. The result code must still be checked before the digest is used.
    digest.fill(0);
    QByteArray digestKey;
    if (!GetKVXDigestKey(keyText, digestKey))
        return KV6Result::Exception;
    const bool ok = CalculateDataFileDigest(bodyText, hashFormat, digestKey, digest, stepDone);
    // The key bytes are overwritten once the digest is done. This has to stay after the
    // calculation, which would otherwise run with a key of zeros.
    digestKey.fill('\0');
    return ok ? KV6Result::OK : KV6Result::Exception;
}

// Needs Digest and HashFormat set beforehand, by ReadKVXHeader and DeriveKVXEncodingAndHash. The
// outcome is in DigestStatus, not in the result: a mismatch also returns OK, and an error comes
// back only when the digester fails. The digester is passed in, so a caller can supply its own way
// to compute the digest.
TKV6InterfaceResult CheckKVXDigest(TKV6LoggerDataSet& dataSet, const QByteArray& bodyText,
                                   const QByteArray& defaultKey, bool useUserKey, const QByteArray& userKey,
                                   const TKVXBodyDigester& digester)
{
    TDigest32 stored{};
    TextToDigest(dataSet.Digest, stored);
    std::copy(stored.begin(), stored.end(), dataSet.DigestValue.begin());
    // DigestValue holds the stored digest first and the computed one from DigestSize on. The
    // second part is zeroed here, so it stays zero on each path that returns before a digest is
    // computed.
    std::fill(dataSet.DigestValue.begin() + DigestSize, dataSet.DigestValue.end(), 0);
    dataSet.DigestStatus = KV6DigestStatus::Unknown;
    if (dataSet.HashFormat == HashFormatNone) {
        dataSet.DigestStatus = KV6DigestStatus::NoDigest;
        return KV6Result::OK;
    }
    // A "Test" digest is only the body's length: anyone can forge it, so it never verifies.
    if (dataSet.HashFormat != HashFormatSHA256)
        return KV6Result::OK;
    // The trim serves only this test. A key that is not blank goes to the digester as given, with
    // its outer spaces.
    if (useUserKey && userKey.trimmed().isEmpty()) {
        dataSet.DigestStatus = KV6DigestStatus::NoLocalKey;
        return KV6Result::OK;
    }
    TDigest32 computed{};
    const TKV6InterfaceResult result =
        digester(bodyText, useUserKey ? userKey : defaultKey, computed, dataSet.HashFormat);
    // The status is still Unknown at this point, so a failed calculation is not reported as a
    // mismatch.
    if (result != KV6Result::OK)
        return result;
    std::copy(computed.begin(), computed.end(), dataSet.DigestValue.begin() + DigestSize);
    // The two mismatch statuses tell the user different things: UserKeyMismatch says that the
    // user's own key was in use, so a wrong key is a possible cause along with changed data.
    if (CompareDigests32(stored, computed))
        dataSet.DigestStatus = KV6DigestStatus::DigestOK;
    else
        dataSet.DigestStatus = useUserKey ? KV6DigestStatus::UserKeyMismatch : KV6DigestStatus::Mismatch;
    return KV6Result::OK;
}

void DeriveKVXEncodingAndHash(TKV6LoggerDataSet& dataSet, const QString& encodingName, const QString& hashName)
{
    dataSet.EncodingFormat = EncodingFormatFromName(encodingName);
    // A blank digest overrides the hash name: with "" stored, even a file that names a known hash
    // gets HashFormatNone, and CheckKVXDigest then reports NoDigest. Digest must therefore have
    // been read from the header before this call.
    dataSet.HashFormat = dataSet.Digest.trimmed().isEmpty() ? HashFormatNone : HashFormatFromName(hashName);
}

// Unlike the encoding and hash names, an unknown name here fails the load. Compression is looked
// at first, so when both names are unknown only that one is reported and EncryptionFormat is left
// as it was.
TKV6InterfaceResult DeriveKVXCompressionAndEncryption(TKV6LoggerDataSet& dataSet, const QString& compressionName,
                                                      const QString& encryptionName, QString& resultText)
{
    dataSet.CompressionFormat = CompressionFormatFromName(compressionName);
    // The unknown code has already been stored in the data set by now, so after a failure
    // CompressionFormat must not be relied on.
    if (dataSet.CompressionFormat == FormatUnknown) {
        resultText = QStringLiteral("Unknown compression format: %1").arg(compressionName);
        return KVXResult::ErrorLoadingDataFile;
    }
    dataSet.EncryptionFormat = EncryptionFormatFromName(encryptionName);
    if (dataSet.EncryptionFormat == FormatUnknown) {
        resultText = QStringLiteral("Unknown encryption format: %1").arg(encryptionName);
        return KVXResult::ErrorLoadingDataFile;
    }
    return KV6Result::OK;
}

QString KVXNodeNotFoundText(const QString& name)
{
    return QStringLiteral("Node not found: \"%1\"").arg(name);
}

QString KVXExceptionText(const QString& message)
{
    return QStringLiteral("Exception (%1) loading file").arg(message);
}

void SetKVXReaderAliveSignal(std::function<void()> signal)
{
    // A new signal replaces the previous one, and an empty function turns the signal off. Whatever
    // the function captures must live until it is replaced, since it is kept for the rest of the
    // process.
    AliveSignal() = std::move(signal);
}

void SignalKVXReaderAlive()
{
    // Calling an empty std::function throws std::bad_function_call, so this test lets readers
    // raise the signal when none has been set. The second pair of brackets calls the stored
    // function.
    if (AliveSignal())
        AliveSignal()();
}

}  // namespace kvw
