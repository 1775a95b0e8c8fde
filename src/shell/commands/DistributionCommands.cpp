// The main window's commands of e-mail and the web store.

#include "shell/commands/CommandBinders.h"

#include "shell/KVWMainActions.h"

namespace kvw {

void BindDistributionCommands([[maybe_unused]] const TCommandContext& context)
{
}

}  // namespace kvw
