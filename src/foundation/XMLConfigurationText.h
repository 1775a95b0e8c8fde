#pragma once

// Value texts of the configuration files: line splitting and the save-error text.

#include <QString>
#include <QStringList>

namespace kvw {

// Lines ended by CR LF, CR or LF; a final line end adds no empty line.
QStringList SplitTextLines(const QString& text);

QString FormatSaveError(const QString& routine, const QString& fileName, const QString& message);

}  // namespace kvw
