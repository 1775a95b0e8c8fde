#pragma once

// A failed test shows what its simulated line carried: a failure seen once on a loaded machine
// then says which bytes went where and when. With KVW_TEST_PROGRAM_LOG set, it also shows what
// the program's engines made of those bytes (their packet and command trace); that trace costs
// time itself and switches channels tests of the channels expect off, so it is off unless asked for.

#include "loggersim/SimPtyPump.h"

#include "foundation/ODShell.h"
#include "settings/ProgramState.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <gtest/gtest.h>

namespace kvw::test {

// The engines' trace, kept in memory while it lives; each line stamped with the steady clock the
// wire trace keeps.
class TProgramLineLog {
public:
    TProgramLineLog()
    {
        if (!on_)
            return;
        GlobalProgramState().Startup.DebugPackets = true;
        GlobalProgramState().Startup.DebugCommands = true;
        ODSSetSink([lines = lines_](const QString& line) {
            using namespace std::chrono;
            const auto us = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
            const std::lock_guard guard(lines->lock);
            lines->kept.emplace_back(std::int64_t(us), line.trimmed().toStdString());
            if (lines->kept.size() > kKeptLines)
                lines->kept.pop_front();
        });
        ODSInit(QString(), false, false, true);
    }
    ~TProgramLineLog()
    {
        if (!on_)
            return;
        ODSInit(QString(), false, false, false);
        ODSSetSink({});
    }
    TProgramLineLog(const TProgramLineLog&) = delete;
    TProgramLineLog& operator=(const TProgramLineLog&) = delete;

    // The lines from `fromUs` on, each with its milliseconds after `fromUs`.
    std::string Text(std::int64_t fromUs) const
    {
        const std::lock_guard guard(lines_->lock);
        std::string text;
        for (const auto& [us, line] : lines_->kept)
            if (us >= fromUs)
                text += "[" + std::to_string((us - fromUs) / 1000) + " ms] " + line + '\n';
        return text;
    }

private:
    static constexpr std::size_t kKeptLines = 3000;
    // What the constructor turned on is what the destructor turns off.
    const bool on_ = qEnvironmentVariableIsSet("KVW_TEST_PROGRAM_LOG");
    struct TLines {
        std::mutex lock;
        std::deque<std::pair<std::int64_t, std::string>> kept;
    };
    std::shared_ptr<TLines> lines_ = std::make_shared<TLines>();
};

inline void ShowWireTraceOfFailedTest(const sim::TSimPtyPump& pump,
                                      const TProgramLineLog* programLog = nullptr)
{
    if (!testing::Test::HasFailure())
        return;
    std::int64_t fromUs = 0;
    std::string text = pump.WireTraceText(600, &fromUs);
    if (programLog != nullptr)
        text += "The program's trace, in ms after the first byte shown:\n" + programLog->Text(fromUs);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace kvw::test
