/*
 * Paints the graph's overlays: the shading outside the selected range, the zoom rectangle, the
 * cursor line and the pointer targets. The layer functions share one order: Prepare sizes, places
 * and clears the layer, a painter then draws in the layer's own coordinates, and Touch records the
 * area, without which composing would pass it over. An overlay with nothing to show is left at
 * size 0 by 0. Layers are mostly cut to what is drawn, and their offset puts them in place on the
 * graph.
 */
#include "datawindow/graph/GraphPainters.h"

#include "datawindow/graph/GraphPictures.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvw {

namespace {

constexpr QRgb kZoomFrameColour = 0xFF7F0000;
constexpr QRgb kZoomFrameFaint = 0x807F0000;
constexpr QRgb kZoomFill = 0xFFC0C0C0;
constexpr QRgb kTargetColour = 0xFF7F0000;
constexpr int kArrowSize = 5;
// An odd size has a true middle pixel: 8 pixels lie on each side of pixel 8.
constexpr int kTargetSize = 17;
constexpr int kTargetCentre = 8;
constexpr double kTargetDiameter = 13;

void Tint(QPainter& p, TGraphLayer& layer, const QRect& area)
{
    // Empty when a range line stands at the very edge of the view, with nothing beyond it to tint.
    if (area.width() <= 0 || area.height() <= 0)
        return;
    p.fillRect(area, QColor::fromRgba(kRangeTint));
    layer.Touch(area);
}

void RangeLine(QPainter& p, TGraphLayer& layer, int x, int height)
{
    p.setPen(QColor::fromRgba(kRangeLineColour));
    p.drawLine(x, 0, x, height - 1);
    layer.Touch(QRect(x, 0, 1, height));
}

// A frame along the rectangle's edge, dashed with `on` pixels drawn and `off` left out.
void DashedFrame(QPainter& p, int width, int height, int on, int off)
{
    std::vector<QPoint> points;
    const auto walk = [&](int x, int y, int dx, int dy, int steps, int& counter) {
        for (int i = 0; i < steps; ++i, x += dx, y += dy, ++counter)
            if (counter % (on + off) < on)
                points.emplace_back(x, y);
    };
    int counter = 0;
    // Each side stops one pixel short of its corner, which the next side begins with, so a frame
    // at least 2 pixels each way takes no pixel twice. The shared counter carries the dashes on
    // round the corners. A 4 by 3 frame walks 3 + 2 + 3 + 2 = 10 pixels, its whole edge.
    walk(0, 0, 1, 0, width - 1, counter);
    walk(width - 1, 0, 0, 1, height - 1, counter);
    walk(width - 1, height - 1, -1, 0, width - 1, counter);
    walk(0, height - 1, 0, -1, height - 1, counter);
    // A 1 by 1 rectangle walks no steps at all, so this is its only point.
    if (width == 1 || height == 1)
        points.emplace_back(width - 1, height - 1);
    p.drawPoints(points.data(), static_cast<int>(points.size()));
}

}  // namespace

void DrawGraphRangeShadingLayers(TGraphLayer& start, TGraphLayer& end, const TGraphPaintContext& c)
{
    // Both layers are emptied first, so a part that is not drawn below leaves no shading from an
    // earlier call.
    start.Prepare(0, 0);
    end.Prepare(0, 0);
    const TKV6LoggerDataSet& d = c.DataSet;
    if (d.SamplesLogged < 1)
        return;
    const std::int32_t firstVisible = d.GraphFirstVisibleSample();
    const std::int32_t lastVisible = d.GraphLastVisibleSample();
    const int w = c.View.Width;
    const int h = c.View.Height;
    const int xs = c.View.XAtTime(d.SampleTime(d.StartSample));
    const int xe = c.View.XAtTime(d.SampleTime(d.EndSample));
    const bool startLeft = d.StartSample < firstVisible;
    const bool startRight = d.StartSample > lastVisible;
    const bool endLeft = d.EndSample < firstVisible;
    const bool endRight = d.EndSample > lastVisible;
    // The range lies wholly to one side of the visible samples, so the whole view is outside it.
    // The start layer carries all of the tint and the end layer stays empty.
    if (endLeft || startRight) {
        start.Prepare(w, h);
        QPainter p(&start.Image());
        Tint(p, start, QRect(0, 0, w, h));
        return;
    }
    // Each part is drawn in its own layer's coordinates: the end part's layer starts at its line.
    if (!startLeft && xs >= 0) {
        // One column more than the tint, for the line itself: a start at x 200 gives a layer 201
        // wide, tinted in columns 0 to 199 with the line in 200.
        start.Prepare(std::min(xs + 1, w), h);
        QPainter p(&start.Image());
        Tint(p, start, QRect(0, 0, xs, h));
        RangeLine(p, start, xs, h);
    }
    if (!endRight && xe < w) {
        const int left = std::max(xe, 0);
        // In a view 800 wide with the end at x 600, the layer is 200 wide and placed at 600. Its
        // line falls in column 0 and the tint fills columns 1 to 199.
        end.Prepare(w - left, h, QPoint(left, 0));
        QPainter p(&end.Image());
        Tint(p, end, QRect(xe + 1 - left, 0, w - xe - 1, h));
        RangeLine(p, end, xe - left, h);
    }
}

void DrawGraphZoomRectangleLayer(TGraphLayer& layer, const std::optional<TZoomRectangle>& rectangle)
{
    if (!rectangle) {
        layer.Prepare(0, 0);
        return;
    }
    const TZoomRectangle& r = *rectangle;
    layer.Prepare(r.Width, r.Height, QPoint(r.Left, r.Top));
    QPainter p(&layer.Image());
    // The same test by which ZoomToRectangle refuses a zoom, so the faint frame with shorter
    // dashes shows that releasing now would change nothing.
    const bool small = r.Width < kZoomRectangleMinimum || r.Height < kZoomRectangleMinimum;
    // The fill leaves the outermost pixels to the frame, whose gaps therefore stay transparent.
    if (r.Width > 2 && r.Height > 2)
        p.fillRect(QRect(1, 1, r.Width - 2, r.Height - 2), QColor::fromRgba(kZoomFill));
    p.setPen(QColor::fromRgba(small ? kZoomFrameFaint : kZoomFrameColour));
    DashedFrame(p, r.Width, r.Height, small ? 2 : 3, small ? 2 : 3);
    p.setPen(QColor::fromRgba(kZoomFrameColour));
    // Room for two arrows of 5 pixels and 3 more, so the arrowheads at the two ends never meet.
    constexpr int kArrowRoom = 2 * kArrowSize + 3;
    if (r.Width > kArrowRoom) {
        const int y = r.Height / 2;
        p.drawLine(1, y, r.Width - 2, y);
        p.drawImage(1, y - kArrowSize / 2, Arrow5x5Picture(TArrowDirection::Left));
        // In a rectangle 20 wide this arrow covers columns 14 to 18, just inside the frame in
        // column 19.
        p.drawImage(r.Width - 1 - kArrowSize, y - kArrowSize / 2, Arrow5x5Picture(TArrowDirection::Right));
    }
    if (r.Height > kArrowRoom) {
        const int x = r.Width / 2;
        p.drawLine(x, 1, x, r.Height - 2);
        p.drawImage(x - kArrowSize / 2, 1, Arrow5x5Picture(TArrowDirection::Up));
        p.drawImage(x - kArrowSize / 2, r.Height - 1 - kArrowSize, Arrow5x5Picture(TArrowDirection::Down));
    }
    layer.Touch(QRect(0, 0, r.Width, r.Height));
}

void DrawGraphCursorLayer(TGraphLayer& layer, TKV6LoggerDataSet& d, const TGraphView& view)
{
    layer.Prepare(0, 0);
    // Writes the corrected cursor back to the data set, which is why it is not const here: a
    // sample number from 1 to the count, or 0 when nothing is logged.
    d.CursorSample = d.SamplesLogged > 0 ? std::clamp(d.CursorSample, 1, d.SamplesLogged) : 0;
    if (d.CursorSample < d.GraphFirstVisibleSample() || d.CursorSample > d.GraphLastVisibleSample() ||
        d.SamplesLogged < 1 || view.Width <= 0 || view.Height <= 0)
        return;
    // The layer is the line's own column: a window-sized one would take a page of memory for each
    // row the line crosses.
    const int x = view.XAtTime(d.SampleTime(d.CursorSample));
    layer.Prepare(1, view.Height, QPoint(x, 0));
    QPainter p(&layer.Image());
    p.setPen(QColor::fromRgba(kCursorColour));
    p.drawLine(0, 0, 0, view.Height - 1);
    layer.Touch(QRect(0, 0, 1, view.Height));
}

void DrawGraphPointerTarget(TGraphLayer& layer, const TGraphPaintContext& c, int target, std::int32_t sample)
{
    layer.Prepare(0, 0);
    const int parameter = c.DisplayedParameter;
    // Target 1 belongs to channel 1 and needs parameter 1 or 3; any other target is treated as
    // channel 2 and needs parameter 2 or 3.
    const bool shown = target == 1 ? (parameter == 1 || parameter == 3) : (parameter == 2 || parameter == 3);
    const TKV6LoggerDataSet& d = c.DataSet;
    if (!shown || sample < 1 || sample > d.SamplesLogged || sample < d.GraphFirstVisibleSample() ||
        sample > d.GraphLastVisibleSample())
        return;
    const int channel = target == 1 ? 1 : 2;
    const double value = d.GetSampleValue(channel, sample);
    // A sample without a value has no height to point at, so the layer stays empty.
    if (!IsPresentValue(value))
        return;
    const QPoint point(c.View.XAtTime(d.SampleTime(sample)), c.View.YAtValue(ChannelGraphValue(c, channel, value)));
    // Shifting by the centre puts the layer's pixel (8, 8) on the sample's point; the offset may
    // be negative near the left or top edge.
    layer.Prepare(kTargetSize, kTargetSize, point - QPoint(kTargetCentre, kTargetCentre));
    QPainter p(&layer.Image());
    p.setPen(QColor::fromRgba(kTargetColour));
    p.drawLine(0, kTargetCentre, kTargetSize, kTargetCentre);
    p.drawLine(kTargetCentre, 0, kTargetCentre, kTargetSize);
    const double radius = kTargetDiameter / 2;
    DrawGraphCircle(p, QRectF(kTargetCentre - radius, kTargetCentre - radius, kTargetDiameter, kTargetDiameter));
    layer.Touch(QRect(0, 0, kTargetSize, kTargetSize));
}

void DrawGraphCircle(QPainter& painter, const QRectF& box)
{
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    const double radius = std::max(rx, ry);
    // The step is an angle in radians, finer for larger circles so that their corners do not show.
    // A radius of 6.5 takes 0.05 and gives 126 points; a radius of 2 takes 0.7 and gives 9.
    const double step = radius < 3 ? 0.7 : radius < 6 ? 0.1 : radius < 20 ? 0.05 : 0.02;
    QPolygonF polygon;
    const QPointF centre = box.center();
    for (double a = 0; a < 2 * std::numbers::pi; a += step)
        polygon << centre + QPointF(rx * std::cos(a), ry * std::sin(a));
    // The pen is the caller's; saving and restoring keeps the smoothing and the empty brush from
    // leaking into later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(polygon);
    painter.restore();
}

}  // namespace kvw
