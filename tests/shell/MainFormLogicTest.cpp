/*
 * Pins the calculations of the main window that can be checked without one: caption text, places
 * and sizes of the wallpaper and logo, the alert flash, the notice countdown, tiling and the
 * toolbar tags. Each test feeds literal values to plain functions or to the small TDispatchTick
 * and compares the results with numbers worked out by hand.
 */
#include "shell/KVWMainFormLogic.h"
#include "shell/KVWToolbars.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(MainFormLogic, CaptionSuffixes)
{
    struct Case {
        bool kiosk, autoMode, debug;
        const char* caption;
    };
    // Kiosk and auto mode share one pair of brackets, while the debug stream gets a pair of its
    // own.
    const Case cases[] = {
        {false, false, false, "Kelvanorix"},
        {true, true, false, "Kelvanorix (Kiosk, Auto mode)"},
        {true, false, false, "Kelvanorix (Kiosk)"},
        {false, true, true, "Kelvanorix (Auto mode) (Debug stream enabled)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainFormCaption(c.kiosk, c.autoMode, c.debug), QString::fromLatin1(c.caption));
    EXPECT_EQ(WallpaperLabelText(true), QStringLiteral("Kelvanorix \nKiosk "));
}

TEST(MainFormLogic, WallpaperPlacesKeepTheirMargins)
{
    TWallpaperInputs in;
    in.Client = QSize(1000, 700);
    in.LeftDock = 40;
    in.TopDock = 30;
    in.BottomDock = 0;
    in.StatusBar = 19;
    in.Pane = 200;
    in.Picture = QSize(300, 200);
    in.Label = QSize(100, 20);
    TWallpaperPlaces places = PlaceWallpaper(in);
    // free width 1000 - 40 - 8 - 200 = 752, free height 700 - 30 - 19 = 651
    EXPECT_EQ(places.Picture, QPoint((752 - 300) / 2 + 40, (651 - 200) / 2 + 30));
    EXPECT_EQ(places.Logo, QPoint(48, 38));
    EXPECT_EQ(places.Label, QPoint(48, 700 - 20 - 8 - 19));
    // A picture larger than the free area stays 8 pixels inside the docks.
    in.Picture = QSize(2000, 2000);
    places = PlaceWallpaper(in);
    // Centring alone would give (752 - 2000) / 2 + 40 = -584 across, outside the window; the
    // margin of 8 beside the docks wins.
    EXPECT_EQ(places.Picture, QPoint(48, 38));
}

TEST(MainFormLogic, CustomerLogoIsCappedAt225Pixels)
{
    // The width is cut to 225 and the height follows in proportion: 120 * 225 / 300 = 90.
    EXPECT_EQ(CustomerLogoSize(QSize(300, 120)), QSize(225, 90));
    EXPECT_EQ(CustomerLogoSize(QSize(224, 50)), QSize(224, 50));
    EXPECT_EQ(CustomerLogoSize(QSize(225, 50)), QSize(225, 50));
}

TEST(MainFormLogic, AlertFlashRunsAThirtyTwoTickCycle)
{
    std::int8_t phase = 0;
    std::vector<int> seen;
    for (int i = 0; i < 34; ++i) {
        phase = NextAlertFlashPhase(phase);
        seen.push_back(phase);
    }
    // Steps of 8 reach 120 after 15 calls. The next step wraps to -128 and becomes -127; 15 more
    // lead to -7, then 1. From there 16 values up to 121 and 16 from -127 to -7 make the cycle of
    // 32.
    EXPECT_EQ(seen[14], 120);
    EXPECT_EQ(seen[15], -127);  // -128 is skipped
    EXPECT_EQ(seen[30], -7);
    EXPECT_EQ(seen[31], 1);
    EXPECT_EQ(seen[32], 9);
    EXPECT_EQ(NextAlertFlashPhase(121), -127);
    EXPECT_EQ(AlertFlashIntensityOf(-127), 254);
    EXPECT_EQ(AlertFlashIntensityOf(1), 2);
}

TEST(MainFormLogic, NoticeLastsThreeToFourSecondsOfTicks)
{
    struct Case {
        int ticksBefore;  // ticks since the timer started when the notice is shown
        int ticksShown;   // ticks until it is cleared
    };
    // Shown just before the tenth tick: three more seconds; just after it: four.
    const Case cases[] = {{9, 31}, {10, 40}, {15, 35}};
    // Every tenth tick counts one down from 4. Shown after 9 ticks, the notice sees those at 1,
    // 11, 21 and 31; shown after 10, at 10, 20, 30 and 40.
    for (const Case& c : cases) {
        TDispatchTick tick;
        for (int i = 0; i < c.ticksBefore; ++i) {
            if (tick.Tick())
                tick.CountDown();
        }
        tick.Countdown = 4;
        int shown = 0;
        bool cleared = false;
        // The limit of 100 turns a countdown that never ends into a failed comparison instead of a
        // hanging test.
        while (!cleared && shown < 100) {
            ++shown;
            cleared = tick.Tick() && tick.CountDown();
        }
        EXPECT_EQ(shown, c.ticksShown) << c.ticksBefore;
    }
}

TEST(MainFormLogic, TilesShareTheAreaWithoutGaps)
{
    const std::vector<QRect> columns = TileRects(3, QRect(0, 0, 100, 50), true);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0], QRect(0, 0, 33, 50));
    // 100 does not divide by 3: the first column is 33 wide and the last one must still reach
    // pixel 99. In the rows below, 51 splits into 25 and 26.
    EXPECT_EQ(columns[2].right(), 99);
    const std::vector<QRect> rows = TileRects(2, QRect(10, 10, 100, 51), false);
    EXPECT_EQ(rows[1], QRect(10, 35, 100, 26));
    EXPECT_TRUE(TileRects(0, QRect(0, 0, 10, 10), true).empty());
}

TEST(ToolbarState, TagBitsAndButtonSizes)
{
    // The lowest bit is the lock and the size sits above it: 5 = 1 + 2 * 2 and 6 = 0 + 2 * 3.
    EXPECT_EQ(ToolbarTag(true, kIconLarge), 5);
    EXPECT_EQ(ToolbarTag(false, kIconHuge), 6);
    EXPECT_TRUE(TagLocked(5));
    EXPECT_EQ(TagIconSize(6), kIconHuge);
    const int edges[] = {25, 35, 55, 100};
    for (int size = 0; size < 4; ++size)
        EXPECT_EQ(ToolbarButtonEdge(size), edges[size]);
}

}  // namespace
}  // namespace kvw
