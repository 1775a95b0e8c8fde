#include "loggermodel/TimeAxisDays.h"

#include "foundation/Rounding.h"

#include <algorithm>
#include <cmath>

namespace kvw {

TDateTime TimeAxisMillisecond(TDateTime t)
{
    return std::round(t * kMillisecondsPerDay) / kMillisecondsPerDay;
}

std::int64_t TimeAxisDayOf(TDateTime t, bool relative)
{
    return relative ? Trunc(t) + 1 : SaturatedInt64(std::floor(TimeAxisMillisecond(t)));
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
