/*
 * Finds a key by a SHA-256 tag of salt and key text, and runs the slow derivation only on a miss.
 */
#include "datafiles/KVXDigestKeyCache.h"

#include "foundation/BuiltInKeys.h"
#include "foundation/KeptSecrets.h"
#include "foundation/Libeay32HMAC.h"
#include "foundation/Windows1252.h"
#include "loggercomms/KV6PassPhraseRoutines.h"

#include <openssl/crypto.h>

namespace kvw {

namespace {

// The default key and a user's key or two.
constexpr std::size_t kKeysKept = 4;

TKeptSecrets& Cache()
{
    static TKeptSecrets cache(kKeysKept);
    return cache;
}

}  // namespace

bool GetKVXDigestKey(const QByteArray& keyText, QByteArray& digestKey)
{
    digestKey.clear();
    // With the salt in the tag, a changed salt misses instead of finding the old key.
    QByteArray tagged = CurrentBuiltInKeys().PassPhraseDigestSalt + keyText;
    TDigest32 tag{};
    const bool tagOK = SHA256OfText(tagged, tag);
    // Wiped ahead of every return, as it holds the key text.
    OPENSSL_cleanse(tagged.data(), static_cast<std::size_t>(tagged.size()));
    if (tagOK && Cache().Find(tag, digestKey))
        return true;
    if (!GetPassPhraseDigestText(FromWindows1252(keyText), digestKey))
        return false;
    // When hashing failed there is no tag to file the key under, so it is returned but not kept.
    if (tagOK)
        Cache().Keep(tag, digestKey);
    return true;
}

}  // namespace kvw
