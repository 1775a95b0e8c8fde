#pragma once

// What the data windows need of the subsystems above them, beside the main window's services
// (KVWMainFormServices.h). The data-window layer sits below the shell, the logger operations and
// the reports, so each of those fills its own entries at start-up; tests fill what they use. An
// entry left empty means the service is not there: the commands that need it are disabled.

#include <QPointer>
#include <QRect>

#include <functional>

class QMdiArea;

namespace kvw {

class TKV6MDIChildDataForm;

struct TKV6DataWindowHost {
    // The main window's MDI area, which holds and owns every data window.
    QPointer<QMdiArea> MDIArea;

    // Developer flag and the main window's "Graphics" debug box both on.
    std::function<bool()> GraphicsDebug;

    // Options dialog on the page of a tab (window numbering) or on the zoom presets page (-1).
    std::function<void(int tab)> ShowViewOptions;

    // Logger operations, reports and distribution reached from a data window's context menu.
    std::function<void(TKV6MDIChildDataForm& window)> ReadLogger;
    std::function<void(TKV6MDIChildDataForm& window)> PrintDialog;
    std::function<void(TKV6MDIChildDataForm& window)> SaveToPDFDialog;
    std::function<void(TKV6MDIChildDataForm& window)> EmailKVFile;
    std::function<void(TKV6MDIChildDataForm& window)> EmailPDFFile;
    std::function<void(TKV6MDIChildDataForm& window)> EmailKVAndPDFFiles;
    std::function<void(TKV6MDIChildDataForm& window)> AddComment;
    std::function<void(TKV6MDIChildDataForm& window)> EditComments;
    // Starts loading a file from the web store (a recent-files entry not shown in any window).
    std::function<void(const QString& webPath)> StartWebFileLoad;
    // Renders the window's report into a PDF file; false when it failed.
    std::function<bool(TKV6MDIChildDataForm& window, const QString& fileName)> RenderPDFReport;
};

// The host in use; empty until the program or a test fills it.
TKV6DataWindowHost& DataWindowHost();

bool HostGraphicsDebug();

}  // namespace kvw
