// The main window's commands of data windows.

#include "shell/commands/CommandBinders.h"

#include "shell/KVWMainActions.h"

namespace kvw {

void BindDataWindowCommands([[maybe_unused]] const TCommandContext& context)
{
}

}  // namespace kvw
