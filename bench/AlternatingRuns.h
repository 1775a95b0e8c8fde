#pragma once

// Times a piece of work and its reference in alternating runs inside one benchmark, so that both
// meet the same machine load, and reports medians: the ratio of the work to the reference, both
// times, and the parts the work splits into, each as a counter in milliseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace kvw::bench {

class TAlternatingRuns {
public:
    // Runs `work` once and keeps its time under `name`; returns the seconds.
    template <class Work>
    double Time(const std::string& name, Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m_Times[name].push_back(seconds);
        return seconds;
    }

    // Adds a time measured by other means (a split the work reports itself).
    void Add(const std::string& name, double seconds) { m_Times[name].push_back(seconds); }

    double Median(const std::string& name) const
    {
        const auto found = m_Times.find(name);
        if (found == m_Times.end() || found->second.empty())
            return 0;
        std::vector<double> times = found->second;
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    }

    // Counters: "<work>_to_<reference>" (the ratio of medians), and every name's median in ms.
    void Report(benchmark::State& state, const std::string& work, const std::string& reference) const
    {
        const double referenceTime = Median(reference);
        state.counters[work + "_to_" + reference] = referenceTime > 0 ? Median(work) / referenceTime : 0;
        for (const auto& [name, times] : m_Times)
            state.counters[name + "_ms"] = Median(name) * 1000;
    }

private:
    std::map<std::string, std::vector<double>> m_Times;
};

}  // namespace kvw::bench
