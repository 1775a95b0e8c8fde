#pragma once

// The text export of a data window: header, samples, general statistics, the time-temperature
// table, growth and rate of cooling, as the [Export Options] and [Statistics Display] settings ask.
// The file is written atomically; a failed export leaves an older file of the same name intact.

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

namespace kvw {

class IDataWindowView;

// Result 0, or the code of the first failed file operation (172 not created, 162 not written).
void ExportDataSetToTextFile(IDataWindowView& window, const QString& fileName, TKV6InterfaceResult& result);

// The interactive export of one window: name, dialog, export, error message, sequence number.
void ExportDataSet(IDataWindowView& window);
void ExportActiveChild();
void ExportAllChildren();
// No dialog, no message, no sequence number; result 0 also when there is no data window.
void CommandLineExport(const QString& fileName, TKV6InterfaceResult& result);

} // namespace kvw
