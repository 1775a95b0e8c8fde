#pragma once

// Where the statistics annotations go, as data: the cases of a labelled level line, the flags of
// the rate of cooling, the refrigeration-index axis and the spans of the product integrity
// profile by final state and start zone.

#include <QString>

#include <cstdint>
#include <vector>

namespace kvw {

struct TPIPStatisticsRecord;
struct TROCStatistics;
class TKV6LoggerDataSet;

// A level line between the start and end samples at xs and xe on a layer of width w.
struct TLevelLinePlan {
    bool LeftArrow = false, RightArrow = false;
    bool StartMarker = false, EndMarker = false;
    bool Dashed = false;
    int DashFrom = 0, DashTo = 0;
    enum class TText { LeftOfStart, AfterLeftArrow, RightAligned } Text = TText::LeftOfStart;
    bool operator==(const TLevelLinePlan&) const = default;
};
TLevelLinePlan PlanLevelLine(int xs, int xe, int width);

// Rate-of-cooling flags: picture and sample, in drawing order. Flag 8 marks where the calculation
// starts, at the start..end maximum; then 9..12 for thresholds 1..zones-1 and 13 for the last
// shown threshold, each where the trace crossed it (thresholds never crossed get no flag).
struct TGraphFlag {
    int Picture = 0;
    std::int32_t Sample = 0;
    bool operator==(const TGraphFlag&) const = default;
};
std::vector<TGraphFlag> RateOfCoolingFlags(const TKV6LoggerDataSet& dataSet, int channel, int zonesToShow,
                                           const double* thresholds);

// The refrigeration-index axis: y of a value (axis from y 24 at the top to height - 24) and the
// tick values from the bottom by the step up to the top.
int RIAxisY(double value, double top, double bottom, int height);
std::vector<double> RIAxisTicks(double top, double bottom, double step);

// Product integrity spans.
enum class TPIPHeight { Maximum, InCoolZone, BelowCoolZone, Low };
struct TPIPSpan {
    QString Label;
    std::int32_t From = 0, To = 0;
    TPIPHeight Height = TPIPHeight::InCoolZone;
    bool operator==(const TPIPSpan&) const = default;
};
struct TPIPPlan {
    std::vector<TPIPSpan> Spans;  // the table's spans, then "Time to cool to min." and "Time to warm from min."
    bool MeanLine = false;        // the dashed line at the cool-zone mean
};
TPIPPlan ProductIntegrityPlan(const TPIPStatisticsRecord& record, bool minimumBelowCoolZone);

}  // namespace kvw
