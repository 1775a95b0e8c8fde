#pragma once

// Waiting for something that happens on another thread, in another process or in the kernel
// (bytes crossing a pseudo-terminal, a simulator's answer, a child's exit, a signal): the condition
// is asked again until it holds or the time is up, so a loaded machine only makes the wait longer,
// never the test wrong. Every wait of the tests goes through HoldsWithin.

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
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

}  // namespace kvw::test
