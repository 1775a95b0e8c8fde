#pragma once

// Times a piece of work and its reference in alternating runs inside one benchmark, so that both
// meet the same machine load, and reports medians: the ratio of the work to the reference, both
// times, and the parts the work splits into, each as a counter in milliseconds. Work that only
// computes on the calling thread may be timed by that thread's processor time: on a loaded machine
// the wall time of a run of a few milliseconds mostly measures when the scheduler let it run. Work
// of several threads, run on one core (taskset), may be timed by the process's processor time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace kvw::bench {

enum class TRunClock { Wall, ThreadCpu, ProcessCpu };

// The median of a series (its upper middle when even); 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ssize(values) / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The machine's load over the last minute (the first figure of /proc/loadavg), printed beside a
// ratio: on a busy machine a ratio of two times says less. 0 where the system does not tell.
inline double MachineLoad()
{
    std::ifstream loadavg("/proc/loadavg");
    double load = 0;
    return loadavg >> load ? load : 0;
}

inline void ReportMachineLoad(benchmark::State& state)
{
    state.counters["load1"] = MachineLoad();
}

class TAlternatingRuns {
public:
    explicit TAlternatingRuns(TRunClock clock = TRunClock::Wall) : m_Clock(clock) {}

    // Runs `work` once and keeps its time under `name`; returns the seconds.
    template <class Work>
    double Time(const std::string& name, Work&& work)
    {
        const double start = Now();
        work();
        const double seconds = Now() - start;
        m_Times[name].push_back(seconds);
        return seconds;
    }

    // Adds a time measured by other means (a split the work reports itself).
    void Add(const std::string& name, double seconds) { m_Times[name].push_back(seconds); }

    double Median(const std::string& name) const
    {
        const auto found = m_Times.find(name);
        return found == m_Times.end() ? 0 : bench::Median(found->second);
    }

    // Counters: "<work>_to_<reference>" (the ratio of medians), and every name's median in ms.
    void Report(benchmark::State& state, const std::string& work, const std::string& reference) const
    {
        const double referenceTime = Median(reference);
        state.counters[work + "_to_" + reference] = referenceTime > 0 ? Median(work) / referenceTime : 0;
        for (const auto& [name, times] : m_Times)
            state.counters[name + "_ms"] = Median(name) * 1000;
        ReportMachineLoad(state);
    }

private:
    double Now() const
    {
        if (m_Clock == TRunClock::Wall)
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        timespec t{};
        clock_gettime(m_Clock == TRunClock::ThreadCpu ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    TRunClock m_Clock;
    std::map<std::string, std::vector<double>> m_Times;
};

}  // namespace kvw::bench
