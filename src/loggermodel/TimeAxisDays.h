#pragma once

// Which day a time axis names at a point, shared by the screen graph and the printed one so that
// both name the same days: dates read to the millisecond, days counted before 1970.

#include "foundation/DateTimeType.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kvw {

inline constexpr TDateTime kTimeAxisUnixEpoch = 25569; // 1970-01-01: earlier times are relative time bases

// To the millisecond: a line at local midnight that comes back from the zone conversions a hair
// early still belongs to its own day.
TDateTime TimeAxisMillisecond(TDateTime t);

// The whole day a label time falls in; for a relative time base the day number, counted from 1.
std::int64_t TimeAxisDayOf(TDateTime t, bool relative);

struct TAxisLabelWish
{
    double Centre = 0;
    double Width = 0;
};

// Centres for labels in axis order, each centred on its wish and at least `gap` from its
// neighbours. The first label names the day the axis starts in, which may show only a sliver:
// when the next label needs its room it moves left, no further than `leftLimit`, and if that is
// not enough the next one moves right, up to the following label's room and `rightLimit`. Any
// other label that finds no room is left out (nullopt), the first one only when nothing else helps.
std::vector<std::optional<double>> PlaceAxisLabels(const std::vector<TAxisLabelWish>& wishes, double gap,
                                                   double leftLimit, double rightLimit);

} // namespace kvw
