#pragma once

#include "settings/SettingsProgramViews.h"

#include <QList>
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

} // namespace kvw
