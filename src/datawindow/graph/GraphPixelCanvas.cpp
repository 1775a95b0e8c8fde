/*
 * Draws one-pixel lines into an image, either by writing its memory directly or through a
 * QPainter. TGraphLineBatch picks the way once, when it is made, by asking
 * TGraphPixelCanvas::Suits. On the direct way each line is written at once; on the painter's way
 * lines collect until the colour changes or Flush runs, which the destructor also does. The image
 * must outlive both classes.
 */
#include "datawindow/graph/GraphPixelCanvas.h"

#include <algorithm>
#include <cstdlib>

namespace kvw {

// Calling bits() detaches the image from any copies sharing its data, so the writes reach this
// image alone. The pointer holds only while the image keeps that buffer.
TGraphPixelCanvas::TGraphPixelCanvas(QImage& image)
    : bits_(image.bits()), stride_(image.bytesPerLine()), width_(image.width()), height_(image.height())
{
}

bool TGraphPixelCanvas::Suits(const QImage& image)
{
    // At a ratio of 1 a coordinate is a pixel, and for opaque colours the premultiplied value
    // equals the plain one that SetColour stores.
    return image.format() == QImage::Format_ARGB32_Premultiplied && image.devicePixelRatio() == 1.0;
}

void TGraphPixelCanvas::Point(int x, int y)
{
    if (x >= 0 && x < width_ && y >= 0 && y < height_)
        reinterpret_cast<QRgb*>(bits_ + y * stride_)[x] = colour_;
}

void TGraphPixelCanvas::VerticalRun(int x, int y0, int y1)
{
    if (x < 0 || x >= width_)
        return;
    const int top = std::max(std::min(y0, y1), 0);
    const int bottom = std::min(std::max(y0, y1), height_ - 1);
    for (int y = top; y <= bottom; ++y)
        reinterpret_cast<QRgb*>(bits_ + y * stride_)[x] = colour_;
}

void TGraphPixelCanvas::HorizontalRun(int y, int x0, int x1)
{
    if (y < 0 || y >= height_)
        return;
    const int left = std::max(std::min(x0, x1), 0);
    const int right = std::min(std::max(x0, x1), width_ - 1);
    // A run wholly off one side leaves left greater than right: from -10 to -3, left is 0 and
    // right is -3.
    if (left <= right)
        std::fill_n(reinterpret_cast<QRgb*>(bits_ + y * stride_) + left, right - left + 1, colour_);
}

void TGraphPixelCanvas::Line(int x0, int y0, int x1, int y1)
{
    if (x0 == x1) {
        VerticalRun(x0, y0, y1);
        return;
    }
    if (y0 == y1) {
        HorizontalRun(y0, x0, x1);
        return;
    }
    // Lines wholly outside the layer on one side draw nothing.
    if ((x0 < 0 && x1 < 0) || (x0 >= width_ && x1 >= width_) || (y0 < 0 && y1 < 0) ||
        (y0 >= height_ && y1 >= height_))
        return;
    // Bresenham's algorithm in integers: error tracks the distance from the ideal line, and both
    // tests use the same doubled value, so one pass may step in x, y or both. From (0, 0) to (4,
    // 2) it sets (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2). Point drops pixels outside the layer.
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        Point(x0, y0);
        if (x0 == x1 && y0 == y1)
            return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

TGraphLineBatch::TGraphLineBatch(QImage& image)
{
    if (TGraphPixelCanvas::Suits(image))
        canvas_.emplace(image);
    else
        painter_.emplace(&image);
}

void TGraphLineBatch::Add(const QColor& colour, int x1, int y1, int x2, int y2)
{
    if (canvas_) {
        canvas_->SetColour(colour);
        canvas_->Line(x1, y1, x2, y2);
        return;
    }
    // The waiting lines must go out before colour_ is replaced, because Flush takes its pen from
    // it.
    if (colour != colour_)
        Flush();
    colour_ = colour;
    lines_.emplace_back(x1, y1, x2, y2);
}

void TGraphLineBatch::Flush()
{
    // With the canvas in use lines_ stays empty, so this return also keeps the unset painter_ from
    // being used.
    if (lines_.empty())
        return;
    painter_->setPen(colour_);
    painter_->drawLines(lines_.data(), static_cast<int>(lines_.size()));
    lines_.clear();
}

}  // namespace kvw
