/*
 * Converts numbers between settings text and C++ values, whatever the user's locale. The parsers
 * trim the text and return nothing for what they refuse; the formatter writes a non-finite value
 * as "0", so its output can be read back by ParseIniFloat.
 */
#include "settings/IniValueText.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace kvw {

std::optional<qint64> ParseIniInteger(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    // The sign comes before the base prefix, so "-$1F" is -31. Blanks after the sign are accepted.
    if (t.front() == u'-' || t.front() == u'+') {
        negative = t.front() == u'-';
        t = t.mid(1).trimmed();
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t) {
        const bool ok = base == 10 ? c.isDigit() && c.unicode() < 128 : isxdigit(c.toLatin1()) != 0;
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    // The limit holds for both signs, so the negation below cannot overflow; the lowest qint64
    // itself is refused.
    const auto limit = static_cast<qulonglong>(std::numeric_limits<qint64>::max());
    if (!ok || magnitude > limit)
        return std::nullopt;
    const auto value = static_cast<qint64>(magnitude);
    return negative ? -value : value;
}

std::optional<double> ParseIniFloat(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Only one separator form may appear; "1,234.5" is ambiguous and refused.
    if (t.contains(u',') && t.contains(u'.'))
        return std::nullopt;
    // "1,5" becomes "1.5". "1,2,3" becomes "1.2.3", which the conversion refuses.
    t.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FormatIniFloat(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Catches negative zero as well, which would otherwise keep its sign.
    if (value == 0.0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    // 15 significant digits, then the exponent of the rounded value decides the notation.
    QString scientific = QString::number(value, 'e', 14);
    // Rounding can raise the exponent: 999999999999999.9 becomes 1.00000000000000e+15 and is
    // written as "1E15".
    const int ePos = scientific.indexOf(u'e');
    const int exponent = scientific.mid(ePos + 1).toInt();
    QString mantissa = scientific.left(ePos);
    if (mantissa.contains(u'.')) {
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
        if (mantissa.endsWith(u'.'))
            mantissa.chop(1);
    }
    const bool fixed = magnitude >= 0.00001 && exponent < 15;
    if (!fixed)
        return mantissa + u'E' + QString::number(exponent);
    // Keeps 15 significant digits: 0.0015 has exponent -3, so 17 decimals are printed and then
    // trimmed.
    const int decimals = std::max(0, 14 - exponent);
    QString text = QString::number(value, 'f', decimals);
    // Without a point the zeros belong to the number: 100000000000000 must keep them.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace kvw
