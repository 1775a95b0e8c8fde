#pragma once

// The graph's layered image: transparent 32-bit layers over an opaque base, each with its own
// master alpha, composed in order. A layer remembers the region it was drawn on, so composing
// touches only drawn pixels, and a layer that is switched off costs nothing.

#include <QImage>
#include <QPoint>
#include <QRegion>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class QPainter;

namespace kvw {

// The fixed layers, bottom to top; comment layers lie above them all.
namespace GraphLayer {
inline constexpr int Legend = 0;
inline constexpr int ValueGrid = 1;
inline constexpr int TimeGrid = 2;
inline constexpr int TimeLabels = 3;
inline constexpr int ValueLabels = 4;
inline constexpr int Trace1 = 5;
inline constexpr int Trace2 = 6;
inline constexpr int Trace3 = 7;
inline constexpr int Markers = 8;
inline constexpr int Limits = 9;
// The range shading in two parts, each as wide as it reaches: the tint before the start marker
// with its line, and the end marker's line with the tint after it. A range that spans the view
// then takes two columns instead of a window-sized picture crossed by two lines.
inline constexpr int Shading = 10;
inline constexpr int ShadingEnd = 11;
inline constexpr int ZoomRectangle = 12;
inline constexpr int MeanAndMKT = 13;
inline constexpr int RefrigerationIndex = 14;
inline constexpr int RateOfCooling = 15;
inline constexpr int RiseAlert = 16;
inline constexpr int ProductIntegrity = 17;
inline constexpr int Spare = 18;
inline constexpr int Cursor = 19;
inline constexpr int PointerTarget1 = 20;
inline constexpr int PointerTarget2 = 21;
inline constexpr int Count = 22;
}  // namespace GraphLayer

// Master alphas of the fixed layers, in their order.
inline constexpr std::array<int, GraphLayer::Count> kGraphLayerAlphas = {
    128, 50, 50, 200, 200, 255, 255, 255, 200, 150, 255, 255, 128, 150, 150, 255, 150, 150, 255, 255, 255, 255};

// Pixel memory of a layer, taken from the kernel as anonymous pages: zero (transparent) until written
// and backed only where written, so a fresh window-sized layer costs neither a fill nor memory for
// the parts it leaves empty.
class TGraphLayerPixels {
public:
    explicit TGraphLayerPixels(std::size_t bytes);
    ~TGraphLayerPixels();
    TGraphLayerPixels(const TGraphLayerPixels&) = delete;
    TGraphLayerPixels& operator=(const TGraphLayerPixels&) = delete;

    uchar* Data() const { return data_; }  // null when the kernel had no pages to give
    std::size_t Size() const { return size_; }

private:
    uchar* data_ = nullptr;
    std::size_t size_ = 0;
};

// An image of `device` pixels over `pixels`, which give way to a larger store when too small (a
// smaller image keeps the store); null when the kernel had no pages to give. The store lives on
// while any copy of the image does.
QImage ImageOverPixels(std::shared_ptr<TGraphLayerPixels>& pixels, QSize device, QImage::Format format);

class TGraphLayer {
public:
    // Sizes the layer (in logical pixels), places it and clears it to transparent. A new size keeps
    // the layer's memory when it is large enough: clearing what was drawn leaves it all zero.
    void Prepare(int width, int height, QPoint offset = {}, qreal devicePixelRatio = 1.0);
    // The same for a layer whose rows are all alike (lines down its whole height): its image holds a
    // band of rows that stands for every band of the layer, so that lines down a window-sized layer
    // take the band's memory, not a page for every row they cross. What is drawn must be drawn down
    // every row of the image, and the painters draw in device pixels (a ratio of 1).
    void PrepareRepeatedRows(int width, int height);
    // Clears without resizing (a layer whose content is switched off).
    void Clear();
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }
    QPoint Offset() const { return offset_; }
    int Alpha() const { return alpha_; }
    void SetAlpha(int alpha) { alpha_ = alpha; }
    // Marks a rectangle (layer coordinates) as drawn on; a pixel of margin covers pens and smoothing.
    void Touch(const QRect& rect);
    // The same, without margin, for a rectangle whose drawn pixels are all opaque on an opaque layer:
    // such rectangles may overlap (composing an opaque pixel twice changes nothing), so they are
    // kept as a plain list, which costs nothing to grow.
    void TouchOpaque(const QRect& rect);
    const QRegion& Content() const { return content_; }
    const std::vector<QRect>& OpaqueContent() const { return opaque_; }
    bool IsEmpty() const { return content_.isEmpty() && opaque_.empty(); }
    // The layer's colour (not premultiplied) at a point of the surface; transparent outside the layer.
    QRgb PixelAt(int x, int y) const;
    // Rows the image's band stands for (its own height unless the rows repeat).
    int Height() const { return repeatedHeight_ > 0 ? repeatedHeight_ : image_.height(); }
    bool RowsRepeat() const { return repeatedHeight_ > 0; }

private:
    void Reshape(const QSize& device, qreal devicePixelRatio);
    QRect LogicalBounds() const;  // in logical pixels, the repeated rows' height included

    std::shared_ptr<TGraphLayerPixels> pixels_;
    QImage image_;  // over pixels_
    QPoint offset_;
    QRect Bounded(const QRect& rect) const;

    QRegion content_;
    std::vector<QRect> opaque_;
    int alpha_ = 255;
    int repeatedHeight_ = 0;  // the layer's height when its image is a band of repeated rows
};

class TGraphLayerStack {
public:
    TGraphLayerStack();

    TGraphLayer& Fixed(int layer) { return fixed_.at(static_cast<std::size_t>(layer)); }
    const TGraphLayer& Fixed(int layer) const { return fixed_.at(static_cast<std::size_t>(layer)); }

    // Comment layers, appended above every fixed layer; their index counts all layers.
    int LayerCount() const { return GraphLayer::Count + static_cast<int>(comments_.size()); }
    int AppendCommentLayer(int alpha);
    void DeleteLayer(int index);  // a comment layer only
    TGraphLayer* Layer(int index);
    const TGraphLayer* Layer(int index) const;

    // Draws the fixed layers first..last (inclusive) over what the painter holds. When the painter
    // paints on an image at its origin without a transform, the image may be given as target too:
    // opaque content is then written into it directly.
    void ComposeFixed(QPainter& painter, int first, int last, QImage* target = nullptr) const;
    void ComposeComments(QPainter& painter) const;
    static void Compose(QPainter& painter, const TGraphLayer& layer, QImage* target = nullptr);

private:
    std::array<TGraphLayer, GraphLayer::Count> fixed_;
    std::vector<TGraphLayer> comments_;
};

}  // namespace kvw
