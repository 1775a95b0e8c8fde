/*
 * Both forms are built from the number alone. One splits it into prefix bits and a decimal part
 * capped to keep the width fixed; the other pads it or picks a word.
 */
#include "loggermodel/KV6SerialNumbers.h"

#include <algorithm>

namespace kvw {

namespace {

// Both tables are indexed by a four-bit value, so each needs all 16 characters.
constexpr char kFirstLetters[] = "????DLRTGHIEMSXC";
constexpr char kSecondLetters[] = "0??????TGHP?MSXC";

QString ZeroPadded(std::uint32_t value, int digits)
{
    return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

}  // namespace

QString LoggerSerialNumberText(std::uint32_t value)
{
    const std::uint32_t prefix = value >> 28;
    QString text{QLatin1Char(kFirstLetters[prefix])};
    // For example, 47000123h gives "D", then "T" from the next four bits, then 291 padded:
    // "DT000291".
    if (prefix == 4 || prefix == 5) {  // two-letter prefixes
        text += QLatin1Char(kSecondLetters[(value >> 24) & 0xF]);
        return text + ZeroPadded(std::min<std::uint32_t>(value & 0xFFFFFF, 999999), 6);
    }
    return text + ZeroPadded(std::min<std::uint32_t>(value & 0x0FFFFFFF, 9999999), 7);
}

QString SerialNumberText(std::uint32_t value)
{
    if (value > 0 && value < 99999999)
        return ZeroPadded(value, 8);
    switch (value) {
    case 0: return QStringLiteral("blank");
    case 0xFFFFFFFF: return QStringLiteral("uninitialised");
    case 0xFFFFFFFE: return QStringLiteral("not programmed");
    default: return QStringLiteral("invalid");
    }
}

}  // namespace kvw
