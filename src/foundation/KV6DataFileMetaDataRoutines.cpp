/*
 * Turns secrets and logger memory images into Base64 text for storage and back, and writes images
 * as hexadecimal dump lines. A setting text is put between two random margins, encrypted as a
 * short string and encoded on one line; decrypting checks the length and strips the margins. An
 * image is compressed, encrypted and encoded in MIME lines, and unpacking undoes these steps in
 * reverse. The last packed text is kept per thread, which needs no lock.
 */
#include "foundation/KV6DataFileMetaDataRoutines.h"

#include "foundation/AESEncryptionLib.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/Libeay32HMAC.h"

#include <openssl/crypto.h>

namespace kvw {

namespace {

constexpr int SettingTextMarginLength = 16;
constexpr int Base64LineLength = 76;
constexpr qsizetype Base64EncoderBlock = 2736; // 48 lines of 57 bytes

// Overwrites the bytes before letting them go; OPENSSL_cleanse is not optimised away as a plain
// memset may be. The array should be the sole owner of its buffer: data() detaches a shared one,
// and then just the new copy is overwritten.
void Wipe(QByteArray& bytes)
{
    OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

} // namespace

bool EncryptSettingText(const QByteArray& plain, QString& stored)
{
    stored.clear();
    // The longest text allowed makes 203 + 2 * 16 = 235 bytes once it is wrapped.
    if (plain.size() > MaxSettingTextLength)
        return false;
    const QByteArray margin1 = RandomPrintableText(SettingTextMarginLength);
    const QByteArray margin2 = RandomPrintableText(SettingTextMarginLength);
    // A margin of the wrong length would shift the text, as decrypting cuts exactly 16 characters
    // from either end.
    if (margin1.size() != SettingTextMarginLength || margin2.size() != SettingTextMarginLength)
        return false;
    QByteArray wrapped = margin1 + plain + margin2;
    const QByteArray cipher = EncryptShortString(wrapped, GetSettingTextKey());
    // The wrapped copy holds the plain text, so it is wiped before the result of the encryption is
    // even looked at.
    Wipe(wrapped);
    if (cipher.isEmpty())
        return false;
    stored = QString::fromLatin1(cipher.toBase64());
    return true;
}

bool DecryptSettingText(const QString& stored, QByteArray& plain)
{
    plain.clear();
    if (stored.isEmpty())
        return true;
    const QByteArray cipher = QByteArray::fromBase64(stored.toLatin1()).left(MaxShortStringLength);
    QByteArray wrapped;
    if (!DecryptShortString(cipher, GetSettingTextKey(), wrapped))
        return false;
    // Anything shorter than both margins cannot come from EncryptSettingText, and the length
    // passed to mid below would be negative.
    if (wrapped.size() < 2 * SettingTextMarginLength) {
        Wipe(wrapped);
        return false;
    }
    // A wrapped text of 37 bytes yields the 37 - 32 = 5 bytes that start at position 16.
    plain = wrapped.mid(SettingTextMarginLength, wrapped.size() - 2 * SettingTextMarginLength);
    Wipe(wrapped);
    return true;
}

QString EncodeBase64MimeLines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray text;
    // Room for the breaks as well: 200 bytes encode to 268 characters, for which 3 * 2 + 2 = 8
    // more are reserved and three breaks use 6.
    text.reserve(encoded.size() + encoded.size() / Base64LineLength * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += Base64LineLength) {
        if (at > 0)
            text += "\r\n";
        text += encoded.mid(at, Base64LineLength);
    }
    // 2736 bytes encode to 3648 characters, exactly 48 full lines; the loop puts breaks only
    // between lines, so the closing one is added here.
    if (!bytes.isEmpty() && bytes.size() % Base64EncoderBlock == 0)
        text += "\r\n";
    return QString::fromLatin1(text);
}

QString PackMemoryImageToText(const QByteArray& image)
{
    // Each text gets a fresh salt, and so a key derivation of its own: the dearest step by far.
    // A logger's information is copied (and its image packed) on every view of it while the
    // image stays the same, so the thread's last text is given again for the same bytes under
    // the same key (known by its digest only).
    struct TLastPacked {
        QByteArray image;
        TDigest32 keyTag{};
        QString text;
    };
    thread_local TLastPacked last;
    const QByteArray key = GetDefaultDigestKeyText();
    TDigest32 keyTag{};
    const bool tagged = SHA256OfText(key, keyTag);
    if (tagged && !last.text.isEmpty() && last.keyTag == keyTag && last.image == image)
        return last.text;
    QByteArray compressed;
    QByteArray encrypted;
    // Compression has to come before encryption, because ciphertext has no regularity left to
    // compress.
    if (!CompressDataStream(image, CompressionFormatZIP, compressed) ||
        !EncryptDataStream(compressed, encrypted, EncryptionFormatAES256, key))
        return {};
    const QString text = EncodeBase64MimeLines(encrypted);
    // Reached only after both steps succeeded, so a failure is not remembered and the next call
    // tries again.
    if (tagged)
        last = {image, keyTag, text};
    return text;
}

QString PackMemoryImageToText(const void* bytes, qsizetype count)
{
    if (bytes == nullptr || count <= 0)
        return PackMemoryImageToText(QByteArray());
    return PackMemoryImageToText(QByteArray(static_cast<const char*>(bytes), count));
}

QByteArray UnpackMemoryImageFromText(const QString& text)
{
    if (text.isEmpty())
        return {};
    // fromBase64 skips characters outside its alphabet, so the line breaks need no removal.
    const QByteArray encrypted = QByteArray::fromBase64(text.toLatin1());
    QByteArray compressed;
    QByteArray image;
    if (!DecryptDataStream(encrypted, compressed, EncryptionFormatAES256, GetDefaultDigestKeyText()) ||
        !DecompressDataStream(compressed, CompressionFormatZIP, image))
        return {};
    return image;
}

// Written digit by digit into room taken once: a copy of a logger's information dumps its image
// each time, and a text per byte would be hundreds of allocations.
void AppendMemoryImageDumpLines(QString& out, int first, int last, int storedFirst, int storedLast,
                                const std::uint8_t* bytes)
{
    static constexpr char16_t Digits[] = u"0123456789abcdef";
    // Collects the digits lowest first, pads with zeros up to the width, then writes them in
    // reverse: 32 at width 4 gives digits 0 and 2, then "00" and "20", so "0020".
    const auto hex = [&out](unsigned value, int width) {
        QChar text[8];
        int length = 0;
        do {
            text[length++] = QChar(Digits[value % 16]);
            value /= 16;
        } while (value != 0 && length < 8);
        for (int pad = length; pad < width; ++pad)
            out += QLatin1Char('0');
        while (length > 0)
            out += text[--length];
    };
    // A line takes 6 characters for address and gap, 16 * 3 for the bytes and 2 for the break, 56
    // in all; the range 0 to 31 reserves two lines.
    if (last >= first)
        out.reserve(out.size() + ((last - first) / 16 + 1) * (6 + 16 * 3 + 2));
    for (int line = first; line <= last; line += 16) {
        hex(unsigned(line), 4);
        out += QLatin1String("  ");
        for (int address = line; address < line + 16; ++address) {
            if (address >= storedFirst && address <= storedLast)
                hex(bytes[address - storedFirst], 2);
            else
                out += QLatin1String("  ");
            out += QLatin1Char(' ');
        }
        out += QLatin1String("\r\n");
    }
}

} // namespace kvw
