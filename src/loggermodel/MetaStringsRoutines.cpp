/*
 * Expands %Name% macros with values of the computer and program, and converts them to and from the
 * bracketed tokens kept in user data. One table links each macro name to a two-letter code and,
 * for host values, a function that makes the value. Expansion replaces a macro by its value for
 * good, while encoding writes code and value together, so that "%User%" becomes "[USBob]" and can
 * be shown as "Bob" or turned back into the macro. The e-mail and print functions add macros of
 * their own and leave the data-set macros to ExpandDataSetMetaStrings, which they call last.
 */
#include "loggermodel/MetaStringsRoutines.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/VersionUtilities.h"
#include "foundation/WindowsUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <QRegularExpression>
#include <exception>

namespace kvw {

namespace {

// Stands in for names the system may leave empty, so that the sentence or header they go into has
// no gap.
QString OrUnknown(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("Unknown") : value;
}

// The host entries come first and the four logger entries, which have no value function, last.
// kHostMetaStringCount must stop before those four, since calling an empty std::function throws.
// Codes must be two letters long, unique and not "EV", because the decoder reads exactly two
// characters and treats EV apart.
std::vector<TMetaStringEntry> BuildFullTable()
{
    // Makes a value function for a constant text. The closure owns its QString, so nothing refers
    // back to the argument.
    const auto fixed = [](const char* text) { return [value = QString::fromLatin1(text)] { return value; }; };
    return {
        {QStringLiteral("User"), QStringLiteral("US"), [] { return OrUnknown(GetLoggedOnUserName()); }},
        {QStringLiteral("Computer"), QStringLiteral("CO"), [] { return GetLocalComputerName(); }},
        {QStringLiteral("WorkGroup"), QStringLiteral("WG"), [] { return OrUnknown(GetUserDomainName()); }},
        {QStringLiteral("Company"), QStringLiteral("CY"),
         [] { return OrUnknown(GetRegisteredOrganization()); }},
        {QStringLiteral("Version"), QStringLiteral("VE"),
         [] {
             const TVersionNumber v = GetProgramVersion();
             return SafeFormat(QStringLiteral("%1d.%1d"), {v.major, v.minor});
         }},
        {QStringLiteral("FullVersion"), QStringLiteral("VF"), [] { return ProgramFullVersionText(); }},
        {QStringLiteral("Build"), QStringLiteral("BU"),
         [] { return SafeFormat(QStringLiteral("%d"), {GetProgramVersion().build}); }},
        {QStringLiteral("Release"), QStringLiteral("RE"), fixed("Retail")},
        {QStringLiteral("Date"), QStringLiteral("DA"), [] { return ShortDateText(LocalNow()); }},
        {QStringLiteral("Time"), QStringLiteral("TI"), [] { return LongTimeText(LocalNow()); }},
        {QStringLiteral("DateTime"), QStringLiteral("DT"), [] { return DateTimeOrNeverText(LocalNow()); }},
        {QStringLiteral("Units"), QStringLiteral("UN"),
         [] { return DisplayUnitIsFahrenheit() ? QStringLiteral("F") : QStringLiteral("C"); }},
        // The encoding the program saves its own data files in.
        {QStringLiteral("SaveFormat"), QStringLiteral("SF"),
         [] {
             // A negative setting is taken as format 0; cast directly, -1 would become the largest
             // unsigned number.
             const int format = GlobalSettings().Files.LocalFilesKVXEncodingFormat;
             return EncodingFormatName(format < 0 ? 0u : static_cast<unsigned>(format));
         }},
        {QStringLiteral("Encryption"), QStringLiteral("EF"), fixed("None")},
        {QStringLiteral("Compression"), QStringLiteral("CF"), fixed("None")},
        {QStringLiteral("Digest"), QStringLiteral("DF"), fixed("SHA256")},
        {QStringLiteral("FFV"), QStringLiteral("FV"), fixed("10")},
        {QStringLiteral("Error"), QStringLiteral("ER"), [] { return GetLoggerInterfaceLastErrorCodeText(); }},
        {QStringLiteral("ExtError"), QStringLiteral("EX"), [] { return GetLoggerInterfaceLastErrorText(); }},
        {QStringLiteral("SN"), QStringLiteral("SN"), {}},
        {QStringLiteral("TSN"), QStringLiteral("TS"), {}},
        {QStringLiteral("Owner"), QStringLiteral("OW"), {}},
        {QStringLiteral("Firmware"), QStringLiteral("FW"), {}},
    };
}

// The shorter table that EncodedUserDataToMetaText decodes with. Codes are copied from the full
// table so the two cannot drift apart, and the value functions are left empty because decoding
// needs just name and code. A name without a match in the full table is skipped silently.
std::vector<TMetaStringEntry> BuildDataSetTable()
{
    static const char* const kNames[] = {"User", "Computer", "WorkGroup", "Company", "Version", "Build",
                                         "Date", "Time",     "DateTime",  "SN",      "Owner",   "Firmware"};
    std::vector<TMetaStringEntry> table;
    for (const char* name : kNames)
        for (const TMetaStringEntry& entry : FullMetaStringTable())
            if (entry.Name == QLatin1String(name))
                table.push_back({entry.Name, entry.Code, {}});
    return table;
}

// Returns null for an unknown code. The pointer stays valid because the tables passed in are
// static and not changed after they are built.
const TMetaStringEntry* FindCode(const std::vector<TMetaStringEntry>& table, QStringView code)
{
    for (const TMetaStringEntry& entry : table)
        if (code.compare(entry.Code, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

// EV has no table entry: its token carries the name of a variable as well as a value, so it has to
// be recognised before a table lookup.
bool IsEnvironmentCode(QStringView code)
{
    return code.compare(QLatin1String("EV"), Qt::CaseInsensitive) == 0;
}

// A value stored inside "[..]" must not close the token itself.
QString TokenValue(const QString& value)
{
    // The decoder ends a token at the first "]", so "a]b" is stored as "a)b". Decoding does not
    // turn the parenthesis back.
    QString text = value;
    return text.replace(u']', u')');
}

// Code and value stand together without a separator, which works because the code has a fixed
// length: SN with S1234567 gives "[SNS1234567]". An empty value gives "[SN]", which the decoder
// still accepts.
QString EncodedToken(const QString& code, const QString& value)
{
    return SafeFormat(QStringLiteral("[%s%s]"), {code, TokenValue(value)});
}

// What one decoder makes of a token: its code (never "EV") and the text between the code and "]".
using TokenRule = std::function<QString(QStringView code, QStringView rest)>;

// The shared scan of the three decoders. A "[" opens a token only when a known code follows and a
// "]" closes it; anything else is the user's text and is copied.
QString DecodeUserData(const QString& text, const TokenRule& rule)
{
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text.at(i);
        // Stays -1 when the character is no "[" or no "]" follows, so the one test below covers
        // both cases as well as a token that is too short.
        const qsizetype close = ch == u'[' ? text.indexOf(u']', i + 1) : -1;
        // The shortest token is "[US]", whose "]" lies 3 places after the "[". In "[U]" it lies 2
        // places after, so the bracket is copied as text.
        if (close < i + 3) {
            result += ch;
            ++i;
            continue;
        }
        const QStringView code = QStringView(text).mid(i + 1, 2);
        // Looks in the full table whichever decoder is running. A known code that a decoder's own
        // table lacks is therefore still a token, and its rule decides what becomes of it.
        if (!IsEnvironmentCode(code) && FindCode(FullMetaStringTable(), code) == nullptr) {
            // Copies just the bracket and moves on by one, so a token further inside is still
            // found: in "[x[USBob]" the first bracket stays text and "[USBob]" is decoded.
            result += ch;
            ++i;
            continue;
        }
        // For "[SN123]" at position 0 the "]" is at 6, so the rest has 6 - 0 - 3 = 3 characters,
        // "123". The views point into text, so a rule has to return a string of its own.
        result += rule(code, QStringView(text).mid(i + 3, close - i - 3));
        i = close + 1;
    }
    return result;
}

// The token holds "name,value". The name ends at the first comma, so commas in the value do no
// harm; without a comma the whole rest is the name.
QString EnvironmentName(QStringView rest)
{
    const qsizetype comma = rest.indexOf(u',');
    return (comma < 0 ? rest : rest.left(comma)).toString();
}

// Turns a token back into the macro it came from and drops the stored value: "[USBob]" becomes
// "%User%". A code absent from the given table gives an empty text, so that token disappears from
// the result.
QString MetaTextRule(const std::vector<TMetaStringEntry>& table, QStringView code, QStringView rest)
{
    if (IsEnvironmentCode(code))
        return QStringLiteral("%%") + EnvironmentName(rest) + QStringLiteral("%%");
    const TMetaStringEntry* entry = FindCode(table, code);
    return entry != nullptr ? u'%' + entry->Name + u'%' : QString();
}

// Both percent signs belong to the search, so "Date" is not found in "%DateTime%". Letter case is
// ignored.
bool ContainsMacro(const QString& text, const QString& name)
{
    return text.contains(u'%' + name + u'%', Qt::CaseInsensitive);
}

QString ReplaceToken(const QString& text, const QString& name, const QString& value, bool insideQuotes)
{
    return insideQuotes ? ReplaceMacroInsideQuotes(text, name, value) : ReplaceMacro(text, name, value);
}

// Turns a comma-text list of paths into bare names for the reader of a mail. Backslashes become
// slashes first, because the cut to the file name looks for slashes.
QString FileNamesText(const QString& files)
{
    QStringList names;
    for (int i = 0; i < CommaTextCount(files); ++i)
        names << SlashPathFileName(BackslashesToSlashes(CommaTextItem(files, i)));
    return names.join(QStringLiteral(", "));
}

// Puts one space in place of each control character, so the length stays the same and a CR LF pair
// becomes two spaces. Tabs are replaced too.
QString WithoutControlCharacters(const QString& text)
{
    QString result;
    for (const QChar ch : text)
        result += ch.unicode() < 32 || ch.unicode() == 127 ? QChar(u' ') : ch;
    return result;
}

} // namespace

const std::vector<TMetaStringEntry>& FullMetaStringTable()
{
    static const std::vector<TMetaStringEntry> table = BuildFullTable();
    return table;
}

// Building this table calls FullMetaStringTable, which is then built first. That one must not
// refer back here, or the initialisation of the statics would recurse.
const std::vector<TMetaStringEntry>& DataSetMetaStringTable()
{
    static const std::vector<TMetaStringEntry> table = BuildDataSetTable();
    return table;
}

// Environment macros are expanded first and the table's macros in the text that results, so a
// macro name inside an environment value is expanded as well. The filter gets the name as the
// table spells it together with the value, and what it returns is inserted.
QString ExpandHostMetaStringsFiltered(const QString& text, bool insideQuotes, const TMetaValueFilter& filter)
{
    QString result = insideQuotes ? ExpandEnvironmentMacrosInsideQuotes(text) : ExpandEnvironmentMacros(text);
    for (int i = 0; i < kHostMetaStringCount; ++i) {
        // Stops at kHostMetaStringCount: the entries after the host part have no value function to
        // call.
        const TMetaStringEntry& entry = FullMetaStringTable()[static_cast<std::size_t>(i)];
        if (ContainsMacro(result, entry.Name)) // the value is taken only when it is asked for
            result = ReplaceToken(result, entry.Name, filter(entry.Name, entry.Value()), insideQuotes);
    }
    return result;
}

QString ExpandHostMetaStrings(const QString& text, bool insideQuotes)
{
    return ExpandHostMetaStringsFiltered(text, insideQuotes,
                                         [](const QString&, const QString& value) { return value; });
}

QString ExpandHostMetaStrings(const QString& text)
{
    return ExpandHostMetaStrings(text, false);
}
QString ExpandHostMetaStringsInsideQuotes(const QString& text)
{
    return ExpandHostMetaStrings(text, true);
}

// Host macros first, then those of the message, then those of the data set. Name is the sender
// without the bracketed part and Email is the text within the brackets. With a null data set the
// data-set macros stay in the text as typed.
QString ExpandEmailMetaStrings(const TKV6LoggerDataSet* dataSet, const QString& text, const QString& from,
                               const QString& files, const QString& to)
{
    QString result = ExpandHostMetaStrings(text, false);
    result = ReplaceMacro(result, QStringLiteral("From"), from);
    result = ReplaceMacro(result, QStringLiteral("To"), to);
    result = ReplaceMacro(result, QStringLiteral("Name"), RemoveBracketedText(from).trimmed());
    result = ReplaceMacro(result, QStringLiteral("Email"), ExtractBracketedText(from));
    result = ReplaceMacro(result, QStringLiteral("Files"), FileNamesText(files));
    if (dataSet != nullptr)
        result = ExpandDataSetMetaStrings(result, *dataSet);
    return result;
}

// For texts that must remain on one line: a line break brought in by a value becomes a space after
// everything is expanded.
QString ExpandEmailTextMetaStrings(const TKV6LoggerDataSet* dataSet, const QString& text, const QString& from,
                                   const QString& files, const QString& to)
{
    return WithoutControlCharacters(ExpandEmailMetaStrings(dataSet, text, from, files, to));
}

// Adds the UserData macro to the mail macros. It is handled here and not in ExpandEmailMetaStrings
// because its value has several lines.
QString ExpandEmailBodyLineMetaStrings(const TKV6LoggerDataSet* dataSet, const QString& line,
                                       const QString& from, const QString& files, const QString& to)
{
    QString result = ExpandEmailMetaStrings(dataSet, line, from, files, to);
    // Tested on the expanded text, and returns early so that the user data is not taken apart for
    // every line of the body.
    if (!ContainsMacro(result, QStringLiteral("UserData")))
        return result;
    QString userData;
    // Without a data set the macro is replaced by nothing and does not stay visible in the mail.
    if (dataSet != nullptr)
        for (int i = 0; i < CommaTextCount(dataSet->UserData); ++i) {
            QString item = CommaTextItem(dataSet->UserData, i);
            // Cuts spaces and control characters off the end but keeps leading ones, so indented
            // lines hold their place.
            while (!item.isEmpty() && item.back().unicode() <= 32)
                item.chop(1);
            // Each item ends with a carriage return, the last one included: "A " and "B" give
            // "A\rB\r".
            userData += item + u'\r';
        }
    return ReplaceMacro(result, QStringLiteral("UserData"), userData);
}

// Expands the body line by line and ends each line with CR LF, whatever breaks it came with. On an
// exception the error is recorded and the body is returned unexpanded, so the text is not lost.
QString ReplaceEmailBodyMetaStrings(const TKV6LoggerDataSet* dataSet, const QString& body,
                                    const QString& from, const QString& files, const QString& to)
{
    try {
        // CR LF has to be the first alternative; otherwise the pair would count as two breaks and
        // add an empty line.
        static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
        QStringList lines = body.split(kLineBreak);
        // "a\nb\n" splits into "a", "b" and an empty text, which is dropped here. Only one is
        // removed, so blank lines at the end of a body survive except for that one.
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast(); // the break after the last line is not a line of its own
        QString result;
        for (const QString& line : lines)
            result += ExpandEmailBodyLineMetaStrings(dataSet, line, from, files, to) + QStringLiteral("\r\n");
        return result;
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("ReplaceEmailBodyMetaStrings"), QString::fromUtf8(e.what()));
        return body;
    }
}

QString PrintDateTime(const QString& text, const TKV6LoggerDataSet& dataSet,
                      const IReportPageTextSource& pages)
{
    // The time of printing stands in the zone the report's other times stand in, and is named: a
    // header has no label of its own. A date alone is that zone's day.
    const TDateTime now = NowUTC();
    // Derived from the one reading of the clock above, as are the zone name and the full text, so
    // the date, time and zone in a header cannot disagree.
    const TDateTime shown = UTCToDisplayTime(now);
    const QString zone = GetDisplayTimeZoneNameAt(now);
    // The filter swaps the three clock values for ones in the display time zone. The table's own
    // value has already been made by then and is discarded.
    QString result = ExpandHostMetaStringsFiltered(text, false, [&](const QString& name, const QString& value) {
        if (name == QLatin1String("DateTime"))
            return UTCToDisplayDateTimeZoneText(now);
        if (name == QLatin1String("Time"))
            return LongTimeText(shown) + u' ' + zone;
        if (name == QLatin1String("Date"))
            return ShortDateText(shown);
        return value;
    });
    // These macros exist for printing alone and are not in the host table, so they are replaced
    // separately, before the data-set macros.
    result = ReplaceMacro(result, QStringLiteral("Page"), pages.PageNumberText());
    result = ReplaceMacro(result, QStringLiteral("Pages"), pages.PageCountText());
    result = ReplaceMacro(result, QStringLiteral("PrintDateTime"), UTCToDisplayDateTimeZoneText(now));
    return ExpandDataSetMetaStrings(result, dataSet);
}

// Stores the variable's name next to its present value, as "[EVname,value]". The name is what lets
// EnvironmentName restore the macro later.
QString EncodeEnvironmentMetaStrings(const QString& text)
{
    return ReplaceEnvironmentMacroNames(text, [](const QString& name) {
        return QStringLiteral("[EV") + name + u',' + TokenValue(GetEnvironmentVariableText(name)) + u']';
    });
}

// Like ExpandHostMetaStrings, but writes tokens in place of bare values, freezing the value of
// this moment while the macro can still be restored. The logger macros are left for
// EncodeUserDataMetaStrings.
QString EncodeHostMetaStrings(const QString& text)
{
    QString result = EncodeEnvironmentMetaStrings(text);
    for (int i = 0; i < kHostMetaStringCount; ++i) {
        const TMetaStringEntry& entry = FullMetaStringTable()[static_cast<std::size_t>(i)];
        if (ContainsMacro(result, entry.Name))
            result = ReplaceMacro(result, entry.Name, EncodedToken(entry.Code, entry.Value()));
    }
    return result;
}

// Encodes the host macros and then the four whose values come from the logger. The codes written
// here must equal those in BuildFullTable: the decoder copies a token with an unknown code as
// plain text, brackets included.
QString EncodeUserDataMetaStrings(const QString& text, const QString& serialNumber, const QString& tsn,
                                  const QString& firmware, const QString& owner)
{
    QString result = EncodeHostMetaStrings(text);
    result = ReplaceMacro(result, QStringLiteral("SN"), EncodedToken(QStringLiteral("SN"), serialNumber));
    result = ReplaceMacro(result, QStringLiteral("TSN"), EncodedToken(QStringLiteral("TS"), tsn));
    result = ReplaceMacro(result, QStringLiteral("Owner"), EncodedToken(QStringLiteral("OW"), owner));
    return ReplaceMacro(result, QStringLiteral("Firmware"), EncodedToken(QStringLiteral("FW"), firmware));
}

// Shows a token as the text that follows its code, so "[USBob]" reads "Bob". Text outside tokens
// is unchanged.
QString EncodedUserDataToDisplayText(const QString& text)
{
    return DecodeUserData(text, [](QStringView, QStringView rest) { return rest.toString(); });
}

// Restores macros from the data-set table. Known tokens beyond it, such as "[RERetail]", are
// removed, while EV tokens are still restored.
QString EncodedUserDataToMetaText(const QString& text)
{
    return DecodeUserData(text, [](QStringView code, QStringView rest) {
        return MetaTextRule(DataSetMetaStringTable(), code, rest);
    });
}

// Restores macros from the full table, so here "[RERetail]" becomes "%Release%". The scan accepts
// no code that this table lacks, so no token is dropped.
QString EncodedUserDataLineToMetaText(const QString& text)
{
    return DecodeUserData(text, [](QStringView code, QStringView rest) {
        return MetaTextRule(FullMetaStringTable(), code, rest);
    });
}

// Decodes each line of the comma text on its own, so a "[" in one line cannot pair with a "]" in
// the next. On an exception the result is an empty text, unlike ReplaceEmailBodyMetaStrings, which
// returns its input; callers have to tell this from user data that was empty.
QString RevertUserDataEncodedMetaStrings(const QString& userData)
{
    try {
        TCommaTextStringList lines;
        lines.SetCommaText(userData);
        for (QString& line : lines)
            line = EncodedUserDataLineToMetaText(line);
        return lines.CommaText();
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("RevertUserDataEncodedMetaStrings"), QString::fromUtf8(e.what()));
        return QString();
    }
}

} // namespace kvw
