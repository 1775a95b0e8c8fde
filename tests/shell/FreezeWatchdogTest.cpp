/*
 * Exercises the freeze watchdog first with a hand-driven clock, then through the program-wide
 * hooks, and last with its own watcher thread. A beat restarts the measured silence, and a check
 * reports once when that silence exceeds the time-out. The XML reader's alive signal is tested
 * both by counting it and by its effect on the installed watchdog, using a long data file built
 * from a fixture. Tests that install a hook or the program's watchdog remove it again, because
 * that state outlives a single test.
 */
#include "shell/FreezeWatchdog.h"

#include "datafiles/KV6KVXFileDeclarations.h"
#include "datafiles/KV6LoadDataFileByExtension.h"
#include "foundation/ProgramFolders.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "support/Deadline.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace kvw {
namespace {

TEST(FreezeWatchdog, ReportsOnceWhenTheHeartbeatIsOlderThanTheTimeOut)
{
    // The watchdog reads this variable as its clock, so time passes only where the test adds to
    // it.
    int64_t now = 1000;
    std::vector<int64_t> reports;
    TFreezeWatchdog watchdog([&](int64_t silent) { reports.push_back(silent); }, [&] { return now; });
    watchdog.SetTimeoutMs(60000);
    // A silence exactly as long as the time-out is not yet a freeze: at 61000 it is 60000 and
    // nothing is reported, one millisecond later it is 60001 and the report comes.
    now += 60000;
    watchdog.CheckOnce();
    EXPECT_TRUE(reports.empty());
    now += 1;
    watchdog.CheckOnce();
    now += 5000;
    watchdog.CheckOnce();  // the same freeze
    ASSERT_EQ(reports, std::vector<int64_t>{60001});
    // The beat ends the reported freeze and arms the watchdog again, so the next 60001 ms bring a
    // second report.
    watchdog.Beat();
    now += 60001;
    watchdog.CheckOnce();
    EXPECT_EQ(reports.size(), 2u);
}

TEST(FreezeWatchdog, PausesNestInPairsAndDoNotCount)
{
    int64_t now = 0;
    int reports = 0;
    TFreezeWatchdog watchdog([&](int64_t) { ++reports; }, [&] { return now; });
    watchdog.SetTimeoutMs(5000);
    watchdog.Pause();
    watchdog.Pause();
    now = 10000;
    watchdog.CheckOnce();
    // One of two pauses is still open, so 10000 ms of silence against a time-out of 5000 stays
    // unreported.
    watchdog.Resume();
    watchdog.CheckOnce();
    EXPECT_EQ(reports, 0);
    // The last resume starts the silence afresh at 10000. At 14000 it is 4000 and passes; at 15001
    // it is 5001 and is reported.
    watchdog.Resume();
    now = 14000;
    watchdog.CheckOnce();
    EXPECT_EQ(reports, 0);
    now = 15001;
    watchdog.CheckOnce();
    EXPECT_EQ(reports, 1);
}

TEST(FreezeWatchdog, ProgramHooksReachTheRunningWatchdog)
{
    EXPECT_FALSE(FreezeDetectionEnabled());
    InstallFreezeDetection();
    EXPECT_TRUE(FreezeDetectionEnabled());
    // A time-out of zero switches detection off while the watchdog stays installed; a later
    // non-zero value needs no new installation.
    SetFreezeDetectionTimeout(0);
    EXPECT_FALSE(FreezeDetectionEnabled());
    SetFreezeDetectionTimeout(kDefaultFreezeTimeoutSeconds);
    PauseFreezeDetection();
    ResumeFreezeDetection();
    UninstallFreezeDetection();
    EXPECT_FALSE(FreezeDetectionEnabled());
}

// A long data file is read on the GUI thread: its XML reader says the program is alive at samples
// 0, 300, 600, ... so that the watchdog is fed meanwhile.
QString LongXMLDataFile(const QTemporaryDir& folder, int samples);

TEST(FreezeWatchdog, ALongXMLDataFileSaysItIsAliveEveryThreeHundredSamples)
{
    // With 901 samples the last has index 900, so signals come at 0, 300, 600 and 900, which makes
    // four; 900 samples would give only three.
    constexpr int kSamples = 901;
    QTemporaryDir folder;
    const QString path = LongXMLDataFile(folder, kSamples);
    ASSERT_FALSE(path.isEmpty());

    int beats = 0;
    SetKVXReaderAliveSignal([&beats] { ++beats; });
    TKV6LoggerDataSet loaded;
    QString resultText;
    TKV6InterfaceResult result = 99;
    LoadLocalDataFile(path, resultText, result, loaded);
    // The signal refers to the local counter and must be cleared before that goes out of scope.
    SetKVXReaderAliveSignal({});
    ASSERT_EQ(loaded.Channel(1).Samples.size(), std::size_t(kSamples)) << resultText.toStdString();
    EXPECT_EQ(beats, 4);
}

QString LongXMLDataFile(const QTemporaryDir& folder, int samples)
{
    QFile fixture(test::FixturePath(QStringLiteral("kvx/full-xml.kvx")));
    if (!fixture.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(fixture.readAll());
    const qsizetype first = text.indexOf(QStringLiteral("<v>"));
    const qsizetype end = text.indexOf(QStringLiteral("</LoggedSamples>"), first);
    // indexOf gives -1 for a missing tag, so a fixture without samples ends in an empty path,
    // which the callers assert against.
    if (first <= 0 || end <= first)
        return {};
    QString values;
    for (int i = 0; i < samples; ++i)
        values += QStringLiteral("<v>%1</v>").arg(i % 40);
    // Everything from the first sample up to the closing tag is replaced, so the sample count is
    // exactly the one asked for.
    text.replace(first, end - first, values);
    const QString path = folder.filePath(QStringLiteral("long.kvx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return {};
    return path;
}

// The program's own watchdog, as installed, hears the reader: a read on a GUI thread that runs no
// events meanwhile still leaves the watchdog freshly fed.
TEST(FreezeWatchdog, TheInstalledWatchdogIsFedByTheRunningXMLReader)
{
    QTemporaryDir folder;
    const QString path = LongXMLDataFile(folder, 901);
    ASSERT_FALSE(path.isEmpty());
    InstallFreezeDetection();
    constexpr int kSilenceMs = 500;
    QElapsedTimer busy;  // no event runs: the heartbeat timer cannot beat
    busy.start();
    // Spinning without an event loop builds up at least 500 ms of silence before the read starts.
    while (busy.elapsed() < kSilenceMs) {
    }
    EXPECT_GE(FreezeDetectionSilentMs(), kSilenceMs);
    QElapsedTimer reading;
    reading.start();
    TKV6LoggerDataSet loaded;
    QString resultText;
    TKV6InterfaceResult result = 99;
    LoadLocalDataFile(path, resultText, result, loaded);
    // The silence is taken before the elapsed time, so a beat during the read can never make it
    // the larger of the two. Without such a beat, a read of 80 ms would leave a silence of at
    // least 580.
    const std::int64_t silent = FreezeDetectionSilentMs();
    const std::int64_t took = reading.elapsed();
    UninstallFreezeDetection();
    ASSERT_EQ(loaded.Channel(1).Samples.size(), 901u) << resultText.toStdString();
    EXPECT_LE(silent, took) << "a beat during the read";
}

TEST(FreezeWatchdog, WatcherThreadSeesABlockedEventLoop)
{
    // Atomic, because the watcher thread raises it while this thread polls it. It is declared
    // before the watchdog and so outlives it.
    std::atomic<int> reports{0};
    TFreezeWatchdog watchdog([&](int64_t) { ++reports; });
    watchdog.SetTimeoutMs(200);
    watchdog.Start();
    // No heartbeat meanwhile: the event loop does not run.
    test::HoldsWithin([&reports] { return reports.load() > 0; }, std::chrono::seconds(10),
                      [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // a second look reports nothing new
    // Stopping first keeps the count from changing while it is compared.
    watchdog.Stop();
    EXPECT_EQ(reports.load(), 1);
}

}  // namespace
}  // namespace kvw
