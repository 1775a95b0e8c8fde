/*
 * Works out where the graph's annotations go without drawing anything. Its functions are
 * independent of one another and keep no state: they take pixel positions, statistics records or
 * axis limits and return plans, flags, coordinates or tick values for painters to use. Input
 * without a sensible answer gives an empty or reduced result rather than an error.
 */
#include "datawindow/graph/GraphAnnotations.h"

#include "foundation/Rounding.h"
#include "loggermodel/ColdChainStatisticsRecords.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <algorithm>
#include <cmath>

namespace kvw {

// Expects xs not to lie right of xe. For a width of 500, xs = -20 and xe = 300 give a left arrow,
// dashes from 7 to 297 and an end marker at xe. The 7 pixels clear the arrow and the 3 pixels
// clear the marker.
TLevelLinePlan PlanLevelLine(int xs, int xe, int width)
{
    TLevelLinePlan plan;
    if (xs < 0) {
        plan.LeftArrow = true;
        plan.Text = TLevelLinePlan::TText::AfterLeftArrow;
        // Both samples lie left of the view: the arrow and its label are the whole plan, with no
        // dashes.
        if (xe < 0)
            return plan;
        plan.Dashed = true;
        plan.DashFrom = 7;
        if (xe > width) {
            plan.DashTo = width - 7;
            plan.RightArrow = true;
        } else {
            plan.DashTo = xe - 3;
            plan.EndMarker = true;
        }
        return plan;
    }
    // Both samples lie right of the view. A start at exactly the width still counts as in view.
    if (xs > width) {
        plan.RightArrow = true;
        plan.Text = TLevelLinePlan::TText::RightAligned;
        return plan;
    }
    plan.StartMarker = true;
    plan.Dashed = true;
    plan.DashFrom = xs + 3;
    if (xe > width) {
        plan.RightArrow = true;
        plan.DashTo = width - 1;
    } else {
        plan.EndMarker = true;
        plan.DashTo = xe - 3;
    }
    return plan;
}

// The thresholds array must hold at least zonesToShow values, since its elements are read up to
// index zonesToShow - 1.
std::vector<TGraphFlag> RateOfCoolingFlags(const TKV6LoggerDataSet& d, int channel, int zonesToShow,
                                           const double* thresholds)
{
    std::vector<TGraphFlag> flags;
    // Start and end around missing samples only: no maximum to start from.
    if (zonesToShow < 1 || zonesToShow > kROCStageCount ||
        d.Channel(channel).Statistics.at(ChannelStatistics::StartToEnd).Count < 1)
        return flags;
    const TROCStatistics& roc = d.Channel(channel).ColdChain.ROCStatistics;
    // The calculation starts at the maximum's own sample.
    flags.push_back({8, d.MaximumSampleInRange(channel)});
    // Takes the stage number from 1, while the arrays count from 0. The sample value is looked up
    // only for a stage that was reached, and must be strictly below the threshold.
    const auto crossed = [&](int k) {
        const auto stage = static_cast<std::size_t>(k - 1);
        const std::int32_t sample = roc.ROCStageEnd.at(stage);
        return roc.ROCStageReached.at(stage) && d.GetSampleValue(channel, sample) < thresholds[stage];
    };
    // With three zones, stages 1 and 2 give pictures 9 and 10 and the last stage gives 13. A stage
    // that was not crossed is skipped without renumbering those after it.
    for (int k = 1; k < zonesToShow; ++k)
        if (crossed(k))
            flags.push_back({8 + k, roc.ROCStageEnd.at(static_cast<std::size_t>(k - 1))});
    if (crossed(zonesToShow))
        flags.push_back({13, roc.ROCStageEnd.at(static_cast<std::size_t>(zonesToShow - 1))});
    return flags;
}

// Maps top to y = 24 and bottom to height - 24. For top 2, bottom 0 and height 248, the value 1
// gives (2 - 1) * 200 / 2 + 24 = 124.
int RIAxisY(double value, double top, double bottom, int height)
{
    constexpr int kAxisMargin = 24;
    // A range of zero would divide by zero below.
    if (top == bottom)
        return kAxisMargin;
    const double y = Round((top - (value + 1e-9)) * (height - 2 * kAxisMargin) / (top - bottom)) + kAxisMargin;
    // Written as a negation so that NaN, which fails every comparison, enters this branch too and
    // lands on the margin. The limits apply before the conversion to int, which is undefined for a
    // double out of range.
    if (!(y <= 32766))
        return std::isnan(y) ? kAxisMargin : 32767;
    return y < -32767 ? -32768 : static_cast<int>(y);
}

std::vector<double> RIAxisTicks(double top, double bottom, double step)
{
    std::vector<double> ticks;
    if (!(step > 0))
        return {bottom};
    // Counted, so that rounding cannot lose the top tick.
    constexpr int kMostTicks = 1000;
    for (int k = 0; k < kMostTicks; ++k) {
        // Computed afresh from the index rather than by adding up steps, so rounding errors do not
        // accumulate.
        const double v = bottom + k * step;
        // The tolerance is a millionth of a step: from 0 to 1 by 0.1 the tick at 1 is kept even if
        // it comes out slightly above the top, giving 11 ticks.
        if (v > top + step * 1e-6)
            break;
        ticks.push_back(v);
    }
    return ticks;
}

namespace {

const QString kToCool = QStringLiteral("Time to cool");
const QString kInZone = QStringLiteral("Time in cool zone");
const QString kBelow = QStringLiteral("Time below cool zone");
const QString kWarming = QStringLiteral("Time warming");

}  // namespace

// Chooses the spans from a table of final state and start zone, then adds the two spans around the
// minimum. Neighbouring spans share their boundary sample, so the profile has no gaps.
TPIPPlan ProductIntegrityPlan(const TPIPStatisticsRecord& r, bool minimumBelowCoolZone)
{
    using H = TPIPHeight;
    const std::int32_t start = r.FirstSample, in = r.CoolZoneEntrySample, below = r.BelowEntrySample,
                       back = r.CoolZoneReentrySample, warm = r.AmbientExitSample, end = r.LastSample;
    TPIPPlan plan;
    auto& s = plan.Spans;
    bool marks = true;      // the minimum's spans
    bool meanLine = true;   // and the dashed mean line
    // Packs both numbers into one key: final state 4 with start zone 1 becomes 41.
    const int key = r.EndState * 10 + r.StartZone;
    switch (key) {
    case 22: s = {{kInZone, start, end, H::InCoolZone}}; break;
    case 21: s = {{kToCool, start, in, H::Maximum}, {kInZone, in, end, H::InCoolZone}}; break;
    case 31:
        s = {{kToCool, start, in, H::Maximum}, {kInZone, in, below, H::InCoolZone}, {kBelow, below, end, H::BelowCoolZone}};
        meanLine = false;
        break;
    case 32: s = {{kInZone, start, below, H::InCoolZone}, {kBelow, below, end, H::BelowCoolZone}}; meanLine = false; break;
    case 33: s = {{kBelow, start, end, H::BelowCoolZone}}; meanLine = false; break;
    case 41:
        s = {{kToCool, start, in, H::Maximum}, {kInZone, in, below, H::InCoolZone}, {kBelow, below, back, H::BelowCoolZone},
             {kInZone, back, end, H::InCoolZone}};
        break;
    case 42:
        s = {{kInZone, start, below, H::InCoolZone}, {kBelow, below, back, H::BelowCoolZone}, {kInZone, back, end, H::InCoolZone}};
        break;
    case 43: s = {{kBelow, start, back, H::BelowCoolZone}, {kInZone, back, end, H::InCoolZone}}; meanLine = false; break;
    // Combinations not in the table give no spans and no lines. Final state 5 passes through here
    // too and is handled below.
    default: marks = meanLine = false; break;
    }
    // This state also depends on whether the minimum went below the cool zone, which the key does
    // not contain. The flags are set again because the default case has just cleared them.
    if (r.EndState == 5) {
        marks = meanLine = true;
        if (!minimumBelowCoolZone && r.StartZone == 1)
            s = {{kToCool, start, in, H::Maximum}, {kInZone, in, warm, H::InCoolZone}, {kWarming, warm, end, H::Maximum}};
        else if (!minimumBelowCoolZone && r.StartZone == 2)
            s = {{kInZone, start, warm, H::InCoolZone}, {kWarming, warm, end, H::Maximum}};
        else if (minimumBelowCoolZone && r.StartZone == 1)
            s = {{kToCool, start, in, H::Maximum}, {kInZone, in, below, H::InCoolZone}, {kBelow, below, back, H::BelowCoolZone},
                 {kInZone, back, warm, H::InCoolZone}, {kWarming, warm, end, H::Maximum}};
        else if (minimumBelowCoolZone && r.StartZone == 2)
            s = {{kInZone, start, below, H::InCoolZone}, {kBelow, below, back, H::BelowCoolZone},
                 {kInZone, back, warm, H::InCoolZone}, {kWarming, warm, end, H::Maximum}};
        else if (minimumBelowCoolZone && r.StartZone == 3) {
            s = {{kBelow, start, back, H::BelowCoolZone}, {kInZone, back, warm, H::InCoolZone}, {kWarming, warm, end, H::Maximum}};
            meanLine = false;
        } else {
            marks = meanLine = false;
        }
    }
    // Appended after the table's spans, so that those stay first. Both meet at the minimum's
    // sample.
    if (marks) {
        s.push_back({QStringLiteral("Time to cool to min."), start, r.MinimumSample, H::Low});
        s.push_back({QStringLiteral("Time to warm from min."), r.MinimumSample, warm, H::Low});
    }
    plan.MeanLine = meanLine;
    return plan;
}

}  // namespace kvw
