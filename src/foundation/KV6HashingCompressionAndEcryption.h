#pragma once

#include "foundation/Libeay32HMAC.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace kvw {

// Format codes named by a data file's header. Code 0 means "not recognised" in every table.
inline constexpr std::uint8_t FormatUnknown = 0;

inline constexpr std::uint8_t HashFormatNone = 1;
inline constexpr std::uint8_t HashFormatTest = 2;   // the body length, for tests
inline constexpr std::uint8_t HashFormatSHA256 = 3; // HMAC-SHA256

inline constexpr std::uint8_t CompressionFormatNone = 1;
// Runs of four zero bytes shortened; lossy for input holding FEh FCh.
inline constexpr std::uint8_t CompressionFormatTest = 2;
inline constexpr std::uint8_t CompressionFormatZIP = 3; // zlib

inline constexpr std::uint8_t EncryptionFormatNone = 1;
inline constexpr std::uint8_t EncryptionFormatTest = 2; // letter case swapped
// The AES stream; its strength follows the key's length.
inline constexpr std::uint8_t EncryptionFormatAES256 = 3;

inline constexpr std::uint8_t EncodingFormatLegacy = 1;
inline constexpr std::uint8_t EncodingFormatXML = 2;
inline constexpr std::uint8_t EncodingFormatJSON = 3;
inline constexpr std::uint8_t EncodingFormatJSONFormatted = 4;

inline constexpr std::uint8_t KeyKindNone = 1;
inline constexpr std::uint8_t KeyKindDefault = 2;
inline constexpr std::uint8_t KeyKindUser = 3;

// A header stores the name; names are compared without regard to letter case. Out-of-range
// codes name as code 0; unknown names give code 0.
QString HashFormatName(std::uint8_t code);
QString CompressionFormatName(std::uint8_t code);
QString EncryptionFormatName(std::uint8_t code);
QString EncodingFormatName(std::uint8_t code);
QString KeyKindName(std::uint8_t code);
std::uint8_t HashFormatFromName(const QString& name);
std::uint8_t CompressionFormatFromName(const QString& name);
std::uint8_t EncryptionFormatFromName(const QString& name);
std::uint8_t EncodingFormatFromName(const QString& name);
std::uint8_t KeyKindFromName(const QString& name);

// Key texts (byte strings).
QByteArray PadOrCutText(const QByteArray& text, int n);
QByteArray PadDigestKeyTo32(const QByteArray& text);
QByteArray DescrambleText(const QByteArray& stored);
QByteArray GetSettingTextKey();       // 16 bytes
QByteArray GetDefaultDigestKeyText(); // 32 bytes

// Inflation stops with failure past this size: a small damaged or hostile file must not expand
// without bound. Memory images are well under a kilobyte.
inline constexpr qsizetype MaxDecompressedSize = 16 * 1024 * 1024;

// Each returns its success; on failure the destination (or digest) is empty (or zero) and must
// not be used. Format 1 ("None") is no transform and fails like an unknown format.
// The digest, given `stepDone`, tells it how much of the message it has read as it goes (see
// HMACSHA256OfBytesInSteps).
bool CalculateDataFileDigest(const QByteArray& message, std::uint8_t hashFormat, const QByteArray& key,
                             TDigest32& digest, const std::function<void(qsizetype done)>& stepDone = {});
bool CompressDataStream(const QByteArray& source, std::uint8_t compressionFormat, QByteArray& destination);
bool DecompressDataStream(const QByteArray& source, std::uint8_t compressionFormat, QByteArray& destination,
                          qsizetype maxSize = MaxDecompressedSize);
// The key is taken as a short string (its first 255 bytes) and used as the pass phrase.
bool EncryptDataStream(const QByteArray& source, QByteArray& destination, std::uint8_t encryptionFormat,
                       const QByteArray& key);
bool DecryptDataStream(const QByteArray& source, QByteArray& destination, std::uint8_t encryptionFormat,
                       const QByteArray& key);

// Constant-time comparison of two digests.
bool CompareDigests32(const TDigest32& a, const TDigest32& b);

inline bool ByteEqualsOne(std::uint8_t b)
{
    return b == 1;
}

} // namespace kvw
