#include "datawindow/graph/GraphLayers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include <sys/mman.h>

namespace kvw {

namespace {

constexpr int kBytesPerPixel = 4;

// The store stays alive while any image over it does (Qt hands the image's cleanup this pointer to
// a reference of it): a copy of a layer's image may outlive a resize.
void ReleasePixels(void* pixels)
{
    delete static_cast<std::shared_ptr<TGraphLayerPixels>*>(pixels);
}

}  // namespace

TGraphLayerPixels::TGraphLayerPixels(std::size_t bytes) : size_(bytes)
{
    void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data != MAP_FAILED)
        data_ = static_cast<uchar*>(data);
}

TGraphLayerPixels::~TGraphLayerPixels()
{
    if (data_)
        ::munmap(data_, size_);
}

QImage ImageOverPixels(std::shared_ptr<TGraphLayerPixels>& pixels, QSize device, QImage::Format format)
{
    const auto bytes = static_cast<std::size_t>(device.width()) * static_cast<std::size_t>(device.height()) * kBytesPerPixel;
    if (bytes == 0)
        return {};
    if (!pixels || pixels->Size() < bytes)
        pixels = std::make_shared<TGraphLayerPixels>(bytes);
    if (!pixels->Data()) {
        pixels.reset();
        return {};
    }
    return QImage(pixels->Data(), device.width(), device.height(), device.width() * kBytesPerPixel, format,
                  ReleasePixels, new std::shared_ptr<TGraphLayerPixels>(pixels));
}

void TGraphLayer::Prepare(int width, int height, QPoint offset, qreal devicePixelRatio)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    repeatedHeight_ = 0;
    const QSize device(static_cast<int>(std::ceil(width * devicePixelRatio)),
                       static_cast<int>(std::ceil(height * devicePixelRatio)));
    offset_ = offset;
    Clear();
    if (image_.size() != device || image_.devicePixelRatio() != devicePixelRatio)
        Reshape(device, devicePixelRatio);
}

void TGraphLayer::PrepareRepeatedRows(int width, int height)
{
    // The band is written whole at each drawing, and a fresh window's first drawing pays for every
    // page of it; composing a line down the window from 64 rows costs no more than from 256.
    constexpr int kBandRows = 64;
    height = std::max(height, 0);
    Prepare(width, std::min(height, kBandRows));
    repeatedHeight_ = image_.isNull() ? 0 : height;
}

void TGraphLayer::Reshape(const QSize& device, qreal devicePixelRatio)
{
    // An image written through a copy of it no longer lies over the store, which may then hold
    // older drawing: such a store is left to the copies and a fresh one taken.
    if (!image_.isNull() && pixels_ && image_.constBits() != pixels_->Data())
        pixels_.reset();
    image_ = QImage();
    const auto bytes = static_cast<std::size_t>(device.width()) * static_cast<std::size_t>(device.height()) * kBytesPerPixel;
    if (bytes == 0)
        return;
    image_ = ImageOverPixels(pixels_, device, QImage::Format_ARGB32_Premultiplied);
    if (image_.isNull()) {
        // No pages to be had: an image of the heap, filled, as a last resort.
        image_ = QImage(device, QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
    }
    image_.setDevicePixelRatio(devicePixelRatio);
}

void TGraphLayer::Clear()
{
    // Only what was drawn is cleared: outside the drawn region the layer is transparent already.
    if (IsEmpty())
        return;
    const qreal ratio = image_.devicePixelRatio();
    const QRect bounds = image_.rect();
    uchar* const bits = image_.bits();  // once: every non-const row access would check for sharing
    const qsizetype stride = image_.bytesPerLine();
    const auto clear = [&](const QRect& r) {
        const QRect device = QRect(QPoint(static_cast<int>(std::floor(r.left() * ratio)),
                                          static_cast<int>(std::floor(r.top() * ratio))),
                                   QPoint(static_cast<int>(std::ceil((r.right() + 1) * ratio)) - 1,
                                          static_cast<int>(std::ceil((r.bottom() + 1) * ratio)) - 1)) &
                             bounds;
        for (int y = device.top(); y <= device.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(bits + y * stride) + device.left(), device.width(), QRgb(0));
    };
    for (const QRect& r : content_)
        clear(r);
    for (const QRect& r : opaque_)
        clear(r);
    content_ = QRegion();
    opaque_.clear();
}

QRect TGraphLayer::LogicalBounds() const
{
    const qreal ratio = image_.devicePixelRatio();
    return QRect(0, 0, static_cast<int>(image_.width() / ratio),
                 RowsRepeat() ? repeatedHeight_ : static_cast<int>(image_.height() / ratio));
}

QRect TGraphLayer::Bounded(const QRect& rect) const
{
    return rect.normalized().adjusted(-1, -1, 1, 1) & LogicalBounds();
}

void TGraphLayer::Touch(const QRect& rect)
{
    const QRect drawn = Bounded(rect);
    if (!drawn.isEmpty())
        content_ += drawn;
}

void TGraphLayer::TouchOpaque(const QRect& rect)
{
    const QRect drawn = rect.normalized() & LogicalBounds();
    if (!drawn.isEmpty())
        opaque_.push_back(drawn);
}

QRgb TGraphLayer::PixelAt(int x, int y) const
{
    QPoint p = QPoint(x, y) - offset_;
    if (RowsRepeat()) {
        if (p.y() < 0 || p.y() >= repeatedHeight_)
            return qRgba(0, 0, 0, 0);
        p.setY(p.y() % image_.height());
    }
    const qreal ratio = image_.devicePixelRatio();
    const QPoint device(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio));
    return image_.valid(device) ? qUnpremultiply(image_.pixel(device)) : qRgba(0, 0, 0, 0);
}

TGraphLayerStack::TGraphLayerStack()
{
    for (int layer = 0; layer < GraphLayer::Count; ++layer)
        Fixed(layer).SetAlpha(kGraphLayerAlphas.at(static_cast<std::size_t>(layer)));
}

int TGraphLayerStack::AppendCommentLayer(int alpha)
{
    const int index = LayerCount();
    comments_.emplace_back().SetAlpha(alpha);
    return index;
}

void TGraphLayerStack::DeleteLayer(int index)
{
    const int comment = index - GraphLayer::Count;
    if (comment >= 0 && comment < static_cast<int>(comments_.size()))
        comments_.erase(comments_.begin() + comment);
}

TGraphLayer* TGraphLayerStack::Layer(int index)
{
    if (index >= 0 && index < GraphLayer::Count)
        return &Fixed(index);
    const int comment = index - GraphLayer::Count;
    return comment >= 0 && comment < static_cast<int>(comments_.size()) ? &comments_[static_cast<std::size_t>(comment)]
                                                                       : nullptr;
}

const TGraphLayer* TGraphLayerStack::Layer(int index) const
{
    if (index >= 0 && index < GraphLayer::Count)
        return &Fixed(index);
    const int comment = index - GraphLayer::Count;
    return comment >= 0 && comment < static_cast<int>(comments_.size()) ? &comments_[static_cast<std::size_t>(comment)]
                                                                       : nullptr;
}

namespace {

// Each of the four 8-bit channels times k / 255, rounded (two channels at a time).
QRgb ScaledPixel(QRgb pixel, quint32 k)
{
    quint32 low = (pixel & 0xFF00FF) * k;
    low = ((low + ((low >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
    quint32 high = ((pixel >> 8) & 0xFF00FF) * k;
    high = (high + ((high >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
    return low | high;
}

// Premultiplied source-over of one rectangle straight into the target's pixels: the opaque content
// of traces is thousands of small rectangles, too many for a painter call each.
struct TDirectTarget {
    uchar* Bits;
    qsizetype Stride;
    QRect Rect;
};

void ComposeDirectly(const TDirectTarget& target, const TGraphLayer& layer, const QRect& rect)
{
    const QImage& image = layer.Image();
    const QRect source = rect & image.rect();
    const QRect placed = source.translated(layer.Offset()) & target.Rect;
    const QPoint shift = placed.topLeft() - source.translated(layer.Offset()).topLeft();
    const uchar* const from0 = image.constBits();
    const qsizetype fromStride = image.bytesPerLine();
    for (int row = 0; row < placed.height(); ++row) {
        const auto* from = reinterpret_cast<const QRgb*>(from0 + (source.top() + shift.y() + row) * fromStride) +
                           source.left() + shift.x();
        auto* to = reinterpret_cast<QRgb*>(target.Bits + (placed.top() + row) * target.Stride) + placed.left();
        for (int x = 0; x < placed.width(); ++x) {
            const QRgb pixel = from[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 255)
                to[x] = pixel;
            else if (alpha != 0)
                to[x] = pixel + ScaledPixel(to[x], static_cast<quint32>(255 - alpha));
        }
    }
}

}  // namespace

void TGraphLayerStack::Compose(QPainter& painter, const TGraphLayer& layer, QImage* target)
{
    if (layer.IsEmpty() || layer.Alpha() <= 0)
        return;
    painter.setOpacity(layer.Alpha() / 255.0);
    const qreal ratio = layer.Image().devicePixelRatio();
    const auto compose = [&](const QRect& r) {
        const QRectF source(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
        painter.drawImage(QRectF(r.translated(layer.Offset())), layer.Image(), source);
    };
    // Repeated rows are composed a band at a time, each piece of the rectangle from the band's
    // rows it stands for (their ratio is 1).
    const auto composeRepeated = [&](const QRect& r) {
        const int band = layer.Image().height();
        for (int y = r.top(); y <= r.bottom();) {
            const int rows = std::min(band - y % band, r.bottom() + 1 - y);
            painter.drawImage(QRect(r.x(), y, r.width(), rows).translated(layer.Offset()), layer.Image(),
                              QRect(r.x(), y % band, r.width(), rows));
            y += rows;
        }
    };
    if (layer.RowsRepeat()) {
        for (const QRect& r : layer.Content())
            composeRepeated(r);
        for (const QRect& r : layer.OpaqueContent())
            composeRepeated(r);
        painter.setOpacity(1.0);
        return;
    }
    for (const QRect& r : layer.Content())
        compose(r);
    const bool direct = target && layer.Alpha() == 255 && ratio == 1.0 && target->devicePixelRatio() == 1.0;
    if (direct && !layer.OpaqueContent().empty()) {
        const TDirectTarget into{target->bits(), target->bytesPerLine(), target->rect()};
        for (const QRect& r : layer.OpaqueContent())
            ComposeDirectly(into, layer, r);
    } else {
        for (const QRect& r : layer.OpaqueContent())
            compose(r);
    }
    painter.setOpacity(1.0);
}

void TGraphLayerStack::ComposeFixed(QPainter& painter, int first, int last, QImage* target) const
{
    for (int layer = first; layer <= last; ++layer)
        Compose(painter, Fixed(layer), target);
}

void TGraphLayerStack::ComposeComments(QPainter& painter) const
{
    for (const TGraphLayer& layer : comments_)
        Compose(painter, layer);
}

}  // namespace kvw
