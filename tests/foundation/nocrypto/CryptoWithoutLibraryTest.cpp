#include "foundation/AESEncryptionLib.h"
#include "foundation/Libeay32HMAC.h"

#include <QBuffer>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <gtest/gtest.h>

#include <array>

namespace kvw {
namespace {

// Secrets are wiped and compared as well without the library as with it.
TEST(CryptoWithoutLibrary, SecretsAreStillWipedAndComparedInConstantTime)
{
    std::array<unsigned char, 37> secret{};
    secret.fill(0xA5);
    OPENSSL_cleanse(secret.data(), secret.size());
    EXPECT_EQ(secret, decltype(secret){});
    OPENSSL_cleanse(nullptr, 0);

    const std::array<unsigned char, 16> code{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(CRYPTO_memcmp(code.data(), code.data(), code.size()), 0);
    EXPECT_EQ(CRYPTO_memcmp(code.data(), nullptr, 0), 0);
    for (const std::size_t at : {std::size_t{0}, std::size_t{7}, code.size() - 1}) {
        auto other = code;
        other[at] ^= 0x80;
        EXPECT_NE(CRYPTO_memcmp(code.data(), other.data(), code.size()), 0) << "byte " << at;
    }
}

// Every use of the library fails as its own routines fail, and no caller goes on with a key, salt
// or digest it did not get.
TEST(CryptoWithoutLibrary, DigestsKeysAndCiphersFail)
{
    unsigned char random[8]{};
    EXPECT_EQ(RAND_bytes(random, sizeof random), 0);
    EXPECT_TRUE(RandomPrintableText(12).isEmpty());

    TDigest32 digest{};
    digest.fill(1);
    EXPECT_FALSE(SHA256OfText("text", digest));
    EXPECT_EQ(digest, TDigest32{});
    digest.fill(1);
    EXPECT_FALSE(HMACSHA256OfBytes("key", "message", digest));
    EXPECT_EQ(digest, TDigest32{});
    EXPECT_FALSE(EnsureOpenSSLAlgorithms());

    QByteArray key;
    EXPECT_FALSE(DeriveKeyPBKDF2SHA1("phrase", "salt", 1000, 32, key));
    EXPECT_TRUE(key.isEmpty());

    QByteArray encrypted("left over");
    EXPECT_FALSE(EncryptBytes("plain text", encrypted, "pass phrase"));
    EXPECT_TRUE(EncryptShortString("plain text", "pass phrase").isEmpty());
    QByteArray plain("left over");
    EXPECT_FALSE(DecryptShortString(QByteArray(64, 'x'), "pass phrase", plain));
    EXPECT_TRUE(plain.isEmpty());

    // A stream whose salt is read still yields no key, so nothing is decrypted under a zero key.
    TEncryption decryption("pass phrase", AESStreamBufferSize);
    QByteArray stream(decryption.Overhead() + 16, 's');
    QBuffer source(&stream);
    source.open(QIODevice::ReadOnly);
    QByteArray written;
    QBuffer destination(&written);
    destination.open(QIODevice::WriteOnly);
    EXPECT_FALSE(decryption.Decrypt(source, &destination, stream.size()));
    EXPECT_TRUE(written.isEmpty());
}

} // namespace
} // namespace kvw
