#pragma once

// Value texts of the configuration files: the number forms stored in them, the comma list of
// array values, line splitting and the save-error text.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace kvw {

// Decimal integer with an optional sign and leading blanks; the default for anything else or
// for a value outside 32 bits.
int32_t StrToIntDef(const QString& text, int32_t defaultValue);
// "." as decimal point, optional exponent, leading blanks allowed; the default otherwise.
double ValToFloatDefText(const QString& text, double defaultValue);
// 15 significant digits and a signed four-digit exponent: 1.50000000000000E+0000.
QString FloatToExactTextValue(double value);

// Lines ended by CR LF, CR or LF; a final line end adds no empty line.
QStringList SplitTextLines(const QString& text);

QStringList SplitCommaItems(const QString& commaText);
QString JoinCommaItems(const QStringList& items);

QString FormatSaveError(const QString& routine, const QString& fileName, const QString& message);

// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodeConfigurationBytes(const QByteArray& bytes);

}  // namespace kvw
