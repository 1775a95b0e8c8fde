// The libcrypto routines the program calls, with the library loaded on the first of them (the
// first digest, key, pass phrase or protected file), since a start that uses none of them need
// not load and relocate it. When it cannot be loaded each routine fails as libcrypto's own would:
// no object, no digest, a zero result. Wiping and comparing secrets never depend on it: they
// still wipe the memory and still compare in constant time.
#include "foundation/CryptoOnDemand.h"

#include "foundation/OnDemandLibrary.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace {

kvw::TOnDemandLibrary& Crypto()
{
    static kvw::TOnDemandLibrary library(KVW_CRYPTO_SONAME);
    return library;
}

// Stores through a volatile pointer, which the compiler may not drop as a dead store.
void Wipe(void* data, size_t length)
{
    auto* byte = static_cast<volatile unsigned char*>(data);
    while (length-- > 0)
        *byte++ = 0;
}

// Looks at every byte whatever the earlier ones held, so the time tells nothing of where they differ.
int ConstantTimeCompare(const void* a, const void* b, size_t length)
{
    const auto* left = static_cast<const volatile unsigned char*>(a);
    const auto* right = static_cast<const volatile unsigned char*>(b);
    unsigned char difference = 0;
    for (size_t i = 0; i < length; ++i)
        difference = static_cast<unsigned char>(difference | (left[i] ^ right[i]));
    return difference;
}

} // namespace

const char* kvw::CryptoLibraryName()
{
    return KVW_CRYPTO_SONAME;
}

const char* kvw::CryptoLibraryVersion()
{
    const char* version = OpenSSL_version(OPENSSL_VERSION);
    return version != nullptr ? version : "";
}

extern "C" {

int OPENSSL_init_crypto(uint64_t options, const OPENSSL_INIT_SETTINGS* settings)
{
    KVW_ON_DEMAND(Crypto(), OPENSSL_init_crypto);
    return OPENSSL_init_cryptoPtr ? OPENSSL_init_cryptoPtr(options, settings) : 0;
}

const char* OpenSSL_version(int type)
{
    KVW_ON_DEMAND(Crypto(), OpenSSL_version);
    return OpenSSL_versionPtr ? OpenSSL_versionPtr(type) : nullptr;
}

void OPENSSL_cleanse(void* data, size_t length)
{
    KVW_ON_DEMAND(Crypto(), OPENSSL_cleanse);
    if (OPENSSL_cleansePtr)
        OPENSSL_cleansePtr(data, length);
    else
        Wipe(data, length);
}

int CRYPTO_memcmp(const void* a, const void* b, size_t length)
{
    KVW_ON_DEMAND(Crypto(), CRYPTO_memcmp);
    return CRYPTO_memcmpPtr ? CRYPTO_memcmpPtr(a, b, length) : ConstantTimeCompare(a, b, length);
}

int RAND_bytes(unsigned char* buffer, int count)
{
    KVW_ON_DEMAND(Crypto(), RAND_bytes);
    return RAND_bytesPtr ? RAND_bytesPtr(buffer, count) : 0;
}

const EVP_MD* EVP_sha1(void)
{
    KVW_ON_DEMAND(Crypto(), EVP_sha1);
    return EVP_sha1Ptr ? EVP_sha1Ptr() : nullptr;
}

const EVP_MD* EVP_sha256(void)
{
    KVW_ON_DEMAND(Crypto(), EVP_sha256);
    return EVP_sha256Ptr ? EVP_sha256Ptr() : nullptr;
}

EVP_MD* EVP_MD_fetch(OSSL_LIB_CTX* libraryContext, const char* algorithm, const char* properties)
{
    KVW_ON_DEMAND(Crypto(), EVP_MD_fetch);
    return EVP_MD_fetchPtr ? EVP_MD_fetchPtr(libraryContext, algorithm, properties) : nullptr;
}

int EVP_Digest(const void* data, size_t count, unsigned char* digest, unsigned int* size, const EVP_MD* type,
               ENGINE* engine)
{
    KVW_ON_DEMAND(Crypto(), EVP_Digest);
    return EVP_DigestPtr ? EVP_DigestPtr(data, count, digest, size, type, engine) : 0;
}

unsigned char* HMAC(const EVP_MD* type, const void* key, int keyLength, const unsigned char* data,
                    size_t dataLength, unsigned char* digest, unsigned int* digestLength)
{
    KVW_ON_DEMAND(Crypto(), HMAC);
    return HMACPtr ? HMACPtr(type, key, keyLength, data, dataLength, digest, digestLength) : nullptr;
}

// The plain digest routines the key derivation runs its iterations on (kept by libcrypto 3 beside
// the objects that replaced them).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int SHA1_Init(SHA_CTX* context)
{
    KVW_ON_DEMAND(Crypto(), SHA1_Init);
    return SHA1_InitPtr ? SHA1_InitPtr(context) : 0;
}

int SHA1_Update(SHA_CTX* context, const void* data, size_t length)
{
    KVW_ON_DEMAND(Crypto(), SHA1_Update);
    return SHA1_UpdatePtr ? SHA1_UpdatePtr(context, data, length) : 0;
}

int SHA1_Final(unsigned char* digest, SHA_CTX* context)
{
    KVW_ON_DEMAND(Crypto(), SHA1_Final);
    return SHA1_FinalPtr ? SHA1_FinalPtr(digest, context) : 0;
}
#pragma GCC diagnostic pop

const EVP_CIPHER* EVP_aes_128_ecb(void)
{
    KVW_ON_DEMAND(Crypto(), EVP_aes_128_ecb);
    return EVP_aes_128_ecbPtr ? EVP_aes_128_ecbPtr() : nullptr;
}

const EVP_CIPHER* EVP_aes_192_ecb(void)
{
    KVW_ON_DEMAND(Crypto(), EVP_aes_192_ecb);
    return EVP_aes_192_ecbPtr ? EVP_aes_192_ecbPtr() : nullptr;
}

const EVP_CIPHER* EVP_aes_256_ecb(void)
{
    KVW_ON_DEMAND(Crypto(), EVP_aes_256_ecb);
    return EVP_aes_256_ecbPtr ? EVP_aes_256_ecbPtr() : nullptr;
}

EVP_CIPHER_CTX* EVP_CIPHER_CTX_new(void)
{
    KVW_ON_DEMAND(Crypto(), EVP_CIPHER_CTX_new);
    return EVP_CIPHER_CTX_newPtr ? EVP_CIPHER_CTX_newPtr() : nullptr;
}

void EVP_CIPHER_CTX_free(EVP_CIPHER_CTX* context)
{
    KVW_ON_DEMAND(Crypto(), EVP_CIPHER_CTX_free);
    if (EVP_CIPHER_CTX_freePtr)
        EVP_CIPHER_CTX_freePtr(context);
}

int EVP_CIPHER_CTX_set_padding(EVP_CIPHER_CTX* context, int padding)
{
    KVW_ON_DEMAND(Crypto(), EVP_CIPHER_CTX_set_padding);
    return EVP_CIPHER_CTX_set_paddingPtr ? EVP_CIPHER_CTX_set_paddingPtr(context, padding) : 0;
}

int EVP_EncryptInit_ex(EVP_CIPHER_CTX* context, const EVP_CIPHER* cipher, ENGINE* engine, const unsigned char* key,
                       const unsigned char* iv)
{
    KVW_ON_DEMAND(Crypto(), EVP_EncryptInit_ex);
    return EVP_EncryptInit_exPtr ? EVP_EncryptInit_exPtr(context, cipher, engine, key, iv) : 0;
}

int EVP_EncryptUpdate(EVP_CIPHER_CTX* context, unsigned char* out, int* outLength, const unsigned char* in,
                      int inLength)
{
    KVW_ON_DEMAND(Crypto(), EVP_EncryptUpdate);
    return EVP_EncryptUpdatePtr ? EVP_EncryptUpdatePtr(context, out, outLength, in, inLength) : 0;
}

EVP_MAC* EVP_MAC_fetch(OSSL_LIB_CTX* libraryContext, const char* algorithm, const char* properties)
{
    KVW_ON_DEMAND(Crypto(), EVP_MAC_fetch);
    return EVP_MAC_fetchPtr ? EVP_MAC_fetchPtr(libraryContext, algorithm, properties) : nullptr;
}

void EVP_MAC_free(EVP_MAC* mac)
{
    KVW_ON_DEMAND(Crypto(), EVP_MAC_free);
    if (EVP_MAC_freePtr)
        EVP_MAC_freePtr(mac);
}

EVP_MAC_CTX* EVP_MAC_CTX_new(EVP_MAC* mac)
{
    KVW_ON_DEMAND(Crypto(), EVP_MAC_CTX_new);
    return EVP_MAC_CTX_newPtr ? EVP_MAC_CTX_newPtr(mac) : nullptr;
}

void EVP_MAC_CTX_free(EVP_MAC_CTX* context)
{
    KVW_ON_DEMAND(Crypto(), EVP_MAC_CTX_free);
    if (EVP_MAC_CTX_freePtr)
        EVP_MAC_CTX_freePtr(context);
}

int EVP_MAC_init(EVP_MAC_CTX* context, const unsigned char* key, size_t keyLength, const OSSL_PARAM parameters[])
{
    KVW_ON_DEMAND(Crypto(), EVP_MAC_init);
    return EVP_MAC_initPtr ? EVP_MAC_initPtr(context, key, keyLength, parameters) : 0;
}

int EVP_MAC_update(EVP_MAC_CTX* context, const unsigned char* data, size_t length)
{
    KVW_ON_DEMAND(Crypto(), EVP_MAC_update);
    return EVP_MAC_updatePtr ? EVP_MAC_updatePtr(context, data, length) : 0;
}

int EVP_MAC_final(EVP_MAC_CTX* context, unsigned char* out, size_t* outLength, size_t outSize)
{
    KVW_ON_DEMAND(Crypto(), EVP_MAC_final);
    return EVP_MAC_finalPtr ? EVP_MAC_finalPtr(context, out, outLength, outSize) : 0;
}

// Without the library no routine could read a parameter, so an empty list (its end alone) stands in.
OSSL_PARAM OSSL_PARAM_construct_utf8_string(const char* key, char* buffer, size_t size)
{
    KVW_ON_DEMAND(Crypto(), OSSL_PARAM_construct_utf8_string);
    return OSSL_PARAM_construct_utf8_stringPtr ? OSSL_PARAM_construct_utf8_stringPtr(key, buffer, size)
                                               : OSSL_PARAM{};
}

OSSL_PARAM OSSL_PARAM_construct_end(void)
{
    KVW_ON_DEMAND(Crypto(), OSSL_PARAM_construct_end);
    return OSSL_PARAM_construct_endPtr ? OSSL_PARAM_construct_endPtr() : OSSL_PARAM{};
}

} // extern "C"
