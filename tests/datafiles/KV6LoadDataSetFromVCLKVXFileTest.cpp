/*
 * Exercises the XML form of KVX loading with one fixture file and edited copies of it. The test
 * class holds the fixture's bytes; Edited or a plain byte replacement changes them, Load writes
 * the outcome to a temporary file and loads it, and the tests compare the result code, message,
 * digest state and data set. A separate test has a Python script compute the digest of the same
 * bytes as a second opinion. The digest stored in the fixture depends on FixtureKey, so neither
 * can change alone.
 */
#include "KVXTestData.h"

#include "datafiles/KV6KVXFileDeclarations.h"
#include "datafiles/KV6LoadDataSetFromVCLKVXFile.h"
#include "foundation/BuiltInKeys.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace kvw {
namespace {

using test::DefaultKey;
using test::ReadWholeFile;
using test::UserKey;

const QByteArray FixtureKey = "KVX fixture user key";

struct TLoad {
    TKV6InterfaceResult result = 99;
    QString text;
    TKV6LoggerDataSet dataSet;
};

class KVXXMLLoad : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    const QByteArray fixture_ = ReadWholeFile(test::FixturePath(QStringLiteral("kvx/full-xml.kvx")));

    // Each call writes a new numbered file, f1.kvx, f2.kvx and so on, so a case cannot read what
    // an earlier one left. With the default arguments the load uses the key the fixture was
    // digested with.
    TLoad Load(const QByteArray& bytes, bool useUserKey = true, const QByteArray& userKey = UserKey(FixtureKey))
    {
        const QString path = dir_.filePath(QStringLiteral("f%1.kvx").arg(++files_));
        EXPECT_TRUE(test::WriteWholeFile(path, bytes));
        TLoad load;
        LoadDataSetFromXMLKVXFile(path, DefaultKey(), useUserKey, load.text, load.result, load.dataSet, userKey);
        return load;
    }

    // The fixture with the first match of the pattern replaced.
    QByteArray Edited(const QString& pattern, const QString& replacement) const
    {
        QString text = QString::fromUtf8(fixture_);
        // The pattern is a regular expression, while the replacement goes in as literal text at
        // the match's position. A pattern that finds nothing fails the test, which keeps a changed
        // fixture from silently turning a case into a load of the unedited file.
        const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
        EXPECT_TRUE(match.hasMatch()) << pattern.toStdString();
        text.replace(match.capturedStart(), match.capturedLength(), replacement);
        return text.toUtf8();
    }

private:
    int files_ = 0;
};

TEST_F(KVXXMLLoad, FixtureReadsWithItsValues)
{
    ASSERT_FALSE(fixture_.isEmpty());
    const TLoad load = Load(fixture_);
    ASSERT_EQ(load.result, KV6Result::OK) << load.text.toStdString();
    const TKV6LoggerDataSet& d = load.dataSet;
    EXPECT_EQ(d.DigestStatus, KV6DigestStatus::DigestOK);
    EXPECT_EQ(d.DataSource, KV6DataSetSource::File);
    EXPECT_EQ(d.EncodingFormat, 2);
    EXPECT_TRUE(d.DataFileID.isEmpty());
    EXPECT_EQ(d.SoftwareVersionSaved, (TVersionNumber{6, 0, 3, 2}));
    // Exact comparison holds because the decimal in the file and the literal here round to the
    // same double.
    EXPECT_EQ(d.TimezoneOffsetFileLastSaved, 0.04166667);
    EXPECT_EQ(d.GraphPixelsPerLoggedValue, 76.8);
    EXPECT_EQ(d.UserName, QStringLiteral("J\u00fcrgen & Co"));
    EXPECT_EQ(d.FirmwareBuildNumber, 60000);
    EXPECT_EQ(d.TSN, 4000000000u);
    EXPECT_EQ(d.OwnerName, QStringLiteral("ACME Hol"));
    ASSERT_EQ(d.Comments.size(), 1u);
    EXPECT_EQ(d.Comments[0].Title, QStringLiteral("Door <open>"));
    EXPECT_TRUE(d.Comments[0].Locked);
    EXPECT_FALSE(d.Comments[0].ValueEnable);
    EXPECT_EQ(d.Comments[0].YPosition, -7);
    // A missing sample keeps its place in the list, here second of four, so the later samples stay
    // at their own positions.
    EXPECT_EQ(d.Channel(1).Samples, (TDynamicArrayOfDouble{23.4568, kMissingSampleValue, 1024, -0.0625}));
    ASSERT_EQ(d.Channel(1).CalibrationPoints.size(), 2u);
    EXPECT_EQ(d.Channel(1).CalibrationPoints[1].Correction, 0.125);
    EXPECT_TRUE(d.Channel(2).Samples.empty());
    EXPECT_EQ(d.Channel(8).SafeRangeStatus, 2);
    EXPECT_EQ(d.Markers, (TMarkerList{{2, 1}, {4, 3}}));
    EXPECT_EQ(d.MetaDataDump.count(QLatin1String("\r\n")), 25);  // a Jov image, empty here
}

// A digest that does not match is reported in DigestStatus and not as a load failure, so all eight
// cases expect OK. The first row is the same load as in FixtureReadsWithItsValues, which makes 9
// the DigestOK state.
TEST_F(KVXXMLLoad, DigestStates)
{
    const QString body = QStringLiteral("<SerialNumber>7654321</SerialNumber>");
    struct Case {
        const char* name;
        QByteArray file;
        bool useUserKey;
        QByteArray userKey;
        std::uint8_t state;
    };
    // A wrong user key gives 8, a blank one 6, and checking without the user key 7. An altered
    // value gives the same 8 as a wrong key, as the digest cannot tell the two apart. New line
    // breaks and indents between the elements leave 9, since the digest covers the elements and
    // not the layout.
    const Case cases[] = {
        {"same user key", fixture_, true, UserKey(FixtureKey), 9},
        {"default key", fixture_, false, {}, 7},
        {"other user key", fixture_, true, UserKey("another key"), 8},
        {"blank user key", fixture_, true, UserKey(""), 6},
        {"changed body value", Edited(body, QStringLiteral("<SerialNumber>7654322</SerialNumber>")), true,
         UserKey(FixtureKey), 8},
        {"other layout, same elements", QByteArray(fixture_).replace("\r\n\t\t\t\t\t", "\n   "), true,
         UserKey(FixtureKey), 9},
        {"empty digest", Edited(QStringLiteral("<Digest>[0-9A-F]+</Digest>"), QStringLiteral("<Digest/>")), true,
         UserKey(FixtureKey), 4},
        {"Test hash", Edited(QStringLiteral("<HashFormat>SHA256"), QStringLiteral("<HashFormat>Test")), true,
         UserKey(FixtureKey), 0},
    };
    for (const Case& c : cases) {
        const TLoad load = Load(c.file, c.useUserKey, c.userKey);
        ASSERT_EQ(load.result, KV6Result::OK) << c.name << ": " << load.text.toStdString();
        EXPECT_EQ(load.dataSet.DigestStatus, c.state) << c.name;
    }
}

// python reads the fixture on its own and finds the digest of the body, written with no layout.
TEST_F(KVXXMLLoad, IndependentReaderAgreesOnTheDigestedBody)
{
    const QString salt = QString::fromLatin1(CurrentBuiltInKeys().PassPhraseDigestSalt.toHex());
    const QString key = QString::fromLatin1(UserKey(FixtureKey).toHex());
    QByteArray output;
    ASSERT_EQ(test::RunPython(QStringLiteral("kvx_peer.py"), {QStringLiteral("xml-digest"), salt, key}, &output,
                              fixture_),
              0);
    EXPECT_TRUE(fixture_.contains("<Digest>" + output + "</Digest>"));
    bool ok = false;
    // The digested text starts at Body, without the line breaks and tabs of the file; empty
    // elements take the short form, ampersands stay escaped and other characters are UTF-8.
    const QByteArray canonical = CanonicalKVXBodyText(fixture_, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(canonical.startsWith("<Body><FirmwareVersion>2.14.0.0</FirmwareVersion>"));
    EXPECT_TRUE(canonical.contains("<Organization/><MetaData/>"));
    EXPECT_TRUE(canonical.contains("<UserName>J\xc3\xbcrgen &amp; Co</UserName>"));
    TDigest32 digest{};
    ASSERT_EQ(DigestKVXBody(canonical, UserKey(FixtureKey), digest, 3), KV6Result::OK);
    EXPECT_EQ(DigestToText(digest).toLatin1(), output);
}

// The 8-bit text case holds the lone byte FC, which is not valid UTF-8 there; it must load as the
// Latin-1 letter it stands for instead of failing.
TEST_F(KVXXMLLoad, ElementRulesAndFailures)
{
    using Check = std::function<void(const TKV6LoggerDataSet&)>;
    struct Case {
        const char* name;
        QByteArray file;
        TKV6InterfaceResult result;
        QString text;
        Check check;
    };
    // %1 takes the entity declaration. Both entity cases expect the document type itself to be
    // refused, whether the entity is internal or names an outside file.
    const QString dtd = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE KelvanorixDataFile [%1]>");
    // HashFormat is required and its absence gives 160, while CursorSample, Resolution and some
    // others fall back to a default. A number too large for its field, such as 70000 where 60000
    // loads, gives 41, but LoggerType 12 becomes 10 and LoggingMode -3 becomes 0. Replacing
    // "Header>" hits the opening and the closing tag alike, so that file stays well-formed and
    // fails for its absent header.
    const Case cases[] = {
        {"no hash format", Edited(QStringLiteral("\t\t<HashFormat>SHA256</HashFormat>\r\n"), {}), 160,
         QStringLiteral("Node not found: \"HashFormat\""), {}},
        {"no cursor sample", Edited(QStringLiteral("<CursorSample>2</CursorSample>"), {}), 0, {},
         [](const TKV6LoggerDataSet& d) { EXPECT_EQ(d.CursorSample, 0); }},
        {"no left edge", Edited(QStringLiteral("<GraphLDSDateTimeAtLeft>[^<]*</GraphLDSDateTimeAtLeft>"), {}), 0, {},
         [](const TKV6LoggerDataSet& d) { EXPECT_EQ(d.GraphLDSDateTimeAtLeft, 0); }},
        {"zip compression", Edited(QStringLiteral("<CompressionFormat>None"), QStringLiteral("<CompressionFormat>zip")),
         0, {}, [](const TKV6LoggerDataSet& d) { EXPECT_EQ(d.CompressionFormat, 3); }},
        {"LZ compression", Edited(QStringLiteral("<CompressionFormat>None"), QStringLiteral("<CompressionFormat>LZ")),
         160, QStringLiteral("Unknown compression format: LZ"), {}},
        {"build number 70000", Edited(QStringLiteral(">60000<"), QStringLiteral(">70000<")), 41,
         QStringLiteral("Exception (Range check error: FirmwareBuildNumber 70000) loading file"), {}},
        {"alarm delay 300", Edited(QStringLiteral("<AlarmDelay>3<"), QStringLiteral("<AlarmDelay>300<")), 41,
         QStringLiteral("Exception (Range check error: AlarmDelay 300) loading file"), {}},
        {"ninth channel", Edited(QStringLiteral("</Channels>"), QStringLiteral("<Channel/></Channels>")), 41,
         QStringLiteral("Exception (Range check error: more than eight channels) loading file"), {}},
        {"logger type 12", Edited(QStringLiteral("<LoggerType>2<"), QStringLiteral("<LoggerType>12<")), 0, {},
         [](const TKV6LoggerDataSet& d) { EXPECT_EQ(d.LoggerType, 10); }},
        {"logging mode -3", Edited(QStringLiteral("<LoggingMode>1<"), QStringLiteral("<LoggingMode>-3<")), 0, {},
         [](const TKV6LoggerDataSet& d) { EXPECT_EQ(d.LoggingMode, 0); }},
        {"comment lacks DateTimeEnable", Edited(QStringLiteral("<DateTimeEnable>1</DateTimeEnable>"), {}), 0, {},
         [](const TKV6LoggerDataSet& d) { EXPECT_FALSE(d.Comments.at(0).DateTimeEnable); }},
        {"channel lacks Resolution", Edited(QStringLiteral("\t\t\t\t<Resolution>[^<]*</Resolution>"), {}), 0, {},
         [](const TKV6LoggerDataSet& d) { EXPECT_EQ(d.Channel(1).Resolution, 1); }},
        {"wrong root", Edited(QStringLiteral("KelvanorixDataFile>\r\n\t<Header"), QStringLiteral("Other>\r\n\t<Header"))
                           .replace("</KelvanorixDataFile>", "</Other>"),
         160, QStringLiteral("Root node not found"), {}},
        {"no header", QByteArray(fixture_).replace("Header>", "Heather>"), 160, QStringLiteral("Header not found"), {}},
        {"no body", QByteArray(fixture_).replace("Body>", "Bodies>"), 160, QStringLiteral("Body not found"), {}},
        {"not well-formed", fixture_.left(fixture_.size() / 2), 41, {}, {}},
        {"internal entity", Edited(QStringLiteral("<\\?xml[^>]*>"), dtd.arg(QStringLiteral("<!ENTITY x \"hidden\">")))
                                .replace("<Computer>LAB-PC", "<Computer>&x;"),
         41, QStringLiteral("Exception (document type declarations are not accepted) loading file"), {}},
        {"external entity",
         Edited(QStringLiteral("<\\?xml[^>]*>"), dtd.arg(QStringLiteral("<!ENTITY x SYSTEM \"file:///etc/passwd\">")))
             .replace("<Computer>LAB-PC", "<Computer>&x;"),
         41, QStringLiteral("Exception (document type declarations are not accepted) loading file"), {}},
        {"8-bit text", QByteArray(fixture_).replace("<Computer>LAB-PC", "<Computer>B\xfcro"), 0, {},
         [](const TKV6LoggerDataSet& d) { EXPECT_EQ(d.Computer, QStringLiteral("B\u00fcro")); }},
        {"empty file", {}, 62, {}, {}},
    };
    for (const Case& c : cases) {
        const TLoad load = Load(c.file);
        EXPECT_EQ(load.result, c.result) << c.name;
        // The half file's message is checked by its start only. Its table text is empty, which for
        // code 41 means unspecified, while for code 62 it means that no message is given.
        if (c.result == 41 && c.text.isEmpty())
            EXPECT_TRUE(load.text.startsWith(QLatin1String("Exception ("))) << c.name;
        else
            EXPECT_EQ(load.text, c.text) << c.name;
        // DataSource becomes File exactly when the load succeeds, so a failed load does not leave
        // a data set that passes for a loaded file.
        EXPECT_EQ(load.dataSet.DataSource == KV6DataSetSource::File, c.result == 0) << c.name;
        // A case without a check holds an empty function, which tests false; calling it would
        // throw.
        if (c.check)
            c.check(load.dataSet);
    }
}

}  // namespace
}  // namespace kvw
