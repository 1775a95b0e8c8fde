/*
 * Paints the statistics annotations of the graph into layers: level lines for the mean and MKT,
 * the rate-of-cooling flags and the product temperature rise alert. Where things go is decided by
 * PlanLevelLine and RateOfCoolingFlags; the code here turns those plans into pixels. Each layer
 * function prepares its layer first, then draws for the temperature channels of the displayed
 * parameter. Drawn areas are reported to the layer through Touch, directly or by the shared
 * drawing helpers.
 */
#include "datawindow/graph/GraphPainters.h"

#include "datawindow/graph/GraphAnnotations.h"
#include "datawindow/graph/GraphPictures.h"
#include "datawindow/graph/GraphTraceDecimation.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <exception>

namespace kvw {

namespace {

constexpr QRgb kArrowGrey = 0xFF808080;
constexpr QRgb kRiseTextColour = 0xFF7F0000;

QFont AnnotationFont()
{
    return GraphFont(8);
}

// The direction is 1 for an arrow pointing right and -1 for one pointing left. The base lies 7
// pixels behind the tip: a left arrow with its tip at 0 has its base at x = 7.
void LevelArrow(QPainter& p, TGraphLayer& layer, int tipX, int y, int direction)
{
    const QPolygon shape({QPoint(tipX, y), QPoint(tipX - 7 * direction, y - 2), QPoint(tipX - 7 * direction, y + 2)});
    p.setPen(QColor::fromRgba(kArrowGrey));
    p.setBrush(QColor::fromRgba(kArrowGrey));
    p.drawPolygon(shape);
    layer.Touch(shape.boundingRect());
}

// A diamond outline in the line's colour around a white cross, 5 by 5 pixels centred on the point;
// the touched rectangle covers exactly that.
void EndMarker(QPainter& p, TGraphLayer& layer, const QColor& colour, int x, int y)
{
    p.setPen(colour);
    const QLine diamond[] = {{x - 2, y, x, y - 2}, {x, y - 2, x + 2, y}, {x + 2, y, x, y + 2}, {x, y + 2, x - 2, y}};
    p.drawLines(diamond, 4);
    p.setPen(Qt::white);
    p.drawLine(x - 1, y, x + 1, y);
    p.drawLine(x, y - 1, x, y + 1);
    layer.Touch(QRect(x - 2, y - 2, 5, 5));
}

}  // namespace

// Draws onto a layer the caller has already prepared, so several level lines can share one. The
// value must be in the units of the graph's vertical axis, and offset moves the label along the
// line to make room for another one.
void DrawGraphLevelLine(TGraphLayer& layer, const TGraphPaintContext& c, const QString& text, const QColor& colour,
                        double value, int offset)
{
    const TKV6LoggerDataSet& d = c.DataSet;
    const int w = c.View.Width;
    const int y = c.View.YAtValue(value);
    const int xs = c.View.XAtTime(d.SampleTime(d.StartSample));
    const int xe = c.View.XAtTime(d.SampleTime(d.EndSample));
    const TLevelLinePlan plan = PlanLevelLine(xs, xe, w);
    // An image takes one active painter at a time. This one ends with the call, and
    // DrawGraphMeanAndMKTLayer opens none of its own around it.
    QPainter p(&layer.Image());
    p.setFont(AnnotationFont());
    if (plan.LeftArrow)
        LevelArrow(p, layer, 0, y, -1);
    if (plan.RightArrow)
        LevelArrow(p, layer, w - 1, y, 1);
    if (plan.Dashed)
        DrawDashedLevel(p, layer, colour, plan.DashFrom, plan.DashTo, y);
    if (plan.StartMarker)
        EndMarker(p, layer, colour, xs, y);
    if (plan.EndMarker)
        EndMarker(p, layer, colour, xe, y);
    p.setPen(colour);
    switch (plan.Text) {
    case TLevelLinePlan::TText::AfterLeftArrow: DrawLayerText(p, layer, offset + 9, y - 14, text); break;
    case TLevelLinePlan::TText::LeftOfStart: DrawLayerText(p, layer, xs + offset + 9, y - 14, text); break;
    // The offset counts from the right edge here, so that a second label goes to the left of the
    // first instead of off the layer.
    case TLevelLinePlan::TText::RightAligned:
        DrawLayerText(p, layer, w - offset - QFontMetrics(p.font()).horizontalAdvance(text), y - 14, text);
        break;
    }
}

void DrawGraphMeanAndMKTLayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    layer.Prepare(c.View.Width, c.View.Height);
    const TKV6LoggerDataSet& d = c.DataSet;
    const QColor meanColour(0, 128, 0);
    const QColor mktColour(178, 34, 34);
    // Must use the same font as DrawGraphLevelLine, or the offset computed from it would not match
    // the label as drawn.
    const QFontMetrics metrics(AnnotationFont());
    const auto mean = [&](int channel) {
        return d.Channel(channel).Statistics.at(ChannelStatistics::StartToEnd).Mean;
    };
    // Start and end around missing samples only: there is no mean and no MKT to draw.
    const auto measured = [&](int channel) {
        return d.Channel(channel).Statistics.at(ChannelStatistics::StartToEnd).Count > 0;
    };
    for (int channel : GraphTemperatureChannels(c.DisplayedParameter)) {
        if (!measured(channel))
            continue;
        // Stays 0 when the mean is not shown, so the MKT label then takes the first place.
        int offset = 0;
        if (c.Settings.ShowMean) {
            const QString text = SafeFormat(QStringLiteral("Mean = %s"), {DisplayTemperature3WithUnit(mean(channel))});
            DrawGraphLevelLine(layer, c, text, meanColour, mean(channel), 0);
            // A mean label 80 pixels wide moves the MKT label by 86, which keeps the two apart
            // when both lines lie at nearly the same height.
            offset = metrics.horizontalAdvance(text) + 6;
        }
        if (c.Settings.ShowMKT) {
            const double mkt = d.Channel(channel).ColdChain.MKT;
            DrawGraphLevelLine(layer, c, SafeFormat(QStringLiteral("MKT = %s"), {DisplayTemperature3WithUnit(mkt)}),
                               mktColour, mkt, offset);
        }
    }
    // Humidity has a mean line but no MKT. The label shows the mean itself, while the line's
    // height comes from ChannelGraphValue, which converts it to the graph's vertical axis.
    if (c.Settings.ShowMean && SelectionShowsChannel(static_cast<std::uint8_t>(c.DisplayedParameter), 2) &&
        measured(2))
        DrawGraphLevelLine(layer, c, SafeFormat(QStringLiteral("Mean = %s"), {Humidity3WithUnitText(mean(2))}),
                           meanColour, ChannelGraphValue(c, 2, mean(2)), 0);
}

void DrawGraphRateOfCoolingLayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    // Done before the setting is tested, so the layer is prepared for this view even when the
    // flags are switched off.
    layer.Prepare(c.View.Width, c.View.Height);
    if (!c.Settings.ShowROC)
        return;
    QPainter p(&layer.Image());
    // The flags are drawn in the order of the list, so a later flag lies over an earlier one where
    // they overlap.
    for (int channel : GraphTemperatureChannels(c.DisplayedParameter))
        for (const TGraphFlag& flag :
             RateOfCoolingFlags(c.DataSet, channel, c.Settings.ROCZonesToShow, c.Settings.ROCTemperature.data()))
            DrawGraphFlagAtSample(p, layer, c, channel, flag.Picture, flag.Sample);
}

void DrawGraphRiseAlertLayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    layer.Prepare(c.View.Width, c.View.Height);
    if (!c.Settings.ShowCoolingAlerts)
        return;
    const TKV6LoggerDataSet& d = c.DataSet;
    QPainter p(&layer.Image());
    p.setFont(AnnotationFont());
    for (int channel : GraphTemperatureChannels(c.DisplayedParameter)) {
        const TColdChainStatistics& results = d.Channel(channel).ColdChain;
        const std::int32_t sample = results.CoolingRiseSample;
        // The sample number is checked against 1..SamplesLogged before it is used to look up a
        // time and a value below.
        if (!results.CoolingRiseDetected || sample < 1 || sample > d.SamplesLogged)
            continue;
        DrawGraphFlagAtSample(p, layer, c, channel, 14, sample);
        p.setPen(QColor::fromRgba(kRiseTextColour));
        // The text's top left corner is the sample's own point, and the added spaces set it off
        // from the trace.
        DrawLayerText(p, layer, c.View.XAtTime(d.SampleTime(sample)),
                      c.View.YAtValue(d.GetSampleValue(channel, sample)),
                      QLatin1Char(' ') + Translate(QStringLiteral("Product temperature rise limit exceeded")) +
                          QLatin1Char(' '));
    }
}

}  // namespace kvw
