// The main window's automatic-mode command and the command line's route to it.

#include "shell/commands/CommandBinders.h"

#include "automode/KV6AutoModeForm.h"
#include "loggerops/KV6LoggerOperations.h"
#include "shell/ApplicationForms.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWMainActions.h"

namespace kvw {

// Routes the automatic-mode menu command and the command line through one starter, the menu
// passing false as its flag, and gives the form its help and options hooks when it is made. The
// starter keeps a reference to the form holder, so context.Forms must outlive both routes.
void BindAutoModeCommands(const TCommandContext& context)
{
    TKVWMainActions& actions = context.Actions;
    TFormOnFirstUse<TfrmKV6AutoMode>& form = context.Forms.AutoModeForm;
    form.WhenMade([&actions](TfrmKV6AutoMode& made) {
        made.SetHooks({[](int helpContext) { RequestHelpContext(helpContext); },
                       [&actions] { actions.Trigger(QStringLiteral("OptionsAutoMode")); }});
    });
    const auto start = [&form](bool automaticStart) { ShowAutoMode(*form, automaticStart); };
    actions.Bind(QStringLiteral("AutoMode"), [start] { start(false); }, [] { return !LoggerOperationBusy(); });
    context.MainForm.SetAutoModeStarter(start);
}

}  // namespace kvw
