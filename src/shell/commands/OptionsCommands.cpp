// The main window's commands of the options dialog.

#include "shell/commands/CommandBinders.h"

#include "shell/KVWMainActions.h"

namespace kvw {

void BindOptionsCommands([[maybe_unused]] const TCommandContext& context)
{
}

}  // namespace kvw
