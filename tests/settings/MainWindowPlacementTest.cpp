/*
 * Checks where the main window opens, in two steps that share one placement value. First the
 * stored position, size and state are matched against the list of monitors, which yields a
 * geometry and the maximised and centred flags. Then that result is fitted, together with the
 * window frame, into the free area of a single screen. The second step needs the centred flag from
 * the first, because a centred window is centred anew with its frame.
 */
#include "settings/MainWindowPlacement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace kvw {
namespace {

TEST(MainWindowPlacement, KeepsTheWindowOnAMonitorOrCentresIt)
{
    const QList<QRect> one{QRect(0, 0, 1920, 1080)};
    // The second monitor starts 200 pixels above the first, so a negative Top can be a valid
    // place.
    const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, -200, 1280, 1024)};
    struct Case
    {
        const char* name;
        QList<QRect> monitors;
        int left, top, formState;
        QRect expected;
        bool maximised, centred;
    };
    // Centring 648 x 460 on 1920 x 1080 gives (1920-648)/2 = 636 and (1080-460)/2 = 310. A window
    // near the right or bottom edge is moved back until 200 pixels remain: 1920-200 = 1720 and
    // 1080-200 = 880. On the second monitor, whose edges lie at 3200 and 824, the same rule gives
    // 3000 and 624.
    const Case cases[] = {
        {"defaults lie off the monitor", one, -4, -4, 0, QRect(636, 310, 648, 460), false, true},
        {"inside", one, 100, 50, 0, QRect(100, 50, 648, 460), false, false},
        {"maximised", one, 100, 50, 2, QRect(100, 50, 648, 460), true, false},
        {"far right", one, 5000, 50, 0, QRect(636, 310, 648, 460), false, true},
        {"near the right edge", one, 1900, 1000, 1, QRect(1720, 880, 648, 460), false, false},
        {"second monitor", two, 2000, -100, 0, QRect(2000, -100, 648, 460), false, false},
        {"second monitor's corner", two, 3150, 800, 0, QRect(3000, 624, 648, 460), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreferencesSettings preferences;
        preferences.Left = c.left;
        preferences.Top = c.top;
        preferences.FormState = c.formState;
        // Width and height are not set here, so the expected 648 x 460 comes from the defaults.
        const MainWindowPlacement placement = PlaceMainWindow(preferences, c.monitors);
        EXPECT_EQ(placement.Geometry, c.expected);
        EXPECT_EQ(placement.Maximised, c.maximised);
        EXPECT_EQ(placement.Centred, c.centred);
    }
}

// A hand-edited settings file may hold any integer: the place and size are held within reach of a
// desktop, with no overflow on the way.
TEST(MainWindowPlacement, ExtremeStoredPlacesAndSizesStayOnTheMonitor)
{
    const QList<QRect> one{QRect(0, 0, 1920, 1080)};
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    // The limits and their neighbours provoke overflow in sums and differences, and 0 and -1 are
    // sizes no window can have. Both loops together try 36 pairs.
    const int values[] = {kMost, kLeast, kMost - 1, kLeast + 1, 0, -1};
    for (const int left : values)
        for (const int size : values) {
            SCOPED_TRACE(testing::Message() << left << " " << size);
            PreferencesSettings preferences;
            preferences.Left = preferences.Top = left;
            preferences.Width = preferences.Height = size;
            const MainWindowPlacement placement = PlaceMainWindow(preferences, one);
            const MainWindowPlacement fitted = FitMainWindow(placement, QMargins(1, 24, 1, 1), one.front());
            // A left edge within 16777216 of zero leaves room in an int for later sums with
            // margins. Lying on the monitor is demanded only after the fitting step.
            EXPECT_LE(std::abs(placement.Geometry.left()), 1 << 24);
            EXPECT_TRUE(one.front().contains(fitted.Geometry.topLeft())) << fitted.Geometry.left();
        }
}

// A 1366 x 768 laptop, its free area with and without a panel, and a title bar of 24 pixels.
TEST(MainWindowPlacement, FitsTheWindowAndItsFrameIntoTheFreeArea)
{
    const QRect laptop(0, 0, 1366, 768);
    const QRect belowPanel(0, 28, 1366, 740);
    // The frame adds 2 pixels to the width and 25 to the height.
    const QMargins frame(1, 24, 1, 1);
    struct Case
    {
        const char* name;
        QRect geometry;
        bool centred, maximised;
        QRect available;
        QRect expected;
    };
    // On the laptop the tallest content is 768-25 = 743, and a width of 1200 with its frame is
    // centred at (1366-1202)/2 = 82. Below the panel the height shrinks to 740-25 = 715. A window
    // that fits in size may hang past the right or bottom edge and stays there, but its title bar
    // is brought back below the top.
    const Case cases[] = {
        {"first start: centred with its frame", {83, 0, 1200, 768}, true, false, laptop, {82, 0, 1200, 743}},
        {"stored too tall: shrinks and moves in", {83, 20, 1200, 768}, false, false, laptop, {83, 0, 1200, 743}},
        {"stored from a larger monitor", {300, 200, 1600, 1000}, false, false, laptop, {0, 0, 1364, 743}},
        {"fits, hanging past the edge: stays", {1166, 568, 648, 460}, false, false, laptop, {1166, 568, 648, 460}},
        {"fits, title bar above the screen", {82, -24, 1200, 743}, false, false, laptop, {82, 0, 1200, 743}},
        {"panel at the top", {83, 0, 1200, 800}, true, false, belowPanel, {82, 28, 1200, 715}},
        {"large screen: centred with its frame", {360, 125, 1200, 800}, true, false, {0, 0, 1920, 1050},
         {359, 112, 1200, 800}},
        {"maximised stays maximised", {83, 0, 1200, 768}, false, true, laptop, {83, 0, 1200, 743}},
        {"no free area known", {83, 0, 1200, 768}, false, false, QRect(), {83, 0, 1200, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowPlacement placement;
        placement.Geometry = c.geometry;
        placement.Centred = c.centred;
        placement.Maximised = c.maximised;
        const MainWindowPlacement fitted = FitMainWindow(placement, frame, c.available);
        EXPECT_EQ(fitted.Geometry, c.expected);
        EXPECT_EQ(fitted.Maximised, c.maximised);
        // The top left corner of the geometry is that of the frame, while its size leaves the
        // frame out, so the margins are added to the size alone.
        const QRect outer(fitted.Geometry.topLeft(), fitted.Geometry.size().grownBy(frame));
        EXPECT_TRUE(c.available.isEmpty() || c.available.contains(outer) || fitted.Geometry == c.geometry);
    }
}

} // namespace
} // namespace kvw
