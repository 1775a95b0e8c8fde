#pragma once

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kvw {

// Logger pass phrases: at most 32 characters after trimming, no control characters. The logger
// keeps a salted, repeated SHA-256 digest of the phrase; Jov loggers keep its first 4 bytes
// (little-endian), Orvo and Pavo loggers its first 16. A phrase is hashed as Windows-1252 bytes.

inline constexpr int MaxPassPhraseCharacters = 32;
inline constexpr int PassPhraseDigestRounds = 10000;
inline constexpr int PassPhraseDigest16Size = 16;

QString SanitisePassPhrase(const QString& text);
bool PassPhraseIsBlank(const QString& text);
// The request to clear a logger's pass phrase: a decimal integer equal to 0, sign allowed.
bool PassPhraseIsZero(const QString& text);
bool SamePassPhrase(const QString& a, const QString& b);
// "OK" or the message of the first fault.
QString ValidatePassPhrase(const QString& text);
bool PassPhraseIsValid(const QString& text);
// Whether a result is the logger's refusal of a pass phrase, not a failure of the line.
bool PassPhraseRefusal(TKV6InterfaceResult result);

// The 32-byte digest. False (and an empty digest) when it could not be computed: a zero digest
// would read as "no pass phrase" to a Jov logger, so a failure is never turned into one.
bool CalculatePassPhraseDigest(const QString& text, QByteArray& digest);
// The same with an explicit 32-byte salt instead of the configured one.
bool CalculatePassPhraseDigest(const QString& text, const QByteArray& salt, QByteArray& digest);
// The digest used as a data-file digest key.
bool GetPassPhraseDigestText(const QString& text, QByteArray& digest);

bool PassPhraseDigest32(const QString& text, std::uint32_t& value);
bool PassPhraseDigest16(const QString& text, std::uint8_t (&destination)[PassPhraseDigest16Size]);

} // namespace kvw
