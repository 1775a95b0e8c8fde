#include "shell/FreezeWatchdog.h"

#include "foundation/ProgramFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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
