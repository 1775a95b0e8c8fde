/*
 * Builds JSON text line by line in one growing byte array. The Begin methods write an opening line
 * and raise the nesting level, and the End methods lower it and write the closing line, so calls
 * must be paired. The writer does not track which member is last: the caller says so, and that
 * decides whether a comma goes before the line end. The typed members convert their value to text
 * and meet in RawMember.
 */
#include "datafiles/KV6JSONTextWriterEx.h"

#include "datafiles/KV6KVXFileDeclarations.h"

namespace kvw {

void TKV6JSONTextWriterEx::Indent()
{
    text_.append(level_, '\t');
}

void TKV6JSONTextWriterEx::Name(const char* name)
{
    if (formatted_)
        Indent();
    text_.append('"');
    // The name is copied unescaped, so it must hold no character that JSON needs escaped.
    text_.append(name);
    text_.append("\":", 2);
}

void TKV6JSONTextWriterEx::EndMember(bool last)
{
    if (!last)
        Comma();
    NewLine();
}

void TKV6JSONTextWriterEx::BeginArray(const char* name)
{
    Name(name);
    text_.append('[');
    NewLine();
    ++level_;
}

void TKV6JSONTextWriterEx::EndArray(bool last)
{
    // Lowered before indenting so that the bracket lines up with its opening line: an array opened
    // at level 2 has its elements at 3 and closes behind two tabs.
    --level_;
    Indent();
    text_.append(']');
    EndMember(last);
}

void TKV6JSONTextWriterEx::BeginObject(const char* name)
{
    Name(name);
    text_.append('{');
    NewLine();
    ++level_;
}

void TKV6JSONTextWriterEx::BeginObjectInArray()
{
    Indent();
    text_.append('{');
    NewLine();
    ++level_;
}

void TKV6JSONTextWriterEx::EndObject(bool last)
{
    --level_;
    Indent();
    text_.append('}');
    EndMember(last);
}

void TKV6JSONTextWriterEx::IntegerMember(const char* name, std::int64_t value, bool last)
{
    RawMember(name, QByteArray::number(value), last);
}

void TKV6JSONTextWriterEx::BooleanMember(const char* name, bool value, bool last)
{
    RawMember(name, value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"), last);
}

void TKV6JSONTextWriterEx::StringMember(const char* name, const QString& value, bool last)
{
    RawMember(name, EscapedString(value), last);
}

void TKV6JSONTextWriterEx::RealMember(const char* name, double value, bool last)
{
    RawMember(name, KVXRealText(value).toLatin1(), last);
}

void TKV6JSONTextWriterEx::RawMember(const char* name, const QByteArray& value, bool last)
{
    Name(name);
    text_.append(value);
    EndMember(last);
}

void TKV6JSONTextWriterEx::SampleElement(double value, bool last)
{
    if (formatted_)
        Indent();
    // One append for the value and its line end: samples are the bulk of a file.
    char line[KVXJSONSampleTextMaxLength + 3];
    // The buffer's three bytes beyond the longest value text take the optional comma, CR and LF.
    // The returned end pointer shows where they go, so no terminator is needed.
    char* end = WriteKVXJSONSampleText(line, value);
    if (!last)
        *end++ = ',';
    *end++ = '\r';
    *end++ = '\n';
    text_.append(line, end - line);
}

QByteArray TKV6JSONTextWriterEx::EscapedString(const QString& value)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    QString escaped;
    escaped.reserve(value.size() + 2);
    escaped.append(u'"');
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        if (c == 0)
            break;
        switch (c) {
        case u'"': escaped.append(QLatin1String("\\\"")); break;
        case u'\\': escaped.append(QLatin1String("\\\\")); break;
        case u'\b': escaped.append(QLatin1String("\\b")); break;
        case u'\t': escaped.append(QLatin1String("\\t")); break;
        case u'\n': escaped.append(QLatin1String("\\n")); break;
        case u'\f': escaped.append(QLatin1String("\\f")); break;
        case u'\r': escaped.append(QLatin1String("\\r")); break;
        default:
            // Control characters without a short escape get four hex digits: 0x1F gives 1 and F
            // after the fixed 00. Everything else is kept as UTF-16 units, so surrogate pairs stay
            // together until the UTF-8 conversion at the end.
            if (c < 0x20) {
                escaped.append(QLatin1String("\\u00"));
                escaped.append(QChar::fromLatin1(hexDigits[c >> 4]));
                escaped.append(QChar::fromLatin1(hexDigits[c & 15]));
            } else {
                escaped.append(ch);
            }
        }
    }
    escaped.append(u'"');
    return escaped.toUtf8();
}

}  // namespace kvw
