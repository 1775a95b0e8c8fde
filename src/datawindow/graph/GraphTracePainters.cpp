/*
 * Paints the data layers of a trip graph: a channel's trace with its flags, the trip's markers,
 * and the dashed limit lines. Each layer painter first prepares its layer for the view's size,
 * then draws into the layer's image and marks the rectangles it touched. Samples and display
 * limits pass through ChannelGraphValue before the view turns them into y, while colours are
 * chosen from the values as stored. The trace arrives from DecimateTrace as columns and is drawn
 * as lines, then point markers, then flags. The marker layer works out the trace flags' rectangles
 * again so that its own flags can move clear of them.
 */
#include "datawindow/graph/GraphPainters.h"

#include "datawindow/graph/GraphAnnotations.h"
#include "datawindow/graph/GraphPictures.h"
#include "datawindow/graph/GraphPixelCanvas.h"
#include "datawindow/graph/GraphTraceDecimation.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace kvw {

namespace {

// Dashes of 4 pixels in a period of 12 leave 8 pixels open. The period must stay above zero, or
// the loop in DrawDashedLevel would not advance.
constexpr int kDashOn = 4;
constexpr int kDashPeriod = 12;

// Turns stored values of one channel into a y and a colour. It holds references to the paint
// context and the colours, so it must not outlive them.
struct TTraceDraw {
    const TGraphPaintContext& Context;
    int Channel;
    const TTraceColours& Colours;
    double Upper, Lower;  // display limits, as stored

    int Y(double value) const { return Context.View.YAtValue(ChannelGraphValue(Context, Channel, value)); }
    const QColor& ColourOf(double value) const { return Colours.Of(value, Upper, Lower); }
};

// The column's vertical extent, split where it crosses the display limits.
void AddColumnSpan(TGraphLineBatch& batch, const TTraceDraw& t, const TTraceColumn& c)
{
    // y grows downwards, so the maximum has the smaller y. With limits 8 and 2 at y 20 and 80, a
    // column from 10 at y 0 to 0 at y 100 gives Above 0 to 19, InRange 20 to 80 and Below 81 to
    // 100: the pieces meet without sharing a pixel.
    const int yTop = t.Y(c.Maximum);
    const int yBottom = t.Y(c.Minimum);
    const int yUpper = t.Y(t.Upper);
    const int yLower = t.Y(t.Lower);
    if (c.Maximum > t.Upper)
        batch.Add(t.Colours.Above, c.X, yTop, c.X, c.Minimum > t.Upper ? yBottom : std::min(yBottom, yUpper - 1));
    if (c.Maximum >= t.Lower && c.Minimum <= t.Upper)
        batch.Add(t.Colours.InRange, c.X, c.Maximum > t.Upper ? std::max(yTop, yUpper) : yTop, c.X,
                  c.Minimum < t.Lower ? std::min(yBottom, yLower) : yBottom);
    if (c.Minimum < t.Lower)
        batch.Add(t.Colours.Below, c.X, c.Maximum < t.Lower ? yTop : std::max(yTop, yLower + 1), c.X, yBottom);
}

// The flags planted on a channel's trace, in drawing order.
std::vector<TGraphFlag> TraceFlags(const TGraphPaintContext& c, int channel)
{
    const TKV6LoggerDataSet& d = c.DataSet;
    // Each entry is a picture number and a 1-based sample. Later entries are painted over earlier
    // ones where they meet. TraceFlagRects walks the same list, so the markers also avoid a flag
    // added here.
    std::vector<TGraphFlag> flags;
    if (c.Settings.ShowStartAndEnd)
        flags.insert(flags.end(), {{2, d.StartSample}, {3, d.EndSample}});
    flags.insert(flags.end(), {{0, 1}, {1, d.SamplesLogged}});
    if (c.Settings.ShowMinAndMax)
        flags.insert(flags.end(), {{5, d.MaximumSampleInRange(channel)}, {4, d.MinimumSampleInRange(channel)}});
    return flags;
}

void DrawTraceFlags(QPainter& p, TGraphLayer& layer, const TGraphPaintContext& c, int channel)
{
    for (const TGraphFlag& flag : TraceFlags(c, channel))
        DrawGraphFlagAtSample(p, layer, c, channel, flag.Picture, flag.Sample);
}

// Where a flag stands at a point of the view; empty when its value is out of sight.
QRect FlagRectAtValue(const TGraphView& view, double value, TDateTime time)
{
    // Written as a negated range test so that a NaN, for which both comparisons fail, is turned
    // away too.
    if (!(value >= view.BottomEdgeValue() && value <= view.TopValue))
        return {};
    // A point at (100, 50) puts the flag's corner at (99, 36). DrawGraphFlagAtValue uses the same
    // offsets; change both together, or markers will avoid the wrong places. Picture 0 supplies
    // the size for every flag.
    return QRect(QPoint(view.XAtTime(time) - 1, view.YAtValue(value) - 14), GraphFlagPicture(0).size());
}

// The rectangles of the flags on the shown channels' traces.
std::vector<QRect> TraceFlagRects(const TGraphPaintContext& c)
{
    const TKV6LoggerDataSet& d = c.DataSet;
    std::vector<QRect> rects;
    for (int channel = 1; channel <= 3; ++channel) {
        if (!SelectionShowsChannel(static_cast<std::uint8_t>(c.DisplayedParameter), channel))
            continue;
        for (const TGraphFlag& flag : TraceFlags(c, channel)) {
            const double value = d.GetSampleValue(channel, flag.Sample);
            // Matches the tests in DrawGraphFlagAtSample, so a flag that has no sample or value to
            // stand at reserves no room.
            if (flag.Sample < 1 || flag.Sample > d.SamplesLogged || !IsPresentValue(value))
                continue;
            const QRect rect = FlagRectAtValue(c.View, ChannelGraphValue(c, channel, value), d.SampleTime(flag.Sample));
            if (!rect.isEmpty())
                rects.push_back(rect);
        }
    }
    return rects;
}

}  // namespace

void DrawPointMarker(QPainter& painter, int x, int y)
{
    // Four strokes form a diamond reaching two pixels from the point on each side, and two more a
    // cross inside it. The trace layer marks a 5 by 5 square for this shape, so the two must
    // change together.
    const QLine lines[] = {{x - 2, y, x, y - 2}, {x, y - 2, x + 2, y}, {x + 2, y, x, y + 2},
                           {x, y + 2, x - 2, y}, {x - 1, y, x + 2, y}, {x, y - 1, x, y + 2}};
    painter.drawLines(lines, 6);
}

// Tries whole flag heights upwards first, then downwards, staying within the graph's height. With
// two flags taken, a flag 15 high with its top at 36 tries tops 21 and 6, gives up before -9, then
// tries 51 and on. If no place is free it returns the flag where it was, overlap included.
QRect FlagClearOf(const QRect& flag, const std::vector<QRect>& taken, int height)
{
    const auto clear = [&taken](const QRect& rect) {
        return std::none_of(taken.begin(), taken.end(), [&rect](const QRect& t) { return t.intersects(rect); });
    };
    if (clear(flag))
        return flag;
    // Each flag in the way can push it one step; a step more than there are flags always clears.
    const int steps = static_cast<int>(taken.size()) + 1;
    for (int step = 1; step <= steps && flag.top() - step * flag.height() >= 0; ++step)
        if (const QRect lifted = flag.translated(0, -step * flag.height()); clear(lifted))
            return lifted;
    for (int step = 1; step <= steps && flag.bottom() + step * flag.height() < height; ++step)
        if (const QRect dropped = flag.translated(0, step * flag.height()); clear(dropped))
            return dropped;
    return flag;
}

void DrawGraphFlagAtValue(QPainter& painter, TGraphLayer& layer, const TGraphView& view, int picture, double value,
                          TDateTime time)
{
    if (!(value >= view.BottomEdgeValue() && value <= view.TopValue))
        return;
    const QImage& image = GraphFlagPicture(picture);
    const QPoint at(view.XAtTime(time) - 1, view.YAtValue(value) - 14);
    painter.drawImage(at, image);
    layer.Touch(QRect(at, image.size()));
}

void DrawGraphFlagAtSample(QPainter& painter, TGraphLayer& layer, const TGraphPaintContext& c, int channel, int picture,
                           std::int32_t sample)
{
    const TKV6LoggerDataSet& d = c.DataSet;
    const double value = d.GetSampleValue(channel, sample);
    if (sample >= 1 && sample <= d.SamplesLogged && IsPresentValue(value))
        DrawGraphFlagAtValue(painter, layer, c.View, picture, ChannelGraphValue(c, channel, value), d.SampleTime(sample));
}

void DrawDashedLevel(QPainter& painter, TGraphLayer& layer, const QColor& colour, int x1, int x2, int y)
{
    std::vector<QLine> dashes;
    // From 0 to 13 this gives dashes 0 to 3 and 12 to 13: the last one is cut so that it does not
    // run past x2. With x1 beyond x2 there are no dashes.
    for (int x = x1; x <= x2; x += kDashPeriod)
        dashes.emplace_back(x, y, std::min(x + kDashOn - 1, x2), y);
    painter.setPen(colour);
    painter.drawLines(dashes.data(), static_cast<int>(dashes.size()));
    layer.Touch(QRect(QPoint(std::min(x1, x2), y), QPoint(std::max(x1, x2), y)));
}

void DrawGraphTraceLayer(TGraphLayer& layer, const TGraphPaintContext& c, int channel, const TTraceBlockIndex& index)
{
    layer.Prepare(c.View.Width, c.View.Height);
    if (!SelectionShowsChannel(static_cast<std::uint8_t>(c.DisplayedParameter), channel))
        return;
    const TKV6LoggerDataSet& d = c.DataSet;
    const TKV6LoggerChannel& ch = d.Channel(channel);
    const TTraceDraw t{c, channel, c.Settings.Channel.at(static_cast<std::size_t>(channel - 1)), ch.DisplayUpperLimit,
                       ch.DisplayLowerLimit};
    // One sample beyond each side of the visible range is included so that the line runs on to the
    // graph's edges: visible 100 to 200 gives 99 to 201. The clamps keep the range within the
    // values, as DecimateTrace requires.
    const std::int32_t first = std::max(d.GraphFirstVisibleSample() - 1, 1);
    // Values a channel holds beyond the trip's count are no samples of it.
    const std::int32_t last = std::min({d.GraphLastVisibleSample() + 1, static_cast<std::int32_t>(ch.Samples.size()),
                                        d.SamplesLogged});
    const std::vector<TTraceColumn> columns =
        DecimateTrace(c.View, {ch.Samples, d.LDSDateOfFirstSample, d.SamplePeriod}, first, last, index);

    {
        // Trace pixels are opaque: each column's extent is marked as it is drawn.
        TGraphLineBatch batch(layer.Image());
        QPoint previous;
        for (const TTraceColumn& column : columns) {
            const QPoint point(column.X, t.Y(column.First));
            const int top = t.Y(column.Maximum);
            const int bottom = t.Y(column.Minimum);
            if (column.StartsLine) {
                layer.TouchOpaque(QRect(QPoint(column.X, top), QPoint(column.X, bottom)));
            } else {
                // The join runs from the previous column's last sample to this one's first and
                // takes the colour of the value it arrives at. The marked rectangle spans both the
                // join and this column's extent.
                batch.Add(t.ColourOf(column.First), previous.x(), previous.y(), point.x(), point.y());
                layer.TouchOpaque(QRect(QPoint(std::min(previous.x(), column.X), std::min(top, previous.y())),
                                        QPoint(std::max(previous.x(), column.X), std::max(bottom, previous.y()))));
            }
            if (column.Minimum != column.Maximum)
                AddColumnSpan(batch, t, column);
            previous = QPoint(column.X, t.Y(column.Last));
        }
    }
    // Opened only after the line batch has gone out of scope, so that the two do not work on the
    // same image at once.
    QPainter p(&layer.Image());
    const auto marker = [&](int x, double value) {
        p.setPen(t.ColourOf(value));
        DrawPointMarker(p, x, t.Y(value));
        layer.TouchOpaque(QRect(x - 2, t.Y(value) - 2, 5, 5));
    };
    // A second pass, so that no line of a later column is drawn over a marker. A dense column can
    // have both flags set and then gets a marker at each end.
    for (const TTraceColumn& column : columns) {
        if (column.Marker)
            marker(column.X, column.First);
        if (column.LastMarker)
            marker(column.X, column.Last);
    }
    DrawTraceFlags(p, layer, c, channel);
}

void DrawGraphMarkerLayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    layer.Prepare(c.View.Width, c.View.Height);
    if (!c.Settings.ShowMarkers)
        return;
    const TKV6LoggerDataSet& d = c.DataSet;
    QPainter p(&layer.Image());
    const TDateTime right = c.View.RightEdgeTime();
    // A marker beside a trace's flag (the maximum a sample after it) would cover that flag: it
    // moves up or down clear of it, its pole lengthened to its sample.
    const std::vector<QRect> traceFlags = TraceFlagRects(c);
    for (const TMarkerEntry& marker : d.Markers) {
        if (marker.SampleNumber <= 0 || marker.SampleNumber > d.SamplesLogged)
            continue;
        const TDateTime time = d.SampleTime(marker.SampleNumber);
        if (time < c.View.LeftTime || time > right)
            continue;
        for (int channel = 1; channel <= 3; ++channel) {
            const double value = d.GetSampleValue(channel, marker.SampleNumber);
            const bool shown = SelectionShowsChannel(static_cast<std::uint8_t>(c.DisplayedParameter), channel);
            if (!shown || !IsPresentValue(value))
                continue;
            const QRect at = FlagRectAtValue(c.View, ChannelGraphValue(c, channel, value), time);
            if (at.isEmpty())
                continue;
            const QRect place = FlagClearOf(at, traceFlags, c.View.Height);
            if (place != at) {
                // The pole stands in the sample's own pixel column, one right of the flag's left
                // edge. Lifted from rows 36 to 50 to rows 21 to 35, the flag gets a pole from 21
                // to 50; dropped to rows 51 to 65, one from 50 to 65. The picture is drawn
                // afterwards and lies over it.
                const QLine pole(at.left() + 1, std::min(at.bottom(), place.top()), at.left() + 1,
                                 std::max(at.bottom(), place.bottom()));
                p.setPen(QColor(64, 64, 64));
                p.drawLine(pole);
                layer.Touch(QRect(pole.p1(), pole.p2()));
            }
            p.drawImage(place.topLeft(), GraphFlagPicture(marker.NumberOfMarkers > 1 ? 7 : 6));
            layer.Touch(place);
        }
    }
}

namespace {

void DrawDisplayLimitLines(QPainter& p, TGraphLayer& layer, const TGraphPaintContext& c, int channel)
{
    const TKV6LoggerDataSet& d = c.DataSet;
    const std::int32_t firstVisible = d.GraphFirstVisibleSample();
    const std::int32_t lastVisible = d.GraphLastVisibleSample();
    if (d.StartSample >= lastVisible)
        return;
    // The lines span StartSample to EndSample. On a side where that range goes on beyond the
    // visible samples they run to the graph's edge instead.
    const int x1 = d.StartSample < firstVisible ? 0 : c.View.XAtTime(d.SampleTime(d.StartSample));
    const int x2 = d.EndSample > lastVisible ? c.View.Width : c.View.XAtTime(d.SampleTime(d.EndSample));
    const TKV6LoggerChannel& ch = d.Channel(channel);
    const TTraceColours& colours = c.Settings.Channel.at(static_cast<std::size_t>(channel - 1));
    const auto level = [&](double limit, const QColor& colour) {
        // The limit is stored on the channel's scale and must be converted before it is compared
        // with the view's edges. Outside them it gets no line.
        const double v = ChannelGraphValue(c, channel, limit);
        if (v >= c.View.BottomEdgeValue() && v <= c.View.TopValue)
            DrawDashedLevel(p, layer, colour, x1, x2, c.View.YAtValue(v));
    };
    level(ch.DisplayUpperLimit, colours.Above);
    level(ch.DisplayLowerLimit, colours.Below);
}

void DrawTTVPeriodLines(QPainter& p, TGraphLayer& layer, const TGraphPaintContext& c, int channel)
{
    const TKV6LoggerDataSet& d = c.DataSet;
    const TTTVStatistics& ttv = d.Channel(channel).ColdChain.TTVStatistics;
    const int periods = std::min<int>(ttv.PeriodCount, kGraphTTVPeriods);
    const std::int32_t length = ttv.SamplesPerPeriod;
    // A length below 1 would put e before s, and the loop would not move forward.
    if (length < 1)
        return;
    const TTraceColours& colours = c.Settings.Channel.at(static_cast<std::size_t>(channel - 1));
    std::int32_t s = d.StartSample;
    for (int k = 0; k < periods; ++k) {
        // With StartSample 1, 100 samples per period and EndSample 250, the periods are 1 to 100,
        // 101 to 200 and 201 to 250. The last is cut short and ends the loop even if more periods
        // are counted.
        const std::int32_t e = std::min({d.SamplesLogged, s + length - 1, d.EndSample});
        const int x1 = c.View.XAtTime(d.SampleTime(s));
        const int x2 = c.View.XAtTime(d.SampleTime(e));
        const auto index = static_cast<std::size_t>(k);
        // These levels go to YAtValue without ChannelGraphValue, so the settings must already hold
        // them on the graph's scale.
        DrawDashedLevel(p, layer, colours.Above, x1, x2, c.View.YAtValue(c.Settings.TTVUpper.at(index)));
        DrawDashedLevel(p, layer, colours.Below, x1, x2, c.View.YAtValue(c.Settings.TTVLower.at(index)));
        if (e >= d.EndSample || e >= d.SamplesLogged)
            break;
        s = e + 1;
    }
}

}  // namespace

void DrawGraphLimitLayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    layer.Prepare(c.View.Width, c.View.Height);
    const auto shows = [&](int channel) {
        return SelectionShowsChannel(static_cast<std::uint8_t>(c.DisplayedParameter), channel);
    };
    QPainter p(&layer.Image());
    if (c.Settings.ShowLimits)
        for (int channel = 1; channel <= 3; ++channel)
            if (shows(channel))
                DrawDisplayLimitLines(p, layer, c, channel);
    // Independent of ShowLimits. Period lines are drawn for channels 1 and 3 only; channel 2 can
    // have display limits but no period lines.
    if (c.Settings.ShowTTV)
        for (int channel : {1, 3})
            if (shows(channel))
                DrawTTVPeriodLines(p, layer, c, channel);
}

}  // namespace kvw
