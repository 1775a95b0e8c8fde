#pragma once

// One sweep of a logger route over every exchange it takes: the route runs once clean, to count its
// exchanges, then once again for each position with one fault armed there (the answer lost or held,
// or the other logger put in for good or for a few exchanges). The route is a callable that runs
// the whole route afresh on a line of its own; the check hook looks at each position's outcome and
// the loggers afterwards and says whether the other logger was changed. The harness holds the
// route as a whole to its cap of such positions.
//
// KVW_EXCHANGES="from-to" runs only those positions: for trying a fault planted in the program on
// the exchanges that meet it (the cap is then not checked).
// A long route runs its positions in several processes of the test program at once, each the same
// test with every processes-th position from its own; the test that started them runs and checks
// the clean run once, tells them how many exchanges it took, and holds the route as a whole to its
// cap over the positions they all report.

#include "loggersim/SimPtyPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvw::test {

// The fault each position gets.
struct TExchangeFault {
    enum class Kind { Lost, Late, Swap } kind = Kind::Swap;
    std::int64_t backAfter = 0;  // a swap: the first logger back this many exchanges later; 0 for good
    int lateMs = 0;              // a held answer: by so long

    sim::TSimExchangeFaults At(std::int64_t n) const
    {
        sim::TSimExchangeFaults faults;
        switch (kind) {
        case Kind::Lost: faults.lostAnswer = n; break;
        case Kind::Late:
            faults.lateAnswer = n;
            faults.lateMs = lateMs;
            break;
        case Kind::Swap:
            faults.swapAfter = n;
            faults.backAfter = backAfter;
            break;
        }
        return faults;
    }
};

template <class Outcome>
struct TEveryExchangeSweep {
    std::string name;
    TExchangeFault fault;
    // Runs the whole route afresh with `faults` armed (none: clean); what every surface told.
    std::function<Outcome(const sim::TSimExchangeFaults& faults, std::int64_t position)> route;
    // The exchanges the clean run took.
    std::function<std::int64_t()> exchanges;
    // Checks a position's outcome against both loggers; true when the other logger was changed.
    std::function<bool(const Outcome& outcome, std::int64_t position)> check;
    // How many positions of the whole route may reach the other logger.
    std::size_t cap = 0;
    // Processes of the test program the positions are shared out among, for a long route.
    int processes = 1;
    // Where a sweep of every exchange costs too much: the positions to run, chosen after the clean
    // run (from 1 to its exchanges); empty runs them all.
    std::function<std::vector<std::int64_t>(std::int64_t exchanges)> positions;
};

// The environment a process sweeping a part of a route is started with: "part/parts".
inline constexpr char kSweepPartVariable[] = "KVW_SWEEP_PART";
// The exchanges the clean run took, told to such a process by the test that started it.
inline constexpr char kSweepExchangesVariable[] = "KVW_SWEEP_EXCHANGES";
// How such a process reports the positions at which the other logger was changed.
inline constexpr char kChangedAtLine[] = "Sweep part changed the other logger at:";

inline std::pair<std::int64_t, std::int64_t> ExchangesToRun(std::int64_t exchanges)
{
    const QStringList range = qEnvironmentVariable("KVW_EXCHANGES").split(QLatin1Char('-'));
    if (range.size() != 2)
        return {1, exchanges};
    bool fromOK = false;
    bool toOK = false;
    const std::int64_t from = range[0].toLongLong(&fromOK);
    const std::int64_t to = range[1].toLongLong(&toOK);
    return fromOK && toOK ? std::pair{std::max<std::int64_t>(from, 1), std::min(to, exchanges)}
                          : std::pair{std::int64_t(1), exchanges};
}

// The part this process sweeps when the test that started it shares the route out: {part, parts}.
inline std::pair<int, int> SweepPart()
{
    const QStringList part = qEnvironmentVariable(kSweepPartVariable).split(QLatin1Char('/'));
    bool partOK = false;
    bool partsOK = false;
    const int index = part.size() == 2 ? part[0].toInt(&partOK) : 0;
    const int parts = part.size() == 2 ? part[1].toInt(&partsOK) : 0;
    return partOK && partsOK && parts > 0 && index >= 0 && index < parts ? std::pair{index, parts} : std::pair{0, 1};
}

// The exchanges of the clean run the test that started this process told it; 0 when none.
inline std::int64_t ToldExchanges()
{
    bool ok = false;
    const std::int64_t exchanges = qEnvironmentVariable(kSweepExchangesVariable).toLongLong(&ok);
    return ok && exchanges > 0 ? exchanges : 0;
}

// Runs the test now running in `processes` processes of this program, each a part of the route's
// `exchanges` positions; their output is told, a part that failed fails the test, and the
// positions at which they changed the other logger come back together.
inline std::vector<std::int64_t> SweepInProcesses(int processes, std::int64_t exchanges)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                                      QString::fromUtf8(test->name()));
    QTemporaryDir outputs;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int part = 0; part < processes; ++part) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The test itself in each, whichever share of the program's tests this entry runs.
        environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        environment.remove(QStringLiteral("GTEST_FILTER"));
        environment.insert(QString::fromLatin1(kSweepPartVariable), QStringLiteral("%1/%2").arg(part).arg(processes));
        environment.insert(QString::fromLatin1(kSweepExchangesVariable), QString::number(exchanges));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(outputs.filePath(QString::number(part)));
        process->start(QCoreApplication::applicationFilePath(), {filter});
        running.push_back(std::move(process));
    }
    std::vector<std::int64_t> othersChanged;
    for (int part = 0; part < processes; ++part) {
        QProcess& process = *running[std::size_t(part)];
        const bool finished = process.waitForFinished(-1);
        QFile output(outputs.filePath(QString::number(part)));
        const QString text = output.open(QIODevice::ReadOnly) ? QString::fromUtf8(output.readAll()) : QString();
        std::cout << "---- part " << part + 1 << " of " << processes << " ----\n" << text.toStdString() << std::flush;
        EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            << "part " << part + 1 << " of " << processes << " failed";
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String(kChangedAtLine)))
                continue;
            for (const QString& number : line.mid(int(std::strlen(kChangedAtLine))).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                othersChanged.push_back(number.toLongLong());
        }
    }
    std::sort(othersChanged.begin(), othersChanged.end());
    return othersChanged;
}

// Runs the route clean and checks it; the exchanges it took.
template <class Outcome>
std::int64_t RunClean(const TEveryExchangeSweep<Outcome>& sweep)
{
    const Outcome clean = sweep.route({}, 0);
    // Before the check, whose queries may count on the same line.
    const std::int64_t exchanges = sweep.exchanges();
    if (sweep.check(clean, 0))
        ADD_FAILURE() << "the clean run changed the other logger";
    std::cout << sweep.name << ": " << exchanges << " exchanges" << std::endl;
    EXPECT_GT(exchanges, 0);
    return exchanges;
}

// Runs the sweep; the positions at which the other logger was changed.
template <class Outcome>
std::vector<std::int64_t> SweepEveryExchange(const TEveryExchangeSweep<Outcome>& sweep)
{
    const bool wholeRange = !qEnvironmentVariableIsSet("KVW_EXCHANGES");
    const auto [part, parts] = SweepPart();
    if (sweep.processes > 1 && parts == 1) {
        const std::int64_t exchanges = RunClean(sweep);
        if (exchanges <= 0)
            return {};
        const std::vector<std::int64_t> othersChanged = SweepInProcesses(sweep.processes, exchanges);
        std::cout << sweep.name << ": the other logger changed at";
        for (const std::int64_t n : othersChanged)
            std::cout << ' ' << n;
        std::cout << std::endl;
        if (wholeRange) {
            EXPECT_LE(othersChanged.size(), sweep.cap) << "positions at which the other logger was changed";
        }
        return othersChanged;
    }
    // A part of a route shared out has its clean run's exchanges told.
    const std::int64_t told = parts > 1 ? ToldExchanges() : 0;
    // Positions chosen from the clean run need it in each part too.
    const std::int64_t exchanges = told > 0 && !sweep.positions ? told : RunClean(sweep);
    QElapsedTimer took;
    took.start();
    std::vector<std::int64_t> othersChanged;
    const auto [from, to] = ExchangesToRun(exchanges);
    std::vector<std::int64_t> chosen;
    if (sweep.positions) {
        for (const std::int64_t n : sweep.positions(exchanges))
            if (n >= from && n <= to)
                chosen.push_back(n);
    } else {
        for (std::int64_t n = from; n <= to; ++n)
            chosen.push_back(n);
    }
    for (std::size_t i = std::size_t(part); i < chosen.size(); i += std::size_t(parts)) {
        const std::int64_t n = chosen[i];
        SCOPED_TRACE(testing::Message() << "exchange " << n);
        QElapsedTimer one;
        one.start();
        if (sweep.check(sweep.route(sweep.fault.At(n), n), n))
            othersChanged.push_back(n);
        std::cout << n << ": " << one.elapsed() << " ms" << std::endl;
    }
    std::cout << sweep.name << ": part " << part + 1 << " of " << parts << " in " << took.elapsed() << " ms\n"
              << kChangedAtLine;
    for (const std::int64_t n : othersChanged)
        std::cout << ' ' << n;
    std::cout << std::endl;
    if (parts == 1 && wholeRange && from == 1 && to == exchanges) {
        EXPECT_LE(othersChanged.size(), sweep.cap) << "positions at which the other logger was changed";
    }
    return othersChanged;
}

}  // namespace kvw::test
