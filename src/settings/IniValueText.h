#pragma once

#include <QString>
#include <optional>

namespace kvw {

// Value forms of the settings file. Parsers return nothing for text that is not a value of the
// form, so the caller can keep the key's default and report the one bad key.

// Decimal with an optional sign; "$1F" and "0x1F" are hexadecimal. Surrounding blanks are ignored.
std::optional<qint64> ParseIniInteger(const QString& text);

// "1.5" and "1,5" both read; exponents ("1E-5") are accepted. Not-a-number and infinities are refused.
std::optional<double> ParseIniFloat(const QString& text);

// General format with up to 15 significant digits and "." as the separator whatever the locale:
// fixed notation from 0.00001 up to 15 integral digits, otherwise "1.5E-7" / "2E20".
QString FormatIniFloat(double value);

// Comma-list values use the shared comma texts (SplitCommaItems / JoinCommaItems).

} // namespace kvw
