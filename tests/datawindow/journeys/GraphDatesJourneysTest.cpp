// A user opens a trip whose first samples fall shortly before a local midnight: the printed graph
// names every day under its samples, and the graph's cursor read-out shows the first recorded
// sample before the cursor was ever moved.

#include "datawindow/journeys/MainWindowFixture.h"

#include "datawindow/graph/KV6GraphCursorPanel.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ScopedTimeZone.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <set>

namespace kvw {
namespace {

using test::MainWindowJourney;

constexpr double kGraphDatesPeriod = 1.0 / 144;

QString GraphDatesTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TDateTime GraphDatesDays(const QDateTime& t) { return t.toMSecsSinceEpoch() / 86400000.0 + 25569.0; }

class GraphDates : public MainWindowJourney {
protected:
    GraphDates() : folders_(ProgramFolderOptions()) { ProgramFolderOptions().DisplayTimeZoneMode = 0; }
    ~GraphDates() override { ProgramFolderOptions() = folders_; }

    // A day and a quarter of ten-minute samples from `first` (UTC days), saved and opened; the
    // cursor was never placed.
    TKV6MDIChildDataForm& OpenTripFrom(TDateTime first, const QString& name)
    {
        std::vector<double> samples;
        for (int i = 0; i < 180; ++i)
            samples.push_back(5.25 + 1.5 * std::sin(i / 12.0));
        TKV6LoggerDataSet d = test::TemperatureTrip(first, kGraphDatesPeriod, std::move(samples));
        d.LoggerDescription = QStringLiteral("Orvo T");
        d.FormattedSerialNumber = QStringLiteral("OV-000064");
        test::SetLimits(d, 1, 2.0, 8.0);
        return OpenTrip(test::SaveTrip(d, Home.filePath(name + QStringLiteral(".kvx"))));
    }

private:
    TProgramFolderOptions folders_;
};

// The printed graph of a trip that starts 40 minutes before midnight, as the pages read it (at the
// zone's offset now), names each day its samples fall on, in the date row under the time labels.
TEST_F(GraphDates, ThePrintedGraphNamesEveryDayOfItsSamples)
{
    GlobalSettings().Printing.Summary = false;
    GlobalSettings().Printing.Statistics = false;
    GlobalSettings().Printing.Comments = false;
    const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
    for (const char* name : {"Europe/Berlin", "UTC", "Asia/Kathmandu", "Asia/Kolkata"}) {
        SCOPED_TRACE(name);
        const test::ScopedTimeZone scoped(name);
        const QTimeZone zone(name);
        const int offset = zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
        // 23:20 on 14 December 2026 at that offset.
        const QDateTime first = QDateTime(QDate(2026, 12, 14), QTime(23, 20), QTimeZone::utc()).addSecs(-offset);
        TKV6MDIChildDataForm& window = OpenTripFrom(GraphDatesDays(first), QStringLiteral("midnight"));
        std::set<QString> expected;
        for (int i = 0; i < window.DataSet().SamplesLogged; ++i)
            expected.insert(first.addSecs(600 * i).toOffsetFromUtc(offset).date().toString(QStringLiteral("dd/MM/yyyy")));
        ASSERT_EQ(expected.size(), 3U);

        const QString pdf = Home.filePath(QStringLiteral("graph-%1.pdf").arg(QString::fromLatin1(name).replace('/', '-')));
        ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
        // The date row is the text below the plot: its words are the last dates on the graph page.
        const QString text = GraphDatesTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        std::set<QString> printed;
        QStringList rows = text.split(u'\n');
        for (const QString& row : rows) {
            const QStringList words = row.simplified().split(u' ');
            if (!words.isEmpty() && std::all_of(words.begin(), words.end(), [&](const QString& w) { return date.match(w).hasMatch(); }))
                printed.insert(words.begin(), words.end());
        }
        EXPECT_EQ(printed, expected) << text.toStdString();
        GraphDatesTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                          QStringLiteral("-singlefile"), pdf,
                                          test::ArtefactPath(QStringLiteral("reports/graph-dates-%1")
                                                                 .arg(QString::fromLatin1(name).replace('/', '-')))});
        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Before the cursor is moved the read-out above the graph shows the first sample: its time and
// its reading, not a reading one period before the trip.
TEST_F(GraphDates, TheCursorReadOutShowsOnlyRecordedSamples)
{
    const test::ScopedTimeZone utc("UTC");
    const QDateTime first(QDate(2026, 12, 14), QTime(23, 20), QTimeZone::utc());
    // The trip opens on the Summary or on the Graph, and the graph is looked at afterwards.
    for (const int tab : {ChildTab::Summary, ChildTab::Graph}) {
        SCOPED_TRACE(tab);
        GlobalSettings().View.ViewHowAfterRead = tab;
        TKV6MDIChildDataForm& window = OpenTripFrom(GraphDatesDays(first), QStringLiteral("cursor"));
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("SelectGraphView")));
        QCoreApplication::processEvents();
        SaveGrab("graph-cursor-read-out");
        const TGraphCursorPanelTexts& texts = window.Graph().CursorPanel().Texts();
        EXPECT_TRUE(texts.DateTime.contains(QStringLiteral("23:20:00"))) << texts.DateTime.toStdString();
        EXPECT_EQ(texts.First.trimmed(), QStringLiteral("5.25 °C"));
        EXPECT_TRUE(texts.Hint.contains(QStringLiteral("Current sample number:  1"))) << texts.Hint.toStdString();
        // The Left key at the first sample stays on it.
        window.Graph().GraphKeyDown(Qt::Key_Left, {});
        EXPECT_EQ(window.DataSet().CursorSample, 1);
        EXPECT_TRUE(texts.DateTime.contains(QStringLiteral("23:20:00"))) << texts.DateTime.toStdString();
        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace kvw
