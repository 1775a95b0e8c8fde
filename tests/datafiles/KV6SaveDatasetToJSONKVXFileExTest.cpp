/*
 * Checks the text that a data set becomes when it is saved as JSON, from single numbers up to
 * whole files. The first tests compare formatted values with fixed strings and read reals back;
 * the next drive the text writer directly through its begin, member and end calls. The rest save
 * one fixture data set into a temporary folder and check the bytes against golden files and a
 * Python reader, along with the digest state left behind. Saving also changes the data set it is
 * given, so tests that loop build a new one for each round.
 */
#include "KVXTestData.h"

#include "datafiles/KV6JSONTextWriterEx.h"
#include "datafiles/KV6KVXFileDeclarations.h"
#include "datafiles/KV6SaveDatasetToJSONKVXFileEx.h"
#include "foundation/BuiltInKeys.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>

namespace kvw {
namespace {

using test::DefaultKey;
using test::MakeKVXFixtureDataSet;
using test::ReadWholeFile;
using test::UserKey;

TEST(KVXValueForms, FollowTheFileTextForms)
{
    // The text is formatted while the table is built, so one table can mix calls to different
    // functions.
    struct Case {
        QString actual;
        const char* expected;
    };
    // A real has one digit before the point, fourteen after it and a signed four-digit exponent:
    // 45000.5 is 4.50005 times ten to the fourth, hence E+0004. The same number as a date stays in
    // plain notation with eight decimals.
    const Case cases[] = {
        {KVXRealText(1024), "1.02400000000000E+0003"},
        {KVXRealText(76.8), "7.68000000000000E+0001"},
        {KVXRealText(0), "0.00000000000000E+0000"},
        {KVXRealText(45000.5), "4.50005000000000E+0004"},
        {KVXRealText(-0.0625), "-6.25000000000000E-0002"},
        {KVXDateText(45000.5), "45000.50000000"},
        {KVXXMLSampleText(kMissingSampleValue), "-123456.7800"},
        {KVXJSONSampleText(23.45678), "23.457"},
        {KVXJSONSampleText(kMissingSampleValue), "-123456.780"},
        {KVXJSONSampleText(23.0625), "23.063"},  // a decimal half rounds away from zero
        {KVXVersionText({6, 1, 0, 12}), "6.1.0.12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QLatin1String(c.expected));
}

// Every real the writer writes reads back, the largest doubles included (whose own 15-digit text
// would round past them); the text earlier saves gave those still reads as the largest double, and
// a number past the doubles is no number.
TEST(KVXValueForms, RealsAtTheEndsOfTheDoublesReadBack)
{
    // The largest double is about 1.7976931348623157E+308. Rounded to fifteen digits it would end
    // in 232, which is above the double itself, so the expected text ends in 231 instead.
    constexpr double kMax = std::numeric_limits<double>::max();
    EXPECT_EQ(KVXRealText(kMax), QLatin1String("1.79769313486231E+0308"));
    EXPECT_EQ(KVXRealText(-kMax), QLatin1String("-1.79769313486231E+0308"));
    for (const double value : {kMax, -kMax, std::nextafter(1.79769313486231E+308, kMax), 1.79769313486231E+308,
                               std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                               -std::numeric_limits<double>::denorm_min(), 1e-300}) {
        double read = 0;
        ASSERT_TRUE(ParseKVXNumber(KVXRealText(value), read)) << value;
        // The ratio is checked because fifteen digits keep a relative accuracy; one fixed
        // difference could not suit both 1E+308 and the smallest denormal. For the largest double
        // the shortened text is off by about 3E-15 of the value, inside the 1E-14 allowed. The
        // value is a divisor, so zero cannot join this list.
        EXPECT_NEAR(read / value, 1.0, 1e-14) << value;
    }
    // An empty optional means that parsing must refuse the text. That covers 1E-400, which is
    // refused and not read as zero, as well as empty text and a decimal comma.
    const std::pair<const char*, std::optional<double>> texts[] = {
        {"1.79769313486232E+0308", kMax}, {"-1.79769313486232E+0308", -kMax}, {"1.79769313486233E+0308", {}},
        {"1E400", {}}, {"-1E400", {}}, {"1E-400", {}}, {"", {}}, {"12,5", {}},
    };
    for (const auto& [text, expected] : texts) {
        double read = 0;
        EXPECT_EQ(ParseKVXNumber(QLatin1String(text), read), expected.has_value()) << text;
        if (expected) {
            EXPECT_EQ(read, *expected) << text;
        }
    }
}

// The sample writer's own digit loop gives exactly the shared fixed-point text.
TEST(KVXValueForms, SampleTextAgreesWithFixedText)
{
    // 0.1875 and 23.0625 are exact in binary and lie exactly halfway between two thousandths, so
    // they test the tie rule itself. Values such as 9.9995 and 999999.9995 lie next to a carry
    // that would run through all the nines and add a digit.
    std::vector<double> values{0, -0.0, 0.0005, -0.0005, 0.0004999, 0.9995, 9.9995, -9.9995, 23.0625, -23.0625,
                               1e-9, 1e15, 123456789.0625, kMissingSampleValue, 0.1875, 2.5e-4, 999999.9995,
                               3.9999999999995e12, 4.0e12, 4.0000000000005e12, 1e300};
    // Values a step either side of a half thousandth: rounding them is where the quick binary
    // path and the digits could part.
    for (const double half : {0.0005, 1.0015, 2.6745, 17.0625, 4503599627.3705, 999999999.9995}) {
        for (const double value : {half, -half}) {
            double below = value;
            double above = value;
            // Both neighbours move on in each step, so every signed half adds six values and the
            // six halves add 72. The far limits only give nextafter its direction.
            for (int step = 0; step < 3; ++step) {
                below = std::nextafter(below, -1e300);
                above = std::nextafter(above, 1e300);
                values.push_back(below);
                values.push_back(above);
            }
        }
    }
    // A xorshift generator with a fixed seed gives the same values in each run, so a failure can
    // be repeated. The seed must not be zero, because shifts and exclusive ors would keep the
    // state at zero.
    std::uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The remainder runs from 0 to 11, so the scale runs from 1E-5 to 1E+6.
        const double scale = std::pow(10.0, static_cast<int>(state % 12) - 5);
        // The shift leaves 53 bits, as many as a double holds exactly, and the division by two to
        // the 53rd brings them into the range from 0 up to but not including 1. Subtracting a half
        // gives both signs.
        values.push_back((static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * scale);
        // Sixteenths from -12500 to 12499.9375; each odd count, such as 3/16 = 0.1875, is an exact
        // tie at the third decimal. The cast comes before the subtraction, since an unsigned
        // result below zero would wrap round.
        values.push_back(static_cast<double>(static_cast<std::int64_t>(state % 400000) - 200000) / 16.0);
    }
    for (const double value : values) {
        QByteArray text;
        AppendKVXJSONSampleText(text, value);
        // Stops at the first difference, so that a broken digit loop does not report thousands of
        // values.
        ASSERT_EQ(QString::fromLatin1(text), KVXJSONSampleText(value)) << value;
    }
}

TEST(KVXJSONTextWriter, EscapesStrings)
{
    struct Case {
        QString text;
        QByteArray expected;
    };
    // Control characters without a short escape take four upper-case hex digits. The slash, the
    // delete character and the accented letter pass unescaped, the letter as two UTF-8 bytes. A
    // null character ends the text, so what follows it is dropped.
    const Case cases[] = {
        {QStringLiteral("a\"b\\c"), R"("a\"b\\c")"},
        {QStringLiteral("\b\t\n\f\r"), R"("\b\t\n\f\r")"},
        {QString(QChar(1)) + QChar(0x1F), R"("\u0001\u001F")"},
        {QStringLiteral("cut") + QChar(0) + QStringLiteral("rest"), R"("cut")"},
        {QStringLiteral("a/b\u00e9\u007f"), QByteArray("\"a/b\xc3\xa9\x7f\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKV6JSONTextWriterEx::EscapedString(c.text), c.expected) << c.text.toStdString();
}

TEST(KVXJSONTextWriter, EmptyArrayAndIndentationRules)
{
    TKV6JSONTextWriterEx plain(false);
    plain.BeginObject("Body");
    plain.BeginArray("Comments");
    // The flag tells whether the element is the last of its parent: false puts a comma after the
    // bracket, true leaves it out. The caller has to know this, as the writer emits the comma at
    // once.
    plain.EndArray(false);
    plain.BeginArray("Markers");
    plain.BeginObjectInArray();
    plain.IntegerMember("SampleNumber", 2, true);
    plain.EndObject(true);
    plain.EndArray(true);
    plain.EndObject(true);
    EXPECT_EQ(plain.Text(), QByteArray("\"Body\":{\r\n\"Comments\":[\r\n\t],\r\n\"Markers\":[\r\n\t\t{\r\n"
                                       "\"SampleNumber\":2\r\n\t\t}\r\n\t]\r\n}\r\n"));
    // With formatting on, the array's name gains a tab that the plain form lacks, and each sample
    // stands on its own line behind two tabs.
    TKV6JSONTextWriterEx formatted(true);
    formatted.BeginObject("Body");
    formatted.BeginArray("Samples");
    formatted.SampleElement(1.5, false);
    formatted.SampleElement(-2, true);
    formatted.EndArray(true);
    formatted.EndObject(true);
    EXPECT_EQ(formatted.Text(), QByteArray("\"Body\":{\r\n\t\"Samples\":[\r\n\t\t1.500,\r\n\t\t-2.000\r\n\t]\r\n}\r\n"));
}

class KVXJSONSave : public ::testing::Test {
protected:
    // Each test gets its own fixture object and so its own folder, which is removed with its
    // contents when the test ends.
    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }
};

// Golden files of the fixture data set; both are checked under a German locale too, since numbers
// in files never follow the locale.
TEST_F(KVXJSONSave, MatchesGoldenFilesByteForByte)
{
    struct Case {
        bool formatted;
        const char* golden;
    };
    const Case cases[] = {{false, "kvx/fixture-plain.kvx"}, {true, "kvx/fixture-formatted.kvx"}};
    // German writes a decimal comma, so any number formatted through the default locale would
    // differ from the golden bytes.
    for (const char* locale : {"C", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const Case& c : cases) {
            TKV6LoggerDataSet dataSet = MakeKVXFixtureDataSet();
            TKV6InterfaceResult result = 99;
            const QString path = Path(QStringLiteral("out.kvx"));
            SaveDatasetToJSONKVXFile(dataSet, DefaultKey(), path, result, c.formatted);
            ASSERT_EQ(result, KV6Result::OK);
            const QByteArray golden = ReadWholeFile(test::FixturePath(QLatin1String(c.golden)));
            ASSERT_FALSE(golden.isEmpty()) << c.golden;
            const QByteArray actual = ReadWholeFile(path);
            // Leaves the differing bytes in the working folder for comparison. Cutting four
            // characters drops "kvx/", so the file is named fixture-plain.kvx.actual and needs no
            // subfolder.
            if (actual != golden)
                test::WriteWholeFile(QDir::current().filePath(QLatin1String(c.golden).mid(4) + ".actual"), actual);
            EXPECT_EQ(actual, golden) << c.golden << " under " << locale;
            EXPECT_EQ(dataSet.DigestStatus, KV6DigestStatus::DigestOK);
        }
    }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // later.
    QLocale::setDefault(QLocale::c());
}

// States 3, 9 and 10 are digested (10 becomes 9); others keep the Digest they had.
TEST_F(KVXJSONSave, DigestStateAfterSave)
{
    struct Case {
        std::uint8_t before;
        std::uint8_t after;
        bool freshDigest;
    };
    const Case cases[] = {{10, 9, true}, {9, 9, true}, {3, 3, true}, {7, 7, false},
                          {8, 8, false}, {4, 4, false}, {0, 0, false}};
    for (const Case& c : cases) {
        TKV6LoggerDataSet dataSet = MakeKVXFixtureDataSet();
        dataSet.DigestStatus = c.before;
        // Four characters cannot be mistaken for a computed digest, which has 64, so the length
        // alone tells whether the old one was replaced.
        dataSet.Digest = QStringLiteral("0123");
        QByteArray text;
        ASSERT_EQ(BuildJSONKVXText(dataSet, DefaultKey(), text, false), KV6Result::OK);
        EXPECT_EQ(dataSet.DigestStatus, c.after) << int(c.before);
        EXPECT_EQ(dataSet.Digest.size(), c.freshDigest ? 64 : 4) << int(c.before);
        // The text must carry the digest that the data set holds after the call, whether it is new
        // or kept.
        EXPECT_TRUE(text.contains("\"Digest\":\"" + dataSet.Digest.toLatin1() + "\""));
    }
}

TEST_F(KVXJSONSave, RefusesCompressionAndEncryptionRequests)
{
    for (const auto& [compress, encrypt] : {std::pair{true, false}, std::pair{false, true}}) {
        TKV6LoggerDataSet dataSet = MakeKVXFixtureDataSet();
        // The text starts out filled, so finding it empty proves that the refused call cleared it.
        QByteArray text("x");
        EXPECT_EQ(BuildJSONKVXText(dataSet, DefaultKey(), text, false, compress, encrypt),
                  KVXResult::FormatNotImplemented);
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(dataSet.DigestStatus, KV6DigestStatus::NotCalculated);
    }
}

// python's json module parses our text and python's hmac recomputes the digest from the file's
// bytes, taking the body from the first "Body": to the byte before the last.
TEST_F(KVXJSONSave, IndependentReaderAgreesWithTextAndDigest)
{
    // Salt and key are raw bytes, which a command line cannot carry reliably, so both are passed
    // as hex.
    const QByteArray salt = CurrentBuiltInKeys().PassPhraseDigestSalt.toHex();
    struct Case {
        bool formatted;
        QByteArray key;
    };
    // The layout changes the bytes being digested and the key changes the result, so each layout
    // runs with each key.
    const Case cases[] = {{false, DefaultKey()}, {true, DefaultKey()}, {false, UserKey("Cold chain 7")},
                          {true, UserKey("Cold chain 7")}};
    for (const Case& c : cases) {
        TKV6LoggerDataSet dataSet = MakeKVXFixtureDataSet();
        const QString path = Path(QStringLiteral("peer.kvx"));
        TKV6InterfaceResult result = 99;
        SaveDatasetToJSONKVXFile(dataSet, c.key, path, result, c.formatted);
        ASSERT_EQ(result, KV6Result::OK);
        QByteArray output;
        ASSERT_EQ(test::RunPython(QStringLiteral("kvx_peer.py"),
                                  {QStringLiteral("json-check"), QString::fromLatin1(salt),
                                   QString::fromLatin1(c.key.toHex())},
                                  &output, ReadWholeFile(path)),
                  0);
        const QJsonObject summary = QJsonDocument::fromJson(output).object();
        EXPECT_EQ(summary[QLatin1String("digest")].toString(), dataSet.Digest);
        EXPECT_EQ(summary[QLatin1String("header_digest")].toString(), dataSet.Digest);
        EXPECT_EQ(summary[QLatin1String("fefid")].toString(), QLatin1String(c.formatted ? "SOJSONHR" : "SOJSON"));
        EXPECT_EQ(summary[QLatin1String("serial")].toInt(), 1234567);
        EXPECT_EQ(summary[QLatin1String("owner")].toString(), QLatin1String("ACME Ltd"));
        EXPECT_EQ(summary[QLatin1String("first_samples")].toArray().at(0).toDouble(), 23.457);
        EXPECT_EQ(summary[QLatin1String("samples")].toArray().at(1).toInt(), 4);
        EXPECT_EQ(summary[QLatin1String("comments")].toArray().at(0).toString(), QLatin1String("Door \"open\""));
    }
}

TEST_F(KVXJSONSave, FailedSavesLeaveTargetsAlone)
{
    // A plain file stands where the first target needs a folder, so the path below it cannot be
    // created. The second target's folder exists, but a directory already has the file's name.
    const QString blocker = Path(QStringLiteral("blocker"));
    ASSERT_TRUE(test::WriteWholeFile(blocker, "keep"));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("folder.kvx"))));
    struct Case {
        QString target;
        TKV6InterfaceResult expected;
    };
    const Case cases[] = {
        {blocker + QStringLiteral("/sub/x.kvx"), KVXResult::ErrorCreatingFolder},
        {Path(QStringLiteral("folder.kvx")), KV6Result::Exception},
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet dataSet = MakeKVXFixtureDataSet();
        TKV6InterfaceResult result = 0;
        SaveDatasetToJSONKVXFile(dataSet, DefaultKey(), c.target, result, false);
        EXPECT_EQ(result, c.expected) << c.target.toStdString();
    }
    EXPECT_EQ(ReadWholeFile(blocker), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("folder.kvx"))).isDir());
}

TEST_F(KVXJSONSave, CreatesMissingFoldersAndReplacesOldFile)
{
    const QString path = Path(QStringLiteral("a/b/c.kvx"));
    TKV6LoggerDataSet dataSet = MakeKVXFixtureDataSet();
    TKV6InterfaceResult result = 99;
    SaveDatasetToJSONKVXFile(dataSet, DefaultKey(), path, result, false);
    ASSERT_EQ(result, KV6Result::OK);
    const QByteArray first = ReadWholeFile(path);
    // The second text has to be shorter than the first: if the old file were overwritten without
    // being cut, its tail would remain and the size would not shrink.
    dataSet.Channel(1).Samples.clear();
    SaveDatasetToJSONKVXFile(dataSet, DefaultKey(), path, result, false);
    ASSERT_EQ(result, KV6Result::OK);
    const QByteArray second = ReadWholeFile(path);
    EXPECT_LT(second.size(), first.size());
    EXPECT_TRUE(second.endsWith("\t\t}\r\n\t]\r\n}\r\n}"));
}

}  // namespace
}  // namespace kvw
