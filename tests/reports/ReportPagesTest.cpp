/*
 * Generates reports over made-up trips and checks the texts and positions left in the shared
 * report stream. Most tests follow one path: a settings scope is opened, OnlySection picks the
 * part to print, the window's data set is altered, and Report generates the pages and returns
 * their texts as one list, from which Row picks cells. The stream holds the latest report, so
 * tests that need coordinates or page sizes read it straight after that call. The value range
 * tests skip generation and ask the range functions directly.
 */
#include "foundation/DateTimeValue.h"
#include "foundation/ScopedTimeZone.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimezoneUtilities.h"
#include "reports/KV6ReportFonts.h"
#include "reports/KV6ReportGeneration.h"
#include "reports/KV6ReportStream.h"
#include "reports/KV6ReportValueRanges.h"

#include "ReportTestSupport.h"
#include "support/QStringPrinter.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::ReportSettingsScope;
using test::ReportTripWindow;

// Settings of a report with one section only.
void OnlySection(PrintingSettings& p, bool summary, bool statistics, bool values)
{
    // The graph is switched off whatever the caller asks, so a test that needs it sets the
    // switches itself, as the page orientation test does.
    p.Summary = summary;
    p.Statistics = statistics;
    p.Graph = false;
    p.Values = values;
}

// Generates the report with the range the window gives at that moment, so changes made to the data
// set between two calls take effect. A failed generation is an EXPECT and not an ASSERT, because
// gtest's ASSERT macros need a function that returns void; the texts are returned all the same.
QStringList Report(ReportTripWindow& window, int sampleRange = -1)
{
    const TReportGraphRange r = GetReportGraphRange(window);
    // A negative sample range stands for the current setting. Zero has to pass through unchanged,
    // since it is a range of its own: Report(window, 0) gives the statistics for all samples.
    EXPECT_TRUE(GenerateFinalPrintImage(window.dataSet, window.displayed,
                                        sampleRange < 0 ? ReportSampleRangeSetting() : sampleRange, r.Start, r.End,
                                        r.Top, r.Bottom));
    QStringList texts;
    // Pages are joined in order, so a text's index in the list also tells whether it comes before
    // or after a text of another page.
    for (int p = 0; p < GetReportPageCount(); ++p)
        texts += ReportState().Stream.PageTexts(p);
    return texts;
}

// The texts of the row that starts with `label`, joined by "|" (a row's texts follow each other).
QString Row(const QStringList& texts, const QString& label, int cells)
{
    // The label must equal a whole text, and its first occurrence counts. A missing label gives an
    // empty string, which cannot match an expected row, and mid() stops at the end of the list
    // when fewer cells follow than asked for.
    const qsizetype at = texts.indexOf(label);
    return at < 0 ? QString() : texts.mid(at, cells).join(u'|');
}

// Takes one data set through a chain of logger states. Fields set for an earlier state stay set
// for the later ones, so the order of the steps is part of what is checked.
TEST(ReportSummaryPage, SourceStateAndProgrammingRows)
{
    ReportSettingsScope scope;
    OnlySection(scope.Printing(), true, false, false);
    ReportTripWindow window;
    TKV6LoggerDataSet& d = window.dataSet;

    // Without a source the notice appears, but the rest of the section is still printed.
    d.DataSource = KV6DataSetSource::None;
    QStringList t = Report(window);
    EXPECT_TRUE(t.contains(QStringLiteral("No data loaded")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total Samples"))); // the whole block follows

    d.DataSource = KV6DataSetSource::File;
    d.LoggerMode = 4;
    d.Full = true;
    d.LoopOverwrite = true;
    d.Overwriting = true;
    EXPECT_EQ(Row(Report(window), QStringLiteral("Logger Status"), 2), QStringLiteral("Logger Status|Stopped (overwriting)"));
    // Overwriting stays true here, yet the status changes from overwriting to full: the flag
    // counts only together with LoopOverwrite.
    d.LoopOverwrite = false;
    t = Report(window);
    EXPECT_EQ(Row(t, QStringLiteral("Logger Status"), 2), QStringLiteral("Logger Status|Stopped (full)"));
    EXPECT_TRUE(t.contains(QStringLiteral("Samples in Logger")));
    EXPECT_EQ(Row(t, QStringLiteral("Upper Temperature Limit"), 3),
              QStringLiteral("Upper Temperature Limit|0.00 °C|(not exceeded)"));

    // Full and Overwriting are still true from the steps above. That the sample count and limit
    // texts now disappear shows that the mode decides about them, not those flags.
    d.LoggerMode = 2;
    // The delay is a fraction of a day: 90 seconds out of 86400 print as 0:01:30.
    d.StartDelay = 90.0 / 86400;
    t = Report(window);
    EXPECT_EQ(Row(t, QStringLiteral("Start Delay"), 2), QStringLiteral("Start Delay|0:01:30"));
    EXPECT_TRUE(t.contains(QStringLiteral("Start Time/Date")));
    EXPECT_FALSE(t.contains(QStringLiteral("Samples in Logger")));
    EXPECT_FALSE(t.contains(QStringLiteral("(not exceeded)"))); // before logging neither text

    // A Ready Jov without a sample period is not ready for use; an Orvo has no such state.
    d.DataSource = KV6DataSetSource::Kernel;
    d.LoggerMode = 1;
    d.SamplePeriod = 0;
    d.LoggerClass = 2;
    EXPECT_EQ(Row(Report(window), QStringLiteral("Logger Status"), 2), QStringLiteral("Logger Status|Not ready"));
    // Mode 1 and the zero sample period stay as they are, so the changed status comes from the
    // class alone.
    d.LoggerClass = 4;
    EXPECT_EQ(Row(Report(window), QStringLiteral("Logger Status"), 2), QStringLiteral("Logger Status|Ready"));
}

TEST(ReportSummaryPage, ExceededLimitGivesTheTimeOfTheFirstSampleBeyondIt)
{
    ReportSettingsScope scope;
    OnlySection(scope.Printing(), true, false, false);
    ReportTripWindow window;
    // The test sets the limit and the flag but no time, so the printed time has to be worked out
    // from the samples. At one sample a minute from 08:00, the 15th stands 14 minutes later, at
    // 08:14.
    window.dataSet.Channel(1).UpperLimit = 7;
    window.dataSet.Channel(1).UpperLimitExceeded = true;
    const QStringList t = Report(window);
    // The trip starts at 5 °C rising: the first sample above 7 °C is the 15th, 08:14.
    EXPECT_EQ(Row(t, QStringLiteral("Upper Temperature Limit"), 4),
              QStringLiteral("Upper Temperature Limit|7.00 °C|(exceeded)|Friday, 1 March 2024 08:14:00"));
}

// Each whole second from `from` to `to` (and one more, for a time rounded up), UTC.
std::vector<QDateTime> SecondsBetween(const QDateTime& from, const QDateTime& to)
{
    std::vector<QDateTime> seconds;
    // The milliseconds are dropped first because printed times show whole seconds. From
    // 12:00:00.400 to 12:00:01.100 the list is 12:00:00, 12:00:01 and 12:00:02.
    for (QDateTime s = from.addMSecs(-from.time().msec()); s <= to.addSecs(1); s = s.addSecs(1))
        seconds.push_back(s);
    return seconds;
}

// The time a report is printed stands where its other times stand: in UTC or a zone of the table as
// its zone row says; in local time at the offset in force now, naming its zone where the trip's label
// names another. A header's print time, date and time stand there too, always named. Computers in
// zones other than the machine's; expected texts from the zone database.
TEST(ReportSummaryPage, ThePrintTimeStandsInTheZoneTheReportNames)
{
    // Index into the program's table of zones. The mode 2 case relies on it giving Asia/Tokyo,
    // whose times are labelled JST.
    constexpr int kTokyoZone = 69;
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    // Mode 0 shows the computer's local time, 1 shows UTC and 2 the zone picked from the table.
    // New York appears with a July and a January trip, so that on whatever day the test runs, one
    // of them has the offset in force now and the other has not.
    struct Case {
        const char* computerZone;
        int mode;
        const char* shownZone;
        QDate tripDay;
    } const cases[] = {
        {"Europe/Berlin", 1, "UTC", QDate(2024, 3, 1)},
        {"America/New_York", 1, "UTC", QDate(2024, 3, 1)},
        {"Europe/Berlin", 2, "Asia/Tokyo", QDate(2024, 3, 1)},
        {"America/New_York", 0, "America/New_York", QDate(2024, 7, 1)},
        {"America/New_York", 0, "America/New_York", QDate(2024, 1, 10)},
        {"Europe/Berlin", 0, "Europe/Berlin", QDate(2024, 7, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.computerZone) + " mode " + std::to_string(c.mode) + " trip " +
                     c.tripDay.toString(Qt::ISODate).toStdString());
        // Made before the settings and the window, so it is also destroyed after them, and the
        // whole case runs in the chosen zone.
        const test::ScopedTimeZone timeZone(c.computerZone);
        ReportSettingsScope scope;
        ProgramFolderOptions().DisplayTimeZoneMode = c.mode;
        // Set for every case, also where the mode is 0 or 1, so those cases show as well that the
        // table's zone plays no part unless the mode asks for it.
        ProgramFolderOptions().DisplayTimeZoneIndex = kTokyoZone;
        OnlySection(scope.Printing(), true, false, false);
        // Three ways to write the same moment. All must come out as date, time and zone, and the
        // centre one, joined from two placeholders, must name the zone once, at its end.
        scope.Printing().HeaderLeft = QStringLiteral("%PrintDateTime%");
        scope.Printing().HeaderCenter = QStringLiteral("%Date% %Time%");
        scope.Printing().HeaderRight = QStringLiteral("%DateTime%");
        ReportTripWindow window;
        const QDateTime tripStart(c.tripDay, QTime(8, 0), Qt::UTC);
        window.dataSet.LDSDateOfFirstSample = QDateTimeToDateTime(tripStart);
        // Asked after the start has moved, so that the end of the trip follows it to the case's
        // day.
        window.dataSet.LDSDateOfLastSample = window.dataSet.SampleTime(window.dataSet.SamplesLogged);
        // The report reads the clock somewhere between these two readings. A text for any second
        // in between is accepted, so a second that ticks over during generation does not fail the
        // test.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QStringList t = Report(window);
        const QDateTime after = QDateTime::currentDateTimeUtc();

        const QTimeZone shown(c.shownZone);
        QStringList printed, headers;
        for (const QDateTime& second : SecondsBetween(before, after)) {
            const QDateTime there = second.toTimeZone(shown);
            const QString zone = c.mode == 1 ? QStringLiteral("UTC")
                                 : c.mode == 2 ? QStringLiteral("JST")
                                               : shown.abbreviation(second);
            // Local time's label names the trip's zone (its four hours keep one offset).
            const bool labelled = c.mode != 0 || zone == shown.abbreviation(tripStart);
            // The zone is added where the trip's label does not name it already. For the July trip
            // the label is EDT: a report printed in winter needs EST after its print time, one
            // printed in summer needs nothing.
            printed << QStringLiteral("Date Printed|") + british.toString(there, QStringLiteral("dddd, d MMMM yyyy HH:mm:ss")) +
                           (labelled ? QString() : u' ' + zone);
            headers << british.toString(there, QStringLiteral("dd/MM/yyyy HH:mm:ss ")) + zone;
        }
        EXPECT_TRUE(printed.contains(Row(t, QStringLiteral("Date Printed"), 2)))
            << Row(t, QStringLiteral("Date Printed"), 2).toStdString() << " / " << printed.join(u' ').toStdString();
        // Headers are looked for on the first page alone. On the joined list of all pages the
        // count would grow with the number of pages.
        const QStringList first = ReportState().Stream.PageTexts(0);
        const auto inHeaders = std::count_if(first.begin(), first.end(), [&](const QString& text) { return headers.contains(text); });
        EXPECT_EQ(inHeaders, 3) << first.mid(0, 6).join(u'|').toStdString() << " / " << headers.join(u' ').toStdString();
    }
}

// A logger programmed in °C with a display in °F must show both values and one note about the
// differing units.
TEST(ReportSummaryPage, PavoUnitsUnlikeTheDisplayGetNotes)
{
    ReportSettingsScope scope;
    OnlySection(scope.Printing(), true, false, false);
    GlobalSettings().Summary.ShowYoltSettings = true;
    GlobalSettings().GeneralOptions.Units = 1; // Fahrenheit display
    ReportTripWindow window;
    TKV6LoggerDataSet& d = window.dataSet;
    d.LoggerClass = 3;
    d.UnitsFahrenheit = false;
    // The point where both scales meet: -40 x 1.8 + 32 is again -40, so the two texts differ in
    // nothing but the unit.
    d.MinimumTemperature = -40;
    // A resolution is a difference, so it is scaled without the offset of 32: 0.5 x 1.8 = 0.90.
    // Converted like a temperature it would read 32.90.
    d.Resolution = 0.5;
    const QStringList t = Report(window);
    EXPECT_TRUE(t.filter(QStringLiteral("NOTE - logger units")).size() == 1);
    EXPECT_EQ(Row(t, QStringLiteral("Min Temperature"), 3), QStringLiteral("Min Temperature|-40.00 °C|(-40.00 °F)"));
    EXPECT_EQ(Row(t, QStringLiteral("Resolution"), 3), QStringLiteral("Resolution|0.50 °C|(0.90 °F)"));
}

TEST(ReportStatisticsPage, BlocksFollowTheSampleRange)
{
    ReportSettingsScope scope;
    OnlySection(scope.Printing(), false, true, false);
    ReportTripWindow window;
    window.displayed = 1;
    const QString all = QStringLiteral("Temperature - Statistics for All Samples");
    const QString marked = QStringLiteral("Temperature - Statistics for Samples Between Start and End Markers");
    // The comparison is with the whole filtered list, so a second block of any range would fail it
    // as well as a missing one.
    EXPECT_EQ(Report(window, 0).filter(QStringLiteral("Temperature - Statistics for")), QStringList{all});
    EXPECT_FALSE(Report(window, 2).contains(marked)); // markers on the first and last sample
    window.dataSet.StartSample = 100;
    window.dataSet.EndSample = 140;
    // Statistics are stored with the channels, so they are worked out again for the new markers
    // before the next report.
    window.Calculate();
    const QStringList t = Report(window, 2);
    EXPECT_TRUE(t.contains(marked));
    // Each block's maximum carries the time of its own maximum: the spike at sample 180 lies
    // outside the markers.
    const qsizetype markedAt = t.indexOf(marked);
    // The spike at sample 180 falls 179 minutes after 08:00, at 10:59:00. The block for all
    // samples stands before the marked one, so cutting the list at the marked heading separates
    // their rows.
    EXPECT_EQ(t.mid(0, markedAt).filter(QStringLiteral("10:59:00")).size(), 1);
    EXPECT_EQ(t.mid(markedAt).filter(QStringLiteral("10:59:00")).size(), 0);
}

TEST(ReportStatisticsPage, LoggerHeldStatisticsOnlyForOrvoAndNoticeWithoutSamples)
{
    ReportSettingsScope scope;
    OnlySection(scope.Printing(), false, true, false);
    GlobalSettings().StatisticsDisplay.ShowOrvoLoggerStatistics = true;
    ReportTripWindow window;
    // Generates a fresh report at each call, so the class changes below need no further step to
    // show.
    const auto fromLogger = [&] { return Report(window).filter(QStringLiteral("Statistics from Logger")).size(); };
    EXPECT_EQ(fromLogger(), 2); // temperature and humidity
    window.dataSet.LoggerClass = 1;
    EXPECT_EQ(fromLogger(), 0);
    window.dataSet.LoggerClass = 3;
    EXPECT_EQ(fromLogger(), 0);

    ReportTripWindow kernel(0);
    kernel.dataSet.DataSource = KV6DataSetSource::Kernel;
    const QStringList t = Report(kernel);
    const qsizetype heading = t.indexOf(QStringLiteral("Statistics"));
    // Has to stop the test when the heading is missing: indexOf would give -1, and the comparison
    // after it would then pass wherever the notice stood.
    ASSERT_GE(heading, 0);
    EXPECT_GT(t.indexOf(QStringLiteral("No data loaded")), heading);
}

TEST(ReportStatisticsPage, RateOfCoolingTableInMonospacedColumns)
{
    ReportSettingsScope scope;
    OnlySection(scope.Printing(), false, true, false);
    StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    s.ShowROCStatistics = true;
    s.ShowGeneralStatistics = false;
    s.ROCZonesToShow = 2;
    s.ROCTemperature = {8, 4, 0, 0, 0};
    std::vector<double> cooling;
    // Falls by 0.5 °C a minute. Sample 5 is exactly 8.00 and does not end zone 1; sample 6, at
    // 7.5, is the first below the limit and does. The rate is still taken to the limit itself: (10
    // - 8) / 5 minutes = 0.400, not (10 - 7.5) / 5 = 0.500.
    for (int i = 0; i < 30; ++i)
        cooling.push_back(10 - i * 0.5);
    ReportTripWindow window(30);
    window.displayed = 1;
    window.dataSet.Channel(1).Samples = cooling;
    window.Calculate();
    const QStringList t = Report(window);
    // contains() on a list compares whole texts, so the spaces count too. The date column is 39
    // characters wide, which is why the expected row pads its date to 39 before the numbers
    // follow.
    EXPECT_TRUE(t.contains(QStringLiteral("  Zone   Ends at     ============ Date and Time ============  Ending    Elapsed    Rate")));
    // Zone 1 ends at sample 6 (7.5 °C): 5 samples from the 10 °C maximum, 2 °C in 5 minutes.
    const QString zone1 = QStringLiteral("     1         6     ") + QStringLiteral("Friday, 1 March 2024 08:05:00").leftJustified(39) +
                          QStringLiteral("    8.00    0:05:00    0.400");
    EXPECT_TRUE(t.contains(zone1)) << t.filter(QStringLiteral("     1  ")).join(u'\n').toStdString();
    EXPECT_TRUE(t.filter(QStringLiteral("  Total from maximum temperature (flag 1) to end of zone 2")).size() == 1);

    // One step past both thresholds: zone 2 has no samples and so no rate.
    s.ROCTemperature = {8, 7.5, 0, 0, 0};
    // Sample 4 drops from 10 to 7, below 8 and 7.5 at once, so both zones end there. The list
    // keeps 30 values, the number of samples the window was made with.
    window.dataSet.Channel(1).Samples = {10, 10, 10, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6, -7, -8, -9,
                                         -10, -11, -12, -13, -14, -15, -16, -17, -18, -19};
    window.Calculate();
    const QStringList jump = Report(window);
    // Anchored at the start of the line, so that the row of totals, which also speaks of zone 2,
    // is not taken for the zone's own row.
    const QStringList zone2 = jump.filter(QRegularExpression(QStringLiteral("^     2 ")));
    ASSERT_EQ(zone2.size(), 1) << jump.join(u'\n').toStdString();
    // With no time elapsed there is nothing to divide by, so a dash stands in place of the rate.
    EXPECT_TRUE(zone2[0].endsWith(QStringLiteral("0:00:00        -"))) << zone2[0].toStdString();
}

// The brief TTV form shows the start marker only: its periods run from there.
TEST(ReportStatisticsPage, BriefTTVShowsTheStartMarkerRowOnly)
{
    ReportSettingsScope scope;
    OnlySection(scope.Printing(), false, true, false);
    StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    s.ShowGeneralStatistics = false;
    s.ShowBriefTTVStatistics = true;
    ReportTripWindow window(60);
    window.displayed = 1;
    window.Calculate();
    const QStringList t = Report(window);
    // indexOf with a regular expression has to match the whole text, hence the leading wildcard
    // for whatever stands before the bracket.
    const qsizetype title = t.indexOf(QRegularExpression(QStringLiteral(".*\\(TTV\\) Statistics \\(Summary\\)$")));
    const qsizetype totals = t.indexOf(QStringLiteral("Totals"), title);
    ASSERT_GE(title, 0) << t.join(u'\n').toStdString();
    // Cuts out the form alone, from its title to its totals or to the end of the report if no
    // totals follow, so that marker rows in other blocks are not counted.
    const QStringList form = t.mid(title, totals < 0 ? -1 : totals - title);
    EXPECT_EQ(form.filter(QStringLiteral("Start Marker is at Sample")).size(), 1) << form.join(u'\n').toStdString();
    EXPECT_TRUE(form.filter(QStringLiteral("End Marker is at Sample")).isEmpty()) << form.join(u'\n').toStdString();
}

TEST(ReportValuesPage, LinesWrapMarkAndChangeDay)
{
    ReportSettingsScope scope;
    PrintingSettings& p = scope.Printing();
    OnlySection(p, false, false, true);
    // The last of 3000 samples lies 2999 minutes, or 49 hours 59 minutes, after the first, so the
    // list crosses midnight twice.
    ReportTripWindow window(3000); // past midnight: 08:00 + 3000 minutes
    window.displayed = 1;
    // A marker is a sample and a number: sample 5 carries 3, printed as *3.
    window.dataSet.Markers = {{5, 3}};
    QStringList t = Report(window);
    EXPECT_TRUE(t.contains(QStringLiteral("Values (°C)")));
    EXPECT_TRUE(t.contains(QStringLiteral("*3")));
    EXPECT_TRUE(t.contains(QStringLiteral("Saturday, 2 March 2024")));
    EXPECT_TRUE(t.contains(QStringLiteral("00:00:00  "))); // the new day starts a line

    // More columns than a page has room for. With wrapping off, a line that does not fit is cut
    // and ends in dots instead of going on below.
    p.AutoWrap = false;
    p.ValuesColumns = 99;
    t = Report(window);
    // The time at the start of a line is a text of its own with two trailing spaces, so counting
    // those texts counts the lines. The comparison below leaves room for exactly one line without
    // dots.
    const int lines = static_cast<int>(t.filter(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  $"))).size());
    // Every full line: all but the last of each day.
    EXPECT_EQ(static_cast<int>(t.count(QStringLiteral(" ..."))), lines - 1);
    EXPECT_GT(lines, 20);
}

// Where the ink of each text of a page stands, in millimetres: the font's tight bounds around the
// text, scaled by the report's own measure of its width.
struct TPlacedText
{
    // Trimmed, and used for the failure message; the box is measured from the text with its
    // spaces.
    QString Text;
    QRectF Box;
};

std::vector<TPlacedText> PlacedTexts(const TReportStream& stream, int index)
{
    std::vector<TPlacedText> placed;
    const TReportPageRecord& page = stream.Page(index);
    for (const TReportCommand& c : page.Commands) {
        // Data is an index into the page's texts for text commands, so the shape is checked before
        // it is used that way.
        const QString text = c.Shape == TReportShape::Text ? page.Texts.at(static_cast<std::size_t>(c.Data)) : QString();
        // Blank texts leave no ink, and the box worked out below holds for upright text only.
        if (c.Rotated || text.trimmed().isEmpty())
            continue;
        const TReportFontDef& def = stream.Fonts().at(static_cast<std::size_t>(c.Font));
        // Measured large, so that whole device pixels do not blur the bounds.
        QFont large = MakeReportFont(def);
        // Sixteen times the real size. The factor cancels out again in the scale, which divides by
        // the advance measured in this same font.
        large.setPointSizeF(def.Points * 16);
        const QFontMetricsF device(large);
        const double width = ReportFontMetrics(def).TextWidth(text);
        // Millimetres for each device unit. A text 20 mm wide in the report whose large version
        // advances by 800 units gives 0.025.
        const double scale = width / device.horizontalAdvance(text);
        // X1 is the anchor the alignment refers to. With X1 = 100 and a width of 20, the text
        // starts at 80 when right-aligned, at 90 when centred and at 100 otherwise.
        const double left = c.X1 - (c.Align == TReportTextAlign::Right    ? width
                                    : c.Align == TReportTextAlign::Center ? width / 2
                                                                          : 0);
        // The rectangle is relative to the start of the baseline, so its top is negative for ink
        // above it, and adding it to Y1 takes Y1 as the baseline.
        const QRectF ink = device.tightBoundingRect(text);
        placed.push_back({text.trimmed(), QRectF(left + ink.left() * scale, c.Y1 + ink.top() * scale,
                                                 ink.width() * scale, ink.height() * scale)});
    }
    return placed;
}

// No text of a values page runs into another in any zone, a day's heading above a line that
// starts with a marked sample included.
TEST(ReportValuesPage, NoTextOverprintsAnotherInAnyZone)
{
    constexpr double kTouch = 0.01; // millimetres of ink two neighbours may share
    // Zones with half-hour and quarter-hour offsets put the change of day at other samples: a trip
    // from 08:00 UTC starts at 13:45 in Kathmandu.
    for (const char* zone : {"America/St_Johns", "Asia/Kathmandu", "Europe/Berlin", "Australia/Lord_Howe", "UTC"}) {
        SCOPED_TRACE(zone);
        const test::ScopedTimeZone timeZone(zone);
        ReportSettingsScope scope;
        ProgramFolderOptions().DisplayTimeZoneMode = 0;
        OnlySection(scope.Printing(), false, false, true);
        ReportTripWindow window(3000);
        window.displayed = 1;
        window.dataSet.Markers.clear();
        // Marks samples 1, 8, 15 and so on up to 2997, so that the very first value of the report
        // has a mark beside it.
        for (std::int32_t sample = 1; sample <= 3000; sample += 7)
            window.dataSet.Markers.push_back({sample, 2});
        Report(window);
        const TReportStream& stream = ReportState().Stream;
        for (int page = 0; page < GetReportPageCount(); ++page) {
            const std::vector<TPlacedText> texts = PlacedTexts(stream, page);
            // The inner loop starts behind the outer one, so each pair is compared once and no
            // text with itself.
            for (std::size_t a = 0; a < texts.size(); ++a)
                for (std::size_t b = a + 1; b < texts.size(); ++b) {
                    const QRectF both = texts[a].Box.intersected(texts[b].Box);
                    // Both directions must exceed the tolerance. Neighbours whose edges touch
                    // share a strip that is tall but hardly wide, which is no overprint. The first
                    // clash ends the test, so one bad page does not flood the output.
                    ASSERT_FALSE(both.width() > kTouch && both.height() > kTouch)
                        << "page " << page + 1 << ": \"" << texts[a].Text.toStdString() << "\" and \""
                        << texts[b].Text.toStdString() << "\"";
                }
        }
    }
}

TEST(ReportValuesPage, BetweenMarkersPrintsOnlyTheMarkedSamples)
{
    ReportSettingsScope scope;
    OnlySection(scope.Printing(), false, false, true);
    scope.Printing().ShowDayTransitions = false;
    ReportTripWindow window(100);
    window.displayed = 1;
    window.dataSet.StartSample = 11;
    window.dataSet.EndSample = 20;
    // Counts texts that are nothing but a number with two decimals. Times, headings and marks do
    // not have that form.
    const auto values = [](const QStringList& t) {
        return t.filter(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d\\d$"))).size();
    };
    // Both markers belong to the range: samples 11 to 20 are ten values.
    EXPECT_EQ(values(Report(window, 2)), 10);
    // Range 1 follows the graph window and not the markers. The window shows the whole trip here,
    // so all hundred values are printed.
    EXPECT_EQ(values(Report(window, 1)), 100);
}

TEST(ReportCommentsSection, CommentWithoutTextKeepsItsRows)
{
    ReportSettingsScope scope;
    OnlySection(scope.Printing(), true, false, false);
    ReportTripWindow window;
    window.dataSet.Comments.front().Text.clear();
    const QStringList t = Report(window);
    const qsizetype at = t.indexOf(QStringLiteral("Comments"));
    ASSERT_GE(at, 0);
    // Four texts in a row, so neither an empty line nor a stray text may stand between the title
    // and the details.
    EXPECT_EQ(t.mid(at, 4), (QStringList{QStringLiteral("Comments"), QStringLiteral("1"), QStringLiteral("Door opened"),
                                         QStringLiteral("Date and Time:")}));
    EXPECT_TRUE(t.contains(QStringLiteral("Value:")));
}

// A comment's text fills its column: from the title column's left + 0.2 x W + 4 mm (or further
// right, clear of a wider detail value) to the section's right, several words a line.
TEST(ReportCommentsSection, CommentTextFillsItsColumn)
{
    ReportSettingsScope scope;
    OnlySection(scope.Printing(), true, false, false);
    ReportTripWindow window;
    const QString words = QStringLiteral("The door of the cold room stood open while the pallets were loaded and "
                                         "the temperature rose for a quarter of an hour before it was shut again");
    // A comment's text is stored in comma-text form, so plain words are converted before they are
    // put in.
    window.dataSet.Comments.front().Text = TextToCommaText(words);
    Report(window);
    const TReportStream& stream = ReportState().Stream;
    const double sectionLeft = 20, sectionRight = 210 - 15;
    const double width = sectionRight - sectionLeft;
    // In numbers: the section is 175 mm wide, so the column starts at 20 + 20.125 + 4 + 35 + 4 =
    // 83.125 mm.
    const double textLeft = sectionLeft + 0.115 * width + 4 + 0.2 * width + 4;
    QStringList lines;
    std::vector<double> lefts;
    for (int p = 0; p < stream.PageCount(); ++p) {
        const TReportPageRecord& page = stream.Page(p);
        for (const TReportCommand& c : page.Commands) {
            if (c.Shape != TReportShape::Text || c.X1 < textLeft - 0.01)
                continue;
            const QString& text = page.Texts.at(std::size_t(c.Data));
            // A printed line is recognised as a piece of the sentence, wherever it was broken.
            if (words.contains(text)) {
                lines << text;
                lefts.push_back(c.X1);
            }
        }
    }
    ASSERT_FALSE(lines.isEmpty());
    // The lines are compared with the first one and not with the computed edge, because a wide
    // detail value may push the whole column to the right.
    for (const double left : lefts)
        EXPECT_NEAR(left, lefts.front(), 0.01);
    // Joined by single spaces, the lines must give back the sentence, which shows that no word is
    // lost, repeated or out of order.
    EXPECT_EQ(lines.join(u' '), words);
    // The sentence has 28 words. A column squeezed to a word or two a line would need many more
    // lines than three.
    EXPECT_LE(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_GE(lines.front().split(u' ').size(), 8) << lines.join(u'|').toStdString();
}

// A landscape graph page after portrait pages: each page's header and footer lie on that page.
TEST(ReportPages, HeaderAndFooterFollowEachPagesOwnOrientation)
{
    ReportSettingsScope scope;
    PrintingSettings& p = scope.Printing();
    p.Summary = true;
    p.Statistics = false;
    p.Graph = true;
    p.GraphFullPageLandscape = true;
    p.FooterRight = QStringLiteral("Page %Page%");
    p.HeaderLeft = QStringLiteral("Logger %SN%");
    ReportTripWindow window;
    Report(window);
    const TReportStream& stream = ReportState().Stream;
    ASSERT_GE(stream.PageCount(), 2);
    bool landscapeSeen = false;
    for (int n = 0; n < stream.PageCount(); ++n) {
        SCOPED_TRACE(n);
        const TReportPageRecord& page = stream.Page(n);
        landscapeSeen = landscapeSeen || page.Landscape;
        int footers = 0;
        for (const TReportCommand& c : page.Commands) {
            if (c.Shape != TReportShape::Text)
                continue;
            // A footer placed by the height of a portrait page, 297 mm, would fall off a landscape
            // page 210 mm high, so the limits come from the page's own size.
            EXPECT_LT(c.Y1, page.Size.height()) << page.Texts.at(std::size_t(c.Data)).toStdString();
            EXPECT_LE(c.X1, page.Size.width()) << page.Texts.at(std::size_t(c.Data)).toStdString();
            if (page.Texts.at(std::size_t(c.Data)).startsWith(QStringLiteral("Page ")))
                ++footers;
        }
        EXPECT_EQ(footers, 1);
        // The stream counts pages from 0, the printed numbers from 1.
        EXPECT_TRUE(stream.PageTexts(n).contains(QStringLiteral("Page %1").arg(n + 1)));
    }
    // Without a landscape page in the report, the checks in the loop would pass and say nothing
    // about mixed orientation.
    EXPECT_TRUE(landscapeSeen);
}

TEST(ReportValueRanges, RangeByOptionAndParameter)
{
    ReportSettingsScope scope;
    ReportTripWindow window;
    TKV6LoggerDataSet& d = window.dataSet;
    // Option 1: the window's own view, zoomed into two hours.
    d.GraphLDSDateTimeAtLeft = d.SampleTime(31);
    // 1000 pixels for two hours make 12000 pixels a day. The right edge of the range follows from
    // this scale and the window's width in pixels.
    d.GraphPixelsPerDay = 1000 / (2.0 / 24);
    scope.Printing().SampleRange = 1;
    TReportGraphRange r = GetReportGraphRange(window);
    EXPECT_DOUBLE_EQ(r.Start, d.SampleTime(31));
    EXPECT_NEAR((r.End - r.Start) * 24, 2, 1e-9);
    EXPECT_DOUBLE_EQ(r.Top, 70);
    EXPECT_DOUBLE_EQ(r.Bottom, -10);
    // Option 2 with temperature and humidity: the lowest minimum and highest maximum between the markers.
    d.StartSample = 10;
    d.EndSample = 20;
    window.Calculate();
    // 3 stands for both channels, 2 for the range between the markers. Humidity lies at 45 to 55
    // and temperature at 2 to 12, so the top comes from channel 2 and the bottom from channel 1.
    EXPECT_DOUBLE_EQ(GetGraphTopValueByOption(d, 3, 2), d.Channel(2).Statistics[ChannelStatistics::StartToEnd].Maximum);
    EXPECT_DOUBLE_EQ(GetGraphBottomValueByOption(d, 3, 2), d.Channel(1).Statistics[ChannelStatistics::StartToEnd].Minimum);
    EXPECT_DOUBLE_EQ(GetGraphStartTimeByOption(d, 2), d.SampleTime(10));
    // A logging mode outside 1..5 gives 0 to 0.
    d.LoggingMode = 7;
    EXPECT_DOUBLE_EQ(GetFullGraphTopValue(d), 0);
    EXPECT_DOUBLE_EQ(GetFullGraphBottomValue(d), 0);
}

// A data set no window keeps the size of reports the span its file holds as the visible graph
// window, with the statistics of the samples within it, or the whole trip where it holds none (a
// file saved before spans were kept) or one that shows none of the trip (an edited or damaged file).
TEST(ReportValueRanges, WithoutAWindowTheHeldSpanOrTheWholeTrip)
{
    ReportSettingsScope scope;
    ReportTripWindow window;  // 240 samples a minute apart, values 2..12 and 45..55
    TKV6LoggerDataSet& d = window.dataSet;
    d.GraphWidthPixels = d.GraphHeightPixels = 0;
    d.GraphPixelsPerDay = 1024;  // a scale alone says nothing of the span without a width
    // Taken before the cases change the edges; it is what every rejected span must fall back to.
    const TReportGraphRange whole = GetFullGraphRange(d);
    const TDateTime month = 30;
    struct Case {
        const char* What;
        // The edges as a file would hold them. They are accepted or dropped together: one bad edge
        // gives the whole trip on all four sides, not a mended span.
        TDateTime Left, Right;
        double Top, Bottom;
        bool Held;  // else the whole trip
    };
    // The cases lie on both sides of what is accepted. A month too many before the trip is kept,
    // twenty years after it are not; values from 0 to 1000 are kept, from -5000 to 5000 not. A
    // span of 0.2 to 0.8 of a sample period has sane edges but holds no sample, so it is dropped
    // too.
    const Case cases[] = {
        {"a held span", d.SampleTime(11), d.SampleTime(21), 40, 5, true},
        {"no span", d.SampleTime(11), 0, 40, 0, false},
        {"a right edge not after the left one", d.SampleTime(11), d.SampleTime(11), 40, 5, false},
        {"a value span of no height", d.SampleTime(11), d.SampleTime(21), 40, 40, false},
        {"a month past the trip", d.SampleTime(11) + month, d.SampleTime(21) + month, 40, 5, false},
        {"between two samples", d.SampleTime(11) + 0.2 * d.SamplePeriod, d.SampleTime(11) + 0.8 * d.SamplePeriod, 40, 5,
         false},
        {"values far above the trip", d.SampleTime(11), d.SampleTime(21), 900, 800, false},
        {"a right edge of no sane size", d.SampleTime(11), 1e300, 40, 5, false},
        {"a bottom of no sane size", d.SampleTime(11), d.SampleTime(21), 40, -1e300, false},
        {"twenty years for a four-hour trip", d.SampleTime(11), d.SampleTime(11) + 20 * 365.0, 40, 5, false},
        {"ten thousand units about the trip", d.SampleTime(11), d.SampleTime(21), 5000, -5000, false},
        {"a zoomed-out month reaching into the trip", d.SampleTime(11) - month, d.SampleTime(21), 40, 5, true},
        {"values 0..1000 about the trip", d.SampleTime(11), d.SampleTime(21), 1000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        d.GraphLDSDateTimeAtLeft = c.Left;
        d.GraphLDSDateTimeAtRight = c.Right;
        d.GraphLoggedValueAtTop = c.Top;
        d.GraphLoggedValueAtBottom = c.Bottom;
        const TReportGraphRange expected = c.Held ? TReportGraphRange{c.Left, c.Right, c.Top, c.Bottom} : whole;
        const TReportContent content = ReportContentOf(d, d.LoggingMode, ReportSampleRange::GraphWindow);
        const TReportGraphRange& r = content.Graph;
        EXPECT_DOUBLE_EQ(r.Start, expected.Start);
        EXPECT_DOUBLE_EQ(r.End, expected.End);
        EXPECT_DOUBLE_EQ(r.Top, expected.Top);
        EXPECT_DOUBLE_EQ(r.Bottom, expected.Bottom);
        const std::optional<TStatisticsRecord2>& temperature = content.WindowStatistics[0];
        EXPECT_EQ(temperature.has_value(), c.Held);
        // The EXPECT above does not stop the test, so the value is tested again before it is read.
        if (c.Held && temperature) {
            // Indices count from 0: samples 11 to 21 are 10 to 20, a count of 11. For the span
            // that begins a month early the first index is 0 and the count 21.
            const int first = c.Left < d.SampleTime(1) ? 0 : 10;  // samples 11..21, or from the first
            EXPECT_EQ(temperature->FirstIndex, first);
            EXPECT_EQ(temperature->LastIndex, 20);
            EXPECT_EQ(temperature->Count, 21 - first);
        }
    }
}

} // namespace
} // namespace kvw

namespace kvw {
namespace {

TEST(ReportLocale, GermanReportShowsTheLocalesNumbersAndDates)
{
    ReportSettingsScope scope;
    // Must be in force before the report is generated, since the texts are formatted at that
    // moment.
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    OnlySection(scope.Printing(), false, true, false);
    ReportTripWindow window;
    window.displayed = 1;
    const QStringList t = Report(window);
    // The locale changes numbers and the names of days and months. The labels stay in English.
    EXPECT_EQ(Row(t, QStringLiteral("Mean"), 2), QStringLiteral("Mean|5,029 °C"));
    EXPECT_EQ(Row(t, QStringLiteral("First Sample was at"), 2),
              QStringLiteral("First Sample was at|Freitag, 1. März 2024 08:00:00"));
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/Bericht.pdf");
    // Takes no data set: it writes the pages that Report has just left in the stream.
    ASSERT_TRUE(RenderStreamToPDFFile(file));
    EXPECT_TRUE(test::PdfText(file).contains(QStringLiteral("Upper Limit (7,00 °C)")));
}

} // namespace
} // namespace kvw
