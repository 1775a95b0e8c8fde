/*
 * Checks how a data file is routed to a reader: by its extension and, for .kvx files, by its first
 * bytes. The tests go from the detector alone, through LoadDataFileByExtension with readable and
 * refused files, to files that are saved and then loaded back. Text, result and data set are all
 * outputs of the load, so the cases compare them together. A digest that does not match is
 * reported in the data set and does not fail the load.
 */
#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datafiles/KV6SaveDatasetToKVXFile.h"
#include "DataFilesTestScope.h"
#include "KVXTestData.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(DataFileDispatch, EncodingIsToldByTheFirstBytes)
{
    QTemporaryDir dir;
    struct Case {
        QByteArray bytes;
        std::uint8_t encoding;
    };
    // The match is made at byte 0: a leading space or a UTF-8 byte order mark already makes the
    // encoding Unknown, and so does a legacy signature cut short. The legacy bytes end at the NUL,
    // since QByteArray takes a C string up to there.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><KVX/>", KVXEncoding::XML},
        {"{\"Header\":{}}", KVXEncoding::JSON},
        {"{\r\n  \"Header\": {}", KVXEncoding::JSON},  // the formatted form begins the same way
        {"QZVXPL\x07\x00", KVXEncoding::Legacy},
        {"QZVXP", KVXEncoding::Unknown},
        {" {\"Header\":{}}", KVXEncoding::Unknown},
        {"\xEF\xBB\xBF{\"Header\":{}}", KVXEncoding::Unknown},
        {"", KVXEncoding::Unknown},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("f%1.kvx").arg(n++));
        ASSERT_TRUE(test::WriteWholeFile(path, c.bytes));
        EXPECT_EQ(DetectKVXFileEncoding(path), c.encoding) << c.bytes.toStdString();
    }
    EXPECT_EQ(DetectKVXFileEncoding(dir.filePath(QStringLiteral("missing.kvx"))), KVXEncoding::Unknown);
    // A directory can't be read as a file and gives Unknown, just like a path that does not exist.
    EXPECT_EQ(DetectKVXFileEncoding(dir.path()), KVXEncoding::Unknown);
}

TEST(DataFileDispatch, RoutesByExtensionAndRefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    const QByteArray legacy = test::ReadWholeFile(test::FixturePath(QStringLiteral("legacy/v7-trip.kv")));
    ASSERT_FALSE(legacy.isEmpty());
    ASSERT_TRUE(test::WriteWholeFile(dir.filePath(QStringLiteral("trip.kv")), legacy));
    ASSERT_TRUE(test::WriteWholeFile(dir.filePath(QStringLiteral("trip.dat")), legacy));
    // The same bytes that load as .kv and .dat are refused under this name, so the extension picks
    // the reader and its case does not matter.
    ASSERT_TRUE(test::WriteWholeFile(dir.filePath(QStringLiteral("legacy.KVX")), legacy));
    ASSERT_TRUE(test::WriteWholeFile(dir.filePath(QStringLiteral("bom.kvx")), "\xEF\xBB\xBF{}"));
    struct Case {
        const char* name;
        TKV6InterfaceResult result;
        const char* text;
        std::uint8_t source;
    };
    // A file that isn't there is told by its code alone, without a text. The format errors carry a
    // text with the bare file name, not the whole path.
    const Case cases[] = {
        {"missing.kvx", KV6Result::FileNotFound, "", KV6DataSetSource::None},
        {"trip.kv", KV6Result::OK, "", KV6DataSetSource::LegacyFile},
        {"trip.dat", KV6Result::OK, "", KV6DataSetSource::LegacyFile},
        {"legacy.KVX", KV6Result::FileFormatError, "KVX Kelvanorix data file expected: legacy.KVX",
         KV6DataSetSource::None},
        {"bom.kvx", KV6Result::FileFormatError, "Unable to determine file encoding format in file bom.kvx",
         KV6DataSetSource::None},
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet d;
        // Values no case expects, so the comparisons fail if the load leaves either output
        // untouched, also where an empty text is due.
        QString text = QStringLiteral("stale");
        TKV6InterfaceResult result = 99;
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        LoadDataFileByExtension(path, test::DefaultKey(), false, text, result, d, {});
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.name;
        EXPECT_EQ(d.DataSource, c.source) << c.name;
        // Even a refused file leaves its path in the data set.
        if (result == KV6Result::FileFormatError) {
            EXPECT_EQ(d.DataFileID, path) << c.name;
        }
    }
}

TEST(DataFileDispatch, SavedFilesLoadBackWithTheirFormAndKey)
{
    test::DataFilesTestScope scope;
    QTemporaryDir dir;
    struct Case {
        std::uint8_t encoding;
        QByteArray saveKey;
        bool useUserKey;
        QByteArray loadKey;
        std::uint8_t digestStatus;
    };
    const QByteArray longKey = "0123456789abcdefghijklmnopqrstuvWXYZ0123";  // 40 characters: cut to 32
    // White space around a key does not count on either side, and a key counts up to its 32nd
    // character. The last case loads with a different key and ends with status 8 instead of 9.
    const Case cases[] = {
        {KVXEncoding::JSON, GetDefaultDigestKeyText(), false, {}, 9},
        {KVXEncoding::FormattedJSON, GetDefaultDigestKeyText(), false, {}, 9},
        {KVXEncoding::JSON, "  my key\t", true, "\r\nmy key  ", 9},
        {KVXEncoding::JSON, longKey, true, longKey.left(32), 9},
        {KVXEncoding::JSON, "my key", true, "other key", 8},
    };
    int n = 0;
    for (const Case& c : cases) {
        TKV6LoggerDataSet d = test::MakeKVXFixtureDataSet();
        d.DataSource = KV6DataSetSource::Logger;
        d.DigestStatus = 10;
        const QString path = dir.filePath(QStringLiteral("saved%1.kvx").arg(n++));
        TKV6InterfaceResult result = 99;
        SaveDatasetToKVXFileByFormat(d, c.saveKey, path, result, false, c.encoding, true);
        // The counter was already raised for the file name, so messages number the cases from 1.
        ASSERT_EQ(result, 0) << n;
        TKV6LoggerDataSet loaded;
        QString text;
        // The padded default key is passed every time; useUserKey decides whether loadKey takes
        // its place.
        LoadDataFileByExtension(path, PadDigestKeyTo32(GetDefaultDigestKeyText()), c.useUserKey, text, result, loaded,
                                c.loadKey);
        // This holds for the wrong key too: the samples are still read and compared below.
        EXPECT_EQ(result, 0) << n << " " << text.toStdString();
        EXPECT_EQ(loaded.EncodingFormat, c.encoding) << n;
        EXPECT_EQ(loaded.DigestStatus, c.digestStatus) << n;
        EXPECT_EQ(loaded.DataFileID, path) << n;
        // Stops the test on a size mismatch, since the loop below indexes both vectors by the
        // saved size.
        ASSERT_EQ(loaded.Channel(1).Samples.size(), d.Channel(1).Samples.size()) << n;
        // Samples are written with three decimals, so rounding may move one by up to 0.0005; 6e-4
        // leaves a little room above that.
        for (std::size_t k = 0; k < d.Channel(1).Samples.size(); ++k)
            EXPECT_NEAR(loaded.Channel(1).Samples[k], d.Channel(1).Samples[k], 6e-4) << n;
    }
}

}  // namespace
}  // namespace kvw
