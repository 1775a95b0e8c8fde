#pragma once

// The value rules of the number spin edits, apart from their widgets: reading the text, limiting,
// writing the text and stepping. The widgets keep the value in their text, so a step is a text in,
// a text out.

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

namespace kvw {

struct TFSpinEditRules
{
    float MinValue = 0.0F;
    float MaxValue = 0.0F; // equal to MinValue: no limit
    float Increment = 1.0F;
    int Precision = 2;
    bool Detent = false;

    bool HasLimits() const { return MinValue != MaxValue; }
    float Limited(float value) const;
    // The number the text holds, ".", "," and the locale's decimal mark each read as the decimal mark; or
    // nothing for an empty text, a text that is no number or one a single-precision value cannot hold.
    bool ReadNumber(const QString& text, QChar decimalSeparator, float& value) const;
    // ReadNumber, or MinValue when the text holds no number.
    float ReadValue(const QString& text, QChar decimalSeparator) const;
    // The number exactly as the text writes it, in double precision; NaN when it holds none.
    double ReadExactValue(const QString& text, QChar decimalSeparator) const;
    // The limited value with 7 significant digits and Precision decimals.
    QString ValueText(float value, QChar decimalSeparator) const;
    // The text after one step up or down (snapped to a multiple of Increment with Detent).
    QString SteppedText(const QString& text, bool up, QChar decimalSeparator) const;
    // The text that replaces `text` when the edit is left: a number outside the limits is limited,
    // a text that is no number becomes MinValue where limits apply; nothing when the text stays.
    std::optional<QString> ExitText(const QString& text, QChar decimalSeparator) const;
};

// Characters a spin edit takes from the keyboard: a character outside `accepted` passes only when it
// is a control character other than carriage return; with the editor disabled only the control
// characters other than backspace and carriage return pass.
bool IsValidSpinEditChar(QChar c, bool accepted, bool editorEnabled);

struct THexSpinEditRules
{
    std::uint32_t MinValue = 0;
    std::uint32_t MaxValue = 0; // equal to MinValue: no limit
    std::int32_t Increment = 1;

    bool HasLimits() const { return MinValue != MaxValue; }
    std::uint32_t Limited(std::uint32_t value) const;
    bool ReadNumber(const QString& text, std::uint32_t& value) const;
    std::uint32_t ReadValue(const QString& text) const;
    // Upper-case hexadecimal of the limited value, at least 4 digits.
    QString ValueText(std::uint32_t value) const;
    // Up stops at the largest 32-bit value; down never goes below 0.
    std::uint32_t SteppedValue(std::uint32_t value, bool up) const;
    // As for the real-number edit.
    std::optional<QString> ExitText(const QString& text) const;
};

} // namespace kvw
