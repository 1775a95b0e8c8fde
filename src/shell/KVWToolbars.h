#pragma once

// The user toolbars' own state: locked by the user, and the size of their buttons. Kept in one
// integer per toolbar as the settings file stores it: bit 0 locked, bits 1-2 the icon size.

#include <QtGlobal>

class QToolBar;

namespace kvw {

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

}  // namespace kvw
