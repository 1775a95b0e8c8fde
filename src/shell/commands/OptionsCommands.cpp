// The main window's commands of the options dialog (the about box is the Help menu's, bound with
// the main window's own commands), and what the dialog asks of the main window.

#include "shell/commands/CommandBinders.h"

#include "datawindow/KV6DataWindowHost.h"
#include "foundation/ui/KVWTranslationForms.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "settings/ProgramSettings.h"
#include "shell/ApplicationForms.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainForm.h"
#include "shell/KVWToolbars.h"
#include "shell/options/OptionsForm.h"

#include <QToolBar>

namespace kvw {

namespace {

// Each Options menu item opens the dialog on its page.
struct TOptionsCommand
{
    const char* Command;
    const char* Page;
};
constexpr TOptionsCommand kOptionsCommands[] = {
    {"OptionsGeneral", "taGeneral"},       {"OptionsCOMPort", "taCOMPort"},
    {"OptionsFileSaving", "taFileSaving"}, {"OptionsDateFormatting", "taDateFormatting"},
    {"OptionsExport", "taExport"},         {"OptionsSummary", "taSummary"},
    {"OptionsStatistics", "taStatistics"}, {"OptionsGraph", "taGraph"},
    {"OptionsValues", "taValues"},         {"OptionsView", "taView"},
    {"OptionsDefaults", "taDefaultsLogging"}, {"OptionsCommentLabels", "taCommentLabels"},
    {"OptionsPrinting", "taPrintPDF"},     {"OptionsAutoMode", "taAutoMode"},
    {"OptionsEmail", "taEmail"},           {"OptionsWeb", "taWeb"},
    {"OptionsLanguage", "taLanguage"},     {"OptionsSystem", "taSystem"},
};

// A data window's view options: the page of its tab (0 Summary .. 3 Values); -1 the zoom presets.
const char* ViewOptionsPage(int tab)
{
    static constexpr const char* kTabPages[] = {"taSummary", "taGraph", "taStatistics", "taValues"};
    if (tab == -1)
        return "taPresets";
    return tab >= 0 && tab < 4 ? kTabPages[tab] : nullptr;
}

// The menu toolbar shows again, and every toolbar may be dragged exactly when the global lock is off.
void ReinitialiseToolbars(TKVWMainActions& actions)
{
    for (QToolBar* toolbar : actions.Toolbars())
        ApplyToolbarLocks(*toolbar, GlobalSettings().Preferences.LockToolbars);
    if (QToolBar* menu = actions.Toolbar(QStringLiteral("MenuToolbar")))
        menu->show();
}

} // namespace

void BindOptionsCommands(const TCommandContext& context)
{
    TFormOnFirstUse<Toptions_form>& options = context.Forms.OptionsForm;
    for (const TOptionsCommand& command : kOptionsCommands) {
        const QString page = QString::fromLatin1(command.Page);
        context.Actions.Bind(QString::fromLatin1(command.Command), [&options, page] { options->do_options_page(page); });
    }

    DataWindowHost().ShowViewOptions = [&options](int tab) {
        if (const char* page = ViewOptionsPage(tab))
            options->do_options_page(QString::fromLatin1(page));
    };
    TKVMainForm& mainForm = context.MainForm;
    TKVWMainActions& actions = context.Actions;
    TOptionsDialogHooks& hooks = OptionsDialogHooks();
    hooks.UpdateCOMPortPanel = [&mainForm] { mainForm.UpdateCOMPortPanel(); };
    hooks.ReinitialiseToolbars = [&actions] { ReinitialiseToolbars(actions); };
    hooks.TranslateMainForm = [&mainForm] { TranslateForm(&mainForm); };
    // The dialog may change the port: a port held open would outlive its setting.
    hooks.CloseLoggerInterface = [] {
        if (TKV6LoggerInterface* facade = GlobalObjects().LoggerInterface.get())
            facade->CloseLoggerInterfaceIfOpen(QStringLiteral("Options"));
    };
}

}  // namespace kvw
