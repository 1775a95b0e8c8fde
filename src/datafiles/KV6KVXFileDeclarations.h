#pragma once

// What the XML and JSON forms of KVX data files share: the element tables of the header and the
// body, the text forms of values, the body digest and the digest states.

#include "foundation/FloatDigits.h"
#include "foundation/Libeay32HMAC.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace kvw {

inline constexpr std::int32_t KVXFileFormatRevision = 10;

// Result codes of the KVX readers and writers.
namespace KVXResult {
inline constexpr TKV6InterfaceResult FileIsEmpty = 62;             // missing or empty file
inline constexpr TKV6InterfaceResult FormatNotImplemented = 68;    // compression or encryption asked for
inline constexpr TKV6InterfaceResult ErrorCreatingFolder = 159;
inline constexpr TKV6InterfaceResult ErrorLoadingDataFile = 160;
inline constexpr TKV6InterfaceResult ErrorGeneratingFile = 166;
}  // namespace KVXResult

// Digest states of a data set.
namespace KV6DigestStatus {
inline constexpr std::uint8_t Unknown = 0;
inline constexpr std::uint8_t InternalError = 1;
inline constexpr std::uint8_t LegacyCRCBad = 2;
inline constexpr std::uint8_t LegacyCRCOK = 3;
inline constexpr std::uint8_t NoDigest = 4;
inline constexpr std::uint8_t UnsupportedFormat = 5;
inline constexpr std::uint8_t NoLocalKey = 6;
inline constexpr std::uint8_t Mismatch = 7;
inline constexpr std::uint8_t UserKeyMismatch = 8;
inline constexpr std::uint8_t DigestOK = 9;
inline constexpr std::uint8_t NotCalculated = 10;
}  // namespace KV6DigestStatus

// The explanation shown with a digest state; empty past the table.
QString DigestStatusExplanation(unsigned status);

// Raised by the readers for a value outside a range it must lie in; the loader reports it as 41.
class EKVXRangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a value is written and read.
enum class TKVXKind : std::uint8_t {
    Text,          // the text itself
    Integer,       // decimal; missing or not a number: 0
    Unsigned,      // unsigned 32-bit (XML) or the same bits signed (JSON)
    Byte,          // an integer limited to Minimum..Maximum
    Ranged,        // an integer that must lie in Minimum..Maximum
    Boolean,       // "0"/"1" or false/true
    Flag,          // a Boolean written as the number 0 or 1 in the JSON form
    Date,          // days; missing or not a number: Default
    Real,          // missing or not a number: Default
    Version,       // "a.b.c.d"
    Revision,      // an integer; the writer always writes the current revision
    EncodingName,  // name of the encoding code
    HashName,      // written "SHA256"
    CompressionName,  // written "None"
    EncryptionName,   // written "None"
    Comments,
    Channels,
    CalibrationPoints,
    Samples,
    Markers,
};

template <class R>
using TKVXMember = std::variant<std::monostate, QString R::*, std::int32_t R::*, std::uint32_t R::*,
                                std::uint16_t R::*, std::uint8_t R::*, bool R::*, double R::*,
                                TVersionNumber R::*>;

// Reader rules beyond the kind.
namespace KVXFieldFlag {
inline constexpr std::uint8_t NotRead = 1;             // written, never read back
inline constexpr std::uint8_t Required = 2;            // a header without it fails the load
inline constexpr std::uint8_t DefaultFirstSample = 4;  // default: LDSDateOfFirstSample
}  // namespace KVXFieldFlag

template <class R>
struct TKVXField {
    const char* Name;
    TKVXKind Kind;
    TKVXMember<R> Member{};
    double Default = 0;
    std::int32_t Minimum = 0;
    std::int32_t Maximum = 0;
    std::uint8_t Flags = 0;
    int MaxLength = 0;  // characters kept by the reader; 0 for all
};

using TKVXDataSetField = TKVXField<TKV6LoggerDataSet>;
using TKVXCommentField = TKVXField<TKV6CommentEntry>;
using TKVXChannelField = TKVXField<TKV6LoggerChannel>;
using TKVXPointField = TKVXField<TKV6CalibrationPoint>;
using TKVXMarkerField = TKVXField<TMarkerEntry>;

// In file order.
const std::vector<TKVXDataSetField>& KVXHeaderFields();
const std::vector<TKVXDataSetField>& KVXBodyFields();
const std::vector<TKVXCommentField>& KVXCommentFields();
const std::vector<TKVXChannelField>& KVXChannelFields();
const std::vector<TKVXPointField>& KVXPointFields();
const std::vector<TKVXMarkerField>& KVXMarkerFields();

// Text forms of the files.
QString KVXRealText(double value);       // 1.02400000000000E+0003
QString KVXDateText(double value);       // 45000.50000000 (XML)
QString KVXXMLSampleText(double value);  // -123456.7800
QString KVXJSONSampleText(double value); // 23.457
// The same text written to a byte buffer without temporaries: samples are the bulk of a file.
// The longest text (of the largest double) fits in the given length; returns the text's end.
inline constexpr int KVXJSONSampleTextMaxLength = kFixedCharsCapacity;
char* WriteKVXJSONSampleText(char* out, double value);
void AppendKVXJSONSampleText(QByteArray& text, double value);
QString KVXVersionText(const TVersionNumber& version);

// Parsing of value texts. Integer parsing takes an optional sign and decimal digits, blanks
// around; false for anything else or past 64 bits.
bool ParseKVXInteger(const QString& text, std::int64_t& value);
bool ParseKVXNumber(const QString& text, double& value);

// HMAC-SHA256 of the body text under the pass-phrase digest of the key text. Result 0, or 41
// when no digest could be computed (a digest that was never computed must not be compared).
TKV6InterfaceResult DigestKVXBody(const QByteArray& bodyText, const QByteArray& keyText, TDigest32& digest,
                                  std::uint8_t hashFormat);
// The same, telling `stepDone` how much of the body it has read as CalculateDataFileDigest does.
TKV6InterfaceResult DigestKVXBodyInSteps(const QByteArray& bodyText, const QByteArray& keyText, TDigest32& digest,
                                         std::uint8_t hashFormat,
                                         const std::function<void(qsizetype done)>& stepDone);

// Works out a body's digest as DigestKVXBody does; a reader may have it ready.
using TKVXBodyDigester = std::function<TKV6InterfaceResult(
    const QByteArray& bodyText, const QByteArray& keyText, TDigest32& digest, std::uint8_t hashFormat)>;

// The reading side's digest check: sets DigestValue and DigestStatus from the file's Digest text,
// the hash format and the body text as the reader found it. Only a keyed digest (hash format 3)
// can verify. Returns 0 or 41.
TKV6InterfaceResult CheckKVXDigest(TKV6LoggerDataSet& dataSet, const QByteArray& bodyText,
                                   const QByteArray& defaultKey, bool useUserKey, const QByteArray& userKey,
                                   const TKVXBodyDigester& digester = DigestKVXBody);

// Header format codes from their names. Hash: 1 for a blank digest whatever the name.
void DeriveKVXEncodingAndHash(TKV6LoggerDataSet& dataSet, const QString& encodingName, const QString& hashName);
// 0, or 160 with "Unknown compression format: %s" / "Unknown encryption format: %s".
TKV6InterfaceResult DeriveKVXCompressionAndEncryption(TKV6LoggerDataSet& dataSet, const QString& compressionName,
                                                      const QString& encryptionName, QString& resultText);

// Result texts of the readers.
inline constexpr char KVXRootNotFound[] = "Root node not found";
inline constexpr char KVXHeaderNotFound[] = "Header not found";
inline constexpr char KVXBodyNotFound[] = "Body not found";
QString KVXNodeNotFoundText(const QString& name);
QString KVXExceptionText(const QString& message);

// Long reads tell the crash reporter's freeze detection that the program is alive; installed by
// the shell, nothing by default.
void SetKVXReaderAliveSignal(std::function<void()> signal);
void SignalKVXReaderAlive();

}  // namespace kvw
