/*
 * Reads the colour type from raw PNG bytes, names such types, and scales pictures by bilinear
 * interpolation. DrawPNGScaled passes its picture through ResamplePNG and draws the result, taking
 * a null image as the sign to draw nothing.
 */
#include "datawindow/paint/KV6PNGRoutines.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace kvw {

namespace {

// The signature takes 8 bytes, the chunk length and type 8, width and height 8 and the bit depth
// 1, which puts the colour type at byte 25.
constexpr int kColourTypeOffset = 25;
const QByteArray kPNGSignature("\x89PNG\r\n\x1a\n", 8);

int Channel(QRgb pixel, int shift) { return (pixel >> shift) & 0xFF; }

}  // namespace

int PNGColourType(const QByteArray& pngBytes)
{
    if (!pngBytes.startsWith(kPNGSignature) || pngBytes.size() <= kColourTypeOffset)
        return -1;
    return static_cast<unsigned char>(pngBytes.at(kColourTypeOffset));
}

QString PNGColourTypeName(unsigned colourType)
{
    static const std::array<const char*, 8> names = {"Gray Scale",    "Unused 1",         "RGB Triple",
                                                     "Palette Index", "Gray Scale Alpha", "Unused 5",
                                                     "RBG Triple Alpha", "Invalid"};
    // The index is the colour type itself. 7 gives "Invalid", 8 gives "Invalid (8)", and a -1 from
    // PNGColourType, cast to unsigned, also ends in the numbered form.
    if (colourType < names.size())
        return QString::fromLatin1(names.at(colourType));
    return QStringLiteral("Invalid (%1)").arg(colourType);
}

QImage ResamplePNG(const QImage& source, int height, int width)
{
    // Interpolation needs a right and a lower neighbour, hence at least two source columns and
    // rows.
    if (source.width() <= 1 || source.height() <= 1 || width < 1 || height < 1)
        return {};
    const bool alpha = source.hasAlphaChannel();
    // This format fixes each pixel as a QRgb, which the scan line casts and channel shifts below
    // rely on.
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    QImage target(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Scaling 3 columns to 4 gives sx = 2. The last target column, 3, maps to 1.5 and mixes source
    // columns 1 and 2 equally, so ix + 1 stays inside the source.
    const double sx = static_cast<double>(width) / (src.width() - 1);
    const double sy = static_cast<double>(height) / (src.height() - 1);
    for (int y = 0; y < height; ++y) {
        const double py = y / sy;
        const int iy = static_cast<int>(py);
        const double fy = py - iy;
        const auto* row0 = reinterpret_cast<const QRgb*>(src.constScanLine(iy));
        const auto* row1 = reinterpret_cast<const QRgb*>(src.constScanLine(iy + 1));
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double px = x / sx;
            const int ix = static_cast<int>(px);
            const double fx = px - ix;
            // The weights add up to 1, so the rounded sums stay within 0 to 255.
            const std::array<double, 4> weight = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const std::array<QRgb, 4> pixel = {row0[ix], row0[ix + 1], row1[ix], row1[ix + 1]};
            std::array<int, 4> value{};
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (std::size_t k = 0; k < 4; ++k)
                    sum += weight.at(k) * Channel(pixel.at(k), 8 * c);
                value.at(static_cast<std::size_t>(c)) = static_cast<int>(std::lround(sum));
            }
            // Channel 0 is blue, 1 green, 2 red and 3 alpha, so the order is reversed for qRgba.
            out[x] = qRgba(value[2], value[1], value[0], alpha ? value[3] : 0xFF);
        }
    }
    return target;
}

void DrawPNGScaled(QPainter& painter, int x, int y, const QImage& picture, int height, int width)
{
    const QImage scaled = ResamplePNG(picture, height, width);
    if (!scaled.isNull())
        painter.drawImage(QRect(x, y, width, height), scaled);
}

}  // namespace kvw
