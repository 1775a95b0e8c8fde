#pragma once

// Where a paced simulated line stood idle, from the simulator's time-stamped wire log: the
// program's turn-around before its bytes (the flush silence, its own work, wake-ups and the
// pseudo-terminal's hand-over both ways), the logger's answer delay by its schedule, and how late
// the simulator's thread wrote the last byte of each answer. The longest gaps are printed with
// the bytes that ended them, so that a wait can be traced to the command it held up.

#include "loggersim/SimPtyPump.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace kvw::bench {

struct TLineIdle {
    double computer = 0;
    double logger = 0;
    double lateAnswers = 0;
    int commands = 0;  // the program's turns on the line, each after its flush silence
};

inline TLineIdle LineIdle(const std::vector<sim::TWireByte>& log, std::size_t from, std::size_t to,
                          std::int64_t startUs, std::int64_t byteUs, const char* phase, std::size_t shownGaps = 8)
{
    TLineIdle idle;
    struct TGap {
        double seconds;
        std::size_t index;
    };
    std::vector<TGap> gaps;
    for (std::size_t i = from; i < to && i < log.size(); ++i) {
        const sim::TWireByte& b = log[i];
        const bool answerGoesOn = i > 0 && !b.fromComputer && !log[i - 1].fromComputer;
        const std::int64_t previous = i == 0 ? startUs : log[i - 1].atUs;
        const double gap = answerGoesOn ? 0 : double(std::max<std::int64_t>(0, b.dueUs - byteUs - previous)) * 1e-6;
        (b.fromComputer ? idle.computer : idle.logger) += gap;
        if (b.fromComputer && (i == 0 || !log[i - 1].fromComputer))
            ++idle.commands;
        if (!b.fromComputer && (i + 1 >= log.size() || log[i + 1].fromComputer))
            idle.lateAnswers += double(std::max<std::int64_t>(0, b.atUs - b.dueUs)) * 1e-6;
        gaps.push_back({gap, i});
    }
    const std::size_t shown = std::min(gaps.size(), shownGaps);
    std::partial_sort(gaps.begin(), gaps.begin() + std::ptrdiff_t(shown), gaps.end(),
                      [](const TGap& a, const TGap& b) { return a.seconds > b.seconds; });
    for (std::size_t k = 0; k < shown; ++k) {
        const sim::TWireByte& b = log[gaps[k].index];
        std::fprintf(stderr, "%s gap %7.2f ms before byte %zu (%s %02Xh) at +%.1f ms\n", phase, gaps[k].seconds * 1000,
                     gaps[k].index, b.fromComputer ? "computer" : "logger", b.value, double(b.atUs - startUs) / 1000);
    }
    return idle;
}

}  // namespace kvw::bench
