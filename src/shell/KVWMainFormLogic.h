#pragma once

// The main window's rules that need no widgets: its caption, where the wallpaper pictures go,
// the customer logo's size, the alert flash, the once-a-second dispatch tick and the tiling.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace kvw {

QString MainFormCaption(bool kiosk, bool autoMode, bool debugStream);
QString WallpaperLabelText(bool kiosk);

struct TWallpaperInputs {
    QSize Client;
    int LeftDock = 0;
    int RightDock = 0;
    int TopDock = 0;
    int BottomDock = 0;
    int StatusBar = 0;
    int Pane = 0;  // pane and splitter width while the pane shows, else 0
    QSize Picture;
    QSize Label;
};
struct TWallpaperPlaces {
    QPoint Picture;
    QPoint Logo;
    QPoint Label;
};
TWallpaperPlaces PlaceWallpaper(const TWallpaperInputs& in);

// The logo at its natural size, narrowed in proportion to 225 pixels when wider than 224.
QSize CustomerLogoSize(QSize natural);

// The flash phase runs in signed 8-bit steps of 8, skipping -128; the intensity is twice its size.
std::int8_t NextAlertFlashPhase(std::int8_t phase);
std::uint8_t AlertFlashIntensityOf(std::int8_t phase);

// One 100 ms tick of the dispatch timer: counts, and says whether the once-a-second work runs.
struct TDispatchTick {
    std::uint32_t Ticks = 0;
    std::int32_t Countdown = 0;  // seconds the information panel's notice has left
    // True on every tenth tick.
    bool Tick();
    // A second off the notice; true when it has just run out and the panel is to be cleared.
    bool CountDown();
};

// Window places for tiling: side by side (vertical tiles) or one above the other.
std::vector<QRect> TileRects(int count, const QRect& area, bool sideBySide);

}  // namespace kvw
