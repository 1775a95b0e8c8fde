/*
 * Adapts file names and "name|patterns" filter strings to what Qt's file dialogs take, using plain
 * text work that keeps no state.
 */
#include "shell/controls/DialogFilters.h"

#include <QFileInfo>

namespace kvw {

QStringList DialogFilterToNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in pairs, so a last name without patterns is dropped and an empty filter
    // gives no filters.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString name = parts.at(i);
        filters.append(name.contains(QLatin1Char('(')) ? name : QStringLiteral("%1 (%2)").arg(name, patterns));
    }
    return filters;
}

QString WithDefaultExtension(const QString& fileName, const QString& defaultExtension)
{
    // The suffix is whatever follows the last dot, so "run.1" gets nothing added while "run" with
    // "prn" becomes "run.prn".
    if (fileName.isEmpty() || defaultExtension.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + defaultExtension;
}

} // namespace kvw
