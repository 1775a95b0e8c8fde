#include "datafiles/KVXJSONSampleArrays.h"

#include <algorithm>
#include <atomic>

#if defined(KVW_WIDE_SAMPLES)
#include <immintrin.h>
#endif

namespace kvw::kvxsamples {

#if defined(KVW_WIDE_SAMPLES)

#define KVW_WIDE_TARGET __attribute__((target("avx2,avx512f,avx512cd,avx512dq,avx512bw,popcnt")))

namespace {

std::atomic<bool> wideReadingAllowed{true};

bool WideSamplesPresent()
{
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
                                  __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt");
    return available;
}

KVW_WIDE_TARGET inline __m512i EachLane(std::uint64_t v)
{
    return _mm512_set1_epi64(static_cast<long long>(v));
}

// The index of each lane's highest bit set, the bits of `atLeast` counted as set.
KVW_WIDE_TARGET inline __m512i HighestBit(__m512i v, std::uint64_t atLeast)
{
    return _mm512_sub_epi64(EachLane(63), _mm512_lzcnt_epi64(_mm512_or_si512(v, EachLane(atLeast))));
}

// One step of reading eight digit bytes in each lane as a number: the kept bits multiplied by the
// factor and shifted down, combining pairs, then fours, then eights of digits.
KVW_WIDE_TARGET inline __m512i CombineDigits(__m512i v, std::uint64_t keep, std::uint64_t factor, unsigned shift)
{
    return _mm512_srli_epi64(_mm512_mullo_epi64(_mm512_and_si512(v, EachLane(keep)), EachLane(factor)), shift);
}

}  // namespace

bool WideSamplesAvailable()
{
    return WideSamplesPresent() && wideReadingAllowed.load(std::memory_order_relaxed);
}

void AllowWideSamples(bool allowed)
{
    wideReadingAllowed.store(allowed, std::memory_order_relaxed);
}

// A bit for each comma in the 64 bytes from `p`.
KVW_WIDE_TARGET std::uint64_t WideCommaBits(const char* p)
{
    return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8(','));
}

// GCC 12's 512-bit intrinsics start their results from a deliberately undefined value, which its
// own warning takes for a use before setting.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

KVW_WIDE_TARGET unsigned WideSamples(const char* text, const std::uint32_t* starts, const std::uint32_t* commas,
                                     double* values)
{
    const __m256i commaAt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(commas));
    const __m256i startAt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(starts));
    const __m512i w = _mm512_i32gather_epi64(_mm256_sub_epi32(commaAt, _mm256_set1_epi32(8)), text, 1);
    const __m512i before = _mm512_i32gather_epi64(startAt, text, 1);
    // A byte's high bit where it is no digit: its digit bits flipped, a digit is 0 to 9, and adding
    // 0x76 lifts 10 and more past 0x7F. A carry out of a byte comes only from one that is no digit
    // and can only mark bytes after it as no digit, which the checks below then refuse.
    const __m512i x = _mm512_xor_si512(w, EachLane(0x30 * kEachByte));
    const __m512i notDigit = _mm512_and_si512(_mm512_or_si512(_mm512_add_epi64(x, EachLane(0x76 * kEachByte)), x),
                                              EachLane(0x8080808080808080u));
    // The high bit of the point's byte, and of the byte before the digits before it.
    const __m512i point = HighestBit(notDigit, 0x80);
    const __m512i pointShift = _mm512_sub_epi64(point, EachLane(7));
    const __m512i beforePoint =
        _mm512_and_si512(notDigit, _mm512_sub_epi64(_mm512_sllv_epi64(EachLane(1), pointShift), EachLane(1)));
    const __m512i mark = HighestBit(beforePoint, 1);
    const __m512i byteMask = EachLane(0xFF);
    const __mmask8 isPoint = _mm512_cmpeq_epi64_mask(_mm512_and_si512(_mm512_srlv_epi64(w, pointShift), byteMask),
                                                     EachLane('.'));
    const __mmask8 negative = _mm512_cmpeq_epi64_mask(
        _mm512_and_si512(_mm512_srlv_epi64(w, _mm512_sub_epi64(mark, EachLane(7))), byteMask), EachLane('-'));
    // The word's start within the eight bytes; what comes before it in the element must be the
    // writer's blanks, or nothing.
    __m512i wordAt = _mm512_srli_epi64(_mm512_add_epi64(mark, EachLane(1)), 3);
    wordAt = _mm512_mask_sub_epi64(wordAt, negative, wordAt, EachLane(1));
    const __m512i blanks = _mm512_sub_epi64(_mm512_add_epi64(_mm512_cvtepu32_epi64(commaAt), wordAt),
                                            _mm512_add_epi64(_mm512_cvtepu32_epi64(startAt), EachLane(8)));
    const __m512i blankBytes =
        _mm512_sub_epi64(_mm512_sllv_epi64(EachLane(1), _mm512_slli_epi64(blanks, 3)), EachLane(1));
    const __mmask8 writtenBlanks =
        _mm512_cmpge_epi64_mask(blanks, EachLane(0)) & _mm512_cmple_epi64_mask(blanks, EachLane(7)) &
        _mm512_testn_epi64_mask(_mm512_xor_si512(before, EachLane(kWrittenBlanks)), blankBytes);
    // A decimal at least, a byte before the digits, and a digit between it and the point.
    const __mmask8 shape = _mm512_cmplt_epi64_mask(point, EachLane(63)) &
                           _mm512_test_epi64_mask(beforePoint, beforePoint) &
                           _mm512_cmpge_epi64_mask(_mm512_sub_epi64(point, mark), EachLane(16));
    // The point taken out (the digits before it move up one byte) and the bytes before the digits.
    const __m512i allOnes = EachLane(~std::uint64_t{0});
    const __m512i afterPoint = _mm512_sllv_epi64(allOnes, _mm512_add_epi64(point, EachLane(1)));
    __m512i digits = _mm512_ternarylogic_epi64(afterPoint, w, _mm512_slli_epi64(w, 8), 0xCA);  // a ? b : c
    const __m512i digitBytes = _mm512_slli_epi64(_mm512_sllv_epi64(allOnes, _mm512_add_epi64(mark, EachLane(1))), 8);
    digits = _mm512_and_si512(digits, digitBytes);
    digits = CombineDigits(digits, 0x0F0F0F0F0F0F0F0Fu, 2561, 8);
    digits = CombineDigits(digits, 0x00FF00FF00FF00FFu, 6553601, 16);
    digits = CombineDigits(digits, 0x0000FFFF0000FFFFu, 42949672960001u, 32);
    const __m512i decimals = _mm512_srli_epi64(_mm512_sub_epi64(EachLane(63), point), 3);
    const __m512d powers = _mm512_permutexvar_pd(decimals, _mm512_loadu_pd(kPowersOfTen.data()));
    const __m512i value = _mm512_castpd_si512(_mm512_div_pd(_mm512_cvtepu64_pd(digits), powers));
    _mm512_storeu_pd(values, _mm512_castsi512_pd(
                                 _mm512_mask_or_epi64(value, negative, value, EachLane(std::uint64_t{1} << 63))));
    return isPoint & writtenBlanks & shape;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// As ArrayEnd, 64 bytes at a time.
KVW_WIDE_TARGET const char* WideArrayEnd(const char* p, const char* end, std::size_t& commas)
{
    const __m512i comma = _mm512_set1_epi8(',');
    const __m512i bracket = _mm512_set1_epi8(']');
    commas = 0;
    for (; end - p >= 64; p += 64) {
        const __m512i bytes = _mm512_loadu_si512(p);
        const std::uint64_t found = _mm512_cmpeq_epi8_mask(bytes, comma);
        if (const std::uint64_t closing = _mm512_cmpeq_epi8_mask(bytes, bracket); closing != 0) {
            const int at = std::countr_zero(closing);
            commas += static_cast<std::size_t>(std::popcount(found & ((std::uint64_t{1} << at) - 1)));
            return p + at;
        }
        commas += static_cast<std::size_t>(std::popcount(found));
    }
    for (; p < end && *p != ']'; ++p)
        commas += *p == ',' ? 1 : 0;
    return p < end ? p : nullptr;
}

// As ArrayEnd, 16 bytes at a time with the instructions every x86-64 processor has.
const char* NarrowArrayEnd(const char* p, const char* end, std::size_t& commas)
{
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i bracket = _mm_set1_epi8(']');
    commas = 0;
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
        if (const auto closing = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, bracket)));
            closing != 0) {
            const int at = std::countr_zero(closing);
            commas += static_cast<std::size_t>(std::popcount(found & ((1u << at) - 1)));
            return p + at;
        }
        commas += static_cast<std::size_t>(std::popcount(found));
    }
    for (; p < end && *p != ']'; ++p)
        commas += *p == ',' ? 1 : 0;
    return p < end ? p : nullptr;
}

}  // namespace

#else

bool WideSamplesAvailable()
{
    return false;
}

void AllowWideSamples(bool) {}

#endif

// The first closing bracket in [p, end), nullptr when there is none, and how many commas come
// before it: an array of numbers' end and its count of elements but one, in one pass over its
// text where the processor can.
const char* ArrayEnd(const char* p, const char* end, std::size_t& commas)
{
#if defined(KVW_WIDE_SAMPLES)
    return WideSamplesAvailable() ? WideArrayEnd(p, end, commas) : NarrowArrayEnd(p, end, commas);
#else
    const auto* close = static_cast<const char*>(std::memchr(p, ']', static_cast<std::size_t>(end - p)));
    commas = close != nullptr ? static_cast<std::size_t>(std::count(p, close, ',')) : 0;
    return close;
#endif
}

}  // namespace kvw::kvxsamples
