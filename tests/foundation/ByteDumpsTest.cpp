/*
 * Pins the exact text that the byte and character dumps give, and the bit helpers' results. Inputs
 * are mostly short tables or a counting sequence, so each expected string can be worked out by
 * hand from the positions read. The dumps are for people and shorten long input; the hex
 * conversions are checked in both directions, including malformed text.
 */
#include "foundation/FormattingUtilities.h"
#include "foundation/bitmasks.h"

#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>

namespace kvw {
namespace {

std::string S(const QString& text)
{
    return text.toStdString();
}

QByteArray Sequence(int count)
{
    QByteArray bytes(count, '\0');
    // Byte k holds k, starting again at 0 after 255, so the values in a dump show which positions
    // were read.
    for (int k = 0; k < count; ++k)
        bytes[k] = static_cast<char>(k);
    return bytes;
}

TEST(ByteDumps, HexDumpShortensToHeadAndTail)
{
    // Limit 5 on ten bytes shows three from the head and two from the tail, limit 3 on six shows
    // one and two, and limit 0 still shows the last byte. A count equal to the limit is shown
    // whole.
    struct Case
    {
        int count;
        int limit;
        const char* expected;
    } const cases[] = {
        {3, 100, "(3) [00, 01, 02]"},
        {10, 5, "(10) [00, 01, 02 ... 08, 09]"},
        {5, 5, "(5) [00, 01, 02, 03, 04]"},
        {6, 3, "(6) [00 ... 04, 05]"},
        {1, 0, "(1) [ ... 00]"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Sequence(c.count);
        EXPECT_EQ(S(HexDump(bytes.constData(), c.count, c.limit)), c.expected);
    }
    EXPECT_EQ(S(ByteArrayHexDump(QByteArray(), 32)), "(0) []");
    EXPECT_EQ(S(ByteArrayHexDump(QByteArray("\x01\xFF", 2), 32)), "(2) [01, FF]");
}

TEST(ByteDumps, LongDumpsReadNoFurtherThan1024Bytes)
{
    const QByteArray bytes = Sequence(2000);
    // 1022 is 3 * 256 + 254, hence FE; the true last byte, 1999, would show as CF. The count in
    // front is still the full 2000.
    EXPECT_EQ(S(HexDump(bytes.constData(), 2000, 4)), "(2000) [00, 01 ... FE, FF]"); // bytes 1022 and 1023
    EXPECT_TRUE(ByteListTextBracketed(bytes.constData(), 2000).endsWith(QStringLiteral("3E...FF)")));
}

TEST(ByteDumps, ByteListsShowSixtyThreeBytesThenTheLast)
{
    const QByteArray bytes = Sequence(100);
    const QString list = ByteListTextFS(bytes.constData(), 100, InvariantFormatSettings());
    EXPECT_TRUE(list.startsWith(QStringLiteral("(100) [00, 01, ")));
    EXPECT_TRUE(list.endsWith(QStringLiteral(", 3D, 3E...63]"))) << S(list);
    // Sixty-three listed bytes have 62 separators between them; the last byte, 99 or 63h, follows
    // the dots. Sixty-four bytes still fit without dots.
    EXPECT_EQ(list.count(QStringLiteral(", ")), 62);
    EXPECT_EQ(S(ByteListTextFS(bytes.constData(), 64, InvariantFormatSettings()).right(11)), "3D, 3E, 3F]");
    EXPECT_EQ(S(ByteListTextFS(bytes.constData(), 0, InvariantFormatSettings())), "(0) []");
    EXPECT_EQ(S(ByteListTextBracketed(bytes.constData(), 2)), "[2] (00, 01)");
    EXPECT_EQ(S(ByteListTextBracketed(bytes.constData(), 0)), "()");
}

TEST(ByteDumps, HexConversions)
{
    const QByteArray bytes("\x00\x0A\xAB\xFF", 4);
    EXPECT_EQ(S(BytesToHexText(bytes.constData(), 4)), "00 0A AB FF ");
    EXPECT_EQ(S(BytesToHex(bytes)), "000AABFF");
    // An odd last digit is dropped, as in 0a1, and a character that is no hex digit counts as 0,
    // so zz gives one zero byte and g1 gives 01.
    struct Case
    {
        const char* text;
        QByteArray expected;
    } const cases[] = {
        {"000aABff", bytes}, {"0a1", QByteArray("\x0A", 1)}, {"zz", QByteArray(1, '\0')},
        {"", QByteArray()},  {"g1", QByteArray("\x01", 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexToBytes(c.text), c.expected) << c.text;
    // 15 + 15 + 9 + 0: both letter cases count alike, and G adds nothing.
    EXPECT_EQ(HexDigitValue(u'f') + HexDigitValue(u'F') + HexDigitValue(u'9') + HexDigitValue(u'G'), 39);
}

TEST(ByteDumps, QuotedCodeLiterals)
{
    // Characters outside printable ASCII come as decimal Windows-1252 codes, the euro sign as 128.
    // The literal with the control characters is in pieces because a hex escape would otherwise
    // swallow the a and b after it as digits.
    struct Case
    {
        QString text;
        int limit;
        const char* expected;
    } const cases[] = {
        {"", 1024, "''"},
        {"OK\r\n", 1024, "'OK'#13#10"},
        {"It's", 1024, "'It's'"},
        {"\x01"
         "a\x7f"
         "b",
         1024, "#1'a'#127'b'"},
        {QStringLiteral("5°€"), 1024, "'5'#176#128"},
        {"abcdef", 3, "'abc' ..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(ToQuotedCodeLiteralLimited(c.text, c.limit)), c.expected);
    const QString limited = ToQuotedCodeLiteral(QString(1100, u'x'));
    EXPECT_EQ(limited.count(u'x'), 1024);
    EXPECT_TRUE(limited.endsWith(QStringLiteral("x' ...")));
}

TEST(ByteDumps, ControlCharsToText)
{
    // The degree sign stays inside the quotes while the euro sign comes as its code 128, so being
    // outside ASCII doesn't by itself make a character a code here.
    struct Case
    {
        QString text;
        const char* expected;
    } const cases[] = {
        {"", "''"},
        {"A\r\nB", "'A', CR, LF, 'B'"},
        {"\r\n", "CR, LF"},
        {" ", "' '"},
        {QStringLiteral("20.5°C\t") + QChar(0) + QChar(0x1B), "'20.5°C', Tab, null, #27"},
        {QStringLiteral("€x"), "#128, 'x'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(ControlCharsToText(c.text)), c.expected);
    EXPECT_EQ(S(ControlCharsToText(QByteArray("\xB0\x81", 2))), "'°', #129");
}

TEST(Bitmasks, CountsAndTests)
{
    struct Case
    {
        std::uint8_t b;
        int count;
    } const cases[] = {{0x00, 0}, {0xFF, 8}, {0xA5, 4}, {0x80, 1}, {0x7E, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(BitCount8(c.b), c.count) << int(c.b);
    // For all 256 byte values, testing bits 0 to 7 one by one must find as many as BitCount8
    // returns.
    for (int value = 0; value < 256; ++value) {
        int set = 0;
        for (int n = 0; n < 8; ++n)
            set += TestBitOfByte(n, static_cast<std::uint8_t>(value)) ? 1 : 0;
        EXPECT_EQ(set, BitCount8(static_cast<std::uint8_t>(value)));
    }
    EXPECT_TRUE(TestBitOfByte(7, 0x80));
    EXPECT_FALSE(TestBitOfByte(0, 0xFE));
    EXPECT_THROW(TestBitOfByte(8, 0xFF), std::out_of_range);
    EXPECT_THROW(TestBitOfByte(-1, 0xFF), std::out_of_range);
}

} // namespace
} // namespace kvw
