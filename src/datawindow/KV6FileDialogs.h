#pragma once

// The program's open and save file dialogs and the two save dialogs built on them (Excel export
// file, PDF report file). The dialog itself goes through one chooser, which tests may replace;
// the program's is a Qt file dialog owned by the main window.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kvw {

class TKV6LoggerDataSet;

struct TFileDialogRequest {
    QString Title;
    QString Filter; // "Name (*.KV)|*.KV|All Files (*.*)|*.*"
    QString DefaultExtension; // without the dot
    QString InitialFolder;
    QString FileName; // the proposed name
    int HelpContext = 0;
    bool Save = false;
    bool MultiSelect = false;
    bool OverwritePrompt = true;
    bool AllowReadOnly = true;
};

// True with the chosen files (full names), false when the user cancelled.
using TFileChooser = std::function<bool(const TFileDialogRequest& request, QStringList& chosen)>;
// Replaces the chooser; an empty one restores the Qt file dialog.
void SetFileChooser(TFileChooser chooser);
// The parent the Qt dialog is shown over (the main window).
void SetFileDialogParent(QWidget* parent);
bool ChooseFiles(const TFileDialogRequest& request, QStringList& chosen);

// "ASCII (*.PRN)|*.PRN|All files (*.*)|*.*" as Qt name filters: "ASCII (*.PRN)", "All files (*.*)".
QStringList DialogFilterToNameFilters(const QString& filter);
// The chosen name with the default extension added when it has none.
QString WithDefaultExtension(const QString& fileName, const QString& defaultExtension);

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
