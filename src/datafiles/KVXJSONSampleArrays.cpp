#include "datafiles/KVXJSONSampleArrays.h"

#include <algorithm>
#include <atomic>

#if defined(KVW_WIDE_SAMPLES)
#include <immintrin.h>
#endif

namespace kvw::kvxsamples {

#if defined(KVW_WIDE_SAMPLES)

#define KVW_WIDE_TARGET __attribute__((target("avx2,avx512f,avx512cd,avx512dq,avx512bw,popcnt")))

#define KVW_FOUR_TARGET __attribute__((target("avx2,popcnt")))

namespace {

std::atomic<bool> wideReadingAllowed{true};
std::atomic<bool> fourReadingAllowed{true};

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

bool FourSamplesAvailable()
{
    static const bool present = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return present && fourReadingAllowed.load(std::memory_order_relaxed);
}

void AllowFourSamples(bool allowed)
{
    fourReadingAllowed.store(allowed, std::memory_order_relaxed);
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
    // Eight loads each rather than gathers, which take longer on some processors.
    const auto eightAt = [text](std::uint32_t at) {
        long long bytes = 0;
        std::memcpy(&bytes, text + at, sizeof bytes);
        return bytes;
    };
    const __m512i w = _mm512_set_epi64(eightAt(commas[7] - 8), eightAt(commas[6] - 8), eightAt(commas[5] - 8),
                                       eightAt(commas[4] - 8), eightAt(commas[3] - 8), eightAt(commas[2] - 8),
                                       eightAt(commas[1] - 8), eightAt(commas[0] - 8));
    const __m512i before = _mm512_set_epi64(eightAt(starts[7]), eightAt(starts[6]), eightAt(starts[5]),
                                            eightAt(starts[4]), eightAt(starts[3]), eightAt(starts[2]),
                                            eightAt(starts[1]), eightAt(starts[0]));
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

namespace {

KVW_FOUR_TARGET inline __m256i EachOfFour(std::uint64_t v)
{
    return _mm256_set1_epi64x(static_cast<long long>(v));
}

// The index of each lane's highest byte that is not zero, 0 for none, where only the bytes' high
// bits may be set: found by halves (four bytes, two, one), with the bits moved down to the bytes'
// low bits so that signed comparisons serve.
KVW_FOUR_TARGET inline __m256i HighestByte(__m256i v)
{
    __m256i low = _mm256_srli_epi64(v, 7);
    const __m256i upperFour = _mm256_cmpgt_epi64(low, EachOfFour(0xFFFFFFFFu));
    low = _mm256_blendv_epi8(low, _mm256_srli_epi64(low, 32), upperFour);
    const __m256i upperTwo = _mm256_cmpgt_epi64(low, EachOfFour(0xFFFFu));
    low = _mm256_blendv_epi8(low, _mm256_srli_epi64(low, 16), upperTwo);
    const __m256i upperOne = _mm256_cmpgt_epi64(low, EachOfFour(0xFFu));
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(upperFour, EachOfFour(4)),
                                           _mm256_and_si256(upperTwo, EachOfFour(2))),
                           _mm256_and_si256(upperOne, EachOfFour(1)));
}

}  // namespace

// As WideSamples, lane by lane, for four elements: the byte positions come from comparisons instead
// of leading-zero counts and the products from shifts, the value is the same quotient of the same
// exact doubles, so the bits are the same.
KVW_FOUR_TARGET unsigned FourSamples(const char* text, const std::uint32_t* starts, const std::uint32_t* commas,
                                     double* values)
{
    const __m128i commaAt = _mm_loadu_si128(reinterpret_cast<const __m128i*>(commas));
    const __m128i startAt = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts));
    // Four loads each rather than gathers, which take longer on some processors.
    const auto eightAt = [text](std::uint32_t at) {
        long long bytes = 0;
        std::memcpy(&bytes, text + at, sizeof bytes);
        return bytes;
    };
    const __m256i w = _mm256_set_epi64x(eightAt(commas[3] - 8), eightAt(commas[2] - 8), eightAt(commas[1] - 8),
                                        eightAt(commas[0] - 8));
    const __m256i before = _mm256_set_epi64x(eightAt(starts[3]), eightAt(starts[2]), eightAt(starts[1]),
                                             eightAt(starts[0]));
    const __m256i x = _mm256_xor_si256(w, EachOfFour(0x30 * kEachByte));
    const __m256i notDigit = _mm256_and_si256(_mm256_or_si256(_mm256_add_epi64(x, EachOfFour(0x76 * kEachByte)), x),
                                              EachOfFour(0x8080808080808080u));
    // The point's byte (byte 0 counted as no digit), and the byte before the digits before it.
    const __m256i point = HighestByte(_mm256_or_si256(notDigit, EachOfFour(0x80)));
    const __m256i pointBits = _mm256_slli_epi64(point, 3);
    const __m256i beforePoint =
        _mm256_and_si256(notDigit, _mm256_sub_epi64(_mm256_sllv_epi64(EachOfFour(1), pointBits), EachOfFour(1)));
    const __m256i mark = HighestByte(beforePoint);
    const __m256i markBits = _mm256_slli_epi64(mark, 3);
    const __m256i byteMask = EachOfFour(0xFF);
    const __m256i isPoint =
        _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_srlv_epi64(w, pointBits), byteMask), EachOfFour('.'));
    const __m256i negative =
        _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_srlv_epi64(w, markBits), byteMask), EachOfFour('-'));
    // The word's start within the eight bytes (negative is all ones where the lane is negative).
    const __m256i wordAt = _mm256_add_epi64(_mm256_add_epi64(mark, EachOfFour(1)), negative);
    const __m256i blanks = _mm256_sub_epi64(_mm256_add_epi64(_mm256_cvtepu32_epi64(commaAt), wordAt),
                                            _mm256_add_epi64(_mm256_cvtepu32_epi64(startAt), EachOfFour(8)));
    const __m256i blankBytes =
        _mm256_sub_epi64(_mm256_sllv_epi64(EachOfFour(1), _mm256_slli_epi64(blanks, 3)), EachOfFour(1));
    const __m256i blanksInRange = _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), blanks),
                                                      _mm256_cmpgt_epi64(EachOfFour(8), blanks));
    const __m256i writtenBlanks = _mm256_and_si256(
        blanksInRange,
        _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_xor_si256(before, EachOfFour(kWrittenBlanks)), blankBytes),
                           _mm256_setzero_si256()));
    // A decimal at least, a byte before the digits, and a digit between it and the point.
    const __m256i shape = _mm256_and_si256(
        _mm256_andnot_si256(_mm256_cmpeq_epi64(beforePoint, _mm256_setzero_si256()),
                            _mm256_cmpgt_epi64(EachOfFour(7), point)),
        _mm256_cmpgt_epi64(_mm256_sub_epi64(point, mark), EachOfFour(1)));
    // The point taken out (the digits before it move up one byte) and the bytes before the digits.
    const __m256i allOnes = EachOfFour(~std::uint64_t{0});
    const __m256i afterPoint = _mm256_sllv_epi64(allOnes, _mm256_add_epi64(pointBits, EachOfFour(8)));
    __m256i digits = _mm256_or_si256(_mm256_and_si256(afterPoint, w),
                                     _mm256_andnot_si256(afterPoint, _mm256_slli_epi64(w, 8)));
    const __m256i digitBytes =
        _mm256_slli_epi64(_mm256_sllv_epi64(allOnes, _mm256_add_epi64(markBits, EachOfFour(8))), 8);
    digits = _mm256_and_si256(digits, digitBytes);
    // The digit bytes (the earlier byte the higher digit) as one number: pairs, then fours, then
    // the two fours of each lane.
    digits = _mm256_maddubs_epi16(_mm256_and_si256(digits, EachOfFour(0x0F0F0F0F0F0F0F0Fu)),
                                  _mm256_set1_epi16(0x010A));
    digits = _mm256_madd_epi16(digits, _mm256_set1_epi32(0x00010064));
    digits = _mm256_add_epi64(_mm256_mul_epu32(digits, EachOfFour(10000)), _mm256_srli_epi64(digits, 32));
    // Below 2^52 a whole number is the double whose mantissa holds it, less 2^52: exactly.
    const __m256d twoTo52 = _mm256_set1_pd(4503599627370496.0);
    const __m256d magnitude = _mm256_sub_pd(
        _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(digits, EachOfFour((std::uint64_t{1} << 52) - 1)),
                                            _mm256_castpd_si256(twoTo52))),
        twoTo52);
    const __m256i decimals = _mm256_sub_epi64(EachOfFour(7), point);
    const __m256d powers = _mm256_i64gather_pd(kPowersOfTen.data(), decimals, 8);
    const __m256d value = _mm256_div_pd(magnitude, powers);
    _mm256_storeu_pd(values, _mm256_or_pd(value, _mm256_castsi256_pd(_mm256_and_si256(
                                                     negative, EachOfFour(std::uint64_t{1} << 63)))));
    const __m256i read = _mm256_and_si256(_mm256_and_si256(isPoint, writtenBlanks), shape);
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(read)));
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// The commas and closing brackets of one block of bytes, a bit for each.
struct TBlockMarks {
    std::uint64_t commas;
    std::uint64_t brackets;
};

// One block of each reading's width: 64 bytes with the 512-bit instructions, 32 with the 256-bit
// ones, 16 with those every x86-64 processor has. Inlined only into a caller of the same target.
struct TWideBlock {
    static constexpr std::ptrdiff_t kBytes = 64;
    KVW_WIDE_TARGET static TBlockMarks At(const char* p)
    {
        const __m512i bytes = _mm512_loadu_si512(p);
        return {_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(',')),
                _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(']'))};
    }
};

struct TFourBlock {
    static constexpr std::ptrdiff_t kBytes = 32;
    KVW_FOUR_TARGET static TBlockMarks At(const char* p)
    {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i commas = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(','));
        const __m256i brackets = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(']'));
        return {static_cast<std::uint32_t>(_mm256_movemask_epi8(commas)),
                static_cast<std::uint32_t>(_mm256_movemask_epi8(brackets))};
    }
};

struct TNarrowBlock {
    static constexpr std::ptrdiff_t kBytes = 16;
    static TBlockMarks At(const char* p)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i commas = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(','));
        const __m128i brackets = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(']'));
        return {static_cast<std::uint16_t>(_mm_movemask_epi8(commas)),
                static_cast<std::uint16_t>(_mm_movemask_epi8(brackets))};
    }
};

// As ArrayEnd, a block at a time. It has no target of its own: each caller below flattens it with
// its block into one loop of that caller's instructions.
template <class Block>
const char* ArrayEndByBlocks(const char* p, const char* end, std::size_t& commas)
{
    commas = 0;
    for (; end - p >= Block::kBytes; p += Block::kBytes) {
        const TBlockMarks marks = Block::At(p);
        if (marks.brackets != 0) {
            const int at = std::countr_zero(marks.brackets);
            commas += static_cast<std::size_t>(std::popcount(marks.commas & ((std::uint64_t{1} << at) - 1)));
            return p + at;
        }
        commas += static_cast<std::size_t>(std::popcount(marks.commas));
    }
    for (; p < end && *p != ']'; ++p)
        commas += *p == ',' ? 1 : 0;
    return p < end ? p : nullptr;
}

KVW_WIDE_TARGET __attribute__((flatten)) const char* WideArrayEnd(const char* p, const char* end,
                                                                  std::size_t& commas)
{
    return ArrayEndByBlocks<TWideBlock>(p, end, commas);
}

KVW_FOUR_TARGET __attribute__((flatten)) const char* FourArrayEnd(const char* p, const char* end,
                                                                  std::size_t& commas)
{
    return ArrayEndByBlocks<TFourBlock>(p, end, commas);
}

__attribute__((flatten)) const char* NarrowArrayEnd(const char* p, const char* end, std::size_t& commas)
{
    return ArrayEndByBlocks<TNarrowBlock>(p, end, commas);
}

}  // namespace

#else

bool WideSamplesAvailable()
{
    return false;
}

void AllowWideSamples(bool) {}

bool FourSamplesAvailable()
{
    return false;
}

void AllowFourSamples(bool) {}

#endif

namespace {

std::array<std::atomic<std::uint64_t>, 3> samplesReadAtOnce{};

std::atomic<std::uint64_t>& SamplesReadCount(std::size_t lanes)
{
    return samplesReadAtOnce[lanes == 8 ? 0 : lanes == 4 ? 1 : 2];
}

}  // namespace

std::uint64_t SamplesReadAtOnce(std::size_t lanes)
{
    return SamplesReadCount(lanes).load(std::memory_order_relaxed);
}

void CountSamplesReadAtOnce(std::size_t lanes, std::uint64_t samples)
{
    SamplesReadCount(lanes).fetch_add(samples, std::memory_order_relaxed);
}

// The first closing bracket in [p, end), nullptr when there is none, and how many commas come
// before it: an array of numbers' end and its count of elements but one, in one pass over its
// text where the processor can.
const char* ArrayEnd(const char* p, const char* end, std::size_t& commas)
{
#if defined(KVW_WIDE_SAMPLES)
    if (WideSamplesAvailable())
        return WideArrayEnd(p, end, commas);
    return FourSamplesAvailable() ? FourArrayEnd(p, end, commas) : NarrowArrayEnd(p, end, commas);
#else
    const auto* close = static_cast<const char*>(std::memchr(p, ']', static_cast<std::size_t>(end - p)));
    commas = close != nullptr ? static_cast<std::size_t>(std::count(p, close, ',')) : 0;
    return close;
#endif
}

}  // namespace kvw::kvxsamples
