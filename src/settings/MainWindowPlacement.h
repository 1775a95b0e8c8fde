#pragma once

#include "settings/SettingsProgramViews.h"

#include <QList>
#include <QMargins>
#include <QRect>

namespace kvw {

struct MainWindowPlacement
{
    QRect Geometry;
    bool Maximised = false;
    bool Centred = false; // the stored corner lay on no monitor
};

// Where the main window opens from [Preferences] Left, Top, Width, Height and FormState. The
// first monitor holding the stored top-left corner is used, its left and top edges at least the
// monitor's and at most 200 pixels short of its right and bottom; when no monitor holds the
// corner the window is centred on the first monitor. `monitors` lists the monitors' bounds,
// the primary first.
MainWindowPlacement PlaceMainWindow(const PreferencesSettings& preferences, const QList<QRect>& monitors);

// The placed window fitted, with its frame, into `available`, the monitor's area that panels leave
// free: the client shrinks by what it overflows, a centred window is centred with its frame, and a
// window that had to shrink moves in as far as needed. A window that fits keeps its place but for
// its frame's left and top edges, which stay on the area (as the stored place's corner does on its
// monitor); it may hang past the right and bottom edges. Geometry is the frame's top-left with the
// client's size, as a window is moved and resized.
MainWindowPlacement FitMainWindow(const MainWindowPlacement& placement, const QMargins& frame, const QRect& available);

} // namespace kvw
