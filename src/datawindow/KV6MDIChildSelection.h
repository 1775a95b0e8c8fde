#pragma once

// Which channels a data window shows: its parameter selection read against the data set's
// logging mode, and the keypad "+" stepping through the selections the logger type allows.

#include <cstdint>

namespace kvw {

std::uint8_t ChildDisplayedParameter(std::uint8_t loggingMode, std::uint8_t parameterSelection);
std::uint8_t ClampParameterSelection(int selection); // 1..5, else 1
std::uint8_t NextParameterSelection(std::uint8_t selection);
bool IsParameterSelectionAllowed(std::uint8_t loggerType, std::uint8_t selection);
std::uint8_t NextAllowedParameterSelection(std::uint8_t loggerType, std::uint8_t selection);

}  // namespace kvw
