// The activation an engine counts a logger's dates from: kept while later reads of the same
// logger agree with it within the counter's resolution, taken afresh otherwise.

#include "loggercomms/KV6SteadyActivation.h"

#include <gtest/gtest.h>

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
        {17, a + 3.5 * kSecond, a + 3.5 * kSecond, "beyond the agreement: a restarted clock"},
        {17, a + 4.5 * kSecond, a + 3.5 * kSecond, "kept from then on"},
        {18, a + 4 * kSecond, a + 4 * kSecond, "another logger"},
        {17, a + 4.5 * kSecond, a + 4.5 * kSecond, "the first logger again is read afresh"},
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

}  // namespace
}  // namespace kvw::test
