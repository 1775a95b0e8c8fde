#include "reports/KV6ReportTimeAxis.h"

#include "foundation/Rounding.h"
#include "reports/KV6ReportGraphScales.h"

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

constexpr TDateTime kUnixEpoch = 25569; // 1970-01-01: earlier times are relative time bases

// To the millisecond: a line at local midnight that comes back from the zone conversions a hair
// early still belongs to its own day.
TDateTime ToMillisecond(TDateTime t) { return std::round(t * kMillisecondsPerDay) / kMillisecondsPerDay; }

std::int64_t DayOf(TDateTime t, bool relative)
{
    return relative ? Trunc(t) + 1 : static_cast<std::int64_t>(std::floor(ToMillisecond(t)));
}

} // namespace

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
        line.LabelTime = ToMillisecond(zones.ToDisplay(t));
        line.X = x;
        line.Major = IsMajorGridPosition(localDays, range.MajorStep);
        line.Relative = t < kUnixEpoch;
        line.Day = DayOf(line.Relative ? t : line.LabelTime, line.Relative);
        line.NewDay = lines.empty() || line.Day != lines.back().Day || line.Relative != lines.back().Relative;
        lines.push_back(line);
    }
    return lines;
}

std::vector<TTimeAxisDate> TimeAxisDates(const std::vector<TTimeAxisLine>& lines, const TTimeAxisRange& range,
                                         const TTimeAxisZones& zones)
{
    std::vector<TTimeAxisDate> dates;
    const bool startRelative = range.Start < kUnixEpoch;
    const TDateTime startLabel = ToMillisecond(zones.ToDisplay(range.Start));
    const std::int64_t startDay = DayOf(startRelative ? range.Start : startLabel, startRelative);
    if (lines.empty() || lines.front().Day != startDay || lines.front().Relative != startRelative)
        dates.push_back({startDay, startRelative, startLabel, range.PlotLeft});
    for (const TTimeAxisLine& line : lines)
        if (line.NewDay)
            dates.push_back({line.Day, line.Relative, line.LabelTime, line.X});
    return dates;
}

std::vector<std::optional<double>> PlaceAxisLabels(const std::vector<TAxisLabelWish>& wishes, double gap,
                                                   double leftLimit, double rightLimit)
{
    const std::size_t n = wishes.size();
    std::vector<double> lefts(n);
    std::vector<bool> kept(n, false);
    const auto rightOf = [&](std::size_t i) { return lefts[i] + wishes[i].Width; };
    std::optional<std::size_t> previous;
    for (std::size_t i = 0; i < n; ++i) {
        const double width = wishes[i].Width;
        double left = wishes[i].Centre - width / 2;
        if (previous && left < rightOf(*previous) + gap) {
            if (*previous != 0)
                continue;
            // The first label gives way to the left as far as the limit allows ...
            lefts[0] = std::min(lefts[0], std::max(left - gap - wishes[0].Width, std::min(leftLimit, lefts[0])));
            const double needed = rightOf(0) + gap;
            if (left < needed) {
                // ... then this one moves right, still under its own day, while it keeps clear of
                // the next label's place and of the limit; failing both, the first is left out.
                const double right = needed + width;
                const bool clear = right <= rightLimit &&
                                   (i + 1 == n || right + gap <= wishes[i + 1].Centre - wishes[i + 1].Width / 2);
                if (clear)
                    left = needed;
                else
                    kept[0] = false;
            }
        }
        lefts[i] = left;
        kept[i] = true;
        previous = i;
    }
    std::vector<std::optional<double>> centres(n);
    for (std::size_t i = 0; i < n; ++i)
        if (kept[i])
            centres[i] = lefts[i] + wishes[i].Width / 2;
    return centres;
}

} // namespace kvw
