/*
 * Turns numbers, flags, counts and byte sizes into text, reads numbers back from text, and offers
 * small in-place appends. Numbers meant for storage are written with a fixed "." and come back
 * through ValToFloatDef, so neither direction depends on the user's locale. Counts and sizes are
 * for display: they pass through IntToThousandsText, which takes its separator from the current
 * format settings. The number readers answer malformed or out-of-range text with the caller's
 * default, so a caller that must tell the two apart has to pick a default that cannot occur.
 */
#include "foundation/StringUtilities.h"

#include "foundation/FloatDigits.h"
#include "foundation/FormattingUtilities.h"

#include <QLocale>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kvw {

namespace {

constexpr int kExactDigits = 15;
constexpr int kExactExponentDigits = 4;

// Works on the code alone, so control characters count as blank while a no-break space (code 160)
// does not.
bool IsBlankCode(QChar c)
{
    return c.unicode() <= 32;
}

// The text is a number as Val reads it: blanks, sign, digits with one ".", an optional signed exponent.
bool IsPlainNumber(const std::string& s, std::size_t start)
{
    std::size_t i = start;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." or a lone
    // sign fails.
    int mantissaDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        int exponentDigits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    // Anything left over, a trailing blank included, makes the text not a number.
    return i == s.size();
}

bool IsXmlCharacter(char32_t code)
{
    if (code < 32)
        return code == 9 || code == 10 || code == 13;
    // Surrogates are refused here because KeepPrintableText copies proper pairs before it asks;
    // one that arrives alone has no partner.
    return code != 0xFFFE && code != 0xFFFF && (code < 0xD800 || code > 0xDFFF);
}

} // namespace

bool IsBlank(const QString& text)
{
    for (const QChar c : text)
        if (!IsBlankCode(c))
            return false;
    return true;
}

bool IsNotBlank(const QString& text)
{
    return !IsBlank(text);
}

// The false text comes first, the reverse of the ?: operator: IfThenText("a", "b", true) gives
// "b".
QString IfThenText(const QString& falseText, const QString& trueText, bool flag)
{
    return flag ? trueText : falseText;
}

QString TextIf(const QString& text, bool flag)
{
    return flag ? text : QString();
}

QString TextIfNotBlank(const QString& condition, const QString& text)
{
    return IsNotBlank(condition) ? text : QString();
}

QString TextOrDash(const QString& text, bool flag)
{
    return flag ? text : QStringLiteral("-");
}

QString BoolToLowerText(bool value)
{
    static const QString texts[2] = {QStringLiteral("false"), QStringLiteral("true")};
    return texts[value ? 1 : 0];
}

QString BoolToYesNo(bool value)
{
    return YesNoText(value);
}

QString BoolToOnOff(bool value)
{
    return OnOffText(value);
}

QString BoolToTrueFalse(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString FloatToExactText(double value)
{
    // Any decimal of up to 15 significant digits survives the way into a double and back, which a
    // 16th would not guarantee.
    return ExponentText(value, kExactDigits, kExactExponentDigits, u'.');
}

QString FloatToFixed8Text(double value)
{
    return FixedText(value, 8, u'.');
}

QString FloatToFixed3Text(double value)
{
    return FixedText(value, 3, u'.');
}

double ValToFloatDef(const QString& text, double defaultValue)
{
    const std::string s = text.toStdString();
    std::size_t start = 0;
    while (start < s.size() && s[start] == ' ')
        ++start;
    // The shape is checked first because from_chars would also accept "inf" and "nan".
    if (!IsPlainNumber(s, start))
        return defaultValue;
    // from_chars takes a leading "-" but not a "+". The check above found at least one digit, so
    // this index is in range.
    if (s[start] == '+')
        ++start;
    double value = 0.0;
    const auto result = std::from_chars(s.data() + start, s.data() + s.size(), value);
    // A well-formed number can still be too large for a double: "1e999" ends here with the
    // default.
    if (result.ec != std::errc() || result.ptr != s.data() + s.size())
        return defaultValue;
    return value;
}

double ValToFloatDefAnySeparator(const QString& text, double defaultValue)
{
    QString normalised = text;
    // Grouped numbers do not get through: "1.234,5" turns into "1.234.5", whose second point makes
    // ValToFloatDef return the default.
    normalised.replace(u',', u'.');
    return ValToFloatDef(normalised, defaultValue);
}

std::int32_t StrToIntDef(const QString& text, std::int32_t defaultValue)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool ok = false;
    const qlonglong value = QLocale::c().toLongLong(QStringView(text).mid(i), &ok);
    // The number parser tolerates trailing white space, so it is refused by hand. For an empty
    // text the middle test stops the evaluation before at() would be asked for index -1.
    if (!ok || i == text.size() || text.at(text.size() - 1).isSpace())
        return defaultValue;
    // Parsing in 64 bits lets 2147483648 be recognised as too large instead of wrapping to a
    // negative number.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(value);
}

QString KeepPrintableText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result += c;
            // The increment steps over the low half, which would otherwise be examined again as
            // unpaired and dropped.
            result += text.at(++i);
        } else if (IsXmlCharacter(c.unicode())) {
            result += c;
        }
    }
    return result;
}

QString PadRight(const QString& text, int width)
{
    return text.size() >= width ? text : text.leftJustified(width, u' ');
}

QString LeftText(const QString& text, int count)
{
    return count <= 0 ? QString() : text.left(count);
}

bool IsDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

int DecimalsNeeded(int base, double value)
{
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0 || !std::isfinite(magnitude))
        return 2;
    // For 0.05 and base 0, log10 is about -1.3, its floor -2, and the result 2; 250 gives -2,
    // raised to 0. The 0.0001 keeps exact powers of ten in their own decade when log10 lands a
    // hair low, so 0.001 gives 3 and not 4.
    const double decimals = base - std::floor(std::log10(magnitude) + 0.0001);
    return decimals < 0 ? 0 : static_cast<int>(decimals);
}

int DecimalsNeeded(double value)
{
    return DecimalsNeeded(0, value);
}

QString PluralOf(const QString& noun)
{
    if (noun.isEmpty())
        return QStringLiteral("s");
    const QChar last = noun.back().toLower();
    if (last == u'y') {
        // A vowel before the "y" keeps it: "day" becomes "days", "entry" becomes "entries".
        const QChar before = noun.size() > 1 ? noun.at(noun.size() - 2).toLower() : QChar();
        if (QStringLiteral("aeiou").contains(before) && !before.isNull())
            return noun + u's';
        return noun.left(noun.size() - 1) + QStringLiteral("ies");
    }
    if (last == u's')
        return noun + QStringLiteral("es");
    return noun + u's';
}

QString CountText(const QString& noun, std::int64_t count)
{
    // Just the value 1 is singular; 0 and negative counts take the plural, as in "0 days".
    if (count == 1)
        return QStringLiteral("1 ") + noun;
    return IntToThousandsText(count) + u' ' + PluralOf(noun);
}

// Grouped with integers, not through a float, so that every 64-bit value keeps its digits.
QString IntToThousandsText(std::int64_t value)
{
    const QChar separator = CurrentFormatSettings()->ThousandSeparator;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic gives the lowest 64-bit value its magnitude,
    // 9223372036854775808, where a signed negation would overflow.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const QString digits = QString::number(magnitude);
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: for 1234567 that is
        // before index 1 (six left) and index 4 (three left). A null separator switches grouping
        // off.
        if (i > 0 && (digits.size() - i) % 3 == 0 && !separator.isNull())
            result += separator;
        result += digits.at(i);
    }
    return negative ? u'-' + result : result;
}

QString ByteSizeText(std::int64_t bytes)
{
    constexpr std::int64_t K = 1024;
    constexpr std::int64_t M = K * K;
    constexpr std::int64_t G = M * K;
    constexpr std::int64_t T = G * K;
    const auto scaled = [bytes](std::int64_t unit) {
        return static_cast<double>(bytes) / static_cast<double>(unit);
    };
    // Negative sizes also end here, since they are below every threshold.
    if (bytes < K)
        return SafeFormat("%s b", {IntToThousandsText(bytes)});
    // Below ten units one decimal is shown, above that whole units cut by integer division: 1536
    // bytes is 1.5 K, 20000 bytes is 19 K. The tests rely on rising order, each assuming the
    // smaller ranges are gone.
    if (bytes < 10 * K)
        return SafeFormat("%1.1f K", {scaled(K)});
    if (bytes < M)
        return SafeFormat("%s K", {IntToThousandsText(bytes / K)});
    if (bytes < 10 * M)
        return SafeFormat("%1.1f M", {scaled(M)});
    if (bytes < G)
        return SafeFormat("%s M", {IntToThousandsText(bytes / M)});
    if (bytes < 10 * G)
        return SafeFormat("%1.1f G", {scaled(G)});
    if (bytes < 1024 * G)
        return SafeFormat("%s Gb", {IntToThousandsText(bytes / G)});
    return SafeFormat("%1.1f T", {scaled(T)});
}

void AppendText(QString& text, const QString& addition)
{
    if (!addition.isEmpty())
        text += addition;
}

void AddTextToString(QString& text, const QString& addition)
{
    AppendText(text, addition);
}

void AppendTextByChars(QString& text, const QString& addition)
{
    AppendText(text, addition);
}

void AppendChar(QString& text, QChar ch)
{
    text += ch;
}

void AddCharToString(QString& text, QChar ch)
{
    text += ch;
}

void AppendCR(QString& text)
{
    text += u'\r';
}

// Lines end in CR alone, without LF. Unlike AppendText, an empty line still changes the text, by
// its CR.
void AppendLine(QString& text, const QString& line)
{
    text += line;
    text += u'\r';
}

void AppendFormattedLine(QString& text, const QString& format, const FormatArgs& args)
{
    AppendLine(text, SafeFormat(format, args));
}

// Leaves "_", CR, CR: the marker line followed by an empty one.
void AppendSeparatorLine(QString& text)
{
    AppendLine(text, QStringLiteral("_"));
    AppendCR(text);
}

void DeleteLastChar(QString& text)
{
    if (!text.isEmpty())
        text.chop(1);
}

} // namespace kvw
