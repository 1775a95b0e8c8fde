#pragma once

// Waiting for something that happens on another thread or in the kernel (bytes crossing a
// pseudo-terminal, a simulator's answer): the condition is asked again until it holds or the
// time is up, so a loaded machine only makes the wait longer, never the test wrong.

#include <chrono>
#include <functional>
#include <thread>

namespace kvw::test {

inline constexpr std::chrono::milliseconds kEventDeadline{5000};

// True as soon as `holds` does; false when it still does not after `limit`.
inline bool HoldsWithin(const std::function<bool()>& holds, std::chrono::milliseconds limit = kEventDeadline)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (holds())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

}  // namespace kvw::test
