/*
 * Turns a pass phrase, encoded as Windows-1252, into the two forms the simulated loggers store: a
 * salted, repeatedly hashed SHA-256 digest and a zero-padded field of 16 bytes.
 */
#include "SimPassPhrase.h"

#include "foundation/BuiltInKeys.h"
#include "foundation/Windows1252.h"

#include <openssl/sha.h>

#include <algorithm>

namespace kvw::sim {

namespace {

// Blanks and control characters off both ends.
QByteArray TrimmedEnds(const QByteArray& bytes) {
    qsizetype first = 0, last = bytes.size();
    while (first < last && std::uint8_t(bytes[first]) <= 32)
        ++first;
    while (last > first && std::uint8_t(bytes[last - 1]) <= 32)
        --last;
    return bytes.mid(first, last - first);
}

TSimDigest Sha256(const QByteArray& bytes) {
    TSimDigest digest{};
    SHA256(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()), digest.data());
    return digest;
}

}  // namespace

TSimDigest SimPassPhraseDigest(const QString& phrase) {
    QByteArray trimmed = TrimmedEnds(ToWindows1252(phrase));
    // Control characters inside the phrase go too: a tab between "a" and "b" leaves "ab" for the
    // first hash.
    trimmed.removeIf([](char c) { return std::uint8_t(c) < 32; });
    if (trimmed.isEmpty())
        return {};
    TSimDigest digest = Sha256(trimmed + CurrentBuiltInKeys().PassPhraseDigestSalt);
    // The rounds use the phrase untrimmed, so "ab" and " ab" share the first digest but not the
    // last.
    const QByteArray given = ToWindows1252(phrase);
    for (int round = 0; round < 10000; ++round)
        digest = Sha256(QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size())) + given);
    return digest;
}

std::array<std::uint8_t, 16> SimPaddedPassPhrase(const QString& phrase) {
    std::array<std::uint8_t, 16> padded{};
    // Cut first, then trimmed: two leading blanks leave at most 14 characters, not the next two
    // moved up.
    const QByteArray bytes = TrimmedEnds(ToWindows1252(phrase.left(16)));
    std::copy(bytes.begin(), bytes.end(), padded.begin());
    return padded;
}

}  // namespace kvw::sim
