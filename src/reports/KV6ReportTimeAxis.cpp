#include "reports/KV6ReportTimeAxis.h"

#include "reports/KV6ReportGraphScales.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvw {

std::vector<TTimeAxisLine> TimeAxisLines(const TTimeAxisRange& range, const TTimeAxisZones& zones, int mostLines)
{
    std::vector<TTimeAxisLine> lines;
    const auto minor = static_cast<std::int64_t>(std::llround(range.MinorStep * kMillisecondsPerDay));
    if (minor <= 0)
        return lines;
    const auto startLocal =
        static_cast<std::int64_t>(std::llround(zones.ToGridLocal(range.Start) * kMillisecondsPerDay));
    std::int64_t local = startLocal / minor * minor;
    if (local > startLocal)
        local -= minor;
    for (int n = 0; n < mostLines; ++n, local += minor) {
        const double localDays = static_cast<double>(local) / kMillisecondsPerDay;
        const TDateTime t = zones.FromGridLocal(localDays);
        if (t > range.End + 1e-9)
            break;
        const double x = (t - range.Start) * range.MillimetresPerDay + range.PlotLeft;
        if (t < 0 || x < range.PlotLeft - 1e-6 || x > range.PlotRight + 1e-6)
            continue;
        TTimeAxisLine line;
        line.Time = t;
        line.LabelTime = TimeAxisMillisecond(zones.ToDisplay(t));
        line.X = x;
        line.Major = IsMajorGridPosition(localDays, range.MajorStep);
        line.Relative = t < kTimeAxisUnixEpoch;
        line.Day = TimeAxisDayOf(line.Relative ? t : line.LabelTime, line.Relative);
        line.NewDay = lines.empty() || line.Day != lines.back().Day || line.Relative != lines.back().Relative;
        line.Zone = zones.ZoneAt ? zones.ZoneAt(t) : QString();
        line.NewZone = lines.empty() || line.Zone != lines.back().Zone;
        lines.push_back(line);
    }
    return lines;
}

std::vector<TTimeAxisDate> TimeAxisDates(const std::vector<TTimeAxisLine>& lines, const TTimeAxisRange& range,
                                         const TTimeAxisZones& zones)
{
    std::vector<TTimeAxisDate> dates;
    const auto dateAt = [&](TDateTime t) {
        const bool relative = t < kTimeAxisUnixEpoch;
        const TDateTime label = TimeAxisMillisecond(zones.ToDisplay(t));
        return TTimeAxisDate{TimeAxisDayOf(relative ? t : label, relative), relative, label, range.PlotLeft};
    };
    // The border before the first sample names the first sample's day; but where the first grid line
    // stands on an earlier day (a view that starts days before the trip), that line names its own
    // day and the left edge only the day the axis starts in, so the row never runs backwards.
    const TDateTime from = std::max(range.Start, range.DataStart);
    TTimeAxisDate start = dateAt(from);
    const auto earlier = [](const TTimeAxisLine& line, const TTimeAxisDate& date) {
        return line.Relative != date.Relative ? line.Relative : line.Day < date.Day;
    };
    if (!lines.empty() && earlier(lines.front(), start))
        start = dateAt(range.Start);
    const bool startNamed =
        !lines.empty() && lines.front().Day == start.Day && lines.front().Relative == start.Relative;
    if (from <= range.End && !startNamed)
        dates.push_back(start);
    for (const TTimeAxisLine& line : lines)
        if (line.NewDay)
            dates.push_back({line.Day, line.Relative, line.LabelTime, line.X});
    return dates;
}

std::vector<std::optional<double>> TimeAxisDateCentres(const std::vector<TTimeAxisDate>& dates,
                                                       const std::vector<double>& widths, double gap,
                                                       double plotLeft, double rightLimit)
{
    std::vector<TAxisLabelWish> wishes;
    for (std::size_t i = 0; i < dates.size(); ++i)
        wishes.push_back({std::max(dates[i].X, plotLeft + widths[i] / 2), widths[i]});
    return PlaceAxisLabels(wishes, gap, plotLeft, rightLimit);
}

std::vector<TTimeAxisLabel> TimeAxisLabels(const std::vector<TTimeAxisLine>& lines,
                                           const std::function<QString(const TTimeAxisLine&, bool)>& text,
                                           const std::function<double(const QString&)>& width, double gap)
{
    const std::size_t n = lines.size();
    std::vector<TTimeAxisLabel> labels(n);
    std::vector<double> halves(n, 0.0);
    const auto place = [&](std::size_t i, const QString& label) {
        halves[i] = width(label) / 2;
        labels[i] = {label, lines[i].X, true};
    };
    for (std::size_t i = 0; i < n; ++i)
        labels[i].X = lines[i].X;
    // The first line after a change of zone names its zone before any other label is placed: the
    // hour the clocks go back is shown twice, and only the zone tells the two apart. Only another
    // change too close before it hands the naming on.
    double lastRight = -std::numeric_limits<double>::infinity();
    bool handedOn = false;
    for (std::size_t i = 1; i < n; ++i) {
        if (!lines[i].NewZone && !handedOn)
            continue;
        const QString named = text(lines[i], true);
        handedOn = lines[i].X - width(named) / 2 < lastRight + gap;
        if (handedOn)
            continue;
        place(i, named);
        lastRight = lines[i].X + halves[i];
    }
    // Where the next label placed so far starts, from each line on.
    const auto nextLefts = [&] {
        std::vector<double> nextLeft(n + 1, std::numeric_limits<double>::infinity());
        for (std::size_t i = n; i-- > 0;)
            nextLeft[i] = labels[i].Drawn ? labels[i].X - halves[i] : nextLeft[i + 1];
        return nextLeft;
    };
    // A day's first line names its zone too, where that leaves the changes their room; one with no
    // room hands the naming on to the next line.
    std::vector<double> nextLeft = nextLefts();
    lastRight = -std::numeric_limits<double>::infinity();
    bool naming = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (labels[i].Drawn) {
            lastRight = lines[i].X + halves[i];
            naming = false;
            continue;
        }
        naming = naming || lines[i].NewDay || lines[i].NewZone;
        if (!naming)
            continue;
        const QString named = text(lines[i], true);
        const double half = width(named) / 2;
        if (lines[i].X - half < lastRight + gap || lines[i].X + half + gap > nextLeft[i + 1])
            continue;
        place(i, named);
        lastRight = lines[i].X + half;
        naming = false;
    }
    // Plain times fill the room left between them.
    nextLeft = nextLefts();
    lastRight = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        if (!labels[i].Drawn) {
            const QString plain = text(lines[i], false);
            const double half = width(plain) / 2;
            if (lines[i].X - half < lastRight + gap || lines[i].X + half + gap > nextLeft[i + 1])
                continue;
            place(i, plain);
        }
        lastRight = lines[i].X + halves[i];
    }
    return labels;
}

} // namespace kvw
