#include "reports/KV6ReportTimeAxis.h"

#include "reports/KV6ReportGraphScales.h"

#include <algorithm>
#include <cmath>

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
    const TDateTime start = std::max(range.Start, range.DataStart);
    const bool startRelative = start < kTimeAxisUnixEpoch;
    const TDateTime startLabel = TimeAxisMillisecond(zones.ToDisplay(start));
    const std::int64_t startDay = TimeAxisDayOf(startRelative ? start : startLabel, startRelative);
    const bool startNamed = !lines.empty() && lines.front().Day == startDay && lines.front().Relative == startRelative;
    if (start <= range.End && !startNamed)
        dates.push_back({startDay, startRelative, startLabel, range.PlotLeft});
    for (const TTimeAxisLine& line : lines)
        if (line.NewDay)
            dates.push_back({line.Day, line.Relative, line.LabelTime, line.X});
    return dates;
}

} // namespace kvw
