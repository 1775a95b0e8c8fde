/*
 * Draws the cold-chain annotations of one graph page: the mean kinetic temperature line, the
 * cooling alert, the refrigeration-index trace with its axis, and the product-integrity spans. The
 * figures come from a channel's ColdChain record, and the plotter turns samples and values into
 * page positions in millimetres, with Y growing downwards. Dashes, rings and arrow heads go
 * straight to the writer, so they are cut at the plot's edge only while clipping is on, whereas
 * the index axis lies outside the plot and needs clipping off. Text is measured in the writer's
 * current font, so a font is chosen before widths are read.
 */
#include "reports/KV6ReportGraphMarks.h"

#include "foundation/FormattingUtilities.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kvw {

namespace {

constexpr double kMeanPen = 0.1;
constexpr double kLimitPen = 0.3;
constexpr double kIndexPen = 0.2;
constexpr double kSpanPen = 0.3;
constexpr double kInstantPen = 0.01;
// Bounds the tick loop of the index axis when the step is tiny against the range; 101 ticks allow
// 100 steps with both ends.
constexpr int kMostIndexTicks = 101;
// Width of a hatch column. A stroke also drops by this much per column, which makes it run at 45
// degrees.
constexpr double kHatchStep = 0.25;
// Vertical distance between neighbouring hatch strokes.
constexpr double kHatchRows = 2;

QRgb MKTColour()
{
    const int colour = GlobalSettings().Printing.MKTColour;
    return ReportColour(colour, colour);
}

QRgb PIColour()
{
    const int colour = GlobalSettings().Printing.PIColour;
    return ReportColour(colour, colour);
}

// The radius is 0.6 mm, so the dashed line in PlotMKTLine starts and stops 0.6 mm from the centre
// and does not run into the ring.
void TerminatorRing(TReportWriter& w, double x, double y)
{
    w.DrawEllipse(QRectF(x - 0.6, y - 0.6, 1.2, 1.2), MKTColour(), 0.5, true, true, qRgb(255, 255, 255));
}

} // namespace

// Works through the cases from the outside in: a value off the plot gets only a text, then the X
// of the first and last sample decide between rings (end in view) and arrow heads (end beyond the
// plot's side).
void PlotMKTLine(TReportGraphPlotter& plotter, int channel)
{
    const TKV6LoggerDataSet& d = plotter.DataSet();
    const TColdChainStatistics& cold = d.Channel(channel).ColdChain;
    if (cold.MKTError)
        return;
    const TReportGraphGeometry& g = plotter.Geometry();
    TReportWriter& w = plotter.Writer();
    const QRgb colour = MKTColour();
    w.SetFont({QStringLiteral("Tahoma"), 8, 0}, colour);
    // The width of one digit serves as the horizontal unit for the label offsets, so they scale
    // with the font set just above.
    const double zero = w.TextWidth(QStringLiteral("0"));
    const double line = w.LineHeight();
    const QString value = DisplayTemperatureWithUnit(cold.MKT);
    const QString label = SafeFormat(QStringLiteral("MKT = %s"), {value});
    const double y = plotter.PlotGraphYAtLoggedValue(cold.MKT);
    const double xs = plotter.PlotGraphXAtSample(d.StartSample);
    const double xe = plotter.PlotGraphXAtSample(d.EndSample);
    // A smaller Y is a higher value, so this is the case of a value above the visible range.
    if (y < g.PlotTop) {
        plotter.PlotTextLeft(SafeFormat(QStringLiteral("MKT = %s (above visible plot)"), {value}),
                             g.PlotLeft + 1.5 * zero, g.PlotTop + 2 * line);
        return;
    }
    if (y > g.PlotBottom) {
        plotter.PlotTextLeft(SafeFormat(QStringLiteral("MKT = %s (below visible plot)"), {value}),
                             g.PlotLeft + 1.5 * zero, g.PlotBottom - 2 * line);
        return;
    }
    // The dashed line from `from` to the end marker, or to an arrow head at the plot's right.
    const auto lineTo = [&](double from) {
        // The east head is 1.5 mm long and the dashes stop 2 mm before the edge, which leaves 0.5
        // mm between them.
        if (xe > g.PlotRight) {
            plotter.PlotDashedHorizontal(colour, kMeanPen, from, g.PlotRight - 2, y, 0.5, 0.5);
            plotter.PlotMKTEastArrowHead(colour, g.PlotRight, y);
        } else {
            plotter.PlotDashedHorizontal(colour, kMeanPen, from, xe - 0.6, y, 0.5, 0.5);
            TerminatorRing(w, xe, y);
        }
    };
    // The first sample lies right of the plot, so no part of the line is in view and the arrow
    // only points towards it.
    if (xs > g.PlotRight) {
        plotter.PlotTextRight(label, g.PlotRight, y - 2 * line);
        plotter.PlotMKTEastArrowHead(colour, g.PlotRight, y);
    } else if (xs >= g.PlotLeft) {
        plotter.PlotTextLeft(label, xs + 2 * zero, y - 3 * line);
        lineTo(xs + 0.6);
        TerminatorRing(w, xs, y);
    } else {
        plotter.PlotTextLeft(label, g.PlotLeft + 1.5 * zero, y - 2 * line);
        // If the last sample also lies left of the plot there is no line to draw, and the west
        // arrow stands alone.
        if (xe >= g.PlotLeft)
            lineTo(g.PlotLeft + 2);
        plotter.PlotMKTWestArrow(colour, g.PlotLeft, y);
    }
}

// Plants a flag on the trace where the rise was detected and writes the reason under it. The flag
// may be out of view; the text is then pinned to the nearer side with an arrow pointing to it.
void PlotCoolingAlert(TReportGraphPlotter& plotter, int channel)
{
    const TKV6LoggerDataSet& d = plotter.DataSet();
    const TColdChainStatistics& cold = d.Channel(channel).ColdChain;
    // Samples count from 1, so 0 or a number past SamplesLogged names no reading and draws
    // nothing.
    const std::int32_t sample = cold.CoolingRiseSample;
    if (!cold.CoolingRiseDetected || sample < 1 || sample > d.SamplesLogged)
        return;
    const TReportGraphGeometry& g = plotter.Geometry();
    const double x = plotter.PlotGraphXAtSample(sample);
    const double y = plotter.PlotGraphYAtSample(channel, sample);
    plotter.PlotFlag(x, y, qRgb(255, 255, 255), TFlagGlyph::Droplet, qRgb(191, 0, 0));
    TReportWriter& w = plotter.Writer();
    w.SetFont({QStringLiteral("Tahoma"), 7, 0}, PIColour());
    const QString text = QStringLiteral("Product temperature rise limit exceeded");
    // Y grows downwards, so the text goes below the sample while the flag's pole rises above it. A
    // text that would cross the right edge is right-aligned instead: with x at 180, a width of 50
    // and PlotRight at 200, 230 is too far and the text ends at 199.
    const double top = y + 3.6;
    if (x < g.PlotLeft)
        plotter.PlotTextLeft(QStringLiteral("<-- ") + text, g.PlotLeft + 1, top);
    else if (x > g.PlotRight)
        plotter.PlotTextRight(text + QStringLiteral(" -->"), g.PlotRight - 1, top);
    else if (x + w.TextWidth(text) > g.PlotRight)
        plotter.PlotTextRight(text, g.PlotRight - 1, top);
    else
        plotter.PlotTextLeft(text, x, top);
}

// RIValues holds one index per sample, its first entry belonging to StartSample, so sample i is
// read at i - StartSample.
void PlotRITrace(TReportGraphPlotter& plotter, int channel)
{
    const TKV6LoggerDataSet& d = plotter.DataSet();
    const TRIStatisticsRecord& ri = d.Channel(channel).ColdChain.RIStatistics;
    if (ri.RIValues.empty())
        return;
    const ProgramSettings& s = GlobalSettings();
    const QRgb colour = ReportColour(s.Printing.RIColour, s.GraphDisplay.RITraceColor);
    // The trace ends at the earliest of the marked end, the last visible sample and the last
    // stored index; otherwise at() would throw. With StartSample 5 and 10 values the last sample
    // is 14.
    const std::int32_t last = std::min({d.EndSample, plotter.Geometry().LastSample,
                                        d.StartSample + static_cast<std::int32_t>(ri.RIValues.size()) - 1});
    PlotTrace(
        plotter, d.StartSample, last, kIndexPen,
        [&](std::int32_t i) {
            return plotter.PlotGraphYValueAtRI(channel, ri.RIValues.at(static_cast<std::size_t>(i - d.StartSample)));
        },
        [&](std::int32_t) { return colour; });
}

// The scale comes from channel 1's record whichever channels are shown, matching
// PlotGraphYValueAtRI. The room at the right exists only if SetUpGeometry was asked to reserve it.
void PlotRIAxis(TReportGraphPlotter& plotter)
{
    const TKV6LoggerDataSet& d = plotter.DataSet();
    const TRIStatisticsRecord& ri = d.Channel(1).ColdChain.RIStatistics;
    const TReportGraphGeometry& g = plotter.Geometry();
    const ProgramSettings& s = GlobalSettings();
    const QRgb colour = ReportColour(s.Printing.RIColour, s.GraphDisplay.RIAxisColor);
    TReportWriter& w = plotter.Writer();
    const double axis = g.PlotRight + 2.5;
    w.DrawLine(colour, kIndexPen, axis, g.PlotTop, axis, g.PlotBottom);
    plotter.Report().SelectFont(TReportFont::AxisValues);
    w.SetFontColour(ReportColour(s.Printing.AxisValuesColour, s.Printing.AxisValuesColour));
    const int decimals = ValueStepDecimals(ri.RIChartStep);
    // A zero or negative step would never reach the maximum, so the axis is then left without
    // ticks.
    if (ri.RIChartStep > 0) {
        for (int n = 0; n < kMostIndexTicks; ++n) {
            const double value = ri.RIChartMinimum + n * ri.RIChartStep;
            // The small allowance keeps the top tick despite rounding: with minimum 0, step 0.1
            // and maximum 0.3, 3 * 0.1 comes out just above 0.3 and would otherwise be dropped.
            if (value > ri.RIChartMaximum + ri.RIChartStep * 1e-6)
                break;
            const double y = plotter.PlotGraphYValueAtRI(1, value);
            w.DrawLine(colour, kIndexPen, axis, y, axis + 0.6, y);
            plotter.PlotTextLeft(SafeFormat(QStringLiteral("%1.*f"), {decimals, value}), axis + 0.6 + 1,
                                 y - 0.7 * w.LineHeight());
        }
    }
    plotter.Report().SelectFont(TReportFont::AxisLabels);
    plotter.PlotTextRotated(QStringLiteral("Refrigeration Index (RI)"), g.Box.right() - 1 - w.LineHeight(),
                            (g.PlotTop + g.PlotBottom) / 2);
}

namespace {

// Rows of the product-integrity spans below the plot's top.
constexpr std::array<double, 4> kSpanRows{12, 18, 24, 30};

enum TSpanText { Cool, InCool, Below, Warming };

// One labelled arrow between two of the sample points that TIntegrityPlot::Phase numbers; Row is
// an index from 1 into kSpanRows.
struct TSpan
{
    TSpanText Text;
    int From, To; // P1..P7
    int Row;      // 1..4
};

// The first three fields are the condition, the last two are what to draw when it holds.
struct TIntegrityRow
{
    std::uint8_t State;
    int MinimumBelow; // -1 any, 0 not below the lower limit, 1 below
    // Compared with the record's StartZone; it is not one of the P1..P7 numbers.
    std::uint8_t Phase;
    std::vector<TSpan> Spans;
    bool Minimum; // the M extra
};

// Within a row each span starts where the one before it ended, so together they cover P1 to P7
// without a gap. Height row 3 is not used here because Run puts the two spans around the minimum
// there. No two entries can match the same record, so their order does not matter; keep that so
// when adding one.
const std::vector<TIntegrityRow>& IntegrityRows()
{
    static const std::vector<TIntegrityRow> rows{
        {2, -1, 1, {{Cool, 1, 2, 1}, {InCool, 2, 7, 2}}, true},
        {2, -1, 2, {{InCool, 1, 7, 2}}, true},
        {3, -1, 1, {{Cool, 1, 2, 1}, {InCool, 2, 3, 2}, {Below, 3, 7, 4}}, false},
        {3, -1, 2, {{InCool, 1, 3, 2}, {Below, 3, 7, 4}}, false},
        {3, -1, 3, {{Below, 1, 7, 4}}, false},
        {4, -1, 1, {{Cool, 1, 2, 1}, {InCool, 2, 3, 2}, {Below, 3, 5, 4}, {InCool, 5, 7, 2}}, true},
        {4, -1, 2, {{InCool, 1, 3, 2}, {Below, 3, 5, 4}, {InCool, 5, 7, 2}}, true},
        {4, -1, 3, {{Below, 1, 5, 4}, {InCool, 5, 7, 2}}, false},
        {5, 0, 1, {{Cool, 1, 2, 1}, {InCool, 2, 6, 2}, {Warming, 6, 7, 1}}, true},
        {5, 0, 2, {{InCool, 1, 6, 2}, {Warming, 6, 7, 1}}, true},
        {5, 1, 1, {{Cool, 1, 2, 1}, {InCool, 2, 3, 2}, {Below, 3, 5, 4}, {InCool, 5, 6, 2}, {Warming, 6, 7, 1}}, true},
        {5, 1, 2, {{InCool, 1, 3, 2}, {Below, 3, 5, 4}, {InCool, 5, 6, 2}, {Warming, 6, 7, 1}}, true},
        {5, 1, 3, {{Below, 1, 5, 4}, {InCool, 5, 6, 2}, {Warming, 6, 7, 1}}, false},
    };
    return rows;
}

QString SpanText(TSpanText text)
{
    switch (text) {
    case Cool: return QStringLiteral("Time to cool");
    case InCool: return QStringLiteral("Time in cool zone");
    case Below: return QStringLiteral("Time below cool zone");
    case Warming: return QStringLiteral("Time warming");
    }
    return {};
}

// Draws the integrity spans of one channel. It keeps references to the plotter, the data set and
// the statistics record, so it must not outlive them; PlotProductIntegrity uses it as a temporary
// within one statement.
class TIntegrityPlot
{
public:
    TIntegrityPlot(TReportGraphPlotter& plotter, int channel)
        : p_(plotter), d_(plotter.DataSet()), channel_(channel), r_(d_.Channel(channel).ColdChain.PIPStatistics),
          colour_(PIColour())
    {
    }

    // Turns the table's point numbers, counted from 1, into samples; at() throws for a number
    // outside 1 to 7.
    std::int32_t Phase(int n) const
    {
        const std::array<std::int32_t, 7> samples{r_.FirstSample,    r_.CoolZoneEntrySample, r_.BelowEntrySample,
                                                  r_.MinimumSample,  r_.CoolZoneReentrySample,
                                                  r_.AmbientExitSample, r_.LastSample};
        return samples.at(static_cast<std::size_t>(n - 1));
    }

    // Draws the part of the span that is in view, with an arrow head only at an end that is itself
    // visible, so a missing head shows that the span goes on. The samples may come in either
    // order.
    void Span(const QString& text, std::int32_t a, std::int32_t b, int row)
    {
        const TReportGraphGeometry& g = p_.Geometry();
        const double xa = p_.PlotGraphXAtSample(a), xb = p_.PlotGraphXAtSample(b);
        const double left = std::min(xa, xb), right = std::max(xa, xb);
        if (right < g.PlotLeft || left > g.PlotRight)
            return;
        const double y = g.PlotTop + kSpanRows.at(static_cast<std::size_t>(row - 1));
        TReportWriter& w = p_.Writer();
        w.DrawLine(colour_, kSpanPen, std::max(left, g.PlotLeft), y, std::min(right, g.PlotRight), y);
        if (left >= g.PlotLeft)
            p_.PlotArrowHead(colour_, {left, y}, {-1, 0}, 1.7, 1.02);
        if (right <= g.PlotRight)
            p_.PlotArrowHead(colour_, {right, y}, {1, 0}, 1.7, 1.02);
        p_.Report().SelectFont(TReportFont::ProductIntegrity);
        // Both end samples count: from sample 10 to 15 is 6 sample periods.
        const QString label = text + QStringLiteral(" = ") +
                              DurationHoursText((std::abs(b - a) + 1) * d_.SamplePeriod);
        const double half = w.TextWidth(label) / 2;
        // Centres the label on the visible part and then pushes it inside the plot. The inner max
        // keeps the upper bound from falling below the lower one, which std::clamp requires: with
        // a plot from 20 to 60 and a label 50 wide both bounds are 45, and the label starts at the
        // left edge.
        const double centre = std::clamp((std::max(left, g.PlotLeft) + std::min(right, g.PlotRight)) / 2,
                                         g.PlotLeft + half, std::max(g.PlotLeft + half, g.PlotRight - half));
        p_.PlotTextCentred(label, centre, y - w.LineHeight());
        Instant(a, y);
        Instant(b, y);
    }

    // Ties an end of a span to the trace by a dashed vertical with a 1 mm tick at either end.
    void Instant(std::int32_t sample, double row)
    {
        const TReportGraphGeometry& g = p_.Geometry();
        const double x = p_.PlotGraphXAtSample(sample);
        if (x < g.PlotLeft || x > g.PlotRight)
            return;
        // Clamped so that the line stops at the plot's edge when the trace runs outside the value
        // range.
        const double trace = std::clamp(p_.PlotGraphYAtSample(channel_, sample), g.PlotTop, g.PlotBottom);
        p_.PlotDashedVertical(colour_, kInstantPen, row, trace, x, 1, 1);
        for (const double y : {row, trace})
            p_.Writer().DrawLine(colour_, kInstantPen, x - 0.5, y, x + 0.5, y);
    }

    // Diagonal strokes between the lower limit line and the trace from P3 to P5, where the trace lies
    // below; each stroke row is run together into one line per stretch.
    void Hatch()
    {
        const TReportGraphGeometry& g = p_.Geometry();
        const double limit = p_.PlotGraphYAtLoggedValue(d_.Channel(channel_).DisplayLowerLimit);
        const double from = std::max(g.PlotLeft, p_.PlotGraphXAtSample(Phase(3)));
        const double to = std::min(g.PlotRight, p_.PlotGraphXAtSample(Phase(5)));
        if (!(to > from) || limit > g.PlotBottom)
            return;
        const QRgb colour = ChannelTraceColours(channel_).Below;
        const double top = std::max(limit, g.PlotTop);
        const double depth = g.PlotBottom - top;
        const int columns = static_cast<int>((to - from) / kHatchStep);
        std::vector<double> trace(static_cast<std::size_t>(columns) + 1);
        for (int c = 0; c <= columns; ++c)
            trace[static_cast<std::size_t>(c)] = TraceY(from + c * kHatchStep);
        // Stroke rows run down to the right; the first starts far enough left to reach the corner.
        for (double offset = -std::ceil((to - from) / kHatchRows) * kHatchRows; offset < depth; offset += kHatchRows) {
            // First column of the stretch being collected, or -1 while none is open.
            int runStart = -1;
            // The one extra column is never inside, so a stretch still open at the last real
            // column is closed and drawn.
            for (int c = 0; c <= columns + 1; ++c) {
                const double y = top + offset + c * kHatchStep;
                // A stroke's piece counts only if it lies wholly between the limit and the trace.
                // The column test comes first because it also guards the index into trace.
                const bool inside = c <= columns && y >= top && y + kHatchStep <= trace[static_cast<std::size_t>(c)];
                if (inside && runStart < 0)
                    runStart = c;
                if (!inside && runStart >= 0) {
                    const double x0 = from + runStart * kHatchStep, x1 = from + c * kHatchStep;
                    const double y0 = top + offset + runStart * kHatchStep;
                    p_.Writer().DrawLine(colour, kMeanPen, x0, y0, x1, y0 + (x1 - x0));
                    runStart = -1;
                }
            }
        }
    }

    // A missing reading has no trace to hatch down to.
    double TraceY(double x) const
    {
        // Minus infinity fails the comparison in Hatch for every stroke, so the hatching breaks
        // off at the gap.
        const std::int32_t i = p_.PlotGraphSampleAtX(x);
        if (!IsPresentValue(d_.GetSampleValue(channel_, i)))
            return -std::numeric_limits<double>::infinity();
        return p_.PlotGraphYAtSample(channel_, i);
    }

    void ResultText()
    {
        const TReportGraphGeometry& g = p_.Geometry();
        p_.Report().SelectFont(TReportFont::ProductIntegrity);
        TReportWriter& w = p_.Writer();
        const double centre = (g.PlotLeft + g.PlotRight) / 2;
        p_.PlotTextCentred(r_.ResultText, centre, g.PlotTop + 1);
        const double half = w.TextWidth(r_.ResultText) / 2;
        const double y = g.PlotTop + 1 + w.LineHeight() + 0.5;
        w.DrawLine(colour_, kSpanPen, centre - half, y, centre + half, y);
    }

    // Picks the table entry that fits the record and draws its spans; the hatching and the result
    // text do not depend on a match. For example, end state 5, start zone 1 and a minimum of 1.5
    // under a limit of 2 select the entry {5, 1, 1} with five spans.
    void Run()
    {
        const double rangeMinimum = d_.Channel(channel_).Statistics.at(ChannelStatistics::StartToEnd).Minimum;
        const bool below = rangeMinimum < d_.Channel(channel_).DisplayLowerLimit;
        for (const TIntegrityRow& row : IntegrityRows()) {
            if (row.State != r_.EndState || row.Phase != r_.StartZone ||
                (row.MinimumBelow >= 0 && row.MinimumBelow != static_cast<int>(below)))
                continue;
            for (const TSpan& s : row.Spans)
                Span(SpanText(s.Text), Phase(s.From), Phase(s.To), s.Row);
            // A dashed line at the level of the minimum, from the cool zone entry to the ambient
            // exit.
            if (row.Minimum) {
                const double y = p_.PlotGraphYAtSample(channel_, r_.MinimumSample);
                p_.PlotDashedHorizontal(ChannelTraceColours(channel_).Below, kLimitPen,
                                        p_.PlotGraphXAtSample(Phase(2)), p_.PlotGraphXAtSample(Phase(6)), y, 0.5, 0.5);
            }
            Span(QStringLiteral("Time to cool to min."), Phase(1), Phase(4), 3);
            Span(QStringLiteral("Time to warm from min."), Phase(4), Phase(6), 3);
            break;
        }
        if (below)
            Hatch();
        ResultText();
    }

private:
    TReportGraphPlotter& p_;
    // Must stay declared before r_, which is initialised from it; members are initialised in the
    // order of declaration.
    const TKV6LoggerDataSet& d_;
    int channel_;
    const TPIPStatisticsRecord& r_;
    QRgb colour_;
};

} // namespace

void PlotProductIntegrity(TReportGraphPlotter& plotter, int channel)
{
    TIntegrityPlot(plotter, channel).Run();
}

} // namespace kvw
