#pragma once

#include "foundation/DateTimeType.h"
#include "foundation/FormatArg.h"
#include "foundation/FormatSettings.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <stdexcept>

namespace kvw {

// Raised inside the formatter for a bad directive or an argument of the wrong kind; SafeFormat turns it
// into its error text, so callers never see it.
class EFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Format directives: "%" [index ":"] ["-"] [width] ["." precision] type, with "*" for index, width or
// precision taking the next integer argument; "%%" is a percent sign. Types d u x p f n e g s (any case).
// Halves of the decimal text round away from zero; %f, %n default to 2 decimals; extra arguments are ignored.
// Raises EFormatError on a bad directive or argument.
QString FormatChecked(const QString& format, const FormatArgs& args, const TFormatSettings& settings);

// Never raise for a formatting fault: the result is then
// "Exception: <message> in format string "<format>"".
QString SafeFormat(const QString& format, const FormatArgs& args = {});
QString SafeFormatFS(const QString& format, const FormatArgs& args, const TFormatSettings& settings);

// Date-time patterns (letters in any case): d dd ddd dddd, m mm (minutes right after an hour element)
// mmm mmmm, yy yyyy, h hh, n nn, s ss, z zzz, am/pm, "/" and ":" the settings' separators, quoted text
// copied without quotes, any other character copied. Raises EFormatError for a value outside years 1..9999.
QString FormatDateTimePattern(const QString& pattern, TDateTime value, const TFormatSettings& settings);

// "----" when the value cannot be formatted.
QString SafeDateTimeToString(const QString& pattern, TDateTime value);
QString SafeDateTimeToStringFS(const QString& pattern, TDateTime value, const TFormatSettings& settings);

// Byte and character dumps for the debug log; hexadecimal digits are upper case. The shortened dumps
// read at most the first 1024 bytes of their buffer whatever the count says.
inline constexpr int kDumpAddressLimit = 1024;

QString BytesToHexText(const void* buffer, int count);        // "%2.2x " per byte
QString HexDump(const void* buffer, int count, int limit);    // "(n) [01, 02 ... 08, 09]"
QString ByteArrayHexDump(const QByteArray& bytes, int limit); // "(0) []" when empty
QString ByteListTextFS(const void* buffer, int count, const TFormatSettings& settings); // "(n) [..]"
QString ByteListTextBracketed(const void* buffer, int count); // "[n] (..)", "()" when empty
QString BytesToHex(const void* buffer, int count);            // two digits per byte, no separators
QString BytesToHex(const QByteArray& bytes);
QByteArray HexToBytes(const QString& text); // a non-digit counts as 0; an odd last digit is dropped
int HexDigitValue(QChar ch);
// 'text'#13#10: printable runs quoted (quotes not doubled), other characters as "#" and their code;
// " ..." when the text is longer than the limit.
QString ToQuotedCodeLiteralLimited(const QString& text, int limit);
QString ToQuotedCodeLiteral(const QString& text);
// The name the shell's callers know it by.
inline QString ToPascalLiteral(const QString& text)
{
    return ToQuotedCodeLiteral(text);
}
// 'A', CR, LF, 'B': printable runs (and the degree sign) quoted, null/Tab/LF/CR named, others "#code".
QString ControlCharsToText(const QString& text);
QString ControlCharsToText(const QByteArray& bytes); // bytes read as Windows-1252

// Choice and Boolean texts of this module.
QString YesNoText(bool value); // "No", "Yes"
QString YNText(bool value);    // "N", "Y"
QString OnOffText(bool value); // "OFF", "ON"

} // namespace kvw
