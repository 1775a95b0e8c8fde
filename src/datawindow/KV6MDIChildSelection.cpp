/*
 * Maps a parameter selection of 1 to 5 to what a logging mode can show, and steps through the
 * selections a logger type allows.
 */
#include "datawindow/KV6MDIChildSelection.h"

namespace kvw {

namespace {
constexpr int kSelectionSteps = 5;
}

// Modes 1, 2 and 4 ignore the selection; modes 3 and 5 fall back to themselves, so mode 5 with
// selection 2 gives 5.
std::uint8_t ChildDisplayedParameter(std::uint8_t loggingMode, std::uint8_t s)
{
    switch (loggingMode) {
    case 1:
    case 2:
    case 4: return loggingMode;
    case 3: return (s >= 1 && s <= 3) ? s : 3;
    case 5: return (s == 1 || s == 4 || s == 5) ? s : 5;
    default: return s;
    }
}

std::uint8_t ClampParameterSelection(int selection)
{
    return (selection >= 1 && selection <= 5) ? static_cast<std::uint8_t>(selection) : 1;
}

std::uint8_t NextParameterSelection(std::uint8_t selection)
{
    return selection > 4 ? 1 : static_cast<std::uint8_t>(selection + 1);
}

bool IsParameterSelectionAllowed(std::uint8_t loggerType, std::uint8_t s)
{
    switch (loggerType) {
    case 0: return s == 1;
    case 1: return s >= 1 && s <= 3;
    case 2: return s == 1 || s == 4 || s == 5;
    default: return false;
    }
}

std::uint8_t NextAllowedParameterSelection(std::uint8_t loggerType, std::uint8_t selection)
{
    std::uint8_t s = selection;
    // Type 2 at 1 skips 2 and 3 and gives 4. Five steps are a full circle, so an unknown type ends
    // where it began.
    for (int step = 0; step < kSelectionSteps; ++step) {
        s = NextParameterSelection(s);
        if (IsParameterSelectionAllowed(loggerType, s))
            break;
    }
    return s;
}

}  // namespace kvw
