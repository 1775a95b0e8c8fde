#pragma once

// Folders and names of the files the program writes on its own (data files saved automatically,
// PDF reports, e-mail copies, web-store uploads, logger memory dumps), formed from the formats the
// user sets: a date-time pattern with double-quoted literal parts, meta strings inside them and the
// file-name date letters outside them. Every value put into a path is one sanitised component; a
// folder formed under a base folder stays inside it.

#include "foundation/DateTimeType.h"

#include <QString>

namespace kvw {

class TKV6LoggerDataSet;

inline constexpr char kDefaultFileNameFormat[] = "L YYYY-MM-DD hh-nn-ss";

// The date of a data set's names, in the file-name time zone: the time of saving, of the oldest
// or of the newest sample ("Format Date" "Source"). Sample times read with an unknown zone are
// taken as local time of now.
TDateTime GetFileNameDate(const TKV6LoggerDataSet& dataSet);
TDateTime GetFileNameDate(const TKV6LoggerDataSet& dataSet, TDateTime nowUTC);

// Local folders end with "/" and are canonical. A relative format lands under the documents
// folder and never climbs out of it; an empty format gives the documents folder itself.
QString FormattedFolder(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date);
// Web-store folders stay relative and end with "\" (an empty format gives a lone "\").
QString FormattedWebFolder(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date);

QString FormattedKVXFolder(const TKV6LoggerDataSet& dataSet);
QString FormattedPDFFolder(const TKV6LoggerDataSet& dataSet);
QString FormattedWebKVXFolder(const TKV6LoggerDataSet& dataSet);
QString FormattedWebPDFFolder(const TKV6LoggerDataSet& dataSet);
// The archive's folders with a year and month-name sub-folder.
QString FormattedEmailKVXFolder(const TKV6LoggerDataSet& dataSet);
QString FormattedEmailPDFFolder(const TKV6LoggerDataSet& dataSet);

// Names with extension, without folder; an empty format takes the default one.
QString FormattedKVXFileNameFromFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date);
QString FormattedPDFFileNameFromFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date);
QString FormattedKVXFileName(const TKV6LoggerDataSet& dataSet);
QString FormattedPDFFileName(const TKV6LoggerDataSet& dataSet);
QString FormattedWebKVXFileName(const TKV6LoggerDataSet& dataSet);
QString FormattedWebPDFFileName(const TKV6LoggerDataSet& dataSet);
QString FormattedWebPDFFileNameAt(const TKV6LoggerDataSet& dataSet, TDateTime date);
QString FormattedEmailKVXFileName(const TKV6LoggerDataSet& dataSet);
QString FormattedEmailPDFFileName(const TKV6LoggerDataSet& dataSet);
QString MemoryDumpFileName(const TKV6LoggerDataSet& dataSet);

// The options dialog's previews, with example values and the current date.
QString PreviewFormattedFolder(const QString& format);
QString PreviewFormattedWebFolder(const QString& format);
QString PreviewFormattedKVXFileName(const QString& format);
QString PreviewFormattedPDFFileName(const QString& format);

}  // namespace kvw
