#pragma once

// Every data file the user opens (open dialog, recent files, command line, second start, dropped
// files, files reopened at start-up, web downloads) becomes a new data window here. A file that
// cannot be loaded is told in the program's own words and leaves no window behind; integrity
// problems are told and the data stay in the window.

#include "controls/FileChooser.h"

#include <QString>
#include <QStringList>

namespace kvw {

class TKV6MDIChildDataForm;

// The new window, or none when the file could not be loaded (the error was shown). A file a window
// shows already is not loaded again: that window comes to the front and is returned.
TKV6MDIChildDataForm* LoadKelvanorixLocalDataFileIntoNewChild(const QString& fileName);
void LoadDataFilesIntoNewChildren(const QStringList& fileNames);
// A file downloaded from the web store, already written to localFileName.
TKV6MDIChildDataForm* LoadKelvanorixWebDataFileIntoNewChild(const QString& webPath, const QString& localFileName);

// The File menu's open dialog: several files from [Preferences] "Open KV Files Folder", each
// loaded into a new window.
void DoOpenKelvanorixDataFilesDialog();
// The dialog as the open command last set it up (before any open: the KV filter, no folder); the
// delete command shows the same dialog.
TFileDialogRequest LastOpenDialogRequest();
// A recent-files entry: a local file or "Web:" + web path. A file already shown is brought to the
// front; a local file is loaded, a web file handed to the web-file loader when one is installed.
void OpenRecentFile(const QString& entry);

// The texts of the integrity messages, exactly as shown.
QString LegacyCRCAlertText(quint32 headerCRC, quint32 calculatedCRC);
QString DigestMismatchWarningText(const QString& fileNamePart, bool userKey, bool webFile);

}  // namespace kvw
