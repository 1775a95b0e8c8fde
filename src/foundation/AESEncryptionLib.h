#pragma once

#include <QByteArray>
#include <QIODevice>
#include <array>
#include <cstdint>
#include <memory>

namespace kvw {

// Password-based AES stream encryption in the layout used for AES-encrypted zip entries:
//   salt (8, 12 or 16 bytes) | 2-byte password check | ciphertext | 10-byte HMAC-SHA1 of the ciphertext
// Keys come from PBKDF2-HMAC-SHA1 (1000 iterations); the keystream is AES of a counter block whose
// bytes 0..7 count up little-endian from 1. The pass phrase's length picks the strength:
//   0..31 bytes AES-128, 32..47 AES-192, 48..128 AES-256; longer pass phrases are refused.
// The iteration count and SHA-1 are fixed by the stored files' format.

inline constexpr int MaxPassPhraseLength = 128;
inline constexpr qint64 AESStreamBufferSize = 262144;
inline constexpr int AESPasswordCheckLength = 2;
inline constexpr int AESAuthenticationCodeLength = 10;
inline constexpr int MaxShortStringLength = 255;
inline constexpr int MaxRandomPrintableLength = 32;

class TCrypt
{
public:
    TCrypt(const QByteArray& passPhrase, qint64 bufferSize);
    ~TCrypt();
    TCrypt(const TCrypt&) = delete;
    TCrypt& operator=(const TCrypt&) = delete;

    // 1 (AES-128), 2 (AES-192) or 3 (AES-256); 0 for a refused pass phrase.
    int Mode() const { return FMode; }
    int KeyLength() const;
    int SaltLength() const;
    // Bytes an encrypted stream adds to its plaintext.
    int Overhead() const { return SaltLength() + AESPasswordCheckLength + AESAuthenticationCodeLength; }

protected:
    struct TContext;

    // Derives the keys from the pass phrase and the salt and resets the counter; gives the
    // 2-byte password check.
    bool Initialise(const QByteArray& salt, QByteArray& passwordCheck);
    bool EncryptBuffer(char* data, qint64 count); // xor, then authenticate the ciphertext
    bool DecryptBuffer(char* data, qint64 count); // authenticate the ciphertext, then xor
    bool FinishAuthentication(QByteArray& code);

    QByteArray& WorkBuffer() { return FBuffer; }

private:
    bool ApplyKeystream(char* data, qint64 count);
    bool Authenticate(const char* data, qint64 count);

    QByteArray FPassPhrase;
    int FMode = 0;
    QByteArray FBuffer;
    std::unique_ptr<TContext> FContext;
};

class TEncryption : public TCrypt
{
public:
    TEncryption(const QByteArray& passPhrase, qint64 bufferSize);

    // Encrypts the source from its current position to its end into one whole encrypted stream.
    bool Encrypt(QIODevice& source, QIODevice& destination);

    // Decrypts one encrypted stream of `size` bytes from the source's current position. The
    // plaintext is written as it is decrypted, so on false the caller must discard what was
    // written. True only when the password check and the authentication code both match.
    bool Decrypt(QIODevice& source, QIODevice* destination, qint64 size);
};

// PBKDF2 (RFC 2898) with HMAC-SHA1; false (and an empty key) when the library fails.
bool DeriveKeyPBKDF2SHA1(const QByteArray& password, const QByteArray& salt, int iterations, int length,
                         QByteArray& key);

// One encryption or decryption with a 256 KB buffer; the result is the verdict of the cipher.
// DecryptStream takes everything from the source's position to its end.
bool EncryptStream(QIODevice& source, QIODevice& destination, const QByteArray& passPhrase);
bool DecryptStream(QIODevice& source, QIODevice& destination, const QByteArray& passPhrase);
// The same over byte arrays in memory; `destination` is replaced by what the cipher wrote.
bool EncryptBytes(const QByteArray& source, QByteArray& destination, const QByteArray& passPhrase);
bool DecryptBytes(const QByteArray& source, QByteArray& destination, const QByteArray& passPhrase);

// The first 255 bytes of the text encrypted; empty on failure.
QByteArray EncryptShortString(const QByteArray& text, const QByteArray& passPhrase);
// False (and an empty text) unless the encrypted text decrypts and authenticates.
bool DecryptShortString(const QByteArray& encrypted, const QByteArray& passPhrase, QByteArray& plain);

// n (at most 32) random characters of codes 32..127; empty when no random bytes could be had.
QByteArray RandomPrintableText(int n);

} // namespace kvw
