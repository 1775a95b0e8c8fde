#include "loggermodel/ValueMemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kvw {
namespace {

std::uint64_t Bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

template <typename Function>
std::vector<double> Memoised(TValueMemoTable& table, double parameter, Function function,
                             const std::vector<double>& values)
{
    TValueMemo memo(table, {parameter}, function);
    std::vector<double> results;
    for (const double value : values)
        results.push_back(memo(value));
    return results;
}

// Every result is the function's own, bit for bit, whatever values meet in one slot and in
// whatever order they come: values a slot apart or a wrap of the table apart, signed zeros,
// values too large for a slot, infinities and not-a-number.
TEST(ValueMemo, ResultsAreTheFunctionsOwnForAnyValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> awkward{
        5.0,   5.0 + 1.0 / 1024, 5.0 + 128, 5.0 - 128,   -3.25, -3.25 - 1.0 / 4096, 0.0,  -0.0,
        1e300, -1e300,           inf,       -inf,        nan,   -nan,                1e-310, 49.55,
    };
    std::vector<double> values;
    for (int round = 0; round < 3; ++round) // the same values again, after each other and interleaved
        for (std::size_t i = 0; i < awkward.size(); ++i)
            values.push_back(awkward[(i * (2 * round + 1)) % awkward.size()]);
    const auto function = [](double x) { return 1.0 / x + std::exp(x / 100); };
    TValueMemoTable table;
    const std::vector<double> results = Memoised(table, 1, function, values);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(Bits(results[i]), Bits(function(values[i]))) << i << ": " << values[i];
}

// A trip of quantised values works each one out once, and a later run with the same parameters
// reads them back; a run with other parameters must not read what the first left in the table.
TEST(ValueMemo, ValuesAreWorkedOutOncePerParameters)
{
    std::vector<double> trip;
    for (int i = 0; i < 2000; ++i)
        trip.push_back(std::round((4 + 3 * std::sin(i * 0.01)) * 10) / 10); // tenths of a degree
    std::vector<double> distinct = trip;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    TValueMemoTable table;
    int calls = 0;
    const auto scaled = [&calls](double factor) {
        return [&calls, factor](double x) {
            ++calls;
            return x * factor;
        };
    };
    const int all = static_cast<int>(distinct.size());
    const struct
    {
        double factor;
        int calls;
    } runs[] = {{2.0, all}, {2.0, 0}, {3.0, all}, {-0.0, all}, {0.0, all}, {2.0, all}};
    for (const auto& run : runs) {
        calls = 0;
        const std::vector<double> results = Memoised(table, run.factor, scaled(run.factor), trip);
        for (std::size_t i = 0; i < trip.size(); ++i)
            ASSERT_EQ(Bits(results[i]), Bits(trip[i] * run.factor)) << run.factor << " " << i;
        EXPECT_EQ(calls, run.calls) << run.factor;
    }
}

} // namespace
} // namespace kvw
