#include "foundation/FloatDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kvw {

namespace {

void StripTrailingZeros(DecimalDigits& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

QString SpecialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// The sign is shown only when something other than zero remains after rounding.
QString SignOf(const DecimalDigits& d)
{
    return d.negative && !d.isZero() ? QStringLiteral("-") : QString();
}

QString Grouped(const std::string& integerDigits, QChar thousands)
{
    QString result;
    const int n = static_cast<int>(integerDigits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && !thousands.isNull() && (n - i) % 3 == 0)
            result += thousands;
        result += QChar::fromLatin1(integerDigits[static_cast<size_t>(i)]);
    }
    return result;
}

QString ExponentSuffix(int exponent, int exponentDigits)
{
    QString digits = QString::number(std::abs(exponent));
    while (digits.size() < exponentDigits)
        digits.prepend(u'0');
    return QStringLiteral("E") + (exponent < 0 ? u'-' : u'+') + digits;
}

// The digits of a finite value rounded to `precision` significant digits; false with `special` set
// for infinities and NaN.
bool SignificantDigits(double value, int precision, DecimalDigits& d, QString& special)
{
    if (!ToDecimalDigits(value, &d, &special))
        return false;
    RoundDigits(d, precision);
    return true;
}

// The sign, the first mantissa digit, the separator with the other digits when there are any, then
// the exponent.
QString ScientificText(const DecimalDigits& d, const std::string& mantissa, int exponent, int exponentDigits,
                       QChar decimalSeparator)
{
    QString result = SignOf(d) + QChar::fromLatin1(mantissa[0]);
    if (mantissa.size() > 1)
        result += decimalSeparator + QString::fromLatin1(mantissa.substr(1));
    return result + ExponentSuffix(exponent, exponentDigits);
}

} // namespace

bool ToDecimalDigits(double value, DecimalDigits* out, QString* special)
{
    if (!std::isfinite(value)) {
        if (special)
            *special = SpecialText(value);
        return false;
    }
    DecimalDigits d;
    d.negative = std::signbit(value);
    if (value != 0.0) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                          std::chars_format::scientific, kMaxFloatDigits - 1);
        const std::string text(buffer, result.ptr); // "d.ddd...e+XX"
        const auto e = text.find('e');
        d.digits = text.substr(0, 1) + text.substr(2, e - 2);
        d.exponent = std::atoi(text.c_str() + e + 1) + 1;
        StripTrailingZeros(d);
    }
    *out = d;
    return true;
}

void RoundDigits(DecimalDigits& d, int count)
{
    if (d.isZero() || count >= static_cast<int>(d.digits.size()))
        return;
    if (count < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[static_cast<size_t>(count)] >= '5';
    d.digits.resize(static_cast<size_t>(count));
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    StripTrailingZeros(d);
}

QString FixedText(double value, int decimals, QChar decimalSeparator, QChar thousands)
{
    DecimalDigits d;
    QString special;
    if (!ToDecimalDigits(value, &d, &special))
        return special;
    RoundDigits(d, d.exponent + decimals);
    // Both parts start as zeros of their final length and take the digits that fall inside them.
    std::string integerPart(static_cast<size_t>(std::max(d.exponent, 1)), '0');
    std::string fraction(static_cast<size_t>(std::max(decimals, 0)), '0');
    const int count = static_cast<int>(d.digits.size());
    for (int i = 0; i < count; ++i) {
        const int position = i - d.exponent; // below 0 in the integer part, 0.. in the fraction
        const char digit = d.digits[static_cast<size_t>(i)];
        if (position < 0)
            integerPart[static_cast<size_t>(i)] = digit;
        else if (position < decimals)
            fraction[static_cast<size_t>(position)] = digit;
    }
    QString result = SignOf(d) + Grouped(integerPart, thousands);
    if (decimals > 0)
        result += decimalSeparator + QString::fromLatin1(fraction);
    return result;
}

QString ExponentText(double value, int precision, int exponentDigits, QChar decimalSeparator)
{
    precision = std::clamp(precision, 1, kMaxFloatDigits);
    DecimalDigits d;
    QString special;
    if (!SignificantDigits(value, precision, d, special))
        return special;
    std::string mantissa = d.isZero() ? std::string("0") : d.digits;
    mantissa.resize(static_cast<size_t>(precision), '0');
    return ScientificText(d, mantissa, d.isZero() ? 0 : d.exponent - 1, exponentDigits, decimalSeparator);
}

QString GeneralText(double value, int precision, int exponentDigits, QChar decimalSeparator)
{
    precision = std::clamp(precision, 1, kMaxFloatDigits);
    DecimalDigits d;
    QString special;
    if (!SignificantDigits(value, precision, d, special))
        return special;
    if (d.isZero())
        return QStringLiteral("0");
    if (d.exponent > precision || d.exponent < -3)
        return ScientificText(d, d.digits, d.exponent - 1, exponentDigits, decimalSeparator);
    const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
    return FixedText(value, decimals, decimalSeparator);
}

} // namespace kvw
