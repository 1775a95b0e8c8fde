#include "settings/MainWindowPlacement.h"

#include <algorithm>

namespace kvw {

namespace {
// So much of the window stays on its monitor however far right or down it was stored.
constexpr int kVisibleMargin = 200;
// Further than any desktop reaches: a stored place or size beyond it (a hand-edited settings file)
// is taken as this, so that the sums of places and sizes below stay within an int.
constexpr int kFarthestPixel = 1 << 24;

int WithinReach(int pixels)
{
    return std::clamp(pixels, -kFarthestPixel, kFarthestPixel);
}
} // namespace

MainWindowPlacement PlaceMainWindow(const PreferencesSettings& preferences, const QList<QRect>& monitors)
{
    MainWindowPlacement placement;
    placement.Maximised = preferences.FormState == 2;
    const QSize size(std::max(WithinReach(preferences.Width), 0), std::max(WithinReach(preferences.Height), 0));
    const QPoint corner(WithinReach(preferences.Left), WithinReach(preferences.Top));
    placement.Geometry = QRect(corner, size);
    if (monitors.isEmpty())
        return placement;
    const auto holding = std::find_if(monitors.begin(), monitors.end(),
                                      [&](const QRect& monitor) { return monitor.contains(corner); });
    if (holding == monitors.end()) {
        const QRect& first = monitors.front();
        placement.Centred = true;
        placement.Geometry.moveTopLeft(QPoint(first.left() + (first.width() - size.width()) / 2,
                                              first.top() + (first.height() - size.height()) / 2));
        return placement;
    }
    const QRect& monitor = *holding;
    const int left =
        std::min(std::max(monitor.left(), corner.x()), monitor.left() + monitor.width() - kVisibleMargin);
    const int top =
        std::min(std::max(monitor.top(), corner.y()), monitor.top() + monitor.height() - kVisibleMargin);
    placement.Geometry.moveTopLeft(QPoint(left, top));
    return placement;
}

namespace {

// The start of a span of `length` moved into [low, low + room), its start first when it cannot fit.
int MovedInto(int start, int length, int low, int room)
{
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

MainWindowPlacement FitMainWindow(const MainWindowPlacement& placement, const QMargins& frame, const QRect& available)
{
    if (available.isEmpty())
        return placement;
    MainWindowPlacement fitted = placement;
    const QSize room = available.size().shrunkBy(frame).expandedTo(QSize(0, 0));
    const QSize size = placement.Geometry.size().boundedTo(room);
    QRect outer(placement.Geometry.topLeft(), size.grownBy(frame));
    if (placement.Centred)
        outer.moveTopLeft(QPoint(available.left() + (available.width() - outer.width()) / 2,
                                 available.top() + (available.height() - outer.height()) / 2));
    if (placement.Centred || size != placement.Geometry.size()) {
        outer.moveTopLeft(QPoint(MovedInto(outer.left(), outer.width(), available.left(), available.width()),
                                 MovedInto(outer.top(), outer.height(), available.top(), available.height())));
    } else {
        outer.moveTopLeft(QPoint(std::max(outer.left(), available.left()), std::max(outer.top(), available.top())));
    }
    fitted.Geometry = QRect(outer.topLeft(), size);
    return fitted;
}

} // namespace kvw
