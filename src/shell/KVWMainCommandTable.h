#pragma once

// The main window's command set as data: each command's caption, shortcut, help context, picture
// and toolbar hint, the menus that arrange the commands and the user toolbars that show them.
// TKVWMainActions makes one QAction per command from these tables.

#include <span>

namespace kvw {

enum TCommandFlag : unsigned {
    kCommandPlain = 0,
    kCommandCheckable = 1,
};

struct TCommandDef {
    const char* Name;
    const char* Caption;
    const char* Shortcut;  // portable key text; empty for none
    int HelpContext;       // 0 for none
    const char* Picture;   // base name of the button picture; empty for none
    const char* Hint;      // toolbar hint; empty when the command stands on no toolbar
    const char* SameAs;    // a second menu item of another command: runs and follows that one
    unsigned Flags;
};

// A menu entry: a command name, "-" for a separator, or ">" followed by a submenu's name.
struct TMenuDef {
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    int HelpContext;
    std::span<const char* const> Entries;
    int StringId = 0;  // the caption's string-table id; 0 none
};

// A user toolbar: its component name (the settings section follows it), title, dock and commands.
enum class TToolbarDock { Top, Left };
struct TToolbarDef {
    const char* Name;
    const char* Title;
    TToolbarDock Dock;
    std::span<const char* const> Commands;
};

std::span<const TCommandDef> MainCommandDefs();
// The menu bar's menus first (File, Program, View, Options, Help), then every submenu.
std::span<const TMenuDef> MainMenuDefs();
inline constexpr int kMenuBarMenuCount = 5;
// The main window's own popup menu.
const TMenuDef& MainPopupMenuDef();
// File, Program, Copy, Graph and Go to, in the order the settings file keeps them after the menu bar.
std::span<const TToolbarDef> UserToolbarDefs();

// The picture of a command as the desktop theme names it; empty when the theme has none that fits.
const char* ThemeIconName(const char* picture);

}  // namespace kvw
