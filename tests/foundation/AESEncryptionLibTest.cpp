/*
 * Checks password-based stream encryption from the key derivation up to the byte-array and
 * short-string helpers. An encrypted stream is a salt, a 2-byte check, ciphertext as long as the
 * plain text and a 10-byte authentication code, and the pass phrase's length alone sets the
 * strength and the salt size. Repeatable pass phrases and samples feed each test, whose results
 * are compared with a round trip, a separate Python implementation or known digests. Damaged
 * input, wrong pass phrases and use from several threads are covered as well.
 */
#include "foundation/AESEncryptionLib.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kvw {
namespace {

// Gives the same text for the same length, with characters from '!' to 'z': the steps of 37 modulo
// 90 start "!Fk6". Shorter phrases are prefixes of longer ones, and the first 90 characters are
// all different.
QByteArray PassPhraseOfLength(int n)
{
    QByteArray phrase;
    for (int i = 0; i < n; ++i)
        phrase.append(static_cast<char>('!' + (i * 37) % 90));
    return phrase;
}

// Repeatable bytes, starting 0, 131, 6. The slowly growing i / 251 shifts the pattern, so it does
// not simply repeat every 256 bytes and a block misplaced by that distance would show.
QByteArray Sample(qsizetype n)
{
    QByteArray data(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        data[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return data;
}

// The cases sit on both sides of each limit: up to 31 characters give mode 1, 32 to 47 mode 2, and
// 48 to 128 mode 3. Zero is accepted as a length and 129 is refused.
TEST(AESStream, PassPhraseLengthChoosesStrengthAndLayout)
{
    struct Case
    {
        int length;
        int mode;
        int salt;
    } const cases[] = {
        {0, 1, 8}, {16, 1, 8}, {31, 1, 8}, {32, 2, 12}, {47, 2, 12}, {48, 3, 16}, {128, 3, 16},
    };
    const QByteArray plain = Sample(1000);
    for (const auto& c : cases) {
        const QByteArray phrase = PassPhraseOfLength(c.length);
        TEncryption encryption(phrase, AESStreamBufferSize);
        EXPECT_EQ(encryption.Mode(), c.mode) << c.length;
        QByteArray encrypted;
        ASSERT_TRUE(EncryptBytes(plain, encrypted, phrase)) << c.length;
        // The ciphertext is not padded, so only the salt and 12 bytes of check and code are added:
        // 1000 bytes become 1020, 1024 or 1028.
        EXPECT_EQ(encrypted.size(), plain.size() + c.salt + 12) << c.length;
        QByteArray back;
        ASSERT_TRUE(DecryptBytes(encrypted, back, phrase)) << c.length;
        EXPECT_EQ(back, plain);
    }

    const QByteArray tooLong = PassPhraseOfLength(129);
    QByteArray encrypted;
    EXPECT_FALSE(EncryptBytes(plain, encrypted, tooLong));
    EXPECT_TRUE(encrypted.isEmpty());
}

TEST(AESStream, InteroperatesWithAnIndependentImplementation)
{
    // 300001 bytes cross the 256 KB work buffer; the empty text is all salt, check and code.
    for (const int phraseLength : {16, 32, 48}) {
        const QByteArray phrase = PassPhraseOfLength(phraseLength);
        const QString phraseHex = QString::fromLatin1(phrase.toHex());
        for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(300001)}) {
            const QByteArray plain = Sample(size);

            // Both directions are run because a mistake shared by our own encryption and
            // decryption would cancel out in a round trip.
            QByteArray ours;
            ASSERT_TRUE(EncryptBytes(plain, ours, phrase));
            QByteArray theirsDecrypted;
            EXPECT_EQ(test::RunPython(QStringLiteral("crypto_peer.py"),
                                      {QStringLiteral("aes-decrypt"), phraseHex}, &theirsDecrypted, ours),
                      0)
                << phraseLength << " " << size;
            EXPECT_EQ(theirsDecrypted, plain) << phraseLength << " " << size;

            QByteArray theirs;
            ASSERT_EQ(test::RunPython(QStringLiteral("crypto_peer.py"),
                                      {QStringLiteral("aes-encrypt"), phraseHex}, &theirs, plain),
                      0);
            QByteArray oursDecrypted;
            EXPECT_TRUE(DecryptBytes(theirs, oursDecrypted, phrase)) << phraseLength << " " << size;
            EXPECT_EQ(oursDecrypted, plain) << phraseLength << " " << size;
        }
    }
}

// The same text under the same pass phrase must differ each time, and as the salt travels in the
// stream, both results still decrypt.
TEST(AESStream, EachEncryptionHasItsOwnSalt)
{
    const QByteArray phrase = PassPhraseOfLength(20);
    const QByteArray plain = Sample(64);
    QByteArray first;
    QByteArray second;
    ASSERT_TRUE(EncryptBytes(plain, first, phrase));
    ASSERT_TRUE(EncryptBytes(plain, second, phrase));
    EXPECT_NE(first, second);
    for (const QByteArray& encrypted : {first, second}) {
        QByteArray back;
        EXPECT_TRUE(DecryptBytes(encrypted, back, phrase));
        EXPECT_EQ(back, plain);
    }
}

TEST(AESStream, DamageAndWrongPassPhrasesAreReported)
{
    const QByteArray phrase = PassPhraseOfLength(32); // 12-byte salt
    const QByteArray plain = Sample(5000);
    QByteArray encrypted;
    ASSERT_TRUE(EncryptBytes(plain, encrypted, phrase));

    // The low-level decryption writes as it goes: the flip shows in one bit, and the verdict is false.
    QByteArray flipped = encrypted;
    // Skips the 12-byte salt and the 2-byte check, so this is the ciphertext of plain byte 1000.
    // The cipher combines a key stream with the text bit by bit, so flipping 0x10 here flips just
    // that bit in the output.
    flipped[12 + 2 + 1000] = static_cast<char>(flipped[12 + 2 + 1000] ^ 0x10);
    {
        QBuffer source(&flipped);
        source.open(QIODevice::ReadOnly);
        QByteArray written;
        QBuffer destination(&written);
        destination.open(QIODevice::WriteOnly);
        TEncryption encryption(phrase, AESStreamBufferSize);
        // The code can only be verified after the whole stream is read, when the output is already
        // written. A caller of this level must discard what it received when the result is false.
        EXPECT_FALSE(encryption.Decrypt(source, &destination, flipped.size()));
        QByteArray expected = plain;
        expected[1000] = static_cast<char>(expected[1000] ^ 0x10);
        EXPECT_EQ(written, expected);
    }

    // The last byte belongs to the authentication code, so here the ciphertext is intact and only
    // the code disagrees.
    QByteArray badCode = encrypted;
    badCode[badCode.size() - 1] = static_cast<char>(badCode[badCode.size() - 1] ^ 1);
    // The wrong pass phrase is the 33-character one without its first character: still 32 long, so
    // strength and salt size stay the same and only the key differs. The short case has 23 bytes,
    // one fewer than the 24 that salt, check and code need.
    struct Case
    {
        const char* what;
        QByteArray encrypted;
        QByteArray phrase;
    } const cases[] = {
        {"flipped ciphertext bit", flipped, phrase},
        {"flipped authentication code", badCode, phrase},
        {"wrong pass phrase", encrypted, PassPhraseOfLength(33).right(32)},
        {"truncated", encrypted.left(encrypted.size() - 1), phrase},
        {"shorter than salt, check and code", encrypted.left(12 + 11), phrase},
        {"empty", QByteArray(), phrase},
    };
    for (const auto& c : cases) {
        QByteArray back;
        EXPECT_FALSE(DecryptBytes(c.encrypted, back, c.phrase)) << c.what;
        // Starts with old content to prove that a failure empties the result instead of leaving
        // what was there.
        QByteArray shortBack = "stale";
        EXPECT_FALSE(DecryptShortString(c.encrypted, c.phrase, shortBack)) << c.what;
        EXPECT_TRUE(shortBack.isEmpty()) << c.what;
    }
}

TEST(AESStream, PBKDF2MatchesTheStandardExamples)
{
    // The lengths 25, 41 and 66 are not multiples of SHA-1's 20 bytes, so the last block has to be
    // cut: 66 takes three full blocks and 6 bytes of a fourth. Inputs with a zero byte are given
    // with their size, as a plain literal would end at the zero.
    struct Case
    {
        QByteArray password;
        QByteArray salt;
        int iterations;
        int length;
        const char* expected;
    } const cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
        // From Python's hashlib: a pass phrase longer than the digest's block (hashed first), one of
        // exactly a block, an empty one, and the program's own length of four blocks.
        {QByteArray("passphrase-").repeated(8), "0123456789abcdef", 1000, 66,
         "14f289d1448c8d3028308a25dc0d893508c6d40d40ecf22b5269f331a8b3db6cc19d8b6d02c61d275b3e68cb"
         "237e58011d711c4ab181b08268aad95ca1735187a226"},
        {QByteArray(64, 'x'), "salt", 3, 41,
         "7e83bd3be356536e1b79d79236d0536da34ede2c4a54a1acc389fc62d7754e406abed7b40764ad959b"},
        {"", "salt", 2, 20, "133a4ce837b4d2521ee2bf03e11c71ca794e0797"},
    };
    for (const auto& c : cases) {
        QByteArray key;
        ASSERT_TRUE(DeriveKeyPBKDF2SHA1(c.password, c.salt, c.iterations, c.length, key));
        EXPECT_EQ(key.toHex(), QByteArray(c.expected)) << c.iterations;
    }
}

// The keys of a pass phrase and salt met before are kept: each thread's streams, old and new,
// decrypt again and again under its own pass phrase and under no other one, however many other
// streams were met meanwhile.
TEST(AESStream, KeysMetBeforeServeTheirOwnStreamsAloneFromManyThreads)
{
    constexpr int Threads = 8;
    constexpr int Rounds = 12;
    constexpr int Repeats = 20;
    std::vector<std::thread> threads;
    // One counter for each thread, sized before any thread starts, so no thread touches another's
    // element and no lock is needed. The totals are read only after all the joins.
    std::vector<int> failures(Threads, 0);
    // Thread 0 has 16 characters, thread 1 has 32 and thread 2 has 48. From thread 3 on, t / 3
    // characters are dropped from the front, so thread 4 has 31 and falls to the lowest strength,
    // and thread 6 has 14.
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([t, &failures] {
            // Lengths 14 to 48 pick every strength; the other pass phrase differs in one bit.
            const QByteArray phrase = PassPhraseOfLength(16 * (1 + t % 3)).right(16 * (1 + t % 3) - t / 3);
            QByteArray other = phrase;
            other[0] = static_cast<char>(other[0] ^ 1);
            const QByteArray plain = Sample(100 + t);
            QByteArray first;
            if (!EncryptBytes(plain, first, phrase)) {
                ++failures[static_cast<std::size_t>(t)];
                return;
            }
            // Each round meets a new salt, then goes back to the thread's first stream, whose keys
            // may have been displaced by then. With 8 threads making 13 streams each, 104 are met
            // in all.
            for (int round = 0; round < Rounds; ++round) {
                QByteArray encrypted;
                QByteArray oldBack;
                QByteArray wrong;
                bool ok = EncryptBytes(plain, encrypted, phrase) && DecryptBytes(first, oldBack, phrase) &&
                          oldBack == plain && !DecryptBytes(encrypted, wrong, other);
                // Decrypting the same stream over and over is where kept keys are reused. A round
                // that has already failed skips this and counts as one failure.
                for (int again = 0; again < Repeats && ok; ++again) {
                    QByteArray back;
                    ok = DecryptBytes(encrypted, back, phrase) && back == plain;
                }
                failures[static_cast<std::size_t>(t)] += ok ? 0 : 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

// A 300-byte text is cut without an error: 255 bytes are encrypted and the last 45 are lost. The
// result is 275 bytes long with the 8-byte salt of a 16-character phrase. A refused pass phrase
// gives an empty result, not a flag.
TEST(AESStream, ShortStringsAreCutTo255Bytes)
{
    const QByteArray phrase = PassPhraseOfLength(16);
    const QByteArray text = Sample(300);
    const QByteArray encrypted = EncryptShortString(text, phrase);
    EXPECT_EQ(encrypted.size(), 255 + 8 + 12);
    QByteArray back;
    ASSERT_TRUE(DecryptShortString(encrypted, phrase, back));
    EXPECT_EQ(back, text.left(255));
    EXPECT_TRUE(EncryptShortString(text, PassPhraseOfLength(129)).isEmpty());
}

TEST(AESStream, RandomPrintableTextStaysInRangeAndLength)
{
    // Lengths outside 0 to 32 are brought to the nearer limit: -1 gives an empty text and 40 gives
    // 32 characters.
    for (const int n : {-1, 0, 16, 32, 40}) {
        const QByteArray text = RandomPrintableText(n);
        EXPECT_EQ(text.size(), std::clamp(n, 0, 32)) << n;
        for (const char c : text)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 127) << n;
    }
    EXPECT_NE(RandomPrintableText(32), RandomPrintableText(32));
}

} // namespace
} // namespace kvw
