#pragma once

// The program's open and save file dialogs and the two save dialogs built on them (Excel export
// file, PDF report file). The dialog itself goes through the program's one chooser, which tests
// may replace.

#include "controls/FileChooser.h"

#include <QString>
#include <QStringList>

namespace kvw {

class TKV6LoggerDataSet;

bool DoLoadFileDialog(const QString& title, const QString& filter, const QString& defaultExtension,
                      QString& fileName, const QString& initialFileName, int helpContext);
bool DoSaveFileDialog(const QString& title, const QString& filter, const QString& defaultExtension,
                      QString& fileName, const QString& initialFileName, int helpContext, bool allowReadOnly,
                      bool noOverwritePrompt);
// On OK [Preferences] "Save XLS Files Folder" becomes the chosen file's folder.
bool DoSaveExcelFileDialog(bool noOverwritePrompt, int helpContext, const QString& initialFileName,
                           QString& fileName);
// The PDF report's folder and name by the [Files] and [Preferences] settings, asked for unless
// [Prompts] PDFFilename is off; fileName passes in and out.
bool DoSavePDFFileDialogFromKV6LoggerDataSet(const TKV6LoggerDataSet& dataSet, bool noOverwritePrompt,
                                             int helpContext, QString& fileName);

}  // namespace kvw
