#include "datafiles/KVXJSONDocument.h"

#include "datafiles/KV6KVXFileDeclarations.h"
#include "datafiles/KVXJSONSampleArrays.h"
#include "datafiles/KVXLoadLimits.h"
#include "foundation/Windows1252.h"
#include "platform/PrefaultPages.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <utility>

namespace kvw {

namespace {

using namespace kvxsamples;

// The characters of a bare word: numbers, true, false, null and the writer's NAN, INF and -INF.
constexpr std::array<bool, 256> kWordChars = [] {
    std::array<bool, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        table[static_cast<std::size_t>(c)] = table[static_cast<std::size_t>(c - 'a' + 'A')] = true;
    for (const char c : {'+', '-', '.'})
        table[static_cast<std::size_t>(c)] = true;
    return table;
}();

bool IsWordChar(char c)
{
    return kWordChars[static_cast<unsigned char>(c)];
}

constexpr int kMostPlainDigits = 15;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A whole word "-12.375" of at most 15 digits, as from_chars reads it but faster: the digits as
// an integer and the power of ten are both exact doubles, so their quotient is the correctly
// rounded value, as from_chars gives it. nullopt (and `p` unmoved) for any other word.
std::optional<double> TakePlainDecimal(const char*& p, const char* end)
{
    const char* s = p;
    const bool negative = s < end && *s == '-';
    if (negative)
        ++s;
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    for (; s < end && IsDigit(*s); ++s, ++count)
        digits = digits * 10 + static_cast<std::uint64_t>(*s - '0');
    if (count == 0)
        return std::nullopt;
    if (s < end && *s == '.') {
        for (++s; s < end && IsDigit(*s); ++s, ++count, ++decimals)
            digits = digits * 10 + static_cast<std::uint64_t>(*s - '0');
        if (decimals == 0)
            return std::nullopt;
    }
    if (count > kMostPlainDigits || (s < end && IsWordChar(*s)))
        return std::nullopt;
    p = s;
    const double value = static_cast<double>(digits) / kPowersOfTen[static_cast<std::size_t>(decimals)];
    return negative ? -value : value;
}

// The number a bare word at `p` stands for, as Number() reads a word (one leading '+' allowed,
// the whole word a number), 0 for any other word; `p` moves to the word's end. A number cannot
// run on past its word: what ends the word (a blank, comma or bracket) ends the number too.
double TakeWordNumber(const char*& p, const char* end)
{
    const char* first = *p == '+' ? p + 1 : p;
    if (const std::optional<double> plain = TakePlainDecimal(first, end)) {
        p = first;
        return *plain;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(first, end, value);
    if (error == std::errc() && (stop == end || !IsWordChar(*stop))) {
        p = stop;
        return value;
    }
    while (p < end && IsWordChar(*p))
        ++p;
    return 0.0;
}

}  // namespace

class TKVXJSONDocument::Parser {
public:
    Parser(TKVXJSONDocument& document, void (*alive)(), const NumbersRead& numbersRead)
        : doc_(document), data_(document.bytes_.constData()), size_(static_cast<std::uint32_t>(document.bytes_.size())),
          alive_(alive), numbersRead_(numbersRead)
    {
    }

    bool ParseRoot()
    {
        SkipBlanks();
        if (pos_ >= size_ || data_[pos_] != '{')
            return false;
        if (Value(0, 0, 0) == NoNode)
            return false;
        SkipBlanks();
        return pos_ == size_;
    }

private:
    TKVXJSONDocument& doc_;
    const char* data_;
    std::uint32_t size_;
    void (*alive_)();
    const NumbersRead& numbersRead_;
    std::uint32_t pos_ = 0;

    void SkipBlanks()
    {
        while (pos_ < size_ && TKVXJSONDocument::IsBlank(data_[pos_]))
            ++pos_;
    }

    Index NewNode(Type type, std::uint32_t nameStart, std::uint32_t nameEnd)
    {
        Node node;
        node.type = type;
        node.start = pos_;
        node.nameStart = nameStart;
        node.nameEnd = nameEnd;
        doc_.nodes_.push_back(node);
        return static_cast<Index>(doc_.nodes_.size() - 1);
    }

    Index Value(int depth, std::uint32_t nameStart, std::uint32_t nameEnd)
    {
        SkipBlanks();
        if (pos_ >= size_ || depth > MaxDepth)
            return NoNode;
        const char c = data_[pos_];
        if (c == '{' || c == '[')
            return Container(depth, nameStart, nameEnd, c == '{');
        if (c == '"') {
            const Index index = NewNode(Type::String, nameStart, nameEnd);
            if (!SkipString())
                return NoNode;
            doc_.nodes_[index].end = pos_;
            return index;
        }
        return Word(nameStart, nameEnd);
    }

    Index Word(std::uint32_t nameStart, std::uint32_t nameEnd)
    {
        const std::uint32_t start = pos_;
        while (pos_ < size_ && IsWordChar(data_[pos_]))
            ++pos_;
        if (pos_ == start)
            return NoNode;
        const QByteArrayView word(data_ + start, pos_ - start);
        Type type = Type::Number;
        if (word == "true")
            type = Type::True;
        else if (word == "false")
            type = Type::False;
        else if (word == "null")
            type = Type::Null;
        const std::uint32_t end = pos_;
        pos_ = start;
        const Index index = NewNode(type, nameStart, nameEnd);
        pos_ = end;
        doc_.nodes_[index].end = end;
        return index;
    }

    bool SkipString()
    {
        ++pos_;  // the opening quote
        while (pos_ < size_) {
            const char c = data_[pos_++];
            if (c == '"')
                return true;
            if (c != '\\')
                continue;
            if (pos_ >= size_)
                return false;
            const char e = data_[pos_++];
            if (e == 'u') {
                for (int i = 0; i < 4; ++i, ++pos_)
                    if (pos_ >= size_ || !std::isxdigit(static_cast<unsigned char>(data_[pos_])))
                        return false;
            } else if (!std::strchr("\"\\/bfnrt", e) || e == 0) {
                return false;
            }
        }
        return false;
    }

    Index Container(int depth, std::uint32_t nameStart, std::uint32_t nameEnd, bool object)
    {
        const Index index = NewNode(object ? Type::Object : Type::Array, nameStart, nameEnd);
        const char close = object ? '}' : ']';
        ++pos_;
        if (!object && depth < MaxDepth && NumberArray(index))
            return index;
        std::vector<Index> members;
        SkipBlanks();
        while (pos_ < size_ && data_[pos_] != close) {
            std::uint32_t memberNameStart = 0;
            std::uint32_t memberNameEnd = 0;
            if (object) {
                if (data_[pos_] != '"')
                    return NoNode;
                memberNameStart = pos_;
                if (!SkipString())
                    return NoNode;
                memberNameEnd = pos_;
                SkipBlanks();
                if (pos_ >= size_ || data_[pos_] != ':')
                    return NoNode;
                ++pos_;
            }
            const Index child = Value(depth + 1, memberNameStart, memberNameEnd);
            if (child == NoNode)
                return NoNode;
            members.push_back(child);
            SkipBlanks();
            if (pos_ < size_ && data_[pos_] == ',') {
                ++pos_;
                SkipBlanks();
            } else if (pos_ >= size_ || data_[pos_] != close) {
                return NoNode;
            }
        }
        if (pos_ >= size_)
            return NoNode;
        ++pos_;
        Node& node = doc_.nodes_[index];
        node.end = pos_;
        node.firstChild = static_cast<std::uint32_t>(doc_.children_.size());
        node.childCount = static_cast<std::uint32_t>(members.size());
        doc_.children_.insert(doc_.children_.end(), members.begin(), members.end());
        return index;
    }

    // Before the element at `index` of an array of numbers is read.
    void TellAlive(std::size_t index) const
    {
        if (alive_ != nullptr && index % AliveInterval == 0) [[unlikely]]
            alive_();
    }

    // The elements of the array at `index` (the position just after its bracket) when they are
    // all bare words: checked as the general path checks them and read into numbers, without a
    // node each. False, with the position unmoved, for any other array: the general path reads
    // it (and fails where it is no JSON).
    bool NumberArray(Index index)
    {
        const char* p = data_ + pos_;
        const char* const end = data_ + size_;
        // An array of objects (a file's channels) goes at once, before its elements are counted.
        const char* first = p;
        while (first < end && TKVXJSONDocument::IsBlank(*first))
            ++first;
        if (first == end || (*first != ']' && !IsWordChar(*first)))
            return false;
        // Such an array holds no strings, so its first closing bracket is its end, and it has at
        // most one element more than commas: room for all of them at once.
        std::size_t commas = 0;
        const char* close = ArrayEnd(p, end, commas);
        if (close == nullptr)
            return false;
        std::vector<double> values;
        values.reserve(commas + 1);
        PrefaultPagesForWriting(values.data(), values.capacity() * sizeof(double));
#if defined(KVW_WIDE_SAMPLES)
        const bool inReach = close - data_ <= kLaneOffsetReach;
        const bool read = inReach && WideSamplesAvailable()   ? ReadInBatches<8>(p, close, values)
                          : inReach && FourSamplesAvailable() ? ReadInBatches<4>(p, close, values)
                                                              : ReadInBatches<1>(p, close, values);
#else
        const bool read = ReadOneByOne(p, values);
#endif
        if (!read)
            return false;
        pos_ = static_cast<std::uint32_t>(close - data_) + 1;
        Node& node = doc_.nodes_[index];
        node.numbers = true;
        node.end = pos_;
        node.childCount = static_cast<std::uint32_t>(values.size());
        node.firstChild = static_cast<std::uint32_t>(doc_.numbers_.size());
        doc_.numbers_.push_back(std::move(values));
        if (numbersRead_)
            numbersRead_(node.start, node.end);
        return true;
    }

    // The words from `p` to the array's first closing bracket, one after the other: the reading
    // where the processor is no x86-64.
    bool ReadOneByOne(const char* p, std::vector<double>& values) const
    {
        const char* const end = data_ + size_;
        const auto skipBlanks = [&p, end] {
            while (p < end && TKVXJSONDocument::IsBlank(*p))
                ++p;
        };
        skipBlanks();
        while (p < end && *p != ']') {
            if (!IsWordChar(*p))
                return false;
            TellAlive(values.size());
            values.push_back(TakeWordNumber(p, end));
            skipBlanks();
            if (p < end && *p == ',') {
                ++p;
                skipBlanks();
            } else if (p == end || *p != ']') {
                return false;
            }
        }
        return p < end;
    }

    // The element [a, comma) into `values`: blanks, a bare word, blanks, or nothing at the array's
    // end. False for anything else.
    bool ReadElement(const char* a, const char* comma, const char* close, std::vector<double>& values) const
    {
        while (a < comma && TKVXJSONDocument::IsBlank(*a))
            ++a;
        if (a == comma)
            return comma == close;  // no element after the last comma, or none at all
        if (!IsWordChar(*a))
            return false;
        TellAlive(values.size());
        values.push_back(TakeWordNumber(a, data_ + size_));
        while (a < comma && TKVXJSONDocument::IsBlank(*a))
            ++a;
        return a == comma;
    }

#if defined(KVW_WIDE_SAMPLES)
    // The elements of [p, close): where they lie, 64 at a time, then their values where they are
    // samples as the writer writes them, `Lanes` at once (eight with the 512-bit instructions, four
    // with the 256-bit ones), or one by one.
    template <std::size_t Lanes>
    bool ReadInBatches(const char* p, const char* close, std::vector<double>& values) const
    {
        static_assert(Lanes == 1 || Lanes == 4 || Lanes == 8);
        Q_ASSERT(Lanes == 1 || close - data_ <= kLaneOffsetReach);
        constexpr std::size_t kBatch = 64;
        std::array<std::uint32_t, kBatch> starts{};
        std::array<std::uint32_t, kBatch> ends{};  // each one's comma, or the closing bracket
        TCommaWalk<Lanes == 8> commas(p, close);
        auto start = static_cast<std::uint32_t>(p - data_);
        std::uint64_t readAtOnce = 0;  // by this reading's own way, counted once at the end
        for (bool last = false; !last;) {
            std::size_t count = 0;
            do {
                const char* comma = commas.Next();
                starts[count] = start;
                ends[count] = static_cast<std::uint32_t>(comma - data_);
                start = ends[count] + 1;
                ++count;
                last = comma == close;
            } while (count < kBatch && !last);
            std::size_t i = 0;
            if constexpr (Lanes > 1) {
                // The lanes read the eight bytes before each comma and the eight from each start.
                for (; i + Lanes <= count && ends[i] >= 8 && std::uint64_t{starts[i + Lanes - 1]} + 8 <= size_;
                     i += Lanes) {
                    std::array<double, Lanes> lanes{};
                    unsigned read = 0;
                    if constexpr (Lanes == 8)
                        read = WideSamples(data_, &starts[i], &ends[i], lanes.data());
                    else
                        read = FourSamples(data_, &starts[i], &ends[i], lanes.data());
                    if (read == (1u << Lanes) - 1) [[likely]] {
                        // One of `Lanes` elements in a row at most is due to tell it.
                        const std::size_t past = values.size() % AliveInterval;
                        if (alive_ != nullptr && (past == 0 || past > AliveInterval - Lanes)) [[unlikely]]
                            alive_();
                        for (const double value : lanes)  // a range insert would call memmove
                            values.push_back(value);
                        readAtOnce += Lanes;
                        continue;
                    }
                    for (std::size_t k = 0; k < Lanes; ++k) {
                        if ((read >> k & 1) != 0) {
                            TellAlive(values.size());
                            values.push_back(lanes[k]);
                            ++readAtOnce;
                        } else if (!ReadElement(data_ + starts[i + k], data_ + ends[i + k], close, values)) {
                            return false;
                        }
                    }
                }
            }
            for (; i < count; ++i) {
                double value = 0;
                if (Lanes == 1 && ends[i] >= 8 && std::uint64_t{starts[i]} + 8 <= size_ &&
                    NarrowSample(data_, starts[i], ends[i], value)) {
                    TellAlive(values.size());
                    values.push_back(value);
                    ++readAtOnce;
                } else if (!ReadElement(data_ + starts[i], data_ + ends[i], close, values)) {
                    return false;
                }
            }
        }
        CountSamplesReadAtOnce(Lanes, readAtOnce);
        return true;
    }
#endif
};

void TKVXJSONDocument::AllowWideNumberReading(bool allowed)
{
    AllowWideSamples(allowed);
}

void TKVXJSONDocument::AllowFourLaneNumberReading(bool allowed)
{
    AllowFourSamples(allowed);
}

bool TKVXJSONDocument::Parse(const QByteArray& bytes, void (*alive)(), const NumbersRead& numbersRead)
{
    bytes_ = bytes;
    nodes_.clear();
    children_.clear();
    numbers_.clear();
    if (bytes.size() > kMaxKVXTextBytes)
        return false;
    Parser parser(*this, alive, numbersRead);
    const bool ok = parser.ParseRoot();
    if (!ok) {
        nodes_.clear();
        children_.clear();
        numbers_.clear();
    }
    return ok;
}

bool TKVXJSONDocument::NameEquals(const Node& node, const char* name) const
{
    if (node.nameEnd <= node.nameStart + 1)
        return false;
    const QByteArrayView raw(bytes_.constData() + node.nameStart + 1, node.nameEnd - node.nameStart - 2);
    if (!raw.contains('\\'))
        return raw == QByteArrayView(name);
    return DecodeString(node.nameStart, node.nameEnd) == QLatin1String(name);
}

TKVXJSONDocument::Index TKVXJSONDocument::Member(Index object, const char* name) const
{
    if (object == NoNode || nodes_[object].type != Type::Object)
        return NoNode;
    Index found = NoNode;
    for (std::uint32_t i = 0; i < nodes_[object].childCount; ++i) {
        const Index child = ChildAt(object, i);
        if (NameEquals(nodes_[child], name))
            found = child;
    }
    return found;
}

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

QChar EscapedChar(const char* p, int& length)
{
    length = 2;
    switch (p[1]) {
    case 'b': return u'\b';
    case 't': return u'\t';
    case 'n': return u'\n';
    case 'f': return u'\f';
    case 'r': return u'\r';
    case 'u':
        length = 6;
        return QChar(static_cast<char16_t>((HexValue(p[2]) << 12) | (HexValue(p[3]) << 8) | (HexValue(p[4]) << 4) |
                                           HexValue(p[5])));
    default: return QChar::fromLatin1(p[1]);
    }
}

}  // namespace

QString TKVXJSONDocument::DecodeString(std::uint32_t start, std::uint32_t end) const
{
    const char* first = bytes_.constData() + start + 1;
    const char* last = bytes_.constData() + end - 1;
    // The raw runs between escapes decide the text's encoding as a whole.
    QByteArray raw;
    bool escapes = false;
    for (const char* p = first; p < last; ++p) {
        if (*p == '\\') {
            escapes = true;
            p += p[1] == 'u' ? 5 : 1;
        } else {
            raw.append(*p);
        }
    }
    QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString utf8 = probe.decode(raw);
    const bool isUtf8 = !probe.hasError();
    if (!escapes)
        return isUtf8 ? utf8 : FromWindows1252(raw);
    QString text;
    const char* run = first;
    auto flush = [&](const char* upTo) {
        const QByteArray bytes(run, upTo - run);
        text += isUtf8 ? QString::fromUtf8(bytes) : FromWindows1252(bytes);
    };
    for (const char* p = first; p < last;) {
        if (*p != '\\') {
            ++p;
            continue;
        }
        flush(p);
        int length = 0;
        text += EscapedChar(p, length);
        p += length;
        run = p;
    }
    flush(last);
    return text;
}

std::optional<QString> TKVXJSONDocument::ScalarText(Index index) const
{
    if (index == NoNode)
        return std::nullopt;
    const Node& node = nodes_[index];
    switch (node.type) {
    case Type::String: return DecodeString(node.start, node.end);
    case Type::Number: return QString::fromLatin1(bytes_.constData() + node.start, node.end - node.start);
    case Type::True: return QStringLiteral("1");
    case Type::False: return QStringLiteral("0");
    default: return std::nullopt;
    }
}

std::optional<double> TKVXJSONDocument::Number(Index index) const
{
    if (index == NoNode)
        return std::nullopt;
    const Node& node = nodes_[index];
    double value = 0;
    if (node.type == Type::Number) {
        const char* first = bytes_.constData() + node.start;
        const char* last = bytes_.constData() + node.end;
        if (first != last && *first == '+')
            ++first;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc() && end == last)
            return value;
        return std::nullopt;
    }
    if (node.type == Type::String && ParseKVXNumber(DecodeString(node.start, node.end), value))
        return value;
    return std::nullopt;
}

std::optional<std::vector<double>> TKVXJSONDocument::TakeNumbers(Index array)
{
    if (array == NoNode || nodes_[array].type != Type::Array)
        return std::nullopt;
    const Node& node = nodes_[array];
    if (node.numbers)
        return std::move(numbers_[node.firstChild]);
    std::vector<double> values(node.childCount);
    for (std::uint32_t i = 0; i < node.childCount; ++i)
        values[i] = Number(ChildAt(array, i)).value_or(0.0);
    return values;
}

}  // namespace kvw
