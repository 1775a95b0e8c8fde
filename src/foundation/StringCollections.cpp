/*
 * Stores a record's fields as text items and reads them back in the order they were added, through
 * a cursor shared by the three read methods. Strings are escaped on the way in and unescaped on
 * the way out, while numbers need no escaping. The whole list travels through the comma text
 * routines, which do their own quoting on top.
 */
#include "foundation/StringCollections.h"

#include "foundation/StringUtilities.h"

#include <cmath>

namespace kvw {

QString EscapeCollectionText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            result += QStringLiteral("\\\\");
        } else if (c == u'\r' || c == u'\n') {
            result += QStringLiteral("\\r");
            // CR LF is one break, so its LF is skipped here; otherwise it would read back as two.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QString UnescapeCollectionText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The null character standing in after the last one matches neither escape, so a lone
        // backslash at the end is copied as it is.
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c == u'\\' && next == u'r') {
            result += QStringLiteral("\r\n");
            ++i;
        } else if (c == u'\\' && next == u'\\') {
            result += u'\\';
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QString CollectionFloatText(double value)
{
    if (!std::isfinite(value)) return FloatToExactText(value);
    const QString text = QString::asprintf("%.15G", value);  // C locale whatever the user's is
    const qsizetype e = text.indexOf(u'E');
    if (e < 0) return text;
    // "1.5E-06" -> "1.5E-6", "1E+20" -> "1E20"
    QString exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith(u'-');
    // printf writes a sign in either case, so the first character can go unconditionally: "-06"
    // becomes "06", then "6", and the minus is put back below.
    exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(u'0')) exponent.remove(0, 1);
    return text.left(e + 1) + (negative ? QStringLiteral("-") : QString()) + exponent;
}

double CollectionTextToFloat(const QString& text, double defaultValue)
{
    return ValToFloatDefAnySeparator(text, defaultValue);
}

void TStringCollection::Clear()
{
    FItems.clear();
    FReadIndex = 0;
}

void TStringCollection::AddString(const QString& text)
{
    FItems << EscapeCollectionText(text);
}

void TStringCollection::AddInteger(int32_t value)
{
    FItems << QString::number(value);
}

void TStringCollection::AddFloat(double value)
{
    FItems << CollectionFloatText(value);
}

QString TStringCollection::ReadString(const QString& defaultValue)
{
    if (FReadIndex >= FItems.size()) return defaultValue;
    return UnescapeCollectionText(FItems.at(FReadIndex++));
}

int32_t TStringCollection::ReadInteger(int32_t defaultValue)
{
    if (FReadIndex >= FItems.size()) return defaultValue;
    // The cursor moves on even when the item is no number, so the following fields stay aligned.
    return StrToIntDef(FItems.at(FReadIndex++), defaultValue);
}

double TStringCollection::ReadFloat(double defaultValue)
{
    if (FReadIndex >= FItems.size()) return defaultValue;
    return CollectionTextToFloat(FItems.at(FReadIndex++), defaultValue);
}

QString TStringCollection::CommaText() const
{
    return JoinCommaItems(FItems);
}

void TStringCollection::SetCommaText(const QString& text)
{
    // The read index is left where it was: an object already read from needs ResetReader before
    // the new items are read from the start.
    FItems = SplitCommaItems(text);
}

}  // namespace kvw
