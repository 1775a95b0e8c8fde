/*
 * Checks that TakeEachGiven copies each filled callback of one struct over its counterpart in
 * another and leaves the counterparts of empty ones alone.
 */
#include "foundation/GivenHooks.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>

namespace kvw {
namespace {

struct THooks {
    std::function<int()> count;
    std::function<QString()> name;
    std::function<void(int)> report;
    std::function<double()> rate;
};

// Every member is carried when given and kept when not, without a list of them to fall behind.
TEST(GivenHooks, EachMemberGivenReplacesTheKeptOneAndAnEmptyOneKeepsIt) {
    int reported = 0;
    THooks kept{[] { return 1; }, [] { return QStringLiteral("kept"); }, [&](int v) { reported = v; },
                [] { return 0.5; }};
    THooks given;
    given.count = [] { return 2; };
    // The opposite sign shows which callback ran: reporting 7 leaves -7 here, but 7 through the
    // kept one.
    given.report = [&](int v) { reported = -v; };
    TakeEachGiven(kept, given);
    EXPECT_EQ(kept.count(), 2);
    EXPECT_EQ(kept.name(), QStringLiteral("kept"));
    kept.report(7);
    EXPECT_EQ(reported, -7);
    EXPECT_EQ(kept.rate(), 0.5);

    // Emptying count and report again shows that a later call does not undo an earlier
    // replacement.
    given = {};
    given.name = [] { return QStringLiteral("given"); };
    given.rate = [] { return 1.5; };
    TakeEachGiven(kept, given);
    EXPECT_EQ(kept.count(), 2);
    EXPECT_EQ(kept.name(), QStringLiteral("given"));
    EXPECT_EQ(kept.rate(), 1.5);
}

}  // namespace
}  // namespace kvw
