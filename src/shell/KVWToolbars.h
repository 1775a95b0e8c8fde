#pragma once

// The user toolbars' own state: locked by the user, and the size of their buttons. Kept in one
// integer per toolbar as the settings file stores it: bit 0 locked, bits 1-2 the icon size.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QSize>

#include <vector>

class QMainWindow;
class QToolBar;

namespace kvw {

class TKVWMainActions;
struct ProgramSettings;

enum TToolbarIconSize : int { kIconSmall = 0, kIconMedium = 1, kIconLarge = 2, kIconHuge = 3 };

int ToolbarTag(bool locked, int iconSize);
bool TagLocked(int tag);
int TagIconSize(int tag);
// Button edge in pixels: 25, 35, 55 or 100.
int ToolbarButtonEdge(int iconSize);

void SetToolbarLocked(QToolBar& toolbar, bool locked);
bool ToolbarIsLocked(const QToolBar& toolbar);
void SetToolbarIconSize(QToolBar& toolbar, int iconSize);
int GetToolbarIconSize(const QToolBar& toolbar);

// Buttons of the toolbar's icon size; the go-to box and button in proportion to it.
void ApplyToolbarIconSize(QToolBar& toolbar);
// Whether the user may drag the toolbar: neither the global lock nor its own is on.
void ApplyToolbarLocks(QToolBar& toolbar, bool globalLock);

// Floating: a window of its own at a place on the screen (kept inside the screen's work area),
// and back to the dock it came from.
void FloatToolbar(QMainWindow& window, QToolBar& toolbar, QPoint globalPosition);
void DockToolbar(QMainWindow& window, QToolBar& toolbar);
bool ToolbarFloats(const QToolBar& toolbar);
// Floating by FloatToolbar: out of the docking layout, which then knows nothing of it.
bool FloatsOutsideDocks(const QMainWindow& window, const QToolBar& toolbar);
// The top-left corner that keeps a window of that size inside the work area of the screen it is on.
QPoint KeepOnScreen(QPoint position, QSize size);

// The docking layout as [ToolbarsDocks] State keeps it: the main window's docking state and each
// toolbar floating on its own with its place on the screen. A text that is no such layout decodes
// as a docking state alone (as kept before), which restoring then ignores when it is none either.
struct TFloatingToolbar {
    QString Name;
    QPoint Position;
};
struct TToolbarLayout {
    QByteArray DockState;
    std::vector<TFloatingToolbar> Floating;
};
QString EncodeToolbarLayout(const TToolbarLayout& layout);
TToolbarLayout DecodeToolbarLayout(const QString& text);

// Each toolbar's lock and button size and the docking layout, from and into the settings
// ("Toolbars" + name and [ToolbarsDocks]); a layout that cannot be restored leaves the docks as
// built. Floating toolbars float again where they were, kept inside the screen's work area.
void RestoreToolbars(QMainWindow& window, const std::vector<QToolBar*>& toolbars, const ProgramSettings& settings);
void SaveToolbars(QMainWindow& window, const std::vector<QToolBar*>& toolbars, ProgramSettings& settings);
// The icon size applied to every toolbar, their locks to the docks.
void SetUpToolbars(const std::vector<QToolBar*>& toolbars, bool globalLock);
// A toolbar none of whose commands works is not shown.
void HideToolbarsWithoutCommands(const TKVWMainActions& actions);

}  // namespace kvw
