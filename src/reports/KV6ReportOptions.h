#pragma once

// What the reports take from the layers above them: switches of the command line and the main
// window, and the services of the shell the print dialog reaches. The shell fills them at start-up;
// tests set what they need.

#include <QString>

#include <functional>

class QPrinter;

namespace kvw {

struct TReportOptions
{
    bool DebugPrint = false;         // the start-up switch "DebugPrint": the graph box is outlined
    bool DiagnosticsDisplay = false; // the main window's diagnostics display flag
    bool Kiosk = false;
    // The options dialog on its "Print/PDF" page; empty until the shell installs it.
    std::function<void()> ShowPrintOptions;
    // HTML help for a help context.
    std::function<void(int helpContext)> ShowHelp;
    // Called on the printer a report goes to once it is chosen, before printing (tests direct it
    // into a file).
    std::function<void(QPrinter& printer)> PreparePrinter;
    // Opens a file with the desktop's viewer; false when that failed.
    std::function<bool(const QString& fileName)> OpenDocument;
};

TReportOptions& ReportOptions();

} // namespace kvw
