// The main window's commands of logger operations.

#include "shell/commands/CommandBinders.h"

#include "shell/KVWMainActions.h"

namespace kvw {

void BindLoggerCommands([[maybe_unused]] const TCommandContext& context)
{
}

}  // namespace kvw
