// Search, replace and macro routines of the string utilities.
#include "foundation/StringUtilities.h"

#include <QSysInfo>
#include <QtGlobal>
#include <array>

namespace kvw {

namespace {

// Lower-case ASCII letters lie 32 above their capitals. Other characters are returned unchanged,
// so PosText finds "É" only as "É", never as "é".
QChar AsciiUpper(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
}

bool AsciiEqualIgnoringCase(QChar a, QChar b)
{
    return AsciiUpper(a) == AsciiUpper(b);
}

// Names the stored templates may use for values that Linux keeps under other names.
QString EnvironmentFallback(const QString& name)
{
    const QString upper = name.toUpper();
    if (upper == u"USERNAME")
        return qEnvironmentVariable("USER");
    if (upper == u"USERPROFILE")
        return qEnvironmentVariable("HOME");
    if (upper == u"COMPUTERNAME")
        return QSysInfo::machineHostName();
    // Unlike the names above, this one has a default, so a temporary folder is named even when
    // TMPDIR isn't set.
    if (upper == u"TEMP" || upper == u"TMP")
        return qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
    return {};
}

QString EnvironmentValue(const QString& name)
{
    // Environment names are case-sensitive on Linux, so the name is tried as written and then in
    // capitals: "path" finds PATH. A variable that is set but empty counts as found and ends the
    // search.
    const QByteArray key = name.toLocal8Bit();
    if (qEnvironmentVariableIsSet(key.constData()))
        return qEnvironmentVariable(key.constData());
    const QByteArray upper = name.toUpper().toLocal8Bit();
    if (qEnvironmentVariableIsSet(upper.constData()))
        return qEnvironmentVariable(upper.constData());
    return EnvironmentFallback(name);
}

// Applies `transform` to each double-quoted part (quotes included) and copies the rest unchanged.
// An unclosed quoted part at the end is transformed as it stands.
template <typename Transform> QString TransformInsideQuotes(const QString& text, Transform transform)
{
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != u'"') {
            result += text.at(i++);
            continue;
        }
        const qsizetype close = text.indexOf(u'"', i + 1);
        // The end is exclusive: one past the closing quote, or the end of the text when there is
        // none.
        const qsizetype end = close < 0 ? text.size() : close + 1;
        result += transform(text.mid(i, end - i));
        i = end;
    }
    return result;
}

// Bracket kinds in the order they are tried.
constexpr std::array<std::pair<char16_t, char16_t>, 4> kBrackets{
    {{u'<', u'>'}, {u'[', u']'}, {u'{', u'}'}, {u'(', u')'}}};

// Positions of the first opening and first closing character of the first bracket kind present;
// false when that kind has no closing character after its opening one.
bool FindBrackets(const QString& text, qsizetype* open, qsizetype* close)
{
    // The first kind whose opening character occurs decides alone, wherever it stands. In "x (1)
    // <" the angle bracket is tried first and has no partner, so the result is false although the
    // round pair is complete.
    for (const auto& [opening, closing] : kBrackets) {
        const qsizetype o = text.indexOf(QChar(opening));
        if (o < 0)
            continue;
        const qsizetype c = text.indexOf(QChar(closing));
        if (c <= o) // absent, or standing before the opening one: left alone
            return false;
        *open = o;
        *close = c;
        return true;
    }
    return false;
}

} // namespace

// Positions count from 1, leaving 0 for not found: "LO" in "hello" gives 4. An empty search text
// is never found.
int PosText(const QString& sub, const QString& text)
{
    if (sub.isEmpty() || sub.size() > text.size())
        return 0;
    for (qsizetype start = 0; start + sub.size() <= text.size(); ++start) {
        qsizetype k = 0;
        while (k < sub.size() && AsciiEqualIgnoringCase(sub.at(k), text.at(start + k)))
            ++k;
        if (k == sub.size())
            return static_cast<int>(start + 1);
    }
    return 0;
}

int PosFrom(const QString& sub, int from, const QString& text)
{
    if (sub.isEmpty() || from < 1 || from > text.size())
        return 0;
    // A miss is -1 from indexOf, which the added 1 turns into the 0 that means not found.
    return static_cast<int>(text.indexOf(sub, from - 1, Qt::CaseSensitive) + 1);
}

QString StringReplaceEx(const QString& text, const QString& pattern, const QString& replacement, bool all)
{
    // An empty pattern must stop here, because QString::replace would match it between all
    // characters and insert the replacement there.
    if (pattern.isEmpty())
        return text;
    QString result = text;
    if (all)
        return result.replace(pattern, replacement, Qt::CaseSensitive);
    const qsizetype at = result.indexOf(pattern, 0, Qt::CaseSensitive);
    return at < 0 ? result : result.replace(at, pattern.size(), replacement);
}

QString StringReplaceAllIgnoreCase(const QString& text, const QString& pattern, const QString& replacement)
{
    if (pattern.isEmpty())
        return text;
    QString result = text;
    return result.replace(pattern, replacement, Qt::CaseInsensitive);
}

QString ReplaceMacro(const QString& text, const QString& name, const QString& value)
{
    // The caller passes the bare name; the percent signs are added here and replaced along with
    // it. With name "user" and value "Ann", "Hi %User%" becomes "Hi Ann".
    return StringReplaceAllIgnoreCase(text, u'%' + name + u'%', value);
}

QString ReplaceCharOutsideQuotes(const QString& text, QChar ch, const QString& replacement)
{
    QString result;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        // Only the text's character is upper-cased, so a letter in ch has to be passed as a
        // capital to match. The replacement goes in quoted, which keeps a further call for another
        // character from changing it: a+b with A and x gives "x"+b.
        if (!quoted && c != u'"' && c.toUpper() == ch)
            result += u'"' + replacement + u'"';
        else
            result += c;
    }
    return result;
}

QString ReplaceInsideQuotes(const QString& text, const QString& pattern, const QString& replacement)
{
    // The pattern is looked for in one quoted part at a time, so a match can't reach from one part
    // into the next.
    return TransformInsideQuotes(
        text, [&](const QString& part) { return StringReplaceAllIgnoreCase(part, pattern, replacement); });
}

QString ReplaceMacroInsideQuotes(const QString& text, const QString& name, const QString& value)
{
    return ReplaceInsideQuotes(text, u'%' + name + u'%', value);
}

QString ReplaceWordOutsideQuotes(const QString& text, const QString& word, const QString& replacement)
{
    QString result;
    // Holds the characters that match the beginning of the word so far and are not yet written.
    // They end up in the result either as they were or replaced by the quoted replacement.
    QString pending;
    bool quoted = false;
    for (const QChar c : text) {
        if (quoted || c == u'"') {
            // A quote breaks off a partial match, so the held characters are written first to keep
            // the order of the text.
            result += pending;
            pending.clear();
            if (c == u'"')
                quoted = !quoted;
            result += c;
            continue;
        }
        pending += c;
        if (word.startsWith(pending, Qt::CaseInsensitive)) {
            if (pending.size() == word.size()) {
                result += u'"' + replacement + u'"';
                pending.clear();
            }
            continue;
        }
        result += pending;
        pending.clear();
    }
    // The text may end within a partial match; the characters still held belong to the result.
    return result + pending;
}

// Only names between doubled percent signs are handed to the callback; %name% with single signs is
// copied for ReplaceMacro's kind of macro. What the callback returns isn't scanned again, so
// percent signs in a value start no further macro.
QString ReplaceEnvironmentMacroNames(const QString& text, const std::function<QString(const QString& name)>& replace)
{
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != u'%') {
            result += text.at(i++);
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == u'%') {
            const qsizetype close = text.indexOf(QStringLiteral("%%"), i + 2);
            if (close < 0) { // never closed: copied as it stands
                result += text.mid(i);
                break;
            }
            // The 2 skips the opening pair: in %%HOME%% at 0 the closing pair is at 6, giving 4
            // characters from 2, and the scan resumes at 8.
            result += replace(text.mid(i + 2, close - i - 2));
            i = close + 2;
            continue;
        }
        const qsizetype close = text.indexOf(u'%', i + 1);
        const qsizetype end = close < 0 ? text.size() : close + 1;
        // The single-sign macro is copied whole, closing sign included. Otherwise, in %a%%%b%%,
        // that closing sign and the one after it would be taken for the opening of a doubled
        // macro. A sign without a partner takes the rest of the text with it.
        result += text.mid(i, end - i);
        i = end;
    }
    return result;
}

QString ExpandEnvironmentMacros(const QString& text)
{
    return ReplaceEnvironmentMacroNames(text, [](const QString& name) { return EnvironmentValue(name); });
}

QString ExpandEnvironmentMacrosInsideQuotes(const QString& text)
{
    // Quoted parts are delimited before anything is expanded, so a quote within a variable's value
    // doesn't shift where the next part begins.
    return TransformInsideQuotes(text, [](const QString& part) { return ExpandEnvironmentMacros(part); });
}

QString RemoveBracketedText(const QString& text)
{
    qsizetype open = 0;
    qsizetype close = 0;
    if (!FindBrackets(text, &open, &close))
        return text;
    QString result = text;
    // Both brackets go with their content, hence the plus 1: "Report (old)" has them at 7 and 11,
    // so 5 characters are removed and trimming leaves "Report".
    return result.remove(open, close - open + 1).trimmed();
}

QString ExtractBracketedText(const QString& text)
{
    qsizetype open = 0;
    qsizetype close = 0;
    if (!FindBrackets(text, &open, &close))
        return text;
    // The counterpart keeps only what stands between: for the same text, 3 characters from 8,
    // "old". Without a usable pair both routines return the text untouched, not even trimmed.
    return text.mid(open + 1, close - open - 1).trimmed();
}

} // namespace kvw
