/*
 * Checks the loading of legacy .kv files against expected values kept in a JSON file beside the
 * fixtures. One test walks the JSON object, where each key is a file name, loads that file and
 * compares either the error text or, through ExpectLoaded and ExpectSamples, the filled data set.
 * The others check one file's identity fields in detail, paths that cannot be read, and the
 * helpers that group markers and build user field lines. A fixture without a JSON entry is not
 * loaded by the walk.
 */
#include "datafiles/KV6LegacyDataSetFill.h"
#include "datafiles/KV6LoadDataSetFromLegacyFile.h"
#include "foundation/StringUtilities.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

namespace kvw {
namespace {

// The files and their expected values come from tests/fixtures/legacy/make_legacy_fixtures.py,
// which computes the CRCs with zlib.
QJsonObject ExpectedLegacyValues()
{
    // An unreadable file gives an empty object rather than a failure here; the size check in
    // EveryFixtureLoadsOrFailsAsBuilt then stops the test, so its loop cannot pass by checking
    // nothing.
    QFile file(test::FixturePath(QStringLiteral("legacy/expected.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// An entry without a sample array skips the comparison. The size is asserted first because the
// loop indexes actual by the expected count; the assertion leaves only this function, so the
// caller goes on with its other checks.
void ExpectSamples(const QJsonValue& expected, const TDynamicArrayOfDouble& actual, const QString& name)
{
    if (!expected.isArray())
        return;
    const QJsonArray values = expected.toArray();
    ASSERT_EQ(actual.size(), static_cast<std::size_t>(values.size())) << name.toStdString();
    for (qsizetype k = 0; k < values.size(); ++k)
        EXPECT_NEAR(actual[static_cast<std::size_t>(k)], values[k].toDouble(), 1e-9) << name.toStdString();
}

void ExpectLoaded(const QString& name, const QJsonObject& e, const TKV6LoggerDataSet& d)
{
    const std::string n = name.toStdString();
    EXPECT_EQ(d.DataSource, KV6DataSetSource::LegacyFile) << n;
    EXPECT_EQ(d.EncodingFormat, 1) << n;
    EXPECT_EQ(d.OriginalFileFormatRevision, e[QStringLiteral("version")].toInt()) << n;
    EXPECT_EQ(d.FileFormatRevision, 10) << n;
    EXPECT_EQ(d.DigestStatus, e[QStringLiteral("digestStatus")].toInt()) << n;
    EXPECT_EQ(d.LegacyHeaderCRC, static_cast<std::uint32_t>(e[QStringLiteral("crc")].toDouble())) << n;
    const double calculated = e.contains(QStringLiteral("calculated")) ? e[QStringLiteral("calculated")].toDouble()
                                                                        : e[QStringLiteral("crc")].toDouble();
    EXPECT_EQ(d.LegacyCalculatedCRC, static_cast<std::uint32_t>(calculated)) << n;
    if (!e.contains(QStringLiteral("calculated"))) {
        EXPECT_EQ(d.LegacyCheckBytes[1], e[QStringLiteral("byteSum")].toInt()) << n;
    }
    EXPECT_EQ(d.LegacyCheckBytes[0], 0x5A) << n;
    EXPECT_EQ(d.SoftwareVersionCreated, (TVersionNumber{6, 12, 0, 0})) << n;
    EXPECT_EQ(d.TimezoneNameFileCreated, QStringLiteral("Unknown")) << n;
    EXPECT_DOUBLE_EQ(d.TimezoneOffsetFileCreated, -22.0 / 24.0) << n;
    EXPECT_DOUBLE_EQ(d.TimeZoneOffsetSamplesRead, -23.0 / 24.0) << n;
    EXPECT_DOUBLE_EQ(d.LDSDateTimeSamplesRead, 946771200 / 86400.0 + 29221.0) << n;
    EXPECT_TRUE(d.DataFileID.startsWith(u'/') && d.DataFileID.endsWith(name)) << n;
    EXPECT_EQ(d.OriginalFileID, d.DataFileID) << n;
    ExpectSamples(e[QStringLiteral("temperature")], d.Channel(1).Samples, name);
    ExpectSamples(e[QStringLiteral("humidity")], d.Channel(2).Samples, name);
    if (e.contains(QStringLiteral("samples"))) {
        EXPECT_EQ(d.Channel(1).Samples.size(), static_cast<std::size_t>(e[QStringLiteral("samples")].toInt())) << n;
    }
    if (e.contains(QStringLiteral("markers"))) {
        TMarkerList markers;
        for (const QJsonValue& pair : e[QStringLiteral("markers")].toArray())
            markers.push_back({pair.toArray()[0].toInt(), pair.toArray()[1].toInt()});
        EXPECT_EQ(d.Markers, markers) << n;
    }
    if (e.contains(QStringLiteral("comment"))) {
        QStringList lines;
        for (const QJsonValue& line : e[QStringLiteral("comment")].toArray())
            lines << line.toString();
        // An empty array demands that no comment entry is made, while a missing key leaves the
        // comments unchecked.
        if (lines.isEmpty()) {
            EXPECT_TRUE(d.Comments.empty()) << n;
        } else {
            ASSERT_EQ(d.Comments.size(), 1u) << n;
            const TKV6CommentEntry& c = d.Comments.front();
            EXPECT_EQ(c.Title, lines.first()) << n;
            // All lines, the title line included, are joined as comma text, so the title appears
            // both alone and as the first item of the text.
            EXPECT_EQ(c.Text, TCommaTextStringList(lines).CommaText()) << n;
            EXPECT_FALSE(c.DateTimeEnable || c.ValueEnable || c.Locked) << n;
            EXPECT_EQ(c.XPosition, 10) << n;
            EXPECT_DOUBLE_EQ(c.UTCDateTimeCreated, d.UTCDateTimeFileCreated) << n;
            EXPECT_NEAR(c.ValuePosition, e[QStringLiteral("commentValue")].toDouble(), 1e-9) << n;
        }
    }
}

TEST(LegacyFile, EveryFixtureLoadsOrFailsAsBuilt)
{
    const QJsonObject expected = ExpectedLegacyValues();
    ASSERT_GE(expected.size(), 10);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QJsonObject e = it.value().toObject();
        TKV6LoggerDataSet dataSet;
        dataSet.Comments.push_back({});  // nothing of an earlier content survives a load
        dataSet.Channel(5).Samples = {1.0};
        // 99 and "stale" must both be overwritten, the text with an empty string when the load
        // succeeds.
        TKV6InterfaceResult result = 99;
        QString text = QStringLiteral("stale");
        LoadDataSetFromLegacyFile(test::FixturePath(QStringLiteral("legacy/") + it.key()), dataSet, result, text);
        const std::string n = it.key().toStdString();
        EXPECT_EQ(result, e[QStringLiteral("result")].toInt()) << n << " " << text.toStdString();
        // The old samples of channel 5 must be gone even when the load fails, so clearing cannot
        // wait for a successful read.
        EXPECT_TRUE(dataSet.Channel(5).Samples.empty()) << n;
        if (result != 0) {
            EXPECT_EQ(text, e[QStringLiteral("text")].toString()) << n;
            continue;
        }
        EXPECT_TRUE(text.isEmpty()) << n;
        ExpectLoaded(it.key(), e, dataSet);
    }
}

TEST(LegacyFile, FillsIdentityFromTheImages)
{
    TKV6LoggerDataSet d;
    TKV6InterfaceResult result = 99;
    QString text;
    LoadDataSetFromLegacyFile(test::FixturePath(QStringLiteral("legacy/v7-trip.kv")), d, result, text);
    ASSERT_EQ(result, 0) << text.toStdString();
    EXPECT_EQ(d.SerialNumber, 1234567);
    EXPECT_EQ(d.OwnerName, QStringLiteral("OWNER-01"));
    EXPECT_EQ(d.LoggingMode, 3);
    EXPECT_EQ(d.MemorySize, 32768);
    EXPECT_EQ(d.LoggerCapacity, 32768 - 255);
    EXPECT_FALSE(d.MetaData.isEmpty());
    EXPECT_FALSE(d.MetaDataDump.isEmpty());
    EXPECT_TRUE(d.ShowGraphComments);
    EXPECT_FALSE(d.CommentsModified);
    EXPECT_EQ(d.StartSample, 1);
    EXPECT_EQ(d.CursorSample, 1);
    EXPECT_DOUBLE_EQ(d.Channel(1).DisplayUpperLimit, d.Channel(1).UpperLimit);
    EXPECT_EQ(d.Channel(1).LoggedParameter, 1);
    EXPECT_EQ(d.Channel(2).LoggedParameter, 0);  // sensor configuration 0: temperature only
}

TEST(LegacyFile, MissingOrUnreadableFileFails)
{
    // On Unix systems /tmp exists but is a directory, so it passes an existence check and fails
    // only on opening or reading. The result starts at 0 to catch a loader that returns without
    // setting it.
    for (const QString& path : {QStringLiteral("/nonexistent/trip.kv"), QStringLiteral("/tmp")}) {
        TKV6LoggerDataSet d;
        TKV6InterfaceResult result = 0;
        QString text;
        LoadDataSetFromLegacyFile(path, d, result, text);
        EXPECT_NE(result, 0) << path.toStdString();
        EXPECT_FALSE(text.isEmpty()) << path.toStdString();
    }
}

// Grouping works on runs, not totals: in 5, 5, 9, 5 the last 5 follows another number and starts a
// new group of one instead of raising the first count to 3. The descending case shows that nothing
// is sorted.
TEST(LegacyFile, MarkersGroupInFileOrder)
{
    struct Case {
        std::vector<std::uint16_t> numbers;
        TMarkerList groups;
    };
    const Case cases[] = {
        {{}, {}},
        {{5, 5, 9, 5}, {{5, 2}, {9, 1}, {5, 1}}},
        {{1, 1, 1}, {{1, 3}}},
        {{3, 2, 1}, {{3, 1}, {2, 1}, {1, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupLegacyMarkers(c.numbers), c.groups);
}

// A name and value become "name: value". A blank name leaves the bare value, and a blank value is
// dropped but keeps the name with its colon and space. "Field 2" without a value yields no line,
// whereas lower-case "field 5" is treated as a real name.
TEST(LegacyFile, UserFieldLines)
{
    TLegacyUserFields fields;
    fields[0] = {QStringLiteral("Route"), QStringLiteral("North")};
    fields[1] = {QStringLiteral("Field 2"), QString()};
    fields[2] = {QStringLiteral("  "), QStringLiteral("value only")};
    fields[3] = {QStringLiteral("Carrier"), QStringLiteral(" \t")};
    fields[4] = {QStringLiteral("field 5"), QString()};  // only "Field" as written is a placeholder
    EXPECT_EQ(LegacyUserFieldLines(fields), (QStringList{QStringLiteral("Route: North"), QStringLiteral("value only"),
                                                         QStringLiteral("Carrier: "), QStringLiteral("field 5: ")}));
    EXPECT_TRUE(LegacyUserFieldLines(TLegacyUserFields{}).isEmpty());
}

}  // namespace
}  // namespace kvw
