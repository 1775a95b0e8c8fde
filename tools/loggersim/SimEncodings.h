#pragma once

// How the loggers store numbers in their memories, written from the firmware's side: words low
// byte first, counters with each byte negated on its own, and spans kept as the negation of that.

#include <cstdint>
#include <span>

namespace kvw::sim {

inline void PutLE(std::span<std::uint8_t> memory, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        memory[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

inline std::uint32_t GetLE(std::span<const std::uint8_t> memory, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | memory[at + std::size_t(i)];
    return value;
}

// Each byte b becomes (256 - b) mod 256, with no carry between bytes.
inline std::uint32_t NegatedBytes(std::uint32_t value, int width = 4) {
    std::uint32_t result = 0;
    for (int i = 0; i < width; ++i)
        result |= ((256u - ((value >> (8 * i)) & 0xFFu)) & 0xFFu) << (8 * i);
    return result;
}

// A span of seconds as the logger keeps its delays and periods: the byte negation of the
// two's-complement negation.
inline std::uint32_t NegatedSpan32(std::int64_t seconds) { return NegatedBytes(std::uint32_t(-seconds)); }
inline std::uint16_t NegatedSpan16(std::uint32_t seconds) {
    return std::uint16_t(NegatedBytes(std::uint32_t(-std::int32_t(seconds)) & 0xFFFF, 2));
}

// The seconds such a stored span stands for.
inline std::int64_t SpanSeconds32(std::uint32_t stored) { return std::int64_t(std::uint32_t(-NegatedBytes(stored))); }
inline std::int64_t SpanSeconds16(std::uint32_t stored) {
    return std::int64_t(std::uint16_t(-std::int32_t(NegatedBytes(stored & 0xFFFF, 2))));
}

}  // namespace kvw::sim
