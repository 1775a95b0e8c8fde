#pragma once

// PNG pictures for the views: bilinear resampling with alpha, the names of PNG colour types, and
// drawing a picture scaled. A picture 1 pixel wide or high is a placeholder and draws nothing.

#include <QImage>
#include <QString>

class QPainter;

namespace kvw {

// The colour type of a PNG file's header (byte 25), -1 when the bytes are no PNG.
int PNGColourType(const QByteArray& pngBytes);
QString PNGColourTypeName(unsigned colourType);

// A new picture of the size, 8 bits per channel, with alpha when the source has it. Each target
// pixel weighs the four source pixels around (x / sx, y / sy) with sx = width / (source width - 1),
// so it never reads beyond the source. A source of 1 pixel or less in either direction, or an
// empty target, gives a null picture.
QImage ResamplePNG(const QImage& source, int height, int width);

// Draws the resampled picture at (x, y); nothing for a placeholder.
void DrawPNGScaled(QPainter& painter, int x, int y, const QImage& picture, int height, int width);

}  // namespace kvw
