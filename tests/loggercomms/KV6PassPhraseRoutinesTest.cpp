/*
 * Tests how pass phrases are validated, sanitised, compared and turned into a salted digest. The
 * text rules are checked through tables of phrases with their expected results. The digest is
 * checked against one computed by a separate Python script, so an error in the C++ rounds can't
 * hide in its own expected value. The shorter digest forms are then checked against the full
 * digest, and a salt of the wrong length must give a failure with nothing left in the output.
 */
#include "loggercomms/KV6PassPhraseRoutines.h"

#include "foundation/BuiltInKeys.h"
#include "foundation/Windows1252.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Exactly 32 bytes (16 + 5 + 11), since 31 and 33 are refused below. The space after \xff ends the
// hex escape.
const QByteArray TestSalt = QByteArrayLiteral("0123456789ABCDEF\x01\x02\x7f\x80\xff saltbytes!");

// Hands the script the salt as hex and the phrase as Windows-1252 bytes, then decodes its hex
// answer. EXPECT is used because ASSERT can't return from a function with a value.
QByteArray IndependentDigest(const QString& phrase, const QByteArray& salt)
{
    QByteArray hex;
    EXPECT_EQ(test::RunPython(QStringLiteral("crypto_peer.py"),
                              {QStringLiteral("pass-digest"), QString::fromLatin1(salt.toHex())}, &hex,
                              ToWindows1252(phrase)),
              0);
    return QByteArray::fromHex(hex);
}

TEST(PassPhrase, ValidationMessages)
{
    // Length is judged without the outer whitespace: the fourth phrase has 36 characters, 32 of
    // them counted. The \x1b literal is split because the hex escape would otherwise take in the
    // "cd" after it.
    struct Case
    {
        QString phrase;
        const char* expected;
    } const cases[] = {
        {QString(32, u'a'), "OK"},
        {QString(33, u'a'), "Passphrase exceeds 32 characters"},
        {QStringLiteral("  abc  "), "OK"},
        {QStringLiteral(" \t") + QString(32, u'b') + QStringLiteral("\r\n"), "OK"},
        {QStringLiteral("ab\tcd"), "Passphrase contains an invalid character: \"\t\" (09h)"},
        {QStringLiteral("ab\x1b"
                        "cd"),
         "Passphrase contains an invalid character: \"\x1b\" (1Bh)"},
        {QString(), "OK"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValidatePassPhrase(c.phrase), QString::fromLatin1(c.expected)) << c.phrase.toStdString();
        EXPECT_EQ(PassPhraseIsValid(c.phrase), QLatin1String(c.expected) == QLatin1String("OK"));
    }
}

TEST(PassPhrase, SanitisingComparingAndSpecialPhrases)
{
    EXPECT_EQ(SanitisePassPhrase(QStringLiteral("\t a\x01"
                                                "b c \r\n")),
              QStringLiteral("ab c"));
    struct Same
    {
        const char* a;
        const char* b;
        bool same;
    } const sameCases[] = {
        {"abc", "  abc  ", true},
        {"abc", "ABC", false},
        {"a\x02"
         "bc",
         "abc", true},
        {"", " ", true},
    };
    for (const auto& c : sameCases)
        EXPECT_EQ(SamePassPhrase(QLatin1String(c.a), QLatin1String(c.b)), c.same) << c.a << "|" << c.b;

    // Any run of zeros counts, with one sign or outer spaces allowed, but at least one digit is
    // needed; "O" is the letter.
    struct Zero
    {
        const char* text;
        bool zero;
    } const zeroCases[] = {
        {"0", true}, {"00", true}, {" 0 ", true}, {"+0", true},  {"-0", true},
        {"", false}, {"O", false}, {"+", false},  {"01", false}, {"0 0", false},
    };
    for (const auto& c : zeroCases)
        EXPECT_EQ(PassPhraseIsZero(QLatin1String(c.text)), c.zero) << c.text;

    EXPECT_TRUE(PassPhraseIsBlank(QStringLiteral(" \t ")));
    EXPECT_FALSE(PassPhraseIsBlank(QStringLiteral(" x ")));
}

TEST(PassPhrase, DigestAgreesWithAnIndependentLoop)
{
    // The accented letters and the euro sign (80h in Windows-1252) make the digest depend on the
    // encoding; UTF-8 bytes would give another result.
    const QString phrases[] = {QStringLiteral("abc"), QStringLiteral(" abc"), QString(),
                               QStringLiteral("p\u00e4ssw\u00f6rd \u20ac"), QString(32, u'z')};
    for (const QString& phrase : phrases) {
        QByteArray digest;
        ASSERT_TRUE(CalculatePassPhraseDigest(phrase, TestSalt, digest)) << phrase.toStdString();
        EXPECT_EQ(digest.size(), 32);
        EXPECT_EQ(digest, IndependentDigest(phrase, TestSalt)) << phrase.toStdString();
    }

    QByteArray plain;
    QByteArray padded;
    ASSERT_TRUE(CalculatePassPhraseDigest(QStringLiteral("abc"), TestSalt, plain));
    ASSERT_TRUE(CalculatePassPhraseDigest(QStringLiteral(" abc"), TestSalt, padded));
    EXPECT_NE(plain, padded); // the rounds hash the phrase as passed
}

TEST(PassPhrase, ShortFormsAreTheDigestsFirstBytes)
{
    const QString phrase = QStringLiteral("Logger-7");
    QByteArray digest;
    ASSERT_TRUE(GetPassPhraseDigestText(phrase, digest));
    EXPECT_EQ(digest, IndependentDigest(phrase, CurrentBuiltInKeys().PassPhraseDigestSalt));

    std::uint32_t value = 0;
    ASSERT_TRUE(PassPhraseDigest32(phrase, value));
    // Goes through uint8_t because char may be signed: 80h would widen to FFFFFF80h and overwrite
    // the higher bytes.
    const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(digest[i])); };
    // Lowest byte first: digest bytes 01 02 03 04 give 04030201h.
    EXPECT_EQ(value, byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);

    std::uint8_t sixteen[PassPhraseDigest16Size]{};
    ASSERT_TRUE(PassPhraseDigest16(phrase, sixteen));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sixteen), 16), digest.left(16));
}

TEST(PassPhrase, AFailedDigestIsReportedNotZeroed)
{
    for (const QByteArray& salt : {QByteArray(), QByteArray(31, 's'), QByteArray(33, 's')}) {
        // Starts non-empty so the check below proves that a failure clears it.
        QByteArray digest = "stale";
        EXPECT_FALSE(CalculatePassPhraseDigest(QStringLiteral("abc"), salt, digest)) << salt.size();
        EXPECT_TRUE(digest.isEmpty());
    }
}

} // namespace
} // namespace kvw
