// The built program over an event log folder holding a file that inflates past the bound and a
// damaged compressed file as the newest: a script's run says so in its start-up log and keeps its
// own events in a plain file of their own, which the next start reads and writes on.

#include "foundation/EventLogFile.h"
#include "shell/ProgramRunFixture.h"
#include "support/PlantedFiles.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>

namespace kvw {
namespace {

using test::TextOfFiles;

class EventLogBoundProcessTest : public test::ProgramRunFixture {
protected:
    QString EventLogFolder() const { return Home() + QStringLiteral("/Kelvanorix/KVW/Event Log/"); }
    QString StartupLog() const { return TextOfFiles(Home(), QStringLiteral("KVW Startup Log*.log")); }
    // The log's files other than the planted ones.
    QStringList OwnFiles(const QStringList& planted) const
    {
        QStringList own;
        for (const QString& name : QDir(EventLogFolder()).entryList({QStringLiteral("KVW Event Log *.log")}, QDir::Files))
            if (!planted.contains(EventLogFolder() + name))
                own << EventLogFolder() + name;
        return own;
    }
};

TEST_F(EventLogBoundProcessTest, AScriptRunOverAHostileEventLogKeepsItsEventsInANewPlainFile)
{
    ASSERT_TRUE(QDir().mkpath(EventLogFolder()));
    // A few kilobytes on disk that would inflate past the bound (and, grown, to gigabytes).
    const QString bomb = EventLogFolder() + QStringLiteral("KVW Event Log 200101000000.log");
    test::WriteFileBytes(bomb, test::InflatingPast(kMaxEventLogTextBytes, "43831.000000000 x\r\n"));
    ASSERT_LT(QFileInfo(bomb).size(), 1 << 20);
    // The newest: a zlib stream with plain lines after it, as an earlier run left it.
    const QString damaged = EventLogFolder() + QStringLiteral("KVW Event Log 200102000000.log");
    const QByteArray damagedBytes =
        CompressEventLogText({QStringLiteral("43832.000000000 kept 1"), QStringLiteral("43832.000000000 kept 2")}) +
        "43832.100000000 appended\r\n";
    test::WriteFileBytes(damaged, damagedBytes);
    const QString trip = Path(QStringLiteral("in.kvx"));
    ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), trip));

    Start({QStringLiteral("-Settings"), Path(QStringLiteral("run.ini")), QStringLiteral("/OPEN"), trip,
           QStringLiteral("/EXPORT"), Path(QStringLiteral("x.txt")), QStringLiteral("/EXIT")});
    ASSERT_EQ(Status(), 0) << Errors().toStdString();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("x.txt"))));
    const QString startup = StartupLog();
    EXPECT_TRUE(startup.contains(QStringLiteral("ALERT Event log file skipped: %1 (its text passes %2 bytes)")
                                     .arg(bomb)
                                     .arg(kMaxEventLogTextBytes)))
        << startup.toStdString();
    EXPECT_TRUE(startup.contains(QStringLiteral("ALERT Event log file damaged: %1 (").arg(damaged)) &&
                startup.contains(QStringLiteral("; 2 lines read)")))
        << startup.toStdString();
    EXPECT_EQ(test::ReadFileBytes(damaged), damagedBytes) << "nothing is written after a zlib stream";

    const QStringList own = OwnFiles({bomb, damaged});
    ASSERT_EQ(own.size(), 1) << own.join(QLatin1Char('|')).toStdString();
    const QByteArray text = test::ReadFileBytes(own[0]);
    EXPECT_FALSE(text.startsWith("\x78\x5E"));
    EXPECT_EQ(text.count("Kelvanorix started;"), 1) << text.toStdString();
    EXPECT_EQ(text.count("Kelvanorix shut down"), 1) << text.toStdString();

    // The next start reads that file whole and writes on in it.
    Start({QStringLiteral("-Settings"), Path(QStringLiteral("run.ini")), QStringLiteral("/EXIT")});
    ASSERT_EQ(Status(), 0) << Errors().toStdString();
    EXPECT_EQ(OwnFiles({bomb, damaged}), own);
    const QByteArray again = test::ReadFileBytes(own[0]);
    EXPECT_TRUE(again.startsWith(text));
    EXPECT_EQ(again.count("Kelvanorix started;"), 2) << again.toStdString();
}

// A newest event log file and a settings file their owner made read-only: the run writes neither
// and leaves their modes as they were (root could write them all the same), says in its start-up
// log why its events go to a new file, and the next start reads that file and writes on in it.
TEST_F(EventLogBoundProcessTest, AReadOnlyNewestFileIsLeftAsItIsAndTheRunsEventsGoToANewFile)
{
    ASSERT_TRUE(QDir().mkpath(EventLogFolder()));
    const QString readOnly = EventLogFolder() + QStringLiteral("KVW Event Log 200101000000.log");
    const QByteArray readOnlyBytes = "43831.000000000 IKept as it was\r\n";
    test::WriteFileBytes(readOnly, readOnlyBytes);
    const QString settings = Home() + QStringLiteral("/Kelvanorix/KVW/KVW.ini");
    const QByteArray settingsBytes = "[Preferences]\r\nTop=3\r\n";
    test::WriteFileBytes(settings, settingsBytes);
    for (const QString& name : {readOnly, settings})
        ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0444), 0);

    Start({QStringLiteral("/EXIT")});
    ASSERT_EQ(Status(), 0) << Errors().toStdString();
    const QStringList own = OwnFiles({readOnly});
    ASSERT_EQ(own.size(), 1) << own.join(QLatin1Char('|')).toStdString();
    const QString startup = StartupLog();
    EXPECT_TRUE(startup.contains(
        QStringLiteral("ALERT Event log file not written: %1 (it is read-only); this run's events go to %2")
            .arg(readOnly, own[0])))
        << startup.toStdString();
    const QByteArray text = test::ReadFileBytes(own[0]);
    EXPECT_EQ(text.count("Kelvanorix started;"), 1) << text.toStdString();
    EXPECT_EQ(text.count("Kelvanorix shut down"), 1) << text.toStdString();
    EXPECT_EQ(text.count("Settings file is read-only"), 1) << text.toStdString();

    Start({QStringLiteral("/EXIT")});
    ASSERT_EQ(Status(), 0) << Errors().toStdString();
    EXPECT_EQ(OwnFiles({readOnly}), own);
    const QByteArray again = test::ReadFileBytes(own[0]);
    EXPECT_TRUE(again.startsWith(text));
    EXPECT_EQ(again.count("Kelvanorix started;"), 2) << again.toStdString();
    EXPECT_EQ(StartupLog().count(QStringLiteral("Event log file not written")), 1) << "the new file is written on";
    for (const auto& [name, bytes] : {std::pair{readOnly, readOnlyBytes}, std::pair{settings, settingsBytes}}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(test::ReadFileBytes(name), bytes);
        EXPECT_EQ(test::FilePermissionBits(name), 0444u);
    }
}

}  // namespace
}  // namespace kvw
