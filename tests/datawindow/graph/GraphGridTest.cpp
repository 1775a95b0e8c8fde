#include "datawindow/graph/GraphGrid.h"

#include "settings/ProgramSettings.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvw {
namespace {

constexpr double kSecond = 1.0 / 86400;
constexpr double kMinute = 60 * kSecond;
constexpr double kHour = 60 * kMinute;

class GraphGrid : public ::testing::Test {
protected:
    void SetUp() override { saved_ = GlobalSettings().GeneralOptions.Units; }
    void TearDown() override { GlobalSettings().GeneralOptions.Units = saved_; }
    static void UseFahrenheit(bool on) { GlobalSettings().GeneralOptions.Units = on ? 1 : 0; }

private:
    int saved_ = 0;
    // Labels and dates are held against the C locale's texts; the locale's own are tested elsewhere.
    test::ScopedLocale locale_{QLocale::c()};
};

TEST_F(GraphGrid, TimeGridPairIsTheFirstWhoseStepOutgrowsTheLabel)
{
    struct Case {
        double labelDays;
        double major, step;
    };
    const Case cases[] = {{0.5 * kSecond, 2 * kSecond, kSecond},
                          {kSecond, 10 * kSecond, 2 * kSecond},  // a step equal to the label does not fit
                          {40 * kSecond, 5 * kMinute, kMinute},
                          {50 * kMinute, 3 * kHour, kHour},
                          {5 * kHour, 1, 6 * kHour},
                          {1.5, 14, 2},
                          {80, 365, 90}};
    for (const Case& c : cases) {
        const std::optional<TGraphGridPair> pair = ChooseTimeGridPair(c.labelDays);
        ASSERT_TRUE(pair) << c.labelDays;
        EXPECT_DOUBLE_EQ(pair->Major, c.major) << c.labelDays;
        EXPECT_DOUBLE_EQ(pair->Step, c.step) << c.labelDays;
    }
    EXPECT_FALSE(ChooseTimeGridPair(90));  // wider than 90 days: nothing fits
    EXPECT_DOUBLE_EQ(CoarsestTimeGridPair().Step, 90);
}

TEST_F(GraphGrid, ValueGridInCelsiusAndFahrenheit)
{
    struct Case {
        double pixelsPerValue;
        double top;
        bool fahrenheit;
        double major, step, first;  // internal scale (Celsius)
    };
    const Case cases[] = {
        {76.8, 20.3, false, 2, 0.5, 20.0},         // 80 px = 1.04 units
        {76.8, -3.7, false, 2, 0.5, -3.5},         // Int truncates towards zero: the first line is above the top
        {8, 101, false, 20, 5, 100},               // 10 units
        {76.8, 20.0, true, 5.0 / 9 * 2, 5.0 / 9 * 0.5, (68.0 - 32) * 5 / 9},  // 1.875 F: the pair (2, 0.5) in F
    };
    for (const Case& c : cases) {
        const TGraphView view{45000, 1024, c.top, c.pixelsPerValue, 800, 600};
        const TValueGridChoice g = ChooseGraphValueGrid(view, c.fahrenheit);
        EXPECT_TRUE(g.Fitted);
        EXPECT_NEAR(g.Major, c.major, 1e-12) << c.top;
        EXPECT_NEAR(g.Step, c.step, 1e-12) << c.top;
        EXPECT_NEAR(g.First, c.first, 1e-12) << c.top;
    }
    EXPECT_FALSE(ChooseValueGridPair(1000));
    EXPECT_DOUBLE_EQ(ChooseValueGridPair(0.011)->Major, 0.02);
}

TEST_F(GraphGrid, LinesAndMajors)
{
    const TGraphView view{45000.0, 240, 10, 10, 241, 101};  // one day across, 10 units down
    TGraphGrid grid;
    grid.TimeMajor = 0.25;
    grid.TimeStep = 0.125;
    grid.TimeFirst = 45000.0;
    grid.ValueMajor = 5;
    grid.ValueStep = 2.5;
    grid.ValueFirst = 10;
    const auto identity = [](TDateTime t) { return t; };
    const std::vector<TGraphGridLine> times = TimeGridLines(view, grid, identity);
    ASSERT_EQ(times.size(), 9U);  // up to the right edge, 1.004 days on
    EXPECT_EQ(times[1].Position, 30);
    EXPECT_TRUE(times[0].Major);
    EXPECT_FALSE(times[1].Major);
    EXPECT_TRUE(times[2].Major);
    const std::vector<TGraphGridLine> values = ValueGridLines(view, grid);
    ASSERT_EQ(values.size(), 5U);  // 10, 7.5, 5, 2.5, 0; the bottom is -0.1
    EXPECT_EQ(values[1].Position, 25);
    EXPECT_TRUE(values[0].Major);
    EXPECT_FALSE(values[1].Major);
    EXPECT_TRUE(values[4].Major);  // zero is a multiple of every interval
}

TEST_F(GraphGrid, TimeLabelsShowTheDateWhenTheDayChanges)
{
    UseFahrenheit(false);
    TTimeLabelText text;
    text.Width = [](const QString& s) { return 6 * static_cast<int>(s.size()); };
    text.ToDisplayTime = [](TDateTime t) { return t; };
    text.ZoneAt = [](TDateTime) { return QStringLiteral("UTC"); };
    text.ValueLabelWidth = 40;

    // Real dates from 18:00, a label every 6 hours. The first grid time (x 0) would overlap the
    // value labels: 0 < 40 + 30 + 12. The day the view starts in is named beside them where its
    // date ends clear of the midnight line's texts; else it goes unnamed, and the midnight's date
    // never leaves its line for it.
    struct Case {
        double PixelsPerDay;
        bool StartDayNamed;
    };
    for (const Case c : {Case{400, false}, Case{800, true}}) {
        SCOPED_TRACE(c.PixelsPerDay);
        const TGraphView view{44926.75, c.PixelsPerDay, 10, 10, 241, 100};
        TGraphGrid grid;
        grid.TimeMajor = 1;
        grid.TimeStep = 0.25;
        grid.TimeFirst = 44926.75;
        const std::vector<TGraphTimeLabel> labels = TimeLabels(view, grid, text);
        ASSERT_FALSE(labels.empty());
        const bool named = labels[0].Time.isEmpty();
        EXPECT_EQ(named, c.StartDayNamed);
        const TGraphTimeLabel& midnight = labels[named ? 1 : 0];
        EXPECT_EQ(midnight.X, static_cast<int>(c.PixelsPerDay / 4));
        EXPECT_EQ(midnight.Time, QStringLiteral("00:00 UTC"));
        EXPECT_EQ(midnight.Date, QStringLiteral("01/01/2023"));
        EXPECT_EQ(midnight.DateX, midnight.X);
        if (named) {
            EXPECT_EQ(labels[0].Date, QStringLiteral("31/12/2022"));
            EXPECT_EQ(labels[0].DateX - 30, 46);
            EXPECT_LE(labels[0].DateX + 30 + 12, midnight.X - 30);  // clear of "00:00 UTC" and its date
        }
    }

    // A line whose label would run past the right edge goes unlabelled: at 400 pixels a day the
    // 06:00 line stands at 200, and its 30-pixel label ends at 215.
    for (const int width : {215, 214}) {
        SCOPED_TRACE(width);
        const TGraphView view{44926.75, 400, 10, 10, width, 100};
        TGraphGrid grid;
        grid.TimeMajor = 1;
        grid.TimeStep = 0.25;
        grid.TimeFirst = 44926.75;
        const std::vector<TGraphTimeLabel> labels = TimeLabels(view, grid, text);
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.back().Time, width == 215 ? QStringLiteral("06:00") : QStringLiteral("00:00 UTC"));
    }

    // A relative time base counts days and seconds show below 59-second steps.
    const TGraphView relative{0.999, 1440 * 60, 10, 10, 400, 100};
    TGraphGrid grid;
    grid.TimeStep = 20 * kSecond;
    grid.TimeMajor = kMinute;
    grid.TimeFirst = 0.999;
    text.ValueLabelWidth = 0;
    const std::vector<TGraphTimeLabel> labels = TimeLabels(relative, grid, text);
    ASSERT_GE(labels.size(), 3U);
    EXPECT_EQ(labels[0].Date, QStringLiteral("Day 1"));
    EXPECT_EQ(labels[0].Time.size(), 8);  // hh:mm:ss, no zone
    const auto dayTwo = std::find_if(labels.begin(), labels.end(), [](const auto& l) { return !l.Date.isEmpty() && l.Date != QStringLiteral("Day 1"); });
    ASSERT_NE(dayTwo, labels.end());
    EXPECT_EQ(dayTwo->Date, QStringLiteral("Day 2"));
}

// Every day the view shows is named once, in order, whatever the zone: a trip starting late in the
// evening names its first day beside the value labels, and a midnight line that comes back from
// the zone conversion a hair early still names its own day. Dates are QTimeZone's.
TEST_F(GraphGrid, TimeLabelsNameEveryDayTheViewShows)
{
    struct Case {
        const char* Zone;
        QTime Start;           // local, on 12 December 2026; the view shows one day from it
        double Hair;           // taken off every display time, in days
        QString MidnightTime;  // what the 00:00 line shows when it is labelled
    };
    const QDate day(2026, 12, 12);
    const std::vector<Case> cases = {
        {"Europe/Berlin", QTime(22, 46), 0, {}},       {"UTC", QTime(22, 46), 0, {}},
        {"Asia/Kathmandu", QTime(22, 46), 0, {}},      {"Asia/Kolkata", QTime(23, 59), 0, {}},
        {"Europe/Berlin", QTime(12, 0), 1e-9, "00:00"}, {"Asia/Kathmandu", QTime(12, 0), 1e-9, "00:00"},
        {"Asia/Kolkata", QTime(12, 0), 1e-9, "00:00"},  {"UTC", QTime(12, 0), 1e-9, "00:00"},
    };
    const auto toDays = [](const QDateTime& t) { return 25569 + t.toMSecsSinceEpoch() / 86400000.0; };
    const auto toUtc = [](TDateTime t) {
        return QDateTime::fromMSecsSinceEpoch(std::llround((t - 25569) * 86400000.0), QTimeZone::utc());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Zone);
        const QTimeZone zone(c.Zone);
        ASSERT_TRUE(zone.isValid());
        TTimeLabelText text;
        text.Width = [](const QString& s) { return 6 * static_cast<int>(s.size()); };
        text.ToDisplayTime = [&](TDateTime t) {
            return t + zone.offsetFromUtc(toUtc(t)) / 86400.0 - c.Hair;
        };
        text.ZoneAt = [](TDateTime) { return QStringLiteral("Z"); };
        text.ValueLabelWidth = 40;
        const QDateTime start(day, c.Start, zone);
        const TGraphView view{toDays(start), 800, 10, 10, 800, 100};
        TGraphGrid grid;
        grid.TimeMajor = 1;
        grid.TimeStep = 0.25;
        grid.TimeFirst = toDays(QDateTime(day, QTime(c.Start.hour() / 6 * 6, 0), zone));

        std::vector<QString> expected;
        for (QDate d = start.date(); d <= toUtc(view.RightEdgeTime()).toTimeZone(zone).date(); d = d.addDays(1))
            expected.push_back(d.toString(QStringLiteral("dd/MM/yyyy")));
        std::vector<QString> dates;
        const std::vector<TGraphTimeLabel> labels = TimeLabels(view, grid, text);
        for (const TGraphTimeLabel& label : labels)
            if (!label.Date.isEmpty())
                dates.push_back(label.Date);
        EXPECT_EQ(dates, expected);
        if (!c.MidnightTime.isEmpty()) {
            const auto midnight = std::find_if(labels.begin(), labels.end(), [](const auto& l) { return !l.Date.isEmpty() && l.Date.startsWith(QStringLiteral("13/")); });
            ASSERT_NE(midnight, labels.end());
            EXPECT_TRUE(midnight->Time.startsWith(c.MidnightTime)) << midnight->Time.toStdString();
        }
    }
}

// Across the night New York leaves daylight saving time each label reads its instant's own clock,
// and the zone is named at the day's first label and again at the first label after the change.
TEST_F(GraphGrid, TimeLabelsNameTheZoneOfTheirOwnInstant)
{
    const QTimeZone zone("America/New_York");
    const auto toDays = [](const QDateTime& t) { return 25569 + t.toMSecsSinceEpoch() / 86400000.0; };
    const auto toUtc = [](TDateTime t) {
        return QDateTime::fromMSecsSinceEpoch(std::llround((t - 25569) * 86400000.0), QTimeZone::utc());
    };
    TTimeLabelText text;
    text.Width = [](const QString& s) { return 6 * static_cast<int>(s.size()); };
    text.ToDisplayTime = [&](TDateTime t) { return t + zone.offsetFromUtc(toUtc(t)) / 86400.0; };
    text.ZoneAt = [&](TDateTime t) { return zone.abbreviation(toUtc(t)); };
    const QDateTime start(QDate(2026, 11, 1), QTime(0, 0), zone);  // 00:00 EDT; 02:00 EDT becomes 01:00 EST
    const TGraphView view{toDays(start), 24 * 60, 10, 10, 6 * 60, 100};  // six hours, a minute a pixel
    TGraphGrid grid;
    grid.TimeMajor = 0.25;
    grid.TimeStep = 1.0 / 24;
    grid.TimeFirst = view.LeftTime;
    const std::vector<TGraphTimeLabel> labels = TimeLabels(view, grid, text);
    ASSERT_GE(labels.size(), 5U);
    QStringList named;
    for (const TGraphTimeLabel& label : labels) {
        const QDateTime at = toUtc(view.LeftTime + label.X / view.PixelsPerDay).toTimeZone(zone);
        const QString clock = at.time().toString(QStringLiteral("hh:mm"));
        EXPECT_TRUE(label.Time == clock || label.Time == clock + u' ' + zone.abbreviation(at)) << label.Time.toStdString();
        if (label.Time.size() > clock.size())
            named << label.Time;
    }
    EXPECT_EQ(named, (QStringList{QStringLiteral("01:00 EDT"), QStringLiteral("01:00 EST")}));
}

// A view or a grid a hostile file leads to: tops and times that are not numbers or lie far beyond
// any calendar give grids and labels without an integer conversion that does not fit.
TEST_F(GraphGrid, HostileTopsAndTimesGiveGridsWithoutOverflow)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    TTimeLabelText text;
    text.Width = [](const QString& s) { return 6 * static_cast<int>(s.size()); };
    text.ToDisplayTime = [](TDateTime t) { return t; };
    for (const bool fahrenheit : {false, true})
        for (const double top : {kNaN, kInf, -kInf, 1e20, -1e300}) {
            UseFahrenheit(fahrenheit);
            const TValueGridChoice g = ChooseGraphValueGrid({45000, 1024, top, 76.8, 800, 600}, fahrenheit);
            EXPECT_GT(g.Step, 0) << top;
        }
    for (const double time : {1e20, -1e20, 1e300, 1.0, 0.5}) {
        const TGraphView view{time, 1024, 10, 10, 800, 600};
        TGraphGrid grid;
        grid.TimeMajor = 1;
        grid.TimeStep = 0.25;
        grid.TimeFirst = time;
        for (const TGraphTimeLabel& label : TimeLabels(view, grid, text))
            EXPECT_FALSE(label.Time.isEmpty() && label.Date.isEmpty()) << time;
    }
}

TEST_F(GraphGrid, ValueLabelsInTheDisplayUnit)
{
    struct Case {
        int parameter;
        bool fahrenheit;
        double step;
        double first;
        QString firstText;
    };
    const Case cases[] = {{1, false, 0.5, 20, QStringLiteral("20.0°C")},
                          {1, false, 5, 20, QStringLiteral("20°C")},
                          {2, false, 0.05, 50, QStringLiteral("50.00%RH")},
                          {3, false, 2, 10, QStringLiteral("10°C, %RH")},
                          {1, true, 5.0 / 9, 0, QStringLiteral("32.0°F")},
                          {2, true, 5.0 / 9 * 5, (50.0 - 32) * 5 / 9, QStringLiteral("50%RH")}};
    for (const Case& c : cases) {
        UseFahrenheit(c.fahrenheit);
        TGraphGrid grid;
        grid.ValueStep = c.step;
        grid.ValueMajor = 5 * c.step;
        grid.ValueFirst = c.first;
        const TGraphView view{45000, 1024, c.first, 10, 800, 40};
        const TGraphValueLabels labels = ValueLabels(view, grid, c.parameter);
        ASSERT_FALSE(labels.Labels.empty());
        EXPECT_EQ(labels.Labels[0].Text, c.firstText);
        EXPECT_EQ(labels.FirstText, c.firstText);
        EXPECT_EQ(labels.Labels[0].Y, 0);
    }
}

}  // namespace
}  // namespace kvw
