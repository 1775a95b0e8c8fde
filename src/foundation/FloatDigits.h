#pragma once

#include <QChar>
#include <QString>
#include <string>

namespace kvw {

// A finite double as decimal digits: value = (negative ? -1 : 1) * 0.d1d2d3... * 10^exponent.
// Digits carry no trailing zeros; zero has no digits. The digits come from the exact binary value
// rounded to 18 significant digits, and all later rounding is half away from zero on this text.
struct DecimalDigits
{
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
};

inline constexpr int kMaxFloatDigits = 18;

// False for infinities and NaN; `special` then holds "INF", "-INF" or "NAN".
bool ToDecimalDigits(double value, DecimalDigits* out, QString* special);

// Keeps `count` significant digits (count <= 0 keeps none: the value may round up to one unit of the
// first dropped position or become zero).
void RoundDigits(DecimalDigits& d, int count);

// Fixed notation with the given decimals; `thousands` null for no grouping.
QString FixedText(double value, int decimals, QChar decimalSeparator, QChar thousands = QChar());

// The same text with "." and no grouping, written at `out` without temporaries for files that hold
// numbers by the million. Takes 0..kMaxFixedCharsDecimals decimals; the longest text (of the
// largest double) fits in kFixedCharsCapacity. Returns the text's end.
inline constexpr int kMaxFixedCharsDecimals = 9;
inline constexpr int kFixedCharsCapacity = 330;
char* WriteFixedChars(char* out, double value, int decimals);
// As WriteFixedChars, but rounding the shortest decimal text that reads back as the value (what a
// data file keeps of a stored sample) half away from zero: 64.55 gives 64.6 and 64.45 gives 64.5,
// whichever side of the half the nearest binary value lies.
char* WriteShortestFixedChars(char* out, double value, int decimals);
// Scientific notation with `precision` significant digits and at least `exponentDigits` exponent digits.
QString ExponentText(double value, int precision, int exponentDigits, QChar decimalSeparator);
// The shorter of fixed and scientific notation with at most `precision` significant digits.
QString GeneralText(double value, int precision, int exponentDigits, QChar decimalSeparator);

} // namespace kvw
