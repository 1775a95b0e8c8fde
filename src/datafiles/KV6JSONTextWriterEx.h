#pragma once

// The line-oriented text writer of the JSON form of KVX files. Lines end in CR LF; the nesting
// level gives the TABs in front of member lines in the formatted form, while the plain form still
// indents the brace of an object in an array and every closing brace or bracket.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kvw {

class TKV6JSONTextWriterEx {
public:
    explicit TKV6JSONTextWriterEx(bool formatted) : formatted_(formatted) {}

    const QByteArray& Text() const { return text_; }
    int Level() const { return level_; }
    void Reserve(qsizetype bytes) { text_.reserve(bytes); }

    void AppendChar(char c) { text_.append(c); }
    void AppendText(const QByteArray& text) { text_.append(text); }
    void Indent();
    void NewLine() { text_.append("\r\n", 2); }
    void Comma() { text_.append(','); }
    // The name, indented when formatted, and the colon.
    void Name(const char* name);

    void BeginArray(const char* name);
    void EndArray(bool last);
    void BeginObject(const char* name);
    void BeginObjectInArray();
    void EndObject(bool last);

    void IntegerMember(const char* name, std::int64_t value, bool last);
    void BooleanMember(const char* name, bool value, bool last);
    void StringMember(const char* name, const QString& value, bool last);
    void RealMember(const char* name, double value, bool last);
    // A bare value (already in its text form) as a member.
    void RawMember(const char* name, const QByteArray& value, bool last);
    void SampleElement(double value, bool last);

    // The string with its quotes and escapes, as UTF-8; a zero character ends it.
    static QByteArray EscapedString(const QString& value);

private:
    void EndMember(bool last);

    QByteArray text_;
    int level_ = 0;
    bool formatted_;
};

}  // namespace kvw
