/*
 * Checks the data-file coding routines by the format code they are handed: turning names into
 * codes and back, preparing keys, and then digesting, compressing and encrypting byte streams.
 * Simple test formats are held to hand-written vectors, while the real ones are held to a
 * published HMAC vector, a separate zlib run and encrypt-decrypt round trips. The stream routines
 * share one contract that many tests probe: success is the return value, and a failed call leaves
 * its output empty. The built-in keys are state shared by the whole process, so the test that
 * changes them has to put them back.
 */
#include "foundation/KV6HashingCompressionAndEcryption.h"

#include "foundation/AESEncryptionLib.h"
#include "foundation/BuiltInKeys.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Takes ints so that values above 0x7F can be listed without a cast at each use; the cast here
// keeps the low eight bits, so 0xFE becomes the byte FE.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

TEST(DataFileCoding, FormatNamesReadWithoutRegardToCase)
{
    EXPECT_EQ(HashFormatName(HashFormatSHA256), QLatin1String("SHA256"));
    EXPECT_EQ(CompressionFormatName(CompressionFormatZIP), QLatin1String("ZIP"));
    EXPECT_EQ(EncryptionFormatName(EncryptionFormatAES256), QLatin1String("AES256"));
    EXPECT_EQ(EncodingFormatName(EncodingFormatJSONFormatted), QLatin1String("JSON (f)"));
    EXPECT_EQ(KeyKindName(KeyKindDefault), QLatin1String("Default"));
    EXPECT_EQ(HashFormatName(200), QLatin1String("Unkn."));

    // The readers share one signature, so a single table drives them through a function pointer.
    // "Unkn.", the text printed for an unlisted code such as 200, reads back as FormatUnknown, as
    // do an empty name and a name from no list.
    struct Case
    {
        std::uint8_t (*read)(const QString&);
        const char* name;
        std::uint8_t expected;
    } const cases[] = {
        {HashFormatFromName, "sha256", HashFormatSHA256},
        {HashFormatFromName, "TEST", HashFormatTest},
        {CompressionFormatFromName, "zip", CompressionFormatZIP},
        {EncryptionFormatFromName, "None", EncryptionFormatNone},
        {EncodingFormatFromName, "json (F)", EncodingFormatJSONFormatted},
        {EncodingFormatFromName, "Legacy", EncodingFormatLegacy},
        {KeyKindFromName, "user", KeyKindUser},
        {HashFormatFromName, "Unkn.", FormatUnknown},
        {EncodingFormatFromName, "YAML", FormatUnknown},
        {CompressionFormatFromName, "", FormatUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(QLatin1String(c.name)), c.expected) << c.name;
}

TEST(DataFileCoding, KeyTextsArePaddedCutAndDescrambled)
{
    // Short texts are filled with spaces, 3 characters plus 29 spaces making 32, and long ones
    // lose their tail, 40 becoming 32.
    EXPECT_EQ(PadOrCutText("abc", 32), QByteArray("abc") + QByteArray(29, ' '));
    EXPECT_EQ(PadDigestKeyTo32(QByteArray(40, 'x')), QByteArray(32, 'x'));
    EXPECT_EQ(PadDigestKeyTo32(""), QByteArray(32, ' '));

    const TBuiltInKeys& keys = DefaultBuiltInKeys();
    EXPECT_EQ(GetSettingTextKey().size(), 16);
    EXPECT_EQ(GetDefaultDigestKeyText().size(), 32);
    EXPECT_EQ(DescrambleText(GetSettingTextKey()), keys.ScrambledSettingTextKey); // xor is its own inverse
    EXPECT_NE(GetSettingTextKey(), keys.ScrambledSettingTextKey);
    // Zero bytes xored with the key give the key itself, which exposes how it repeats: 45 bytes
    // are the whole 40-byte key followed by its first 5 bytes.
    EXPECT_EQ(DescrambleText(QByteArray(45, '\0')), keys.ScramblingKey + keys.ScramblingKey.left(5));
}

TEST(DataFileCoding, BuiltInKeysComeFromTheirSettings)
{
    // The destructor restores the default keys however the test ends; otherwise later tests would
    // read the configured ones.
    struct Restore
    {
        ~Restore() { SetBuiltInKeys(DefaultBuiltInKeys()); }
    } restore;
    TBuiltInKeys configured = DefaultBuiltInKeys();
    // 'k' is 0x6B, and xored with 0x01 it gives 0x6A, which is 'j'. The digest key read below is
    // therefore 32 times 'j' only if both configured values were taken.
    configured.ScrambledDefaultDigestKey = QByteArray(32, 'k');
    configured.ScramblingKey = QByteArray(40, '\x01');
    configured.PassPhraseDigestSalt = "too short";
    // One bad setting makes the call return false without discarding the others: the salt stays at
    // its default while the two keys of proper length take effect.
    EXPECT_FALSE(SetBuiltInKeys(configured));
    EXPECT_EQ(GetDefaultDigestKeyText(), QByteArray(32, 'j'));
    EXPECT_EQ(CurrentBuiltInKeys().PassPhraseDigestSalt, DefaultBuiltInKeys().PassPhraseDigestSalt);
    EXPECT_TRUE(SetBuiltInKeys(DefaultBuiltInKeys()));
    EXPECT_NE(GetDefaultDigestKeyText(), QByteArray(32, 'j'));
}

TEST(DataFileCoding, DataFileDigestByFormat)
{
    TDigest32 digest{};
    // The expected digest holds 3, the byte count of "abc", in its first byte and zeros in the
    // other 31.
    ASSERT_TRUE(CalculateDataFileDigest("abc", HashFormatTest, "any key", digest));
    EXPECT_EQ(DigestToRawString(digest), Bytes({3, 0, 0, 0}) + QByteArray(28, '\0'));

    // This is a well-known HMAC-SHA-256 test vector, so the digest is keyed, and the 4-byte key
    // must go in as it is: padding it with spaces to 32 would change the result.
    ASSERT_TRUE(CalculateDataFileDigest("what do ya want for nothing?", HashFormatSHA256, "Jefe", digest));
    EXPECT_EQ(DigestToText(digest),
              QLatin1String("5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843"));

    for (const std::uint8_t format : {HashFormatNone, FormatUnknown, std::uint8_t(4)}) {
        // Filled with 0xAA first, so the zeros expected after a refused format can only have been
        // written by the call.
        digest.fill(0xAA);
        EXPECT_FALSE(CalculateDataFileDigest("abc", format, "key", digest)) << int(format);
        EXPECT_EQ(DigestToRawString(digest), QByteArray(32, '\0'));
    }

    TDigest32 same = digest;
    EXPECT_TRUE(CompareDigests32(digest, same));
    // Flips the lowest bit of the last byte, so a comparison that stopped before index 31 would
    // still report equality.
    same[31] ^= 1;
    EXPECT_FALSE(CompareDigests32(digest, same));
}

TEST(DataFileCoding, TestTransformsMatchTheirVectors)
{
    struct Case
    {
        QByteArray plain;
        QByteArray compressed;
    } const compression[] = {
        {Bytes({1, 0, 0, 0, 0, 2}), Bytes({1, 0xFE, 0xFC, 2})},
        {QByteArray(5, '\0'), Bytes({0xFE, 0xFC, 0})},
        {QByteArray(8, '\0'), Bytes({0xFE, 0xFC, 0xFE, 0xFC})},
        {QByteArray(), QByteArray()},
    };
    for (const auto& c : compression) {
        QByteArray packed;
        QByteArray back;
        ASSERT_TRUE(CompressDataStream(c.plain, CompressionFormatTest, packed));
        EXPECT_EQ(packed, c.compressed);
        ASSERT_TRUE(DecompressDataStream(packed, CompressionFormatTest, back));
        EXPECT_EQ(back, c.plain);
    }

    QByteArray swapped;
    QByteArray twice;
    // The test cipher swaps the case of letters and leaves the digit alone, so a second pass
    // restores the text; it accepts an empty key.
    ASSERT_TRUE(EncryptDataStream("aB1z", swapped, EncryptionFormatTest, {}));
    EXPECT_EQ(swapped, "Ab1Z");
    ASSERT_TRUE(DecryptDataStream(swapped, twice, EncryptionFormatTest, {}));
    EXPECT_EQ(twice, "aB1z");
}

TEST(DataFileCoding, UnknownAndNoneFormatsFailWithEmptyOutput)
{
    for (const std::uint8_t format : {FormatUnknown, std::uint8_t(1), std::uint8_t(9)}) {
        // The output is refilled before each call, so emptiness proves that this call cleared it.
        // Mind the argument order: compression takes the format before the output, encryption
        // after it.
        QByteArray out = "stale";
        EXPECT_FALSE(CompressDataStream("data", format, out));
        EXPECT_TRUE(out.isEmpty());
        out = "stale";
        EXPECT_FALSE(DecompressDataStream("data", format, out));
        EXPECT_TRUE(out.isEmpty());
        out = "stale";
        EXPECT_FALSE(EncryptDataStream("data", out, format, "key"));
        EXPECT_TRUE(out.isEmpty());
        out = "stale";
        EXPECT_FALSE(DecryptDataStream("data", out, format, "key"));
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST(DataFileCoding, ZlibStreamIsTheOneAnIndependentCompressorMakes)
{
    QByteArray data;
    // The squares modulo 977 repeat every 977 numbers, so 3000 of them hold long matches for the
    // compressor to find.
    for (int i = 0; i < 3000; ++i)
        data += QByteArray::number(i * i % 977) + ',';
    QByteArray ours;
    ASSERT_TRUE(CompressDataStream(data, CompressionFormatZIP, ours));
    // The second header byte reflects the compression level; zlib's default level would write 0x9C
    // here, so this pins the level in use.
    EXPECT_EQ(ours.left(2), Bytes({0x78, 0x5E}));
    QByteArray theirs;
    ASSERT_EQ(
        test::RunPython(QStringLiteral("crypto_peer.py"), {QStringLiteral("zlib-compress")}, &theirs, data),
        0);
    // Equal bytes are a stricter demand than a readable stream: another level or strategy would
    // still inflate correctly but fail here.
    EXPECT_EQ(ours, theirs);
    QByteArray back;
    ASSERT_TRUE(DecompressDataStream(theirs, CompressionFormatZIP, back));
    EXPECT_EQ(back, data);

    // Empty input yields no stream at all, not even a zlib header, and still counts as success.
    QByteArray empty = "stale";
    EXPECT_TRUE(CompressDataStream({}, CompressionFormatZIP, empty));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(DataFileCoding, InflationFailsOnDamageAndPastItsCap)
{
    // One byte more than the cap is the smallest size that must be refused.
    const QByteArray large(MaxDecompressedSize + 1, '\0');
    QByteArray bomb;
    ASSERT_TRUE(CompressDataStream(large, CompressionFormatZIP, bomb));
    ASSERT_LT(bomb.size(), MaxDecompressedSize / 200); // a small file that would expand without bound
    QByteArray small;
    ASSERT_TRUE(CompressDataStream(QByteArray(1000, 'x'), CompressionFormatZIP, small));
    QByteArray corrupt = small;
    // Index 5 lies behind the two header bytes, so the damage hits the compressed data and not the
    // header check.
    corrupt[5] = static_cast<char>(corrupt[5] ^ 0x55);

    struct Case
    {
        const char* what;
        QByteArray source;
        // The cap is inclusive: 1000 bytes pass a cap of 1000 and fail one of 999.
        qsizetype cap;
        bool ok;
    } const cases[] = {
        {"over the default cap", bomb, MaxDecompressedSize, false},
        {"at a cap of its size", small, 1000, true},
        {"one byte over a cap", small, 999, false},
        {"truncated stream", small.left(small.size() - 3), MaxDecompressedSize, false},
        {"corrupt stream", corrupt, MaxDecompressedSize, false},
        {"not zlib", "plain text, not a stream", MaxDecompressedSize, false},
    };
    for (const auto& c : cases) {
        QByteArray out;
        EXPECT_EQ(DecompressDataStream(c.source, CompressionFormatZIP, out, c.cap), c.ok) << c.what;
        // Bytes inflated before the error was noticed must not reach the caller, so each failing
        // row expects size 0.
        EXPECT_EQ(out.size(), c.ok ? 1000 : 0) << c.what;
    }
}

TEST(DataFileCoding, StreamEncryptionReportsTheCiphersVerdict)
{
    const QByteArray key = PadDigestKeyTo32("user key");
    const QByteArray plain(3000, 'p');
    QByteArray encrypted;
    ASSERT_TRUE(EncryptDataStream(plain, encrypted, EncryptionFormatAES256, key));
    EXPECT_EQ(encrypted.size(), plain.size() + 12 + 12); // a 32-byte key is AES-192 with a 12-byte salt
    QByteArray back;
    ASSERT_TRUE(DecryptDataStream(encrypted, back, EncryptionFormatAES256, key));
    EXPECT_EQ(back, plain);

    QByteArray damaged = encrypted;
    // Only 24 bytes are added in all, so index 100 falls within the message wherever they stand. A
    // single flipped bit must make decryption fail instead of returning altered text.
    damaged[100] = static_cast<char>(damaged[100] ^ 4);
    back = "stale";
    EXPECT_FALSE(DecryptDataStream(damaged, back, EncryptionFormatAES256, key));
    EXPECT_TRUE(back.isEmpty());
    EXPECT_FALSE(DecryptDataStream(encrypted, back, EncryptionFormatAES256, PadDigestKeyTo32("other key")));
    EXPECT_TRUE(back.isEmpty());
    // Encryption has a verdict of its own: a 129-byte key is refused, and the result must not be
    // ignored.
    EXPECT_FALSE(EncryptDataStream(plain, back, EncryptionFormatAES256, QByteArray(129, 'k')));
}

} // namespace
} // namespace kvw
