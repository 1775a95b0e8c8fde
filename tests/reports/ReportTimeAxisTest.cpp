// The printed graph's time axis names every day it shows, once, in zones whose midnight falls just
// after the axis starts, without one date running into the next or standing left of the plot.

#include "reports/KV6ReportTimeAxis.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <set>

namespace kvw {
namespace {

constexpr double kHour = 1.0 / 24;
constexpr double kGap = 1.5;
constexpr double kDateWidth = 12.5; // a short date in the larger axis font, mm

const QDate kBaseDate(1899, 12, 30);

TDateTime ToDays(const QDateTime& utc) { return utc.toMSecsSinceEpoch() / 86400000.0 + 25569.0; }
QDateTime ToUtc(TDateTime days)
{
    return QDateTime::fromMSecsSinceEpoch(std::llround((days - 25569.0) * 86400000.0), QTimeZone::utc());
}

// A zone's conversions on days, as QTimeZone makes them.
std::function<TDateTime(TDateTime)> ToZone(const QTimeZone& zone)
{
    return [zone](TDateTime utc) { return utc + zone.offsetFromUtc(ToUtc(utc)) / 86400.0; };
}
std::function<TDateTime(TDateTime)> FromZone(const QTimeZone& zone)
{
    return [zone](TDateTime local) {
        const QDateTime wall = ToUtc(local); // the wall-clock reading, taken in the zone below
        return ToDays(QDateTime(wall.date(), wall.time(), zone).toUTC());
    };
}

TEST(ReportTimeAxis, EveryDayTheAxisShowsIsNamedOnceAndNoDateRunsIntoAnother)
{
    struct TCase {
        const char* Display; // the zone the labels are read in
        const char* Grid;    // the trip's recorded zone, whose hours the grid lines follow
        QTime Start;         // in the display zone, on 14 December 2026
        double Step;         // hours
    };
    const TCase cases[] = {
        {"Europe/Berlin", "Europe/Berlin", QTime(23, 20), 2},
        {"Europe/Berlin", "UTC", QTime(23, 50), 1},
        {"UTC", "UTC", QTime(22, 50), 1},
        {"UTC", "UTC", QTime(23, 59), 3},
        {"Asia/Kathmandu", "UTC", QTime(23, 20), 2},
        {"Asia/Kathmandu", "Asia/Kathmandu", QTime(22, 40), 1},
        {"Asia/Kolkata", "UTC", QTime(23, 10), 2},
        {"America/St_Johns", "UTC", QTime(23, 40), 1},
        {"Australia/Lord_Howe", "Australia/Lord_Howe", QTime(23, 45), 6},
    };
    for (const TCase& c : cases) {
        const QTimeZone display(c.Display), grid(c.Grid);
        ASSERT_TRUE(display.isValid() && grid.isValid()) << c.Display << ' ' << c.Grid;
        const QDateTime start(QDate(2026, 12, 14), c.Start, display);
        SCOPED_TRACE(QStringLiteral("%1 grid %2 from %3").arg(QString::fromLatin1(c.Display), QString::fromLatin1(c.Grid),
                                                              start.toString(Qt::ISODate)).toStdString());
        TTimeAxisRange range;
        range.Start = ToDays(start.toUTC());
        range.End = range.Start + 30 * kHour;
        range.MinorStep = c.Step * kHour;
        range.MajorStep = 12 * kHour;
        range.PlotLeft = 20;
        range.PlotRight = 200;
        range.MillimetresPerDay = 180 / (30 * kHour);
        const TTimeAxisZones zones{ToZone(grid), FromZone(grid), ToZone(display)};

        const std::vector<TTimeAxisLine> lines = TimeAxisLines(range, zones);
        const std::vector<TTimeAxisDate> dates = TimeAxisDates(lines, range, zones);
        const std::vector<std::optional<double>> centres =
            TimeAxisDateCentres(dates, std::vector<double>(dates.size(), kDateWidth), kGap, range.PlotLeft, 215);

        // The days the trip's minutes fall on in the display zone.
        std::set<QDate> expected;
        for (QDateTime t = start.toUTC(); t <= ToUtc(range.End); t = t.addSecs(60))
            expected.insert(t.toTimeZone(display).date());
        std::vector<QDate> named;
        double lastRight = -1e9;
        for (std::size_t i = 0; i < dates.size(); ++i) {
            ASSERT_TRUE(centres[i].has_value()) << kBaseDate.addDays(dates[i].Day).toString(Qt::ISODate).toStdString();
            named.push_back(kBaseDate.addDays(dates[i].Day));
            const double left = *centres[i] - kDateWidth / 2;
            EXPECT_GE(left, lastRight + kGap - 1e-9);
            // Not left of the plot, under the value labels, even for a first day without a line.
            EXPECT_GE(left, range.PlotLeft - 1e-9);
            // A later day's date never moves left of its day's first line.
            if (i > 0) {
                EXPECT_GE(*centres[i], dates[i].X - 1e-9);
            }
            lastRight = left + kDateWidth;
        }
        EXPECT_EQ(named, std::vector<QDate>(expected.begin(), expected.end()));
        // Each line's day is the display zone's date of its instant.
        for (const TTimeAxisLine& line : lines)
            EXPECT_EQ(kBaseDate.addDays(line.Day), ToUtc(line.Time).toTimeZone(display).date());
    }
}

// The border Zoom All leaves before a trip that starts at 01:49 lies on the day before, which holds
// no sample: the first date named is the first sample's, not the axis start's.
TEST(ReportTimeAxis, TheBorderBeforeTheFirstSampleNamesNoDay)
{
    const QTimeZone zone("Australia/Lord_Howe");
    const TDateTime first = ToDays(QDateTime(QDate(2026, 12, 15), QTime(1, 49), zone).toUTC());
    TTimeAxisRange range;
    range.Start = first - 3 * kHour;
    range.End = first + 3 * 24 * kHour;
    range.MinorStep = 12 * kHour;
    range.MajorStep = 24 * kHour;
    range.PlotLeft = 20;
    range.PlotRight = 200;
    range.MillimetresPerDay = 180 / (range.End - range.Start);
    const TTimeAxisZones zones{ToZone(zone), FromZone(zone), ToZone(zone)};
    for (const TDateTime dataStart : {0.0, first}) {
        range.DataStart = dataStart;
        const std::vector<TTimeAxisDate> dates = TimeAxisDates(TimeAxisLines(range, zones), range, zones);
        ASSERT_FALSE(dates.empty());
        EXPECT_EQ(kBaseDate.addDays(dates.front().Day), dataStart == 0 ? QDate(2026, 12, 14) : QDate(2026, 12, 15));
    }
}

// A view that starts the evening before a trip's first sample shows that evening's lines: the
// row names that day first and never puts the first sample's day left of it.
TEST(ReportTimeAxis, AViewFromTheDayBeforeTheTripNamesItsDaysInOrder)
{
    const QTimeZone zone("Europe/Berlin");
    const TDateTime first = ToDays(QDateTime(QDate(2026, 12, 15), QTime(8, 0), zone).toUTC());
    TTimeAxisRange range;
    range.Start = ToDays(QDateTime(QDate(2026, 12, 14), QTime(19, 10), zone).toUTC());
    range.End = first + 30 * kHour;
    range.MinorStep = 2 * kHour;
    range.MajorStep = 12 * kHour;
    range.PlotLeft = 0;
    range.PlotRight = 200;
    range.MillimetresPerDay = 200 / (range.End - range.Start);
    range.DataStart = first;
    const TTimeAxisZones zones{ToZone(zone), FromZone(zone), ToZone(zone)};
    std::vector<QDate> named;
    for (const TTimeAxisDate& date : TimeAxisDates(TimeAxisLines(range, zones), range, zones))
        named.push_back(kBaseDate.addDays(date.Day));
    EXPECT_EQ(named, (std::vector<QDate>{QDate(2026, 12, 14), QDate(2026, 12, 15), QDate(2026, 12, 16)}));
}

// Each line carries the zone of its own instant; the first line and the first after a change of
// season are the ones that name it.
TEST(ReportTimeAxis, EachLineHasTheZoneOfItsInstant)
{
    const QTimeZone berlin("Europe/Berlin");
    TTimeAxisRange range;
    range.Start = ToDays(QDateTime(QDate(2027, 3, 27), QTime(22, 0), berlin).toUTC());
    range.End = range.Start + 8 * kHour;
    range.MinorStep = kHour;
    range.MajorStep = 6 * kHour;
    range.PlotLeft = 0;
    range.PlotRight = 100;
    range.MillimetresPerDay = 100 / (8 * kHour);
    const QTimeZone recorded(3600);  // the trip's grid steps at the offset it was read at
    TTimeAxisZones zones{ToZone(recorded), FromZone(recorded), ToZone(berlin)};
    zones.ZoneAt = [berlin](TDateTime t) { return berlin.abbreviation(ToUtc(t)); };
    const std::vector<TTimeAxisLine> lines = TimeAxisLines(range, zones);
    ASSERT_GE(lines.size(), 8U);
    int named = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QDateTime at = ToUtc(lines[i].Time).toTimeZone(berlin);
        EXPECT_EQ(lines[i].Zone, at.timeZoneAbbreviation()) << at.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(ToUtc(lines[i].LabelTime).time(), at.time()) << i;
        named += lines[i].NewZone ? 1 : 0;
        EXPECT_EQ(lines[i].NewZone, i == 0 || lines[i].Zone != lines[i - 1].Zone) << i;
    }
    EXPECT_EQ(named, 2);  // CET at the first line, CEST from 03:00
}

// Time labels 10 mm apart, a bare time 8 mm wide and one naming its zone 14 mm: the first line
// after a change always names its zone, a day's first label gives way to it, and plain times fill
// the room left.
TEST(ReportTimeAxis, EveryZoneTheAxisPassesIsNamedByALabel)
{
    struct TCase {
        const char* Name;
        std::vector<int> Naming;     // lines that start a day or a zone
        std::vector<QString> Drawn;  // the labels printed, left to right
    };
    const TCase cases[] = {
        {"no change", {0}, {"0 Z", "2", "3", "4", "5"}},
        {"a change after a plain time", {0, 3}, {"0 Z", "3 Z", "5"}},
        {"a change too close to the day before", {0, 1}, {"1 Z", "3", "4", "5"}},
        {"two changes too close: the later hands the name on", {0, 1, 2}, {"1 Z", "3 Z", "5"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TTimeAxisLine> lines(6);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lines[i].X = 10.0 * static_cast<double>(i);
            lines[i].Zone = QStringLiteral("Z");
        }
        for (const int i : c.Naming)
            lines[static_cast<std::size_t>(i)].NewZone = true;
        const auto text = [&lines](const TTimeAxisLine& line, bool zone) {
            const QString time = QString::number(&line - lines.data());
            return zone ? time + u' ' + line.Zone : time;
        };
        const auto width = [](const QString& label) { return label.size() > 1 ? 14.0 : 8.0; };
        std::vector<QString> drawn;
        for (const TTimeAxisLabel& label : TimeAxisLabels(lines, text, width, kGap))
            if (label.Drawn)
                drawn.push_back(label.Text);
        EXPECT_EQ(drawn, c.Drawn);
    }
}

// The hour the clocks go back in Berlin is shown twice: the first line after the change names CET
// even where the line before it has just named CEST, so no two labels read alike.
TEST(ReportTimeAxis, TheFirstLineAfterTheClocksGoBackNamesItsZone)
{
    const QTimeZone berlin("Europe/Berlin");
    TTimeAxisRange range;
    range.Start = ToDays(QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc()));  // 02:30 CEST
    range.End = range.Start + 3 * kHour;
    range.MinorStep = kHour / 2;
    range.MajorStep = 3 * kHour;
    range.PlotLeft = 0;
    range.PlotRight = 60;
    range.MillimetresPerDay = 10 / range.MinorStep;
    const QTimeZone recorded(7200);  // the trip was read in summer time
    TTimeAxisZones zones{ToZone(recorded), FromZone(recorded), ToZone(berlin)};
    zones.ZoneAt = [berlin](TDateTime t) { return berlin.abbreviation(ToUtc(t)); };
    const std::vector<TTimeAxisLine> lines = TimeAxisLines(range, zones);
    ASSERT_GE(lines.size(), 4U);
    const auto text = [](const TTimeAxisLine& line, bool zone) {
        const QString time = ToUtc(line.LabelTime).toString(QStringLiteral("hh:mm"));
        return zone ? time + u' ' + line.Zone : time;
    };
    const auto width = [](const QString& label) { return label.contains(u' ') ? 14.0 : 8.0; };
    const std::vector<TTimeAxisLabel> labels = TimeAxisLabels(lines, text, width, kGap);
    ASSERT_EQ(labels.size(), lines.size());
    std::size_t change = 1;
    while (change < lines.size() &&
           berlin.abbreviation(ToUtc(lines[change].Time)) == berlin.abbreviation(ToUtc(lines[change - 1].Time)))
        ++change;
    ASSERT_LT(change, lines.size());
    const QDateTime at = ToUtc(lines[change].Time).toTimeZone(berlin);
    EXPECT_TRUE(labels[change].Drawn);
    EXPECT_EQ(labels[change].Text, at.toString(QStringLiteral("hh:mm")) + u' ' + at.timeZoneAbbreviation());
    std::set<QString> drawn;
    for (const TTimeAxisLabel& label : labels)
        if (label.Drawn) {
            EXPECT_TRUE(drawn.insert(label.Text).second) << "twice: " << label.Text.toStdString();
        }
}

TEST(ReportTimeAxis, LabelsGiveWayToTheLeftOnlyForTheFirstDay)
{
    struct TCase {
        const char* Name;
        std::vector<TAxisLabelWish> Wishes;
        std::vector<std::optional<double>> Centres;
    };
    const TCase cases[] = {
        {"apart", {{20, 10}, {40, 10}}, {20, 40}},
        {"first moves left", {{20, 10}, {28, 10}}, {16.5, 28}},
        {"first at the limit, the next moves right", {{12, 10}, {18, 10}}, {10, 21.5}},
        {"no room either way: the first is left out", {{12, 10}, {18, 10}, {31, 10}}, {std::nullopt, 18, 31}},
        {"later days that collide: the later is left out", {{20, 10}, {40, 10}, {45, 10}}, {20, 40, std::nullopt}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::optional<double>> centres = PlaceAxisLabels(c.Wishes, kGap, 5, 100);
        ASSERT_EQ(centres.size(), c.Centres.size());
        for (std::size_t i = 0; i < centres.size(); ++i) {
            ASSERT_EQ(centres[i].has_value(), c.Centres[i].has_value()) << i;
            if (centres[i]) {
                EXPECT_NEAR(*centres[i], *c.Centres[i], 1e-9) << i;
            }
        }
    }
}

} // namespace
} // namespace kvw
