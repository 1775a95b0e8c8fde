// A user zooms into part of a trip and saves it. The file keeps the span of time and values the
// window showed: opened again in a window of another width, reopened from the last session at
// another width, or printed by the program from the command line without a display, it shows and
// prints that same span. A file that holds no span (saved where no window showed the trip, or by a
// version that kept only the scales) opens on the whole trip and prints the whole trip everywhere.

#include "datawindow/journeys/MainWindowFixture.h"
#include "datawindow/journeys/PdfWords.h"
#include "datawindow/journeys/ReportRoutes.h"
#include "datawindow/views/PageTexts.h"

#include "datawindow/KV6DataWindowSession.h"
#include "datawindow/graph/KV6GraphImage.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>

#include <cmath>
#include <optional>

namespace kvw {
namespace {

constexpr double kFiveMinutes = 5.0 / 1440;
constexpr double kOneSecond = 1.0 / 86400;
constexpr int kTripSamples = 300;  // 25 hours
constexpr TDateTime kTripStart = 46357.25;  // 30 November 2026, 06:00 UTC

// The view a file keeps, as Python's json module reads it from the file's header.
struct TFileView {
    double Left = 0, Right = 0, Top = 0, Bottom = 0, PixelsPerDay = 0;
    bool HasRight = false;
};

TFileView ReadFileView(const QString& file)
{
    QByteArray output;
    EXPECT_EQ(test::RunPython(QStringLiteral("datawindow/journeys/kvx_view.py"), {QStringLiteral("read"), file}, &output), 0);
    const QStringList words = QString::fromUtf8(output).split(u' ', Qt::SkipEmptyParts);
    EXPECT_EQ(words.size(), 5) << output.toStdString();
    TFileView view;
    if (words.size() != 5)
        return view;
    view.Left = words[0].toDouble();
    view.HasRight = words[1] != QStringLiteral("none");
    view.Right = words[1].toDouble();
    view.Top = words[2].toDouble();
    view.Bottom = words[3].toDouble();
    view.PixelsPerDay = words[4].trimmed().toDouble();
    return view;
}

// Gives the file's view new edges, as a file edited by hand or damaged may hold: NAME=NUMBER sets a
// field, NAME+=DAYS moves it.
void EditFileView(const QString& file, const QStringList& changes)
{
    EXPECT_EQ(test::RunPython(QStringLiteral("datawindow/journeys/kvx_view.py"), QStringList{QStringLiteral("set"), file} + changes), 0);
}

// Drops the span's two elements, as a file of an earlier version holds only the scales.
void RemoveSpanFromFile(const QString& file)
{
    EXPECT_EQ(test::RunPython(QStringLiteral("datawindow/journeys/kvx_view.py"), {QStringLiteral("drop-span"), file}), 0);
}

// The samples a span shows: those whose times lie within its edges, as the trip's times say.
std::pair<int, int> SamplesWithin(double left, double right, TDateTime tripStart = kTripStart)
{
    const auto index = [tripStart](double t) {
        return std::clamp(static_cast<int>(std::trunc((t - tripStart) / kFiveMinutes + 1.1)), 1, kTripSamples);
    };
    return {index(left), index(right)};
}

// The first and last sample of the statistics for the visible graph window; none when the report
// has no such block (the window shows the whole trip).
std::optional<std::pair<int, int>> PrintedWindowSamples(const QString& text)
{
    static const QRegularExpression block(
        QStringLiteral("Visible Graph Window Record starts at sample ([0-9,.]+)\\b.*?and ends at sample ([0-9,.]+)"));
    const QRegularExpressionMatch m = block.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto number = [](QString s) { return s.remove(u',').remove(u'.').toInt(); };
    return std::pair(number(m.captured(1)), number(m.captured(2)));
}

class ViewSpan : public test::MainWindowJourney {
protected:
    ViewSpan()
    {
        GlobalSettings().Prompts.WarnIfFileDigestDoesntMatch = false;
        Form().resize(1280, 860);
    }

    QString SaveWholeTrip(const QString& name)
    {
        std::vector<double> samples;
        for (int i = 0; i < kTripSamples; ++i)
            samples.push_back(5 + 3 * std::sin(i / 20.0) - (i >= 260 ? 4 : 0));  // the minima late in the trip
        TKV6LoggerDataSet d = test::TemperatureTrip(kTripStart, kFiveMinutes, std::move(samples));
        d.LoggerDescription = QStringLiteral("Jov T");
        d.FormattedSerialNumber = QStringLiteral("JV-000301");
        d.TimeZoneOffsetSamplesRead = 0;
        test::SetLimits(d, 1, 2.0, 8.0);
        return test::SaveTrip(d, Home.filePath(name));
    }

    // Opens a file into a maximised window with its graph shown, in a main window `width` wide.
    TKV6MDIChildDataForm& OpenAtWidth(const QString& file, int width, int height = 860)
    {
        Form().resize(width, height);
        QCoreApplication::processEvents();
        TKV6MDIChildDataForm& window = OpenTrip(file);
        window.showMaximized();
        window.SetChildActiveTab(ChildTab::Graph);
        QCoreApplication::processEvents();
        return window;
    }

    // Zoomed in by the menu's commands, then the horizontal thumb dragged to the middle.
    void ZoomIntoTheMiddle(TKV6MDIChildDataForm& window, const std::vector<const char*>& zooms)
    {
        for (const char* zoom : zooms)
            ASSERT_TRUE(Actions().Trigger(QString::fromLatin1(zoom)));
        window.Graph().XScrollbar().setValue(window.Graph().XScrollbar().maximum() / 2);
        QCoreApplication::processEvents();
    }

    // Closed without a trace in the previous-files list.
    static void CloseAll()
    {
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the graph shows: the window's graph surface, and the times and values at its edges.
    static void ExpectShows(TKV6MDIChildDataForm& window, const TFileView& file, const char* how)
    {
        SCOPED_TRACE(how);
        const TKV6LoggerDataSet& d = window.DataSet();
        const TGraphView view = GraphViewOf(d);
        EXPECT_EQ(view.Width, window.Graph().GraphImage().width());
        EXPECT_NEAR(view.LeftTime, file.Left, kOneSecond);
        EXPECT_NEAR(view.RightEdgeTime(), file.Right, kOneSecond);
        EXPECT_NEAR(view.TopValue, file.Top, 1e-6);
        EXPECT_NEAR(view.BottomEdgeValue(), file.Bottom, 1e-6);
    }

    // `kelvanorix /OPEN file /SAVEASPDF /EXIT` without a display, in a home of its own; the text of
    // the PDF it wrote beside the file.
    static QString CommandLineReport(const QString& file)
    {
        return test::PdfText(test::CommandLinePdf(QStringLiteral(KVW_PROGRAM_PATH), file)).simplified();
    }

    QString WindowReport(TKV6MDIChildDataForm& window, const QString& name)
    {
        const QString pdf = Home.filePath(name);
        EXPECT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
        return test::PdfText(pdf).simplified();
    }
};

// Zoomed into the middle of a 25-hour trip and saved: opened at two widths and reopened from the
// last session at a third, the window shows the span the file holds, edge to edge. (A data window
// is at least 860 pixels wide: the widths are those of main windows it fits in.)
TEST_F(ViewSpan, AWindowOfAnyWidthShowsTheSpanTheFileKeeps)
{
    const QString trip = SaveWholeTrip(QStringLiteral("trip.kvx"));
    EXPECT_FALSE(ReadFileView(trip).Right > ReadFileView(trip).Left);  // saved where no window showed it

    TKV6MDIChildDataForm& zoomed = OpenAtWidth(trip, 1280);
    ZoomIntoTheMiddle(zoomed, {"ZoomInX", "ZoomInX", "ZoomInY"});
    const TGraphView seen = GraphViewOf(zoomed.DataSet());
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFile")));
    SaveGrab("view-span-saved-1280");
    const TFileView file = ReadFileView(trip);
    ASSERT_TRUE(file.HasRight);
    EXPECT_NEAR(file.Left, seen.LeftTime, kOneSecond);
    EXPECT_NEAR(file.Right, seen.RightEdgeTime(), kOneSecond);
    EXPECT_NEAR(file.Bottom, seen.BottomEdgeValue(), 1e-6);
    EXPECT_DOUBLE_EQ(file.PixelsPerDay, seen.PixelsPerDay);  // the scale earlier versions read
    const auto [first, last] = SamplesWithin(file.Left, file.Right);
    ASSERT_GT(first, 1);
    ASSERT_LT(last, kTripSamples);
    CloseAll();

    for (const int width : {1000, 1600}) {
        TKV6MDIChildDataForm& window = OpenAtWidth(trip, width);
        ExpectShows(window, file, width == 1000 ? "opened 1000 wide" : "opened 1600 wide");
        SaveGrab(width == 1000 ? "view-span-1000" : "view-span-1600");
        CloseAll();
    }

    // The last session left it open, maximised in a wide main window; this one starts narrower.
    OpenAtWidth(trip, 1600);
    ASSERT_TRUE(QueryCloseKV6MDIChildrenAtExit());
    CloseAll();
    GlobalSettings().Preferences.OpenPreviousFiles = true;
    Form().resize(1100, 860);
    QCoreApplication::processEvents();
    ReopenPreviousFiles();
    ASSERT_EQ(KV6DataWindows().size(), 1U);
    TKV6MDIChildDataForm& reopened = *KV6DataWindows().front();
    reopened.SetChildActiveTab(ChildTab::Graph);
    QCoreApplication::processEvents();
    ExpectShows(reopened, file, "reopened at start 1100 wide");
    SaveGrab("view-span-reopened-1100");
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
}

// The window's Save to PDF and the command line's PDF of the same file print the same samples: the
// span the file keeps, or the whole trip where it keeps none.
TEST_F(ViewSpan, TheWindowAndTheCommandLinePrintTheSameSamples)
{
    const QString noView = SaveWholeTrip(QStringLiteral("no-view.kvx"));
    const QString zoomed = SaveWholeTrip(QStringLiteral("zoomed.kvx"));
    ZoomIntoTheMiddle(OpenAtWidth(zoomed, 1280), {"ZoomInX", "ZoomInX"});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFile")));
    CloseAll();
    const QString older = Home.filePath(QStringLiteral("older.kvx"));
    ASSERT_TRUE(QFile::copy(zoomed, older));
    RemoveSpanFromFile(older);

    struct Case {
        QString File;
        std::optional<std::pair<int, int>> Printed;  // none: the whole trip
    };
    const TFileView view = ReadFileView(zoomed);
    ASSERT_TRUE(view.HasRight);
    ASSERT_FALSE(ReadFileView(older).HasRight);
    const std::vector<Case> cases = {
        {noView, std::nullopt}, {zoomed, SamplesWithin(view.Left, view.Right)}, {older, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        PreviousFilesList().Clear();
        TKV6MDIChildDataForm& window = OpenAtWidth(c.File, 1000);
        const QString shown = WindowReport(window, QStringLiteral("window.pdf"));
        CloseAll();
        const QString printed = CommandLineReport(c.File);
        EXPECT_EQ(PrintedWindowSamples(shown), c.Printed) << shown.toStdString();
        EXPECT_EQ(PrintedWindowSamples(printed), c.Printed) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("Record starts at sample 1 ")));  // all samples' block
        EXPECT_TRUE(printed.contains(QStringLiteral("and ends at sample 300 ")));
    }
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
}

// The first and last sample of the Statistics tab's block for the visible graph window.
std::optional<std::pair<int, int>> ShownWindowSamples(TKV6MDIChildDataForm& window)
{
    const QString page = test::PaintPage(*window.StatisticsPage(), {1000, 1400}).Strings().join(u'|');
    static const QRegularExpression block(QStringLiteral(
        "Visible Graph Window\\|(?:[^|]*\\|)?Record starts at sample\\|([0-9,.]+)\\|.*?and ends at sample\\|([0-9,.]+)"));
    const QRegularExpressionMatch m = block.match(page);
    if (!m.hasMatch())
        return std::nullopt;
    const auto number = [](QString s) { return s.remove(u',').remove(u'.').toInt(); };
    return std::pair(number(m.captured(1)), number(m.captured(2)));
}

// A window zoomed into the middle and saved: its Statistics tab and its Save to PDF count the
// samples in view, and the PDF holds what the command line prints of a byte copy of the file,
// word for word.
TEST_F(ViewSpan, AZoomedWindowPrintsWhatItsSavedFilePrints)
{
    const QString trip = SaveWholeTrip(QStringLiteral("trip-zoomed.kvx"));
    TKV6MDIChildDataForm& window = OpenAtWidth(trip, 1280);
    ZoomIntoTheMiddle(window, {"ZoomInX", "ZoomInX", "ZoomInY"});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFile")));
    const QString copy = Home.filePath(QStringLiteral("trip-copy.kvx"));
    ASSERT_TRUE(QFile::copy(trip, copy));
    const QString shown = Home.filePath(QStringLiteral("trip-shown.pdf"));
    test::SaveReportFromMenu(Actions(), shown);

    const QStringList names{QStringLiteral("trip-zoomed"), QStringLiteral("trip-copy"), QStringLiteral("trip-shown")};
    const QString windowText = test::ComparableReportText(shown, names);
    const QString printedText =
        test::ComparableReportText(test::CommandLinePdf(QStringLiteral(KVW_PROGRAM_PATH), copy), names);
    const TFileView view = ReadFileView(trip);
    EXPECT_EQ(PrintedWindowSamples(windowText.simplified()), SamplesWithin(view.Left, view.Right))
        << windowText.toStdString();
    EXPECT_EQ(ShownWindowSamples(window), SamplesWithin(view.Left, view.Right));
    EXPECT_EQ(test::ReportDifference(windowText, printedText), "");
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
}

// A file whose view was edited so that it shows nothing of the trip (a month past it, edges of no
// sane size, values far above it, the right edge before the left) opens on the whole trip and
// prints the whole trip, in the window and from the command line, as the file without a view does.
TEST_F(ViewSpan, AViewThatShowsNoneOfTheTripIsTakenAsTheWholeTrip)
{
    const QString plain = SaveWholeTrip(QStringLiteral("trip-plain.kvx"));
    const QString zoomed = SaveWholeTrip(QStringLiteral("trip-zoomed.kvx"));
    ZoomIntoTheMiddle(OpenAtWidth(zoomed, 1280), {"ZoomInX", "ZoomInX", "ZoomInY"});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFile")));
    CloseAll();
    const QStringList names{QStringLiteral("trip-plain"), QStringLiteral("trip-edited"), QStringLiteral("trip-shown")};
    const QString shown = Home.filePath(QStringLiteral("trip-shown.pdf"));
    PreviousFilesList().Clear();
    OpenAtWidth(plain, 1280);
    const TGraphView whole = GraphViewOf(GetActiveKV6MDIChild()->DataSet());
    test::SaveReportFromMenu(Actions(), shown);
    CloseAll();
    const QString wholeShown = test::ComparableReportText(shown, names);
    const QString wholePrinted =
        test::ComparableReportText(test::CommandLinePdf(QStringLiteral(KVW_PROGRAM_PATH), plain), names);
    ASSERT_FALSE(PrintedWindowSamples(wholeShown.simplified()));

    struct Case {
        const char* Name;
        QStringList Changes;
    };
    const std::vector<Case> cases = {
        {"a month past the trip",
         {QStringLiteral("GraphLDSDateTimeAtLeft+=30"), QStringLiteral("GraphLDSDateTimeAtRight+=30")}},
        {"edges of no sane size",
         {QStringLiteral("GraphLDSDateTimeAtRight=1e300"), QStringLiteral("GraphLoggedValueAtBottom=-1e300")}},
        {"values far above the trip",
         {QStringLiteral("GraphLoggedValueAtTop=900"), QStringLiteral("GraphLoggedValueAtBottom=800")}},
        {"the right edge before the left", {QStringLiteral("GraphLDSDateTimeAtRight+=-2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString edited = Home.filePath(QStringLiteral("trip-edited.kvx"));
        QFile::remove(edited);
        ASSERT_TRUE(QFile::copy(zoomed, edited));
        EditFileView(edited, c.Changes);
        PreviousFilesList().Clear();
        const TGraphView view = GraphViewOf(OpenAtWidth(edited, 1280).DataSet());
        EXPECT_NEAR(view.LeftTime, whole.LeftTime, kOneSecond);
        EXPECT_NEAR(view.RightEdgeTime(), whole.RightEdgeTime(), kOneSecond);
        EXPECT_NEAR(view.TopValue, whole.TopValue, 1e-6);
        EXPECT_NEAR(view.BottomEdgeValue(), whole.BottomEdgeValue(), 1e-6);
        SaveGrab("view-span-edited");
        test::SaveReportFromMenu(Actions(), shown);
        CloseAll();
        EXPECT_EQ(test::ReportDifference(wholeShown, test::ComparableReportText(shown, names)), "");
        const QString printed = test::CommandLinePdf(QStringLiteral(KVW_PROGRAM_PATH), edited);
        EXPECT_EQ(test::ReportDifference(wholePrinted, test::ComparableReportText(printed, names)), "");
    }
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
}

// The value labels of the printed graph ("9 °C"), as pdftotext reads them.
QStringList PrintedValueLabels(const QString& text)
{
    static const QRegularExpression label(QStringLiteral("(?:^|\\s)(-?\\d+) °C(?=\\s|$)"));
    QStringList labels;
    for (auto it = label.globalMatch(text); it.hasNext();)
        labels << it.next().captured(1);
    return labels;
}

// A window that shows the whole trip, untouched, prints the whole trip's range, whatever its size:
// the Save to PDF of windows of two sizes, the command line's PDF of the file, and of the file the
// window saved, and a window the last session left open at another size read alike, axis labels and
// all. The trip's values run from 0 to 9.7 °C: a range
// with the print's margin of 2.5 % tops out below 10 °C, a range widened by a window's edge
// pixels passes it. A zoomed view still prints that view.
TEST_F(ViewSpan, AWholeTripViewPrintsTheSameRangeOnEveryRoute)
{
    std::vector<double> samples;
    for (int i = 0; i < kTripSamples; ++i)
        samples.push_back(std::round(485 + 480 * std::sin(i / 20.0)) / 100);
    samples[40] = 9.7;
    samples[100] = 0.0;
    const TDateTime start = kTripStart + kFiveMinutes;  // 06:05, off the hours the time axis marks
    TKV6LoggerDataSet d = test::TemperatureTrip(start, kFiveMinutes, std::move(samples));
    d.LoggerDescription = QStringLiteral("Jov T");
    d.FormattedSerialNumber = QStringLiteral("JV-000302");
    d.TimeZoneOffsetSamplesRead = 0;
    test::SetLimits(d, 1, 2.0, 8.0);
    const QString original = test::SaveTrip(d, Home.filePath(QStringLiteral("trip-whole.kvx")));
    const QString saved = Home.filePath(QStringLiteral("trip-saved.kvx"));
    ASSERT_TRUE(QFile::copy(original, saved));
    const QStringList names{QStringLiteral("trip-whole"), QStringLiteral("trip-saved"), QStringLiteral("trip-shown")};
    const QString shown = Home.filePath(QStringLiteral("trip-shown.pdf"));

    struct Route {
        const char* Name;
        QString Text;
    };
    std::vector<Route> routes;
    for (const QSize size : {QSize(1000, 700), QSize(1800, 1150)}) {
        PreviousFilesList().Clear();
        OpenAtWidth(saved, size.width(), size.height());
        test::SaveReportFromMenu(Actions(), shown);
        routes.push_back({size.width() == 1000 ? "window 1000 x 700" : "window 1800 x 1150",
                          test::ComparableReportText(shown, names)});
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFile")));
        CloseAll();
    }
    EXPECT_FALSE(ReadFileView(saved).Right > ReadFileView(saved).Left);  // the whole trip keeps no span
    routes.push_back({"command line, the original file",
                      test::ComparableReportText(test::CommandLinePdf(QStringLiteral(KVW_PROGRAM_PATH), original), names)});
    routes.push_back({"command line, the file the window saved",
                      test::ComparableReportText(test::CommandLinePdf(QStringLiteral(KVW_PROGRAM_PATH), saved), names)});
    // Left open by the last session in a large main window, reopened in a small one.
    OpenAtWidth(saved, 1800, 1150);
    ASSERT_TRUE(QueryCloseKV6MDIChildrenAtExit());
    CloseAll();
    GlobalSettings().Preferences.OpenPreviousFiles = true;
    Form().resize(1000, 700);
    QCoreApplication::processEvents();
    ReopenPreviousFiles();
    ASSERT_EQ(KV6DataWindows().size(), 1U);
    KV6DataWindows().front()->SetChildActiveTab(ChildTab::Graph);
    QCoreApplication::processEvents();
    test::SaveReportFromMenu(Actions(), shown);
    routes.push_back({"window reopened from the last session", test::ComparableReportText(shown, names)});
    CloseAll();

    const QStringList labels = PrintedValueLabels(routes.front().Text);
    EXPECT_TRUE(labels.contains(QStringLiteral("9"))) << labels.join(u' ').toStdString();
    EXPECT_FALSE(labels.contains(QStringLiteral("10"))) << labels.join(u' ').toStdString();
    for (const Route& route : routes) {
        SCOPED_TRACE(route.Name);
        EXPECT_EQ(PrintedValueLabels(route.Text), labels);
        EXPECT_EQ(test::ReportDifference(routes.front().Text, route.Text), "");
    }

    // Zoomed in, the window prints what it shows, not the whole trip.
    PreviousFilesList().Clear();
    TKV6MDIChildDataForm& zoomed = OpenAtWidth(saved, 1280);
    ZoomIntoTheMiddle(zoomed, {"ZoomInX", "ZoomInX", "ZoomInY"});
    const TGraphSpan view = GraphSpanOf(GraphViewOf(zoomed.DataSet()));
    test::SaveReportFromMenu(Actions(), shown);
    const QString zoomedText = test::ComparableReportText(shown, names);
    EXPECT_EQ(PrintedWindowSamples(zoomedText.simplified()), SamplesWithin(view.Left, view.Right, start))
        << zoomedText.toStdString();
    EXPECT_NE(PrintedValueLabels(zoomedText), labels);
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
}

}  // namespace
}  // namespace kvw
