/*
 * Draws logger pictures into in-memory images and judges them by single pixels and regions, with
 * no stored reference image to compare against. Mimic renders one case appearance, AsColour and
 * SameRegion turn the result into something to assert, and the sampled positions are worked out
 * for the fixed picture size below. Images start transparent where the question is whether
 * something was drawn at all, and white where a whole page header is imitated.
 */
#include "datawindow/picture/KV6LoggerPicture.h"

#include "support/TestSupport.h"

#include "loggermodel/KV6CaseColours.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// The fixed sample points in the case test belong to this size: the probe tip at x = 345, for
// instance, is 15 pixels from the right edge. Change the size and those points must move with it.
constexpr int kWidth = 360;
constexpr int kHeight = 270;  // 360 x 300 / 400

QImage Mimic(int caseAppearance, bool locked)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawLoggerMimic(painter, 0, 0, kWidth, kHeight, caseAppearance, locked);
    return image;
}

// The alpha is dropped here, so a transparent pixel would pass for a real colour.
TColor AsColour(QRgb pixel)
{
    return RGBColour(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// Compares exactly, alpha included, and stops at the first difference. QRect's right() and
// bottom() are the last pixels inside the rectangle, hence the <= in both loops; an empty region
// counts as the same. The region must lie within both images.
bool SameRegion(const QImage& a, const QImage& b, const QRect& region)
{
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

TEST(LoggerPicture, EveryCaseInItsColourWithItsDigitProbeAndLock)
{
    const QPoint body(20, 150);  // on the case, clear of label, digit and lock
    // This gives x = 216, y = 54, 90 wide and 120 high, so the digit pixel checked below is (224,
    // 62).
    const QRect digit(static_cast<int>(kWidth * 0.6), static_cast<int>(kHeight * 0.2), kWidth / 4, kWidth / 3);
    const QRect lock(kWidth / 4, static_cast<int>(kHeight * 0.1), kWidth / 4, 113);
    const QPoint probeTip(345, 170);
    for (int id = 0; id < kCaseIDCount; ++id) {
        const TCaseIDEntry& entry = CaseIDEntry(id);
        const QImage open = Mimic(id, false);
        const QImage locked = Mimic(id, true);
        // A case without a colour of its own has nothing to compare with. The others are compared
        // by nearest colour name, which lets a drawn shade differ a little from the table's value.
        if (entry.CaseColour != kNoColour) {
            EXPECT_EQ(NearestCaseColourName(AsColour(open.pixel(body))), NearestCaseColourName(entry.CaseColour))
                << entry.Name;
        }
        EXPECT_EQ(qAlpha(open.pixel(digit.topLeft() + QPoint(8, 8))), 255) << entry.Name;  // the model digit
        // Probe pictures 0 and 1 must leave the tip transparent; from 2 on, something has to reach
        // it.
        EXPECT_EQ(qAlpha(open.pixel(probeTip)) > 0, entry.ProbePicture >= 2) << entry.Name;
        EXPECT_FALSE(SameRegion(open, locked, lock)) << entry.Name;
        // The lock may change its own area, which starts at x = 90, but columns 0 to 87 must stay
        // identical.
        EXPECT_TRUE(SameRegion(open, locked, QRect(0, 0, kWidth / 4 - 2, kHeight))) << entry.Name;
        locked.save(test::ArtefactPath(QStringLiteral("logger-%1-locked.png").arg(id)));
    }
    // The two model digits draw differently on the same case.
    QImage one(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QImage two(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::transparent);
    two.fill(Qt::transparent);
    {
        // The inner scope ends both painters before the images are read.
        QPainter p1(&one), p2(&two);
        DrawDigitPicture(p1, 1, digit.x(), digit.y(), digit.width(), 120);
        DrawDigitPicture(p2, 2, digit.x(), digit.y(), digit.width(), 120);
    }
    EXPECT_FALSE(SameRegion(one, two, digit));
}

TEST(LoggerPicture, PlaceholdersDrawNothing)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // All five calls paint on the same transparent image, so the one scan at the end covers them
    // together.
    DrawProbePicture(painter, 1, 0, 0, 40, 40);  // the sensor is inside the case
    DrawDigitPicture(painter, 0, 0, 0, 40, 40);
    DrawStatusBadgePicture(painter, 1, 0, 0, 40, 40);  // unknown state
    DrawFolderPicture(painter, 0, 0, 0, 40, 40);
    DrawLoggerBodyPicture(painter, 5, kNoColour, 0, 0, 1, 40);  // one pixel wide
    painter.end();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
}

TEST(LoggerPicture, SummaryHeaderPictureAndBadge)
{
    EXPECT_EQ(SummaryHeaderPictureHeight(SummaryGlyph::Logger), 270);
    EXPECT_EQ(SummaryHeaderPictureHeight(SummaryGlyph::File), 270);
    EXPECT_EQ(SummaryHeaderPictureHeight(SummaryGlyph::NoData), 1);
    EXPECT_EQ(SummaryGlyphOfSource(2), SummaryGlyph::Logger);
    EXPECT_EQ(SummaryGlyphOfSource(4), SummaryGlyph::File);
    EXPECT_EQ(SummaryGlyphOfSource(6), SummaryGlyph::WebFile);

    const QPoint origin(10, 5);
    // In the image this is (326, 151): the origin (10, 5) plus the badge's offset within the
    // picture.
    const QPoint badgeCentre = origin + QPoint(99 + 217, 31 + 115);
    const auto header = [&](int glyph, int badge) {
        QImage image(500, 320, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawSummaryHeaderPicture(painter, origin.x(), origin.y(), glyph, badge, 5, false);
        return image;
    };
    struct Case {
        int badge;
        QRgb colour;
    };
    const Case badges[] = {{4, qRgb(20, 150, 40)}, {7, qRgb(150, 10, 10)}};  // ready, stopped
    for (const Case& c : badges) {
        const QImage image = header(SummaryGlyph::Logger, c.badge);
        // The match is exact, so the sampled pixel, (306, 141), has to lie on the plain face of
        // the badge, away from its symbol.
        EXPECT_EQ(image.pixel(badgeCentre + QPoint(-20, -10)), c.colour) << c.badge;
        image.save(test::ArtefactPath(QStringLiteral("summary-header-%1.png").arg(c.badge)));
    }
    // The graphics debug frames: grey round the picture, orange round the badge area.
    QImage framed(500, 320, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::white);
    {
        QPainter painter(&framed);
        DrawSummaryHeaderPicture(painter, origin.x(), origin.y(), SummaryGlyph::Logger, 4, 5, true, true);
    }
    // For a picture of 360 by 270 this is the last pixel inside, so the frame must not fall
    // outside the picture.
    EXPECT_EQ(framed.pixel(origin + QPoint(359, 269)), qRgb(128, 128, 128));
    // The badge area reaches x = 427 from the origin, beyond the picture's 360, which is why the
    // image is 500 wide.
    EXPECT_EQ(framed.pixel(origin + QPoint(99 + 328, 31 + 215)), qRgb(255, 165, 0));

    // Data from a file: the folder and no badge.
    const QImage file = header(SummaryGlyph::File, 0);
    EXPECT_EQ(NearestCaseColourName(AsColour(file.pixel(origin + QPoint(40, 200)))),
              NearestCaseColourName(RGBColour(250, 220, 120)));
    EXPECT_NE(file.pixel(badgeCentre + QPoint(-20, -10)), qRgb(20, 150, 40));
}

}  // namespace
}  // namespace kvw
