/*
 * Writes reports to PDF files, to a printer in PDF mode and to images, then checks the results
 * with outside tools such as qpdf, pdffonts and pdfinfo, by extracted text and by counting pixels.
 * A report reaches a file in two ways: directly from a window or data set, or generated into the
 * shared stream first and rendered from there, so the stream must hold the wanted report when a
 * stream function is called. A failed call leaves its reason in the shared LastErrorText.
 * Settings, the printer hook and the termination request are shared too, and the tests put them
 * back before they end.
 */
#include "reports/KV6ReportGeneration.h"
#include "reports/KV6ReportOptions.h"
#include "reports/KV6ReportWriter.h"

#include "ReportTestSupport.h"
#include "foundation/ScopedTimeZone.h"
#include "foundation/TerminationRequest.h"
#include "support/TestSupport.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::PdfPageCount;
using test::PdfPageImage;
using test::PdfText;
using test::ReportSettingsScope;
using test::ReportTripWindow;
using test::RunTool;

// Results named through this function are not deleted by the tests afterwards and can be looked
// at, unlike those in a QTemporaryDir. The full qualification matters: the bare name would call
// this function again.
QString ArtefactPath(const QString& name)
{
    return kvw::test::ArtefactPath(QStringLiteral("reports/") + name);
}

// The plot's frame: the longest run of black pixels across a row, and its rows down the left side.
struct Frame
{
    // -1 means not found yet. All four values are pixel positions that belong to the frame.
    int left = -1, right = -1, top = -1, bottom = -1;
};

// Allows for smoothed edges, where a thin black line comes out as dark grey.
bool IsBlack(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; }

// Finds the top edge as the longest unbroken black run in any row, then looks upwards from the
// foot of the image for the bottom edge. It relies on the frame being wider than any other black
// line.
Frame FindPlotFrame(const QImage& image)
{
    Frame f;
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0, start = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (IsBlack(image.pixel(x, y))) {
                if (run++ == 0)
                    start = x;
                // Strictly greater, so of several rows with equally long runs the uppermost wins.
                // The bottom edge is as long as the top one and would otherwise replace it.
                if (run > best) {
                    best = run;
                    f.left = start;
                    f.right = x;
                    f.top = y;
                }
            } else {
                run = 0;
            }
        }
    }
    // Stays so if no lower edge is found. The height is then 0, and a caller's check on the
    // frame's size fails.
    f.bottom = f.top;
    for (int y = image.height() - 1; y > f.top; --y)
        if (IsBlack(image.pixel(f.left + 1, y)) && IsBlack(image.pixel(f.right - 1, y))) {
            // The row is black near both sides at once, which a letter or a trace touching one
            // side does not achieve. The scan runs upwards, so the first hit is the lowest such
            // row.
            f.bottom = y;
            break;
        }
    return f;
}

// Counts the pixels of an area that come close to a colour, each component within 70, so that
// smoothed edges still count: for green (0, 128, 0) a pixel of (60, 180, 60) passes and white does
// not. The area is clipped to the image, and since QRect's right and bottom are the last pixels
// inside it, the loops include them.
int CountNear(const QImage& image, const QRect& area, QRgb wanted)
{
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QRgb c = image.pixel(x, y);
            n += std::abs(qRed(c) - qRed(wanted)) < 70 && std::abs(qGreen(c) - qGreen(wanted)) < 70 &&
                         std::abs(qBlue(c) - qBlue(wanted)) < 70
                     ? 1
                     : 0;
        }
    return n;
}

TEST(ReportPdf, DataWindowReportPassesTheIndependentReaders)
{
    ReportSettingsScope scope;
    ReportTripWindow window;
    const QString file = ArtefactPath(QStringLiteral("trip-report.pdf"));
    // The path is the same on every run, so a file from an earlier run could otherwise pass the
    // checks for this one.
    QFile::remove(file);
    ASSERT_TRUE(RenderDataWindowReportToPDFFile(window, file)) << ReportState().LastErrorText.toStdString();

    // Starts at a value that is not success, so an exit code that is not filled in fails the test.
    int exitCode = -1;
    RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    const QString text = PdfText(file, 0, true);
    // The texts come from different parts of the report, among them the header, the footer, the
    // graph's title and its time axis.
    for (const char* expected : {"Logger OV-004711", "Page 1", "Kelvanorix", "Graph", "Time",
                                 "Temperature (°C) and Humidity (%RH)", "08:00", "01/03/2024", "UTC"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    const QString fonts = RunTool(QStringLiteral("pdffonts"), {file});
    EXPECT_TRUE(fonts.contains(QStringLiteral("Tahoma"))) << fonts.toStdString();
    for (const QString& line : fonts.split(u'\n').filter(QStringLiteral("Tahoma")))
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "not embedded: " << line.toStdString();
}

// A report saved in Berlin with the display in UTC: the zone row says UTC, and the time it was
// printed stands in UTC as every other time of it does.
TEST(ReportPdf, AReportInUTCIsPrintedAtAUTCTime)
{
    const test::ScopedTimeZone inBerlin("Europe/Berlin");
    ReportSettingsScope scope;
    ReportTripWindow window;
    const QString file = ArtefactPath(QStringLiteral("trip-report-utc-in-berlin.pdf"));
    QFile::remove(file);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(RenderDataWindowReportToPDFFile(window, file)) << ReportState().LastErrorText.toStdString();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    // The text is read with its layout kept, so a label and its value share a line, with runs of
    // spaces between them that simplified() reduces to one.
    const QStringList lines = PdfText(file, 1, true).split(u'\n');
    // value(0) gives an empty text when the row is missing, so the comparison fails and the test
    // does not crash.
    EXPECT_EQ(lines.filter(QStringLiteral("Date Timezone Format")).value(0).simplified(),
              QStringLiteral("Date Timezone Format UTC UTC time"));
    const QString printed = lines.filter(QStringLiteral("Date Printed")).value(0).simplified();
    QStringList expected;
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    // Accepts each whole second from just before the rendering to one second after it, because the
    // moment at which the report read the clock is not known.
    for (QDateTime s = before.addMSecs(-before.time().msec()); s <= after.addSecs(1); s = s.addSecs(1))
        expected << QStringLiteral("Date Printed ") + british.toString(s, QStringLiteral("dddd, d MMMM yyyy HH:mm:ss"));
    EXPECT_TRUE(expected.contains(printed)) << printed.toStdString() << " / " << expected.join(u'|').toStdString();
}

TEST(ReportPdf, GraphShowsTracesLimitsAndMarkersWhereTheDataSay)
{
    ReportSettingsScope scope;
    // The whole record is drawn, which the formulas for pixel positions below depend on.
    scope.Printing().SampleRange = 0;
    scope.GraphOnly();
    ReportTripWindow window;
    window.displayed = 1; // temperature: 2 .. 12 °C over the whole record
    const QString file = ArtefactPath(QStringLiteral("graph-pixels.pdf"));
    ASSERT_TRUE(RenderDataWindowReportToPDFFile(window, file));
    QTemporaryDir folder;
    const QImage image = PdfPageImage(file, 1, 200, folder.path());
    ASSERT_FALSE(image.isNull());
    image.save(ArtefactPath(QStringLiteral("graph-pixels.png")));

    const Frame f = FindPlotFrame(image);
    // Makes sure that the run found is the plot's frame and not a short line elsewhere. All later
    // positions are measured from it.
    ASSERT_GT(f.right - f.left, 1000);
    ASSERT_GT(f.bottom - f.top, 300);
    const TKV6LoggerDataSet& d = window.dataSet;
    // Sample 1 lies on the left edge and the last one on the right. Of 240 samples, number 180
    // stands at 179 / 239, about three quarters across.
    const auto xAt = [&](std::int32_t sample) {
        return f.left + (f.right - f.left) * double(sample - 1) / double(d.SamplesLogged - 1);
    };
    // The values span 10 °C, and the axis adds 2.5 % of that at either end: it runs from 12.25
    // down to 1.75, which is 10.5 in all.
    const double top = 12 + 0.025 * 10, span = 10.5;
    const auto yAt = [&](double v) { return f.top + (f.bottom - f.top) * (top - v) / span; };

    // The spike to 12 °C is above the upper limit: the trace rises to it in red, just left of the
    // maximum flag's pole.
    const QRect spike(int(xAt(window.spikeSample)) - 10, int(yAt(10)) - 5, 12, 11);
    // The area lies around 10 °C, well above the limit of 7 °C, so red pixels in it belong to the
    // rising trace and not to the dashed limit line.
    EXPECT_GT(CountNear(image, spike, qRgb(255, 0, 0)), 4);
    // Inside the limits the trace is green: at sample 1 the value is 5 °C.
    EXPECT_GT(CountNear(image, QRect(f.left + 1, int(yAt(5)) - 4, 8, 9), qRgb(0, 128, 0)), 2);
    // The limit lines: red dashes at 7 °C and blue dashes at 3 °C across the plot.
    const int quarter = (f.right - f.left) / 4;
    // The band is three pixels high and a quarter of the plot wide. The dashes leave gaps, so a
    // third of its width in coloured pixels is enough.
    EXPECT_GT(CountNear(image, QRect(f.left + quarter, int(yAt(7)) - 1, quarter, 3), qRgb(255, 0, 0)), quarter / 3);
    EXPECT_GT(CountNear(image, QRect(f.left + quarter, int(yAt(3)) - 1, quarter, 3), qRgb(0, 0, 255)), quarter / 3);
    // The marker's flag: a red panel with yellow text above the trace at the marked sample.
    const double mx = xAt(window.markerSample);
    const double my = yAt(d.GetSampleValue(1, window.markerSample));
    // Millimetres turned into pixels at 200 dots an inch: the panel begins about 28 pixels above
    // the trace and is looked for in an area of 19 by 17 pixels.
    const QRect flag(int(mx), int(my - 3.6 / 25.4 * 200), int(2.5 / 25.4 * 200), int(2.2 / 25.4 * 200));
    EXPECT_GT(CountNear(image, flag, qRgb(255, 255, 0)), 0);
    EXPECT_GT(CountNear(image, flag, qRgb(255, 0, 0)), 10);
}

TEST(ReportPdf, PrinterInPdfModeAndImageGiveTheSamePages)
{
    ReportSettingsScope scope;
    ReportTripWindow window;
    const TReportGraphRange range = GetReportGraphRange(window);
    // The stream filled here serves both the printer and the images below, so any difference
    // between them comes from the drawing.
    ASSERT_TRUE(GenerateFinalPrintImage(window.dataSet, 3, 1, range.Start, range.End, range.Top, range.Bottom));
    const int pages = GetReportPageCount();
    ASSERT_GE(pages, 1);

    const QString file = ArtefactPath(QStringLiteral("printer.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    ASSERT_TRUE(RenderStreamToPrinter(printer, QStringLiteral("Kelvanorix Report"), 1, pages, false, 1));
    EXPECT_EQ(PdfPageCount(file), pages);

    for (int page = 1; page <= pages; ++page) {
        const QImage image = RenderStreamPageToImage(page, 100);
        ASSERT_FALSE(image.isNull());
        image.save(ArtefactPath(QStringLiteral("image-page-%1.png").arg(page)));
        // An A4 page is 210 mm wide, which is 826.8 pixels at 100 dots an inch.
        EXPECT_NEAR(image.width(), 210 / 25.4 * 100, 2);
        // Text read back from a PDF may have its spaces and line breaks elsewhere, so both sides
        // are compared without them.
        const auto bare = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
        const QString printed = bare(PdfText(file, page));
        // The stream counts its pages from 0, the renderers and the PDF reader from 1.
        for (const QString& text : ReportState().Stream.PageTexts(page - 1))
            EXPECT_TRUE(printed.contains(bare(text))) << text.toStdString();
    }
}

// A report written straight to a file is drawn page by page as it is made: the file has every page
// of the same report kept for the preview, each numbered out of the full count; a range of the
// kept report writes those pages alone.
TEST(ReportPdf, ReportWrittenPageByPageMatchesTheKeptReport)
{
    ReportSettingsScope scope;
    PrintingSettings& p = scope.Printing();
    p.SampleRange = 0;
    p.Values = true;
    // The total has to be known before the first page is drawn, which is the hard part for a
    // report written page by page.
    p.FooterRight = QStringLiteral("Page %Page% of %Pages%");
    ReportTripWindow window(4000);
    const TReportGraphRange r = GetReportGraphRange(window);
    ASSERT_TRUE(GenerateFinalPrintImage(window.dataSet, window.displayed, 0, r.Start, r.End, r.Top, r.Bottom));
    const int pages = GetReportPageCount();
    ASSERT_GE(pages, 4);
    // Copied now, because the direct rendering below may not leave this report in the stream. For
    // the same reason it is generated again before a range is written.
    const QStringList lastTexts = ReportState().Stream.PageTexts(pages - 1);

    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/streamed.pdf");
    ASSERT_TRUE(RenderDataWindowReportToPDFFile(window, file)) << ReportState().LastErrorText.toStdString();
    ASSERT_EQ(PdfPageCount(file), pages);
    // The first two pages and the last: a total that was known only at the end would show up wrong
    // on the early ones.
    for (const int page : {1, 2, pages}) {
        const QString text = PdfText(file, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << text.toStdString();
    }
    const auto bare = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    const QString last = bare(PdfText(file, pages));
    for (const QString& text : lastTexts)
        EXPECT_TRUE(last.contains(bare(text))) << text.toStdString();

    // A range of pages keeps the report's own page numbers.
    ASSERT_TRUE(GenerateFinalPrintImage(window.dataSet, window.displayed, 0, r.Start, r.End, r.Top, r.Bottom));
    // Both ends belong to the range, so 2 to 3 gives two pages. The file written before is
    // replaced.
    ASSERT_TRUE(RenderStreamToPDFFile(file, {2, 3})) << ReportState().LastErrorText.toStdString();
    ASSERT_EQ(PdfPageCount(file), 2);
    // Page 1 of the file is page 2 of the report, and the total is still that of the whole report.
    EXPECT_TRUE(PdfText(file, 1).contains(QStringLiteral("Page 2 of %1").arg(pages)));
    EXPECT_TRUE(PdfText(file, 2).contains(QStringLiteral("Page 3 of %1").arg(pages)));
}

// Without a window (automatic mode, web upload): the whole record with the logging mode's channels,
// written and printed alike.
TEST(ReportPdf, DataSetReportOfTheWholeRecordWrittenAndPrinted)
{
    ReportSettingsScope scope;
    scope.Printing().SampleRange = 0;
    ReportTripWindow window;
    window.dataSet.GraphPixelsPerDay *= 8; // the window's own zoom plays no part
    const TKV6LoggerDataSet& d = window.dataSet;
    const TReportGraphRange range = GetFullGraphRange(d);
    EXPECT_DOUBLE_EQ(range.Start, d.SampleTime(1));
    EXPECT_DOUBLE_EQ(range.End, d.SampleTime(d.SamplesLogged));
    QTemporaryDir folder;
    const QString written = folder.path() + QStringLiteral("/auto.pdf");
    ASSERT_TRUE(RenderDataSetToPDFFile(d, d.LoggingMode, ReportSampleRangeSetting(), written, range.Start, range.End,
                                       range.Top, range.Bottom));
    const QString printed = folder.path() + QStringLiteral("/printed.pdf");
    // Turns the printer into a PDF writer, so that the automatic printing path runs without a
    // device. The path is captured by value because the hook is kept in the shared options.
    ReportOptions().PreparePrinter = [printed](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    };
    const bool done = PrintDataSetReportAuto(d, d.LoggingMode, ReportSampleRangeSetting(), range.Start, range.End,
                                             range.Top, range.Bottom);
    // Removed before the first ASSERT, which would leave the test early and hand the hook on to
    // later tests.
    ReportOptions().PreparePrinter = {};
    ASSERT_TRUE(done);
    EXPECT_EQ(PdfPageCount(printed), PdfPageCount(written));
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {printed}).contains(QStringLiteral("Kelvanorix Auto Report")));
    // The graph is on the last page of this report.
    const QString graph = PdfText(written, PdfPageCount(written), true);
    EXPECT_TRUE(graph.contains(QStringLiteral("Temperature (°C) and Humidity (%RH)"))) << graph.toStdString();
    // The trip runs from 08:00 to 11:59, so time labels at 08:00 and 11:40 show that the axis
    // covers it from end to end and not just the zoomed part.
    EXPECT_TRUE(graph.contains(QStringLiteral("08:00")) && graph.contains(QStringLiteral("11:40"))) << graph.toStdString();
}

TEST(ReportPdf, BadTargetsLeaveNoFileAndSayWhy)
{
    ReportSettingsScope scope;
    ReportTripWindow window;
    QTemporaryDir folder;
    const QString directory = folder.path() + QStringLiteral("/already a folder.pdf");
    QDir().mkpath(directory);
    // A folder that does not exist, a target that is itself a folder, a name with a null character
    // in it, and a name longer than common file systems allow.
    const QString cases[] = {folder.path() + QStringLiteral("/missing/report.pdf"), directory,
                             folder.path() + QStringLiteral("/bad") + QChar(u'\0') + QStringLiteral("name.pdf"),
                             folder.path() + u'/' + QString(300, u'x') + QStringLiteral(".pdf")};
    for (const QString& target : cases) {
        EXPECT_FALSE(RenderDataWindowReportToPDFFile(window, target));
        EXPECT_FALSE(ReportState().LastErrorText.isEmpty());
    }
    // The folder standing at the target must survive: a writer that clears its target first could
    // have removed it.
    EXPECT_TRUE(QFileInfo(directory).isDir());
    // Counts files of any name, so a half-written temporary file would be noticed too.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 0);

    const QString locked = folder.path() + QStringLiteral("/locked");
    QDir().mkpath(locked);
    {
        // Lives in a block of its own, so that the folder is released before its contents are
        // counted below.
        const test::TUnwritableFolder unwritable(locked);
        // If the folder still took writes, the failure expected next would prove nothing.
        ASSERT_TRUE(unwritable.Active()) << "this file system cannot refuse writes to a folder";
        EXPECT_FALSE(RenderDataWindowReportToPDFFile(window, locked + QStringLiteral("/report.pdf")));
        EXPECT_TRUE(ReportState().LastErrorText.contains(QStringLiteral("report.pdf")))
            << ReportState().LastErrorText.toStdString();
    }
    // Hidden files are included, since temporary files often have names that begin with a dot.
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // A trip without samples is refused before anything is written, with a message of its own.
    ReportTripWindow empty(0);
    const QString file = folder.path() + QStringLiteral("/empty.pdf");
    EXPECT_FALSE(RenderDataWindowReportToPDFFile(empty, file));
    EXPECT_EQ(ReportState().LastErrorText, QStringLiteral("The trip holds no samples to report"));
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Pages of values hold the GUI thread: a request to end (a termination signal) stops the report,
// which then writes no file and says why.
TEST(ReportPdf, ARequestToEndStopsAReportOfValues)
{
    ReportSettingsScope scope;
    GlobalSettings().Printing.Values = true;
    ReportTripWindow window(500);
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/values.pdf");
    // The request is a flag for the whole program, set here before the report starts, so the
    // report meets it at its first check.
    NoteTerminationRequest();
    const bool rendered = RenderDataWindowReportToPDFFile(window, file);
    // Withdrawn before the results are checked, so that the last rendering below can run and later
    // tests are not stopped.
    ClearTerminationRequest();
    EXPECT_FALSE(rendered);
    EXPECT_TRUE(ReportState().LastErrorText.contains(QStringLiteral("request to end")))
        << ReportState().LastErrorText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    // The same window and target now succeed, so a stopped report leaves nothing behind that
    // blocks the next one.
    EXPECT_TRUE(RenderDataWindowReportToPDFFile(window, file));
}

// A disc filled and outlined in one colour, as a trace's joints are, prints as round and as wide as
// drawn, in the PDF as poppler draws it and on an image; a disc of two colours keeps its outline.
TEST(ReportPdf, DiscsPrintRoundAndAsWideAsDrawn)
{
    ReportSettingsScope scope;
    TReportStream& stream = ReportState().Stream;
    // The discs are drawn straight into the shared stream without a report, so pages from an
    // earlier test have to go first.
    stream.Clear();
    TReportWriter w(stream);
    w.Execute([&] {
        // The first colour is the outline's and the last one the filling's. The outline here is
        // next to nothing in width, so it must not make the disc visibly larger.
        w.DrawEllipse(QRectF(20, 20, 8, 8), qRgb(255, 0, 0), 0.001, true, true, qRgb(255, 0, 0));
        w.DrawEllipse(QRectF(40, 20, 8, 8), qRgb(0, 0, 255), 0.5, true, true, qRgb(255, 255, 255));
    });
    QTemporaryDir folder;
    const QString file = ArtefactPath(QStringLiteral("discs.pdf"));
    ASSERT_TRUE(RenderStreamToPDFFile(file)) << ReportState().LastErrorText.toStdString();
    constexpr int kDotsPerInch = 200;
    // One image comes from the PDF as poppler draws it, the other from the program's own renderer.
    // Both have to pass the same checks.
    const QImage printed = PdfPageImage(file, 1, kDotsPerInch, folder.path());
    const QImage drawn = RenderStreamPageToImage(1, kDotsPerInch);
    drawn.save(ArtefactPath(QStringLiteral("discs.png")));
    const auto px = [](double mm) { return static_cast<int>(std::lround(mm / 25.4 * kDotsPerInch)); };
    const double radius = 4 / 25.4 * kDotsPerInch;
    for (const QImage& image : {printed, drawn}) {
        ASSERT_FALSE(image.isNull());
        const auto near = [&](int x, int y, QRgb wanted) { return CountNear(image, QRect(x, y, 1, 1), wanted) == 1; };
        // The disc's box starts at 20 mm and is 8 mm wide, so its centre lies at 24 mm, pixel 189
        // in both directions.
        const int cx = px(24), cy = px(24);
        int across = 0, down = 0;
        // Counts red pixels along both axes out to 6 mm, beyond the radius of 4 mm, so a disc
        // drawn too large is noticed as well. The expected diameter is about 63 pixels.
        for (int d = -px(6); d <= px(6); ++d) {
            across += near(cx + d, cy, qRgb(255, 0, 0)) ? 1 : 0;
            down += near(cx, cy + d, qRgb(255, 0, 0)) ? 1 : 0;
        }
        EXPECT_NEAR(across, 2 * radius, 2);
        EXPECT_NEAR(down, 2 * radius, 2);
        // Steps along the diagonal by a share of the radius of about 31.5 pixels: 0.9 gives 20
        // pixels each way, just inside the circle, and 1.15 gives 25, just outside it. A square of
        // the same width would still cover the outer point.
        const auto diagonal = [&](double share) { return static_cast<int>(share * radius / std::sqrt(2.0)); };
        EXPECT_TRUE(near(cx + diagonal(0.9), cy + diagonal(0.9), qRgb(255, 0, 0)));
        EXPECT_TRUE(near(cx - diagonal(0.9), cy - diagonal(0.9), qRgb(255, 0, 0)));
        EXPECT_TRUE(near(cx + diagonal(1.15), cy + diagonal(1.15), qRgb(255, 255, 255))) << "not round";
        const int ringX = px(44);
        // The second disc keeps its white centre, while the blue outline, 0.5 mm or about 4 pixels
        // wide, is found at the radius to the right and above.
        EXPECT_TRUE(near(ringX, cy, qRgb(255, 255, 255)));
        EXPECT_TRUE(near(ringX + static_cast<int>(radius), cy, qRgb(0, 0, 255)));
        EXPECT_TRUE(near(ringX, cy - static_cast<int>(radius), qRgb(0, 0, 255)));
    }
    // Leaves an empty stream, so that a later test does not find these discs in it.
    stream.Clear();
}

} // namespace
} // namespace kvw
