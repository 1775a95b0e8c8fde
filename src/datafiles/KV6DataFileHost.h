#pragma once

// What the data-file saves need of the data window and of the shell. The GUI layers implement
// these and install the shell's at start-up; tests install fakes. Until one is installed, the
// event-log lines and the recent-files entry go nowhere and a file dialog is taken as cancelled.

#include <QString>

namespace kvw {

class TKV6LoggerDataSet;

// A data window as a save sees it.
class IKV6DataFileWindow {
public:
    virtual ~IKV6DataFileWindow() = default;
    virtual TKV6LoggerDataSet& DataSet() = 0;
    // The window's flag that its data set is held in a file.
    virtual void SetDataSetHeldInFile() = 0;
    virtual void UpdateChildDatasetInformation() = 0;
    virtual void UpdateChildCaption() = 0;
    virtual void RefreshChildViews() = 0;
};

struct TSaveFileDialogRequest {
    QString Title;
    QString Filter;            // "description|pattern"
    QString DefaultExtension;  // without the dot
    QString InitialFileName;   // folder and proposed name
    int HelpContext = 0;
    bool AcceptReadOnly = false;
    bool NoOverwritePrompt = false;
};

class IKV6DataFileShell {
public:
    virtual ~IKV6DataFileShell() = default;
    virtual void LogEventSuccess(const QString& text) = 0;
    virtual void LogEventError(const QString& text) = 0;
    virtual void AddToRecentFiles(const QString& fileName) = 0;
    // True with the chosen file, false when the user cancelled.
    virtual bool DoSaveFileDialog(const TSaveFileDialogRequest& request, QString& fileName) = 0;
};

// The shell in use (not owned); installing none restores the one that does nothing.
IKV6DataFileShell& DataFileShell();
void SetDataFileShell(IKV6DataFileShell* shell);

}  // namespace kvw
