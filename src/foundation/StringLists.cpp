// Comma texts, line texts and the two string-list classes of the string utilities.
#include "foundation/FormattingUtilities.h"
#include "foundation/StringUtilities.h"
#include "foundation/Windows1252.h"

#include <algorithm>

namespace kvw {

namespace {

// Code 0 is left out on purpose: AtEnd must still see it, since it ends the text rather than
// separating items.
bool IsSkippable(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// An empty item needs no quotes, because two neighbouring commas already express it; CommaText
// handles the one exception. Code 0 does count here, as outside quotes it would cut the text short
// when read back.
bool NeedsQuotes(const QString& item)
{
    for (const QChar c : item)
        if (c.unicode() <= 32 || c == u'"' || c == u',')
            return true;
    return false;
}

// Inner quotes are doubled so that ReadQuoted can tell them from the closing one: say "hi" becomes
// "say ""hi""".
QString Quoted(const QString& item)
{
    QString result = item;
    result.replace(u'"', QStringLiteral("\"\""));
    return u'"' + result + u'"';
}

// Reads one quoted item starting at the opening quote; a missing closing quote ends it at the end.
QString ReadQuoted(const QString& text, qsizetype& i)
{
    QString item;
    // On return the index stands just past the closing quote, which is where SetCommaText goes on
    // looking for a comma.
    ++i;
    while (i < text.size()) {
        const QChar c = text.at(i++);
        if (c != u'"') {
            item += c;
        } else if (i < text.size() && text.at(i) == u'"') {
            item += u'"';
            ++i;
        } else {
            break;
        }
    }
    return item;
}

// A code 0 outside quotes ends the text, as it ended the original's character buffers.
bool AtEnd(const QString& text, qsizetype i)
{
    return i >= text.size() || text.at(i).unicode() == 0;
}

void SkipBlanks(const QString& text, qsizetype& i)
{
    while (i < text.size() && IsSkippable(text.at(i)))
        ++i;
}

// Lines end at CR, LF or CR LF; a break at the very end adds no empty line.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.append(text.mid(start, i - start));
        // CR LF is stepped over as a whole, or its LF would add an empty line. "a", CR LF, CR LF,
        // "b" gives three lines, the middle one empty.
        i += c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
        start = i;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// Strips codes up to 32, control characters and code 0 included, but no wider Unicode blanks. The
// second loop stops at begin, so a text of blanks alone gives an empty result.
QString TrimmedCodes(const QString& text, bool left, bool right)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (left && begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (right && end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

TCommaTextStringList FromCommaText(const QString& text)
{
    TCommaTextStringList list;
    list.SetCommaText(text);
    return list;
}

} // namespace

QString TCommaTextStringList::CommaText() const
{
    // A single empty item would otherwise give an empty text, which reads back as a list without
    // items.
    if (size() == 1 && at(0).isEmpty())
        return QStringLiteral("\"\"");
    QString result;
    for (qsizetype k = 0; k < size(); ++k) {
        if (k > 0)
            result += u',';
        result += NeedsQuotes(at(k)) ? Quoted(at(k)) : at(k);
    }
    return result;
}

void TCommaTextStringList::SetCommaText(const QString& text)
{
    clear();
    qsizetype i = 0;
    SkipBlanks(text, i);
    while (!AtEnd(text, i)) {
        if (text.at(i) == u'"') {
            append(ReadQuoted(text, i));
        } else {
            const qsizetype start = i;
            // A blank ends an unquoted item just as a comma does, so a b gives two items. At a
            // comma the loop doesn't move and an empty item is appended: ,a gives an empty item
            // and "a".
            while (i < text.size() && text.at(i).unicode() > 32 && text.at(i) != u',')
                ++i;
            append(text.mid(start, i - start));
        }
        SkipBlanks(text, i);
        if (i < text.size() && text.at(i) == u',') {
            // A comma right at the end stands for one more empty item, which the loop would miss
            // because it stops there: a, gives "a" and an empty item.
            if (AtEnd(text, i + 1))
                append(QString());
            ++i;
            SkipBlanks(text, i);
        }
    }
}

QString TCommaTextStringList::Text() const
{
    QString result;
    // The last line gets its CR LF too; SplitLines adds no empty line for it, so the count
    // survives a round trip.
    for (const QString& line : *this)
        result += line + QStringLiteral("\r\n");
    return result;
}

void TCommaTextStringList::SetText(const QString& text)
{
    QStringList::operator=(SplitLines(text));
}

QString TItemStringList::GetItem(int index) const
{
    return index >= 0 && index < size() ? at(index) : QString();
}

void TItemStringList::PutItem(int index, const QString& text)
{
    if (index < 0)
        return;
    // Writing past the end fills the gap with empty items: index 3 in a list of one item appends
    // three, and the last of them takes the text.
    while (size() <= index)
        append(QString());
    (*this)[index] = text;
}

int TItemStringList::GetInteger(int index) const
{
    bool ok = false;
    // The whole item must be a decimal number: "12a" gives 0, not 12, and so does an index outside
    // the list.
    const int value = GetItem(index).toInt(&ok, 10);
    return ok ? value : 0;
}

void TItemStringList::PutInteger(int index, int value)
{
    PutItem(index, QString::number(value));
}

double TItemStringList::GetFloat(int index) const
{
    return ValToFloatDef(GetItem(index), 0.0);
}

void TItemStringList::PutFloat(int index, double value)
{
    // Written in the exact form rather than a rounded one, to be read back by GetFloat.
    PutItem(index, FloatToExactText(value));
}

QStringList SplitCommaItems(const QString& commaText)
{
    return FromCommaText(commaText);
}

QString JoinCommaItems(const QStringList& items)
{
    return TCommaTextStringList(items).CommaText();
}

int CommaTextCount(const QString& text)
{
    return static_cast<int>(FromCommaText(text).size());
}

QString CommaTextItem(const QString& text, int index)
{
    const TCommaTextStringList list = FromCommaText(text);
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

// Appends without re-reading the text, so that long texts grow in linear time.
void AddCommaTextItem(QString& text, const QString& item)
{
    // An empty text means no items, so a first empty item has to be written as a quoted one. Later
    // empty items need only their comma.
    if (text.isEmpty() && item.isEmpty()) {
        text = QStringLiteral("\"\"");
        return;
    }
    if (!text.isEmpty())
        text += u',';
    text += NeedsQuotes(item) ? Quoted(item) : item;
}

QString CommaTextPair(const QString& name, const QString& value)
{
    return TCommaTextStringList({name, value}).CommaText();
}

void AddCommaTextPair(QString& text, const QString& name, const QString& value)
{
    // The pair is a comma text of its own and becomes one item of the outer text, which quotes it
    // for its comma: a and b are added as "a,b". Readers must split twice, as
    // CommaTextToQueryString does.
    AddCommaTextItem(text, CommaTextPair(name, value));
}

QString CommaTextToPlainList(const QString& text)
{
    QString result;
    for (const QString& item : FromCommaText(text)) {
        // Quoting is dropped, so a comma inside an item can't be told from a separator afterwards.
        // Empty items at the start leave no trace, while later ones keep their comma.
        if (!result.isEmpty())
            result += u',';
        result += item;
    }
    return result;
}

QString PlainListToCommaText(const QString& text)
{
    QString lines = text;
    // Commas and line breaks both separate items here, and quotes are ordinary characters: a,b c
    // becomes a,"b c". A comma at the end adds no item, as SplitLines ignores a final break.
    lines.replace(u',', QStringLiteral("\r\n"));
    return TCommaTextStringList(SplitLines(lines)).CommaText();
}

QString LinesToCommaText(const QString& text)
{
    // Only CR separates lines here; an LF stays part of its item. The empty piece after a final CR
    // is dropped, and so is the single empty piece that splitting an empty text yields.
    QStringList lines = text.split(u'\r');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return TCommaTextStringList(lines).CommaText();
}

QString CommaTextToText(const QString& text)
{
    return FromCommaText(text).Text();
}

QString TextToCommaText(const QString& text)
{
    return TCommaTextStringList(SplitLines(text)).CommaText();
}

QString CommaTextToCRLines(const QString& text)
{
    QString result;
    // Only the right side is trimmed, so the indentation of a line survives.
    for (const QString& item : FromCommaText(text))
        result += TrimmedCodes(item, false, true) + u'\r';
    return result;
}

QString CommaTextToSpacedText(const QString& text)
{
    QStringList parts;
    for (const QString& item : FromCommaText(text))
        parts.append(TrimmedCodes(item, true, true));
    return parts.join(u' ');
}

QString CommaTextToLinesLimited(const QString& text, int limit)
{
    const TCommaTextStringList list = FromCommaText(text);
    QString result;
    // A negative limit counts as 0. With five items and a limit of 3, three lines are shown and a
    // closing line counts the other 2.
    const qsizetype shown = std::min<qsizetype>(list.size(), std::max(limit, 0));
    for (qsizetype k = 0; k < shown; ++k)
        result += list.at(k) + u'\r';
    if (shown < list.size())
        result +=
            SafeFormat("... (%s)", {CountText(QStringLiteral("more line"), list.size() - shown)}) + u'\r';
    return result;
}

QString CommaTextToQueryString(const QString& text)
{
    QStringList pairs;
    // Each item is itself a name and value pair. A pair without a value gives an empty right side,
    // "name=".
    for (const QString& item : FromCommaText(text))
        pairs.append(PercentEncode(CommaTextItem(item, 0)) + u'=' + PercentEncode(CommaTextItem(item, 1)));
    return pairs.join(u'&');
}

QString CommaTextToNullList(const QString& text)
{
    QString result;
    for (const QString& item : FromCommaText(text))
        AppendNullTerminated(result, item);
    return result;
}

// The offset of item n is counted from 1, while n is counted from 0. For "a", 0, "bc", 0 the items
// start at 1 and 3; when n runs past the terminators the result is the size plus one, here 6.
int NullListItemOffset(const QString& list, int n)
{
    qsizetype position = 0;
    for (int k = 0; k < n; ++k) {
        const qsizetype zero = list.indexOf(QChar(0), position);
        if (zero < 0)
            return static_cast<int>(list.size() + 1);
        position = zero + 1;
    }
    return static_cast<int>(position + 1);
}

void AppendNullTerminated(QString& list, const QString& text)
{
    list += text;
    list += QChar(0);
}

QString PercentEncode(const QString& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString result;
    for (const char byte : ToWindows1252(text)) {
        // The conversion to unsigned matters: a byte above 127 could be negative as a char, and
        // the shift below would then index before the table.
        const auto b = static_cast<unsigned char>(byte);
        // Only ASCII letters, digits and the dot pass unchanged; a space becomes %20 and a hyphen
        // %2D. The bytes are Windows-1252 and not UTF-8, so é is the single %E9.
        const bool plain =
            b == '.' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (plain) {
            result += QChar(b);
        } else {
            result += u'%';
            result += QChar(kHex[b >> 4]);
            result += QChar(kHex[b & 15]);
        }
    }
    return result;
}

QString Base64ToUrlSafe(const QString& text)
{
    QString result = text;
    // The padding sign is replaced as well, not removed, so the length stays the same and the
    // mapping can be reversed.
    result.replace(u'+', u'-').replace(u'/', u'_').replace(u'=', u'*');
    return result;
}

} // namespace kvw
