#pragma once

// The one file and folder chooser of the program: every open, save and folder dialog goes through
// it, so tests may replace it. The program's is a Qt file dialog shown over the main window.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kvw {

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
    bool Folder = false; // a folder is chosen, not a file
};

// True with the chosen files (full names), false when the user cancelled.
using TFileChooser = std::function<bool(const TFileDialogRequest& request, QStringList& chosen)>;
// Replaces the chooser; an empty one restores the Qt file dialog.
void SetFileChooser(TFileChooser chooser);
// The parent the Qt dialog is shown over (the main window).
void SetFileDialogParent(QWidget* parent);
bool ChooseFiles(const TFileDialogRequest& request, QStringList& chosen);
// The chooser of a run without a display, where nobody can answer a dialog: each dialog takes the
// answer a user gets by pressing Enter. A save takes its proposed name when that names a file in an
// existing folder and needs no overwrite question (whose default is No); any other dialog is
// cancelled. The answer is written to standard error, as the dialogs' answers are.
bool DefaultAnswerFileChooser(const TFileDialogRequest& request, QStringList& chosen);

// "ASCII (*.PRN)|*.PRN|All files (*.*)|*.*" as Qt name filters: "ASCII (*.PRN)", "All files (*.*)".
QStringList DialogFilterToNameFilters(const QString& filter);
// The chosen name with the default extension added when it has none.
QString WithDefaultExtension(const QString& fileName, const QString& defaultExtension);

}  // namespace kvw
