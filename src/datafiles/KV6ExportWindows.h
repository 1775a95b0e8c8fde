#pragma once

// What the exports need of the main window and the data-window module: the active data window, the
// data windows in the main window's child order, the file dialogs, opening a written file and the
// name a data set read from a logger gets. The GUI installs the real one at start-up; tests install
// fakes. With none installed there is no data window and every dialog is cancelled.

#include <QString>

#include <functional>
#include <vector>

namespace kvw {

class IDataWindowView;
class TKV6LoggerDataSet;

struct TExportFileDialogRequest {
    QString Title;
    QString Filter;           // "ASCII (*.PRN)|*.PRN|All files (*.*)|*.*"
    QString DefaultExtension; // without the dot
    QString FileName;         // the initial path; the chosen path on OK
    int HelpContext = 0;
    bool OverwritePrompt = false;
    bool AcceptReadOnly = false;
};

class IExportWindows {
public:
    virtual ~IExportWindows() = default;

    virtual IDataWindowView* GetActiveKV6MDIChild() = 0;
    virtual std::vector<IDataWindowView*> DataWindowChildren() = 0;
    // The data window module's save dialogs; false when cancelled.
    virtual bool ExecuteExportSaveDialog(TExportFileDialogRequest& request) = 0;
    virtual bool DoSaveExcelFileDialog(TExportFileDialogRequest& request) = 0;
    // Opens a file with the desktop's handler; false when it could not.
    virtual bool OpenDocument(const QString& path) = 0;
};

void SetExportWindows(IExportWindows* windows);
IExportWindows* ExportWindows();

// The file name formed from the data set for a data set read from a logger, with its extension.
// Until the shell installs the formatted-name routine, the serial number is used.
using TExportNameSource = std::function<QString(const TKV6LoggerDataSet&)>;
void SetExportNameSource(TExportNameSource source);
QString ExportKVXFileName(const TKV6LoggerDataSet& dataSet);

// The name an export starts from: the formatted name for a logger read, else the file part of the
// data file; the extension replaced by "." + extension, made one safe path component.
QString ExportFileNameFor(const TKV6LoggerDataSet& dataSet, const QString& extension);

} // namespace kvw
