#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace kvw {

inline constexpr int DigestSize = 32;
using TDigest32 = std::array<std::uint8_t, DigestSize>;

// Each routine first zeroes its digest. A false result means the digest must not be written,
// compared or used as a key: a zero digest is never passed off as a real one.

// SHA-256 of the text's bytes (the empty text gives the digest of the empty message).
bool SHA256OfText(const QByteArray& text, TDigest32& digest);

// HMAC with SHA-256; the key and the message are taken as bytes, either may be empty.
bool HMACSHA256OfBytes(const QByteArray& key, const QByteArray& message, TDigest32& digest);
bool HMACSHA256OfText(const QByteArray& key, const QByteArray& message, TDigest32& digest);
// The same over the message in steps of `step` bytes, telling `stepDone` after each how many bytes
// it has taken in: another thread may then change or drop those bytes.
bool HMACSHA256OfBytesInSteps(const QByteArray& key, const QByteArray& message, TDigest32& digest, qsizetype step,
                              const std::function<void(qsizetype done)>& stepDone);

// 64 upper-case hexadecimal digits in byte order.
QString DigestToText(const TDigest32& digest);

// The 32 digest bytes as a byte string.
QByteArray DigestToRawString(const TDigest32& digest);

// Hexadecimal pairs to bytes: a character that is no hexadecimal digit counts as 0, an odd last
// digit is ignored, at most 32 bytes are taken and the rest stays zero.
void TextToDigest(const QString& text, TDigest32& digest);

// Makes sure the library's digest and cipher tables are ready; false when they cannot be.
bool EnsureOpenSSLAlgorithms();

} // namespace kvw
