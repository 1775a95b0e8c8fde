#pragma once

#include "foundation/FormatArg.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kvw {

// Blank: empty once characters of codes 0..32 are removed from both ends.
bool IsBlank(const QString& text);
bool IsNotBlank(const QString& text);

// Choice texts.
QString IfThenText(const QString& falseText, const QString& trueText, bool flag);
QString TextIf(const QString& text, bool flag);
QString TextIfNotBlank(const QString& condition, const QString& text);
QString TextOrDash(const QString& text, bool flag);

// Boolean texts, false text first: "false"/"true", "No"/"Yes", "OFF"/"ON", "FALSE"/"TRUE".
QString BoolToLowerText(bool value);
QString BoolToYesNo(bool value);
QString BoolToOnOff(bool value);
QString BoolToTrueFalse(bool value);

// Numbers stored in files: "." always, no grouping, no leading blanks.
QString FloatToExactText(double value);  // 15 significant digits, four-digit exponent: 1.00000000000000E+0000
QString FloatToFixed8Text(double value); // 0.50000000
QString FloatToFixed3Text(double value); // -1.250
// Leading blanks, a sign, digits with "." and an optional exponent, and nothing else; otherwise the default.
double ValToFloatDef(const QString& text, double defaultValue);
// ValToFloatDef with "," read as "." too, for texts written under a locale with a decimal comma.
double ValToFloatDefAnySeparator(const QString& text, double defaultValue);
// Decimal integer with an optional sign and leading blanks; the default for anything else or
// for a value outside 32 bits.
std::int32_t StrToIntDef(const QString& text, std::int32_t defaultValue);

// Drops the control characters an XML text cannot hold (codes below 32 other than TAB, LF and CR,
// unpaired surrogates, U+FFFE and U+FFFF); every other character, accented ones included, is kept.
QString KeepPrintableText(const QString& text);

// Small texts.
QString PadRight(const QString& text, int width); // a longer text is not cut
QString LeftText(const QString& text, int count);
bool IsDigit(QChar ch);
// Decimals that show the first significant digit of `value`, counted from `base`: base - floor(log10|value| +
// 0.0001), at least 0; 2 for zero or a value without a logarithm.
int DecimalsNeeded(int base, double value);
int DecimalsNeeded(double value);

// Counts and sizes (locale thousands separator).
QString PluralOf(const QString& noun);
QString CountText(const QString& noun, std::int64_t count);
QString IntToThousandsText(std::int64_t value);
QString ByteSizeText(std::int64_t bytes);

// Search and replace. Positions are 1-based; 0 means not found.
int PosText(const QString& sub, const QString& text);           // ignoring ASCII case
int PosFrom(const QString& sub, int from, const QString& text); // exact case
QString StringReplaceEx(const QString& text, const QString& pattern, const QString& replacement, bool all);
// Every occurrence, exact case.
inline QString ReplaceAllText(const QString& text, const QString& pattern, const QString& replacement)
{
    return StringReplaceEx(text, pattern, replacement, true);
}
QString StringReplaceAllIgnoreCase(const QString& text, const QString& pattern, const QString& replacement);
QString ReplaceMacro(const QString& text, const QString& name, const QString& value); // "%name%", any case
QString ReplaceCharOutsideQuotes(const QString& text, QChar ch, const QString& replacement);
QString ReplaceInsideQuotes(const QString& text, const QString& pattern, const QString& replacement);
QString ReplaceMacroInsideQuotes(const QString& text, const QString& name, const QString& value);
QString ReplaceWordOutsideQuotes(const QString& text, const QString& word, const QString& replacement);
// "%%NAME%%" becomes the environment variable NAME; a single "%" starts a literal run up to the next "%".
QString ExpandEnvironmentMacros(const QString& text);
// The scan of ExpandEnvironmentMacros with what each "%%NAME%%" becomes left to `replace`; an
// unclosed "%%" and the text after it stay as written.
QString ReplaceEnvironmentMacroNames(const QString& text, const std::function<QString(const QString& name)>& replace);
QString ExpandEnvironmentMacrosInsideQuotes(const QString& text);
QString RemoveBracketedText(const QString& text);
QString ExtractBracketedText(const QString& text);

// In-place appends; an empty addition leaves the text untouched.
void AppendText(QString& text, const QString& addition);
void AddTextToString(QString& text, const QString& addition);
void AppendTextByChars(QString& text, const QString& addition);
void AppendChar(QString& text, QChar ch);
void AddCharToString(QString& text, QChar ch);
void AppendCR(QString& text);
void AppendLine(QString& text, const QString& line);
void AppendFormattedLine(QString& text, const QString& format, const FormatArgs& args);
void AppendSeparatorLine(QString& text);
void DeleteLastChar(QString& text);

// Comma texts: one-line lists joined by ",". Writing quotes an item holding a blank, a control
// character, a double quote or a comma (quotes doubled inside); a list of one empty item is "".
// Reading skips codes 1..32 around items; an unquoted blank ends an item like a comma does; a comma at
// the very end adds an empty item. Items hold code 0 only inside quotes (writing quotes them).
class TCommaTextStringList : public QStringList
{
public:
    TCommaTextStringList() = default;
    explicit TCommaTextStringList(const QStringList& items) : QStringList(items) {}

    QString CommaText() const;
    void SetCommaText(const QString& text);
    // Every line followed by CR LF; reading ends a line at CR, LF or CR LF.
    QString Text() const;
    void SetText(const QString& text);
};

// A comma-text record addressed by position.
class TItemStringList : public TCommaTextStringList
{
public:
    using TCommaTextStringList::TCommaTextStringList;

    QString GetItem(int index) const; // empty outside the list
    void PutItem(int index,
                 const QString& text); // grows the list with empty items; a negative index is ignored
    int GetInteger(int index) const;   // 0 when the item is not a decimal integer
    void PutInteger(int index, int value);
    double GetFloat(int index) const;       // ValToFloatDef, default 0
    void PutFloat(int index, double value); // FloatToExactText
};

// Comma-text routines (items numbered from 0); they never raise.
QStringList SplitCommaItems(const QString& commaText);
QString JoinCommaItems(const QStringList& items);
int CommaTextCount(const QString& text);
QString CommaTextItem(const QString& text, int index);
void AddCommaTextItem(QString& text, const QString& item);
QString CommaTextPair(const QString& name, const QString& value);
void AddCommaTextPair(QString& text, const QString& name, const QString& value);
QString CommaTextToPlainList(const QString& text);
QString PlainListToCommaText(const QString& text);
QString LinesToCommaText(const QString& text);
QString CommaTextToText(const QString& text);
QString TextToCommaText(const QString& text);
QString CommaTextToCRLines(const QString& text);
QString CommaTextToSpacedText(const QString& text);
QString CommaTextToLinesLimited(const QString& text, int limit);
QString CommaTextToQueryString(const QString& text);

// Null lists: texts each followed by a code-0 character.
QString CommaTextToNullList(const QString& text);
int NullListItemOffset(const QString& list,
                       int n); // 1-based, just after the n-th code 0; past the end when short
void AppendNullTerminated(QString& list, const QString& text);

// Every character but ".", digits and ASCII letters as "%" and the two upper-case hex digits of its
// Windows-1252 byte.
QString PercentEncode(const QString& text);
QString Base64ToUrlSafe(const QString& text); // "+" -> "-", "/" -> "_", "=" -> "*"

} // namespace kvw
