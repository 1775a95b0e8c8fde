/*
 * Holds the constant tables from which the main window's commands, menus and toolbars are built.
 * The tables are joined by name alone: a menu or toolbar lists command names, and TKVWMainActions
 * looks up the action made from the matching row. Nothing checks the names at compile time, so a
 * renamed command must be changed in each list and in the code that binds it. A row makes a
 * command known but not visible; it appears once it is bound. ThemeIconName serves the pictures,
 * which are named separately from the commands.
 */
#include "shell/KVWMainCommandTable.h"

#include <cstring>

namespace kvw {

namespace {

// Keeps the rows below short. A row gives name, caption, key, help context, picture, hint, the
// command it repeats and flags; an empty text or 0 means none. Names must be unique, since
// CreateCommands files the rows by name. Keys must be too: Qt treats a key shared by two actions
// of one window as ambiguous and triggers neither. The RecentFile and Window0 to Window9 rows have
// no caption, so their items stay blank until code sets a text.
constexpr unsigned kCheck = kCommandCheckable;

// clang-format off
constexpr TCommandDef kCommands[] = {
    // File menu
    {"QueryLogger", "Query Logger", "Space", 10100, "QueryLogger", "Query logger", "", 0},
    {"ReadLogger", "&Read Logger", "Alt+R", 10200, "ReadLogger", "Read logger", "", 0},
    {"OpenFile", "&Open File", "", 10300, "OpenFile", "Load Kelvanorix data file from disk", "", 0},
    {"ClearRecentFiles", "Clear recent files", "", 0, "", "", "", 0},
    {"RecentFile1", "", "", 0, "", "", "", 0},   {"RecentFile2", "", "", 0, "", "", "", 0},
    {"RecentFile3", "", "", 0, "", "", "", 0},   {"RecentFile4", "", "", 0, "", "", "", 0},
    {"RecentFile5", "", "", 0, "", "", "", 0},   {"RecentFile6", "", "", 0, "", "", "", 0},
    {"RecentFile7", "", "", 0, "", "", "", 0},   {"RecentFile8", "", "", 0, "", "", "", 0},
    {"RecentFile9", "", "", 0, "", "", "", 0},   {"RecentFile10", "", "", 0, "", "", "", 0},
    {"RecentFile11", "", "", 0, "", "", "", 0},  {"RecentFile12", "", "", 0, "", "", "", 0},
    {"RecentFile13", "", "", 0, "", "", "", 0},  {"RecentFile14", "", "", 0, "", "", "", 0},
    {"RecentFile15", "", "", 0, "", "", "", 0},  {"RecentFile16", "", "", 0, "", "", "", 0},
    {"RecentFile17", "", "", 0, "", "", "", 0},  {"RecentFile18", "", "", 0, "", "", "", 0},
    {"RecentFile19", "", "", 0, "", "", "", 0},  {"RecentFile20", "", "", 0, "", "", "", 0},
    {"RecentFile21", "", "", 0, "", "", "", 0},  {"RecentFile22", "", "", 0, "", "", "", 0},
    {"RecentFile23", "", "", 0, "", "", "", 0},  {"RecentFile24", "", "", 0, "", "", "", 0},
    {"RecentFile25", "", "", 0, "", "", "", 0},  {"RecentFile26", "", "", 0, "", "", "", 0},
    {"RecentFile27", "", "", 0, "", "", "", 0},  {"RecentFile28", "", "", 0, "", "", "", 0},
    {"RecentFile29", "", "", 0, "", "", "", 0},  {"RecentFile30", "", "", 0, "", "", "", 0},
    {"RecentFile31", "", "", 0, "", "", "", 0},  {"RecentFile32", "", "", 0, "", "", "", 0},
    {"RecentFile33", "", "", 0, "", "", "", 0},  {"RecentFile34", "", "", 0, "", "", "", 0},
    {"RecentFile35", "", "", 0, "", "", "", 0},  {"RecentFile36", "", "", 0, "", "", "", 0},
    {"SaveFile", "&Save File", "Ctrl+S", 10400, "SaveFile", "Save Kelvanorix data file to disk", "", 0},
    {"SaveFileAs", "Save File As...", "", 0, "", "", "", 0},
    {"SaveToPDF", "Save to PDF", "", 903200, "SavePDF", "Save Report to a PDF File", "", 0},
    // Ctrl+P is the desktop's print key; Previous Marker pairs with Next Marker's Ctrl+N instead.
    {"Print", "&Print", "Ctrl+P", 10900, "Print", "Print Kelvanorix data", "", 0},
    {"CloseFile", "Cl&ose File", "Ctrl+F4", 10500, "", "", "", 0},
    {"CloseAll", "Close &All", "Shift+Ctrl+F4", 10500, "", "", "", 0},
    {"DeleteFile", "Delete File", "", 10600, "", "", "", 0},
    {"AddComment", "Add Comment", "", 0, "AddComment", "add a new comment to the graph", "", 0},
    // Ctrl+E also stood on "Copy to Excel"; one key runs one command, and editing comments came first.
    {"EditComments", "&Edit Comments", "Ctrl+E", 10700, "EditComments", "edit the comments on the graph", "", 0},
    {"EmailKVFile", "KV File", "", 903100, "", "", "", 0},
    {"EmailPDFFile", "PDF File", "", 903100, "", "", "", 0},
    {"EmailKVAndPDFFiles", "KV and PDF Files", "", 903100, "", "", "", 0},
    {"EmailAllKVFiles", "All KV Files", "", 903100, "", "", "", 0},
    {"EmailAllPDFFiles", "All PDF Files", "", 903100, "", "", "", 0},
    {"EmailAllKVAndPDFFiles", "All KV and PDF Files", "", 903100, "", "", "", 0},
    {"CopyToExcel", "Copy to &Excel", "", 30522, "CopyToExcel", "Copy start to end samples to Excel file", "", 0},
    {"Export", "E&xport", "", 10800, "", "", "", 0},
    {"ExportAll", "Export &All", "", 10800, "", "", "", 0},
    {"Exit", "E&xit Kelvanorix", "Alt+X", 11000, "Exit", "", "", 0},
    // File toolbar only
    {"EmailDataFile", "Email Kelvanorix data file", "", 903100, "EmailFile", "Email Kelvanorix data file", "", 0},
    {"SaveToWeb", "Save to the Web", "", 0, "SaveToWeb", "Save Kelvanorix data file to the Web", "", 0},
    {"SavePDFToWeb", "Save PDF Report to the Web", "", 0, "SavePDFToWeb", "Save PDF Report to the Web", "", 0},
    {"LoadFromWeb", "Load from the Web", "", 0, "LoadFromWeb", "Load a Kelvanorix data file from the Web", "", 0},
    // Program menu
    {"ProgramParameters", "&Parameters", "", 20100, "Parameters", "Program logger parameters", "", 0},
    {"StartLogger", "&Start Logger", "", 20200, "StartLogger", "Start logger", "", 0},
    {"StopLogger", "St&op Logger", "", 20300, "StopLogger", "Stop logger", "", 0},
    {"ReuseLogger", "&Reuse Logger", "", 20400, "ReuseLogger", "Reuse logger", "", 0},
    {"AutoMode", " &Auto Mode", "", 20420, "AutoMode", "Start Auto Mode", "", 0},
    // View menu
    {"ToolbarsLockNote", "Toolbars are globally locked - (click here to unlock them in Options/General)", "", 0, "", "", "", 0},
    {"ToolbarFile", "File", "", 904500, "", "", "", kCheck},
    {"ToolbarProgram", "Program", "", 904500, "", "", "", kCheck},
    {"ToolbarCopy", "Copy", "", 904500, "", "", "", kCheck},
    {"ToolbarGraph", "Graph", "", 904500, "", "", "", kCheck},
    {"ToolbarGoTo", "Go to Sample", "", 900200, "", "", "", kCheck},
    {"ViewSummary", "&Summary", "", 30100, "", "", "", kCheck},
    {"ViewGraph", "&Graph", "", 30400, "", "", "", kCheck},
    {"ViewStatistics", "S&tatistics", "", 30300, "", "", "", kCheck},
    {"ViewValues", "Va&lues", "", 30200, "", "", "", kCheck},
    {"Units", "Units", "Ctrl+U", 904600, "", "", "", 0},
    {"ChannelTemperature", "Temperature", "", 904800, "", "", "", kCheck},
    {"ChannelHumidity", "Humidity", "", 904800, "", "", "", kCheck},
    {"ChannelTemperatureAndHumidity", "Temperature and Humidity", "", 904800, "", "", "", kCheck},
    {"ChannelTemperature2", "Temperature 2", "", 904800, "", "", "", kCheck},
    {"ChannelTemperatureAndTemperature2", "Temperature and Temperature 2", "", 904800, "", "", "", kCheck},
    // View/Add Comment once added without the refresh that follows File/Add Comment; a comment the
    // user just added must show, so both items run the one command.
    {"ViewAddComment", "Add Comment", "", 0, "", "", "AddComment", 0},
    {"ViewEditComments", "Edit Comments", "", 0, "", "", "EditComments", 0},
    {"GoToSample", "Sample", "Ctrl+G", 30500, "", "", "", 0},
    {"GoToMaximum", "&Maximum", "F6", 30510, "GoToMaximum", "go to maximum value", "", 0},
    {"GoToMinimum", "M&inimum", "F5", 30520, "GoToMinimum", "go to minimum value", "", 0},
    {"FindTrace", "Find &Trace", "Ctrl+Home", 30530, "", "", "", 0},
    {"GoToFirstSample", "&First Sample", "Home", 30540, "FirstSample", "go to first sample", "", 0},
    {"GoToLastSample", "&Last Sample", "End", 30550, "LastSample", "go to last sample", "", 0},
    {"GoToStartSample", "&Start Sample", "", 30560, "", "", "", 0},
    {"GoToEndSample", "&End Sample", "", 30570, "", "", "", 0},
    {"GoToNextMarker", "&Next Marker", "Ctrl+N", 30580, "", "", "", 0},
    {"GoToPreviousMarker", "&Previous Marker", "Shift+Ctrl+N", 30590, "", "", "", 0},
    {"ZoomAll", "&All", "F4", 30610, "ZoomAll", "zoom to show all of trace", "", 0},
    {"ZoomInX", "X +", "", 30620, "ZoomInX", "zoom in horizontally", "", 0},
    {"ZoomOutX", "X -", "", 30630, "ZoomOutX", "zoom out horizontally", "", 0},
    {"ZoomInY", "Y +", "", 30640, "ZoomInY", "zoom in vertically", "", 0},
    {"ZoomOutY", "Y -", "", 30650, "ZoomOutY", "zoom out vertically", "", 0},
    {"ZoomBetweenStartAndEndSamples", "&Between Start and End Samples", "F9", 30660, "", "", "", 0},
    {"ZoomWindowToPresets", "Zoom &Window to Presets", "", 30670, "ZoomPresets", "zoom to presets", "", 0},
    {"ZoomAllWindowsToThisOne", "Zoom all Windows to this one", "F10", 905800, "", "", "", 0},
    {"ZoomAllWindowsToPresets", "Zoom all W&indows to Presets", "", 30680, "", "", "", 0},
    {"AssignZoomPresets", "A&ssign Presets from Window", "", 30690, "", "", "", 0},
    {"EditZoomPresets", "&Edit Presets", "", 405001, "", "", "", 0},
    {"SetStartSample", "Set as Start Sample", "F7", 30700, "SetStartSample", "set start sample", "", 0},
    {"SetEndSample", "Set as End Sample", "F8", 30800, "SetEndSample", "set end sample", "", 0},
    {"Info", "Info", "Ctrl+I", 906000, "", "", "", kCheck},
    {"Cascade", "&Cascade", "", 30900, "", "", "", 0},
    {"TileVertically", "Tile &Vertically", "", 31000, "", "", "", 0},
    {"TileHorizontally", "Tile &Horizontally", "", 31100, "", "", "", 0},
    {"WindowNone", "None", "", 0, "", "", "", 0},
    {"Window0", "", "", 0, "", "", "", kCheck}, {"Window1", "", "", 0, "", "", "", kCheck},
    {"Window2", "", "", 0, "", "", "", kCheck}, {"Window3", "", "", 0, "", "", "", kCheck},
    {"Window4", "", "", 0, "", "", "", kCheck}, {"Window5", "", "", 0, "", "", "", kCheck},
    {"Window6", "", "", 0, "", "", "", kCheck}, {"Window7", "", "", 0, "", "", "", kCheck},
    {"Window8", "", "", 0, "", "", "", kCheck}, {"Window9", "", "", 0, "", "", "", kCheck},
    {"CloseWindow", "Cl&ose", "", 31200, "", "", "CloseFile", 0},
    // Copy and Graph toolbars only
    {"SelectAllSamples", "Select All Samples", "", 30523, "SelectAll", "select all samples", "", 0},
    {"CopyValuesToClipboard", "Copy to Clipboard", "", 30521, "CopyToClipboard",
     "copy start sample to end sample to clipboard", "", 0},
    {"SelectGraphView", "Graph View", "", 0, "GraphView", "Select Graph view mode", "", 0},
    {"DoGoToSample", "Go to Sample", "", 905100, "GoToSample",
     "Enter the sample number you wish to go to and click this button or press the ENTER key", "", 0},
    // Options menu
    {"OptionsGeneral", "Ge&neral", "", 41000, "", "", "", 0},
    {"OptionsCOMPort", "&COM Port", "", 40100, "", "", "", 0},
    {"OptionsFileSaving", "File Saving", "", 40101, "", "", "", 0},
    {"OptionsDateFormatting", "Date Formatting", "", 0, "", "", "", 0},
    {"OptionsExport", "&Export", "", 40600, "", "", "", 0},
    {"OptionsSummary", "&Summary", "", 40200, "", "", "", 0},
    {"OptionsStatistics", "S&tatistics", "", 40300, "", "", "", 0},
    {"OptionsGraph", "&Graph", "", 40500, "", "", "", 0},
    {"OptionsValues", "&Values", "", 40400, "", "", "", 0},
    {"OptionsView", "&View", "", 40550, "", "", "", 0},
    {"OptionsDefaults", "&Defaults", "", 40800, "", "", "", 0},
    {"OptionsCommentLabels", "C&omment Labels", "", 41100, "", "", "", 0},
    {"OptionsPrinting", "&Printing/PDF", "", 40700, "", "", "", 0},
    {"OptionsAutoMode", "Auto Mode", "", 41200, "", "", "", 0},
    {"OptionsEmail", "Email", "", 40850, "", "", "", 0},
    {"OptionsWeb", "Web", "", 41150, "", "", "", 0},
    {"OptionsLanguage", "&Language", "", 40900, "", "", "", 0},
    {"OptionsSystem", "System", "", 100005, "", "", "", 0},
    // Help menu
    {"HelpContents", "&Contents", "", 60100, "Help", "", "", 0},
    {"HelpIndex", "&Index", "", 60200, "", "", "", 0},
    {"HelpSearch", "&Search", "", 0, "", "", "", 0},
    {"HelpHowDoI", "&How do I ...?", "", 60300, "", "", "", 0},
    {"HelpCommonProblems", "Common &Problems", "", 60400, "", "", "", 0},
    {"HelpAsPDF", "Help as PDF", "", 60900, "", "", "", 0},
    {"HelpOnTheWeb", "Help on the Web", "", 907839, "", "", "", 0},
    {"About", "&About Kelvanorix", "", 60500, "About", "", "", 0},
};

// Each name needs a row in kCommands, because Action answers nullptr for others and CreateMenu
// adds what it gets. A name after ">" must be in kMenus; otherwise CreateMenu falls back to the
// popup's definition.
constexpr const char* kFileMenu[] = {
    "QueryLogger", "ReadLogger", "-", "OpenFile", ">RecentFiles", "SaveFile", "SaveFileAs", "SaveToPDF", "Print",
    "CloseFile", "CloseAll", "DeleteFile", "-", "AddComment", "EditComments", "-", ">Email", "CopyToExcel",
    "Export", "ExportAll", "-", "Exit"};
// A further slot needs both a row in kCommands and an entry here. The submenu shows as soon as one
// of its items is bound and visible.
constexpr const char* kRecentFilesMenu[] = {
    "ClearRecentFiles", "-", "RecentFile1", "RecentFile2", "RecentFile3", "RecentFile4", "RecentFile5",
    "RecentFile6", "RecentFile7", "RecentFile8", "RecentFile9", "RecentFile10", "RecentFile11", "RecentFile12",
    "RecentFile13", "RecentFile14", "RecentFile15", "RecentFile16", "RecentFile17", "RecentFile18",
    "RecentFile19", "RecentFile20", "RecentFile21", "RecentFile22", "RecentFile23", "RecentFile24",
    "RecentFile25", "RecentFile26", "RecentFile27", "RecentFile28", "RecentFile29", "RecentFile30",
    "RecentFile31", "RecentFile32", "RecentFile33", "RecentFile34", "RecentFile35", "RecentFile36"};
// The six items and the submenu share help context 903100, so F1 leads to the same topic wherever
// the highlight is.
constexpr const char* kEmailMenu[] = {"EmailKVFile", "EmailPDFFile", "EmailKVAndPDFFiles", "EmailAllKVFiles",
                                      "EmailAllPDFFiles", "EmailAllKVAndPDFFiles"};
// The five commands also stand on the Program toolbar. Menu item and button are one QAction, so
// disabling or renaming one changes both.
constexpr const char* kProgramMenu[] = {"ProgramParameters", "-", "StartLogger", "StopLogger", "ReuseLogger",
                                        "-", "AutoMode"};
// ViewAddComment, ViewEditComments and CloseWindow have rows of their own, which lets caption and
// topic differ: CloseWindow reads "Close" with 31200, CloseFile "Close File" with 10500. Their
// keys stay empty, so Ctrl+F4 belongs to CloseFile alone.
constexpr const char* kViewMenu[] = {
    ">Toolbars", "-", "ViewSummary", "ViewGraph", "ViewStatistics", "ViewValues", "-", "Units", "-",
    "ChannelTemperature", "ChannelHumidity", "ChannelTemperatureAndHumidity", "ChannelTemperature2",
    "ChannelTemperatureAndTemperature2", "-", "ViewAddComment", "ViewEditComments", "-", ">GoTo", ">Zoom",
    "SetStartSample", "SetEndSample", "-", "Info", "-", "Cascade", "TileVertically", "TileHorizontally", "-",
    "WindowNone", "Window0", "Window1", "Window2", "Window3", "Window4", "Window5", "Window6", "Window7",
    "Window8", "Window9", "-", "CloseWindow"};
// These are commands, not toolbars: "ToolbarFile" is the checkable item, "FileToolbar" the object
// name of the bar. The lock note has no check flag and acts as a plain item.
constexpr const char* kToolbarsMenu[] = {"ToolbarsLockNote", "-", "ToolbarFile", "ToolbarProgram",
                                         "ToolbarCopy", "ToolbarGraph", "ToolbarGoTo"};
// GoToSample, with Ctrl+G, and the toolbar's DoGoToSample are separate commands; binding one does
// not show the other.
constexpr const char* kGoToMenu[] = {"GoToSample", "GoToMaximum", "GoToMinimum", "FindTrace",
                                     "GoToFirstSample", "GoToLastSample", "GoToStartSample", "GoToEndSample",
                                     "GoToNextMarker", "GoToPreviousMarker"};
// ZoomAll, the four X and Y steps and ZoomWindowToPresets are on the Graph toolbar too, with the
// same actions.
constexpr const char* kZoomMenu[] = {"ZoomAll", "ZoomInX", "ZoomOutX", "ZoomInY", "ZoomOutY",
                                     "ZoomBetweenStartAndEndSamples", "-", "ZoomWindowToPresets",
                                     "ZoomAllWindowsToThisOne", "ZoomAllWindowsToPresets", "AssignZoomPresets",
                                     "EditZoomPresets"};
// OptionsDateFormatting is the one item here without a topic, so F1 on it opens the menu's own,
// 40000.
constexpr const char* kOptionsMenu[] = {
    "OptionsGeneral", "OptionsCOMPort", "OptionsFileSaving", "OptionsDateFormatting", "OptionsExport", "-",
    "OptionsSummary", "OptionsStatistics", "OptionsGraph", "OptionsValues", "OptionsView", "-",
    "OptionsDefaults", "OptionsCommentLabels", "OptionsPrinting", "OptionsAutoMode", "-", "OptionsEmail",
    "OptionsWeb", "-", "OptionsLanguage", "OptionsSystem"};
// HelpSearch has no topic either; F1 on it gives the menu's 60000.
constexpr const char* kHelpMenu[] = {"HelpContents", "HelpIndex", "HelpSearch", "-", "HelpHowDoI",
                                     "HelpCommonProblems", "-", "HelpAsPDF", "HelpOnTheWeb", "-", "About"};
// All four commands are in the File menu as well. Binding OpenFile therefore finds two root menus,
// File and this one, and updates both.
constexpr const char* kPopupMenu[] = {"QueryLogger", "ReadLogger", "-", "OpenFile", "-", "Exit"};

// The order matters: CreateMenuBar takes the bar's menus from the front, left to right, so
// submenus must come after them. It also reads the shortcut of those front rows only; a key on a
// submenu row would do nothing. Ctrl+O is taken here by the Options menu, so giving it to OpenFile
// as well would make it ambiguous. The last number goes to SetTag, and the submenu rows leave it
// to its default.
const TMenuDef kMenus[] = {
    {"File", "&File", "", 10000, kFileMenu, 1},
    {"Program", "&Program", "", 20000, kProgramMenu, 2},
    {"View", "&View", "", 30000, kViewMenu, 3},
    {"Options", "&Options", "Ctrl+O", 40000, kOptionsMenu, 4},
    {"Help", "&Help", "", 60000, kHelpMenu, 5},
    {"RecentFiles", "Open &Recent ...", "", 0, kRecentFilesMenu},
    {"Email", "Email", "", 903100, kEmailMenu},
    {"Toolbars", "Toolbars", "", 904500, kToolbarsMenu},
    {"GoTo", "Go &To", "", 30500, kGoToMenu},
    {"Zoom", "&Zoom", "", 30600, kZoomMenu},
};
// Kept out of kMenus so that code walking the bar's menus does not meet it. Its items all have
// topics of their own, so 60600 is used only when no item is highlighted.
const TMenuDef kPopup = {"Popup", "", "", 60600, kPopupMenu};

// Toolbar lists hold command names only: CreateToolbars passes each entry straight to Action and
// knows neither "-" nor ">". The last four commands here are in no menu.
constexpr const char* kFileToolbar[] = {"OpenFile",      "SaveFile",  "Print",        "SaveToPDF",
                                        "EmailDataFile", "SaveToWeb", "SavePDFToWeb", "LoadFromWeb"};
// Adds QueryLogger and ReadLogger from the File menu to the Program menu's five commands.
constexpr const char* kProgramToolbar[] = {"QueryLogger", "ProgramParameters", "StartLogger", "StopLogger",
                                           "ReadLogger",  "ReuseLogger",       "AutoMode"};
// SelectAllSamples and CopyValuesToClipboard have no menu item, so this bar is their only place.
constexpr const char* kCopyToolbar[] = {"SelectAllSamples", "SetStartSample", "SetEndSample",
                                        "CopyValuesToClipboard", "CopyToExcel"};
// The comment buttons use the File menu's commands, not the View menu's second items, which stand
// on no toolbar. Only SelectGraphView is missing from the menus.
constexpr const char* kGraphToolbar[] = {"SelectGraphView", "GoToFirstSample", "GoToLastSample", "ZoomInX",
                                         "ZoomOutX",        "ZoomInY",         "ZoomOutY",       "ZoomAll",
                                         "GoToMinimum",     "GoToMaximum",     "ZoomWindowToPresets",
                                         "EditComments",    "AddComment"};
// With a single command, ToolbarHasCommands is true for this bar only once DoGoToSample is bound.
constexpr const char* kGoToToolbar[] = {"DoGoToSample"};

// Bars are added and later listed in this order, after the menu bar's. The first text becomes the
// object name: Toolbar finds the bar by it, and QMainWindow uses it to recognise a bar in a saved
// layout. Note the small "t" in "GotoSampleToolbar"; lookups respect case.
const TToolbarDef kToolbars[] = {
    {"FileToolbar", "File", TToolbarDock::Top, kFileToolbar},
    {"ProgramToolbar", "Program", TToolbarDock::Top, kProgramToolbar},
    {"CopyToolbar", "Copy", TToolbarDock::Top, kCopyToolbar},
    {"GraphToolbar", "Graph", TToolbarDock::Left, kGraphToolbar},
    {"GotoSampleToolbar", "Go to ", TToolbarDock::Top, kGoToToolbar},
};

// Maps a picture, not a command, to a theme icon: EmailDataFile has the picture "EmailFile" and so
// gets "mail-send".
struct TThemeIcon {
    const char* Picture;
    const char* Theme;
};
// Only where a theme's picture says the same as ours; the rest are our own pictures.
constexpr TThemeIcon kThemeIcons[] = {
    {"OpenFile", "document-open"},      {"SaveFile", "document-save"},
    {"Print", "document-print"},        {"EmailFile", "mail-send"},
    {"StartLogger", "media-playback-start"}, {"StopLogger", "media-playback-stop"},
    {"SelectAll", "edit-select-all"},   {"CopyToClipboard", "edit-copy"},
    {"FirstSample", "go-first"},        {"LastSample", "go-last"},
    {"ZoomAll", "zoom-fit-best"},       {"Exit", "application-exit"},
    {"Help", "help-contents"},          {"About", "help-about"},
    {"GoToSample", "go-jump"},
};
// clang-format on

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it and
// the texts it points to. The other accessors work alike.
std::span<const TCommandDef> MainCommandDefs()
{
    return kCommands;
}

std::span<const TMenuDef> MainMenuDefs()
{
    return kMenus;
}

const TMenuDef& MainPopupMenuDef()
{
    return kPopup;
}

// The menu bar's own toolbar is not included, as CreateMenuBar makes it in code.
std::span<const TToolbarDef> UserToolbarDefs()
{
    return kToolbars;
}

// Searches the short list from the front for an exact match, respecting case. "Print" gives
// "document-print", while "QueryLogger" has no entry and gives an empty text. The picture must not
// be null, because strcmp reads it.
const char* ThemeIconName(const char* picture)
{
    for (const TThemeIcon& icon : kThemeIcons) {
        // Compares the characters; "==" would compare addresses, which may differ for equal texts.
        if (std::strcmp(icon.Picture, picture) == 0)
            return icon.Theme;
    }
    // Empty rather than null, so the caller can use the result as text without a test.
    return "";
}

}  // namespace kvw
