// Byte and character dumps of the formatting utilities.
#include "foundation/FormattingUtilities.h"
#include "foundation/Windows1252.h"

#include <algorithm>

namespace kvw {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr int kByteListFull = 64; // longer lists show 63 bytes, "..." and the last one
constexpr int kDefaultLiteralLimit = 1024;

QString Hex2(unsigned char b)
{
    QString text(2, u'0');
    text[0] = QChar(kHexDigits[b >> 4]);
    text[1] = QChar(kHexDigits[b & 15]);
    return text;
}

const unsigned char* Bytes(const void* buffer)
{
    return static_cast<const unsigned char*>(buffer);
}

// Limits a caller's count to what the dumps will read; a negative count becomes 0, so nothing is
// read.
int Addressed(int count)
{
    return std::clamp(count, 0, kDumpAddressLimit);
}

// Written into one buffer: every packet a logger exchanges is dumped for the trace.
QString JoinedHex(const unsigned char* bytes, int from, int to)
{
    QString text;
    // Four characters a byte: two digits and the ", " between bytes.
    text.reserve(4 * std::max(0, to - from));
    for (int k = from; k < to; ++k) {
        if (k > from)
            text += QLatin1String(", ");
        text += QLatin1Char(kHexDigits[bytes[k] >> 4]);
        text += QLatin1Char(kHexDigits[bytes[k] & 15]);
    }
    return text;
}

QString ByteList(const void* buffer, int count)
{
    const unsigned char* bytes = Bytes(buffer);
    const int n = Addressed(count);
    if (n <= kByteListFull)
        return JoinedHex(bytes, 0, n);
    // With 65 bytes this shows bytes 0 to 62, then "..." and byte 64, so only byte 63 is left out.
    // n is above 64 here, so bytes[n - 1] exists.
    return JoinedHex(bytes, 0, kByteListFull - 1) + QStringLiteral("...") + Hex2(bytes[n - 1]);
}

// The code a character had as one byte: its Windows-1252 byte where it has one, else its Unicode value.
int CharCode(QChar c)
{
    if (c.unicode() < 128)
        return c.unicode();
    const QByteArray byte = ToWindows1252(QString(c));
    // A '?' is taken as the sign that the character has no byte of its own. A real question mark
    // can't be mistaken for it, because codes below 128 have already returned above.
    return byte.size() == 1 && byte.at(0) != '?' ? static_cast<unsigned char>(byte.at(0)) : c.unicode();
}

bool IsPrintableAscii(QChar c)
{
    return c.unicode() >= 32 && c.unicode() <= 126;
}

QString CharName(QChar c)
{
    switch (c.unicode()) {
    case 0:
        return QStringLiteral("null");
    case 9:
        return QStringLiteral("Tab");
    case 10:
        return QStringLiteral("LF");
    case 13:
        return QStringLiteral("CR");
    default:
        return u'#' + QString::number(CharCode(c));
    }
}

} // namespace

// Puts a space after every byte, the last one included: 01h and ABh give "01 AB ". A count of zero
// or less gives an empty text.
QString BytesToHexText(const void* buffer, int count)
{
    QString text;
    for (int k = 0; k < count; ++k)
        text += Hex2(Bytes(buffer)[k]) + u' ';
    return text;
}

QString HexDump(const void* buffer, int count, int limit)
{
    const unsigned char* bytes = Bytes(buffer);
    const int n = Addressed(count);
    QString list;
    if (n <= limit) {
        list = JoinedHex(bytes, 0, n);
    } else {
        // The last two bytes stay visible and come out of the limit. With 20 bytes and a limit of
        // 16, tail is 18 and head is 14, so bytes 0 to 13 and 18 to 19 are shown. A limit of 2 or
        // less leaves only the tail.
        const int tail = std::max(0, n - 2);
        const int head = std::max(0, std::min(limit - 2, tail));
        list = JoinedHex(bytes, 0, head) + QStringLiteral(" ... ") + JoinedHex(bytes, tail, n);
    }
    // Prints the count as the caller gave it, even where Addressed cut the number of bytes read.
    return u'(' + QString::number(count) + QStringLiteral(") [") + list + u']';
}

QString ByteArrayHexDump(const QByteArray& bytes, int limit)
{
    if (bytes.isEmpty())
        return QStringLiteral("(0) []");
    return HexDump(bytes.constData(), static_cast<int>(bytes.size()), limit);
}

QString ByteListTextFS(const void* buffer, int count, const TFormatSettings& settings)
{
    if (count <= 0)
        return QStringLiteral("(0) []");
    return SafeFormatFS("(%d) [%s]", {count, ByteList(buffer, count)}, settings);
}

QString ByteListTextBracketed(const void* buffer, int count)
{
    if (count <= 0)
        return QStringLiteral("()");
    return u'[' + QString::number(count) + QStringLiteral("] (") + ByteList(buffer, count) + u')';
}

QString BytesToHex(const void* buffer, int count)
{
    QString text;
    text.reserve(2 * std::max(count, 0));
    for (int k = 0; k < count; ++k)
        text += Hex2(Bytes(buffer)[k]);
    return text;
}

QString BytesToHex(const QByteArray& bytes)
{
    return BytesToHex(bytes.constData(), static_cast<int>(bytes.size()));
}

// Anything that is not a hexadecimal digit counts as 0, so a caller can't tell a bad digit from a
// real zero.
int HexDigitValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0;
}

// Reads two digits to a byte without separators, so it reverses BytesToHex but not the spaced or
// comma-separated dumps. An odd last digit is dropped: "1F2" gives the single byte 1Fh.
QByteArray HexToBytes(const QString& text)
{
    QByteArray bytes(text.size() / 2, '\0');
    for (qsizetype k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>(HexDigitValue(text.at(2 * k)) * 16 + HexDigitValue(text.at(2 * k + 1)));
    return bytes;
}

// Switches between quoted runs and #codes as it goes, with open telling whether a quote is waiting
// to be closed. An A, CR, LF and B come out as 'A'#13#10'B'.
QString ToQuotedCodeLiteralLimited(const QString& text, int limit)
{
    if (text.isEmpty())
        return QStringLiteral("''");
    QString result;
    bool open = false;
    // The limit counts characters of the source text, not of the longer result. A negative limit
    // counts as 0 and leaves just " ..." for a text that is not empty.
    const qsizetype shown = std::min<qsizetype>(text.size(), std::max(limit, 0));
    for (qsizetype k = 0; k < shown; ++k) {
        const QChar c = text.at(k);
        if (IsPrintableAscii(c)) {
            if (!open)
                result += u'\'';
            open = true;
            result += c;
        } else {
            if (open)
                result += u'\'';
            open = false;
            result += u'#' + QString::number(CharCode(c));
        }
    }
    if (open)
        result += u'\'';
    if (shown < text.size())
        result += QStringLiteral(" ...");
    return result;
}

QString ToQuotedCodeLiteral(const QString& text)
{
    return ToQuotedCodeLiteralLimited(text, kDefaultLiteralLimit);
}

// Like the code literal, but items are separated by commas and common control characters get
// names: "AB" followed by CR and LF gives 'AB', CR, LF. The text is never shortened.
QString ControlCharsToText(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("''");
    QString result;
    bool open = false;
    for (const QChar c : text) {
        // Code 176 is the degree sign, which is kept readable inside the quotes although it is not
        // ASCII.
        if (IsPrintableAscii(c) || c.unicode() == 176) {
            if (!open)
                result += result.isEmpty() ? QStringLiteral("'") : QStringLiteral(", '");
            open = true;
            result += c;
            continue;
        }
        if (open)
            result += u'\'';
        open = false;
        if (!result.isEmpty())
            result += QStringLiteral(", ");
        result += CharName(c);
    }
    if (open)
        result += u'\'';
    return result;
}

QString ControlCharsToText(const QByteArray& bytes)
{
    return ControlCharsToText(FromWindows1252(bytes));
}

} // namespace kvw
