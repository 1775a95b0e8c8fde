/*
 * One pass through the splash screen's life: shown, filled with a distributor, drawn to an image,
 * then clicked away. The ten-second limit is checked through the timer's state and interval,
 * without waiting for it to fire.
 */
#include "shell/AboutBox.h"
#include "support/TestSupport.h"
#include "shell/SplashScreen.h"
#include "foundation/KV6VersionReporting.h"
#include "support/QStringPrinter.h"
#include "support/TestPaths.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(SplashScreen, ShowsTheProgramFactsUntilClickedOrTenSecondsPass)
{
    Tsplash_screen splash;
    splash.ShowSplash();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(562, 310));
    EXPECT_EQ(splash.TitleLabel()->text(), QStringLiteral("Kelvanorix for Linux"));
    EXPECT_EQ(splash.VersionLabel()->text(), LabelLines(AboutVersionText()));
    EXPECT_TRUE(AboutVersionText().startsWith(QStringLiteral("Version 6.1\rKelvanorix Retail")));
    EXPECT_EQ(splash.PlatformLabel()->text(), WindowsVersionText());
    EXPECT_TRUE(splash.DistributorLabel()->text().isEmpty());
    EXPECT_TRUE(splash.Timer1().isActive());
    EXPECT_EQ(splash.Timer1().interval(), 10000);
    // The distributor's text arrives with a carriage return between lines and must reach the label
    // with a line feed instead.
    splash.ShowDistributor(QStringLiteral("Cold Co.\rTown"));
    EXPECT_EQ(splash.DistributorLabel()->text(), QStringLiteral("Cold Co.\nTown"));
    const QImage picture = splash.grab().toImage();
    picture.save(kvw::test::ArtefactPath(QStringLiteral("splash-screen.png")));
    EXPECT_EQ(picture.pixelColor(400, 160), QColor(0x2f, 0x6f, 0x9f)); // the logger's case

    // The click lands on a child label, so a click there must close the window too, and stop the
    // timer.
    QTest::mouseClick(splash.DistributorLabel(), Qt::LeftButton);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.Timer1().isActive());
}

} // namespace
} // namespace kvw
