#include "foundation/Libeay32HMAC.h"

#include "foundation/FormattingUtilities.h"

#include <algorithm>
#include <climits>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace kvw {

namespace {

// SHA-256 as fetched once for the process: a digest given the library's built-in name fetches the
// implementation again each time, which costs more than hashing a pass phrase round's short text.
const EVP_MD* SHA256Method()
{
    static const EVP_MD* const method = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched != nullptr ? fetched : EVP_sha256();
    }();
    return method;
}

} // namespace

bool SHA256OfText(const QByteArray& text, TDigest32& digest)
{
    digest.fill(0);
    unsigned int length = 0;
    TDigest32 result{};
    if (EVP_Digest(text.constData(), static_cast<size_t>(text.size()), result.data(), &length, SHA256Method(),
                   nullptr) != 1 ||
        length != DigestSize)
        return false;
    digest = result;
    return true;
}

bool HMACSHA256OfBytes(const QByteArray& key, const QByteArray& message, TDigest32& digest)
{
    digest.fill(0);
    if (key.size() > INT_MAX || !EnsureOpenSSLAlgorithms())
        return false;
    static const unsigned char emptyKey = 0; // the library wants a pointer even for an empty key
    const void* keyData = key.isEmpty() ? static_cast<const void*>(&emptyKey) : key.constData();
    TDigest32 result{};
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), keyData, static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()),
             result.data(), &length) == nullptr ||
        length != DigestSize)
        return false;
    digest = result;
    return true;
}

bool HMACSHA256OfText(const QByteArray& key, const QByteArray& message, TDigest32& digest)
{
    return HMACSHA256OfBytes(key, message, digest);
}

QString DigestToText(const TDigest32& digest)
{
    return BytesToHex(digest.data(), DigestSize);
}

QByteArray DigestToRawString(const TDigest32& digest)
{
    return QByteArray(reinterpret_cast<const char*>(digest.data()), DigestSize);
}

void TextToDigest(const QString& text, TDigest32& digest)
{
    digest.fill(0);
    const QByteArray bytes = HexToBytes(text.left(2 * DigestSize));
    std::copy(bytes.cbegin(), bytes.cend(), digest.begin());
}

bool EnsureOpenSSLAlgorithms()
{
    static const bool ready =
        OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr) == 1;
    return ready;
}

} // namespace kvw
