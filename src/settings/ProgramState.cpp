/*
 * Builds the run's one state object on first use and picks the user name from it.
 */
#include "settings/ProgramState.h"

#include "foundation/WindowsUtilities.h"

namespace kvw {

ProgramState& GlobalProgramState()
{
    static ProgramState state;
    return state;
}

QString ProgramUserName()
{
    const QString& set = GlobalProgramState().LoggedOnUserName;
    return set.isEmpty() ? GetLoggedOnUserName() : set;
}

} // namespace kvw
