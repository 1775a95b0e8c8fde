#pragma once

#include <QWidget>

namespace kvw {

class TDebugLogFrame;

// The start-up log's display in the main window's "Startup Log" tab; later start-up lines go to
// it as well as to the file. Owned by the tab.
TDebugLogFrame* CreateStartupLogDisplay(QWidget* startupLogTab);

// The same display, made when the tab first shows (at once when it shows already) and loaded then
// from this run's log file, so it holds every line logged before: the tab's pane is hidden at most
// starts, and laying out the log's lines for it would cost every start.
void CreateStartupLogDisplayWhenShown(QWidget& startupLogTab);

}  // namespace kvw
