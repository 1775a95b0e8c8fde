#pragma once

// What the reports take from the layers above them: switches of the command line and the main
// window, and the services of the shell the print dialog reaches. The shell fills them at start-up;
// tests set what they need.

#include <QString>

#include <functional>

namespace kvw {

class TKV6LoggerDataSet;

struct TReportOptions
{
    bool DebugPrint = false;         // the start-up switch "DebugPrint": the graph box is outlined
    bool DiagnosticsDisplay = false; // the main window's diagnostics display flag
    bool Kiosk = false;
    // The options dialog on its "Print/PDF" page; empty until the shell installs it.
    std::function<void()> ShowPrintOptions;
    // HTML help for a help context.
    std::function<void(int helpContext)> ShowHelp;
    // The PDF file dialog of the data windows: the file name in and out; false when cancelled.
    std::function<bool(const TKV6LoggerDataSet& dataSet, bool noOverwritePrompt, int helpContext,
                       QString& fileName)>
        SavePDFFileDialog;
    // Opens a file with the desktop's viewer; false when that failed.
    std::function<bool(const QString& fileName)> OpenDocument;
};

TReportOptions& ReportOptions();

} // namespace kvw
