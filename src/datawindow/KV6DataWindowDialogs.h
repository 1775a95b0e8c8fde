#pragma once

// What the exports and the named parameter sets ask of the data windows and their file dialogs,
// answered by the GUI: the window list comes from the main window through a callback, the dialogs
// are Qt file dialogs.

#include "datafiles/KV6ExportWindows.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "shell/controls/DialogFilters.h"

#include <functional>
#include <vector>

class QWidget;

namespace kvw {

class TKV6MDIChildDataForm;

class TKV6DataWindowDialogs : public IExportWindows, public INPSFileDialogs {
public:
    using TWindowList = std::function<std::vector<TKV6MDIChildDataForm*>()>; // main window's child order
    using TActiveWindow = std::function<TKV6MDIChildDataForm*()>;
    // The file dialog itself, replaceable so that tests need no user; false when cancelled.
    using TFileDialog = std::function<bool(const QString& title, const QStringList& filters, bool save,
                                           bool overwritePrompt, QString& fileName)>;

    TKV6DataWindowDialogs(TWindowList windows, TActiveWindow active, QWidget* dialogParent = nullptr);

    void SetFileDialog(TFileDialog dialog) { fileDialog_ = std::move(dialog); }

    IDataWindowView* GetActiveKV6MDIChild() override;
    std::vector<IDataWindowView*> DataWindowChildren() override;
    bool ExecuteExportSaveDialog(TExportFileDialogRequest& request) override;
    bool DoSaveExcelFileDialog(TExportFileDialogRequest& request) override;
    bool OpenDocument(const QString& path) override;

    bool ChooseFile(const TNPSFileDialogRequest& request, QString& fileName) override;

private:
    bool RunSaveDialog(TExportFileDialogRequest& request);

    TWindowList windows_;
    TActiveWindow active_;
    QWidget* dialogParent_;
    TFileDialog fileDialog_;
};

}  // namespace kvw
