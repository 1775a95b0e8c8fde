/*
 * Provides the digest, compression and encryption steps for data files, each chosen by a format
 * code, together with the display names of those codes and the built-in keys. Each stream function
 * empties its destination, runs the method the code selects and returns false with an empty
 * destination if the code is not handled or the method fails. Source and destination must
 * therefore be different arrays. The Test formats are simple substitutes that need neither zlib
 * nor a cipher. Keys are stored scrambled and are descrambled anew on each request.
 */
#include "foundation/KV6HashingCompressionAndEcryption.h"

#include "foundation/AESEncryptionLib.h"
#include "foundation/BuiltInKeys.h"

#include <algorithm>
#include <array>
#include <limits>
#include <openssl/crypto.h>
#include <span>
#include <zlib.h>

namespace kvw {

namespace {

// In these tables the position is the format code, so entries must keep their order; position 0 is
// the name for unknown codes.
constexpr std::array<const char*, 4> HashFormatNames{"Unkn.", "None", "Test", "SHA256"};
constexpr std::array<const char*, 4> CompressionFormatNames{"Unkn.", "None", "Test", "ZIP"};
constexpr std::array<const char*, 4> EncryptionFormatNames{"Unkn.", "None", "Test", "AES256"};
constexpr std::array<const char*, 5> EncodingFormatNames{"Unkn.", "Legacy", "XML", "JSON", "JSON (f)"};
constexpr std::array<const char*, 4> KeyKindNames{"Unkn.", "None", "Default", "User"};

// zlib settings of packed data: level 3, a 2^15 window, memory level 9.
constexpr int ZlibLevel = 3;
constexpr int ZlibWindowBits = 15;
constexpr int ZlibMemoryLevel = 9;
constexpr qsizetype InflateChunk = 16384;

// A code beyond the table falls back to entry 0: code 9 gives "Unkn.".
QString NameOf(std::span<const char* const> names, std::uint8_t code)
{
    return QString::fromLatin1(names[code < names.size() ? code : 0]);
}

// The search ignores case and starts at 1, so "zip" finds 3 in the compression table, while
// "Unkn." itself matches nothing and ends in FormatUnknown like any strange name.
std::uint8_t CodeOf(std::span<const char* const> names, const QString& name)
{
    for (std::size_t code = 1; code < names.size(); ++code)
        if (name.compare(QLatin1String(names[code]), Qt::CaseInsensitive) == 0)
            return static_cast<std::uint8_t>(code);
    return FormatUnknown;
}

const QByteArray& FourZeros()
{
    static const QByteArray zeros(4, '\0');
    return zeros;
}

const QByteArray& TestCompressionMark()
{
    static const QByteArray mark("\xFE\xFC", 2);
    return mark;
}

// Compresses in a single call. Empty input gives empty output with no zlib header, which Inflate
// accepts in turn.
bool Deflate(const QByteArray& source, QByteArray& destination)
{
    if (source.isEmpty())
        return true;
    // zlib counts its input in a uInt, so a larger size would be truncated by the cast below.
    if (static_cast<quint64>(source.size()) > std::numeric_limits<uInt>::max())
        return false;
    // Zeroed fields make zlib use its default allocators.
    z_stream stream{};
    if (deflateInit2(&stream, ZlibLevel, Z_DEFLATED, ZlibWindowBits, ZlibMemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return false;
    // deflateBound gives the largest size the output can take, so one deflate call with Z_FINISH
    // is enough and no output loop is needed.
    destination.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(source.size()))));
    // zlib declares its input pointer as non-const but does not write through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.constData()));
    stream.avail_in = static_cast<uInt>(source.size());
    stream.next_out = reinterpret_cast<Bytef*>(destination.data());
    stream.avail_out = static_cast<uInt>(destination.size());
    const int result = deflate(&stream, Z_FINISH);
    // Cuts the array from the bound down to the bytes really written.
    destination.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

// Appends to the destination, which must be empty on entry because its size counts against
// maxSize. A truncated stream ends the loop with Z_BUF_ERROR and so gives false.
bool Inflate(const QByteArray& source, QByteArray& destination, qsizetype maxSize)
{
    if (source.isEmpty())
        return true;
    if (static_cast<quint64>(source.size()) > std::numeric_limits<uInt>::max())
        return false;
    z_stream stream{};
    if (inflateInit2(&stream, ZlibWindowBits) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.constData()));
    stream.avail_in = static_cast<uInt>(source.size());
    int result = Z_OK;
    while (result == Z_OK) {
        const qsizetype done = destination.size();
        // One byte more than allowed may be produced, which tells a full result from an oversized
        // one. With maxSize 100 the room is 101: a stream of 100 bytes reaches its end and passes,
        // while a longer one fills 101 and is refused.
        const qsizetype room = std::min(InflateChunk, maxSize + 1 - done);
        if (room <= 0)
            break;
        destination.resize(done + room);
        stream.next_out = reinterpret_cast<Bytef*>(destination.data() + done);
        stream.avail_out = static_cast<uInt>(room);
        result = inflate(&stream, Z_NO_FLUSH);
        // Drops the part of the chunk that inflate left unfilled, so that size() is again the
        // number of bytes produced.
        destination.resize(done + room - static_cast<qsizetype>(stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END && destination.size() <= maxSize;
}

// Applying it twice restores the source, which is why the Test format uses it for both encrypting
// and decrypting. Bytes other than ASCII letters stay as they are.
QByteArray SwapLetterCase(const QByteArray& source)
{
    QByteArray result = source;
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

bool RunStreamCipher(const QByteArray& source, QByteArray& destination, const QByteArray& key, bool encrypt)
{
    // The key is cut in the same way for both directions; cutting it in just one would make long
    // keys fail to decrypt.
    const QByteArray passPhrase = key.left(MaxShortStringLength);
    return encrypt ? EncryptBytes(source, destination, passPhrase) : DecryptBytes(source, destination, passPhrase);
}

// A failed run leaves nothing behind: what was produced is wiped before the destination is emptied.
bool CipherDataStream(const QByteArray& source, QByteArray& destination, std::uint8_t encryptionFormat,
                      const QByteArray& key, bool encrypt)
{
    destination.clear();
    bool ok = false;
    if (encryptionFormat == EncryptionFormatTest) {
        destination = SwapLetterCase(source);
        ok = true;
    } else if (encryptionFormat == EncryptionFormatAES256) {
        ok = RunStreamCipher(source, destination, key, encrypt);
    }
    if (!ok) {
        OPENSSL_cleanse(destination.data(), static_cast<size_t>(destination.size()));
        destination.clear();
    }
    return ok;
}

} // namespace

QString HashFormatName(std::uint8_t code)
{
    return NameOf(HashFormatNames, code);
}
QString CompressionFormatName(std::uint8_t code)
{
    return NameOf(CompressionFormatNames, code);
}
QString EncryptionFormatName(std::uint8_t code)
{
    return NameOf(EncryptionFormatNames, code);
}
QString EncodingFormatName(std::uint8_t code)
{
    return NameOf(EncodingFormatNames, code);
}
QString KeyKindName(std::uint8_t code)
{
    return NameOf(KeyKindNames, code);
}
std::uint8_t HashFormatFromName(const QString& name)
{
    return CodeOf(HashFormatNames, name);
}
std::uint8_t CompressionFormatFromName(const QString& name)
{
    return CodeOf(CompressionFormatNames, name);
}
std::uint8_t EncryptionFormatFromName(const QString& name)
{
    return CodeOf(EncryptionFormatNames, name);
}
std::uint8_t EncodingFormatFromName(const QString& name)
{
    return CodeOf(EncodingFormatNames, name);
}
std::uint8_t KeyKindFromName(const QString& name)
{
    return CodeOf(KeyKindNames, name);
}

// "abc" with n = 5 becomes "abc" and two spaces, with n = 2 it becomes "ab"; an n of 0 or less
// gives an empty text.
QByteArray PadOrCutText(const QByteArray& text, int n)
{
    if (n <= 0)
        return {};
    return text.size() >= n ? text.left(n) : text + QByteArray(n - text.size(), ' ');
}

QByteArray PadDigestKeyTo32(const QByteArray& text)
{
    return PadOrCutText(text, DefaultDigestKeyLength);
}

// XORs the text with the scrambling key, repeated as often as needed; the same operation scrambles
// and descrambles.
QByteArray DescrambleText(const QByteArray& stored)
{
    const QByteArray& key = CurrentBuiltInKeys().ScramblingKey;
    QByteArray result = stored;
    // With a key of 3 bytes, byte 4 of the text meets key byte 1. The test for an empty key keeps
    // the remainder from dividing by zero and leaves the text unchanged.
    for (qsizetype j = 0; j < result.size() && !key.isEmpty(); ++j)
        result[j] = static_cast<char>(result[j] ^ key[j % key.size()]);
    return result;
}

QByteArray GetSettingTextKey()
{
    return DescrambleText(CurrentBuiltInKeys().ScrambledSettingTextKey);
}

QByteArray GetDefaultDigestKeyText()
{
    return DescrambleText(CurrentBuiltInKeys().ScrambledDefaultDigestKey);
}

bool CalculateDataFileDigest(const QByteArray& message, std::uint8_t hashFormat, const QByteArray& key,
                             TDigest32& digest, const std::function<void(qsizetype done)>& stepDone)
{
    // Cleared first, so an unhandled format returns false with an all-zero digest, and the Test
    // format has zeros after its four bytes.
    digest.fill(0);
    switch (hashFormat) {
    case HashFormatTest: {
        const auto length = static_cast<std::uint32_t>(message.size());
        // The length goes in lowest byte first: 300 is 0x012C and gives 2C 01 00 00.
        for (int i = 0; i < 4; ++i)
            digest[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
        return true;
    }
    case HashFormatSHA256:
        // Progress is reported for this format alone, and the stepped calculation is used only
        // when a callback was given.
        return stepDone ? HMACSHA256OfBytesInSteps(key, message, digest, 64 * 1024, stepDone)
                        : HMACSHA256OfText(key, message, digest);
    default:
        return false;
    }
}

bool CompressDataStream(const QByteArray& source, std::uint8_t compressionFormat, QByteArray& destination)
{
    destination.clear();
    bool ok = false;
    if (compressionFormat == CompressionFormatTest) {
        // Replaces on a copy, since replace changes its array in place. Six zero bytes become the
        // two mark bytes and two zeros.
        destination = QByteArray(source).replace(FourZeros(), TestCompressionMark());
        ok = true;
    } else if (compressionFormat == CompressionFormatZIP) {
        ok = Deflate(source, destination);
    }
    if (!ok)
        destination.clear();
    return ok;
}

bool DecompressDataStream(const QByteArray& source, std::uint8_t compressionFormat, QByteArray& destination,
                          qsizetype maxSize)
{
    destination.clear();
    bool ok = false;
    if (compressionFormat == CompressionFormatTest) {
        destination = QByteArray(source).replace(TestCompressionMark(), FourZeros());
        // Each mark grows from two bytes to four, so the result can be twice the source and is
        // measured after the replacement.
        ok = destination.size() <= maxSize;
    } else if (compressionFormat == CompressionFormatZIP) {
        ok = Inflate(source, destination, maxSize);
    }
    if (!ok)
        destination.clear();
    return ok;
}

bool EncryptDataStream(const QByteArray& source, QByteArray& destination, std::uint8_t encryptionFormat,
                       const QByteArray& key)
{
    return CipherDataStream(source, destination, encryptionFormat, key, true);
}

bool DecryptDataStream(const QByteArray& source, QByteArray& destination, std::uint8_t encryptionFormat,
                       const QByteArray& key)
{
    return CipherDataStream(source, destination, encryptionFormat, key, false);
}

// CRYPTO_memcmp takes the same time wherever the digests differ, so the duration does not tell how
// many leading bytes match.
bool CompareDigests32(const TDigest32& a, const TDigest32& b)
{
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace kvw
