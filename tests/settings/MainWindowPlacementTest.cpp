#include "settings/MainWindowPlacement.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(MainWindowPlacement, KeepsTheWindowOnAMonitorOrCentresIt)
{
    const QList<QRect> one{QRect(0, 0, 1920, 1080)};
    const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, -200, 1280, 1024)};
    struct Case
    {
        const char* name;
        QList<QRect> monitors;
        int left, top, formState;
        QRect expected;
        bool maximised, centred;
    };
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
        const MainWindowPlacement placement = PlaceMainWindow(preferences, c.monitors);
        EXPECT_EQ(placement.Geometry, c.expected);
        EXPECT_EQ(placement.Maximised, c.maximised);
        EXPECT_EQ(placement.Centred, c.centred);
    }
}

} // namespace
} // namespace kvw
