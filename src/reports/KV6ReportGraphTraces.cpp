/*
 * Draws the data layer of the printed graph: channel traces, mean and limit lines, flags at
 * notable samples and comment boxes. Every drawing function takes a plotter whose geometry is
 * already set up, reads samples and statistics from its data set and display choices from the
 * global settings, and turns sample numbers and values into page millimetres before drawing.
 * Values pass through ChannelPlotValue on the way to a page height, while limit classes are
 * decided on the unconverted sample value. PlotTrace holds the thinning logic and knows nothing of
 * channels; PlotChannelTrace feeds it heights and colours through callbacks.
 */
#include "reports/KV6ReportGraphMarks.h"

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

constexpr int kHumidityChannel = 2;
constexpr double kTracePen = 0.2;
constexpr double kLimitPen = 0.3;
constexpr double kJoinDistance = 0.1;   // mm between points that are joined one by one
constexpr double kExcursionMargin = 0.05; // mm an extreme must reach past its neighbours to be drawn
constexpr std::int32_t kRingSampleLimit = 50;

// Adapts a fixed ink to the printing settings: unchanged in colour, its grey equivalent in
// greyscale, plain black in monochrome without greyscale.
QRgb Fixed(QRgb colour)
{
    const PrintingSettings& p = GlobalSettings().Printing;
    if (!p.Monochrome)
        return colour;
    return p.GrayScale ? GreyScaleColour(colour) : qRgb(0, 0, 0);
}

// A page point that remembers its sample number, which PlotTrace needs to put extremes back in
// time order and to ask for the segment's colour.
struct TColumnPoint
{
    std::int32_t Sample = 0;
    QPointF Point;
};

} // namespace

// Channel 2 takes the humidity colours and channel 3 the T2 colours; any other number falls
// through to T1.
TTraceColours ChannelTraceColours(int channel)
{
    const ProgramSettings& s = GlobalSettings();
    const PrintingSettings& p = s.Printing;
    const GraphDisplaySettings& g = s.GraphDisplay;
    if (channel == kHumidityChannel)
        return {ReportColour(p.HTraceAboveColour, g.HAboveLimitColor),
                ReportColour(p.HTraceInsideColour, g.HInRangeColor),
                ReportColour(p.HTraceBelowColour, g.HBelowLimitColor)};
    if (channel == 3)
        return {ReportColour(p.T2TraceAboveColour, g.T2AboveLimitColor),
                ReportColour(p.T2TraceInsideColour, g.T2InRangeColor),
                ReportColour(p.T2TraceBelowColour, g.T2BelowLimitColor)};
    return {ReportColour(p.T1TraceAboveColour, g.TAboveLimitColor), ReportColour(p.T1TraceInsideColour, g.TInRangeColor),
            ReportColour(p.T1TraceBelowColour, g.TBelowLimitColor)};
}

// The plot's value mapping is shared with temperature, so under Fahrenheit a humidity number is
// converted as if it were a Fahrenheit reading. 50 becomes 10, the height at which a Fahrenheit
// scale reads 50.
double ChannelPlotValue(int channel, double value)
{
    if (channel == kHumidityChannel && DisplayUnitIsFahrenheit())
        return FahrenheitToCelsius(value);
    return value;
}

// Returns 1 above, 0 inside and -1 below the limits; a value equal to a limit is inside. With TTV
// statistics shown, a temperature channel is judged by its period's limits alone, and the display
// limits are not consulted even if they are shown.
int TraceLimitClass(const TKV6LoggerDataSet& d, int channel, std::int32_t sample)
{
    const ProgramSettings& s = GlobalSettings();
    const TKV6LoggerChannel& c = d.Channel(channel);
    const double v = d.GetSampleValue(channel, sample);
    if (channel != kHumidityChannel && s.StatisticsDisplay.ShowTTVStatistics) {
        const TTTVStatistics& t = c.ColdChain.TTVStatistics;
        // A period length of no samples has no periods: every sample counts as inside.
        if (t.SamplesPerPeriod < 1)
            return 0;
        // Periods count from 1. With StartSample 10 and 60 samples per period, sample 69 gives 59
        // / 60 + 1 = 1 and sample 70 gives 2.
        const std::int32_t period = (sample - d.StartSample) / t.SamplesPerPeriod + 1;
        // Samples past the last period count as inside; the cap at kTTVPeriodCount also keeps the
        // settings lookups below in range.
        if (period < 1 || period > std::min<int>(t.PeriodCount, kTTVPeriodCount))
            return 0;
        const auto j = static_cast<std::size_t>(period - 1);
        if (v > s.StatisticsDisplay.TTVUpper.at(j))
            return 1;
        return v >= s.StatisticsDisplay.TTVLower.at(j) ? 0 : -1;
    }
    if (!s.View.ShowLimits)
        return 0;
    if (v > c.DisplayUpperLimit)
        return 1;
    return v >= c.DisplayLowerLimit ? 0 : -1;
}

// Joins samples first to last, thinning those that crowd together on paper. A point more than
// kJoinDistance to the right of the last drawn one gets its own segment; closer ones are skipped,
// and only their extremes are kept. The value callback returns a page height in millimetres, not a
// logged value, and a non-finite result breaks the line.
void PlotTrace(TReportGraphPlotter& plotter, std::int32_t first, std::int32_t last, double width,
               const std::function<double(std::int32_t)>& value, const std::function<QRgb(std::int32_t)>& colour)
{
    const bool rings = plotter.Geometry().VisibleSamples < kRingSampleLimit;
    bool have = false;
    TColumnPoint drawn;        // the last point the trace reached
    TColumnPoint low, high;    // the extremes among the points skipped since
    TColumnPoint lastSkipped;
    bool skipped = false;
    const auto segment = [&](const TColumnPoint& to) {
        if (rings)
            plotter.PlotSamplePoint(drawn.Point.x(), drawn.Point.y());
        // A segment takes the colour of the sample it ends at, so a trace crossing a limit changes
        // colour on the segment leading to the first sample beyond it.
        plotter.PlotLineR(colour(to.Sample), width, drawn.Point.x(), drawn.Point.y(), to.Point.x(), to.Point.y());
        drawn = to;
    };
    // The skipped points' extremes, in time order, when they reach past both ends of the segment.
    const auto excursions = [&](const TColumnPoint& to) {
        if (!skipped)
            return;
        // Page y grows downwards, so the higher point has the smaller y. Between ends at 40 and 41
        // the bounds are 39.95 and 41.05: a skipped extreme at 38 is drawn, one at 41.03 is not.
        // Both bounds are taken before any segment is drawn, because segment() moves the drawn
        // point.
        const double top = std::min(drawn.Point.y(), to.Point.y()) - kExcursionMargin;
        const double bottom = std::max(drawn.Point.y(), to.Point.y()) + kExcursionMargin;
        std::vector<TColumnPoint> extra;
        if (high.Point.y() < top)
            extra.push_back(high);
        if (low.Point.y() > bottom)
            extra.push_back(low);
        // Sample order keeps the line running forwards in time whichever extreme came first.
        std::sort(extra.begin(), extra.end(), [](const auto& a, const auto& b) { return a.Sample < b.Sample; });
        for (const TColumnPoint& p : extra)
            segment(p);
        skipped = false;
    };
    // The trace reaches the last point before a gap or the end, even when it was close.
    const auto finish = [&] {
        if (!have || !skipped)
            return;
        excursions(lastSkipped);
        if (drawn.Sample != lastSkipped.Sample)
            segment(lastSkipped);
    };
    for (std::int32_t i = first; i <= last; ++i) {
        const double y = value(i);
        if (!std::isfinite(y)) {
            // Must run before have is cleared, since finish() does nothing without a current point
            // and the skipped tail before the gap would be lost.
            finish();
            have = false;
            continue;
        }
        const TColumnPoint p{i, QPointF(plotter.PlotGraphXAtSample(i), y)};
        if (!have) {
            drawn = p;
            have = true;
            skipped = false;
            continue;
        }
        // Distance is measured from the last drawn point, not from the previous sample, so a long
        // run of dense samples still advances by just over 0.1 mm at a time.
        if (p.Point.x() > drawn.Point.x() + kJoinDistance) {
            excursions(p);
            segment(p);
            continue;
        }
        if (!skipped) {
            // The first skipped point starts both extremes; later ones only widen them.
            low = high = p;
            skipped = true;
        }
        if (p.Point.y() < high.Point.y())
            high = p;
        if (p.Point.y() > low.Point.y())
            low = p;
        lastSkipped = p;
    }
    finish();
}

void PlotChannelTrace(TReportGraphPlotter& plotter, int channel)
{
    const TKV6LoggerDataSet& d = plotter.DataSet();
    const TTraceColours colours = ChannelTraceColours(channel);
    const TReportGraphGeometry& g = plotter.Geometry();
    // Sample numbers start at 1, hence the lower bound on the first plotted sample.
    PlotTrace(
        plotter, std::max(1, g.FirstPlottedSample), g.LastPlottedSample, kTracePen,
        [&](std::int32_t i) {
            const double v = d.GetSampleValue(channel, i);
            // An absent reading becomes NaN, which PlotTrace treats as a gap instead of joining
            // across it.
            if (!IsPresentValue(v))
                return std::nan("");
            return plotter.PlotGraphYAtLoggedValue(ChannelPlotValue(channel, v));
        },
        [&](std::int32_t i) {
            const int c = TraceLimitClass(d, channel, i);
            return c > 0 ? colours.Above : c < 0 ? colours.Below : colours.Inside;
        });
}

// The mean covers the start-to-end range, so the dashed line spans only those samples, cut to the
// plot's sides. A mean above or below the plot draws nothing.
void PlotMeanLine(TReportGraphPlotter& plotter, int channel)
{
    const TKV6LoggerDataSet& d = plotter.DataSet();
    const TReportGraphGeometry& g = plotter.Geometry();
    const int colour = GlobalSettings().Printing.MeanColour;
    const double mean = d.Channel(channel).Statistics.at(ChannelStatistics::StartToEnd).Mean;
    const double y = plotter.PlotGraphYAtLoggedValue(ChannelPlotValue(channel, mean));
    const double from = std::max(g.PlotLeft, plotter.PlotGraphXAtSample(d.StartSample));
    const double to = std::min(g.PlotRight, plotter.PlotGraphXAtSample(d.EndSample));
    if (y >= g.PlotTop && y <= g.PlotBottom)
        plotter.PlotDashedHorizontal(ReportColour(colour, colour), kLimitPen, from, to, y, 0.5, 0.5);
}

// Draws the display limits across the whole plot, then, for temperature channels with TTV
// statistics shown, a pair of limits over each period. The periods are laid out as in
// TraceLimitClass, so changing one grouping means changing the other.
void PlotLimitLines(TReportGraphPlotter& plotter, int channel)
{
    const TKV6LoggerDataSet& d = plotter.DataSet();
    const TReportGraphGeometry& g = plotter.Geometry();
    const TKV6LoggerChannel& c = d.Channel(channel);
    const TTraceColours colours = ChannelTraceColours(channel);
    const auto line = [&](double value, QRgb colour, double from, double to) {
        const double y = plotter.PlotGraphYAtLoggedValue(ChannelPlotValue(channel, value));
        // The to > from test drops periods lying wholly outside the plot's sides, whose ends cross
        // over once cut to the edges.
        if (y >= g.PlotTop && y <= g.PlotBottom && to > from)
            plotter.PlotDashedHorizontal(colour, kLimitPen, from, to, y, 0.5, 0.5);
    };
    line(c.DisplayUpperLimit, colours.Above, g.PlotLeft, g.PlotRight);
    line(c.DisplayLowerLimit, colours.Below, g.PlotLeft, g.PlotRight);
    const StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    const TTTVStatistics& t = c.ColdChain.TTVStatistics;
    if (channel == kHumidityChannel || !s.ShowTTVStatistics || t.SamplesPerPeriod < 1)
        return;
    for (int p = 0; p < std::min<int>(t.PeriodCount, kTTVPeriodCount); ++p) {
        const std::int32_t a = d.StartSample + p * t.SamplesPerPeriod;
        // The last period may be cut short: starting at sample 1 with 60 per period and 100
        // logged, the second runs from 61 to 100.
        const std::int32_t b = std::min(a + t.SamplesPerPeriod - 1, d.SamplesLogged);
        const double from = std::max(g.PlotLeft, plotter.PlotGraphXAtSample(a));
        const double to = std::min(g.PlotRight, plotter.PlotGraphXAtSample(b));
        line(s.TTVUpper.at(static_cast<std::size_t>(p)), colours.Above, from, to);
        line(s.TTVLower.at(static_cast<std::size_t>(p)), colours.Below, from, to);
    }
}

namespace {

// Sample numbers outside 1 to SamplesLogged are ignored, so callers can pass positions from
// statistics or markers unchecked.
void FlagAtSample(TReportGraphPlotter& plotter, int channel, std::int32_t sample, QRgb panel, TFlagGlyph glyph,
                  QRgb glyphColour)
{
    const TKV6LoggerDataSet& d = plotter.DataSet();
    if (sample < 1 || sample > d.SamplesLogged)
        return;
    const double y = plotter.PlotGraphYAtLoggedValue(ChannelPlotValue(channel, d.GetSampleValue(channel, sample)));
    plotter.PlotFlag(plotter.PlotGraphXAtSample(sample), y, panel, glyph, glyphColour);
}

} // namespace

void PlotMinMaxAndMarkerFlags(TReportGraphPlotter& plotter, int channel)
{
    const TKV6LoggerDataSet& d = plotter.DataSet();
    const ProgramSettings& s = GlobalSettings();
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    if (s.View.ShowMinAndMax) {
        // With ROC statistics shown, PlotROCFlags marks a temperature channel's maximum with flag
        // One, so the North flag is left out there. Humidity keeps it.
        if (!(channel != kHumidityChannel && s.StatisticsDisplay.ShowROCStatistics))
            FlagAtSample(plotter, channel, d.MaximumSampleInRange(channel), white, TFlagGlyph::North, qRgb(255, 0, 0));
        FlagAtSample(plotter, channel, d.MinimumSampleInRange(channel), white, TFlagGlyph::South, qRgb(0, 0, 255));
    }
    if (s.View.ShowStartAndEnd) {
        FlagAtSample(plotter, channel, 1, qRgb(0, 128, 0), TFlagGlyph::West, white);
        FlagAtSample(plotter, channel, d.SamplesLogged, qRgb(255, 0, 0), TFlagGlyph::East, white);
        FlagAtSample(plotter, channel, d.StartSample, qRgb(0, 255, 0), TFlagGlyph::Start, black);
        FlagAtSample(plotter, channel, d.EndSample, qRgb(128, 128, 128), TFlagGlyph::End, white);
    }
    if (s.View.ShowMarkers)
        for (const TMarkerEntry& m : d.Markers)
            FlagAtSample(plotter, channel, m.SampleNumber, qRgb(255, 0, 0), TFlagGlyph::Alert, qRgb(255, 255, 0));
}

// Flag One stands at the maximum and the following numbers at the ends of the earlier stages, with
// End closing the last zone shown. For three zones that is One, Two at stage end 0, Three at stage
// end 1 and End at stage end 2.
void PlotROCFlags(TReportGraphPlotter& plotter, int channel)
{
    const TKV6LoggerDataSet& d = plotter.DataSet();
    const QRgb panel = qRgb(255, 255, 255), text = qRgb(0, 0, 0);
    FlagAtSample(plotter, channel, d.MaximumSampleInRange(channel), panel, TFlagGlyph::One, text);
    const int zones = std::clamp(GlobalSettings().StatisticsDisplay.ROCZonesToShow, 1, kROCStageCount);
    const TROCStatistics& roc = d.Channel(channel).ColdChain.ROCStatistics;
    // Needs at least kROCStageCount - 1 glyphs, as the loop indexes it up to zones - 2.
    static constexpr TFlagGlyph numbers[] = {TFlagGlyph::Two, TFlagGlyph::Three, TFlagGlyph::Four, TFlagGlyph::Five};
    for (int n = 1; n < zones; ++n)
        FlagAtSample(plotter, channel, roc.ROCStageEnd.at(static_cast<std::size_t>(n - 1)), panel, numbers[n - 1],
                     text);
    FlagAtSample(plotter, channel, roc.ROCStageEnd.at(static_cast<std::size_t>(zones - 1)), panel, TFlagGlyph::End,
                 text);
}

void PlotGraphComments(TReportGraphPlotter& plotter)
{
    const TKV6LoggerDataSet& d = plotter.DataSet();
    const PrintingSettings& p = GlobalSettings().Printing;
    const TReportGraphGeometry& g = plotter.Geometry();
    TReportWriter& w = plotter.Writer();
    const QRgb ink = Fixed(qRgb(128, 0, 0));
    // Converts a 2.25 mm text height to points, rounded to 6. The font is set before the loop
    // because the width measurements below depend on it.
    w.SetFont({QStringLiteral("Tahoma"), std::round(2.25 / 25.4 * 72), 0}, ink);
    const double most = p.CommentMaxLength;
    for (std::size_t n = 0; n < d.Comments.size(); ++n) {
        const TKV6CommentEntry& c = d.Comments[n];
        QString text = p.GraphCommentsIndexOnly ? QString::number(n + 1) : c.Title;
        const double x = plotter.PlotGraphXAtLDSDateTime(c.LDSDateTimePosition);
        const double y = plotter.PlotGraphYAtLoggedValue(c.ValuePosition);
        const double dots = w.TextWidth(QStringLiteral(".."));
        bool cut = false;
        // Shortens the text until it, the dots and 2 mm of padding stay under the maximum length;
        // a very small maximum can empty it.
        while (!text.isEmpty() && w.TextWidth(text) + dots + 2 >= most) {
            // A character stored as a surrogate pair loses both halves together, so no broken half
            // remains.
            text.chop(text.size() > 1 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
            cut = true;
        }
        if (cut || x + w.TextWidth(text) + 2 > g.Box.right())
            text += QStringLiteral("..");
        // The inner maximum keeps the upper bound from falling below 3, since std::clamp is
        // undefined when its bounds are reversed.
        const double width = std::clamp(w.TextWidth(text) + 2, 3.0, std::max(3.0, most));
        // The box's lower left corner sits on the comment's time and value, so it extends up and
        // to the right from there.
        const QRectF box(x, y - 3, width, 3);
        w.DrawRoundedRectangle(box, 0.75, ink, 0.04, qRgb(255, 251, 240));
        w.SetFontColour(ink);
        w.PrintAt(text, box.center().x(), box.center().y() + w.Ascent() / 2 - 0.15, TReportTextAlign::Center);
    }
}

} // namespace kvw
