/*
 * Converts between Qt strings and Windows-1252 bytes, with one table serving both directions:
 * decoding indexes it by byte, encoding searches it for the character. Text of unknown encoding is
 * tried as UTF-8 first.
 */
#include "foundation/Windows1252.h"

#include <QStringDecoder>
#include <array>

namespace kvw {
namespace {

// Bytes 80h..9Fh; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool ByteOf(QChar c, char* out)
{
    const char16_t u = c.unicode();
    // Codes 80h to 9Fh are not copied straight through; they need a table entry. U+20AC is entry 0
    // and becomes byte 80h.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        *out = static_cast<char>(u);
        return true;
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == u) {
            *out = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

}  // namespace

QByteArray ToWindows1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        // Stays when ByteOf fails, as that leaves its output untouched. A character stored as a
        // surrogate pair gives two question marks.
        char b = '?';
        ByteOf(c, &b);
        bytes.append(b);
    }
    return bytes;
}

QString FromWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        text.append(u >= 0x80 && u < 0xA0 ? QChar(kHighControls[u - 0x80]) : QChar(u));
    }
    return text;
}

bool IsWindows1252Text(const QString& text)
{
    char b = 0;
    for (const QChar c : text) {
        if (!ByteOf(c, &b))
            return false;
    }
    return true;
}

QString DecodeUtf8OrWindows1252(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error, so such bytes are read as
    // Windows-1252.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    return FromWindows1252(bytes);
}

}  // namespace kvw
