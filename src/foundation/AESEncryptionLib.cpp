/*
 * Encrypts and decrypts streams with AES in counter mode and an HMAC-SHA1 code over the cipher
 * text, with keys derived from a pass phrase. An encrypted stream is the salt, a short password
 * check value, the cipher text and the authentication code, in that order. Initialise must succeed
 * before data passes through EncryptBuffer or DecryptBuffer, and FinishAuthentication closes the
 * run; the context carries the counter, the unused keystream and the running code between these
 * calls. The stream, byte array and short string functions are layers over TEncryption, while
 * DeriveKeyPBKDF2SHA1 does the costly key work beneath it.
 */
#include "foundation/AESEncryptionLib.h"
#include "foundation/KeptSecrets.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace kvw {

namespace {

// Part of the stream format: another count gives other keys, and streams already stored would no
// longer decrypt.
constexpr int Pbkdf2Iterations = 1000;
constexpr int BlockSize = 16;
constexpr int KeystreamBlocks = 256; // counter blocks encrypted per call into the library

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};
struct MacFree
{
    void operator()(EVP_MAC* p) const { EVP_MAC_free(p); }
};
struct MacContextFree
{
    void operator()(EVP_MAC_CTX* p) const { EVP_MAC_CTX_free(p); }
};

// The pass phrase's length in bytes picks the key size: up to 31 bytes give mode 1, 32 to 47 mode
// 2, and 48 up to the maximum mode 3. Mode 0 marks a pass phrase that is too long, and makes
// Encrypt, Decrypt and Initialise fail.
int ModeForLength(qsizetype length)
{
    if (length < 32)
        return 1;
    if (length < 48)
        return 2;
    return length <= MaxPassPhraseLength ? 3 : 0;
}

// ECB serves here as the bare block function: it encrypts counter blocks, which never repeat
// within a practical stream, and the data itself is only XORed with the result.
const EVP_CIPHER* CipherForMode(int mode)
{
    switch (mode) {
    case 1:
        return EVP_aes_128_ecb();
    case 2:
        return EVP_aes_192_ecb();
    case 3:
        return EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

// Asks for everything in one read, so a source that delivers in portions would fail here;
// DecryptStream therefore collects a sequential source in memory first.
bool ReadExactly(QIODevice& source, char* data, qint64 count)
{
    return count == 0 || source.read(data, count) == count;
}

bool WriteAll(QIODevice& destination, const char* data, qint64 count)
{
    return count == 0 || destination.write(data, count) == count;
}

// The whole stream where it is smaller than the usual buffer: most streams are a memory image's few
// KB, and a buffer is wiped whole when the cipher ends.
qint64 WorkBufferSize(qint64 streamSize)
{
    // The lower bound of 1 matters for an empty stream: TCrypt takes a size of 0 as a request for
    // the full default buffer.
    return std::clamp<qint64>(streamSize, 1, AESStreamBufferSize);
}

using TStreamCipher = bool (*)(QIODevice&, QIODevice&, const QByteArray&);

// The source is handed to its buffer before the destination is cleared, so both may be the same
// array. After a failure the destination can hold part of the output.
bool RunOnBuffers(const QByteArray& source, QByteArray& destination, const QByteArray& passPhrase,
                  TStreamCipher cipher)
{
    QBuffer in;
    in.setData(source);
    in.open(QIODevice::ReadOnly);
    destination.clear();
    QBuffer out(&destination);
    out.open(QIODevice::WriteOnly);
    return cipher(in, out, passPhrase);
}

// Deriving the keys is by far the dearest step of a short stream, and the program decrypts what it
// has just encrypted (a memory image packed, then dumped from its text) and the same stored texts
// again and again: the last few derivations are kept, under a digest of the lengths, the pass
// phrase and the salt.
constexpr std::size_t DerivationsKept = 16;

bool DeriveKeys(const QByteArray& passPhrase, const QByteArray& salt, int length, QByteArray& material)
{
    static TKeptSecrets kept(DerivationsKept);
    // The lengths and separators keep different inputs apart: pass phrase "ab" with salt "c" and
    // pass phrase "a" with salt "bc" would otherwise join to the same bytes. The iteration count
    // is left out because it is the same for every call.
    const QByteArray lengths = QByteArray::number(passPhrase.size()) + '|' + QByteArray::number(length) + '|';
    QByteArray input;
    // Reserving the full size keeps the appends from reallocating, which would leave a copy of the
    // pass phrase in freed memory that the wipe below does not reach.
    input.reserve(lengths.size() + passPhrase.size() + salt.size());
    input.append(lengths).append(passPhrase).append(salt);
    TDigest32 tag{};
    // Without a digest the keys are still derived, just neither looked up nor kept.
    const bool tagged = SHA256OfText(input, tag);
    OPENSSL_cleanse(input.data(), static_cast<size_t>(input.size()));
    if (tagged && kept.Find(tag, material))
        return true;
    if (!DeriveKeyPBKDF2SHA1(passPhrase, salt, Pbkdf2Iterations, length, material))
        return false;
    if (tagged)
        kept.Keep(tag, material);
    return true;
}

} // namespace

// The state of one run. Position equal to length means the keystream is used up; both start at 0,
// so the first byte of data triggers a refill.
struct TCrypt::TContext
{
    std::array<std::uint8_t, BlockSize> Counter{};
    std::array<std::uint8_t, BlockSize * KeystreamBlocks> Keystream{};
    std::size_t KeystreamPosition = 0;
    std::size_t KeystreamLength = 0;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> Cipher;
    std::unique_ptr<EVP_MAC, MacFree> Mac;
    std::unique_ptr<EVP_MAC_CTX, MacContextFree> MacContext;

    ~TContext()
    {
        OPENSSL_cleanse(Keystream.data(), Keystream.size());
        OPENSSL_cleanse(Counter.data(), Counter.size());
    }

    // Produces the next 4096 keystream bytes by encrypting 256 successive counter values in one
    // call. On failure the length becomes 0, so no stale keystream can be used.
    bool RefillKeystream()
    {
        std::array<std::uint8_t, BlockSize * KeystreamBlocks> blocks{};
        for (int b = 0; b < KeystreamBlocks; ++b) {
            // Adds one to a little-endian number in the first eight bytes, going on to the next
            // byte only when one wraps to 0: FF 00 becomes 00 01. The step comes before the copy,
            // so the first block encrypted holds 1, not 0. Start value and byte order are part of
            // the format.
            for (int i = 0; i < 8 && ++Counter[static_cast<std::size_t>(i)] == 0; ++i) {
            }
            std::memcpy(blocks.data() + b * BlockSize, Counter.data(), BlockSize);
        }
        int produced = 0;
        const bool ok = EVP_EncryptUpdate(Cipher.get(), Keystream.data(), &produced, blocks.data(),
                                          static_cast<int>(blocks.size())) == 1 &&
                        produced == static_cast<int>(blocks.size());
        KeystreamPosition = 0;
        KeystreamLength = ok ? blocks.size() : 0;
        return ok;
    }
};

TCrypt::TCrypt(const QByteArray& passPhrase, qint64 bufferSize)
    : FPassPhrase(passPhrase), FMode(ModeForLength(passPhrase.size())), FContext(std::make_unique<TContext>())
{
    // The buffer size affects speed and memory only, never the encrypted result.
    FBuffer.resize(bufferSize > 0 ? bufferSize : AESStreamBufferSize);
}

TCrypt::~TCrypt()
{
    OPENSSL_cleanse(FPassPhrase.data(), static_cast<size_t>(FPassPhrase.size()));
    OPENSSL_cleanse(FBuffer.data(), static_cast<size_t>(FBuffer.size()));
}

int TCrypt::KeyLength() const
{
    // Modes 1, 2 and 3 give keys of 16, 24 and 32 bytes, matching the ciphers in CipherForMode.
    return FMode == 0 ? 0 : 8 + 8 * FMode;
}

int TCrypt::SaltLength() const
{
    // Half the key length: 8, 12 or 16 bytes for modes 1, 2 and 3.
    return FMode == 0 ? 0 : 4 + 4 * FMode;
}

// Starts a fresh run for one salt and returns the check value that Encrypt stores and Decrypt
// compares. On failure the check value is empty and the run must not go on.
bool TCrypt::Initialise(const QByteArray& salt, QByteArray& passwordCheck)
{
    const int keyLength = KeyLength();
    if (FMode == 0 || salt.size() != SaltLength())
        return false;
    QByteArray material;
    // One derivation yields three parts in a row: cipher key, HMAC key and check value. In mode 1
    // these are bytes 0 to 15, bytes 16 to 31, and the bytes from 32 on.
    const bool derived = DeriveKeys(FPassPhrase, salt, 2 * keyLength + AESPasswordCheckLength, material);
    const auto* key = reinterpret_cast<const unsigned char*>(material.constData());

    auto& c = *FContext;
    c.Counter.fill(0);
    // Equal position and length discard any keystream left from an earlier run, so the new key
    // takes effect from the first byte.
    c.KeystreamPosition = c.KeystreamLength = 0;
    c.Cipher.reset(EVP_CIPHER_CTX_new());
    c.Mac.reset(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    c.MacContext.reset(c.Mac ? EVP_MAC_CTX_new(c.Mac.get()) : nullptr);
    // A writable array, since the parameter constructor takes a non-const pointer; the length 0
    // passed with it makes OpenSSL measure the string.
    char digestName[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                 OSSL_PARAM_construct_end()};
    // The test of derived comes first because the key pointer is only good for reading when the
    // derivation filled the material.
    const bool ready =
        derived && c.Cipher && c.MacContext &&
        EVP_EncryptInit_ex(c.Cipher.get(), CipherForMode(FMode), nullptr, key, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(c.Cipher.get(), 0) == 1 &&
        EVP_MAC_init(c.MacContext.get(), key + keyLength, static_cast<size_t>(keyLength), params) == 1;
    passwordCheck = ready ? material.mid(2 * keyLength, AESPasswordCheckLength) : QByteArray();
    OPENSSL_cleanse(material.data(), static_cast<size_t>(material.size()));
    return ready;
}

// XORs the data in place, which both encrypts and decrypts. The position carries over between
// calls, so a stream may be cut into pieces of any size, and differently on each side.
bool TCrypt::ApplyKeystream(char* data, qint64 count)
{
    auto& c = *FContext;
    for (qint64 i = 0; i < count; ++i) {
        if (c.KeystreamPosition == c.KeystreamLength && !c.RefillKeystream())
            return false;
        data[i] = static_cast<char>(static_cast<std::uint8_t>(data[i]) ^ c.Keystream[c.KeystreamPosition++]);
    }
    return true;
}

bool TCrypt::Authenticate(const char* data, qint64 count)
{
    return count == 0 ||
           EVP_MAC_update(FContext->MacContext.get(), reinterpret_cast<const unsigned char*>(data),
                          static_cast<size_t>(count)) == 1;
}

bool TCrypt::EncryptBuffer(char* data, qint64 count)
{
    // The code covers the cipher text, so the data is encrypted before it is authenticated;
    // DecryptBuffer does the reverse and authenticates before the bytes are changed. Swapping
    // either order would make the codes differ.
    return ApplyKeystream(data, count) && Authenticate(data, count);
}

bool TCrypt::DecryptBuffer(char* data, qint64 count)
{
    return Authenticate(data, count) && ApplyKeystream(data, count);
}

// Keeps only the leading bytes of the 20-byte HMAC-SHA1 result, as the stream stores a shortened
// code. Finalising ends the run; more data needs a new Initialise.
bool TCrypt::FinishAuthentication(QByteArray& code)
{
    unsigned char full[EVP_MAX_MD_SIZE];
    size_t length = 0;
    const bool ok = EVP_MAC_final(FContext->MacContext.get(), full, &length, sizeof full) == 1 &&
                    length >= static_cast<size_t>(AESAuthenticationCodeLength);
    code = ok ? QByteArray(reinterpret_cast<const char*>(full), AESAuthenticationCodeLength) : QByteArray();
    return ok;
}

TEncryption::TEncryption(const QByteArray& passPhrase, qint64 bufferSize) : TCrypt(passPhrase, bufferSize) {}

bool TEncryption::Encrypt(QIODevice& source, QIODevice& destination)
{
    if (Mode() == 0)
        return false;
    QByteArray salt(SaltLength(), '\0');
    QByteArray check;
    // A new random salt for each stream gives it its own keys, which counter mode depends on: two
    // streams under one key would share their keystream.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1 ||
        !Initialise(salt, check) || !WriteAll(destination, salt.constData(), salt.size()) ||
        !WriteAll(destination, check.constData(), check.size()))
        return false;
    QByteArray& buffer = WorkBuffer();
    for (;;) {
        const qint64 got = source.read(buffer.data(), buffer.size());
        if (got < 0 || !EncryptBuffer(buffer.data(), got) || !WriteAll(destination, buffer.constData(), got))
            return false;
        // A short read marks the end. When the buffer is exactly as large as the data, say 3000
        // bytes, the first read fills it and a second one returning 0 ends the loop; an empty
        // source still gets its salt, check value and code.
        if (got < buffer.size())
            break;
    }
    QByteArray code;
    return FinishAuthentication(code) && WriteAll(destination, code.constData(), code.size());
}

// Here size counts the whole encrypted stream, salt, check value and code included. Without a
// destination the stream is only verified. Pieces are written before the code at the end has been
// checked, so after a false result the caller must discard whatever the destination received.
bool TEncryption::Decrypt(QIODevice& source, QIODevice* destination, qint64 size)
{
    if (Mode() == 0)
        return false;
    qint64 remaining = size - Overhead();
    QByteArray salt(SaltLength(), '\0');
    QByteArray storedCheck(AESPasswordCheckLength, '\0');
    QByteArray check;
    // A wrong pass phrase usually ends here, before any data is decrypted. The check value is
    // short and can match by chance, so the code at the end still decides.
    if (remaining < 0 || !ReadExactly(source, salt.data(), salt.size()) || !Initialise(salt, check) ||
        !ReadExactly(source, storedCheck.data(), storedCheck.size()) || storedCheck != check)
        return false;
    QByteArray& buffer = WorkBuffer();
    while (remaining > 0) {
        const qint64 piece = std::min<qint64>(remaining, buffer.size());
        if (!ReadExactly(source, buffer.data(), piece) || !DecryptBuffer(buffer.data(), piece) ||
            (destination && !WriteAll(*destination, buffer.constData(), piece)))
            return false;
        remaining -= piece;
    }
    QByteArray storedCode(AESAuthenticationCodeLength, '\0');
    QByteArray code;
    // CRYPTO_memcmp takes the same time wherever the codes differ, so timing does not tell how
    // many leading bytes were right.
    return ReadExactly(source, storedCode.data(), storedCode.size()) && FinishAuthentication(code) &&
           CRYPTO_memcmp(storedCode.constData(), code.constData(), AESAuthenticationCodeLength) == 0;
}

// PBKDF2 with HMAC-SHA1 (RFC 8018). The digest states after the key's two pads are taken once and
// copied for each iteration: the library's own sets up and frees digest objects at every one of
// them, thousands a key. Only SHA1's plain state, deprecated as an interface, copies without an
// allocation; the EVP digest objects that replace it duplicate on the heap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
bool DeriveKeyPBKDF2SHA1(const QByteArray& password, const QByteArray& salt, int iterations, int length,
                         QByteArray& key)
{
    constexpr std::size_t PadLength = SHA_CBLOCK;
    key = QByteArray(std::max(length, 0), '\0');
    std::array<unsigned char, PadLength> pad{};
    std::array<unsigned char, SHA_DIGEST_LENGTH> u{};
    std::array<unsigned char, SHA_DIGEST_LENGTH> t{};
    SHA_CTX inner{};
    SHA_CTX outer{};
    SHA_CTX work{};
    bool ok = length > 0 && iterations > 0;
    // As HMAC prescribes, a password longer than the 64-byte block is replaced by its 20-byte
    // SHA-1 digest; a shorter one is used as it is. The rest of the pad stays zero in both cases.
    if (ok && static_cast<std::size_t>(password.size()) > PadLength)
        ok = SHA1_Init(&work) == 1 &&
             SHA1_Update(&work, password.constData(), static_cast<size_t>(password.size())) == 1 &&
             SHA1_Final(pad.data(), &work) == 1;
    else if (ok)
        std::memcpy(pad.data(), password.constData(), static_cast<size_t>(password.size()));
    // Applies the mask, hashes the masked block and applies the mask again, which restores the pad
    // for the second call with the other mask.
    const auto keyed = [&pad](SHA_CTX& state, unsigned char mask) {
        for (unsigned char& b : pad)
            b ^= mask;
        const bool done = SHA1_Init(&state) == 1 && SHA1_Update(&state, pad.data(), pad.size()) == 1;
        for (unsigned char& b : pad)
            b ^= mask;
        return done;
    };
    ok = ok && keyed(inner, 0x36) && keyed(outer, 0x5c);
    // u = HMAC of the data, followed by the block's index where one is given.
    const auto mac = [&](const unsigned char* data, std::size_t count, const unsigned char* index) {
        // Copying the prepared states spares hashing the two pad blocks again. Data may point to u
        // itself, because it has been consumed before the result is written there.
        work = inner;
        bool done = SHA1_Update(&work, data, count) == 1 &&
                    (index == nullptr || SHA1_Update(&work, index, 4) == 1) &&
                    SHA1_Final(u.data(), &work) == 1;
        work = outer;
        return done && SHA1_Update(&work, u.data(), u.size()) == 1 && SHA1_Final(u.data(), &work) == 1;
    };
    // Each block gives 20 bytes and block numbers start at 1, sent as four bytes with the highest
    // first. For 50 bytes three blocks run, at 0, 20 and 40, and the last contributes only 10.
    for (int block = 1, at = 0; ok && at < length; ++block, at += SHA_DIGEST_LENGTH) {
        const unsigned char index[4] = {
            static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
            static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
        ok = mac(reinterpret_cast<const unsigned char*>(salt.constData()),
                 static_cast<std::size_t>(salt.size()), index);
        t = u;
        // Starts at 1 because the salted call above was the first iteration; t gathers the XOR of
        // all the results.
        for (int i = 1; ok && i < iterations; ++i) {
            ok = mac(u.data(), u.size(), nullptr);
            for (std::size_t k = 0; k < t.size(); ++k)
                t[k] ^= u[k];
        }
        std::memcpy(key.data() + at, t.data(),
                    static_cast<std::size_t>(std::min(length - at, SHA_DIGEST_LENGTH)));
    }
    OPENSSL_cleanse(pad.data(), pad.size());
    OPENSSL_cleanse(u.data(), u.size());
    OPENSSL_cleanse(t.data(), t.size());
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&work, sizeof work);
    // The caller gets a whole key or an empty one, never part of one.
    if (!ok) {
        OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));
        key.clear();
    }
    return ok;
}
#pragma GCC diagnostic pop

// Encrypts from the source's current position to its end. A sequential source cannot tell its
// size, so it gets the default buffer.
bool EncryptStream(QIODevice& source, QIODevice& destination, const QByteArray& passPhrase)
{
    TEncryption encryption(passPhrase, source.isSequential() ? AESStreamBufferSize
                                                             : WorkBufferSize(source.size() - source.pos()));
    return encryption.Encrypt(source, destination);
}

bool DecryptStream(QIODevice& source, QIODevice& destination, const QByteArray& passPhrase)
{
    if (source.isSequential()) {
        // The authentication code sits at the very end, so Decrypt has to know the total size
        // before it can tell cipher text from code.
        QByteArray all = source.readAll();
        QBuffer buffer(&all);
        buffer.open(QIODevice::ReadOnly);
        TEncryption encryption(passPhrase, WorkBufferSize(all.size()));
        return encryption.Decrypt(buffer, &destination, all.size());
    }
    const qint64 size = source.size() - source.pos();
    TEncryption encryption(passPhrase, WorkBufferSize(size));
    return encryption.Decrypt(source, &destination, size);
}

bool EncryptBytes(const QByteArray& source, QByteArray& destination, const QByteArray& passPhrase)
{
    return RunOnBuffers(source, destination, passPhrase, EncryptStream);
}

bool DecryptBytes(const QByteArray& source, QByteArray& destination, const QByteArray& passPhrase)
{
    return RunOnBuffers(source, destination, passPhrase, DecryptStream);
}

QByteArray EncryptShortString(const QByteArray& text, const QByteArray& passPhrase)
{
    // Longer text is cut without notice. An empty result means failure, since even empty text
    // encrypts to a salt, check value and code.
    QByteArray plain = text.left(MaxShortStringLength);
    QByteArray encrypted;
    const bool ok = EncryptBytes(plain, encrypted, passPhrase);
    OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
    return ok ? encrypted : QByteArray();
}

bool DecryptShortString(const QByteArray& encrypted, const QByteArray& passPhrase, QByteArray& plain)
{
    QByteArray output;
    const bool ok = DecryptBytes(encrypted, output, passPhrase);
    plain = ok ? output : QByteArray();
    // Output decrypted before a failure showed up is wiped, and the caller receives an empty text
    // instead.
    if (!ok)
        OPENSSL_cleanse(output.data(), static_cast<size_t>(output.size()));
    return ok;
}

// Gives n characters, with n limited to the range from 0 to the maximum. If the random source
// fails the result is empty, the same as for n of 0 or less.
QByteArray RandomPrintableText(int n)
{
    constexpr int Span = 96;                 // codes 32..127
    constexpr int Usable = 256 - 256 % Span; // bytes at or above this would bias the choice
    QByteArray text;
    const int wanted = std::clamp(n, 0, MaxRandomPrintableLength);
    while (text.size() < wanted) {
        unsigned char bytes[64];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            return {};
        // Usable is 192, so bytes 192 to 255 are dropped and each of the 96 codes comes from
        // exactly two byte values: 5 and 101 both give code 37. Dropped bytes can leave the text
        // short, so the outer loop draws again.
        for (unsigned char b : bytes)
            if (b < Usable && text.size() < wanted)
                text.append(static_cast<char>(32 + b % Span));
    }
    return text;
}

} // namespace kvw
