#pragma once

// Waiting for something that happens on another thread, in another process or in the kernel
// (bytes crossing a pseudo-terminal, a simulator's answer, a child's exit, a signal): the condition
// is asked again until it holds or the time is up, so a loaded machine only makes the wait longer,
// never the test wrong. Every wait of the tests goes through HoldsWithin, or HoldsWhileProgressing
// where what is waited for does work of its own (a run of the program) that a loaded machine may
// stretch without bound.

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace kvw::test {

inline constexpr std::chrono::milliseconds kEventDeadline{5000};

// Between two questions of a wait on the test's own thread: its events (signals, queued calls,
// timers, sockets) are handled, so that what they bring can come true.
inline void HandleEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// True as soon as `holds` does; false when it still does not after `limit`. `meanwhile` runs
// between two questions: a short sleep by default, HandleEvents where the condition comes through
// this thread's events, or a wait of its own (a process's output) that returns early.
inline bool HoldsWithin(const std::function<bool()>& holds, std::chrono::milliseconds limit = kEventDeadline,
                        const std::function<void()>& meanwhile = {})
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (holds())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (meanwhile)
            meanwhile();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// A run that shows nothing of what it does (no output, no file written, no byte on its line) for this
// long has hung; one that keeps showing something goes on however slow a busy machine makes it.
inline constexpr std::chrono::milliseconds kQuietLimit{120000};

// True as soon as `holds` does; false once `progress` (a mark of what the awaited work has done so
// far: bytes written, exchanges taken) stayed the same for `quiet`. `meanwhile` as for HoldsWithin.
inline bool HoldsWhileProgressing(const std::function<bool()>& holds, const std::function<std::int64_t()>& progress,
                                  std::chrono::milliseconds quiet = kQuietLimit,
                                  const std::function<void()>& meanwhile = {})
{
    for (std::int64_t seen = progress();;) {
        if (HoldsWithin([&] { return holds() || progress() != seen; }, quiet, meanwhile) && holds())
            return true;
        const std::int64_t now = progress();
        if (now == seen)
            return false;
        seen = now;
    }
}

}  // namespace kvw::test
