#pragma once

// Saving a data set with the local file settings, saving a data window's data set with its
// messages, event-log line and window updates, and the Save and Save As commands of a data window.

#include "datafiles/KV6DataFileHost.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QByteArray>
#include <QString>

namespace kvw {

inline constexpr TKV6InterfaceResult kFolderCannotBeCreated = 159;

// Dialog results of the Save commands.
namespace SaveDialogResult {
inline constexpr int OK = 1;
inline constexpr int Cancel = 2;
}  // namespace SaveDialogResult

// The unwrapped "LocalFilesDigestKey" when "LocalFilesUseProvidedKey" is set, else the built-in key.
// A stored key that cannot be unwrapped gives an empty key, so a save refuses it as blank.
QByteArray GetLocalFilesDigestKeyText();
// The same for files saved to and loaded from the web store ([Files] WebFiles...).
QByteArray GetWebFilesDigestKeyText();

// Saves with the local file settings; on success a logger read is remembered as the last saved
// logger, and the data set becomes a local file of that name.
void SaveDatasetToKVXFile(TKV6LoggerDataSet& dataSet, const QString& fileName, TKV6InterfaceResult& result);

// The event-log texts of a save (the error form carries the result text).
QString KVXSaveEventText(const TKV6LoggerDataSet& dataSet, const QString& fileName);
QString KVXSaveErrorEventText(const TKV6LoggerDataSet& dataSet, const QString& fileName,
                              TKV6InterfaceResult result);

void SaveChildDataSetToKVXFile(IKV6DataFileWindow& window, const QString& fileName, TKV6InterfaceResult& result);

void DoSaveKV6DatafileDialog(IKV6DataFileWindow& window, int& dialogResult, TKV6InterfaceResult& result);
void SaveKV6DatafileAs(IKV6DataFileWindow& window, int& dialogResult, TKV6InterfaceResult& result);
// A local file is saved again without a dialog; logger, legacy and web data go through it; an
// empty window is told "No data loaded".
void SaveKV6Datafile(IKV6DataFileWindow& window, int& dialogResult, TKV6InterfaceResult& result);

}  // namespace kvw
