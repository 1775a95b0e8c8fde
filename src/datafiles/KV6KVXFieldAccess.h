/*
 * Reads and writes one record value through the pointer to member held in a field table entry, so
 * one loop over a table can serve different record types. Each function visits the variant and
 * lets if constexpr pick the branch for the pointer types it handles. For other pointer types the
 * getters return an empty or zero value and the setters leave the record alone, so a field whose
 * kind and member type disagree passes without an error.
 */
#pragma once

// Reading and storing a record's value through the member of a KVX field table entry.

#include "datafiles/KV6KVXFileDeclarations.h"

#include <type_traits>

namespace kvw {

template <class R>
QString KVXTextOf(const R& record, const TKVXMember<R>& member)
{
    return std::visit(
        [&record](auto pointer) -> QString {
            using P = decltype(pointer);
            if constexpr (std::is_same_v<P, QString R::*>)
                return record.*pointer;
            else
                return {};
        },
        member);
}

template <class R>
std::int64_t KVXIntegerOf(const R& record, const TKVXMember<R>& member)
{
    return std::visit(
        [&record](auto pointer) -> std::int64_t {
            using P = decltype(pointer);
            // These types all fit in 64 bits with their sign kept, so an unsigned 4294967295 comes
            // back as that number and not as -1. A bool gives 0 or 1.
            if constexpr (std::is_same_v<P, std::int32_t R::*> || std::is_same_v<P, std::uint32_t R::*> ||
                          std::is_same_v<P, std::uint16_t R::*> || std::is_same_v<P, std::uint8_t R::*> ||
                          std::is_same_v<P, bool R::*>)
                return static_cast<std::int64_t>(record.*pointer);
            else
                return 0;
        },
        member);
}

template <class R>
double KVXRealOf(const R& record, const TKVXMember<R>& member)
{
    return std::visit(
        [&record](auto pointer) -> double {
            // Only a double member is read here. An integer member gives 0 rather than a converted
            // value, so integer kinds have to go through KVXIntegerOf.
            if constexpr (std::is_same_v<decltype(pointer), double R::*>)
                return record.*pointer;
            else
                return 0;
        },
        member);
}

template <class R>
TVersionNumber KVXVersionOf(const R& record, const TKVXMember<R>& member)
{
    return std::visit(
        [&record](auto pointer) -> TVersionNumber {
            if constexpr (std::is_same_v<decltype(pointer), TVersionNumber R::*>)
                return record.*pointer;
            else
                return {};
        },
        member);
}

template <class R>
void KVXSetText(R& record, const TKVXMember<R>& member, const QString& value)
{
    std::visit(
        [&](auto pointer) {
            if constexpr (std::is_same_v<decltype(pointer), QString R::*>)
                record.*pointer = value;
        },
        member);
}

// The value must already lie in the member's range.
template <class R>
void KVXSetInteger(R& record, const TKVXMember<R>& member, std::int64_t value)
{
    std::visit(
        [&](auto pointer) {
            using P = decltype(pointer);
            // A bool is set from a comparison, so 2 stores true. The other branches cast and would
            // wrap: 256 put into a std::uint8_t member would store 0.
            if constexpr (std::is_same_v<P, bool R::*>)
                record.*pointer = value != 0;
            else if constexpr (std::is_same_v<P, std::int32_t R::*>)
                record.*pointer = static_cast<std::int32_t>(value);
            else if constexpr (std::is_same_v<P, std::uint32_t R::*>)
                record.*pointer = static_cast<std::uint32_t>(value);
            else if constexpr (std::is_same_v<P, std::uint16_t R::*>)
                record.*pointer = static_cast<std::uint16_t>(value);
            else if constexpr (std::is_same_v<P, std::uint8_t R::*>)
                record.*pointer = static_cast<std::uint8_t>(value);
        },
        member);
}

template <class R>
void KVXSetReal(R& record, const TKVXMember<R>& member, double value)
{
    std::visit(
        [&](auto pointer) {
            if constexpr (std::is_same_v<decltype(pointer), double R::*>)
                record.*pointer = value;
        },
        member);
}

template <class R>
void KVXSetVersion(R& record, const TKVXMember<R>& member, const TVersionNumber& value)
{
    std::visit(
        [&](auto pointer) {
            if constexpr (std::is_same_v<decltype(pointer), TVersionNumber R::*>)
                record.*pointer = value;
        },
        member);
}

}  // namespace kvw
