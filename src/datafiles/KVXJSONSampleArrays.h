#pragma once

// The reading of a samples array's elements where they stand as the writer writes them, for the
// KVX JSON parser; see KVXLoadLimits.h for the limits it keeps.
//
// On x86-64 a samples array is read in two steps: its commas, 64 bytes at a time, then the samples
// as the writer writes them ("\r\n\t\t-12.375,"), each from where its comma is rather than from
// where the one before it ended: eight at once with the 512-bit instructions, else one by one in
// plain 64-bit arithmetic (four at once with the 256-bit instructions where the processor has
// them). Samples are most of a file, and this reads them in a fraction of the
// time of reading them a digit at a time. Each lane reads, from the eight bytes before its comma,
// the last byte that is no digit (the point) and the last before it (the sign or what precedes the
// word), and checks that the element's bytes before the word are the writer's blanks; the value is
// the digits over the power of ten, as TakePlainDecimal computes it. Elements of another form are
// read as any word.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define KVW_WIDE_SAMPLES 1
#endif

namespace kvw::kvxsamples {

inline constexpr std::array<double, 16> kPowersOfTen{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Whether the 512-bit reading is to be used: the processor has it and the test hook allows it.
bool WideSamplesAvailable();
void AllowWideSamples(bool allowed);
// Whether, where the 512-bit reading is not used, samples are read four at once with the 256-bit
// instructions (AVX2): the processor has them and the test hook allows it.
bool FourSamplesAvailable();
void AllowFourSamples(bool allowed);

// How many samples the reading of `lanes` (8 or 4) at once, or of one at a time as the writer
// writes them (1), has given since the program started: what a test reads to know which reading a
// parse took. A parse adds its count once an array is read; elements of other forms count nowhere.
std::uint64_t SamplesReadAtOnce(std::size_t lanes);
void CountSamplesReadAtOnce(std::size_t lanes, std::uint64_t samples);

// The first closing bracket in [p, end), nullptr when there is none, and how many commas come
// before it: an array of numbers' end and its count of elements but one, in one pass over its
// text where the processor can.
const char* ArrayEnd(const char* p, const char* end, std::size_t& commas);

#if defined(KVW_WIDE_SAMPLES)

// The blanks the writer puts before a sample: a line end, then tabs (none in the plain form).
inline constexpr std::uint64_t kWrittenBlanks = 0x090909090909'0A'0Du;
inline constexpr std::uint64_t kEachByte = 0x0101010101010101u;

// A bit for each comma in the 64 bytes from `p`, with the 512-bit instructions.
std::uint64_t WideCommaBits(const char* p);

// The same, 16 bytes at a time with the instructions every x86-64 processor has.
inline std::uint64_t NarrowCommaBits(const char* p)
{
    const __m128i comma = _mm_set1_epi8(',');
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)))} << (16 * i);
    }
    return bits;
}

// The commas of [p, close), one after the other, and then `close`; looked for 64 bytes at a time,
// with the 512-bit instructions when `Wide`.
template <bool Wide>
class TCommaWalk {
public:
    TCommaWalk(const char* p, const char* close) : base_(p), close_(close), bits_(Bits()) {}

    const char* Next()
    {
        while (bits_ == 0) {
            base_ += 64;
            if (base_ >= close_)
                return close_;
            bits_ = Bits();
        }
        const char* comma = base_ + std::countr_zero(bits_);
        bits_ &= bits_ - 1;
        return std::min(comma, close_);
    }

private:
    const char* base_;
    const char* close_;
    std::uint64_t bits_;

    // A bit for each comma in the 64 bytes from `base_`, or in those before `close_`.
    std::uint64_t Bits() const
    {
        if (close_ - base_ >= 64)
            return Wide ? WideCommaBits(base_) : NarrowCommaBits(base_);
        std::uint64_t bits = 0;
        for (std::ptrdiff_t i = 0; i < close_ - base_; ++i)
            bits |= std::uint64_t{base_[i] == ','} << i;
        return bits;
    }
};

// One lane of WideSamples in plain 64-bit arithmetic, for processors without the 512-bit
// instructions: the element [text + start, text + comma) into `value` when it is a sample as the
// writer writes it, else false. The text must hold the eight bytes before the comma and the eight
// from the start.
inline bool NarrowSample(const char* text, std::uint32_t start, std::uint32_t comma, double& value)
{
    std::uint64_t w = 0;
    std::uint64_t before = 0;
    std::memcpy(&w, text + comma - 8, sizeof w);
    std::memcpy(&before, text + start, sizeof before);
    const std::uint64_t x = w ^ (0x30 * kEachByte);
    const std::uint64_t notDigit = ((x + 0x76 * kEachByte) | x) & 0x8080808080808080u;
    // The point's byte, with a decimal after it and a byte before the digits before it.
    const int point = 63 - std::countl_zero(notDigit | 0x80);
    if (point == 63)
        return false;
    const int pointShift = point - 7;
    const std::uint64_t beforePoint = notDigit & ((std::uint64_t{1} << pointShift) - 1);
    if (beforePoint == 0 || ((w >> pointShift) & 0xFF) != '.')
        return false;
    const int mark = 63 - std::countl_zero(beforePoint);
    if (point - mark < 16)
        return false;
    const bool negative = ((w >> (mark - 7)) & 0xFF) == '-';
    const std::int64_t blanks = std::int64_t{comma} - 8 + ((mark + 1) >> 3) - (negative ? 1 : 0) - start;
    if (blanks < 0 || blanks > 7 || ((before ^ kWrittenBlanks) & ((std::uint64_t{1} << (blanks * 8)) - 1)) != 0)
        return false;
    const std::uint64_t afterPoint = ~std::uint64_t{0} << (point + 1);
    std::uint64_t digits = ((afterPoint & w) | (~afterPoint & (w << 8))) & ((~std::uint64_t{0} << (mark + 1)) << 8);
    digits = ((digits & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
    digits = ((digits & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
    digits = ((digits & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[static_cast<std::size_t>((63 - point) >> 3)];
    // The sign as a bit, not a branch: signs alternate as the readings do, and a mispredicted
    // branch here would wait for the division.
    value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) | std::uint64_t{negative} << 63);
    return true;
}

// The elements [text + starts[i], text + commas[i]), i from 0 to 7: their values into `values`, and
// a bit for each that is such a sample. The text must hold the eight bytes before each comma and
// the eight from each start.
unsigned WideSamples(const char* text, const std::uint32_t* starts, const std::uint32_t* commas, double* values);

// The same for four elements, with the 256-bit instructions: a bit for each of the four.
unsigned FourSamples(const char* text, const std::uint32_t* starts, const std::uint32_t* commas, double* values);

#endif

}  // namespace kvw::kvxsamples
