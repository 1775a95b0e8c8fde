/*
 * Pins the file names and folders that are built from a format, a logger data set and a date. Data
 * flows in two steps: GetFileNameDate picks a date and shifts it to the chosen zone, then the
 * formatting functions turn format, data set and date into a name or a folder. Some of them take
 * the format and the date as arguments, others read both from the shared settings. Each test
 * therefore creates its DataFilesTestScope before it touches those settings.
 */
#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "DataFilesTestScope.h"
#include "foundation/FileUtilities.h"
#include "foundation/ScopedTimeZone.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace kvw {
namespace {

const TDateTime kJuly6Noon = 40000.5;  // 2009-07-06 12:00:00

TKV6LoggerDataSet NamedDataSet()
{
    TKV6LoggerDataSet d;
    d.FormattedSerialNumber = QStringLiteral("S1234567");
    d.OwnerName = QStringLiteral("ACME");
    // Day numbers with the time as a fraction: .25 is 06:00 and .75 is 18:00, so the first and
    // last samples give different dates and times in a name.
    d.LDSDateOfFirstSample = 40000.25;
    d.LDSDateOfLastSample = 40001.75;
    d.TimeZoneOffsetSamplesRead = 0;
    return d;
}

// Names in UTC with the oldest sample's date unless a case sets otherwise.
void UseFileNameDate(int source, int mode, int zone = 0)
{
    // These settings outlive the call, so a test that needs another source or zone later has to
    // call this again.
    GlobalSettings().FormatDate.Source = source;
    ProgramFolderOptions().FilenameTimeZoneMode = mode;
    ProgramFolderOptions().FilenameTimeZoneIndex = zone;
}

QString Documents()
{
    // Cleaned, absolute and ending in a slash, so that the expected folders can be made by plain
    // appending.
    return IncludeTrailingSlash(QDir::cleanPath(QFileInfo(GetDocumentsFolder()).absoluteFilePath()));
}

TEST(FormattedNames, DateOfNamesBySourceAndZone)
{
    test::DataFilesTestScope scope;
    // POSIX zone strings count westward, so CET-1 is one hour ahead of UTC, and two in summer. The
    // local offset is thus never zero, and a forgotten shift shows up.
    test::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    TKV6LoggerDataSet d = NamedDataSet();
    const TDateTime now = 40100.5;
    const double hour = 1.0 / 24;
    const double offsetNow = CurrentUTCOffsetDays();  // the offset in force at the real time of the test
    struct Case {
        int source, mode, zone;
        double readOffset;
        TDateTime expected;
    };
    // Source 0 takes the time passed in, 1 the first sample and 2 the last; an unlisted 7 behaves
    // like 2. Mode 1 leaves the date in UTC, 0 adds the present local offset and 2 adds the offset
    // of the indexed zone.
    const Case cases[] = {
        {0, 1, 0, 0, now},
        {0, 0, 0, 0, now + offsetNow},
        {1, 1, 0, 0, 40000.25},
        {2, 1, 0, 0, 40001.75},
        {7, 1, 0, 0, 40001.75},
        {1, 1, 0, -23 * hour, 40000.25 - offsetNow},  // read with an unknown zone: taken as local now
        {1, 2, 35, 0, 40000.25 + TimezoneOffsetDays(35)},
    };
    for (const Case& c : cases) {
        UseFileNameDate(c.source, c.mode, c.zone);
        d.TimeZoneOffsetSamplesRead = c.readOffset;
        // The tolerance of 1e-9 days is under a tenth of a millisecond, far below the one-hour
        // step of a wrong offset.
        EXPECT_NEAR(GetFileNameDate(d, now), c.expected, 1e-9) << c.source << " " << c.mode;
    }
}

TEST(FormattedNames, FileNamesFromFormats)
{
    test::DataFilesTestScope scope;
    const TKV6LoggerDataSet d = NamedDataSet();
    struct Case {
        QString format;
        QString kvx;
    };
    // An empty format gives the same name as the spelled-out one in the second case. A backslash
    // in a file name becomes an underscore, so a name cannot open a folder, and %Owner% is
    // replaced even inside quotes.
    const Case cases[] = {
        {QString(), QStringLiteral("S1234567 2009-07-06 12-00-00.kvx")},
        {QStringLiteral("L YYYY-MM-DD hh-nn-ss"), QStringLiteral("S1234567 2009-07-06 12-00-00.kvx")},
        {QStringLiteral("\"a\"\\\"b\""), QStringLiteral("a_b.kvx")},
        {QStringLiteral("\"%Owner% \"yyyy"), QStringLiteral("ACME 2009.kvx")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormattedKVXFileNameFromFormat(c.format, d, kJuly6Noon), c.kvx) << c.format.toStdString();
    EXPECT_EQ(FormattedPDFFileNameFromFormat(QString(), d, kJuly6Noon), QStringLiteral("S1234567 2009-07-06 12-00-00.pdf"));

    // First sample in UTC: 40000.25 makes the names below read 06-00-00 rather than the noon
    // passed in above.
    UseFileNameDate(1, 1);
    GlobalSettings().Files.DefaultKVFilename = QStringLiteral("\"trip \"L");
    EXPECT_EQ(FormattedKVXFileName(d), QStringLiteral("trip S1234567.kvx"));
    // The name for e-mail does not follow DefaultKVFilename, which was just set to the "trip"
    // format.
    EXPECT_EQ(FormattedEmailKVXFileName(d), QStringLiteral("S1234567 2009-07-06 06-00-00.kvx"));
    const QString dump = MemoryDumpFileName(d);
    EXPECT_TRUE(dump.startsWith(QStringLiteral("Logger Memory Dump ")) && dump.endsWith(QStringLiteral(" 2009-07-06 06-00-00.bin")))
        << dump.toStdString();
}

TEST(FormattedNames, FoldersStayInsideTheirBase)
{
    test::DataFilesTestScope scope;
    TKV6LoggerDataSet d = NamedDataSet();
    const QString docs = Documents();
    struct Case {
        QString format;
        QString folder;
    };
    // Dot parts are resolved before the folder is returned: a\..\b\.\c ends as b/c. A format that
    // climbs above the base falls back to the base itself. A leading slash is kept as an absolute
    // path, while a drive letter is just a folder name with its colon replaced.
    const Case cases[] = {
        {QString(), docs},
        {QStringLiteral("\"Reports\\\""), docs + QStringLiteral("Reports/")},
        {QStringLiteral("\"a\\..\\b\\.\\c\""), docs + QStringLiteral("b/c/")},
        {QStringLiteral("\"..\\..\\etc\\\""), docs},
        {QStringLiteral("\"/var/kv data/\"yyyy"), QStringLiteral("/var/kv data/2009/")},
        {QStringLiteral("\"/var/x/../y\""), QStringLiteral("/var/y/")},
        {QStringLiteral("\"C:\\Data\\\""), docs + QStringLiteral("C_/Data/")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormattedFolder(c.format, d, kJuly6Noon), c.folder) << c.format.toStdString();

    // Values from the logger or a file are one component each: they can neither climb nor root the path.
    for (const QString& hostile : {QStringLiteral("../../.."), QStringLiteral("/etc"), QStringLiteral(".."),
                                   QStringLiteral("a\\..\\..\\b")}) {
        d.OwnerName = hostile;
        d.FormattedSerialNumber = hostile;
        for (const QString& format : {QStringLiteral("\"%Owner%\""), QStringLiteral("L"), QStringLiteral("\"x/%Owner%/\"L")}) {
            const QString folder = FormattedFolder(format, d, kJuly6Noon);
            // Being inside is not enough: the folder must also differ from the base, so the value
            // still has to leave a component of its own.
            EXPECT_TRUE(PathStaysInside(folder, docs) && folder != docs)
                << hostile.toStdString() << " " << format.toStdString() << " -> " << folder.toStdString();
        }
    }
}

TEST(FormattedNames, SettingsFoldersWebFoldersAndPreviews)
{
    test::DataFilesTestScope scope;
    const TKV6LoggerDataSet d = NamedDataSet();
    UseFileNameDate(1, 1);
    const QString docs = Documents();
    EXPECT_EQ(FormattedPDFFolder(d), docs + QStringLiteral("Reports/"));  // the default format
    GlobalSettings().Files.DefaultKVFolder = QStringLiteral("\"Trips\\\"yyyy");
    EXPECT_EQ(FormattedKVXFolder(d), docs + QStringLiteral("Trips/2009/"));
    // Just the tail is compared, so the base folder used for e-mail copies stays open here.
    EXPECT_TRUE(FormattedEmailKVXFolder(d).endsWith(QStringLiteral("/KV/2009/Jul/"))) << FormattedEmailKVXFolder(d).toStdString();
    EXPECT_TRUE(FormattedEmailPDFFolder(d).endsWith(QStringLiteral("/Reports/2009/Jul/")));

    // Web folders are relative, use backslashes and never start with the documents folder; an
    // empty format gives the bare root.
    EXPECT_EQ(FormattedWebFolder(QString(), d, kJuly6Noon), QStringLiteral("\\"));
    EXPECT_EQ(FormattedWebPDFFolder(d), QStringLiteral("Reports\\"));
    EXPECT_EQ(FormattedWebFolder(QStringLiteral("\"Site\\\"yyyy"), d, kJuly6Noon), QStringLiteral("Site\\2009\\"));

    // Previews take no data set, so this serial number comes from their own sample values and not
    // from NamedDataSet().
    EXPECT_EQ(PreviewFormattedKVXFileName(QString()).left(9), QStringLiteral("S1234567 "));
    EXPECT_TRUE(PreviewFormattedPDFFileName(QStringLiteral("\"x\"")).endsWith(QStringLiteral("x.pdf")));
    EXPECT_EQ(PreviewFormattedFolder(QStringLiteral("\"Reports\\\"")), docs + QStringLiteral("Reports/"));
    EXPECT_EQ(PreviewFormattedWebFolder(QString()), QStringLiteral("\\"));
}

TEST(FormattedNames, SavingTimeNamesDifferASecondApart)
{
    test::DataFilesTestScope scope;
    const TKV6LoggerDataSet d = NamedDataSet();
    UseFileNameDate(0, 1);
    const TDateTime now = NowUTC();
    // With source 0 the date is the saving time, and the default format shows seconds, so one
    // second (1/86400 day) is enough for a new name.
    EXPECT_NE(FormattedKVXFileNameFromFormat(QString(), d, GetFileNameDate(d, now)),
              FormattedKVXFileNameFromFormat(QString(), d, GetFileNameDate(d, now + 1.0 / 86400)));
    UseFileNameDate(1, 1);
    // With source 1 the saving time plays no part: even a whole day later the name is the same.
    EXPECT_EQ(FormattedKVXFileNameFromFormat(QString(), d, GetFileNameDate(d, now)),
              FormattedKVXFileNameFromFormat(QString(), d, GetFileNameDate(d, now + 1.0)));
}

}  // namespace
}  // namespace kvw
