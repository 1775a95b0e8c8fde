#include "datafiles/KVXJSONDocument.h"

#include "datafiles/KV6KVXFileDeclarations.h"
#include "foundation/Windows1252.h"

#include <QStringDecoder>

#include <cctype>
#include <charconv>
#include <cstring>

namespace kvw {

class TKVXJSONDocument::Parser {
public:
    explicit Parser(TKVXJSONDocument& document)
        : doc_(document), data_(document.bytes_.constData()), size_(static_cast<std::uint32_t>(document.bytes_.size()))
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
    std::uint32_t pos_ = 0;

    void SkipBlanks()
    {
        while (pos_ < size_ && (data_[pos_] == ' ' || data_[pos_] == '\t' || data_[pos_] == '\r' || data_[pos_] == '\n'))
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
        while (pos_ < size_) {
            const char c = data_[pos_];
            const bool wordChar = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  c == '+' || c == '-' || c == '.';
            if (!wordChar)
                break;
            ++pos_;
        }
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
};

bool TKVXJSONDocument::Parse(const QByteArray& bytes)
{
    bytes_ = bytes;
    nodes_.clear();
    children_.clear();
    if (bytes.size() >= static_cast<qsizetype>(NoNode))
        return false;
    Parser parser(*this);
    const bool ok = parser.ParseRoot();
    if (!ok) {
        nodes_.clear();
        children_.clear();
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

}  // namespace kvw
