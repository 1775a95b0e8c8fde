// The main window's commands of e-mail and the web store, and what the data windows reach of them.

#include "shell/commands/CommandBinders.h"

#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KVWMainFormServices.h"
#include "distribution/EmailDataFiles.h"
#include "distribution/EmailRoute.h"
#include "distribution/LoadWebFileDialog.h"
#include "distribution/WebFileLoad.h"
#include "distribution/WebSaveDataFiles.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "shell/ApplicationForms.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWMainActions.h"
#include "shell/options/OptionsForm.h"

#include <QAction>
#include <QMenu>

namespace kvw {

namespace {

// Puts the e-mail and web-store commands behind their guards: kiosk mode, web user name, active
// window and a usable e-mail route, as each needs. The e-mail commands come from one table and
// share EmailRouteCheckOK, which can lead the user to the options page. The web commands call the
// store's routines directly and report failures themselves. BindDistributionCommands also gives
// the data windows their e-mail hooks and the routine that reloads web files, so the same checks
// and routines serve both menus.
constexpr int kSaveDataFileErrorHelpContext = 907928;
constexpr int kSavePDFFileErrorHelpContext = 907929;

struct TEmailCommand {
    const char* Command;
    void (*Routine)();
};
// Command name and routine for each e-mail item of the main window. BindDistributionCommands gives
// every row the same guards and enabling rule, so a new row needs no further code.
constexpr TEmailCommand kEmailCommands[] = {
    {"EmailKVFile", DoEmailKVFile},           {"EmailPDFFile", DoEmailPDFFile},
    {"EmailKVAndPDFFiles", DoEmailKVAndPDFFiles}, {"EmailAllKVFiles", DoEmailAllKVFiles},
    {"EmailAllPDFFiles", DoEmailAllPDFFiles}, {"EmailAllKVAndPDFFiles", DoEmailAllKVAndPDFFiles},
};

using TOptionsForm = TFormOnFirstUse<Toptions_form>;

// Asked before any file is written: a route that cannot send is told at once, with the options
// page that sets it offered, and nothing is written or queued.
bool EmailRouteCheckOK(const TOptionsForm& options)
{
    // Converts to true when there is a problem; its text, help topic and options page are used
    // below.
    const TEmailRouteProblem problem = EmailRouteProblem();
    if (!problem)
        return true;
    const QString question =
        problem.Text + QStringLiteral("\r\r") + Translate(QStringLiteral("Open the e-mail options now?"));
    if (ShowMessageForm(question, TMsgDlgType::mtWarning, Buttons({mbYes, mbNo}), problem.HelpContext) == mrYes)
        options->do_options_page(problem.OptionsPage);
    // False even after the options page was shown: the refused command is not resumed, and the
    // user has to give it again.
    return false;
}

void SaveDataFileToWeb()
{
    // The checks stop at the first refusal, so the user is not told of several at once. The
    // active-window check comes last but before the dereference below, which relies on it.
    if (!KioskCheckOK() || !WebUsernameCheckOK() || !RequireActiveKV6MDIChildDataOK())
        return;
    TKV6MDIChildDataForm& window = *GetActiveKV6MDIChild();
    TKV6InterfaceResult result = KV6Result::OK;
    SaveDataSetToWebKVXFile(window, result);
    // Done before the result is looked at, so the caption is brought up to date after a failed
    // save as well.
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
    // Only a result of 1 goes on with the chosen paths; any other ends the command without
    // loading. No active data window is asked for here, unlike the two saves.
    if (DoLoadWebFileDialog(webPaths) != 1)
        return;
    StartWebFileLoads(webPaths);
}

}  // namespace

void BindDistributionCommands(const TCommandContext& context)
{
    TKVWMainActions& actions = context.Actions;
    // The lambdas below keep this reference, which is to the holder in context.Forms and not to
    // the context itself. The forms must therefore live as long as the commands and the window
    // hooks.
    const TOptionsForm& options = context.Forms.OptionsForm;
    for (const TEmailCommand& command : kEmailCommands) {
        const auto routine = command.Routine;
        actions.Bind(
            QString::fromLatin1(command.Command),
            [routine, &options] {
                if (RequireActiveKV6MDIChildOK() && EmailRouteCheckOK(options))
                    routine();
            },
            &ActiveKV6MDIChildHasData);
    }
    QObject::connect(&actions, &TKVWMainActions::CommandStatesUpdated, &actions, [&actions] {
        actions.Menu(QStringLiteral("Email"))->menuAction()->setEnabled(ActiveKV6MDIChildHasData());
    });
    // Has no enabling rule, unlike the table's commands, so it relies on the checks inside the
    // routine.
    actions.Bind(QStringLiteral("EmailDataFile"), [&options] {
        if (RequireActiveKV6MDIChildOK() && EmailRouteCheckOK(options))
            DoSpeedEmailKVAndPDFDataFiles();
    });
    actions.Bind(QStringLiteral("SaveToWeb"), &SaveDataFileToWeb);
    actions.Bind(QStringLiteral("SavePDFToWeb"), &SavePDFFileToWeb);
    actions.Bind(QStringLiteral("LoadFromWeb"), &LoadFileFromWeb);

    TKV6DataWindowHost& host = DataWindowHost();
    // Makes a hook for the data windows' menu that runs the route check first, so a route that
    // cannot send is reported there just as from the main menu.
    const auto emailFromWindow = [&options](void (*routine)()) {
        return [&options, routine](TKV6MDIChildDataForm&) {
            if (EmailRouteCheckOK(options))
                routine();
        };
    };
    host.EmailKVFile = emailFromWindow(DoEmailKVFile);
    host.EmailPDFFile = emailFromWindow(DoEmailPDFFile);
    host.EmailKVAndPDFFiles = emailFromWindow(DoEmailKVAndPDFFiles);
    // Web files reopened at start, one after another, all load: each waits for the one before.
    host.StartWebFileLoad = [](const QString& webPath) { StartWebFileLoads({webPath}); };
    SetWebFileDialogHelpHandler([](int helpContext) { RequestHelpContext(helpContext); });
}

}  // namespace kvw
