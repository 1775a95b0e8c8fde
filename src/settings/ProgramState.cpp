#include "settings/ProgramState.h"

namespace kvw {

ProgramState& GlobalProgramState()
{
    static ProgramState state;
    return state;
}

QString GetINIFileName()
{
    return GlobalProgramState().INIFileNameInUse;
}

} // namespace kvw
