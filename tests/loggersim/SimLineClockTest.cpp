#include "loggersim/SimLineClock.h"
#include "loggersim/SimLogger.h"

#include "platform/ComPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace kvw::sim {
namespace {

constexpr int kBaudIndex19200 = 8;
constexpr std::uint8_t kJovWakeup = 0x00;

// A Jov3a on a line on a virtual clock, and a port of the test's own on it.
class SimLineClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSimLoggerSetup jov;
        jov.model = TSimModel::Jov3a;
        line = std::make_unique<TSimLine>(std::vector{jov}, clock);
        ASSERT_TRUE(line->Start()) << line->Pump().LastError().toStdString();
        ASSERT_TRUE(port.OpenDevice(line->DevicePath())) << port.LastError().toStdString();
        ASSERT_TRUE(port.SetBaudIndex(kBaudIndex19200));
    }

    // Sends a wake-up and waits for its answer until `timeoutUs` has passed on the clock.
    bool WakeAndWait(std::int64_t timeoutUs)
    {
        EXPECT_TRUE(port.WriteByte(kJovWakeup));
        return clock->WaitReadableUntilUs(port, clock->NowUs() + timeoutUs, false);
    }

    std::shared_ptr<TSimLineClock> clock = std::make_shared<TSimLineClock>();
    std::unique_ptr<TSimLine> line;
    ComPort port;
};

// The clock stands still while a byte is on its way, however long the machine takes to carry it: a
// wait of a microsecond still gets every answer, and no time passes meanwhile.
TEST_F(SimLineClockTest, AnAnswerOnItsWayIsNeverTakenForATimeOut)
{
    for (int round = 0; round < 300; ++round) {
        const std::int64_t before = clock->NowUs();
        ASSERT_TRUE(WakeAndWait(1)) << "round " << round;
        EXPECT_EQ(clock->NowUs(), before) << "round " << round;
        std::uint8_t answer = 0;
        ASSERT_TRUE(port.ReadByte(answer));
    }
}

// A lost answer costs its time-out on the clock to the microsecond, and a held one comes at the
// moment it is due, after the time-out it outlasted.
TEST_F(SimLineClockTest, TimeMovesToWhatTheLineWaitsFor)
{
    TSimExchangeFaults lost;
    lost.lostAnswer = 1;
    line->ArmExchangeFaults(lost);
    std::int64_t before = clock->NowUs();
    EXPECT_FALSE(WakeAndWait(1'000'000));
    EXPECT_EQ(clock->NowUs() - before, 1'000'000);

    TSimExchangeFaults held;
    held.lateAnswer = 1;
    held.lateMs = 1500;
    line->ArmExchangeFaults(held);
    before = clock->NowUs();
    EXPECT_FALSE(WakeAndWait(1'000'000));
    EXPECT_EQ(clock->NowUs() - before, 1'000'000);
    EXPECT_TRUE(clock->WaitReadableUntilUs(port, before + 2'000'000, false));
    EXPECT_EQ(clock->NowUs() - before, 1'500'000);

    before = clock->NowUs();
    clock->SleepUntilUs(before + 250'000);
    EXPECT_EQ(clock->NowUs() - before, 250'000);
}

// The logger times the program's bytes by the line's clock: a pause on the clock is the pause it
// sees, and wall time the machine spends between two bytes, which the clock does not count, is none.
TEST_F(SimLineClockTest, TheLoggerTimesTheProgramsBytesByTheClock)
{
    std::vector<std::int64_t> heard;
    line->WithJov(0, [&heard](TJovSimFirmware& f) {
        f.SetTimeHook([&heard](TJovSimFirmware&, std::int64_t nowMs) { heard.push_back(nowMs); });
    });
    std::uint8_t answer = 0;
    const auto wake = [&] {
        ASSERT_TRUE(WakeAndWait(1));
        ASSERT_TRUE(port.ReadByte(answer));
    };
    wake();
    clock->SleepUntilUs(clock->NowUs() + 100'000);
    wake();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    wake();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1] - heard[0], 100);
    EXPECT_EQ(heard[2] - heard[1], 0);
}

}  // namespace
}  // namespace kvw::sim
