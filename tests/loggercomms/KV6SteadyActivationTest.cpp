// The activation an engine counts a logger's dates from: kept while later reads of the same
// logger agree with it within the counter's resolution, whatever other loggers were read in
// between, taken afresh otherwise.

#include "loggercomms/KV6SteadyActivation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvw::test {
namespace {

constexpr TDateTime kSecond = 1.0 / 86400;

TEST(SteadyActivationTest, KeepsTheFirstActivationWhileReadsAgree)
{
    struct Read {
        std::uint32_t serial;
        TDateTime found;
        TDateTime held;
        const char* what;
    };
    const TDateTime a = 46000.5;
    const Read reads[] = {
        {17, a, a, "the first read"},
        {17, a + 1.9 * kSecond, a, "a read at another moment of the count"},
        {17, a - 1.9 * kSecond, a, "and one earlier"},
        {18, a + 1.5 * kSecond, a + 1.5 * kSecond, "another logger"},
        {17, a + 1.5 * kSecond, a, "the first logger again keeps its own"},
        {18, a + 0.5 * kSecond, a + 1.5 * kSecond, "and so does the other"},
        {17, a + 3.5 * kSecond, a + 3.5 * kSecond, "beyond the agreement: a restarted clock"},
        {17, a + 4.5 * kSecond, a + 3.5 * kSecond, "kept from then on"},
    };
    TSteadyActivation activation(3 * kSecond);
    for (const Read& read : reads)
        EXPECT_DOUBLE_EQ(activation.Hold(read.serial, read.found), read.held) << read.what;
}

// The counters of each read are dated so that they give the kept activation, whatever they
// counted and whenever they were read; a read that disagrees is dated when it was read.
TEST(SteadyActivationTest, CountersAreDatedFromTheKeptActivation)
{
    struct Read {
        TDateTime countersRead;
        TDateTime sinceActivation;
        TDateTime reference;
        const char* what;
    };
    const TDateTime a = 46000.5;
    const Read reads[] = {
        {a + 100 * kSecond, 100 * kSecond, a + 100 * kSecond, "the first read"},
        {a + 221.5 * kSecond, 220 * kSecond, a + 220 * kSecond, "read 1.5 s into a count"},
        {a + 301 * kSecond, 302 * kSecond, a + 302 * kSecond, "a count a second ahead"},
        {a + 400 * kSecond, 390 * kSecond, a + 400 * kSecond, "a restarted clock"},
        {a + 501 * kSecond, 490 * kSecond, a + 500 * kSecond, "kept from then on"},
    };
    TSteadyActivation activation(3 * kSecond);
    for (const Read& read : reads) {
        const TDateTime reference = activation.CountersReference(17, read.countersRead, read.sinceActivation);
        EXPECT_NEAR((reference - read.reference) / kSecond, 0, 1e-4) << read.what;
    }
}

// The activation kept lies on the count's grid within the unit before the one a read found (the
// true one lies there too), so dates whole units from it fall on whole seconds; a second the logger
// keeps itself is taken where the counters agree with it.
TEST(SteadyActivationTest, TheKeptActivationLiesOnTheCountsGrid)
{
    struct Case {
        int unitSeconds;
        double foundSeconds;   // after a moment on every grid
        double loggedSeconds;  // NaN: none kept by the logger
        double heldSeconds;
        const char* what;
    };
    const double none = std::nan("");
    const Case cases[] = {
        {2, 0.4, none, 0, "within a 2-second unit"},
        {2, 1.9, none, 0, "late in it"},
        {2, 2.1, none, 2, "in the next"},
        {2, -0.3, none, -2, "just before a grid moment"},
        {2, 3.0, none, 2, "on an odd second"},
        {1, 0.7, none, 0, "within a second"},
        {1, 3.0, none, 3, "on a second"},
        {0, 0.7, none, 0.7, "no grid"},
        {1, 0.7, 1.0, 1.0, "the logger's own second, a fraction after the one found"},
        {1, 2.2, 0.0, 0.0, "the logger's own second, a read's time before the one found"},
        {1, 30.4, 0.0, 30.0, "a second of the logger the counters disagree with"},
    };
    const TDateTime a = 46000.5;
    for (const Case& c : cases) {
        TSteadyActivation activation(2.5 * kSecond, c.unitSeconds);
        const TDateTime logged = std::isnan(c.loggedSeconds) ? 0.0 : a + c.loggedSeconds * kSecond;
        const TDateTime held = activation.Hold(17, a + c.foundSeconds * kSecond, logged);
        EXPECT_NEAR((held - a) / kSecond, c.heldSeconds, 1e-4) << c.what;
    }
}

}  // namespace
}  // namespace kvw::test
