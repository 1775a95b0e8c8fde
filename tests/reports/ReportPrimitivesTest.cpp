/*
 * Checks the drawing layer under the reports: colours, text widths, column grid, page header and
 * footer, page breaks and text blocks. Most layout tests build a fixture, pass a body to its Run,
 * and read the texts back from the stream page by page once the writer has finished. Positions are
 * taken inside the body, while a page is open. Tests that touch settings hold a
 * ReportSettingsScope first, because the settings are global and the scope puts the earlier ones
 * back.
 */
#include "reports/KV6ReportFonts.h"
#include "reports/KV6ReportPrimitives.h"

#include "ReportTestSupport.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::ReportSettingsScope;

// A report over A4 with the program's margins; the body runs inside the writer's pages.
struct PrimitivesFixture
{
    // The order of these members matters: the writer is built on the stream and the report on the
    // writer and data set, and members are initialised in the order of declaration.
    TReportStream stream;
    TReportWriter writer{stream};
    TKV6LoggerDataSet dataSet;
    TKV6Report report{writer, &dataSet};

    void Run(const std::function<void()>& body)
    {
        // Margins and page events are set before Execute, so that they already hold for the first
        // page.
        writer.SetMargins({20, 15, 10, 10});
        writer.SetPageEvents([this] { report.PrintPageHeader(); }, [this] { report.PrintPageFooter(); });
        writer.Execute(body);
    }
    int PagesHolding(const QString& text) const
    {
        // Counts pages, not occurrences. QStringList::contains compares whole entries, so the text
        // must equal a complete printed text, not a part of one.
        int pages = 0;
        for (int p = 0; p < stream.PageCount(); ++p)
            pages += stream.PageTexts(p).contains(text) ? 1 : 0;
        return pages;
    }
};

TEST(ReportPrimitives, ColoursFollowScreenMonochromeAndGreyScaleSettings)
{
    ReportSettingsScope scope;
    PrintingSettings& p = scope.Printing();
    // Colours come in with red in the lowest byte and blue in the third: 255 is pure red, and
    // 8388608 is 128 * 65536, so blue 128. The results are in Qt's order, hence qRgb(0, 0, 128)
    // for navy.
    const int red = 255, navy = 8388608;
    // Grey is weighted by brightness: about 0.299 * 255 = 76 for red, where a plain average would
    // give 85.
    EXPECT_EQ(GreyScaleColour(qRgb(255, 0, 0)), qRgb(76, 76, 76));
    EXPECT_EQ(ReportColour(red, navy), qRgb(255, 0, 0));
    p.UseScreenColours = true;
    EXPECT_EQ(ReportColour(red, navy), qRgb(0, 0, 128));
    p.UseScreenColours = false;
    p.GrayScale = true; // alone it changes nothing
    EXPECT_EQ(ReportColour(red, navy), qRgb(255, 0, 0));
    // Monochrome is the switch and GrayScale only picks its kind: both give grey, Monochrome alone
    // gives black.
    p.Monochrome = true;
    EXPECT_EQ(ReportColour(red, navy), qRgb(76, 76, 76));
    p.GrayScale = false;
    EXPECT_EQ(ReportColour(red, navy), qRgb(0, 0, 0));
    EXPECT_EQ(ReportFontColour(TReportFont::SummaryData), qRgb(0, 0, 0));
}

// A text's width is summed from its characters, each measured once: it must be the full layout's to
// the last fraction, also in fonts that could kern, or lines would move.
TEST(ReportPrimitives, TextWidthsAreTheFullLayoutsAlsoWhereFontsKern)
{
    // The image is never drawn on; it only lends its resolution to the reference metrics. Qt takes
    // dots per metre as whole numbers, so 1200 / 0.0254 = 47244.09 is rounded to 47244.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMetre = static_cast<int>(1200 / 0.0254 + 0.5);
    device.setDotsPerMeterX(dotsPerMetre);
    device.setDotsPerMeterY(dotsPerMetre);
    // Besides pairs that kern, the list holds signs outside ASCII, blanks at both ends, a line
    // break, a soft hyphen and an empty string, where a sum over characters could part from the
    // layout.
    const QStringList texts{QStringLiteral("AVATAR To Wa"), QStringLiteral("-45.06°C"),
                            QStringLiteral("(12.34°C, 56.78%RH)"), QStringLiteral("Mittwoch, 12. Dezember 2018 12:34:56"),
                            QStringLiteral(" leading and trailing  "), QStringLiteral("Äußerst ÿ¿«»"),
                            QStringLiteral("a line\nand more"), QStringLiteral("soft\u00adhyphen"),
                            QStringLiteral("Δt 5 °C"), QString()};
    const std::vector<TReportFontDef> fonts{{QStringLiteral("Tahoma"), 8, 0},
                                            {QStringLiteral("Tahoma"), 16, ReportFontStyle::Bold},
                                            {QStringLiteral("Courier New"), 10, 0},
                                            {QStringLiteral("Arial"), 11, 0},
                                            {QStringLiteral("Times New Roman"), 12, ReportFontStyle::Bold | ReportFontStyle::Italic}};
    for (const TReportFontDef& font : fonts) {
        const TReportFontMetrics& metrics = ReportFontMetrics(font);
        // The layout's advance is in dots at 1200 per inch, so 1200 dots become 25.4 mm. EXPECT_EQ
        // compares doubles exactly, so even a different order of multiplying and dividing could
        // fail here.
        const QFontMetricsF full(MakeReportFont(font), &device);
        for (const QString& text : texts)
            EXPECT_EQ(metrics.TextWidth(text), full.horizontalAdvance(text) * 25.4 / 1200)
                << font.Face.toStdString() << ": " << text.toStdString();
    }
}

TEST(ReportPrimitives, GridHasFourColumnsWithGaps)
{
    // 175 mm of width less three gaps of 4 leaves 163, or 40.75 for each of four columns. The
    // second then starts at 20 + 40.75 + 4 = 64.75.
    const TReportColumnGrid g = ComputeColumnGrid(20, 195);
    EXPECT_DOUBLE_EQ(g.Right[0] - g.Left[0], 40.75);
    EXPECT_DOUBLE_EQ(g.Left[1], 64.75);
    EXPECT_DOUBLE_EQ(g.Right[3], 195);
}

TEST(ReportPrimitives, HeaderSpaceDecidesWhereTheTextStarts)
{
    ReportSettingsScope scope;
    struct Case {
        bool header, useSpace;
        double top;
    };
    // With the header off, UseHeaderSpace lets the text rise to the top margin of 10; without it
    // the text stays at 21, as if the header were there.
    for (const Case& c : {Case{true, true, 21}, Case{false, true, 10}, Case{false, false, 21}}) {
        scope.Printing().HeaderEnable = c.header;
        scope.Printing().UseHeaderSpace = c.useSpace;
        PrimitivesFixture f;
        double top = 0;
        f.Run([&] { top = f.writer.SectionTop(); });
        EXPECT_DOUBLE_EQ(top, c.top) << c.header << c.useSpace;
    }
}

TEST(ReportPrimitives, HeaderAndFooterExpandTheirTokensOnEveryPage)
{
    ReportSettingsScope scope;
    scope.Printing().FooterRight = QStringLiteral("Page %Page% of %Pages%");
    PrimitivesFixture f;
    f.dataSet.FormattedSerialNumber = QStringLiteral("OV-004711");
    f.dataSet.SerialNumber = 4711;
    // The first page is open when the body starts, so one NewPage makes two pages. Page 1 must
    // already read "of 2", so the total has to count a page that is begun after it.
    f.Run([&] { f.writer.NewPage(); });
    ASSERT_EQ(f.stream.PageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        const QStringList texts = f.stream.PageTexts(p);
        EXPECT_TRUE(texts.filter(QStringLiteral("Logger ")).size() == 1) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Page %1 of 2").arg(p + 1))) << texts.join(u'|').toStdString();
    }
}

// A report that would run past the page limit is refused rather than made without end.
TEST(ReportPrimitives, PagesStopAtTheLimit)
{
    TReportStream stream;
    TReportWriter writer{stream};
    // Execute opens page 1 itself, so this loop adds one page fewer than the limit and ends
    // exactly on it. The second loop asks for one more, and the exception has to come out through
    // Execute.
    EXPECT_NO_THROW(writer.Execute([&] {
        for (int page = 1; page < kMostReportPages; ++page)
            writer.NewPage();
    }));
    EXPECT_EQ(stream.PageCount(), kMostReportPages);
    stream.Clear();
    EXPECT_THROW(writer.Execute([&] {
        for (int page = 1; page <= kMostReportPages; ++page)
            writer.NewPage();
    }),
                 std::runtime_error);
}

TEST(ReportPrimitives, TitleStandsOnceAboveTheFirstHeading)
{
    ReportSettingsScope scope;
    PrimitivesFixture f;
    // The title comes with the first section heading; the heading on the second page must not
    // bring it again.
    f.Run([&] {
        f.report.PrintReportSectionTitle(QStringLiteral("First"));
        f.writer.NewPage();
        f.report.PrintReportSectionTitle(QStringLiteral("Second"));
    });
    EXPECT_EQ(f.PagesHolding(QStringLiteral("Kelvanorix")), 1);
    EXPECT_TRUE(f.stream.PageTexts(0).contains(QStringLiteral("6.1")));
    EXPECT_TRUE(f.stream.PageTexts(1).contains(QStringLiteral("Second")));
}

TEST(ReportPrimitives, HeadingNearThePageBottomMovesToTheNextPage)
{
    ReportSettingsScope scope;
    PrimitivesFixture f;
    f.Run([&] {
        // Marking the title as printed keeps it out of the way, so only the heading's own need for
        // space decides. The font is selected before the position is set, because LineHeight
        // follows the current font, and 3.5 lines are too few for a heading.
        f.report.SetTitlePrinted(true);
        f.report.SelectFont(TReportFont::SectionHeading);
        f.writer.SetYPos(f.writer.SectionBottom() - 3.5 * f.writer.LineHeight());
        f.report.PrintReportSectionTitle(QStringLiteral("Late heading"));
    });
    ASSERT_EQ(f.stream.PageCount(), 2);
    EXPECT_TRUE(f.stream.PageTexts(1).contains(QStringLiteral("Late heading")));
}

TEST(ReportPrimitives, BreaksNeverLeaveAnEmptyPage)
{
    ReportSettingsScope scope;
    PrimitivesFixture f;
    double topAfterBlank = 0;
    // ReportNewPage leaves a page without content as it is, unlike the writer's own NewPage, which
    // starts another regardless. The position is read before the label row, which would move it.
    f.Run([&] {
        f.report.ReportNewPage(); // nothing on the page yet
        f.report.TextBlock(TReportTextAlign::Left, QString(), 10, 20, 100);
        topAfterBlank = f.writer.YPos();
        f.report.LabelValueRow(QStringLiteral("Label"), QStringLiteral("Value"));
        f.report.TextBlock(TReportTextAlign::Left, QString(), 10, 20, 100);
    });
    EXPECT_EQ(f.stream.PageCount(), 1);
    EXPECT_DOUBLE_EQ(topAfterBlank, f.writer.SectionTop()); // a blank line at the top moves nothing
}

TEST(ReportPrimitives, TextBlockStopsAtItsHeightLimit)
{
    ReportSettingsScope scope;
    PrimitivesFixture f;
    int lines = 0;
    f.Run([&] {
        f.report.SelectFont(TReportFont::SummaryData);
        const double before = f.writer.YPos();
        const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
        f.report.TextBlock(TReportTextAlign::Left, text, 2 * f.writer.LineHeight(), 20, 40);
        // Lines are counted from the distance moved. Rounding absorbs the small error of dividing
        // doubles, which a bare cast could turn from 2 into 1.
        lines = static_cast<int>(std::lround((f.writer.YPos() - before) / f.writer.LineHeight()));
    });
    EXPECT_EQ(lines, 2);
}

} // namespace
} // namespace kvw
