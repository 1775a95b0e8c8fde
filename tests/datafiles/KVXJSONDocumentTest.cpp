#include "datafiles/KVXJSONDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace kvw {
namespace {

using Doc = TKVXJSONDocument;

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::optional<std::vector<double>> ParsedNumbers(const QByteArray& text)
{
    Doc document;
    if (!document.Parse(text))
        return std::nullopt;
    return document.TakeNumbers(document.Member(document.Root(), "a"));
}

// The numbers of member "a" of `{"a":<array>}`; nullopt when the text does not parse. Padded, a
// long member follows the array, as the rest of a file follows a channel's samples: the reader
// looks ahead of an element only where the text goes on far enough. Read with the widest
// instructions this processor has, then with the 256-bit ones, then with neither: all readings must
// agree to the bit.
std::optional<std::vector<double>> NumbersOf(const QByteArray& array, bool padded = false)
{
    const QByteArray pad = padded ? ",\"pad\":\"" + QByteArray(80, ' ') + "\"" : QByteArray();
    const QByteArray text = "{\"a\":" + array + pad + "}";
    std::optional<std::vector<double>> wide = ParsedNumbers(text);
    Doc::AllowWideNumberReading(false);
    const std::optional<std::vector<double>> fourLanes = ParsedNumbers(text);
    Doc::AllowFourLaneNumberReading(false);
    const std::optional<std::vector<double>> oneByOne = ParsedNumbers(text);
    Doc::AllowFourLaneNumberReading(true);
    Doc::AllowWideNumberReading(true);
    for (const auto* narrow : {&fourLanes, &oneByOne}) {
        EXPECT_EQ(wide.has_value(), narrow->has_value()) << array.toStdString();
        if (wide && *narrow) {
            EXPECT_EQ(wide->size(), (*narrow)->size()) << array.toStdString();
            for (std::size_t i = 0; i < std::min(wide->size(), (*narrow)->size()); ++i)
                EXPECT_TRUE(SameBits((*wide)[i], (**narrow)[i]))
                    << array.toStdString() << " element " << i << (narrow == &fourLanes ? " four lanes" : "");
        }
    }
    return wide;
}

// Arrays of bare words are read as they are parsed; any other array takes the general path. Both
// read each element as Number() does, and 0 where it gives none.
TEST(KVXJSONDocument, ArraysReadIntoNumbers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        QByteArray array;
        std::vector<double> numbers;
    } cases[] = {
        {"blanks, signs and a trailing comma", "[ 1, +2.5 ,-0.000,\r\n\t7, ]", {1, 2.5, -0.0, 7}},
        {"number words", "[1e3,INF,-INF,inf,1E-2]", {1000, inf, -inf, inf, 0.01}},
        {"words that are no number", "[true,null,1.2.3,0x10,+,++5,1.,.5]", {0, 0, 0, 0, 0, 0, 1, 0.5}},
        {"empty", "[ ]", {}},
        {"texts and containers", "[1,\"2.5\",{\"b\":3},[4],\"x\"]", {1, 2.5, 0, 0, 0}},
        {"the writer's forms", "[\r\n\t\t\t\t23.457,\r\n\t\t\t\t-123456.780,\r\n-0.063,\r\n7.000\r\n\t\t\t]",
         {23.457, -123456.78, -0.063, 7}},
        {"short decimals and their neighbours", "[-0.5, 1234567.5,12345678.5,0.00000001,1.-5,-7.25\t,-.5,5.]",
         {-0.5, 1234567.5, 12345678.5, 0.00000001, 0, -7.25, -0.5, 5}},
        {"more digits than the exact form takes", "[1234567890123456789,0.1234567890123456789,-9.87654321012345678e5]",
         {1234567890123456789.0, 0.1234567890123456789, -987654.321012345678}},
        {"the writer's widest and narrowest, negative zero",
         "[\r\n\t\t\t\t-999999.999,\r\n\t\t\t\t999999.999,\r\n\t\t\t\t-0.000,\r\n\t\t\t\t0.001,\r\n\t\t\t\t-9.9,"
         "\r\n\t\t\t\t-1234567.5,\r\n\t\t\t\t0.0000001,\r\n\t\t\t\t-12.375\r\n]",
         {-999999.999, 999999.999, -0.0, 0.001, -9.9, -1234567.5, 0.0000001, -12.375}},
        {"exponents and the largest values",
         "[\r\n\t\t\t\t1.5e3,\r\n\t\t\t\t-2.5E-3,\r\n\t\t\t\t1.7976931348623157e308,"
         "\r\n\t\t\t\t-1.7976931348623157E+308,\r\n\t\t\t\t4.9e-324,\r\n\t\t\t\t12.3e,\r\n\t\t\t\t1.5]",
         {1500, -0.0025, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 4.9e-324, 0,
          1.5}},
    };
    for (const bool padded : {false, true}) {
        for (const auto& c : cases) {
            const std::optional<std::vector<double>> numbers = NumbersOf(c.array, padded);
            ASSERT_TRUE(numbers) << c.name << padded;
            ASSERT_EQ(numbers->size(), c.numbers.size()) << c.name << padded;
            for (std::size_t i = 0; i < c.numbers.size(); ++i)
                EXPECT_TRUE(SameBits((*numbers)[i], c.numbers[i]))
                    << c.name << padded << " [" << i << "] " << (*numbers)[i];
        }
        const std::optional<std::vector<double>> nan = NumbersOf("[NAN,nan]", padded);
        ASSERT_TRUE(nan);
        EXPECT_TRUE(std::isnan((*nan)[0]) && std::isnan((*nan)[1]));
    }
}

TEST(KVXJSONDocument, MalformedArraysFailTheParse)
{
    for (const bool padded : {false, true})
        for (const char* array : {"[1 2]", "[,1]", "[1,,2]", "[1", "[1,2", "[1,#]", "[1]]", "[1.5 2.5]", "[\f1.5]",
                                  "[1.5\f]", "[1.5,\v]"})
            EXPECT_FALSE(NumbersOf(array, padded)) << array << padded;
    // A bad element among samples as the writer writes them, wherever it stands.
    for (const char* bad : {"1.5 2.5", "\f1.5", "1.5\r\n1.5", "#", "", "\r\n\t-1.5:"}) {
        for (const int at : {0, 5, 12, 18}) {
            QByteArray array = "[";
            for (int i = 0; i < 20; ++i)
                array += (i == at ? QByteArray(bad) : QByteArray("\r\n\t\t\t\t-12.375")) + (i < 19 ? "," : "");
            EXPECT_FALSE(NumbersOf(array + "]", true)) << bad << " at " << at;
        }
    }
}

// Arrays of words, well formed or not, read as the general path reads them: an array with a text
// in it takes that path. Elements are drawn as the writer writes samples and as it does not, with
// its blanks, others or none, so that arrays mix the quick readings and the word-by-word one.
TEST(KVXJSONDocument, NumberArraysReadAsTheGeneralPath)
{
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    const auto next = [&state](std::uint64_t below) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state % below;
    };
    const auto digits = [&next](std::uint64_t count) {
        QByteArray text;
        for (std::uint64_t i = 0; i < count; ++i)
            text += static_cast<char>('0' + next(10));
        return text;
    };
    static const char* const blanks[] = {"", "\r\n", "\r\n\t\t\t\t", " ", "\n", "\t\t", "\r\n\t\t\t\t\t\t\t"};
    static const char* const words[] = {"1e3", "NAN", "+2.5", "-", "1.", ".5", "-.5", "true", "0x10", "1.2.3", "12345678.5"};
    static const char* const faults[] = {"1 2", "#", "", "\f1.5", "1.5\v", "\"x"};
    int malformed = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::uint64_t count = next(40);
        QList<QByteArray> elements;
        for (std::uint64_t i = 0; i < count; ++i) {
            QByteArray word;
            switch (next(8)) {
            case 0: word = words[next(std::size(words))]; break;
            case 1: word = digits(1 + next(9)); break;
            default:
                word = (next(3) == 0 ? "-" : "") + digits(1 + next(4)) + "." + digits(1 + next(4));
                break;
            }
            elements += blanks[next(std::size(blanks))] + word + (next(4) == 0 ? blanks[next(std::size(blanks))] : "");
        }
        if (count > 0 && next(10) == 0)
            elements[static_cast<qsizetype>(next(count))] = faults[next(std::size(faults))];
        const QByteArray array = "[" + elements.join(',') + "\r\n]";
        const QByteArray general = "[\"general\"," + elements.join(',') + "\r\n]";
        const std::optional<std::vector<double>> quick = NumbersOf(array, true);
        std::optional<std::vector<double>> expected = NumbersOf(general, true);
        ASSERT_EQ(quick.has_value(), expected.has_value()) << array.toStdString();
        if (!quick) {
            ++malformed;
            continue;
        }
        expected->erase(expected->begin());
        ASSERT_EQ(quick->size(), expected->size()) << array.toStdString();
        for (std::size_t i = 0; i < quick->size(); ++i)
            ASSERT_TRUE(SameBits((*quick)[i], (*expected)[i])) << array.toStdString() << " [" << i << "]";
    }
    EXPECT_GT(malformed, 0);
}

// Elements of an array of numbers have no nodes: read as list items they are no objects.
TEST(KVXJSONDocument, NumberArraysHaveNoElementNodesAndAreHandedOverOnce)
{
    Doc document;
    ASSERT_TRUE(document.Parse("{\"a\":[1,2,3],\"b\":[{\"c\":1}]}"));
    const Doc::Index a = document.Member(document.Root(), "a");
    ASSERT_EQ(document.ChildCount(a), 3u);
    EXPECT_EQ(document.ChildAt(a, 1), Doc::NoNode);
    EXPECT_EQ(document.Member(document.ChildAt(a, 1), "c"), Doc::NoNode);
    EXPECT_EQ(document.TakeNumbers(a), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(document.TakeNumbers(a), std::vector<double>());
    EXPECT_EQ(document.TakeNumbers(document.Root()), std::nullopt);
    const Doc::Index b = document.Member(document.Root(), "b");
    EXPECT_NE(document.Member(document.ChildAt(b, 0), "c"), Doc::NoNode);
}

// Plain decimals of up to 15 digits take a quicker path than from_chars: it must give the same
// double, to the last bit.
TEST(KVXJSONDocument, PlainDecimalsReadAsFromChars)
{
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    QByteArray array = "[";
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + static_cast<int>(next() % 17);  // past 15 as well
        const int decimals = static_cast<int>(next() % (digits + 1));
        std::string text = next() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == digits - decimals)
                text += d == 0 ? "0." : ".";
            text += static_cast<char>('0' + next() % 10);
        }
        texts.push_back(text);
        // Each with the writer's blanks before it, or others, or none.
        static const char* const blanks[] = {"", "\r\n", "\r\n\t\t\t\t", " ", "\n\t"};
        array += blanks[next() % 5] + QByteArray::fromStdString(text) + ",";
    }
    array += "]";
    const std::optional<std::vector<double>> numbers = NumbersOf(array);
    ASSERT_TRUE(numbers);
    ASSERT_EQ(numbers->size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        double expected = 0;
        std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), expected);
        ASSERT_TRUE(SameBits((*numbers)[i], expected)) << texts[i];
    }
}

}  // namespace
}  // namespace kvw
