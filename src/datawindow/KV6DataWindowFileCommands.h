#pragma once

// The main window's file commands of data windows that need no unit of their own: deleting data
// files and the View menu's channel items.

#include <cstdint>

namespace kvw {

// The delete dialog (filter and folder as the open dialog last set them); the chosen files are
// deleted in order until one cannot be deleted, which is told.
void DoDeleteKelvanorixDataFilesDialog();

// The View menu's channel items (selection 1..5) by the logging mode and the window's selection.
bool ViewChannelItemEnabled(std::uint8_t loggingMode, int selection);
bool ViewChannelItemChecked(std::uint8_t loggingMode, std::uint8_t parameterSelection, int selection);

}  // namespace kvw
