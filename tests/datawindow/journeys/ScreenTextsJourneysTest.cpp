// A user looks at a trip's graph and Values page: each date of the graph's time axis stands where
// it cannot be read as another line's, and a German Values page keeps its pairs apart from its
// decimal commas.

#include "datawindow/journeys/MainWindowFixture.h"

#include "datawindow/graph/GraphGeometry.h"
#include "datawindow/graph/GraphLayers.h"
#include "datawindow/graph/KV6GraphImage.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/DateTimeValue.h"
#include "foundation/ScopedTimeZone.h"
#include "support/QStringPrinter.h"
#include "support/ScopedLocale.h"

#include <QTimeZone>

#include <optional>

namespace kvw {
namespace {

TDateTime ScreenDays(const QDateTime& t) { return t.toMSecsSinceEpoch() / 86400000.0 + 25569.0; }

// A run of inked columns in a band of rows: one text as the eye groups it.
struct TInkRun {
    int Left = 0;
    int Right = 0;
    bool Covers(int x) const { return Left <= x && x <= Right; }
    bool Meets(const TInkRun& other) const { return Left <= other.Right && other.Left <= Right; }
};

// The bands of inked rows from the top, and the texts of a band: runs of inked columns no more than
// `space` apart (the blank inside "00:00 CET").
std::vector<std::pair<int, int>> InkBands(const TGraphLayer& layer, const QSize& size)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < size.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < size.width() && !ink; ++x)
            ink = qAlpha(layer.PixelAt(x, y)) > 0;
        if (!ink)
            continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.push_back({y, y});
    }
    return bands;
}

std::vector<TInkRun> InkRuns(const TGraphLayer& layer, int width, std::pair<int, int> band, int space)
{
    std::vector<TInkRun> runs;
    for (int x = 0; x < width; ++x) {
        bool ink = false;
        for (int y = band.first; y <= band.second && !ink; ++y)
            ink = qAlpha(layer.PixelAt(x, y)) > 0;
        if (!ink)
            continue;
        if (!runs.empty() && x - runs.back().Right <= space + 1)
            runs.back().Right = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

class ScreenTextsJourney : public test::LocalTimeJourney {};

// A Berlin trip whose first sample is 23:59:28 on 14 December: the line at the next midnight is
// named by its own date right over it, and the day of the first half minute is named only where
// its date stands clear of that line's texts. Times are QTimeZone's, at the offset in force then.
TEST_F(ScreenTextsJourney, EachGraphDateStandsOverItsOwnLine)
{
    const test::ScopedTimeZone zone("Europe/Berlin");
    const int offset = QTimeZone("Europe/Berlin").offsetFromUtc(QDateTime(QDate(2026, 12, 14), QTime(23, 0), Qt::UTC));
    const QTimeZone shown(offset);
    const QDateTime first(QDate(2026, 12, 14), QTime(23, 59, 28), shown);
    const QDateTime midnight(QDate(2026, 12, 15), QTime(0, 0), shown);
    struct TCase {
        const char* Name;
        int Samples;
        double Period;  // days
    };
    const TCase cases[] = {{"six-minutes", 13, 30.0 / 86400}, {"half-hour", 61, 30.0 / 86400},
                           {"two-hours", 25, 300.0 / 86400}, {"two-days", 97, 1800.0 / 86400}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TKV6LoggerDataSet d = test::TemperatureTrip(ScreenDays(first), c.Period, std::vector<double>(std::size_t(c.Samples), 4.5));
        d.LoggerClass = 4;
        d.TimeZoneOffsetSamplesRead = offset / 86400.0;
        const QString name = QString::fromLatin1(c.Name);
        TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(name + QStringLiteral(".kvx"))));
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("SelectGraphView")));
        QCoreApplication::processEvents();
        window.Graph().GraphImage().grab().save(test::ArtefactPath(QStringLiteral("graph-dates-%1.png").arg(name)));

        const TGraphView view = GraphViewOf(window.DataSet());
        const TGraphLayer& labels = window.Graph().GraphImage().Layers().Fixed(GraphLayer::TimeLabels);
        const std::vector<std::pair<int, int>> bands = InkBands(labels, {view.Width, view.Height});
        ASSERT_GE(bands.size(), 2U);
        const std::vector<TInkRun> dates = InkRuns(labels, view.Width, bands[bands.size() - 2], 4);
        const std::vector<TInkRun> times = InkRuns(labels, view.Width, bands.back(), 4);
        ASSERT_FALSE(times.empty());
        const int midnightX = view.XAtTime(ScreenDays(midnight));

        // The midnight line is labelled here, and a date stands over it.
        const bool labelled = std::any_of(times.begin(), times.end(), [&](const TInkRun& t) { return t.Covers(midnightX); });
        if (labelled) {
            EXPECT_TRUE(std::any_of(dates.begin(), dates.end(), [&](const TInkRun& r) { return r.Covers(midnightX); }));
        }
        for (const TInkRun& date : dates) {
            std::vector<TInkRun> below;
            std::copy_if(times.begin(), times.end(), std::back_inserter(below), [&](const TInkRun& t) { return date.Meets(t); });
            if (below.empty()) {
                // Over no line's label: only the day the view starts in, left of every label.
                EXPECT_LT(date.Right, times.front().Left) << date.Left << ".." << date.Right;
                continue;
            }
            // Over one line's label, and over that line itself.
            ASSERT_EQ(below.size(), 1U) << date.Left << ".." << date.Right;
            EXPECT_TRUE(date.Covers((below[0].Left + below[0].Right) / 2))
                << date.Left << ".." << date.Right << " over " << below[0].Left << ".." << below[0].Right;
        }
        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// In German the decimal mark is the comma: the Values page's pairs of temperature and humidity are
// parted by a semicolon, so that "4,50; 65,00" reads as two values.
TEST_F(ScreenTextsJourney, GermanValuePairsArePartedFromTheirDecimalCommas)
{
    const test::ScopedProcessLocale german("de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(german.Active()) << "scripts/setup makes the de_DE.UTF-8 locale";
    TKV6LoggerDataSet d = test::TemperatureTrip(46000.0, 1.0 / 96, std::vector<double>(30, 4.5));
    d.LoggingMode = 3;
    d.Channel(2).Samples = std::vector<double>(30, 65.0);
    d.Channel(2).LoggedParameter = 2;
    TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(QStringLiteral("feucht.kvx"))));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewValues")));
    ASSERT_EQ(window.GetChildDisplayedParameter(), 3);
    SaveGrab("values-german-pairs");

    const QLocale locale(QLocale::German, QLocale::Germany);
    const QString pair = locale.toString(4.5, 'f', 2) + QStringLiteral("; ") + locale.toString(65.0, 'f', 2);
    const QString page = test::PaintPage(*window.ValuesPage(), {900, 400}).Strings().join(QString());
    EXPECT_EQ(page.count(pair), 30) << page.toStdString();
    EXPECT_FALSE(page.contains(locale.toString(4.5, 'f', 2) + QStringLiteral(", "))) << page.toStdString();
}

}  // namespace
}  // namespace kvw
