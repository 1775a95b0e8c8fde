#include "foundation/FloatDigits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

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

namespace {

constexpr std::array<double, kMaxFixedCharsDecimals + 1> kPowersOfTen = {1e0, 1e1, 1e2, 1e3, 1e4,
                                                                       1e5, 1e6, 1e7, 1e8, 1e9};
constexpr std::array<std::int64_t, kMaxFixedCharsDecimals + 1> kIntegerPowersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
// Below this, a value scaled by its decimals has an ulp of at most 1/2 (2^52 is about 4.5e15).
constexpr double kLargestBinaryScaled = 4.0e15;

// The value's magnitude in units of its last decimal as FixedText rounds it, worked out in binary
// where the two cannot differ. The product m x 10^d is exactly s + e (the fma gives the error e of
// the rounded product s), so its rounding half up is known exactly. Rounding the value to 18 digits
// first changes that only when the product lies just below a half, within e of it: those, and
// large or non-finite values, are left to the digits (nullopt).
std::optional<std::int64_t> RoundedUnits(double value, int decimals)
{
    const double power = kPowersOfTen[static_cast<std::size_t>(decimals)];
    const double magnitude = std::fabs(value);
    if (!(magnitude < kLargestBinaryScaled / power))
        return std::nullopt;
    const double scaled = magnitude * power;
    const double error = std::fma(magnitude, power, -scaled);
    const double whole = std::floor(scaled);
    const double aboveHalf = (scaled - whole) - 0.5; // exact: both parts are multiples of the ulp
    if (aboveHalf == 0 && error < 0)
        return std::nullopt;
    return static_cast<std::int64_t>(whole) + (aboveHalf >= 0 ? 1 : 0);
}

} // namespace

char* WriteFixedChars(char* out, double value, int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxFixedCharsDecimals);
    const std::optional<std::int64_t> units = std::isfinite(value) ? RoundedUnits(value, decimals) : std::nullopt;
    if (!units) {
        const QString text = FixedText(value, decimals, u'.');
        for (const QChar c : text)
            *out++ = static_cast<char>(c.unicode());
        return out;
    }
    const std::int64_t unit = kIntegerPowersOfTen[static_cast<std::size_t>(decimals)];
    if (std::signbit(value) && *units != 0)
        *out++ = '-';
    out = std::to_chars(out, out + 20, *units / unit).ptr;
    if (decimals == 0)
        return out;
    *out++ = '.';
    std::int64_t fraction = *units % unit;
    for (int i = decimals - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return out + decimals;
}

char* WriteShortestFixedChars(char* out, double value, int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxFixedCharsDecimals);
    if (!std::isfinite(value))
        return WriteFixedChars(out, value, decimals);
    DecimalDigits d;
    d.negative = std::signbit(value);
    if (value != 0.0) {
        char buffer[64];
        const char* const begin = buffer;
        const char* const end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                              std::chars_format::scientific).ptr; // "d[.ddd]e+XX"
        const char* const e = std::find(begin, end, 'e');
        d.digits.assign(begin, begin + 1);
        if (e - begin > 2)
            d.digits.append(begin + 2, e);
        int exponent = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
        d.exponent = exponent + 1;
        StripTrailingZeros(d);
    }
    RoundDigits(d, d.exponent + decimals);
    if (d.negative && !d.isZero())
        *out++ = '-';
    const auto digitAt = [&d](int position) { // position 0 is the first integer digit
        return position >= 0 && position < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(position)]
                                                                            : '0';
    };
    if (d.exponent <= 0)
        *out++ = '0';
    for (int i = 0; i < d.exponent; ++i)
        *out++ = digitAt(i);
    if (decimals == 0)
        return out;
    *out++ = '.';
    for (int i = 0; i < decimals; ++i)
        *out++ = digitAt(d.exponent + i);
    return out;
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
