/*
 * Computes texts, positions and counter values from plain arguments, touching no widget and no
 * global state. The free functions keep nothing between calls, so the caller holds the flash
 * phase, feeds it back through NextAlertFlashPhase and turns it into a brightness with
 * AlertFlashIntensityOf. Only TDispatchTick carries state, in its two independent counters.
 */
#include "shell/KVWMainFormLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kvw {

namespace {

constexpr int kWallpaperMargin = 8;
constexpr int kLogoWidthLimit = 224;
constexpr int kLogoCappedWidth = 225;
constexpr int kAlertFlashStep = 8;
constexpr std::uint32_t kTicksPerSecond = 10;

}  // namespace

QString MainFormCaption(bool kiosk, bool autoMode, bool debugStream)
{
    QString caption = QStringLiteral("Kelvanorix");
    if (kiosk && autoMode)
        caption += QStringLiteral(" (Kiosk, Auto mode)");
    else if (kiosk)
        caption += QStringLiteral(" (Kiosk)");
    else if (autoMode)
        caption += QStringLiteral(" (Auto mode)");
    if (debugStream)
        caption += QStringLiteral(" (Debug stream enabled)");
    return caption;
}

QString WallpaperLabelText(bool kiosk)
{
    return kiosk ? QStringLiteral("Kelvanorix \nKiosk ") : QStringLiteral("Kelvanorix ");
}

TWallpaperPlaces PlaceWallpaper(const TWallpaperInputs& in)
{
    const int freeWidth = in.Client.width() - in.LeftDock - kWallpaperMargin - in.RightDock - in.Pane;
    const int freeHeight = in.Client.height() - in.TopDock - in.BottomDock - in.StatusBar;
    TWallpaperPlaces places;
    const int left = (freeWidth - in.Picture.width()) / 2 + in.LeftDock;
    const int top = (freeHeight - in.Picture.height()) / 2 + in.TopDock;
    // A picture larger than the free space gives a negative half-difference; the clamp then pins
    // it to the top left margin, so it overflows right and down, not under the docks.
    places.Picture = QPoint(std::max(left, in.LeftDock + kWallpaperMargin), std::max(top, in.TopDock + kWallpaperMargin));
    places.Logo = QPoint(in.LeftDock + kWallpaperMargin, in.TopDock + kWallpaperMargin);
    places.Label = QPoint(in.LeftDock + kWallpaperMargin, in.Client.height() - in.Label.height() - in.BottomDock -
                                                              kWallpaperMargin - in.StatusBar);
    return places;
}

QSize CustomerLogoSize(QSize natural)
{
    if (natural.width() <= kLogoWidthLimit)
        return natural;
    // Multiplies in double before dividing, so the ratio is not truncated: 450 x 101 becomes 225 x
    // 51.
    const int height = static_cast<int>(
        std::lround(static_cast<double>(natural.height()) * kLogoCappedWidth / natural.width()));
    return {kLogoCappedWidth, height};
}

std::int8_t NextAlertFlashPhase(std::int8_t phase)
{
    // Modular in eight bits, as the flash has always run.
    auto next = static_cast<std::int8_t>(static_cast<std::uint8_t>(phase) + kAlertFlashStep);
    // 120 + 8 wraps to -128, whose doubled size, 256, would become 0 in eight bits; -127 gives
    // 254.
    if (next == -128)
        next = -127;
    return next;
}

std::uint8_t AlertFlashIntensityOf(std::int8_t phase)
{
    return static_cast<std::uint8_t>(2 * std::abs(static_cast<int>(phase)));
}

bool TDispatchTick::Tick()
{
    ++Ticks;
    return Ticks % kTicksPerSecond == 0;
}

bool TDispatchTick::CountDown()
{
    // The first test keeps a finished countdown at zero, so true comes once per notice: from 2,
    // false, then true, then false.
    return Countdown > 0 && --Countdown == 0;
}

std::vector<QRect> TileRects(int count, const QRect& area, bool sideBySide)
{
    std::vector<QRect> rects;
    if (count <= 0)
        return rects;
    const int extent = sideBySide ? area.width() : area.height();
    for (int i = 0; i < count; ++i) {
        // Each tile ends where the next starts, so rounding leaves no gaps: 100 pixels in three
        // tiles gives 33, 33 and 34.
        const int from = extent * i / count;
        const int to = extent * (i + 1) / count;
        if (sideBySide)
            rects.emplace_back(area.left() + from, area.top(), to - from, area.height());
        else
            rects.emplace_back(area.left(), area.top() + from, area.width(), to - from);
    }
    return rects;
}

}  // namespace kvw
