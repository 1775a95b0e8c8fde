// A user in Berlin opens a trip read there in winter from an Orvo whose start zone was never
// written. The pages say in which zone its times stand, and that the zone it was recorded in is
// unknown but where it was read; a recalibration date in July shows at summer time;
// the text export names the zone of its Started line and of its sample times; the PDF tells the same.

#include "datawindow/journeys/MainWindowFixture.h"

#include "datawindow/graph/GraphGeometry.h"
#include "datawindow/graph/GraphPainters.h"
#include "datawindow/graph/KV6GraphImage.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/DateTimeValue.h"
#include "foundation/ScopedTimeZone.h"
#include "foundation/TimezoneUtilities.h"
#include "shell/KVWMainStatusBar.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>

namespace kvw {
namespace {

class ZoneLabels : public test::LocalTimeJourney {};

// Ten minutes of a temperature trip read in Berlin, the first sample at 11:59 CET on the day
// before summer time begins; the calibration expires at 14:21 CEST on 2 July 2027.
QString SaveBerlinTrip(const QString& fileName)
{
    TKV6LoggerDataSet d = test::TemperatureTrip(EncodeDateTime(2026, 3, 28, 10, 59, 0, 0), 1.0 / 1440,
                                                std::vector<double>(10, 4.5));
    d.LoggerDescription = QStringLiteral("Orvo T");
    d.FormattedSerialNumber = QStringLiteral("OV-000042");
    d.LoggerClass = 4;
    d.TimeZoneOffsetSamplesRead = 1.0 / 24;
    d.TimeZoneNameSamplesRead = QStringLiteral("W. Europe Standard Time");
    d.RecalExpiryStatus = 6;  // within its period
    d.DisplayedRecalExpiryUTCDate = EncodeDateTime(2027, 7, 2, 12, 21, 0, 0);
    test::SetLimits(d, 1, 3.0, 5.0);
    return test::SaveTrip(d, fileName);
}

TEST_F(ZoneLabels, PagesExportAndReportSayWhichOffsetAndZoneTheirTimesAreIn)
{
    const test::ScopedTimeZone zone("Europe/Berlin");
    // Trip times stand at the offset in force at them, which the labels name: winter time, the day
    // before summer time begins, whatever the season now.
    const QString tripZone = QStringLiteral("CET +0100");
    const QString description = QStringLiteral("local time (%1)").arg(tripZone);

    TKV6MDIChildDataForm& window = OpenTrip(SaveBerlinTrip(Home.filePath(QStringLiteral("berlin.kvx"))));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewSummary")));
    SaveGrab("zone-labels-summary");
    const QString summary = test::PaintPage(*window.SummaryPage(), {1000, 1400}).Strings().join(u'|');
    EXPECT_TRUE(summary.contains(QStringLiteral("Dates and times are shown in ") + description)) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Recorded in timezone:|Unknown - read in W. Europe Standard Time (+0100)")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Started in timezone:|Unknown|"))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("probably"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("2 July 2027 14:21 CEST"))) << summary.toStdString();
    for (const char* other : {"WEST", "WEDT", "WET "})
        EXPECT_FALSE(summary.contains(QString::fromLatin1(other))) << other;

    ExportOptionsSettings& options = GlobalSettings().ExportOptions;
    options.ExportSummary = true;
    options.QuotedText = false;
    options.DateFormat = 3;  // the time of each line's first sample
    const QString exportFile = Home.filePath(QStringLiteral("berlin.prn"));
    AnswerFileDialog({exportFile});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("Export")));
    const QStringList lines = QString::fromUtf8(test::ReadFileBytes(exportFile)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.filter(QStringLiteral("Started")).value(0).simplified(), QStringLiteral("Started : 11:59:00 28/03/2026"));
    EXPECT_EQ(lines.filter(QStringLiteral("Start/Stop in")).value(0).simplified(),
              QStringLiteral("Start/Stop in : ") + description);
    EXPECT_EQ(lines.filter(QStringLiteral("Sample times in")).value(0).simplified(), QStringLiteral("Sample times in : UTC"));
    EXPECT_EQ(lines.filter(QStringLiteral("Recorded in")).value(0).simplified(),
              QStringLiteral("Recorded in : Unknown - read in W. Europe Standard Time (+0100)"));
    // The first sample line's time stamp is the stored UTC time the header names.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^10:59:00\\s+4\\.50"))).size(), 1)
        << lines.join(u'\n').toStdString();

    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Summary = true;
    printing.Statistics = printing.Graph = printing.Values = printing.Comments = false;
    const QString pdf = Home.filePath(QStringLiteral("berlin.pdf"));
    ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    EXPECT_TRUE(printed.contains(QStringLiteral("Unknown - read in W. Europe Standard Time (+0100)"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("probably"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(tripZone)) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("WEST"))) << printed.toStdString();
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
}

// The words of a PDF with their boxes, as poppler's own reader places them.
struct TZoneWordBox {
    QString Text;
    QRectF Box;
};

std::vector<TZoneWordBox> PdfWordBoxes(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(60000));
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>|<page "));
    std::vector<TZoneWordBox> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(5).isEmpty() && m.captured(1).isEmpty()) {
            words.push_back({QStringLiteral("<page>"), {}});
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

// In St. John's (-03:30) a day's heading on the printed values stands clear of the marked values
// under it.
TEST_F(ZoneLabels, PrintedValuesKeepEveryTextApartInAHalfHourZone)
{
    const test::ScopedTimeZone zone("America/St_Johns");
    TKV6LoggerDataSet d = test::TemperatureTrip(EncodeDateTime(2024, 12, 30, 8, 0, 0, 0), 10.0 / 1440,
                                                std::vector<double>(600, 4.5));
    d.LoggerClass = 4;
    d.TimeZoneOffsetSamplesRead = -3.5 / 24;
    for (std::int32_t sample = 1; sample <= 600; sample += 5)
        d.Markers.push_back({sample, 2});
    TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(QStringLiteral("stjohns.kvx"))));

    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Values = true;
    printing.Summary = printing.Statistics = printing.Graph = printing.Comments = false;
    printing.ShowDateTime = printing.ShowDayTransitions = true;
    const QString pdf = Home.filePath(QStringLiteral("stjohns.pdf"));
    ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
    const std::vector<TZoneWordBox> words = PdfWordBoxes(pdf);
    int headings = 0;
    for (std::size_t a = 0; a < words.size(); ++a) {
        headings += words[a].Text == QStringLiteral("2025") ? 1 : 0;
        for (std::size_t b = a + 1; b < words.size() && words[b].Text != QStringLiteral("<page>"); ++b) {
            const QRectF both = words[a].Box.intersected(words[b].Box);
            ASSERT_FALSE(both.width() > 0.1 && both.height() > 0.1)
                << words[a].Text.toStdString() << " and " << words[b].Text.toStdString();
        }
    }
    EXPECT_GE(headings, 2);  // the new year's days have their headings
}

// The name a zone gives an instant, as the labels write it: the zone database's abbreviation
// where it has letters, else the offset as +hhmm.
QString ZoneNameAt(const QTimeZone& zone, const QDateTime& at)
{
    const QString abbreviation = zone.abbreviation(at);
    if (!abbreviation.isEmpty() && abbreviation.front().isLetter())
        return abbreviation;
    const int minutes = zone.offsetFromUtc(at) / 60;
    return QStringLiteral("%1%2%3")
        .arg(QChar(minutes < 0 ? u'-' : u'+'))
        .arg(std::abs(minutes) / 60, 2, 10, QLatin1Char('0'))
        .arg(std::abs(minutes) % 60, 2, 10, QLatin1Char('0'));
}

QDateTime UtcOf(TDateTime t) { return DateTimeToQDateTime(t, Qt::UTC); }

// Twelve hours of a trip read today across a change to or from daylight saving time, in four zones
// (two of them a half and a three-quarter hour off the hour): the graph's time labels and the
// printed graph's read each time at the offset in force at that instant and name that instant's
// zone, on both sides of the change, whatever the season the trip is viewed in.
TEST_F(ZoneLabels, GraphTimesNameTheZoneInForceAtEachInstantLabelled)
{
    struct Case {
        const char* Zone;
        QDateTime Change;  // UTC
    };
    const Case cases[] = {
        {"Europe/Berlin", QDateTime(QDate(2027, 3, 28), QTime(1, 0), Qt::UTC)},
        {"America/New_York", QDateTime(QDate(2026, 11, 1), QTime(6, 0), Qt::UTC)},
        {"Australia/Lord_Howe", QDateTime(QDate(2026, 10, 3), QTime(15, 30), Qt::UTC)},
        {"Pacific/Chatham", QDateTime(QDate(2026, 9, 26), QTime(14, 0), Qt::UTC)},
    };
    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Graph = true;
    printing.Summary = printing.Statistics = printing.Values = printing.Comments = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Zone);
        const test::ScopedTimeZone scoped(c.Zone);
        const QTimeZone zone(c.Zone);
        const QString before = ZoneNameAt(zone, c.Change.addSecs(-60));
        const QString after = ZoneNameAt(zone, c.Change);
        ASSERT_NE(before, after);
        const TDateTime first = QDateTimeToDateTime(c.Change.addSecs(-6 * 3600));
        TKV6LoggerDataSet d = test::TemperatureTrip(first, 10.0 / 1440, std::vector<double>(73, 4.5));
        d.TimeZoneOffsetSamplesRead = zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 86400.0;
        const QString name = QString::fromLatin1(c.Zone).replace(u'/', u'-');
        TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(name + QStringLiteral(".kvx"))));
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("SelectGraphView")));
        QCoreApplication::processEvents();
        SaveGrab(("zone-labels-graph-" + name.toStdString()).c_str());

        // The window's labels, each at a grid time of its own.
        const TKV6LoggerDataSet& shown = window.DataSet();
        const TGraphSettings settings = CurrentGraphSettings();
        const TGraphPaintContext context{shown, GraphViewOf(shown), window.GetChildDisplayedParameter(), settings,
                                         window.Graph().Grid()};
        const TGraphGrid& grid = window.Graph().Grid();
        ASSERT_GT(grid.TimeStep, 0);
        QStringList zonesNamed;
        int labelled = 0;
        for (const TGraphTimeLabel& label : GraphTimeLabels(context)) {
            if (label.Time.isEmpty())
                continue;
            const auto k = std::lround((context.View.TimeAtX(label.X) - grid.TimeFirst) / grid.TimeStep);
            const QDateTime at = UtcOf(grid.TimeFirst + k * grid.TimeStep).toTimeZone(zone);
            ASSERT_EQ(context.View.XAtTime(grid.TimeFirst + k * grid.TimeStep), label.X);
            const QString clock = at.time().toString(QStringLiteral("hh:mm"));
            EXPECT_TRUE(label.Time == clock || label.Time == clock + u' ' + ZoneNameAt(zone, at))
                << label.Time.toStdString() << " at " << at.toString(Qt::ISODate).toStdString();
            if (label.Time != clock)
                zonesNamed << label.Time.mid(clock.size() + 1);
            ++labelled;
        }
        EXPECT_GE(labelled, 4);
        EXPECT_TRUE(zonesNamed.contains(before) && zonesNamed.contains(after)) << zonesNamed.join(u',').toStdString();

        // The printed graph: every time that names a zone is a time of the trip's span in that zone.
        const QString pdf = Home.filePath(name + QStringLiteral(".pdf"));
        ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(60000));
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        static const QRegularExpression zoned(QStringLiteral("\\b(\\d\\d:\\d\\d) ([A-Z]{3,5}|[+-]\\d{4})\\b"));
        QStringList printedZones;
        for (auto it = zoned.globalMatch(printed); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            bool found = false;
            for (QDateTime u = UtcOf(first).addSecs(-3 * 3600); u <= UtcOf(first).addSecs(15 * 3600) && !found;
                 u = u.addSecs(60))
                found = u.toTimeZone(zone).time().toString(QStringLiteral("hh:mm")) == m.captured(1) &&
                        ZoneNameAt(zone, u) == m.captured(2);
            EXPECT_TRUE(found) << m.captured(0).toStdString();
            printedZones << m.captured(2);
        }
        EXPECT_TRUE(printedZones.contains(before) && printedZones.contains(after)) << printed.toStdString();
        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The times one surface shows of a trip, in the order it shows them ("dd/MM/yyyy HH:mm:ss").
QStringList DateTimesIn(const QString& text)
{
    static const QRegularExpression dateTime(QStringLiteral("(\\d\\d/\\d\\d/\\d{4})\\W+(\\d\\d:\\d\\d:\\d\\d)"));
    QStringList found;
    for (auto it = dateTime.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found << m.captured(1) + u' ' + m.captured(2);
    }
    return found;
}

QString PdfText(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(60000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Six hours of a trip read today, a sample every half hour, in the other season than today's and
// across a change to or from daylight saving time, in three zones (one a half hour off the hour,
// whose change is half an hour): the Values page, the Summary's first and last sample, the hover
// texts, the graph's axis, the printed values and the text export all show each time at the offset
// in force at it, as the zone database gives it, and their labels name the zones they stand in.
TEST_F(ZoneLabels, EverySurfaceShowsATripsTimesAtTheOffsetInForceAtEach)
{
    constexpr int kSamples = 13;
    constexpr int kCursorTimePanel = 1;  // the status bar's panel of the time under the pointer
    GlobalSettings().ValuesDisplay.ShowDateTime = true;
    GlobalSettings().ValuesDisplay.ShowDayTransitions = false;
    GlobalSettings().ValuesDisplay.AutoWrapColumns = false;
    GlobalSettings().ValuesDisplay.Columns = 1;
    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Values = printing.ShowDateTime = true;
    printing.Summary = printing.Statistics = printing.Graph = printing.Comments = false;
    printing.AutoWrap = false;
    printing.ValuesColumns = 1;
    ExportOptionsSettings& exporting = GlobalSettings().ExportOptions;
    exporting.ExportSummary = true;
    exporting.QuotedText = false;
    for (const char* id : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe"}) {
        const test::ScopedTimeZone scoped(id);
        const QTimeZone zone(id);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QDateTime otherSeason(QDate(2027, 1, 20), QTime(7, 0), Qt::UTC);
        if (zone.offsetFromUtc(otherSeason) == zone.offsetFromUtc(now))
            otherSeason = otherSeason.addMonths(6);
        const QDateTime change = zone.nextTransition(QDateTime(QDate(2027, 6, 1), QTime(0, 0), Qt::UTC)).atUtc;
        for (const QDateTime& first : {otherSeason, change.addSecs(-3 * 3600)}) {
            SCOPED_TRACE(std::string(id) + " from " + first.toString(Qt::ISODate).toStdString());
            QStringList expected, zones, labelZones;
            for (int i = 0; i < kSamples; ++i) {
                const QDateTime at = first.addSecs(i * 1800);
                expected << at.toTimeZone(zone).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
                zones << ZoneNameAt(zone, at);
                const QString label = zones.back() + u' ' + SignedHHMMText(zone.offsetFromUtc(at) / 60);
                const QString named = zones.back().front().isLetter() ? label : zones.back();
                if (!labelZones.contains(named))
                    labelZones << named;
            }
            // A trip across a change names each time's zone on the pages that print or export it.
            const auto zoneIfCrossing = [&](int sample) {
                return labelZones.size() > 1 ? u' ' + zones[sample] : QString();
            };
            const QString description = labelZones.size() == 1
                                            ? QStringLiteral("local time (%1)").arg(labelZones.front())
                                            : QStringLiteral("local time, each at the offset in force then (%1)")
                                                  .arg(labelZones.join(QStringLiteral(", ")));
            TKV6LoggerDataSet d = test::TemperatureTrip(QDateTimeToDateTime(first), 1.0 / 48,
                                                        std::vector<double>(kSamples, 4.5));
            d.LDSDateStarted = d.LDSDateTimeSamplesRead = d.LDSDateOfFirstSample;
            d.TimeZoneOffsetSamplesRead = zone.offsetFromUtc(now) / 86400.0;
            const QString file = Home.filePath(QStringLiteral("trip.kvx"));
            QFile::remove(file);
            TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, file));
            const TKV6LoggerDataSet& shown = window.DataSet();

            const QString values = test::PaintPage(*window.ValuesPage()).Strings().join(u'|');
            EXPECT_EQ(DateTimesIn(values), expected) << values.toStdString();
            EXPECT_TRUE(values.contains(QStringLiteral("Dates and times are shown in ") + description)) << values.toStdString();

            const QString summary = test::PaintPage(*window.SummaryPage(), {1000, 1400}).Strings().join(u'|');
            for (const auto& [label, sample] : {std::pair{"First sample:|", 0}, std::pair{"Last sample:|", kSamples - 1}}) {
                const QDateTime local = first.addSecs(sample * 1800).toTimeZone(zone);
                EXPECT_TRUE(summary.contains(QString::fromLatin1(label)) &&
                            summary.section(QString::fromLatin1(label), 1).section(u'|', 0, 0).endsWith(
                                local.toString(QStringLiteral("d MMMM yyyy HH:mm:ss")) +
                                zoneIfCrossing(sample)))
                    << label << summary.toStdString();
            }
            EXPECT_TRUE(summary.contains(QStringLiteral("Dates and times are shown in ") + description)) << summary.toStdString();

            // The pointer on a sample either side of the trip's middle (of the change, where it crosses one).
            ASSERT_TRUE(Actions().Trigger(QStringLiteral("SelectGraphView")));
            QCoreApplication::processEvents();
            QWidget& image = window.Graph().GraphImage();
            const TGraphView view = GraphViewOf(shown);
            for (const int sample : {kSamples / 2 - 1, kSamples / 2}) {
                const QPoint at(view.XAtTime(shown.SampleTime(sample + 1)), view.YAtValue(4.5));
                QMouseEvent move(QEvent::MouseMove, at, image.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&image, &move);
                ASSERT_EQ(window.Graph().GraphPointerSample(), sample + 1);
                const QString time = expected[sample].mid(11) + u' ' + zones[sample];
                EXPECT_TRUE(window.Graph().GraphHint().contains(time)) << window.Graph().GraphHint().toStdString();
                const QString panel = Form().StatusPanels().PanelText(kCursorTimePanel);
                EXPECT_TRUE(panel.endsWith(time)) << panel.toStdString() << " for " << time.toStdString();
            }

            // Each axis label at a sample's time reads as that sample does, and names its zone
            // where it names one.
            const TGraphPaintContext context{shown, view, window.GetChildDisplayedParameter(), CurrentGraphSettings(),
                                             window.Graph().Grid()};
            int agreeing = 0;
            for (const TGraphTimeLabel& label : GraphTimeLabels(context)) {
                const double k = (context.View.TimeAtX(label.X) - shown.SampleTime(1)) * 48;
                const auto sample = static_cast<int>(std::lround(k));
                if (label.Time.isEmpty() || std::abs(k - sample) > 0.05 || sample < 0 || sample >= kSamples)
                    continue;
                const QString clock = expected[sample].mid(11, 5);
                EXPECT_TRUE(label.Time == clock || label.Time == clock + u' ' + zones[sample]) << label.Time.toStdString();
                ++agreeing;
            }
            EXPECT_GE(agreeing, 2);

            const QString pdf = Home.filePath(QStringLiteral("trip.pdf"));
            printing.ShowDayTransitions = false;
            ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
            const QString printed = PdfText(pdf);
            EXPECT_EQ(DateTimesIn(printed), expected) << printed.toStdString();
            EXPECT_TRUE(printed.simplified().contains(QStringLiteral("Dates and times are shown in ") + description))
                << printed.toStdString();
            // With a heading for each day the rows print the time alone.
            printing.ShowDayTransitions = true;
            ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
            static const QRegularExpression rowTime(QStringLiteral("^\\s*(\\d\\d:\\d\\d:\\d\\d)\\s"));
            QStringList rowTimes, expectedTimes;
            for (const QString& line : PdfText(pdf).split(u'\n'))
                if (const QRegularExpressionMatch m = rowTime.match(line); m.hasMatch())
                    rowTimes << m.captured(1);
            for (const QString& dateTime : expected)
                expectedTimes << dateTime.mid(11);
            EXPECT_EQ(rowTimes, expectedTimes);

            const QString exportFile = Home.filePath(QStringLiteral("trip.prn"));
            QFile::remove(exportFile);
            AnswerFileDialog({exportFile});
            ASSERT_TRUE(Actions().Trigger(QStringLiteral("Export")));
            const QStringList lines = QString::fromUtf8(test::ReadFileBytes(exportFile)).split(QStringLiteral("\r\n"));
            const auto timeThenDate = [&](int sample) {
                return expected[sample].mid(11) + zoneIfCrossing(sample) + u' ' + expected[sample].left(10);
            };
            EXPECT_EQ(lines.filter(QStringLiteral("Started")).value(0).simplified(),
                      QStringLiteral("Started : ") + timeThenDate(0));
            EXPECT_EQ(lines.filter(QStringLiteral("Stopped")).value(0).simplified(),
                      QStringLiteral("Stopped : ") + timeThenDate(kSamples - 1));
            EXPECT_EQ(lines.filter(QStringLiteral("Start/Stop in")).value(0).simplified(),
                      QStringLiteral("Start/Stop in : ") + description);
            EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
            window.DiscardChild();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// An Orvo started where the zone table has no row (Lord Howe, Chatham) kept only its offset and the
// row "Unknown": the Summary and the report name the zone the trip was read in where that zone
// kept the same offset at the trip's start, and otherwise give the offset alone, never "Unknown"
// as if it were the zone's name.
TEST_F(ZoneLabels, AnOrvoStartedWhereTheTableHasNoRowNamesTheZoneWhereItCanBeKnown)
{
    struct Case {
        const char* Started;  // the zone of the trip's start
        const char* Read;     // the zone of the computer that read it
        QDateTime Start;      // UTC
        bool Named;
    };
    const Case cases[] = {
        {"Australia/Lord_Howe", "Australia/Lord_Howe", QDateTime(QDate(2026, 12, 14), QTime(14, 49), Qt::UTC), true},
        {"Pacific/Chatham", "Pacific/Chatham", QDateTime(QDate(2026, 7, 14), QTime(13, 4), Qt::UTC), true},
        {"Pacific/Chatham", "Europe/Berlin", QDateTime(QDate(2026, 12, 14), QTime(13, 4), Qt::UTC), false},
    };
    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Summary = true;
    printing.Statistics = printing.Graph = printing.Values = printing.Comments = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Started) + " read in " + c.Read);
        const test::ScopedTimeZone scoped(c.Read);
        const QTimeZone started(c.Started), read(c.Read);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        TKV6LoggerDataSet d = test::TemperatureTrip(QDateTimeToDateTime(c.Start), 10.0 / 1440,
                                                    std::vector<double>(30, 4.5));
        d.LoggerClass = 4;
        d.LDSDateOfInitialSample = d.LDSDateStarted = d.LDSDateOfFirstSample;
        d.TimeZoneIDStarted = 0;
        d.TimeZoneOffsetStarted = started.offsetFromUtc(c.Start) / 86400.0;
        d.TimeZoneOffsetSamplesRead = read.offsetFromUtc(now) / 86400.0;
        QString readName = QString::fromLatin1(QTimeZone::ianaIdToWindowsId(c.Read));
        if (read.isDaylightTime(now))
            readName.replace(QStringLiteral("Standard"), QStringLiteral("Daylight"));
        d.TimeZoneNameSamplesRead = readName;
        const QString file = Home.filePath(QStringLiteral("orvo.kvx"));
        QFile::remove(file);
        TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, file));

        const int minutes = started.offsetFromUtc(c.Start) / 60;
        const QString offset = QStringLiteral("+%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
        QString zoneName = QString::fromLatin1(QTimeZone::ianaIdToWindowsId(c.Started));
        if (started.isDaylightTime(c.Start))
            zoneName.replace(QStringLiteral("Standard"), QStringLiteral("Daylight"));
        const QString expected = c.Named ? offset + QStringLiteral(" (probably ") + zoneName + u')' : offset;
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewSummary")));
        const QString summary = test::PaintPage(*window.SummaryPage(), {1000, 1400}).Strings().join(u'|');
        EXPECT_TRUE(summary.contains(QStringLiteral("Started in timezone:|") + expected + u'|')) << summary.toStdString();
        EXPECT_FALSE(summary.contains(QStringLiteral("Unknown)"))) << summary.toStdString();

        const QString pdf = Home.filePath(QStringLiteral("orvo.pdf"));
        ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(60000));
        QStringList lines;
        for (const QString& line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\n'))
            lines << line.simplified();
        EXPECT_EQ(lines.filter(QStringLiteral("In timezone")).value(0), QStringLiteral("In timezone ") + expected)
            << lines.join(u'|').toStdString();
        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace kvw
