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
// A route is swept whole where it can be, so that the cap holds for the route, not for a part.

#include "loggersim/SimPtyPump.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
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
    // Every parts-th position from part + 1 only, for a route too long for one entry; each part
    // then holds only its own share to the cap.
    int part = 0;
    int parts = 1;
};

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

// Runs the sweep; the positions at which the other logger was changed.
template <class Outcome>
std::vector<std::int64_t> SweepEveryExchange(const TEveryExchangeSweep<Outcome>& sweep)
{
    const Outcome clean = sweep.route({}, 0);
    // Before the check, whose queries may count on the same line.
    const std::int64_t exchanges = sweep.exchanges();
    if (sweep.check(clean, 0))
        ADD_FAILURE() << "the clean run changed the other logger";
    std::cout << sweep.name << ": " << exchanges << " exchanges" << std::endl;
    EXPECT_GT(exchanges, 0);
    QElapsedTimer took;
    took.start();
    std::vector<std::int64_t> othersChanged;
    const auto [from, to] = ExchangesToRun(exchanges);
    for (std::int64_t n = from + sweep.part; n <= to; n += sweep.parts) {
        SCOPED_TRACE(testing::Message() << "exchange " << n);
        QElapsedTimer one;
        one.start();
        if (sweep.check(sweep.route(sweep.fault.At(n), n), n))
            othersChanged.push_back(n);
        std::cout << n << ": " << one.elapsed() << " ms" << std::endl;
    }
    std::cout << sweep.name << ": part " << sweep.part + 1 << " of " << sweep.parts << " in " << took.elapsed()
              << " ms, the other logger changed at";
    for (const std::int64_t n : othersChanged)
        std::cout << ' ' << n;
    std::cout << std::endl;
    if (from == 1 && to == exchanges) {
        EXPECT_LE(othersChanged.size(), sweep.cap) << "positions at which the other logger was changed";
    }
    return othersChanged;
}

}  // namespace kvw::test
