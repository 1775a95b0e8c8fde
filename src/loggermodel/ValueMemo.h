#pragma once

// A memo of a costly function of one sample value, for the walks of the statistics pass. Logged
// values come from codes of a fixed resolution, so a trip holds few distinct values however long
// it is: each is worked out once and then read back, bit for bit the function's own result.
//
// A value's slot follows the value itself (256 slots a degree), so the slowly changing values of a
// trip are looked up in neighbouring slots, and values a 1/256 degree or more apart never share
// one. Values that do share a slot only cost the function again.
//
// The walks take their values in blocks: Apply fills a block of results, and the walk sums them
// in a loop of its own. A sum kept in the loop that may call the function would be saved to
// memory and read back on every sample.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvw {

// The number of values a walk hands to the memo at a time.
inline constexpr std::size_t kValueMemoBlock = 256;

struct TValueMemoEntry
{
    std::uint64_t Key; // the value's bits
    double Result;
};

// A walk keeps its table for the thread's next run: fresh pages on every run would cost more than
// the calls the memo saves.
using TValueMemoTable = std::vector<TValueMemoEntry>;

template <typename Function>
class TValueMemo
{
public:
    // Empties the table: entries left by the last run belong to another function.
    TValueMemo(TValueMemoTable& table, Function function) : m_Table(table), m_Function(function)
    {
        m_Table.assign(kSlots, TValueMemoEntry{kEmpty, 0});
    }

    // results[k] = function(values[k]); the two may be the same block.
    void Apply(std::span<const double> values, std::span<double> results)
    {
        TValueMemoEntry* const table = m_Table.data();
        for (std::size_t k = 0; k < values.size(); ++k) {
            const double value = values[k];
            const double scaled = value * kSlotsPerDegree;
            // Not a number, infinite or too large to have a slot: worked out every time.
            if (!(std::fabs(scaled) < kLargestScaled)) [[unlikely]] {
                results[k] = m_Function(value);
                continue;
            }
            TValueMemoEntry& entry =
                table[static_cast<std::size_t>(static_cast<std::int64_t>(scaled)) & (kSlots - 1)];
            const auto key = std::bit_cast<std::uint64_t>(value);
            if (entry.Key != key) {
                entry.Result = m_Function(value);
                entry.Key = key;
            }
            results[k] = entry.Result;
        }
    }

private:
    static constexpr double kSlotsPerDegree = 256;
    // 128 degrees before values share slots again: the span of a logger's sensor.
    static constexpr std::size_t kSlots = std::size_t{1} << 15;
    static constexpr double kLargestScaled = 1e15;
    // A NaN's bits: a number never has them, and not-a-number values skip the table.
    static constexpr std::uint64_t kEmpty = 0x7FF8DEADBEEF0001ULL;

    TValueMemoTable& m_Table;
    Function m_Function;
};

} // namespace kvw
