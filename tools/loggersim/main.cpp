// Plays one or more loggers on a pseudo-terminal until interrupted; prints the device path to
// point the program at, then a line for each logger attached after the first, one each time the
// loggers have missed more bytes because the program left out a pause they need, and at the end a
// line for each logger of the commands it took.
#include "SimCommandLine.h"
#include "SimLogger.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;
// How often the count of missed bytes is looked at: soon enough for a person watching the run.
constexpr std::chrono::milliseconds kMissedLookEvery{100};

timespec TimespecOf(Clock::duration span) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(span, Clock::duration::zero()));
    return {time_t(ns.count() / 1'000'000'000), long(ns.count() % 1'000'000'000)};
}

void Announce(kvw::sim::TSimLine& line) {
    const int index = line.Presented();
    const QString model = index < 0 ? QStringLiteral("none") : kvw::sim::SimModelName(line.Setup(index).model);
    std::printf("present %d %s\n", index + 1, qPrintable(model));
    std::fflush(stdout);
}

// Tells the bytes missed so far when their count has grown since it was last told.
void TellMissed(kvw::sim::TSimLine& line, std::int64_t& told) {
    const std::int64_t missed = line.PausesMissed();
    if (missed == told)
        return;
    told = missed;
    std::printf("missed %lld\n", static_cast<long long>(missed));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const kvw::sim::TSimCommandLine options = kvw::sim::ParseSimCommandLine(arguments);
    if (options.help || !options.error.isEmpty()) {
        if (!options.error.isEmpty())
            std::fprintf(stderr, "loggersim: %s\n", qPrintable(options.error));
        std::fprintf(options.help ? stdout : stderr, "%s", qPrintable(kvw::sim::SimUsage()));
        return options.help ? 0 : 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGUSR1})
        sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the pump thread inherits the mask

    kvw::sim::TSimLine line(options.loggers);
    line.SetPacing(options.pace);
    line.SetFaults(options.faults);
    if (!line.Start()) {
        std::fprintf(stderr, "loggersim: %s\n", qPrintable(line.Pump().LastError()));
        return 1;
    }
    kvw::sim::TSimExchangeFaults exchangeFaults;
    exchangeFaults.swapAfter = options.swapAfter;
    exchangeFaults.backAfter = options.backAfter;
    exchangeFaults.lostAnswer = options.lostAnswer;
    exchangeFaults.lateAnswer = options.lateAnswer;
    exchangeFaults.lateMs = options.lateMs;
    line.ArmExchangeFaults(exchangeFaults, line.Count() > 1 ? 1 : -1);
    std::printf("%s\n", qPrintable(line.DevicePath()));
    std::fflush(stdout);
    const bool swapping = options.swapEverySeconds > 0;
    const Clock::duration swapEvery = std::chrono::seconds(options.swapEverySeconds);
    Clock::time_point nextSwap = Clock::now() + swapEvery;
    std::int64_t missedTold = 0;
    for (;;) {
        const Clock::duration wait = swapping ? std::min<Clock::duration>(kMissedLookEvery, nextSwap - Clock::now())
                                              : Clock::duration(kMissedLookEvery);
        const timespec timeout = TimespecOf(wait);
        const int received = sigtimedwait(&signals, nullptr, &timeout);
        if (received == SIGINT || received == SIGTERM)
            break;
        if (received == SIGUSR1 || (swapping && Clock::now() >= nextSwap)) {
            line.Next();
            Announce(line);
            nextSwap = Clock::now() + swapEvery;
        }
        TellMissed(line, missedTold);
    }
    TellMissed(line, missedTold);
    line.Stop();
    // What each logger acted on, for a check of what the program told of it.
    for (int index = 0; index < line.Count(); ++index)
        if (line.Setup(index).model != kvw::sim::TSimModel::None)
            std::printf("took %d: %s\n", index + 1, qPrintable(line.CommandsTakenText(index)));
    std::fflush(stdout);
    return 0;
}
