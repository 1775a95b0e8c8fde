// The main window's commands of reports.

#include "shell/commands/CommandBinders.h"

#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KVWMainFormServices.h"
#include "reports/KV6PrintToPrinterOrPDFFileDialog.h"
#include "reports/KV6ReportOptions.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWMainActions.h"

namespace kvw {

void BindReportCommands(const TCommandContext& context)
{
    TKVWMainActions& actions = context.Actions;
    // The print dialog's Help and Print/PDF Options buttons reach the shell through these.
    ReportOptions().ShowHelp = [](int helpContext) { RequestHelpContext(helpContext); };
    ReportOptions().ShowPrintOptions = [&actions] { actions.Trigger(QStringLiteral("OptionsPrinting")); };
    actions.Bind(
        QStringLiteral("SaveToPDF"),
        [] {
            if (RequireActiveKV6MDIChildOK())
                DoSaveToPDFFileDialog(*GetActiveKV6MDIChild());
        },
        [] { return ActiveKV6MDIChildHasData(); });
    actions.Bind(
        QStringLiteral("Print"),
        [] {
            // Kiosk operation prints nothing, whether asked from the menu or the toolbar.
            if (KioskCheckOK() && RequireActiveKV6MDIChildOK())
                DoPrintToPrinterDialog(*GetActiveKV6MDIChild());
        },
        [] { return !KV6MDIChildren().empty() && !KioskMode(); });
}

}  // namespace kvw
