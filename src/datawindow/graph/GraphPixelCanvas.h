#pragma once

// One-pixel lines in opaque colours written straight into a layer's pixels, clipped to the layer:
// the traces draw thousands of short segments per repaint, and a painter's per-pixel blending
// would cost more than the rest of the graph. A later line overwrites an earlier one, as opaque
// painting does.

#include <QColor>
#include <QImage>
#include <QLine>
#include <QPainter>

#include <optional>
#include <vector>

namespace kvw {

class TGraphPixelCanvas {
public:
    // The image must be 32-bit premultiplied with a device pixel ratio of 1.
    explicit TGraphPixelCanvas(QImage& image);

    static bool Suits(const QImage& image);
    void SetColour(const QColor& colour) { colour_ = colour.rgba(); }
    // Both end points included.
    void Line(int x0, int y0, int x1, int y1);
    void Point(int x, int y);

private:
    void VerticalRun(int x, int y0, int y1);
    void HorizontalRun(int y, int x0, int x1);

    uchar* bits_;
    qsizetype stride_;
    int width_;
    int height_;
    QRgb colour_ = 0xFF000000;
};

// Lines drawn in order: straight into the pixels where the image allows it, else through a
// painter, batched while the colour stays the same.
class TGraphLineBatch {
public:
    explicit TGraphLineBatch(QImage& image);
    ~TGraphLineBatch() { Flush(); }
    TGraphLineBatch(const TGraphLineBatch&) = delete;
    TGraphLineBatch& operator=(const TGraphLineBatch&) = delete;

    void Add(const QColor& colour, int x1, int y1, int x2, int y2);
    void Flush();

private:
    std::optional<TGraphPixelCanvas> canvas_;
    std::optional<QPainter> painter_;
    QColor colour_;
    std::vector<QLine> lines_;
};

}  // namespace kvw
