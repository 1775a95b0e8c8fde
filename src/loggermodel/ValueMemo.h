#pragma once

// A memo of a costly function of one sample value, for the walks of the statistics pass. Logged
// values come from codes of a fixed resolution, so a trip holds few distinct values however long
// it is: each is worked out once and then read back, bit for bit the function's own result.
//
// A value's slot follows the value itself (256 slots a degree), so the slowly changing values of a
// trip are looked up in neighbouring slots, and values a 1/256 degree or more apart never share
// one. Values that do share a slot only cost the function again.

#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <new>
#include <utility>
#include <vector>

namespace kvw {

template <typename R>
struct TValueMemoEntryOf
{
    std::uint64_t Key; // the value's bits
    R Result;
};

// A walk keeps its table for the thread's next run, with the parameters of the function its
// entries came from: a pass over the same trip (markers moved, the view changed) then reads the
// values it worked out before, and fresh pages on every run would cost more than the calls saved.
// An empty slot is all zero and the table comes zeroed from the allocator, which maps fresh pages
// for a table of this size: only the pages of the slots a trip's values reach are ever written.
// A result may be a few numbers worked out together (trivially copyable, all zero when empty).
template <typename R>
struct TValueMemoTableOf
{
    struct TFree
    {
        void operator()(TValueMemoEntryOf<R>* entries) const { std::free(entries); }
    };
    std::unique_ptr<TValueMemoEntryOf<R>[], TFree> Entries;
    std::vector<std::uint64_t> Parameters; // their bits
};
using TValueMemoTable = TValueMemoTableOf<double>;

template <typename Function>
class TValueMemo
{
public:
    using R = std::invoke_result_t<Function, double>;
    using TEntry = TValueMemoEntryOf<R>;

    // `parameters` are all that the function's results depend on besides the value: a table
    // filled under other parameters is emptied.
    TValueMemo(TValueMemoTableOf<R>& table, std::initializer_list<double> parameters, Function function)
        : m_Entries(Prepared(table, parameters)), m_Function(function)
    {
    }

    R operator()(double value)
    {
        // Not a number, infinite or too large to have a slot: worked out every time.
        if (!(std::fabs(value * kSlotsPerDegree) < kLargestScaled)) [[unlikely]]
            return Calculate(value);
        return Lookup(value);
    }

    // The same for a value the walk has already bounded to a range of temperatures (a thousand
    // degrees either way at most): its slot needs no test.
    R Bounded(double value)
    {
        assert(std::fabs(value) <= 1000);
        return Lookup(value);
    }

private:
    // A value that has a slot.
    R Lookup(double value)
    {
        const double scaled = value * kSlotsPerDegree;
        TEntry& entry =
            m_Entries[static_cast<std::size_t>(static_cast<std::int64_t>(scaled)) & (kSlots - 1)];
        const std::uint64_t key = std::bit_cast<std::uint64_t>(value) ^ kEmpty;
        if (entry.Key == key) [[likely]]
            return entry.Result;
        entry = {key, Calculate(value)};
        return entry.Result;
    }

    static constexpr double kSlotsPerDegree = 256;
    // 128 degrees before values share slots again: the span of a logger's sensor.
    static constexpr std::size_t kSlots = std::size_t{1} << 15;
    static constexpr double kLargestScaled = 1e15;
    // A NaN's bits: a number never has them, and not-a-number values skip the table. Keys are
    // stored as their bits xor these, so that an empty slot is all zero.
    static constexpr std::uint64_t kEmpty = 0x7FF8DEADBEEF0001ULL;

    static TEntry* Prepared(TValueMemoTableOf<R>& table, std::initializer_list<double> parameters)
    {
        std::vector<std::uint64_t> bits;
        for (const double parameter : parameters)
            bits.push_back(std::bit_cast<std::uint64_t>(parameter));
        if (!table.Entries || bits != table.Parameters) {
            table.Entries.reset(static_cast<TEntry*>(std::calloc(kSlots, sizeof(TEntry))));
            if (!table.Entries)
                throw std::bad_alloc();
            table.Parameters = std::move(bits);
        }
        return table.Entries.get();
    }

    // Out of line and marked rare, so that a walk keeps its sums in registers: a call on the
    // common path would make the compiler save them to memory on every sample.
    [[gnu::cold, gnu::noinline]] R Calculate(double value) const { return m_Function(value); }

    // The table's slots, held directly: a table kept per thread is found through a call.
    TEntry* const m_Entries;
    Function m_Function;
};

} // namespace kvw
