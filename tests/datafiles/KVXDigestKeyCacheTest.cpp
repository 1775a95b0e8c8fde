#include "KVXTestData.h"

#include "datafiles/KV6KVXFileDeclarations.h"
#include "foundation/BuiltInKeys.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/Windows1252.h"
#include "loggercomms/KV6PassPhraseRoutines.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::UserKey;

const QByteArray kBody = "\"Body\":{\r\n\"CursorSample\":2\r\n}\r\n";

TDigest32 Digest(const QByteArray& keyText)
{
    TDigest32 digest{};
    EXPECT_EQ(DigestKVXBody(kBody, keyText, digest, HashFormatSHA256), KV6Result::OK);
    return digest;
}

// The digest with the key derived afresh, as every save and load once did.
TDigest32 DigestWithFreshKey(const QByteArray& keyText)
{
    QByteArray key;
    EXPECT_TRUE(GetPassPhraseDigestText(FromWindows1252(keyText), key));
    TDigest32 digest{};
    EXPECT_TRUE(HMACSHA256OfText(key, kBody, digest));
    return digest;
}

class SaltGuard {
public:
    SaltGuard() = default;
    SaltGuard(const SaltGuard&) = delete;
    SaltGuard& operator=(const SaltGuard&) = delete;
    ~SaltGuard() { SetBuiltInKeys(DefaultBuiltInKeys()); }
};

// Each save and load takes the derived key kept for its key text and salt; another text or salt
// derives its own, and more keys than are kept still give the right digests.
TEST(KVXDigestKey, KeptForTheSameKeyTextAndSaltOnly)
{
    const QByteArray first = UserKey("first phrase");
    const QByteArray second = UserKey("second phrase");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Digest(first), DigestWithFreshKey(first)) << round;
        EXPECT_EQ(Digest(second), DigestWithFreshKey(second)) << round;
    }
    const TDigest32 defaultSalt = Digest(first);
    {
        SaltGuard guard;
        TBuiltInKeys keys = DefaultBuiltInKeys();
        keys.PassPhraseDigestSalt = QByteArray(PassPhraseDigestSaltLength, 'S');
        ASSERT_TRUE(SetBuiltInKeys(keys));
        EXPECT_EQ(Digest(first), DigestWithFreshKey(first));
        EXPECT_NE(Digest(first), defaultSalt);
    }
    EXPECT_EQ(Digest(first), defaultSalt);
    for (int i = 0; i < 6; ++i) {
        const QByteArray key = UserKey("key " + QByteArray::number(i));
        EXPECT_EQ(Digest(key), DigestWithFreshKey(key)) << i;
    }
    EXPECT_EQ(Digest(second), DigestWithFreshKey(second));
}

}  // namespace
}  // namespace kvw
