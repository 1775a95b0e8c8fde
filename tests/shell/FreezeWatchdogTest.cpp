#include "shell/FreezeWatchdog.h"

#include "datafiles/KV6KVXFileDeclarations.h"
#include "datafiles/KV6LoadDataFileByExtension.h"
#include "foundation/ProgramFolders.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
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
    int64_t now = 1000;
    std::vector<int64_t> reports;
    TFreezeWatchdog watchdog([&](int64_t silent) { reports.push_back(silent); }, [&] { return now; });
    watchdog.SetTimeoutMs(60000);
    now += 60000;
    watchdog.CheckOnce();
    EXPECT_TRUE(reports.empty());
    now += 1;
    watchdog.CheckOnce();
    now += 5000;
    watchdog.CheckOnce();  // the same freeze
    ASSERT_EQ(reports, std::vector<int64_t>{60001});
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
    watchdog.Resume();
    watchdog.CheckOnce();
    EXPECT_EQ(reports, 0);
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
TEST(FreezeWatchdog, ALongXMLDataFileSaysItIsAliveEveryThreeHundredSamples)
{
    QFile fixture(test::FixturePath(QStringLiteral("kvx/full-xml.kvx")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(fixture.readAll());
    const qsizetype first = text.indexOf(QStringLiteral("<v>"));
    const qsizetype end = text.indexOf(QStringLiteral("</LoggedSamples>"), first);
    ASSERT_TRUE(first > 0 && end > first);
    constexpr int kSamples = 901;
    QString samples;
    for (int i = 0; i < kSamples; ++i)
        samples += QStringLiteral("<v>%1</v>").arg(i % 40);
    text.replace(first, end - first, samples);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.kvx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();

    int beats = 0;
    SetKVXReaderAliveSignal([&beats] { ++beats; });
    TKV6LoggerDataSet loaded;
    QString resultText;
    TKV6InterfaceResult result = 99;
    LoadLocalDataFile(path, resultText, result, loaded);
    SetKVXReaderAliveSignal({});
    ASSERT_EQ(loaded.Channel(1).Samples.size(), std::size_t(kSamples)) << resultText.toStdString();
    EXPECT_EQ(beats, 4);
}

TEST(FreezeWatchdog, WatcherThreadSeesABlockedEventLoop)
{
    std::atomic<int> reports{0};
    TFreezeWatchdog watchdog([&](int64_t) { ++reports; });
    watchdog.SetTimeoutMs(200);
    watchdog.Start();
    QElapsedTimer waited;  // no heartbeat meanwhile: the event loop does not run
    waited.start();
    while (reports.load() == 0 && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // a second look reports nothing new
    watchdog.Stop();
    EXPECT_EQ(reports.load(), 1);
}

}  // namespace
}  // namespace kvw
