/*
 * Connects the export, parameter-set and data-file layers to the data windows, the file dialogs,
 * the event log and the recent-files list. Most methods hand the fields of a request to a free
 * function of the kvw namespace and return its answer. A single object implements all three
 * interfaces; InstallDataWindowServices registers it with each layer and
 * UninstallDataWindowServices takes it out again.
 */
#include "datawindow/KV6DataWindowDialogs.h"

#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "datawindow/KV6FileDialogs.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6PreviousFilesListRoutines.h"
#include "foundation/KVWEventLog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kvw {

namespace {

TKV6DataWindowServices& ProgramServices()
{
    // A function-local static lives until the program exits, so the pointers given to the three
    // layers stay valid between install and uninstall.
    static TKV6DataWindowServices services;
    return services;
}

bool SaveDialog(const QString& title, const QString& filter, const QString& extension, QString& fileName,
                bool overwritePrompt, bool acceptReadOnly, int helpContext)
{
    // fileName is both the suggested name and the result. The last argument is inverted because
    // requests say whether to prompt before overwriting, while the dialog takes whether not to.
    return kvw::DoSaveFileDialog(title, filter, extension, fileName, fileName, helpContext, acceptReadOnly,
                                 !overwritePrompt);
}

}  // namespace

IDataWindowView* TKV6DataWindowServices::GetActiveKV6MDIChild()
{
    // The kvw:: qualifier is needed: without it the name finds this method itself, which would
    // call itself without end. The same holds for the other methods that share a name with the
    // function they call.
    return kvw::GetActiveKV6MDIChild();
}

std::vector<IDataWindowView*> TKV6DataWindowServices::DataWindowChildren()
{
    std::vector<IDataWindowView*> views;
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        views.push_back(window);
    return views;
}

bool TKV6DataWindowServices::ExecuteExportSaveDialog(TExportFileDialogRequest& request)
{
    return SaveDialog(request.Title, request.Filter, request.DefaultExtension, request.FileName,
                      request.OverwritePrompt, request.AcceptReadOnly, request.HelpContext);
}

bool TKV6DataWindowServices::DoSaveExcelFileDialog(TExportFileDialogRequest& request)
{
    return kvw::DoSaveExcelFileDialog(!request.OverwritePrompt, request.HelpContext, request.FileName,
                                      request.FileName);
}

bool TKV6DataWindowServices::OpenDocument(const QString& path)
{
    // A path that does not exist answers false before the desktop is asked to open anything.
    return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool TKV6DataWindowServices::ChooseFile(const TNPSFileDialogRequest& request, QString& fileName)
{
    if (request.Save) {
        // A save starts from the suggested name; for a load, fileName goes to the dialog as the
        // caller left it.
        fileName = request.InitialFileName;
        return kvw::DoSaveFileDialog(request.Title, request.Filter, request.DefaultExtension, fileName,
                                     request.InitialFileName, request.HelpContext, request.AcceptReadOnly,
                                     request.NoOverwritePrompt);
    }
    return DoLoadFileDialog(request.Title, request.Filter, request.DefaultExtension, fileName,
                            request.InitialFileName, request.HelpContext);
}

void TKV6DataWindowServices::LogEventSuccess(const QString& text)
{
    EventLogOK(text);
}

void TKV6DataWindowServices::LogEventError(const QString& text)
{
    EventLogError(text);
}

void TKV6DataWindowServices::AddToRecentFiles(const QString& fileName)
{
    kvw::AddToRecentFiles(fileName);
}

bool TKV6DataWindowServices::DoSaveFileDialog(const TSaveFileDialogRequest& request, QString& fileName)
{
    return kvw::DoSaveFileDialog(request.Title, request.Filter, request.DefaultExtension, fileName,
                                 request.InitialFileName, request.HelpContext, request.AcceptReadOnly,
                                 request.NoOverwritePrompt);
}

void InstallDataWindowServices()
{
    SetExportWindows(&ProgramServices());
    SetNPSFileDialogs(&ProgramServices());
    SetDataFileShell(&ProgramServices());
    SetExportNameSource([](const TKV6LoggerDataSet& dataSet) { return FormattedKVXFileName(dataSet); });
}

void UninstallDataWindowServices()
{
    // Passing null to each layer drops its pointer to the services object, and the name source
    // goes with them.
    SetExportWindows(nullptr);
    SetNPSFileDialogs(nullptr);
    SetDataFileShell(nullptr);
    SetExportNameSource(nullptr);
}

}  // namespace kvw
