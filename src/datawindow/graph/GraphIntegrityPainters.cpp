/*
 * Draws two overlays of the logger graph: the refrigeration-index axis with its traces, and the
 * product-integrity spans, hatch and result text. Each public function first prepares its layer,
 * stops there when its setting is off, and otherwise goes through the temperature channels of the
 * displayed parameter. Time is turned into columns and values into rows through the context, while
 * the series and the statistics are read from the data set. Drawing and bookkeeping go together:
 * what is painted into the layer's image must also be reported with Touch, since the layer is
 * composed and cleared only in the regions reported.
 */
#include "datawindow/graph/GraphPainters.h"

#include "datawindow/graph/GraphAnnotations.h"
#include "datawindow/graph/GraphPictures.h"
#include "datawindow/graph/GraphPixelCanvas.h"
#include "datawindow/graph/GraphTraceDecimation.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/Rounding.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <exception>
#include <optional>

namespace kvw {

namespace {

// The colours are 0xAARRGGBB, so the leading FF makes each of them opaque.
constexpr QRgb kSpanColour = 0xFFFF00FF;
constexpr QRgb kTickColour = 0xFF007F00;
constexpr QRgb kHatchColour = 0xFF0000FF;
constexpr QRgb kResultColour = 0xFFFF0000;
// The arrow pictures are 5 by 5 pixels. The same width serves as the slack by which a span's end
// may pass the edge of the view and still count as visible.
constexpr int kArrowWidth = 5;
constexpr int kRIAxisInset = 20;

// The refrigeration-index series of a channel as a trace over the marked samples, on channel 1's scale.
void DrawRITrace(TGraphLayer& layer, const TGraphPaintContext& c, int channel, const TRIStatisticsRecord& scale)
{
    const TKV6LoggerDataSet& d = c.DataSet;
    const TDynamicArrayOfDouble& values = d.Channel(channel).ColdChain.RIStatistics.RIValues;
    // The series may be shorter or longer than the marked range, so the smaller of the two counts.
    // Samples 10 to 14 give at most 5 values; a range that ends before it starts gives 0 and
    // nothing is drawn.
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(
        values.size(), static_cast<std::size_t>(std::max(d.EndSample - d.StartSample + 1, 0))));
    if (count < 1)
        return;
    const int w = c.View.Width;
    const auto y = [&](double v) { return RIAxisY(v, scale.RIChartMaximum, scale.RIChartMinimum, c.View.Height); };
    // The first value belongs to StartSample, so position k, counted from 1, is values[k - 1] and
    // stands at FirstTime + (k - 1) * Period.
    const TTraceSamples samples{std::span<const double>(values.data(), static_cast<std::size_t>(count)),
                                d.SampleTime(d.StartSample), d.SamplePeriod};
    // Points are joined only where they stand on the layer; the first one starts the line.
    std::int32_t first = 1, last = count;
    while (first <= count && c.View.XAtTime(samples.FirstTime + (first - 1) * samples.Period) < 0)
        ++first;
    while (last >= first && c.View.XAtTime(samples.FirstTime + (last - 1) * samples.Period) >= w)
        --last;
    QPoint previous(c.View.XAtTime(samples.FirstTime), y(values[0]));
    // Circles appear only when neighbouring samples are more than 13 pixels apart. At 1440 pixels
    // per day, a period of 1/96 day gives 15 pixels and circles, while 1/144 day gives 10 and
    // none.
    const bool circles = c.View.PixelsPerDay * d.SamplePeriod > 13;
    std::vector<QPoint> joined;
    // The trace's bounds in bands of columns: a few rectangles, yet a trace crossing the whole
    // surface does not make the whole surface be composed; a region of thousands would cost more.
    constexpr int kBandWidth = 64;
    QRect band;
    const QColor colour = c.Settings.RIAxisColour;  // the axis colour draws the traces too
    {
        TGraphLineBatch lines(layer.Image());
        for (const TTraceColumn& column : DecimateTrace(c.View, samples, first, last, TTraceBlockIndex())) {
            const QPoint point(column.X, y(column.First));
            // A column is entered from the previous column's last value to its own first value.
            // The vertical stroke below then covers its extremes, so a peak between the two is not
            // lost when many samples share a column.
            lines.Add(colour, previous.x(), previous.y(), point.x(), point.y());
            if (column.Minimum != column.Maximum)
                lines.Add(colour, column.X, y(column.Maximum), column.X, y(column.Minimum));
            // A band starting at column 0 is reported when a column at 64 or beyond arrives. The
            // next band takes in the previous point as well, so the joining line between two bands
            // is covered.
            if (!band.isNull() && column.X - band.left() >= kBandWidth) {
                layer.Touch(band);
                band = QRect();
            }
            band |= QRect(previous, point).normalized() |
                    QRect(QPoint(column.X, y(column.Maximum)), QPoint(column.X, y(column.Minimum)));
            previous = QPoint(column.X, y(column.Last));
            joined.push_back(previous);
        }
    }
    // The last band is still open when the loop ends; without this call the right end of the trace
    // would not be composed.
    layer.Touch(band);
    if (circles) {
        QPainter p(&layer.Image());
        p.setPen(colour);
        // The final sample of the series is added even when it lies beyond the right edge.
        joined.emplace_back(c.View.XAtTime(samples.FirstTime + (count - 1) * samples.Period), y(values[static_cast<std::size_t>(count - 1)]));
        for (const QPoint& point : joined) {
            DrawGraphCircle(p, QRectF(point.x() - 2, point.y() - 2, 4, 4));
            // The 7 by 7 rectangle leaves one pixel around the 4 by 4 circle for the width of the
            // pen.
            layer.Touch(QRect(point.x() - 3, point.y() - 3, 7, 7));
        }
    }
}

}  // namespace

void DrawGraphRILayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    // Prepare also clears the earlier drawing, so it has to come before the test of the setting:
    // switching the index off then leaves an empty layer.
    layer.Prepare(c.View.Width, c.View.Height);
    if (!c.Settings.ShowRI)
        return;
    const int w = c.View.Width;
    const int h = c.View.Height;
    // One axis serves the traces of all the channels drawn, so ticks and traces must share this
    // scale to agree.
    const TRIStatisticsRecord& scale = c.DataSet.Channel(1).ColdChain.RIStatistics;
    QPainter p(&layer.Image());
    p.setPen(c.Settings.RIAxisColour);
    p.drawLine(w - kRIAxisInset, 0, w - kRIAxisInset, h - 1);
    layer.Touch(QRect(w - kRIAxisInset, 0, 1, h));
    RunGraphPainter("DrawRIGrowthAnnotation", [&] {
        p.setFont(c.Settings.AxisFont);
        const int halfM = QFontMetrics(p.font()).boundingRect(QStringLiteral("M")).height() / 2;
        for (double v : RIAxisTicks(scale.RIChartMaximum, scale.RIChartMinimum, scale.RIChartStep)) {
            const int y = RIAxisY(v, scale.RIChartMaximum, scale.RIChartMinimum, h);
            // The tick runs from w - 25 to the axis at w - 20, both ends included, hence the 6
            // pixels reported. With a width of 800 these are columns 775 to 780. The 25 has to
            // follow any change of kRIAxisInset.
            p.drawLine(w - 25, y, w - kRIAxisInset, y);
            layer.Touch(QRect(w - 25, y, 6, 1));
            DrawLayerText(p, layer, w - 64, y - halfM, SafeFormat(QStringLiteral("%1.3f"), {v}));
        }
    });
    // Qt allows one active painter per image, and the traces open their own on this one, so this
    // painter must end first.
    p.end();
    RunGraphPainter("DrawGraphRILayer", [&] {
        for (int channel : GraphTemperatureChannels(c.DisplayedParameter))
            DrawRITrace(layer, c, channel, scale);
    });
}

namespace {

// Draws the product-integrity picture of one channel. It keeps references to the layer and the
// context and an open painter on the layer's image, so it must be short-lived, and two of them
// must not exist for one layer at the same time.
class TIntegrityPainter {
public:
    TIntegrityPainter(TGraphLayer& layer, const TGraphPaintContext& c, int channel)
        : layer_(layer), c_(c), d_(c.DataSet), channel_(channel), ch_(c.DataSet.Channel(channel)),
          pip_(ch_.ColdChain.PIPStatistics), p_(&layer.Image())
    {
        p_.setFont(GraphFont(8));
    }

    void Draw()
    {
        const double maximum = ch_.Statistics.at(ChannelStatistics::StartToEnd).Maximum;
        const double minimum = ch_.Statistics.at(ChannelStatistics::StartToEnd).Minimum;
        const bool below = minimum < ch_.DisplayLowerLimit;
        const TPIPPlan plan = ProductIntegrityPlan(pip_, below);
        // Rows grow downwards, so subtracting 20 places a span above its line and adding 20 below
        // it. With the upper display limit at row 100, InCoolZone gives row 80 and the default
        // case row 120.
        const auto height = [&](TPIPHeight kind) {
            switch (kind) {
            case TPIPHeight::Maximum: return Y(maximum) - 20;
            case TPIPHeight::InCoolZone: return Y(ch_.DisplayUpperLimit) - 20;
            case TPIPHeight::BelowCoolZone: return Y(ch_.DisplayLowerLimit) - 20;
            default: return Y(ch_.DisplayUpperLimit) + 20;
            }
        };
        if (plan.MeanLine)
            DrawDashed2(X(pip_.CoolZoneEntrySample), X(pip_.AmbientExitSample), Y(pip_.MeanTemperature));
        for (const TPIPSpan& span : plan.Spans)
            Span(Translate(span.Label), span.From, span.To, height(span.Height));
        if (below)
            Hatch(minimum);
        ResultText();
    }

private:
    int X(std::int32_t sample) const { return c_.View.XAtTime(d_.SampleTime(sample)); }
    int Y(double value) const { return c_.View.YAtValue(value); }
    // The trace's height at a sample; none at a missing reading.
    std::optional<int> TraceY(std::int32_t sample) const
    {
        const double value = d_.GetSampleValue(channel_, sample);
        return IsPresentValue(value) ? std::optional<int>(Y(value)) : std::nullopt;
    }

    // Dashes start every 12 pixels and the last one is cut at the end: from 0 to 14 they cover 0
    // to 3 and 12 to 14. The ends may come in either order.
    void DrawDashed2(int x1, int x2, int y)
    {
        p_.setPen(QColor::fromRgba(kSpanColour));
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); x += 12)
            p_.drawLine(x, y, std::min(x + 3, std::max(x1, x2)), y);
        layer_.Touch(QRect(QPoint(std::min(x1, x2), y), QPoint(std::max(x1, x2), y)));
    }

    void Arrow(int tipX, int y, TArrowDirection direction)
    {
        // The tip pixel is tipX in both directions: a left arrow starts there, a right arrow ends
        // there. A right arrow with its tip at 100 fills columns 96 to 100.
        const int left = direction == TArrowDirection::Left ? tipX : tipX - kArrowWidth + 1;
        p_.drawImage(left, y - kArrowWidth / 2, Arrow5x5Picture(direction));
    }

    void Tick(std::int32_t sample, int y)
    {
        const int x = X(sample);
        // The dashed lead runs down (or up) to the trace; a missing reading has no trace to meet.
        const int trace = TraceY(sample).value_or(y);
        QPen dashed(QColor::fromRgba(kTickColour));
        dashed.setDashPattern({2, 2});
        p_.setPen(dashed);
        p_.drawLine(x, trace, x, y);
        p_.setPen(QColor::fromRgba(kTickColour));
        p_.drawLine(x, y + 5, x, y - 5);
        // Covers both the lead and the tick. With the trace at row 200 and y at 80 this is rows 75
        // to 200; with the trace at 78 the tick decides, giving rows 75 to 85.
        layer_.Touch(QRect(QPoint(x, std::min(trace, y - 5)), QPoint(x, std::max(trace, y + 5))));
    }

    // A labelled span from sample a to b at height y, with arrowheads at the ends it shows.
    void Span(const QString& label, std::int32_t a, std::int32_t b, int y)
    {
        // Samples are numbered from 1, so a span with an end at 0 or beyond the logged samples is
        // left out together with its ticks.
        if (a < 1 || b < 1 || a > d_.SamplesLogged || b > d_.SamplesLogged)
            return;
        const int w = c_.View.Width;
        const int xa = X(a), xb = X(b);
        int from = 0, to = 0;
        bool leftArrow = false, rightArrow = false;
        // The span starts in view. An end far past the right edge is cut to the edge and loses its
        // arrowhead: with a width of 800, an end at 805 keeps it, while one at 806 is drawn to 800
        // without it.
        if (xa + kArrowWidth >= 0 && xa < w) {
            from = xa;
            to = xb - kArrowWidth > w ? w : xb;
            leftArrow = true;
            rightArrow = !(xb - kArrowWidth > w);
        } else if (xa + kArrowWidth < 0 && xb >= 0) {
            // The span starts left of the view, so its line begins at the edge without a left
            // arrowhead. Spans wholly outside the view fall through to the return.
            from = 0;
            to = xb - kArrowWidth < w ? xb : w;
            rightArrow = xb - kArrowWidth < w;
        } else {
            return;
        }
        p_.setPen(QColor::fromRgba(kSpanColour));
        p_.drawLine(from, y, to, y);
        if (leftArrow)
            Arrow(from, y, TArrowDirection::Left);
        if (rightArrow)
            Arrow(to, y, TArrowDirection::Right);
        layer_.Touch(QRect(QPoint(from, y - kArrowWidth / 2), QPoint(to, y + kArrowWidth / 2)));
        // The duration is that of the whole span from a to b, even when only part of it is in
        // view.
        const QString text = label + QStringLiteral(" = ") + HoursMinutesSecondsText(d_.SampleRangeDuration(a, b));
        const int width = QFontMetrics(p_.font()).horizontalAdvance(text);
        // The label is centred on the visible part and then kept inside the view: for a line from
        // 700 to 800, a text 200 wide and a width of 800, 650 becomes 600. The inner max keeps the
        // upper bound from dropping below 0, which std::clamp does not allow.
        const int left = std::clamp((from + to) / 2 - width / 2, 0, std::max(w - width, 0));
        p_.setPen(QColor::fromRgba(kSpanColour));
        DrawLayerText(p_, layer_, left, y - 16, text);
        Tick(a, y);
        Tick(b, y);
    }

    // Blue dotted diagonals between the lower display limit and the trace while it is below it.
    void Hatch(double minimum)
    {
        const int w = c_.View.Width;
        const int h = c_.View.Height;
        const int yLimit = std::clamp(Y(ch_.DisplayLowerLimit), 0, h);
        const int yMinimum = Y(minimum);
        const int stopX = X(pip_.CoolZoneReentrySample);
        // No hatch where the trace has a gap.
        const auto traceY = [&](int x) { return TraceY(GetGraphSampleAtX(d_, x)).value_or(-1); };
        p_.setPen(QColor::fromRgba(kHatchColour));
        QRect drawn;
        std::vector<QPoint> dots;
        // The diagonals fall at 45 degrees, so the first must start as far left of the entry as
        // the hatch is deep. With the entry at column 300 and rows 150 to 210, it starts at 240
        // and reaches row 210 at column 300.
        for (int start = std::clamp(X(pip_.BelowEntrySample) - (yMinimum - yLimit), 0, w); start < std::min(stopX, w);
             start += 12) {
            for (int x = start, y = yLimit; x < stopX && x < w && y <= yMinimum; x += 2, y += 2)
                if (y < traceY(x) && y + 2 < traceY(x + 2)) {
                    dots.emplace_back(x, y);
                    dots.emplace_back(x + 1, y + 1);
                    drawn |= QRect(x, y, 2, 2);
                }
        }
        // The dots are gathered first and painted in one call, and one bounding rectangle is
        // reported for them all.
        p_.drawPoints(dots.data(), static_cast<int>(dots.size()));
        layer_.Touch(drawn);
    }

    void ResultText()
    {
        const QString prefix = d_.LoggerType == 2 ? d_.ChannelCaption(channel_) + QLatin1Char(' ') : QString();
        const QString text = prefix + pip_.ResultText;
        const QFontMetrics metrics(p_.font());
        // Channel 3 under displayed parameter 5 gets its text one and a half text heights lower. A
        // text height of 12 gives row 28 instead of 10.
        const int y = channel_ == 3 && c_.DisplayedParameter == 5
                          ? static_cast<int>(Round(1.5 * metrics.boundingRect(QStringLiteral("Mg")).height())) + 10
                          : 10;
        p_.setPen(QColor::fromRgba(kResultColour));
        DrawLayerText(p_, layer_, c_.View.Width / 2 - metrics.horizontalAdvance(text) / 2, y, text);
    }

    TGraphLayer& layer_;
    const TGraphPaintContext& c_;
    const TKV6LoggerDataSet& d_;
    int channel_;
    // The members are initialised in the order of declaration, so ch_ must stay ahead of pip_,
    // which is taken from it.
    const TKV6LoggerChannel& ch_;
    const TPIPStatisticsRecord& pip_;
    QPainter p_;
};

}  // namespace

void DrawProductIntegrityLayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    // Prepared once, ahead of the loop: the channels share the layer, and preparing it again for
    // each would erase the ones before.
    layer.Prepare(c.View.Width, c.View.Height);
    if (!c.Settings.ShowProductIntegrity)
        return;
    for (int channel : GraphTemperatureChannels(c.DisplayedParameter)) {
        // Start and end around missing samples only: the product has no profile to show.
        if (c.DataSet.Channel(channel).Statistics.at(ChannelStatistics::StartToEnd).Count < 1)
            continue;
        // The temporary painter object is destroyed at the end of this statement, which frees the
        // image for the next channel's painter.
        RunGraphPainter("DrawProductIntegrityData", [&] { TIntegrityPainter(layer, c, channel).Draw(); });
    }
}

}  // namespace kvw
