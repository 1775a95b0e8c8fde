// The main window's commands of reports.

#include "shell/commands/CommandBinders.h"

#include "shell/KVWMainActions.h"

namespace kvw {

void BindReportCommands([[maybe_unused]] const TCommandContext& context)
{
}

}  // namespace kvw
