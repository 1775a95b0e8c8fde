#pragma once

// Data files and PDF reports saved to the web store: each is written to a private copy in the
// web-save files folder and queued as an upload; the upload queue sends it once a second.

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"
#include "reports/KV6ReportValueRanges.h"

#include <QString>

#include <cstdint>

namespace kvw {

class IDataWindowView;
class TKV6LoggerDataSet;

inline constexpr TKV6InterfaceResult kErrorSavingReportFile = 163;
inline constexpr TKV6InterfaceResult kErrorSavingTemporaryFile = 165;

// Queues the upload of a local copy; 0, or 165 when it could not be queued.
TKV6InterfaceResult QueueFileForKV6WebSave(const QString& name, const QString& localFile, const QString& remoteName);

// The data set written with the web file settings and queued under the remote name.
void SaveLoggerDataToWeb(TKV6LoggerDataSet& dataSet, const QString& remoteName, TKV6InterfaceResult& result);
// The File toolbar's upload of a data window's data file: the remote name from the web naming
// templates (a logger read) or the file's own name, kept as the data set's web file name.
void SaveDataSetToWebKVXFile(IDataWindowView& window, TKV6InterfaceResult& result);

// Where a data window's files go in the web store.
QString WebKVXRemoteName(const TKV6LoggerDataSet& dataSet);
QString WebPDFRemoteName(const TKV6LoggerDataSet& dataSet);

// The report of a data set, holding what is given, rendered to a private copy and queued under the
// remote name.
void SaveDataSetToWebPDFFileEx(const TKV6LoggerDataSet& dataSet, const TReportContent& content,
                               TKV6InterfaceResult& result, const QString& remoteName);
// The File toolbar's upload of a data window's report (ReportContentOf the window).
void SaveDataSetToWebPDFFile(IDataWindowView& window, TKV6InterfaceResult& result);

}  // namespace kvw
