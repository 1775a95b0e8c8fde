#include "foundation/XMLConfigurationText.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/StringUtilities.h"

#include <QLocale>

#include <limits>

namespace kvw {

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

QStringList SplitTextLines(const QString& text)
{
    TCommaTextStringList lines;
    lines.SetText(text);
    return lines;
}

QString FormatSaveError(const QString& routine, const QString& fileName, const QString& message)
{
    // The unbalanced parenthesis is the established wording of this message.
    return SafeFormat(QStringLiteral("Exception (%s (%s): %s"), {routine, fileName, message});
}

}  // namespace kvw
