#pragma once

#include <QWidget>

namespace kvw {

class TDebugLogFrame;

// The start-up log's display in the main window's "Startup Log" tab; later start-up lines go to
// it as well as to the file. Owned by the tab.
TDebugLogFrame* CreateStartupLogDisplay(QWidget* startupLogTab);

}  // namespace kvw
