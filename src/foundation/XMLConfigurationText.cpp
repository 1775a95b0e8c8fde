#include "foundation/XMLConfigurationText.h"

#include "foundation/Windows1252.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace kvw {

namespace {

qsizetype SkipBlanks(const QString& text, qsizetype i)
{
    while (i < text.size() && text.at(i).unicode() >= 1 && text.at(i).unicode() <= 32) ++i;
    return i;
}

bool NeedsQuotes(const QString& item)
{
    for (const QChar c : item)
        if (c.unicode() <= 32 || c == u'"' || c == u',') return true;
    return false;
}

}  // namespace

int32_t StrToIntDef(const QString& text, int32_t defaultValue)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t')) ++i;
    bool ok = false;
    const qlonglong value = QLocale::c().toLongLong(QStringView(text).mid(i), &ok);
    if (!ok || i == text.size() || text.at(text.size() - 1).isSpace()) return defaultValue;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return defaultValue;
    return static_cast<int32_t>(value);
}

double ValToFloatDefText(const QString& text, double defaultValue)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t')) ++i;
    const QStringView rest = QStringView(text).mid(i);
    if (rest.isEmpty() || rest.back().isSpace()) return defaultValue;
    for (const QChar c : rest)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return defaultValue;
    bool ok = false;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double value = c.toDouble(rest, &ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

QString FloatToExactTextValue(double value)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const QString text = QString::asprintf("%.14E", value);  // C locale whatever the user's is
    const qsizetype e = text.indexOf(u'E');
    const QString sign = text.mid(e + 1, 1);
    const QString digits = text.mid(e + 2);
    return text.left(e + 1) + sign + digits.rightJustified(4, u'0');
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines << text.mid(start);
    return lines;
}

QStringList SplitCommaItems(const QString& commaText)
{
    QStringList items;
    qsizetype i = SkipBlanks(commaText, 0);
    while (i < commaText.size()) {
        QString item;
        if (commaText.at(i) == u'"') {
            ++i;
            while (i < commaText.size()) {
                if (commaText.at(i) == u'"') {
                    if (i + 1 < commaText.size() && commaText.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += commaText.at(i++);
            }
        } else {
            while (i < commaText.size() && commaText.at(i) != u',' && commaText.at(i).unicode() > 32)
                item += commaText.at(i++);
        }
        items << item;
        i = SkipBlanks(commaText, i);
        if (i < commaText.size() && commaText.at(i) == u',') {
            i = SkipBlanks(commaText, i + 1);
            if (i >= commaText.size()) items << QString();
        }
    }
    return items;
}

QString JoinCommaItems(const QStringList& items)
{
    if (items.size() == 1 && items.front().isEmpty()) return QStringLiteral("\"\"");
    QStringList parts;
    for (const QString& item : items) {
        if (!NeedsQuotes(item)) {
            parts << item;
            continue;
        }
        QString quoted = item;
        quoted.replace(u'"', QStringLiteral("\"\""));
        parts << u'"' + quoted + u'"';
    }
    return parts.join(u',');
}

QString FormatSaveError(const QString& routine, const QString& fileName, const QString& message)
{
    // The unbalanced parenthesis is the established wording of this message.
    return QStringLiteral("Exception (%1 (%2): %3").arg(routine, fileName, message);
}

QString DecodeConfigurationBytes(const QByteArray& bytes)
{
    return DecodeUtf8OrWindows1252(bytes);
}

}  // namespace kvw
