#pragma once

// A lenient JSON reader for KVX files: a comma may stand before a closing brace or bracket, the
// later of two members of one name counts, strings may carry raw 8-bit bytes, and the number
// words NAN, INF and -INF (the writer's text of such reals) are taken as numbers. Values keep
// their byte spans in the file, so the reader can digest exactly what it parsed. Nesting is
// limited so that a hostile file cannot exhaust the stack.
// An array of bare words only (a channel's samples) is read into numbers as it is parsed, each as
// Number() reads a word: its elements get no nodes of their own, so a large file's parse takes
// little more than its bytes and its numbers, and TakeNumbers hands them over without a copy.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kvw {

class TKVXJSONDocument {
public:
    enum class Type : std::uint8_t { Null, False, True, Number, String, Object, Array };

    struct Node {
        Type type = Type::Null;
        bool numbers = false;  // an array of words, read into numbers; firstChild is their list
        std::uint32_t start = 0;  // the value's bytes: [start, end)
        std::uint32_t end = 0;
        std::uint32_t nameStart = 0;  // the member name's opening quote; 0 with nameEnd 0 when none
        std::uint32_t nameEnd = 0;    // just after its closing quote
        std::uint32_t firstChild = 0; // into the child index list
        std::uint32_t childCount = 0;
    };

    static constexpr int MaxDepth = 64;
    using Index = std::uint32_t;
    static constexpr Index NoNode = 0xFFFFFFFFu;

    // The blanks JSON allows between its tokens.
    static constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // False when the bytes are no JSON object (with trailing blanks allowed) or longer than the
    // data-file cap (KVXLoadLimits.h holds the load's limits). `alive`, when
    // given, is called at every AliveInterval-th element of each array of numbers, so that a
    // long parse can tell a freeze detection that it goes on.
    // `numbersRead`, when given, is told the bytes [start, end) of each array read into numbers as
    // soon as it is read: nothing reads them again.
    static constexpr std::uint32_t AliveInterval = 300;
    using NumbersRead = std::function<void(std::uint32_t start, std::uint32_t end)>;
    bool Parse(const QByteArray& bytes, void (*alive)() = nullptr, const NumbersRead& numbersRead = {});
    // Whether arrays of numbers are read with the processor's widest instructions where it has them
    // (the default). Off, they are read as on a processor without them, so that tests can hold both
    // readings to the same results on one machine.
    static void AllowWideNumberReading(bool allowed);
    // Whether, without the widest instructions, they are read four at once with the 256-bit ones
    // where the processor has them (the default); off, as on a processor without those either.
    static void AllowFourLaneNumberReading(bool allowed);

    const QByteArray& Bytes() const { return bytes_; }
    Index Root() const { return 0; }
    const Node& At(Index index) const { return nodes_[index]; }
    std::uint32_t ChildCount(Index index) const { return nodes_[index].childCount; }
    // NoNode for an element of an array of numbers, which reads as no object and no text.
    Index ChildAt(Index index, std::uint32_t n) const
    {
        return nodes_[index].numbers ? NoNode : children_[nodes_[index].firstChild + n];
    }

    // The last member of that name in an object; NoNode when absent or not an object.
    Index Member(Index object, const char* name) const;
    // The value as text: strings decoded (UTF-8, or Windows-1252 when not valid UTF-8), numbers
    // as written, true/false as "1"/"0"; nullopt for null, objects and arrays.
    std::optional<QString> ScalarText(Index index) const;
    // A number or numeric string as a double; nullopt otherwise.
    std::optional<double> Number(Index index) const;
    // The elements of an array, each as Number() reads it and 0 where that gives none; nullopt
    // when the index is no array. An array of numbers is handed over, and is empty afterwards.
    std::optional<std::vector<double>> TakeNumbers(Index array);

private:
    class Parser;

    QByteArray bytes_;
    std::vector<Node> nodes_;
    std::vector<Index> children_;
    std::vector<std::vector<double>> numbers_;

    QString DecodeString(std::uint32_t start, std::uint32_t end) const;
    bool NameEquals(const Node& node, const char* name) const;
};

}  // namespace kvw
