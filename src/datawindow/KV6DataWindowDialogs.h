#pragma once

// What the lower layers ask of the data windows, their file dialogs and the main window: the
// exports (the active window, the window list, their dialogs), the data-file saves (dialog,
// event-log lines, recent files) and the named parameter sets (their file dialog). The program
// installs one at start-up; tests install it over their own MDI area and file chooser.

#include "datafiles/KV6DataFileHost.h"
#include "datafiles/KV6ExportWindows.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"

namespace kvw {

class TKV6DataWindowServices : public IExportWindows, public INPSFileDialogs, public IKV6DataFileShell {
public:
    IDataWindowView* GetActiveKV6MDIChild() override;
    std::vector<IDataWindowView*> DataWindowChildren() override;
    bool ExecuteExportSaveDialog(TExportFileDialogRequest& request) override;
    bool DoSaveExcelFileDialog(TExportFileDialogRequest& request) override;
    bool OpenDocument(const QString& path) override;

    bool ChooseFile(const TNPSFileDialogRequest& request, QString& fileName) override;

    void LogEventSuccess(const QString& text) override;
    void LogEventError(const QString& text) override;
    void AddToRecentFiles(const QString& fileName) override;
    bool DoSaveFileDialog(const TSaveFileDialogRequest& request, QString& fileName) override;
};

// Installs the program's services for the exports, the saves and the parameter sets, with the
// formatted KVX file name as the name of logger data; Uninstall restores the empty ones.
void InstallDataWindowServices();
void UninstallDataWindowServices();

}  // namespace kvw
