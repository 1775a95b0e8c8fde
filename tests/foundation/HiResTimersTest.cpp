/*
 * Checks interval timers, the calibrated clock and the waiting routines, mostly on simulated time
 * so that results are exact. A timer reads its counter through a replaceable reader, and
 * WaitWithAbort takes its clock, sleep and event pump as callbacks, so the tests move time by
 * hand. A few tests use the real clock, threads and Qt events, and they compare against lower
 * bounds, tolerances or counts.
 */
#include "foundation/DateTimeValue.h"
#include "foundation/HiResTimers.h"
#include "foundation/KV6DelayRoutines.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kvw {
namespace {

// A counter that moves only when the test says so.
struct FakeCounter {
    // A nonzero start makes the reset time visible: it is the 1000 that opens each expected row of
    // the interval table.
    std::int64_t value = 1000;
    // The reader captures this object's address, so the counter has to outlive the timer and stay
    // where it is; the tests declare it before the timer.
    CounterReader Reader() { return [this] { return value; }; }
};

TEST(HiResTimer, RecordsIntervalsFromStartAndStop)
{
    struct Step {
        char action;  // 'S' start, 'T' stop, 'A' add (stop, start)
        std::int64_t counter;
        std::int64_t addStop = 0;
        std::int64_t addStart = 0;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // The values are reset time, count, total, last, maximum and minimum interval, then load.
        // Adding 300, 1000 and 100 gives a count of 3, total 1400, last 100, maximum 1000 and
        // minimum 100.
        THiResTimerFigures expected;
    } const cases[] = {
        {"stop without start changes nothing", {{'T', 2000}}, {1000, 0, 0, 0, 0, 0, 0.0}},
        {"first interval sets minimum and maximum", {{'S', 2000}, {'T', 2500}}, {1000, 1, 500, 500, 500, 500, 0.0}},
        {"second start moves the mark", {{'S', 2000}, {'S', 2300}, {'T', 2500}}, {1000, 1, 200, 200, 200, 200, 0.0}},
        {"stop twice records once", {{'S', 2000}, {'T', 2500}, {'T', 2900}}, {1000, 1, 500, 500, 500, 500, 0.0}},
        {"minimum and maximum follow", {{'A', 3000, 1300, 1000}, {'A', 3000, 5000, 4000}, {'A', 3000, 5000, 4900}},
         {1000, 3, 1400, 100, 1000, 100, 0.0}},
        {"negative interval compares signed", {{'A', 3000, 100, 400}, {'A', 3000, 700, 200}},
         {1000, 2, 200, 500, 500, -300, 0.0}},
    };
    for (const auto& c : cases) {
        FakeCounter counter;
        THiResTimer timer(QStringLiteral("Test"), counter.Reader());
        for (const Step& step : c.steps) {
            // The counter moves before the action because Start and Stop take their mark from it;
            // AddInterval gets both marks as arguments.
            counter.value = step.counter;
            if (step.action == 'S')
                timer.Start();
            else if (step.action == 'T')
                timer.Stop();
            else
                timer.AddInterval(step.addStop, step.addStart);
        }
        const THiResTimerFigures f = timer.Figures();
        const THiResTimerFigures& e = c.expected;
        EXPECT_EQ(f.resetTime, e.resetTime) << c.what;
        EXPECT_EQ(f.count, e.count) << c.what;
        EXPECT_EQ(f.total, e.total) << c.what;
        EXPECT_EQ(f.lastInterval, e.lastInterval) << c.what;
        EXPECT_EQ(f.maximumInterval, e.maximumInterval) << c.what;
        EXPECT_EQ(f.minimumInterval, e.minimumInterval) << c.what;
    }
}

TEST(HiResTimer, LoadIsSmoothedOverOneSecondWindows)
{
    FakeCounter counter;
    // Zero has to be set before the timer is built, because construction takes the current counter
    // as the reset time and so opens the first window.
    counter.value = 0;
    THiResTimer timer(QStringLiteral("Load"), counter.Reader());
    const std::int64_t second = OneSecondTickCount();

    // Within the first second the window stays open.
    counter.value = second;
    // Exactly one second has passed here, and that is not yet enough to close the window.
    timer.AddInterval(10, 0);
    EXPECT_EQ(timer.Figures().load, 0.0);

    // The second interval, 2 s after the reset, closes the window: the first rate is taken as it is.
    counter.value = 2 * second;
    timer.AddInterval(10, 0);
    // The load is a rate per tick: both intervals so far, divided by the ticks since the reset.
    const double first = 2.0 / static_cast<double>(2 * second);
    EXPECT_DOUBLE_EQ(timer.Figures().load, first);

    // The next window (3 intervals in 2 s) moves the load one thirtieth towards its rate.
    timer.AddInterval(10, 0);
    timer.AddInterval(10, 0);
    counter.value = 4 * second;
    timer.AddInterval(10, 0);
    // The two intervals added at 2 s and the one at 4 s share this window. In intervals per second
    // the rate is 1.5 after a first load of 1, so the load becomes 1 + 0.5 / 30, about 1.017.
    const double rate = 3.0 / static_cast<double>(2 * second);
    EXPECT_DOUBLE_EQ(timer.Figures().load, first + (rate - first) / 30.0);

    timer.Reset();
    const THiResTimerFigures cleared = timer.Figures();
    EXPECT_EQ(cleared.resetTime, 4 * second);
    EXPECT_EQ(cleared.count, 0);
    EXPECT_EQ(cleared.load, 0.0);
    EXPECT_EQ(cleared.maximumInterval, 0);
}

TEST(HiResTimer, LastIntervalSecondsSubtractsTheOverhead)
{
    FakeCounter counter;
    THiResTimer timer(QStringLiteral("Overhead"), counter.Reader());
    const double overhead = HiResTimerOverhead();
    EXPECT_GE(overhead, 0.0);
    // With no interval recorded the result is zero minus the overhead; it is not raised to zero.
    EXPECT_DOUBLE_EQ(timer.LastIntervalSeconds(), -overhead);
    timer.AddInterval(PerformanceCounterFrequency() / 4, 0);
    EXPECT_DOUBLE_EQ(timer.LastIntervalSeconds(), 0.25 - overhead);
}

TEST(HiResTimer, FeedsSafelyFromSeveralThreads)
{
    THiResTimer timer(QStringLiteral("Threads"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&timer] {
            for (int i = 0; i < 2000; ++i)
                timer.AddInterval(3, 1);
        });
    // The threads hold a reference to the timer, so they are joined before it is read or
    // destroyed. Four threads of 2000 intervals, 2 ticks each, give 8000 and 16000; a lost update
    // would lower either figure.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(timer.Figures().count, 8000);
    EXPECT_EQ(timer.Figures().total, 16000);
}

TEST(HiResClock, IsCalibratedAgainstTheWallClock)
{
    const double wall = QDateTimeToDateTime(QDateTime::currentDateTime());
    // Both times are in days, so the tolerance of two seconds is divided by the seconds in a day.
    EXPECT_NEAR(HiResNow(), wall, 2.0 / kSecondsPerDay);
    EXPECT_DOUBLE_EQ(CounterTicksToSeconds(PerformanceCounterFrequency()), 1.0);
    EXPECT_DOUBLE_EQ(CounterTicksToDays(PerformanceCounterFrequency() * 86400), 1.0);
    EXPECT_GE(GetProcessorCount(), 1);
    const std::int64_t a = ReadPerformanceCounter();
    EXPECT_GE(ReadPerformanceCounter(), a);
}

// A simulated clock in milliseconds: sleeping moves it by the time slept, each pump round by `pumpCost`.
struct SimulatedWait {
    std::int64_t now = 0;
    std::int64_t pumpCost = 0;
    int sleeps = 0;
    int pumps = 0;
    TWaitServices Services()
    {
        // The wait reads its clock in nanoseconds, while this simulation counts milliseconds.
        return {[this] { return now * 1000000; },
                [this](std::uint32_t ms) {
                    ++sleeps;
                    now += ms;
                },
                [this] {
                    ++pumps;
                    now += pumpCost;
                }};
    }
};

// A wait of 50 ms or more sleeps 1 ms and pumps once per round. With a pump costing 9 ms a round
// takes 10 ms, so 70000 ms needs 7000 rounds; cut to 16 bits the wait would be only 4464 ms. Below
// 50 ms only the pump moves the time: 49 ms at 7 ms each is 7 rounds.
TEST(WaitWithAbort, WaitsItsFullTimeOnAMonotonicClock)
{
    struct Case {
        const char* what;
        std::uint32_t milliseconds;
        std::int64_t start;
        std::int64_t pumpCost;
        int sleeps;
        int pumps;
    } const cases[] = {
        {"0 ms runs one round of the pump", 0, 0, 0, 0, 1},
        {"below 50 ms never sleeps", 49, 0, 7, 0, 7},
        {"50 ms sleeps 1 ms per round", 50, 0, 0, 50, 50},
        {"across the 32-bit millisecond wrap", 100, 0xFFFFFFFFLL - 10, 0, 100, 100},
        {"above 65535 ms is not cut", 70000, 5, 9, 7000, 7000},
    };
    for (const auto& c : cases) {
        SimulatedWait sim;
        sim.now = c.start;
        sim.pumpCost = c.pumpCost;
        // Starting from true shows that the call itself writes false.
        bool cutShort = true;
        WaitWithAbort(c.milliseconds, cutShort, sim.Services());
        EXPECT_FALSE(cutShort) << c.what;
        EXPECT_EQ(sim.sleeps, c.sleeps) << c.what;
        EXPECT_EQ(sim.pumps, c.pumps) << c.what;
        EXPECT_GE(sim.now - c.start, static_cast<std::int64_t>(c.milliseconds)) << c.what;
    }
}

TEST(WaitWithAbort, PumpsEventsWhileItWaitsForReal)
{
    bool delivered = false;
    // A zero timer fires only when events are processed, so delivery proves that the wait pumped
    // them.
    QTimer::singleShot(0, [&delivered] { delivered = true; });
    // This timer is shared and may already hold counts from elsewhere, so only the increase is
    // checked.
    const std::int64_t pumpsBefore = ProcessMessagesTimer().Figures().count;
    QElapsedTimer elapsed;
    elapsed.start();
    DelayWithAbort(60);
    EXPECT_GE(elapsed.elapsed(), 60);
    EXPECT_TRUE(delivered);
    EXPECT_GT(ProcessMessagesTimer().Figures().count, pumpsBefore);

    const std::int64_t sleepsBefore = SleepTimer().Figures().count;
    TimedSleep(2);
    EXPECT_EQ(SleepTimer().Figures().count, sleepsBefore + 1);
    // The bound is half the requested time, and the figure already has the timer overhead taken
    // off.
    EXPECT_GE(SleepTimer().LastIntervalSeconds(), 0.001);
}

}  // namespace
}  // namespace kvw
