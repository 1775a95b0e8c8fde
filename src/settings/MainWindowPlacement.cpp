#include "settings/MainWindowPlacement.h"

#include <algorithm>

namespace kvw {

namespace {
// So much of the window stays on its monitor however far right or down it was stored.
constexpr int kVisibleMargin = 200;
} // namespace

MainWindowPlacement PlaceMainWindow(const PreferencesSettings& preferences, const QList<QRect>& monitors)
{
    MainWindowPlacement placement;
    placement.Maximised = preferences.FormState == 2;
    const QSize size(preferences.Width, preferences.Height);
    const QPoint corner(preferences.Left, preferences.Top);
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

} // namespace kvw
