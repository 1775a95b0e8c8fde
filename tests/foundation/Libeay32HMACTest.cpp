/*
 * Checks SHA-256, HMAC-SHA256 and the digest-to-text conversions against fixed answers. Digests
 * are compared as lowercase hexadecimal, so DigestToText stands behind these comparisons, and the
 * last test pins its digit order separately with a digest of counting bytes. The HMAC cases go
 * through both the one-call form and the stepped form, which must give the same digest, and the
 * progress told by the stepped form is checked too.
 */
#include "foundation/Libeay32HMAC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kvw {
namespace {

// QByteArray::fromHex skips characters that are not hexadecimal digits instead of failing, so a
// typing error in a literal gives a different key and not an error.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// DigestToText writes capital letters, as the 1D1E1F check below shows, while the expected digests
// are in lowercase.
QString HexOf(const TDigest32& digest)
{
    return DigestToText(digest).toLower();
}

TEST(Digests, SHA256MatchesTheStandardExamples)
{
    struct Case
    {
        QByteArray message;
        const char* expected;
    } const cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        TDigest32 digest{};
        ASSERT_TRUE(SHA256OfText(c.message, digest));
        EXPECT_EQ(HexOf(digest), QLatin1String(c.expected)) << c.message.left(20).constData();
    }
}

TEST(Digests, HMACSHA256MatchesTheStandardExamples)
{
    // At 131 bytes the key is longer than SHA-256's 64-byte block, so HMAC has to hash it to 32
    // bytes before use; shorter keys are padded with zeros.
    const QByteArray longKey(131, '\xaa');
    struct Case
    {
        QByteArray key;
        QByteArray message;
        const char* expected;
    } const cases[] = {
        {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
        {QByteArray(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {QByteArray(20, '\xaa'), QByteArray(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {Hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), QByteArray(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {longKey, "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {longKey,
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs "
         "to "
         "be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases) {
        TDigest32 digest{};
        ASSERT_TRUE(HMACSHA256OfText(c.key, c.message, digest));
        EXPECT_EQ(HexOf(digest), QLatin1String(c.expected)) << c.message.left(20).constData();
        // In steps, each step told as it is taken in.
        for (const qsizetype step : {1, 7, 64}) {
            // A step of 7 does not divide the 64-byte block, so block boundaries fall inside a
            // step; a step of 64 matches the block exactly.
            std::vector<qsizetype> told;
            ASSERT_TRUE(HMACSHA256OfBytesInSteps(c.key, c.message, digest, step,
                                                 [&told](qsizetype done) { told.push_back(done); }));
            EXPECT_EQ(HexOf(digest), QLatin1String(c.expected)) << c.message.left(20).constData() << ' ' << step;
            std::vector<qsizetype> expected;
            // The amount told is the running total, capped at the message size. The 8-byte "Hi
            // There" in steps of 7 gives 7, then 8. An empty message gives no report, because the
            // loop's first value already equals its limit.
            for (qsizetype done = step; done < c.message.size() + step; done += step)
                expected.push_back(std::min(done, c.message.size()));
            EXPECT_EQ(told, expected) << step;
        }
    }
}

TEST(Digests, TextFormsRoundTripAndToleratePoorInput)
{
    TDigest32 counting{};
    for (std::size_t i = 0; i < counting.size(); ++i)
        counting[i] = static_cast<std::uint8_t>(i);
    const QString text = DigestToText(counting);
    EXPECT_EQ(text.size(), 64);
    EXPECT_TRUE(text.startsWith(QLatin1String("000102")));
    EXPECT_TRUE(text.endsWith(QLatin1String("1D1E1F")));
    EXPECT_EQ(DigestToRawString(counting), QByteArray::fromHex(text.toLatin1()));

    struct Case
    {
        QString text;
        const char* expectedStart; // the rest must be zero
    } const cases[] = {
        {text, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},
        {QStringLiteral("ABCDEF0123"), "abcdef0123"}, // 10 digits fill 5 bytes
        {QStringLiteral("zz7F"), "007f"},             // non-hex digits count as 0
        {QStringLiteral("abc"), "ab"},                // an odd last digit is ignored
        {text + QStringLiteral("FFFF"), "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},
    };
    for (const auto& c : cases) {
        TDigest32 digest{};
        // Filled with a value no case expects, so a byte that TextToDigest leaves untouched shows
        // as ee and cannot pass for a zero.
        digest.fill(0xEE);
        TextToDigest(c.text, digest);
        // Pads the expected digits to 32 bytes: 007f is followed by 60 zeros. Digits past the
        // 64th, as in the FFFF case, must have no effect.
        const QString expected = QString::fromLatin1(c.expectedStart).leftJustified(64, u'0');
        EXPECT_EQ(HexOf(digest), expected) << c.text.toStdString();
    }
}

} // namespace
} // namespace kvw
