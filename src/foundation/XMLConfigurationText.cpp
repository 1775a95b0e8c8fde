#include "foundation/XMLConfigurationText.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/StringUtilities.h"

namespace kvw {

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
