#pragma once

// One binder per area of the program: each gives the main window's commands of its area their
// routines and enabling rules (TKVWMainActions::Bind). The main window's set-up calls them all
// once, before the window is first shown; a command no binder binds stays hidden.

namespace kvw {

class TKVMainForm;
class TKVWMainActions;
struct TApplicationForms;

struct TCommandContext {
    TKVWMainActions& Actions;
    TKVMainForm& MainForm;
    TApplicationForms& Forms;
};

// Data windows: open, save, close, export, view tabs, channels, go to, zoom, comments, recent files.
// The go-to-sample box and its Ctrl+G command show once this binder gives the main window its
// routine (TKVMainForm::SetGoToSampleRoutine).
void BindDataWindowCommands(const TCommandContext& context);
// Loggers: query, read, start, stop, re-use, parameters, auto mode. The command line's "AUTO"
// works once this binder gives the main window its automatic mode (TKVMainForm::SetAutoModeStarter).
void BindLoggerCommands(const TCommandContext& context);
// Reports: print, save to PDF.
void BindReportCommands(const TCommandContext& context);
// E-mail and the web store.
void BindDistributionCommands(const TCommandContext& context);
// The Options menu's pages.
void BindOptionsCommands(const TCommandContext& context);
// The main window's own: exit, information pane, window arrangement and list, toolbars, help.
void BindMainWindowCommands(const TCommandContext& context);

// All of the above, the main window's own last (its toolbar items follow what the others bound).
void BindAllCommands(const TCommandContext& context);

}  // namespace kvw
