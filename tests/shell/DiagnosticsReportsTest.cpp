/*
 * Tests how a diagnostics report is put together and what leaves with it. Redaction is checked on
 * plain strings first; then reports are created, given attachments, and written as an archive and
 * a log file that are read back. The archive test joins the two halves, since a settings file
 * attached with its kind must come out redacted. A report needs its text, screen shot and
 * attachments before it is written.
 */
#include "shell/DiagnosticsReports.h"

#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::ReadFileBytes;
using test::RunPython;
using test::WriteFileBytes;

// The rows form one settings text, because a line's treatment depends on the section above it:
// under [Built-in Keys] even Anything=value is masked, until the [Preferences] header ends that.
// Elsewhere the name decides, and LocalFilesUseProvidedKey is kept although it too ends in Key.
TEST(DiagnosticsReports, SettingsCopiesLoseEverySecretButKeepTheRest)
{
    struct Case {
        const char* line;
        const char* sent;
    };
    const Case cases[] = {
        {"[Email]", "[Email]"},
        {"Password=hunter2", "Password=***"},
        {"Server=smtp.example.com", "Server=smtp.example.com"},
        {"LocalFilesDigestKey=abc", "LocalFilesDigestKey=***"},
        {"LocalFilesUseProvidedKey=1", "LocalFilesUseProvidedKey=1"},
        {"PassPhraseDigestSalt=pepper", "PassPhraseDigestSalt=***"},
        {"[Built-in Keys]", "[Built-in Keys]"},
        {"Anything=value", "Anything=***"},
        {"[Preferences]", "[Preferences]"},
        {"Colour=5\r", "Colour=5\r"},
        {"Proxy Password=x\r", "Proxy Password=***\r"},
    };
    QStringList in;
    QStringList expected;
    for (const Case& c : cases) {
        in << QString::fromUtf8(c.line);
        expected << QString::fromUtf8(c.sent);
    }
    // Splitting at the line feed leaves a carriage return on its line, so the rows ending in \r
    // show that masking keeps the line end.
    EXPECT_EQ(RedactSettingsText(in.join(u'\n')).split(u'\n'), expected);
}

TEST(DiagnosticsReports, ProtocolLogCopiesMaskAuthenticationPayloads)
{
    // AUTH PLAIN carries its payload on the command's own line, while AUTH LOGIN sends two bare
    // replies after 334 prompts. Masking therefore has to follow the exchange, and the MAIL line
    // after the last 235 must come through untouched.
    const QString log = QStringLiteral(
        "S: 250 AUTH LOGIN PLAIN\r\n"
        "C: AUTH PLAIN AGZyZWQAc2VjcmV0\r\n"
        "S: 235 ok\r\n"
        "C: AUTH LOGIN\r\n"
        "S: 334 VXNlcm5hbWU6\r\n"
        "C: ZnJlZA==\r\n"
        "S: 334 UGFzc3dvcmQ6\r\n"
        "C: c2VjcmV0\r\n"
        "S: 235 ok\r\n"
        "C: MAIL FROM:<a@b>\r\n");
    const QString sent = RedactProtocolLogText(log);
    EXPECT_FALSE(sent.contains(QStringLiteral("AGZyZWQAc2VjcmV0")));
    EXPECT_FALSE(sent.contains(QStringLiteral("ZnJlZA==")));
    EXPECT_FALSE(sent.contains(QStringLiteral("c2VjcmV0")));
    EXPECT_TRUE(sent.contains(QStringLiteral("C: AUTH PLAIN ***\r\n")));
    EXPECT_TRUE(sent.contains(QStringLiteral("C: AUTH LOGIN\r\n")));
    // A reply to a 334 is replaced as a whole line, its "C: " included, while AUTH PLAIN above
    // keeps the command itself.
    EXPECT_TRUE(sent.contains(QStringLiteral("S: 334 VXNlcm5hbWU6\r\n***\r\n")));
    EXPECT_TRUE(sent.contains(QStringLiteral("C: MAIL FROM:<a@b>\r\n")));
}

TEST(DiagnosticsReports, AdditionalDetailsFromTheMemo)
{
    struct Case {
        const char* memo;
        bool placeholder;
        const char* details;
    };
    // The placeholder flag wins over the memo's text: the first row has words in it, yet gives
    // None. A memo of blanks counts as empty.
    const Case cases[] = {
        {"It will help us", true, "Additional details: None\r\n"},
        {"   ", false, "Additional details: None\r\n"},
        {"", false, "Additional details: None\r\n"},
        {"Clicked Read", false, "Additional details: Clicked Read\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAdditionalDetailsText(QString::fromUtf8(c.memo), c.placeholder), QString::fromUtf8(c.details))
            << c.memo;
}

TEST(DiagnosticsReports, MaskedFilesAreAttachedSortedByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Number 2 is written before number 1, so the order expected below is not that of creation.
    // The mask drops one file for its ending and one for its beginning.
    for (const char* name : {"KVW Startup Log 2.log", "KVW Startup Log 1.log", "KVW Startup Log.txt", "Other.log"})
        WriteFileBytes(dir.filePath(QString::fromUtf8(name)), "x");
    TDiagnosticsReport report = NewDiagnosticsReport(QStringLiteral("R"), {}, {}, {});
    AttachFilesToReport(report, report.archiveName, dir.path(), QStringLiteral("KVW Startup Log*.log"));
    ASSERT_EQ(report.attachments.size(), 2u);
    EXPECT_EQ(report.attachments[0].sendAs, QStringLiteral("KVW Startup Log 1.log"));
    EXPECT_EQ(report.attachments[1].sendAs, QStringLiteral("KVW Startup Log 2.log"));
    EXPECT_EQ(report.attachments[0].archive, QStringLiteral("R.zip"));
}

TEST(DiagnosticsReports, ArchiveHoldsTextShotAndRedactedFilesReadByAnIndependentReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("KVW.ini"));
    WriteFileBytes(ini, "[Email]\nPassword=hunter2\nServer=mail\n");
    const QString log = dir.filePath(QStringLiteral("KVW Startup Log 1.log"));
    WriteFileBytes(log, "started\n");
    TDiagnosticsReport report = NewDiagnosticsReport(QStringLiteral("KVW Diagnostics Report 2026-01-02 03-04-05"),
                                                     QStringLiteral("UserReport"), {}, QStringLiteral("Report body\rsecond field\r"));
    report.screenShot = "PNGDATA";
    AttachFileToReport(report, report.archiveName, ini, QStringLiteral("kvw (program folder).ini"),
                       TReportAttachmentKind::SettingsFile);
    // This file is never created; the archive must still be written, and the listing below has no
    // entry for it.
    AttachFileToReport(report, report.archiveName, dir.filePath(QStringLiteral("missing.ini")),
                       QStringLiteral("kvw (userdocs folder).ini"), TReportAttachmentKind::SettingsFile);
    AttachFileToReport(report, report.archiveName, log, QStringLiteral("KVW Startup Log 1.log"));

    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(WriteReportArchive(report, out));
    ASSERT_TRUE(SaveReportLog(report, out));
    // Each lone carriage return in the report's text becomes a line feed, here and in the
    // archive's text entry.
    EXPECT_EQ(ReadFileBytes(QDir(out).filePath(report.name + QStringLiteral(".log"))), "Report body\nsecond field\n");

    QByteArray listing;
    ASSERT_EQ(RunPython(QStringLiteral("shell/zip_dump.py"), {QDir(out).filePath(report.archiveName)}, &listing), 0);
    const QStringList entries = QString::fromUtf8(listing).split(u'\n', Qt::SkipEmptyParts);
    // The script gives one line per entry, name and content parted by a tab, with line feeds shown
    // as \n. The report's text comes first, then the screen shot, then the files as attached.
    EXPECT_EQ(entries, QStringList({QStringLiteral("KVW Diagnostics Report 2026-01-02 03-04-05.txt\tReport body\\nsecond field\\n"),
                                    QStringLiteral("Screen Shot.png\tPNGDATA"),
                                    QStringLiteral("kvw (program folder).ini\t[Email]\\nPassword=***\\nServer=mail\\n"),
                                    QStringLiteral("KVW Startup Log 1.log\tstarted\\n")}));
}

TEST(DiagnosticsReports, UnwritableTargetsFail)
{
    const TDiagnosticsReport report = NewDiagnosticsReport(QStringLiteral("R"), {}, {}, QStringLiteral("t"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder cannot be opened as a file whichever user runs the test, whereas root could still
    // write into a read-only folder.
    QDir(dir.path()).mkpath(QStringLiteral("R.zip"));  // a folder where the archive should go
    QDir(dir.path()).mkpath(QStringLiteral("R.log"));
    EXPECT_FALSE(WriteReportArchive(report, dir.path()));
    EXPECT_FALSE(SaveReportLog(report, dir.path()));
}

TEST(DiagnosticsReports, ShowReportTextListsTheFilesBeforeTheReport)
{
    TDiagnosticsReport report = NewDiagnosticsReport(QStringLiteral("R"), {}, {}, QStringLiteral("BODY"));
    // The file need not exist, as only text is built; the list shows its path, not the name it is
    // sent as.
    AttachFileToReport(report, report.archiveName, QStringLiteral("/a/one.ini"), QStringLiteral("one"));
    const QString text = ShowReportText(report, QStringLiteral("diag@example.com"),
                                        GetAdditionalDetailsText({}, true));
    EXPECT_TRUE(text.startsWith(QStringLiteral("The information shown below will be sent to Kelvanorix.\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("The following files will be sent:\r\n\r\n  File  1: /a/one.ini\r\r")));
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("Mail recipient    : diag@example.com\r\nAdditional details: None\r\n\r\nBODY")));
}

}  // namespace
}  // namespace kvw
