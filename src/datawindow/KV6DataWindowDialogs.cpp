#include "datawindow/KV6DataWindowDialogs.h"

#include "datawindow/KV6MDIChildForm.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace kvw {

TKV6DataWindowDialogs::TKV6DataWindowDialogs(TWindowList windows, TActiveWindow active, QWidget* dialogParent)
    : windows_(std::move(windows)), active_(std::move(active)), dialogParent_(dialogParent)
{
    fileDialog_ = [this](const QString& title, const QStringList& filters, bool save, bool overwritePrompt,
                         QString& fileName) {
        QFileDialog dialog(dialogParent_, title, fileName);
        dialog.setNameFilters(filters);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !overwritePrompt);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        fileName = dialog.selectedFiles().front();
        return true;
    };
}

IDataWindowView* TKV6DataWindowDialogs::GetActiveKV6MDIChild()
{
    return active_ ? active_() : nullptr;
}

std::vector<IDataWindowView*> TKV6DataWindowDialogs::DataWindowChildren()
{
    std::vector<IDataWindowView*> views;
    if (windows_)
        for (TKV6MDIChildDataForm* window : windows_())
            if (window != nullptr)
                views.push_back(window);
    return views;
}

bool TKV6DataWindowDialogs::RunSaveDialog(TExportFileDialogRequest& request)
{
    QString fileName = request.FileName;
    if (!fileDialog_(request.Title, DialogFilterToNameFilters(request.Filter), true, request.OverwritePrompt,
                     fileName))
        return false;
    request.FileName = WithDefaultExtension(fileName, request.DefaultExtension);
    return true;
}

bool TKV6DataWindowDialogs::ExecuteExportSaveDialog(TExportFileDialogRequest& request)
{
    return RunSaveDialog(request);
}

bool TKV6DataWindowDialogs::DoSaveExcelFileDialog(TExportFileDialogRequest& request)
{
    return RunSaveDialog(request);
}

bool TKV6DataWindowDialogs::OpenDocument(const QString& path)
{
    return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool TKV6DataWindowDialogs::ChooseFile(const TNPSFileDialogRequest& request, QString& fileName)
{
    QString chosen = request.InitialFileName;
    if (!fileDialog_(request.Title, DialogFilterToNameFilters(request.Filter), request.Save,
                     !request.NoOverwritePrompt, chosen))
        return false;
    fileName = request.Save ? WithDefaultExtension(chosen, request.DefaultExtension) : chosen;
    return true;
}

}  // namespace kvw
