#include "settings/ProgramState.h"

namespace kvw {

ProgramState& GlobalProgramState()
{
    static ProgramState state;
    return state;
}

} // namespace kvw
