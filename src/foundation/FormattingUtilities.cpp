/*
 * Expands printf-style format strings with typed arguments. Formatter goes through the string
 * once, copying plain text and, for each directive, parsing it, rendering its argument and padding
 * the result. One argument cursor serves index prefixes, "*" numbers and rendered values, so the
 * order in which they are read decides which argument each one gets. A fault throws EFormatError
 * out of FormatChecked, while SafeFormatFS and SafeFormat return a message as the text instead.
 */
#include "foundation/FormattingUtilities.h"

#include "foundation/FloatDigits.h"

#include <cstdint>
#include <exception>

namespace kvw {

namespace {

// Marks a width or precision that was not given, as distinct from zero: "%f" shows two decimals,
// "%.0f" none.
constexpr int kNone = -1;
constexpr int kDefaultFixedDecimals = 2;
constexpr int kDefaultSignificantDigits = 15;
// A minimum, not a fixed count: 1.5 under "%.3e" gives 1.50E+000.
constexpr int kFormatExponentDigits = 3;
constexpr int kPointerDigits = 8;
// Widths and precisions beyond this are faults, not requests for megabytes of padding.
constexpr int kMaxNumber = 1'000'000;

// One directive in the order index, ":", "-", width, "." with precision, type; all but the type
// may be left out.
struct Directive
{
    bool leftAlign = false;
    int width = kNone;
    int precision = kNone;
    QChar type;
};

// Walks one format string; each directive is parsed and rendered in turn.
class Formatter
{
public:
    Formatter(const QString& format, const FormatArgs& args, const TFormatSettings& settings)
        : format_(format), args_(args), settings_(settings)
    {
    }

    // Works once per object, as the position is not reset. "%5d%%" with 42 gives three spaces, 42
    // and a percent sign. Arguments left over at the end are not reported.
    QString run()
    {
        QString result;
        while (pos_ < format_.size()) {
            const QChar c = format_.at(pos_++);
            if (c != u'%') {
                result += c;
                continue;
            }
            if (peek() == u'%') {
                ++pos_;
                result += u'%';
                continue;
            }
            // Parsing comes before rendering because a "*" takes its argument first: "%*d" with 6
            // and 42 pads 42 to six characters.
            const Directive directive = parseDirective();
            result += pad(render(directive), directive);
        }
        return result;
    }

private:
    // The null character returned at the end matches no digit or mark the parser tests for, so
    // callers need no bounds check of their own.
    QChar peek() const { return pos_ < format_.size() ? format_.at(pos_) : QChar(); }

    // The position is where reading stopped, not where the directive began: "%d" without arguments
    // reports position 2.
    [[noreturn]] void fail(const QString& what) const
    {
        throw EFormatError((what + QStringLiteral(" at position ") + QString::number(pos_)).toStdString());
    }

    // A decimal number, "*" (the next argument, which must be an integer) or nothing.
    int parseNumber()
    {
        if (peek() == u'*') {
            ++pos_;
            const FormatArg& arg = nextArg();
            if (arg.kind() != FormatArg::Kind::Integer)
                fail(QStringLiteral("\"*\" needs an integer argument"));
            if (arg.toInteger() > kMaxNumber)
                fail(QStringLiteral("Number too large in format"));
            return arg.toInteger();
        }
        // isDigit also accepts digits of other scripts, for which subtracting "0" would not give
        // their value; hence the ASCII limit.
        if (!peek().isDigit() || peek().unicode() > 127)
            return kNone;
        qint64 value = 0;
        while (peek().isDigit() && peek().unicode() <= 127) {
            // Checking the limit after each digit keeps value at 10,000,009 or less, so a long run
            // of digits cannot overflow it.
            value = value * 10 + (format_.at(pos_++).unicode() - u'0');
            if (value > kMaxNumber)
                fail(QStringLiteral("Number too large in format"));
        }
        return static_cast<int>(value);
    }

    Directive parseDirective()
    {
        Directive d;
        // This number is an index if ":" follows and the width otherwise. "%1:-8s" reads 1 as the
        // index, then "-", then 8 as the width; "%8s" reads 8 as the width at once.
        int number = parseNumber();
        if (peek() == u':') {
            ++pos_;
            if (number < 0)
                fail(QStringLiteral("Invalid argument index"));
            // Later directives go on from here: "%1:s %s" takes arguments 1 and 2, and "%0:s %0:s"
            // shows the first one twice.
            argIndex_ = number;
            number = kNone;
        }
        if (number == kNone && peek() == u'-') {
            ++pos_;
            d.leftAlign = true;
        }
        d.width = number != kNone ? number : parseNumber();
        if (peek() == u'.') {
            ++pos_;
            // A point with no number after it means precision 0, so "%.f" rounds to a whole
            // number.
            d.precision = parseNumber();
            if (d.precision == kNone)
                d.precision = 0;
        }
        if (pos_ >= format_.size())
            fail(QStringLiteral("Format directive without type"));
        d.type = format_.at(pos_++).toUpper();
        return d;
    }

    const FormatArg& nextArg()
    {
        if (argIndex_ < 0 || argIndex_ >= static_cast<int>(args_.size()))
            fail(QStringLiteral("Missing argument ") + QString::number(argIndex_));
        return args_[static_cast<size_t>(argIndex_++)];
    }

    QString pad(const QString& text, const Directive& d) const
    {
        // The width is a minimum, so longer text is not cut. An absent or negative width also ends
        // here, being below any length.
        if (d.width <= text.size())
            return text;
        return d.leftAlign ? text.leftJustified(d.width, u' ') : text.rightJustified(d.width, u' ');
    }

    [[noreturn]] void mismatch(const Directive& d) const
    {
        fail(QStringLiteral("Argument of the wrong kind for %") + d.type);
    }

    QString render(const Directive& d)
    {
        const FormatArg& arg = nextArg();
        switch (d.type.unicode()) {
        case u'D':
            return renderDecimal(arg, d);
        case u'U':
            return renderUnsigned(arg, d);
        case u'X':
            return renderHex(arg, d);
        case u'P':
            return renderPointer(arg, d);
        case u'F':
        case u'N':
        case u'E':
        case u'G':
            return renderFloat(arg, d);
        case u'S':
            return renderText(arg, d);
        default:
            fail(QStringLiteral("Unknown format type \"") + d.type + u'"');
        }
    }

    // The precision counts digits without the sign: -7 with precision 3 becomes -007. An absent
    // precision is -1 and adds nothing.
    static QString withMinimumDigits(QString digits, int precision)
    {
        const bool negative = digits.startsWith(u'-');
        if (negative)
            digits.remove(0, 1);
        if (precision > digits.size())
            digits = digits.rightJustified(precision, u'0');
        return negative ? QStringLiteral("-") + digits : digits;
    }

    QString renderDecimal(const FormatArg& arg, const Directive& d) const
    {
        if (arg.kind() == FormatArg::Kind::Integer)
            return withMinimumDigits(QString::number(arg.toInteger()), d.precision);
        if (arg.kind() == FormatArg::Kind::Int64)
            return withMinimumDigits(QString::number(arg.toInt64()), d.precision);
        mismatch(d);
    }

    QString renderUnsigned(const FormatArg& arg, const Directive& d) const
    {
        // Going through 32 bits first keeps the sign from spreading into the upper half: an
        // Integer -1 prints 4294967295, an Int64 -1 prints 18446744073709551615.
        if (arg.kind() == FormatArg::Kind::Integer)
            return withMinimumDigits(QString::number(static_cast<std::uint32_t>(arg.toInteger())),
                                     d.precision);
        if (arg.kind() == FormatArg::Kind::Int64)
            return withMinimumDigits(QString::number(static_cast<std::uint64_t>(arg.toInt64())), d.precision);
        mismatch(d);
    }

    QString renderHex(const FormatArg& arg, const Directive& d) const
    {
        std::uint64_t bits = 0;
        if (arg.kind() == FormatArg::Kind::Integer)
            bits = static_cast<std::uint32_t>(arg.toInteger()); // two's complement in 32 bits
        else if (arg.kind() == FormatArg::Kind::Int64)
            bits = static_cast<std::uint64_t>(arg.toInt64());
        else
            mismatch(d);
        return withMinimumDigits(QString::number(bits, 16).toUpper(), d.precision);
    }

    // At least eight digits; a 64-bit address keeps all of its digits rather than losing the high half.
    QString renderPointer(const FormatArg& arg, const Directive& d) const
    {
        if (arg.kind() != FormatArg::Kind::Pointer)
            mismatch(d);
        const auto bits = reinterpret_cast<std::uintptr_t>(arg.toPointer());
        // The directive's own precision is not used; a null pointer prints 00000000.
        return withMinimumDigits(QString::number(static_cast<std::uint64_t>(bits), 16).toUpper(),
                                 kPointerDigits);
    }

    // Integer arguments are refused, not converted, so a whole number must be passed as a double
    // or float.
    QString renderFloat(const FormatArg& arg, const Directive& d) const
    {
        if (arg.kind() != FormatArg::Kind::Float)
            mismatch(d);
        const double value = arg.toFloat();
        const QChar point = settings_.DecimalSeparator;
        switch (d.type.unicode()) {
        case u'F':
            return FixedText(value, d.precision == kNone ? kDefaultFixedDecimals : d.precision, point);
        case u'N':
            // Differs from F only in grouping: 1234.5 gives 1,234.50 with "," and "." as
            // separators, where F gives 1234.50.
            return FixedText(value, d.precision == kNone ? kDefaultFixedDecimals : d.precision, point,
                             settings_.ThousandSeparator);
        case u'E':
            return ExponentText(value, d.precision == kNone ? kDefaultSignificantDigits : d.precision,
                                kFormatExponentDigits, point);
        default:
            // Small and large values switch to scientific notation: 0.0001 stays as it is, 0.00001
            // becomes 1E-005.
            return GeneralText(value, d.precision == kNone ? kDefaultSignificantDigits : d.precision,
                               kFormatExponentDigits, point);
        }
    }

    QString renderText(const FormatArg& arg, const Directive& d) const
    {
        QString text;
        if (arg.kind() == FormatArg::Kind::Text)
            text = arg.toText();
        else if (arg.kind() == FormatArg::Kind::Char)
            text = arg.toChar();
        else
            mismatch(d);
        // For text the precision is a maximum length, applied before padding: "%5.3s" with
        // "abcdef" gives two spaces and "abc".
        return d.precision != kNone && d.precision < text.size() ? text.left(d.precision) : text;
    }

    // These are references, so the string, arguments and settings must outlive the object;
    // FormatChecked uses it as a temporary within one call.
    const QString& format_;
    const FormatArgs& args_;
    const TFormatSettings& settings_;
    qsizetype pos_ = 0;
    int argIndex_ = 0;
};

} // namespace

QString FormatChecked(const QString& format, const FormatArgs& args, const TFormatSettings& settings)
{
    return Formatter(format, args, settings).run();
}

QString SafeFormatFS(const QString& format, const FormatArgs& args, const TFormatSettings& settings)
{
    try {
        return FormatChecked(format, args, settings);
    } catch (const std::exception& error) {
        // Both values go into one arg call, so a "%2" inside the error text is not taken for a
        // place marker.
        return QStringLiteral("Exception: %1 in format string \"%2\"")
            .arg(QString::fromUtf8(error.what()), format);
    }
}

QString SafeFormat(const QString& format, const FormatArgs& args)
{
    // The temporary shared pointer lives until the call returns, so the settings stay valid even
    // if another thread replaces the cached record meanwhile.
    return SafeFormatFS(format, args, *CurrentFormatSettings());
}

QString YesNoText(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString YNText(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

QString OnOffText(bool value)
{
    return value ? QStringLiteral("ON") : QStringLiteral("OFF");
}

} // namespace kvw
