/*
 * Wraps the OpenSSL digest and HMAC calls for SHA-256 and turns digests to and from text. The
 * hashing routines work into a local result and copy it out only after the library reports success
 * and a length of 32, so a failure leaves the caller's digest at zero. The HMAC routines go
 * through EnsureOpenSSLAlgorithms first.
 */
#include "foundation/Libeay32HMAC.h"

#include "foundation/FormattingUtilities.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/core_names.h>
#include <openssl/hmac.h>

namespace kvw {

namespace {

// SHA-256 as fetched once for the process: a digest given the library's built-in name fetches the
// implementation again each time, which costs more than hashing a pass phrase round's short text.
const EVP_MD* SHA256Method()
{
    // The fetched method is kept for the life of the process and not freed; if the fetch fails,
    // the built-in method serves instead.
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
    // HMAC takes the key length as an int, so a longer key is refused rather than cut by the cast
    // below.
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

// Gives the same digest as HMACSHA256OfBytes. With 10 bytes and a step of 4, stepDone hears 4, 8
// and 10; for an empty message it is not called, but the digest is still made.
bool HMACSHA256OfBytesInSteps(const QByteArray& key, const QByteArray& message, TDigest32& digest, qsizetype step,
                              const std::function<void(qsizetype done)>& stepDone)
{
    digest.fill(0);
    // A step below 1 would never move the loop forward.
    if (step < 1 || !EnsureOpenSSLAlgorithms())
        return false;
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac == nullptr)
        return false;
    // The owner frees the context on each early return, and also when stepDone throws.
    const std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context(EVP_MAC_CTX_new(mac), EVP_MAC_CTX_free);
    char digestName[] = "SHA256";
    // The size 0 lets the library measure the name itself; the name has to stay in place until the
    // init call has read it.
    const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                     OSSL_PARAM_construct_end()};
    static const unsigned char emptyKey = 0; // the library wants a pointer even for an empty key
    const auto* keyData = key.isEmpty() ? &emptyKey : reinterpret_cast<const unsigned char*>(key.constData());
    if (!context || EVP_MAC_init(context.get(), keyData, static_cast<size_t>(key.size()), parameters) != 1)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.constData());
    for (qsizetype done = 0; done < message.size();) {
        const qsizetype size = std::min(step, message.size() - done);
        if (EVP_MAC_update(context.get(), bytes + done, static_cast<size_t>(size)) != 1)
            return false;
        done += size;
        if (stepDone)
            stepDone(done);
    }
    TDigest32 result{};
    size_t length = 0;
    if (EVP_MAC_final(context.get(), result.data(), &length, result.size()) != 1 || length != DigestSize)
        return false;
    digest = result;
    return true;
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
    // The cut to 64 characters bounds the result to 32 bytes; without it a longer text would be
    // copied past the end of the array.
    const QByteArray bytes = HexToBytes(text.left(2 * DigestSize));
    std::copy(bytes.cbegin(), bytes.cend(), digest.begin());
}

bool EnsureOpenSSLAlgorithms()
{
    // Run once for the process; the outcome is kept, so a failure is not tried again.
    static const bool ready =
        OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr) == 1;
    return ready;
}

} // namespace kvw
