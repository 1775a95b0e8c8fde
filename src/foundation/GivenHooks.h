#pragma once

// Services handed over in part: a hook that is given replaces the one kept, one left empty keeps it.

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kvw {

template <typename Hook> void TakeIfGiven(Hook& kept, const Hook& given)
{
    if (given)
        kept = given;
}

namespace given_hooks_detail {

// Stands in for any member when the members of an aggregate are counted.
struct TAnyMember
{
    template <class T> operator T() const;
};

template <class T, std::size_t... I> constexpr bool BracesTake(std::index_sequence<I...>)
{
    return requires { T{(void(I), TAnyMember{})...}; };
}

template <class T, std::size_t N = 0> constexpr std::size_t MemberCount()
{
    if constexpr (BracesTake<T>(std::make_index_sequence<N + 1>()))
        return MemberCount<T, N + 1>();
    else
        return N;
}

// The members of a services struct as a tuple of references, in their order.
template <class T> auto TieMembers(T& s)
{
    constexpr std::size_t n = MemberCount<std::remove_const_t<T>>();
    static_assert(n >= 1 && n <= 13, "a services struct of 1 to 13 hooks");
    if constexpr (n == 1) {
        auto& [a] = s;
        return std::tie(a);
    } else if constexpr (n == 2) {
        auto& [a, b] = s;
        return std::tie(a, b);
    } else if constexpr (n == 3) {
        auto& [a, b, c] = s;
        return std::tie(a, b, c);
    } else if constexpr (n == 4) {
        auto& [a, b, c, d] = s;
        return std::tie(a, b, c, d);
    } else if constexpr (n == 5) {
        auto& [a, b, c, d, e] = s;
        return std::tie(a, b, c, d, e);
    } else if constexpr (n == 6) {
        auto& [a, b, c, d, e, f] = s;
        return std::tie(a, b, c, d, e, f);
    } else if constexpr (n == 7) {
        auto& [a, b, c, d, e, f, g] = s;
        return std::tie(a, b, c, d, e, f, g);
    } else if constexpr (n == 8) {
        auto& [a, b, c, d, e, f, g, h] = s;
        return std::tie(a, b, c, d, e, f, g, h);
    } else if constexpr (n == 9) {
        auto& [a, b, c, d, e, f, g, h, i] = s;
        return std::tie(a, b, c, d, e, f, g, h, i);
    } else if constexpr (n == 10) {
        auto& [a, b, c, d, e, f, g, h, i, j] = s;
        return std::tie(a, b, c, d, e, f, g, h, i, j);
    } else if constexpr (n == 11) {
        auto& [a, b, c, d, e, f, g, h, i, j, k] = s;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k);
    } else if constexpr (n == 12) {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l] = s;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l);
    } else {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l, m] = s;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m);
    }
}

}  // namespace given_hooks_detail

// Every member of a services struct (an aggregate of hooks) at once: no hand-written list that a
// new member could be missing from.
template <class Services> void TakeEachGiven(Services& kept, const Services& given)
{
    auto keptMembers = given_hooks_detail::TieMembers(kept);
    const auto givenMembers = given_hooks_detail::TieMembers(given);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (TakeIfGiven(std::get<I>(keptMembers), std::get<I>(givenMembers)), ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(keptMembers)>>());
}

}  // namespace kvw
