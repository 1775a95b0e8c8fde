// The main window's commands of e-mail and the web store, and what the data windows reach of them.

#include "shell/commands/CommandBinders.h"

#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KVWMainFormServices.h"
#include "distribution/EmailDataFiles.h"
#include "distribution/LoadWebFileDialog.h"
#include "distribution/WebFileLoad.h"
#include "distribution/WebSaveDataFiles.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/kwmessage.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWMainActions.h"

#include <QAction>
#include <QMenu>

namespace kvw {

namespace {

constexpr int kSaveDataFileErrorHelpContext = 907928;
constexpr int kSavePDFFileErrorHelpContext = 907929;

struct TEmailCommand {
    const char* Command;
    void (*Routine)();
};
constexpr TEmailCommand kEmailCommands[] = {
    {"EmailKVFile", DoEmailKVFile},           {"EmailPDFFile", DoEmailPDFFile},
    {"EmailKVAndPDFFiles", DoEmailKVAndPDFFiles}, {"EmailAllKVFiles", DoEmailAllKVFiles},
    {"EmailAllPDFFiles", DoEmailAllPDFFiles}, {"EmailAllKVAndPDFFiles", DoEmailAllKVAndPDFFiles},
};

void SaveDataFileToWeb()
{
    if (!KioskCheckOK() || !WebUsernameCheckOK() || !RequireActiveKV6MDIChildDataOK())
        return;
    TKV6MDIChildDataForm& window = *GetActiveKV6MDIChild();
    TKV6InterfaceResult result = KV6Result::OK;
    SaveDataSetToWebKVXFile(window, result);
    window.UpdateChildCaption();
    if (result != KV6Result::OK)
        ShowErrorDialog(SafeFormat(QStringLiteral("Unable to save datafile to web\r\rError: %s"), {ResultText(result)}),
                        kSaveDataFileErrorHelpContext);
}

void SavePDFFileToWeb()
{
    if (!KioskCheckOK() || !WebUsernameCheckOK() || !RequireActiveKV6MDIChildDataOK())
        return;
    TKV6InterfaceResult result = KV6Result::OK;
    SaveDataSetToWebPDFFile(*GetActiveKV6MDIChild(), result);
    if (result != KV6Result::OK)
        ShowErrorDialog(SafeFormat(QStringLiteral("Unable to save PDF file to web\r\rError: %s"), {ResultText(result)}),
                        kSavePDFFileErrorHelpContext);
}

void LoadFileFromWeb()
{
    if (!KioskCheckOK() || !WebUsernameCheckOK())
        return;
    QStringList webPaths;
    if (DoLoadWebFileDialog(webPaths) != 1)
        return;
    StartWebFileLoads(webPaths);
}

}  // namespace

void BindDistributionCommands(const TCommandContext& context)
{
    TKVWMainActions& actions = context.Actions;
    for (const TEmailCommand& command : kEmailCommands) {
        const auto routine = command.Routine;
        actions.Bind(
            QString::fromLatin1(command.Command),
            [routine] {
                if (RequireActiveKV6MDIChildOK())
                    routine();
            },
            &ActiveKV6MDIChildHasData);
    }
    QObject::connect(&actions, &TKVWMainActions::CommandStatesUpdated, &actions, [&actions] {
        actions.Menu(QStringLiteral("Email"))->menuAction()->setEnabled(ActiveKV6MDIChildHasData());
    });
    actions.Bind(QStringLiteral("EmailDataFile"), [] {
        if (RequireActiveKV6MDIChildOK())
            DoSpeedEmailKVAndPDFDataFiles();
    });
    actions.Bind(QStringLiteral("SaveToWeb"), &SaveDataFileToWeb);
    actions.Bind(QStringLiteral("SavePDFToWeb"), &SavePDFFileToWeb);
    actions.Bind(QStringLiteral("LoadFromWeb"), &LoadFileFromWeb);

    TKV6DataWindowHost& host = DataWindowHost();
    host.EmailKVFile = [](TKV6MDIChildDataForm&) { DoEmailKVFile(); };
    host.EmailPDFFile = [](TKV6MDIChildDataForm&) { DoEmailPDFFile(); };
    host.EmailKVAndPDFFiles = [](TKV6MDIChildDataForm&) { DoEmailKVAndPDFFiles(); };
    // Web files reopened at start, one after another, all load: each waits for the one before.
    host.StartWebFileLoad = [](const QString& webPath) { StartWebFileLoads({webPath}); };
    SetWebFileDialogHelpHandler([](int helpContext) { RequestHelpContext(helpContext); });
}

}  // namespace kvw
