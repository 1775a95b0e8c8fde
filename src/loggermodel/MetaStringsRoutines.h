#pragma once

// Meta strings: "%NAME%" in a text the user writes once (user data, file-name and folder formats,
// e-mail texts, print headers) stands for a value of the host, the program or a data set, and
// "%%NAME%%" for an environment variable. A logger's user data keeps each value with the token that
// produced it, as "[" + two-letter code + value + "]" (environment tokens "[EV" name "," value "]"),
// so that a logger read back later shows the value and an edit can restore the token.

#include "foundation/DateTimeType.h"

#include <QString>
#include <functional>
#include <vector>

namespace kvw {

class TKV6LoggerDataSet;

struct TMetaStringEntry
{
    QString Name;
    QString Code;
    std::function<QString()> Value; // none for the tokens whose values come from a logger
};

// The 23 tokens of the full decoder and of the expansions: 19 host tokens, then SN, TSN, Owner and
// Firmware. The data set's own decoder knows only the 12 of the short table.
const std::vector<TMetaStringEntry>& FullMetaStringTable();
const std::vector<TMetaStringEntry>& DataSetMetaStringTable();
inline constexpr int kHostMetaStringCount = 19;

// What a print header needs of the report being written; the reports layer implements it.
class IReportPageTextSource
{
public:
    virtual ~IReportPageTextSource() = default;
    virtual QString PageNumberText() const = 0;
    virtual QString PageCountText() const = 0;
};

// Applied to each value as it is put into a text, given its token's name.
using TMetaValueFilter = std::function<QString(const QString& name, const QString& value)>;

// Expansion. The inside-quotes forms touch only double-quoted parts of the text.
QString ExpandHostMetaStrings(const QString& text, bool insideQuotes);
QString ExpandHostMetaStringsFiltered(const QString& text, bool insideQuotes, const TMetaValueFilter& filter);
QString ExpandHostMetaStrings(const QString& text);
QString ExpandHostMetaStringsInsideQuotes(const QString& text);
QString ExpandMetaStrings(const QString& text, const TKV6LoggerDataSet* dataSet, bool insideQuotes,
                          bool preview);
QString ExpandDataSetMetaStrings(const QString& text, const TKV6LoggerDataSet& dataSet);
QString ExpandDataSetMetaStringsInsideQuotes(const QString& text, const TKV6LoggerDataSet& dataSet);
QString PreviewDataSetMetaStrings(const QString& text);
QString ExpandAllMetaStringsInsideQuotes(const QString& text, const TKV6LoggerDataSet& dataSet);
QString PreviewAllMetaStrings(const QString& text);

// File-name and folder formats: meta strings inside double quotes, the date letters outside them,
// then the date-time pattern. Every value put into a name is made one safe path component first, so
// a value from a logger or a file can neither add a folder level nor climb out of one.
QString ApplyFileNameDateFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date);
QString PreviewFileNameDateFormat(const QString& format);
QString ExpandFileNameFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date);
QString ExpandFolderFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date);
QString ExpandWebFolderFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date);
QString PreviewFileNameFormat(const QString& format);
QString PreviewFolderFormat(const QString& format);
QString PreviewWebFolderFormat(const QString& format);

// E-mail texts; the data set may be absent. `files` is a comma text of paths.
QString ExpandEmailMetaStrings(const TKV6LoggerDataSet* dataSet, const QString& text, const QString& from,
                               const QString& files, const QString& to);
// For header texts (subjects and the like): line breaks and other control characters never survive,
// so no value can add a header line.
QString ExpandEmailTextMetaStrings(const TKV6LoggerDataSet* dataSet, const QString& text, const QString& from,
                                   const QString& files, const QString& to);
// The subject's routine under the name the mail sender knows it by.
inline QString ReplaceEmailSubjectMetaStrings(const TKV6LoggerDataSet* dataSet, const QString& text,
                                              const QString& from, const QString& to, const QString& files)
{
    return ExpandEmailTextMetaStrings(dataSet, text, from, files, to);
}
QString ExpandEmailBodyLineMetaStrings(const TKV6LoggerDataSet* dataSet, const QString& line,
                                       const QString& from, const QString& files, const QString& to);
QString ReplaceEmailBodyMetaStrings(const TKV6LoggerDataSet* dataSet, const QString& body,
                                    const QString& from, const QString& files, const QString& to);

// Print headers and footers: host tokens, "Page", "Pages", "PrintDateTime", then the data set's.
QString PrintDateTime(const QString& text, const TKV6LoggerDataSet& dataSet,
                      const IReportPageTextSource& pages);

// Encoding for a logger's user data. A "]" in a value is stored as ")" so that it cannot end the
// token early.
QString EncodeEnvironmentMetaStrings(const QString& text);
QString EncodeHostMetaStrings(const QString& text);
QString EncodeUserDataMetaStrings(const QString& text, const QString& serialNumber, const QString& tsn,
                                  const QString& firmware, const QString& owner);

// Decoding. Only "[" followed by a known code (or "EV") and closed by "]" is a token; any other
// bracketed text is the user's own and is kept as written.
QString EncodedUserDataToDisplayText(const QString& text);
QString EncodedUserDataToMetaText(const QString& text);     // short table; other known codes dropped
QString EncodedUserDataLineToMetaText(const QString& text); // full table
QString RevertUserDataEncodedMetaStrings(const QString& userData);

} // namespace kvw
