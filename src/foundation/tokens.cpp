/*
 * Splits a command line into tokens by walking one shared buffer a character at a time.
 * SetTokenBuffer puts a NUL behind the text and makes its first character current; TokenNextChar
 * moves on and stays on NUL at the end, so the readers need no length checks. They start at the
 * current character and record their result as the last token, so the order of calls decides how
 * the text is split.
 */
#include "foundation/tokens.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <limits>

namespace kvw {
namespace {

struct TTokenState {
    QString buffer{QChar(0)};
    QChar current{0};
    // Runs one ahead of current: with "ab" loaded, current is a and position 2; on the closing NUL
    // position is 4 and grows no further.
    qsizetype position = 1;  // 1-based index of the next character; wide enough for any command line
    QString token;
};

TTokenState& State()
{
    static TTokenState state;
    return state;
}

bool IsSeparator(QChar c)
{
    return c.unicode() == 0 || c == QLatin1Char('\t') || c == QLatin1Char(' ') || c == QLatin1Char(',');
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return IsDigit(c) || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

bool IsIdentifierChar(QChar c)
{
    const char16_t u = c.unicode();
    return IsDigit(c) || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

bool IsStringChar(QChar c, bool quoted)
{
    const char16_t u = c.unicode();
    if (u >= 0xA0) {
        return true;
    }
    if (u < 32 || u > 126) {
        return false;
    }
    if (quoted) {
        return true;
    }
    return u != u'/' && u != u';' && u != u'<' && u != u'>' && u != u'|';
}

bool IsQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// The accept test must refuse NUL: TokenNextChar repeats it at the end, so a test that took it
// would loop for ever.
QString ReadWhile(bool (*accept)(QChar))
{
    QString text;
    while (accept(State().current)) {
        text += State().current;
        TokenNextChar();
    }
    return text;
}

// One quoted part of a literal; false when the end of the buffer came first.
bool ReadQuotedPart(QString* literal)
{
    const QChar quote = State().current;
    TokenNextChar();
    for (;;) {
        if (State().current.unicode() == 0) {
            return false;
        }
        if (State().current == quote) {
            TokenNextChar();
            // A doubled quote stands for one quote character: 'it''s' gives it's. Any other
            // character here means that the part is closed.
            if (State().current != quote) {
                return true;
            }
        }
        *literal += State().current;
        TokenNextChar();
    }
}

bool ParseNumber(const QString& digits, int base, qint32* value)
{
    bool ok = false;
    // Hexadecimal covers all 32 bits and is then taken as signed, so FFFFFFFF gives -1, while
    // decimal 4294967295 is out of range and gives 0.
    if (base == 16) {
        const quint64 v = digits.toULongLong(&ok, 16);
        ok = ok && v <= std::numeric_limits<quint32>::max();
        *value = ok ? static_cast<qint32>(static_cast<quint32>(v)) : 0;
    } else {
        const qint64 v = digits.toLongLong(&ok, 10);
        ok = ok && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
        *value = ok ? static_cast<qint32>(v) : 0;
    }
    return ok;
}

QString QuoteArgument(const QString& argument)
{
    static const QRegularExpression plain(QStringLiteral("^[-/$]?[A-Za-z0-9_]+$"));
    // /opt stays bare, /opt/x gets quotes for its second slash, and an empty argument becomes a
    // pair of quotes.
    if (plain.match(argument).hasMatch() || (!argument.isEmpty() && IsQuote(argument.at(0)))) {
        return argument;
    }
    const QChar quote = argument.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
    return quote + argument + quote;
}

}  // namespace

QString CommandLineFromArguments(const QStringList& arguments)
{
    QStringList parts;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        parts << (i == 0 ? QLatin1Char('"') + arguments.at(0) + QLatin1Char('"') : QuoteArgument(arguments.at(i)));
    }
    return parts.join(QLatin1Char(' '));
}

void LoadCommandLineTokens()
{
    LoadCommandLineTokensFrom(CommandLineFromArguments(QCoreApplication::arguments()));
}

void LoadCommandLineTokensFrom(const QString& commandLine)
{
    qsizetype end = -1;
    if (commandLine.startsWith(QLatin1Char('"'))) {
        end = commandLine.indexOf(QLatin1Char('"'), 1);
    } else {
        end = commandLine.indexOf(QLatin1Char(' '));
    }
    SetTokenBuffer(end < 0 ? QString() : commandLine.mid(end + 1).trimmed());
}

void SetTokenBuffer(const QString& text)
{
    TTokenState& state = State();
    state.buffer = text + QChar(0);
    state.current = state.buffer.at(0);
    state.position = 2;
    state.token.clear();
}

void ClearTokenBuffer()
{
    TTokenState& state = State();
    state.buffer.fill(QChar(0));
    state.token.fill(QChar(0));
    SetTokenBuffer(QString());
}

void TokenNextChar()
{
    TTokenState& state = State();
    if (state.position <= state.buffer.size()) {
        state.current = state.buffer.at(state.position - 1);
        ++state.position;
    } else {
        state.current = QChar(0);
    }
}

void SkipSeparators()
{
    // NUL counts as a separator too, so it needs its own test, or the loop would never leave the
    // end of the buffer.
    while (State().current.unicode() != 0 && IsSeparator(State().current)) {
        TokenNextChar();
    }
}

QString ReadIdentifierToken()
{
    State().token = ReadWhile(IsIdentifierChar);
    return State().token;
}

QString ReadIdentifierUpper()
{
    // Only the returned text is upper case; the last token keeps the case as typed.
    return ReadIdentifierToken().toUpper();
}

QString ReadStringToken()
{
    SkipSeparators();
    QChar terminator = QLatin1Char(' ');
    const bool quoted = IsQuote(State().current);
    if (quoted) {
        terminator = State().current;
        TokenNextChar();
    }
    QString text;
    // A bare token ends at a blank, which is consumed, or before a character IsStringChar refuses,
    // which stays current: a/b gives a and leaves the slash. Unlike in ReadQuotedPart, a doubled
    // quote ends a quoted token.
    while (State().current != terminator && IsStringChar(State().current, quoted)) {
        text += State().current;
        TokenNextChar();
    }
    if (State().current == terminator) {
        TokenNextChar();
    }
    State().token = text;
    return text;
}

qint32 ReadNumberToken()
{
    SkipSeparators();
    qint32 value = 0;
    if (State().current == QLatin1Char('$')) {
        TokenNextChar();
        const QString digits = ReadWhile(IsHexDigit);
        State().token = QLatin1Char('$') + digits;
        ParseNumber(digits, 16, &value);
        return value;
    }
    QString sign;
    if (State().current == QLatin1Char('-')) {
        sign = QStringLiteral("-");
        TokenNextChar();
        SkipSeparators();
    }
    // The sign is parsed with the digits so that -2147483648 fits. Overflow or no digits returns
    // 0, yet the last token keeps what was read.
    State().token = sign + ReadWhile(IsDigit);
    ParseNumber(State().token, 10, &value);
    return value;
}

// Joins adjacent quoted parts, # codes and ^ control characters: 'ab'#13^J gives ab, CR, LF, as J
// (74) less 64 is 10. A broken part ends the literal, and what was gathered until then is
// returned.
QString ReadQuotedLiteralToken()
{
    SkipSeparators();
    QString literal;
    for (;;) {
        const QChar c = State().current;
        if (IsQuote(c)) {
            if (!ReadQuotedPart(&literal)) {
                break;
            }
        } else if (c == QLatin1Char('#')) {
            TokenNextChar();
            const QString digits = ReadWhile(IsDigit);
            bool ok = false;
            const uint code = digits.toUInt(&ok);
            if (!ok || code > 0xFFFF) {
                break;
            }
            literal += QChar(static_cast<char16_t>(code));
        } else if (c == QLatin1Char('^')) {
            TokenNextChar();
            const char16_t upper = State().current.toUpper().unicode();
            if (upper < 64 || upper > 95) {
                break;
            }
            literal += QChar(static_cast<char16_t>(upper - 64));
            TokenNextChar();
        } else {
            break;
        }
    }
    State().token = literal;
    return literal;
}

QString ReadNextToken()
{
    SkipSeparators();
    const QChar c = State().current;
    if (IsQuote(c)) {
        return ReadQuotedLiteralToken();
    }
    // A sign, a $ or other punctuation goes to the identifier reader, which returns an empty token
    // and moves nothing; the caller has to step over it, or the next call stops at the same place.
    if (!IsDigit(c)) {
        return ReadIdentifierToken();
    }
    ReadNumberToken();
    return State().token;
}

QChar TokenCurrentChar()
{
    return State().current;
}

qsizetype TokenPosition()
{
    return State().position;
}

QString CurrentToken()
{
    return State().token;
}

QString TokenBufferText()
{
    // Relies on the buffer ending in NUL, as its initial value and SetTokenBuffer ensure.
    return State().buffer.chopped(1);
}

}  // namespace kvw
