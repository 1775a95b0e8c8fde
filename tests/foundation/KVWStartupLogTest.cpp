/*
 * Checks the startup log: its file name, the layout of its lines, and what happens when the file
 * or its folder is not usable. The fixture injects the folder, the clock and the failure handler,
 * so names and time stamps are predictable and failures are collected as context names. A log has
 * to be created before lines are accepted; after that each line goes to the file and, if one is
 * set, to a display. All of this is process-wide state, which the fixture resets before and after
 * each test.
 */
#include "foundation/KVWStartupLog.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Keeps what the display is handed, which is the level and text without the time stamp.
struct Recorder : IStartupLogDisplay {
    QStringList lines;
    void AddTimedLine(const QString& text) override { lines << text; }
};

class StartupLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.filePath(QStringLiteral("Startup Logs"));
        // The lambda reads the member when it is called, so a test may change the folder as long
        // as it does so before creating the log.
        SetStartupLogFolderSource([this] { return folder; });
        SetStartupLogClock([] { return QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9, 12)); });
        SetStartupLogFailureHandler([this](const QString& context, const QString&) { failures << context; });
        ResetStartupLog();
    }
    void TearDown() override
    {
        // The display is a local of the test body and is gone by now, and the other hooks capture
        // the fixture; none of them may stay installed.
        SetStartupLogDisplay(nullptr);
        SetStartupLogFolderSource({});
        SetStartupLogClock({});
        SetStartupLogFailureHandler({});
        ResetStartupLog();
    }
    QTemporaryDir dir;
    QString folder;
    QStringList failures;
};

TEST_F(StartupLog, FileNameAndLineLayoutPerLevel)
{
    // A line logged before the log exists is lost, reported once, and does not create a file.
    LogStartupInfo(QStringLiteral("too early"));
    EXPECT_EQ(failures, QStringList{QStringLiteral("LogStartup")});
    EXPECT_TRUE(GetStartupLogFileName().isEmpty());

    CreateStartupLog();
    const QString name = folder + QStringLiteral("/KVW Startup Log 2026-03-05 07-08-09.log");
    ASSERT_EQ(GetStartupLogFileName(), name);
    Recorder display;
    // Set only after creation, so the display misses the "created" line and holds five lines to
    // the file's six.
    SetStartupLogDisplay(&display);
    LogStartupMessage(QStringLiteral("message"));
    LogStartupInfo(QStringLiteral("info"));
    LogStartupAlert(QStringLiteral("alert"));
    LogStartupWarning(QStringLiteral("warning"));
    LogStartupError(QStringLiteral("error \u00e9"));
    // After the stamp and two spaces comes the level, padded to five characters, and one more
    // space. INFO and ALERT texts therefore line up, while WARNING is longer and pushes its text
    // to the right. Lines end in CR LF and the text is UTF-8.
    EXPECT_EQ(test::ReadFileBytes(name),
              "2026-03-05 07:08:09.012        Startup log file " + name.toUtf8() + " created\r\n"
              "2026-03-05 07:08:09.012        message\r\n"
              "2026-03-05 07:08:09.012  INFO  info\r\n"
              "2026-03-05 07:08:09.012  ALERT alert\r\n"
              "2026-03-05 07:08:09.012  WARNING warning\r\n"
              "2026-03-05 07:08:09.012  ERROR error \xc3\xa9\r\n");
    EXPECT_EQ(display.lines, (QStringList{QStringLiteral("      message"), QStringLiteral("INFO  info"),
                                          QStringLiteral("ALERT alert"), QStringLiteral("WARNING warning"),
                                          QStringLiteral("ERROR error \u00e9")}));
    EXPECT_EQ(failures.size(), 1);
}

TEST_F(StartupLog, TwoStartsInOneSecondKeepBothLogs)
{
    CreateStartupLog();
    LogStartupInfo(QStringLiteral("first run"));
    const QString first = GetStartupLogFileName();
    // Forgets the first log as a new program start would. The clock stands still, so the second
    // log wants the same name and gets the suffix _2.
    ResetStartupLog();
    CreateStartupLog();
    LogStartupInfo(QStringLiteral("second run"));
    const QString second = GetStartupLogFileName();

    EXPECT_EQ(second, folder + QStringLiteral("/KVW Startup Log 2026-03-05 07-08-09_2.log"));
    EXPECT_TRUE(test::ReadFileBytes(first).endsWith("INFO  first run\r\n"));
    EXPECT_FALSE(test::ReadFileBytes(first).contains("second run"));
    EXPECT_TRUE(test::ReadFileBytes(second).endsWith("INFO  second run\r\n"));

    QFile::remove(second);  // deleted while running: a new file is started for the line
    LogStartupError(QStringLiteral("after removal"));
    EXPECT_TRUE(test::ReadFileBytes(GetStartupLogFileName()).endsWith("ERROR after removal\r\n"));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(StartupLog, LinesFollowTheLogsNameWhenTheFileIsReplaced)
{
    CreateStartupLog();
    const QString name = GetStartupLogFileName();
    const QString moved = name + QStringLiteral(".old");
    // A file handle kept open would follow the renamed file on Linux. The next line must land
    // under the original name instead, appended after what the replacement already holds.
    ASSERT_TRUE(QFile::rename(name, moved));
    QFile replacement(name);
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    replacement.write("kept\r\n");
    replacement.close();

    LogStartupInfo(QStringLiteral("next"));
    EXPECT_EQ(GetStartupLogFileName(), name);
    EXPECT_EQ(test::ReadFileBytes(name), "kept\r\n2026-03-05 07:08:09.012  INFO  next\r\n");
    EXPECT_FALSE(test::ReadFileBytes(moved).contains("next"));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(StartupLog, UnwritableFolderLosesLinesAndReportsIt)
{
    // An ordinary file stands where a parent folder is needed, so creating the folder fails
    // whatever rights the user running the test has.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    folder = dir.filePath(QStringLiteral("blocker/Startup Logs"));
    CreateStartupLog();
    EXPECT_TRUE(GetStartupLogFileName().isEmpty());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("CreateStartupLog (")));
}

}  // namespace
}  // namespace kvw
