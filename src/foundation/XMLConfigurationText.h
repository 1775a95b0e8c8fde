#pragma once

// Value texts of the configuration files: integers, line splitting and the save-error text.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace kvw {

// Decimal integer with an optional sign and leading blanks; the default for anything else or
// for a value outside 32 bits.
int32_t StrToIntDef(const QString& text, int32_t defaultValue);
// Lines ended by CR LF, CR or LF; a final line end adds no empty line.
QStringList SplitTextLines(const QString& text);

QString FormatSaveError(const QString& routine, const QString& fileName, const QString& message);

}  // namespace kvw
