#include "datawindow/paint/KV6ChildPaintbox.h"
#include "datawindow/paint/KV6ContainerForm.h"
#include "datawindow/paint/KV6PNGRoutines.h"

#include "foundation/KVWStartupLog.h"
#include "support/QStringPrinter.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// A surface of a fixed size whose painter is the test's.
struct Surface {
    explicit Surface(TChildFormPaintBox::TPaintCallback paint, QSize size = {400, 300}) : box(std::move(paint))
    {
        box.resize(size);
    }
    QImage Paint()
    {
        QImage image(box.size(), QImage::Format_ARGB32);
        box.PaintInto(image);
        return image;
    }
    TChildFormPaintBox box;
};

TEST(ChildPaintBox, TabStopsAndAlignedColumns)
{
    int abcRight = 0;
    int afterPassed = 0;
    int emptyAdvance = 0;
    Surface s([&](TChildFormPaintBox& b) {
        b.BeginPaint(Qt::white, 4, 4);
        b.AddTabStop(100, TTabKind::Left);
        b.AddTabStop(50, TTabKind::Right);
        b.AddTabStop(40, TTabKind::Centred);
        b.WriteAtNextTab(QStringLiteral("x"));
        b.WriteAtNextTab(QStringLiteral("abc"));
        abcRight = b.CursorX;
        b.CursorX = 120; // past the second column's base
        b.WriteAtNextTab(QStringLiteral("m"));
        afterPassed = b.CursorX;
        b.NewLine();
        const int before = b.CursorX;
        b.WriteAtNextTab(QString());
        emptyAdvance = b.CursorX - before;
    });
    s.Paint();
    const std::vector<TTabStop>& stops = s.box.TabStops;
    ASSERT_EQ(stops.size(), 3U);
    EXPECT_EQ(stops[0].Position, 4);
    EXPECT_EQ(stops[1].Base, 114);
    EXPECT_EQ(stops[1].Position, 164);
    EXPECT_EQ(stops[2].Base, 174);
    EXPECT_EQ(stops[2].Position, 194);
    EXPECT_EQ(abcRight, 164); // a right-aligned text ends at its stop
    EXPECT_EQ(afterPassed, 194 - s.box.TextWidth(QStringLiteral("m")) / 2 + s.box.TextWidth(QStringLiteral("m")));
    EXPECT_EQ(emptyAdvance, 1);
}

TEST(ChildPaintBox, ScrollMetricsAndKeys)
{
    Surface s([](TChildFormPaintBox& b) {
        b.BeginPaint(Qt::white, 4, 4);
        b.WriteLine(QStringLiteral("short"));
    });
    s.Paint();
    QScrollBar x(Qt::Horizontal);
    QScrollBar y(Qt::Vertical);
    s.box.ScrollX = 50;
    s.box.RecalculateTextXScrollbarMetrics(x);
    s.box.RecalculateTextYScrollbarMetrics(y);
    // Narrower and shorter than the surface: nothing to scroll, the handles fill their tracks.
    EXPECT_EQ(x.maximum(), 0);
    EXPECT_EQ(x.value(), 0);
    EXPECT_EQ(x.pageStep(), 400);
    EXPECT_EQ(x.singleStep(), s.box.CharWidth());
    EXPECT_EQ(y.maximum(), 0);
    EXPECT_EQ(y.pageStep(), 300);
    EXPECT_EQ(y.singleStep(), s.box.LineHeight());

    // End on a short document scrolls by a negative amount; Home restores it.
    EXPECT_TRUE(s.box.DoChildPaintBoxKeyDown(Qt::Key_End));
    EXPECT_EQ(s.box.ScrollX, 0);
    EXPECT_LT(s.box.ScrollY, 0);
    EXPECT_EQ(s.box.ScrollY, s.box.ExtentY - 300);
    EXPECT_TRUE(s.box.DoChildPaintBoxKeyDown(Qt::Key_Home));
    EXPECT_EQ(s.box.ScrollY, 0);
    EXPECT_TRUE(s.box.DoChildPaintBoxKeyDown(Qt::Key_Up)); // at the top: consumed, nothing moves
    EXPECT_EQ(s.box.ScrollY, 0);
    EXPECT_FALSE(s.box.DoChildPaintBoxKeyDown(Qt::Key_A));
}

// A document wider and taller than the surface scrolls until its last page is in view, no further.
TEST(ChildPaintBox, ScrollBarsEndAtTheDocumentsLastPage)
{
    Surface s([](TChildFormPaintBox& b) {
        b.BeginPaint(Qt::white, 4, 4);
        for (int line = 0; line < 60; ++line)
            b.WriteLine(QString(120, QLatin1Char('m')));
    });
    s.Paint();
    QScrollBar x(Qt::Horizontal);
    QScrollBar y(Qt::Vertical);
    s.box.ScrollX = 100000;
    s.box.RecalculateTextXScrollbarMetrics(x);
    s.box.RecalculateTextYScrollbarMetrics(y);
    ASSERT_GT(s.box.ExtentX, 2 * 400);
    ASSERT_GT(s.box.ExtentY, 2 * 300);
    EXPECT_EQ(x.maximum(), s.box.ExtentX - s.box.CharWidth() - 400 + 1);
    EXPECT_EQ(x.value(), x.maximum());
    EXPECT_EQ(y.maximum(), s.box.ExtentY - s.box.LineHeight() - 300 + 1);
}

TEST(ChildPaintBox, WrappedNotesAndTheEndRule)
{
    int doubleBlank = 0;
    int singleBlank = 0;
    int noteBottom = 0;
    int lines = 0;
    Surface s([&](TChildFormPaintBox& b) {
        b.BeginPaint(Qt::white, 4, 4);
        b.WrappedTextAt(10, 10, QStringLiteral("a.  b"), 1000);
        doubleBlank = b.ExtentX;
        b.BeginPaint(Qt::white, 4, 4);
        b.WrappedTextAt(10, 10, QStringLiteral("a. b"), 1000);
        singleBlank = b.ExtentX;
        b.BeginPaint(Qt::white, 4, 4);
        lines = b.WrappedTextAt(4, 4, QStringLiteral("mmm mmm mmm mmm\rfive"), b.TextWidth(QStringLiteral("mmm mmm ")));
        lines /= b.LineHeight();
        b.CautionBox(b.CursorX, b.CursorY, QStringLiteral("Internal error."), b.RuleRight - b.CursorX);
        noteBottom = b.CursorY;
        b.EndLine();
    });
    const QImage image = s.Paint();
    EXPECT_EQ(doubleBlank, singleBlank);
    EXPECT_EQ(lines, 3); // two words, two words, "five"
    EXPECT_GT(noteBottom, TChildFormPaintBox::CautionPicture().height());
    EXPECT_EQ(s.box.RuleRight, s.box.ExtentX);
    EXPECT_GE(s.box.ExtentX, 300); // a note is at least 300 wide
    // The note's grey frame is drawn at its left edge.
    EXPECT_EQ(image.pixelColor(4, noteBottom - s.box.LineHeight() / 2 - 10), QColor(0xC0, 0xC0, 0xC0));
}

// Texts are laid out once per font: the same text in another font measures and draws in that
// font, and the first font's measure comes back with it.
TEST(ChildPaintBox, TextsKeepTheWidthOfTheFontTheyAreWrittenIn)
{
    std::vector<int> widths;
    std::vector<int> advances;
    Surface surface([&](TChildFormPaintBox& s) {
        s.BeginPaint(Qt::white, 4, 4);
        for (int points : {9, 20, 9}) {
            s.SetFontSize(points);
            widths.push_back(s.TextWidth(QStringLiteral("-12.34")));
            const int before = s.CursorX;
            s.WriteText(QStringLiteral("-12.34"));
            advances.push_back(s.CursorX - before);
            s.NewLine();
        }
    });
    const QImage page = surface.Paint();
    ASSERT_EQ(widths.size(), 3U);
    EXPECT_GT(widths[1], widths[0] * 3 / 2);
    EXPECT_EQ(widths[2], widths[0]);
    EXPECT_EQ(advances, widths);
    QFont big(QStringLiteral("Tahoma"), 20);
    EXPECT_EQ(widths[1], QFontMetrics(big).horizontalAdvance(QStringLiteral("-12.34")));
    // The large text reaches further right than the small ones.
    const auto inkRight = [&page](int top, int bottom) {
        int right = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) != qRgb(255, 255, 255))
                    right = std::max(right, x);
        return right;
    };
    EXPECT_GT(inkRight(20, 40), inkRight(4, 16) + widths[0] / 2);
}

TEST(PNGRoutines, ResamplingStaysInsideTheSource)
{
    QImage two(2, 2, QImage::Format_ARGB32);
    two.setPixel(0, 0, qRgba(255, 0, 0, 255));
    two.setPixel(1, 0, qRgba(0, 255, 0, 255));
    two.setPixel(0, 1, qRgba(0, 0, 255, 255));
    two.setPixel(1, 1, qRgba(255, 255, 255, 0));
    const QImage four = ResamplePNG(two, 4, 4);
    ASSERT_EQ(four.size(), QSize(4, 4));
    EXPECT_TRUE(four.hasAlphaChannel());
    EXPECT_EQ(four.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(ResamplePNG(two, 1, 1).pixel(0, 0)), 255);
    for (const QSize& placeholder : {QSize(1, 1), QSize(1, 5), QSize(5, 1)})
        EXPECT_TRUE(ResamplePNG(QImage(placeholder, QImage::Format_ARGB32), 4, 4).isNull());
    EXPECT_FALSE(ResamplePNG(two.convertToFormat(QImage::Format_RGB32), 3, 3).hasAlphaChannel());

    struct Name {
        unsigned type;
        const char* text;
    };
    const Name names[] = {{0, "Gray Scale"}, {6, "RBG Triple Alpha"}, {7, "Invalid"}, {9, "Invalid (9)"}};
    for (const Name& n : names)
        EXPECT_EQ(PNGColourTypeName(n.type), QString::fromUtf8(n.text));
}

// Picture 7 missing and picture 3 without alpha: 21 pictures with 7 empty, one alert for each.
TEST(ContainerForm, CollectionsKeepIndexesAndReportBadPictures)
{
    QTemporaryDir dir;
    for (int i = 0; i <= 20; ++i) {
        if (i == 7)
            continue;
        QImage picture(8, 6, i == 3 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("logger%1.png").arg(i, 3, 10, QLatin1Char('0')))));
    }
    // Without a start-up log file of this run the lines come to the failure handler.
    QStringList lines;
    SetStartupLogFailureHandler([&lines](const QString&, const QString& text) { lines << text; });
    TPictureCollection collection;
    LoadImageCollectionFromResources(QStringLiteral("Logger"), collection, 20, dir.path());
    SetStartupLogFailureHandler(nullptr);
    ASSERT_EQ(collection.size(), 21U);
    EXPECT_TRUE(collection[7].isNull());
    EXPECT_EQ(collection[5].size(), QSize(8, 6));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(
        QStringLiteral("Image 3 of \"Logger\" collection has RGB Triple color type (RBG Triple Alpha required)")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Resource data for image \"Logger007\" not found")));
}

// The form holds the drawn pictures: every index present, placeholders one pixel, nothing drawn or
// reported at creation, and the reference sizes those of the pictures the collections give.
TEST(ContainerForm, CollectionsHoldTheDrawnPicturesWithoutStartupAlerts)
{
    QStringList lines;
    SetStartupLogFailureHandler([&lines](const QString&, const QString& text) { lines << text; });
    TContainerForm form;
    SetStartupLogFailureHandler(nullptr);
    EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ProgramContainerForm(), &form);

    struct Set {
        const TPictureCollection& pictures;
        std::size_t count;
        int placeholder; // an index that draws nothing, -1 when all are pictures
    };
    const Set sets[] = {{form.LoggerBaseImageCollection(), 21, -1}, {form.LabelBaseImageCollection(), 23, 0},
                        {form.ProbeBaseImageCollection(), 8, 1},    {form.DigitBaseImageCollection(), 13, 0},
                        {form.FolderBaseImageCollection(), 6, 0},   {form.StatusBaseImageCollection(), 10, 1}};
    for (const Set& set : sets) {
        ASSERT_EQ(set.pictures.size(), set.count);
        for (const QImage& picture : set.pictures)
            EXPECT_FALSE(picture.isNull());
        if (set.placeholder >= 0) {
            EXPECT_EQ(set.pictures.at(static_cast<std::size_t>(set.placeholder)).size(), QSize(1, 1)) << set.count;
        }
    }
    const QImage& body = form.LoggerBaseImageCollection().at(5);
    EXPECT_EQ(body.size(), QSize(form.GetLoggerImageWidth(), form.GetLoggerImageHeight()));
    EXPECT_EQ(qAlpha(body.pixel(body.width() / 8, body.height() / 2)), 255); // the case is drawn
    EXPECT_EQ(form.DigitBaseImageCollection().at(2).size(), QSize(form.GetDigitImageWidth(), form.GetDigitImageHeight()));
    EXPECT_EQ(form.FolderBaseImageCollection().at(4).size(),
              QSize(form.GetFolder4ImageWidth(), form.GetFolder4ImageHeight()));
    EXPECT_EQ(form.StatusBaseImageCollection().at(3).size(), QSize(form.GetStatusImageWidth(), form.GetStatusImageHeight()));
    ASSERT_EQ(form.MiscellaneousPNGImageCollection().size(), 1U);
    EXPECT_EQ(form.MiscellaneousPNGImageCollection().front().size(), QSize(form.GetMiscImageWidth(), form.GetMiscImageHeight()));
    EXPECT_EQ(form.TestFlagPNGImageCollection().size(), 2U);
}

}  // namespace
}  // namespace kvw
