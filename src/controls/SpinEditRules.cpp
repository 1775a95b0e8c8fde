/*
 * Turns the text of a number edit into a value and back, without touching a widget. Reading yields
 * a number or a clear "none", for which callers fall back to MinValue; writing always limits
 * first. A step therefore runs text to value, adds or subtracts Increment, and writes the limited
 * result, while the exit rule returns a replacement only if the text must change. The real-number
 * and hexadecimal rules follow the same plan, but only the real one deals with decimal marks,
 * rounding and snapping.
 */
#include "controls/SpinEditRules.h"

#include "foundation/FloatDigits.h"
#include "foundation/StringUtilities.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kvw {

namespace {

// Significant digits of a single-precision value as the edit shows it.
constexpr int kShownDigits = 7;

// Fixed notation with `decimals` decimals after rounding once to at most 7 significant digits; a value
// with more than 7 integer digits goes to general notation.
QString FixedSignificantText(double value, int decimals, QChar decimalSeparator)
{
    DecimalDigits d;
    QString special;
    if (!ToDecimalDigits(value, &d, &special))
        return special;
    if (d.exponent > kShownDigits)
        return GeneralText(value, kShownDigits, 0, decimalSeparator);
    // The exponent counts the digits before the decimal mark, so 123.456 with 2 decimals keeps 3 +
    // 2 = 5 digits and becomes 123.46, while 12345.678 with 4 decimals is held to 7 digits.
    RoundDigits(d, std::min(kShownDigits, d.exponent + decimals));
    double rounded = 0.0;
    if (!d.isZero()) {
        // Read back with from_chars: the C library's reading would follow the process's numeric locale.
        const std::string text = "0." + d.digits + "e" + std::to_string(d.exponent);
        std::from_chars(text.data(), text.data() + text.size(), rounded);
        if (d.negative)
            rounded = -rounded;
    }
    return FixedText(rounded, decimals, decimalSeparator);
}

} // namespace

float TFSpinEditRules::Limited(float value) const
{
    if (!HasLimits())
        return value;
    if (value < MinValue)
        return MinValue;
    if (value > MaxValue)
        return MaxValue;
    return value;
}

bool TFSpinEditRules::ReadNumber(const QString& text, QChar decimalSeparator, float& value) const
{
    const double number = ReadExactValue(text, decimalSeparator);
    if (!std::isfinite(number))
        return false;
    value = static_cast<float>(number);
    return true;
}

double TFSpinEditRules::ReadExactValue(const QString& text, QChar decimalSeparator) const
{
    constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();
    // A number box has no use for a group separator: ".", "," and the locale's mark are each the
    // decimal mark, so "1.5" typed under a decimal comma is 1.5, never 15. Two marks are no number.
    QString normalised = text.trimmed();
    // All marks become "." before they are counted, so "1,234.5" has two and is refused instead of
    // being read as 1234.5.
    normalised.replace(decimalSeparator, u'.');
    normalised.replace(u',', u'.');
    if (normalised.count(u'.') > 1)
        return kNoNumber;
    const double number = ValToFloatDef(normalised, kNoNumber);
    // The range check keeps the later cast to float in ReadNumber from leaving the range of the
    // type.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
        return kNoNumber;
    return number;
}

float TFSpinEditRules::ReadValue(const QString& text, QChar decimalSeparator) const
{
    float value = 0.0F;
    return ReadNumber(text, decimalSeparator, value) ? value : MinValue;
}

QString TFSpinEditRules::ValueText(float value, QChar decimalSeparator) const
{
    return FixedSignificantText(Limited(value), std::max(Precision, 0), decimalSeparator);
}

QString TFSpinEditRules::SteppedText(const QString& text, bool up, QChar decimalSeparator) const
{
    const float value = ReadValue(text, decimalSeparator);
    const QString stepped = ValueText(up ? value + Increment : value - Increment, decimalSeparator);
    // A zero increment has no multiples, and the division below would fail on it.
    if (!Detent || Increment == 0.0F)
        return stepped;
    // Snaps the value as shown, half away from zero, to a multiple of the increment.
    const double shown = ReadValue(stepped, decimalSeparator);
    // With an increment of 0.5, a step up from 1.3 shows 1.8; 1.8 / 0.5 is 3.6, plus 0.5 is 4.1,
    // cut to 4, which gives 2.0.
    const double quotient = shown / Increment;
    const double multiple = std::trunc(shown >= 0 ? quotient + 0.5 : quotient - 0.5);
    // Limited once more after snapping, so a limit wins over the multiple: with a maximum of 1.8
    // the 2.0 above ends as 1.8.
    return ValueText(static_cast<float>(multiple * Increment), decimalSeparator);
}

std::optional<QString> TFSpinEditRules::ExitText(const QString& text, QChar decimalSeparator) const
{
    float value = 0.0F;
    if (!ReadNumber(text, decimalSeparator, value))
        return HasLimits() ? std::optional(ValueText(MinValue, decimalSeparator)) : std::nullopt;
    // Compared as numbers, not as texts: "1.5" inside the limits stays as typed and is not
    // rewritten as "1.50".
    if (Limited(value) != value)
        return ValueText(value, decimalSeparator);
    return std::nullopt;
}

bool IsValidSpinEditChar(QChar c, bool accepted, bool editorEnabled)
{
    constexpr char16_t kBackspace = 8;
    constexpr char16_t kCarriageReturn = 13;
    const char16_t code = c.unicode();
    const bool valid = accepted || (code < 32 && code != kCarriageReturn);
    if (!valid)
        return false;
    // With the editor disabled Ctrl+C (3) still passes, and so does Ctrl+V (22); the widget has to
    // stop a paste by itself.
    return editorEnabled || (code < 32 && code != kBackspace);
}

std::uint32_t THexSpinEditRules::Limited(std::uint32_t value) const
{
    if (!HasLimits())
        return value;
    if (value < MinValue)
        return MinValue;
    if (value > MaxValue)
        return MaxValue;
    return value;
}

bool THexSpinEditRules::ReadNumber(const QString& text, std::uint32_t& value) const
{
    if (text.isEmpty())
        return false;
    // Checked digit by digit because toULongLong in base 16 would also take a "0x" prefix or
    // blanks around the number.
    for (const QChar c : text) {
        if (c.unicode() > 127 || std::isxdigit(static_cast<unsigned char>(c.toLatin1())) == 0)
            return false;
    }
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok, 16);
    if (!ok || number > std::numeric_limits<std::uint32_t>::max())
        return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

std::uint32_t THexSpinEditRules::ReadValue(const QString& text) const
{
    std::uint32_t value = 0;
    return ReadNumber(text, value) ? value : MinValue;
}

QString THexSpinEditRules::ValueText(std::uint32_t value) const
{
    // Padding only fills up: 26 becomes "001A", while a five-digit number keeps its five digits.
    return QString::number(Limited(value), 16).toUpper().rightJustified(4, u'0');
}

std::uint32_t THexSpinEditRules::SteppedValue(std::uint32_t value, bool up) const
{
    constexpr std::int64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    // The step is 64 bits wide so that sums cannot wrap: FFFFFFFF plus 1 is 100000000 here and is
    // clamped back to FFFFFFFF.
    const std::int64_t step = Increment;
    if (up)
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value + step, 0, kLargest));
    // A step as large as the value or larger ends at 0, as 3 less 5 does. MinValue plays no part
    // here; it is applied when the result is written with ValueText.
    if (value == 0 || step >= value)
        return 0;
    // The upper bound matters for a negative Increment, with which a step down makes the value
    // larger.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value - step, 0, kLargest));
}

std::optional<QString> THexSpinEditRules::ExitText(const QString& text) const
{
    std::uint32_t value = 0;
    if (!ReadNumber(text, value))
        return HasLimits() ? std::optional(ValueText(MinValue)) : std::nullopt;
    if (Limited(value) != value)
        return ValueText(value);
    return std::nullopt;
}

} // namespace kvw
