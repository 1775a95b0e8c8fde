/*
 * Runs the exit's saves, collects what failed and names it in one error message. The outcome stays
 * in a flag that ExitSavesFailed reads later, when the window may be gone.
 */
#include "shell/KVWProgramExit.h"

#include "datawindow/KV6DataWindowSession.h"
#include "foundation/kwmessage.h"
#include "settings/ProgramSettings.h"
#include "shell/ApplicationForms.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainWindowSetUp.h"
#include "shell/KVWQueueStartup.h"
#include "shell/KVWToolbars.h"
#include "shell/kwinit.h"

namespace kvw {

namespace {

constexpr int kExitSaveFailedHelpContext = 0;

bool& SavesFailed()
{
    static bool failed = false;
    return failed;
}

}  // namespace

void SaveProgramAtExit(TKVMainForm& form)
{
    QStringList failed = SaveJobQueuesAtExit();
    ProgramSettings& settings = GlobalSettings();
    // The placement, toolbars and pane layout go into the settings first, because
    // SaveSettingsAtExit writes them afterwards.
    StoreMainFormPlacement(form, settings.Preferences);
    SaveToolbars(form, form.Actions().Toolbars(), settings);
    StoreInformationPaneLayout(form);
    failed += SaveSettingsAtExit();
    SavePreviousFilesListAtExit();
    // Set before the early return, so a save without failures clears the flag too.
    SavesFailed() = !failed.isEmpty();
    if (failed.isEmpty())
        return;
    ShowErrorDialog(QStringLiteral("Kelvanorix could not save, while closing:\r\r") + failed.join(QLatin1Char('\r')),
                    kExitSaveFailedHelpContext);
}

bool ExitSavesFailed()
{
    return SavesFailed();
}

}  // namespace kvw
