#pragma once

// Connects the main window to the rest of the program: the message dialogs and the information
// panel, the data windows, the worker threads' probes, every area's commands and the close.
// The program runs it once its forms exist; the end-to-end tests run the same.

#include "shell/kwinit.h"

namespace kvw {

class TKVMainForm;
class TQtUserInterfacePresenter;
struct TApplicationForms;

void SetUpMainWindow(TApplicationForms& forms, TQtUserInterfacePresenter* presenter);
// What the initialisation asks of the main window.
TInitialisationHooks MainWindowInitialisationHooks(TKVMainForm& mainForm);
// The information pane's page, width and event-log columns into the settings, for the exit.
void StoreInformationPaneLayout(const TKVMainForm& mainForm);
// After the message loop: the logger interface is closed and the data windows' services removed.
void TearDownMainWindow(TQtUserInterfacePresenter* presenter);

}  // namespace kvw
