/*
 * Checks how memory images and setting texts are packed into printable text and read back, and how
 * an image is dumped as hexadecimal lines. Images become encrypted Base64 in lines of 76
 * characters, and a Python peer unpacks them as well, so a mistake shared by both directions here
 * would still show. Setting texts become a single Base64 line. The built-in keys are global state,
 * which TestKeys replaces for one scope, and texts made under other keys, damaged or cut short
 * must be refused.
 */
#include "foundation/KV6DataFileMetaDataRoutines.h"

#include "foundation/AESEncryptionLib.h"
#include "foundation/BuiltInKeys.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// The bytes depend only on the index, so two calls with one size give equal images. Every seventh
// byte is zero and the others wrap at 256: index 1 gives 29, index 9 gives 261 - 256 = 5.
QByteArray Image(qsizetype n)
{
    QByteArray bytes(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i % 7 == 0 ? 0 : (i * 29) & 0xFF);
    return bytes;
}

// Installs other built-in keys for one test and puts the defaults back afterwards.
class TestKeys
{
public:
    explicit TestKeys(const QByteArray& scrambledDataKey, const QByteArray& scrambledSettingKey = {})
    {
        TBuiltInKeys keys = DefaultBuiltInKeys();
        keys.ScrambledDefaultDigestKey = scrambledDataKey;
        // An empty second argument leaves the default setting key in place.
        if (!scrambledSettingKey.isEmpty())
            keys.ScrambledSettingTextKey = scrambledSettingKey;
        EXPECT_TRUE(SetBuiltInKeys(keys));
    }
    // The defaults come back, not the keys found at construction, so an inner instance would end
    // the effect of an outer one.
    ~TestKeys() { SetBuiltInKeys(DefaultBuiltInKeys()); }
    // A copy would restore the defaults when it died, while the first object was still in use.
    TestKeys(const TestKeys&) = delete;
    TestKeys& operator=(const TestKeys&) = delete;
};

// 57 bytes fill a line of 76 characters, and 48 such lines (2736 bytes) make a block. Only a text
// that ends on a full block ends with a line break: 57 bytes have none, 2736 have one, and 2737
// start a 49th line of 4 characters without one.
TEST(PackedText, Base64LinesFollowTheBlockRule)
{
    struct Case
    {
        qsizetype bytes;
        int lines;
        int lastLineLength;
        bool endsWithCrLf;
    } const cases[] = {
        {0, 0, 0, false},     {1, 1, 4, false},     {57, 1, 76, false},   {58, 2, 4, false},
        {2736, 48, 76, true}, {2737, 49, 4, false}, {5472, 96, 76, true}, {5529, 97, 76, false},
    };
    for (const auto& c : cases) {
        const QByteArray data = Image(c.bytes);
        const QString text = EncodeBase64MimeLines(data);
        EXPECT_EQ(text.endsWith(QLatin1String("\r\n")), c.endsWithCrLf) << c.bytes;
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // Splitting after a final line break leaves an empty last part, which is not a line.
        if (c.endsWithCrLf)
            lines.removeLast();
        // Splitting an empty string still gives one empty part.
        if (c.lines == 0)
            lines.clear();
        ASSERT_EQ(lines.size(), c.lines) << c.bytes;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 76) << c.bytes << " line " << i;
        if (!lines.isEmpty()) {
            EXPECT_EQ(lines.last().size(), c.lastLineLength) << c.bytes;
        }
        EXPECT_EQ(text.count(u'\n'), text.count(QLatin1String("\r\n"))) << c.bytes;
        // The default decoding skips characters outside the alphabet, so the line breaks may stay
        // in.
        EXPECT_EQ(QByteArray::fromBase64(text.toLatin1()), data) << c.bytes;
    }
}

TEST(PackedText, MemoryImagePacksForAnIndependentReader)
{
    const QByteArray scrambled(32, 'q');
    // The object needs a name: a temporary would put the default keys back at the end of this
    // statement.
    const TestKeys keys(scrambled);
    // The key is read after the exchange, so the Python peer gets the one that packs the images.
    const QByteArray key = GetDefaultDigestKeyText();
    for (const qsizetype size : {qsizetype(384), qsizetype(701), qsizetype(20000)}) {
        const QByteArray image = Image(size);
        const QString text = PackMemoryImageToText(image.constData(), image.size());
        ASSERT_FALSE(text.isEmpty()) << size;
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 76) << size;
        EXPECT_LE(lines.last().size(), 76);

        QByteArray unpacked;
        EXPECT_EQ(test::RunPython(QStringLiteral("crypto_peer.py"),
                                  {QStringLiteral("unpack-image"), QString::fromLatin1(key.toHex())},
                                  &unpacked, text.toLatin1()),
                  0)
            << size;
        EXPECT_EQ(unpacked, image) << size;
        EXPECT_EQ(UnpackMemoryImageFromText(text), image) << size;
    }
}

// Two images packed in a row under one key are two texts, each of its own image and with a salt of
// its own: the last text kept for an equal image is never given for another.
TEST(PackedText, ImagesPackedInARowHaveSaltsOfTheirOwn)
{
    constexpr qsizetype kShortestSalt = 8;  // the salt opens the stream: 8 to 16 bytes by the key's length
    const QByteArray first = Image(384);
    QByteArray second = first;
    // Writing detaches the shared copy, so the first image keeps its byte; the two differ in a
    // single bit.
    second[200] = static_cast<char>(second[200] ^ 0x01);
    const QString firstText = PackMemoryImageToText(first);
    const QString secondText = PackMemoryImageToText(second);
    EXPECT_EQ(UnpackMemoryImageFromText(firstText), first);
    EXPECT_EQ(UnpackMemoryImageFromText(secondText), second);
    const QByteArray firstStream = QByteArray::fromBase64(firstText.toLatin1());
    const QByteArray secondStream = QByteArray::fromBase64(secondText.toLatin1());
    // A shorter stream would make left() return fewer bytes and weaken the comparison below.
    ASSERT_GE(firstStream.size(), kShortestSalt);
    ASSERT_GE(secondStream.size(), kShortestSalt);
    EXPECT_NE(firstStream.left(kShortestSalt), secondStream.left(kShortestSalt));
}

TEST(PackedText, UnpackingGivesNothingForDamagedOrForeignText)
{
    const QString packed = PackMemoryImageToText(Image(384));
    QString damaged = packed;
    // Swapping A and B always changes the character and keeps it valid Base64, so the refusal has
    // to come from the content.
    damaged[40] = damaged[40] == u'A' ? u'B' : u'A';
    QString foreign;
    {
        // The braces end the other key's life before anything is unpacked, so this text meets the
        // default keys again.
        const TestKeys keys(QByteArray(32, 'z'));
        foreign = PackMemoryImageToText(Image(384));
    }
    // One byte over the limit: it packs, but unpacking gives nothing.
    const QByteArray huge(MaxDecompressedSize + 1, '\0');

    struct Case
    {
        const char* what;
        QString text;
    } const cases[] = {
        {"empty text", QString()},
        {"not Base64 of anything", QStringLiteral("hello, world")},
        {"one character changed", damaged},
        {"cut short", packed.left(packed.size() - 8)},
        {"packed under another key", foreign},
        {"packed empty image", PackMemoryImageToText(QByteArray())},
        {"expands past the cap", PackMemoryImageToText(huge)},
    };
    // An empty result stands for every failure and also for a packed empty image, so a caller
    // cannot tell them apart.
    for (const auto& c : cases)
        EXPECT_TRUE(UnpackMemoryImageFromText(c.text).isEmpty()) << c.what;

    // Changed line ends and indentation do no harm. The copy is needed because replace() works in
    // place.
    EXPECT_EQ(
        UnpackMemoryImageFromText(QString(packed).replace(QStringLiteral("\r\n"), QStringLiteral("\n  "))),
        Image(384));
}

TEST(SettingText, WrappedTextsComeBackWhole)
{
    QByteArray highBytes;
    // The loop variable is an int because a byte could never pass 0xFF and end the loop.
    for (int b = 0x80; b <= 0xFF; ++b)
        highBytes.append(static_cast<char>(b));
    // 203 bytes is the longest text accepted: with the 52 added bytes it makes 255. An empty text
    // is wrapped too and gives a stored text that is not empty.
    const QByteArray cases[] = {QByteArray(), QByteArray("secret"), QByteArray(203, 'x'), highBytes,
                                PadDigestKeyTo32("  user key  ")};
    for (const QByteArray& plain : cases) {
        QString stored;
        ASSERT_TRUE(EncryptSettingText(plain, stored)) << plain.size();
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_FALSE(stored.contains(u'\r') || stored.contains(u'\n'));
        // Strict decoding makes a stray character fail the size check instead of being skipped.
        EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors).size(),
                  plain.size() + 32 + 20); // margins, salt, check and code
        QByteArray back = "stale";
        ASSERT_TRUE(DecryptSettingText(stored, back)) << plain.size();
        EXPECT_EQ(back, plain);
    }

    QString first;
    QString second;
    ASSERT_TRUE(EncryptSettingText("same", first));
    ASSERT_TRUE(EncryptSettingText("same", second));
    // Equal texts are stored differently each time, so stored forms cannot be compared to find out
    // whether a setting changed.
    EXPECT_NE(first, second);

    QString stored = "stale";
    EXPECT_FALSE(EncryptSettingText(QByteArray(204, 'x'), stored)); // would not survive the wrapping
    EXPECT_TRUE(stored.isEmpty());

    QByteArray unset = "stale";
    // An empty stored text counts as a setting never made: the call succeeds with an empty result,
    // unlike a damaged text, which returns false.
    EXPECT_TRUE(DecryptSettingText(QString(), unset));
    EXPECT_TRUE(unset.isEmpty());
}

TEST(SettingText, DamagedOrForeignTextsAreReportedNotReturned)
{
    QString stored;
    ASSERT_TRUE(EncryptSettingText("password", stored));
    QString damaged = stored;
    damaged[30] = damaged[30] == u'A' ? u'B' : u'A';
    QString foreign;
    {
        // Only the setting key changes; the data key is passed through at its default.
        const TestKeys keys(DefaultBuiltInKeys().ScrambledDefaultDigestKey, QByteArray(16, 'w'));
        ASSERT_TRUE(EncryptSettingText("password", foreign));
    }
    // This one is encrypted with the right key, but 31 bytes cannot hold the 32 bytes of margins.
    const QString tooShort =
        QString::fromLatin1(EncryptShortString(QByteArray(31, 'm'), GetSettingTextKey()).toBase64());

    struct Case
    {
        const char* what;
        QString stored;
    } const cases[] = {
        {"plain text typed into the file", QStringLiteral("password")},
        {"one character changed", damaged},
        {"cut short", stored.left(stored.size() - 4)},
        {"wrapped with another key", foreign},
        {"shorter than its margins", tooShort},
    };
    for (const auto& c : cases) {
        // The old content shows that a failed call clears its output as well as returning false.
        QByteArray plain = "stale";
        EXPECT_FALSE(DecryptSettingText(c.stored, plain)) << c.what;
        EXPECT_TRUE(plain.isEmpty()) << c.what;
    }
}

TEST(ImageDump, LinesOfSixteenShowTheStoredBytesAndBlankTheRest)
{
    // Expected as Python's "%04x  " and "%02x " give them.
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xf0, 0xff, 0xab, 0x01, 0x10, 0x7c};
    QString out = QStringLiteral("kept ");
    // The first two addresses bound the lines, the next two the stored bytes, all inclusive:
    // 0x30DE to 0x30E5 are the 8 bytes of the array. The first line has 14 blanks of three
    // characters before 2 bytes, the second 6 bytes before 10 blanks. Text already in the string
    // stays in front.
    AppendMemoryImageDumpLines(out, 0x30D0, 0x30EF, 0x30DE, 0x30E5, bytes);
    EXPECT_EQ(out.toStdString(), "kept 30d0  " + std::string(14 * 3, ' ') +
                                     "00 0f \r\n"
                                     "30e0  f0 ff ab 01 10 7c " +
                                     std::string(10 * 3, ' ') + "\r\n");
    QString zero;
    // The array starts at the first stored address, not at the first address shown, so address 2
    // gets bytes[0].
    AppendMemoryImageDumpLines(zero, 0, 0x0F, 2, 3, bytes);
    EXPECT_EQ(zero.toStdString(),
              "0000  " + std::string(2 * 3, ' ') + "00 0f " + std::string(12 * 3, ' ') + "\r\n");
}

} // namespace
} // namespace kvw
