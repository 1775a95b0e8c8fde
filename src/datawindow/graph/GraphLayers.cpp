#include "datawindow/graph/GraphLayers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kvw {

void TGraphLayer::Prepare(int width, int height, QPoint offset, qreal devicePixelRatio)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const QSize device(static_cast<int>(std::ceil(width * devicePixelRatio)),
                       static_cast<int>(std::ceil(height * devicePixelRatio)));
    if (image_.size() != device || image_.devicePixelRatio() != devicePixelRatio) {
        image_ = QImage(device, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(devicePixelRatio);
    }
    offset_ = offset;
    image_.fill(Qt::transparent);
    content_ = QRegion();
}

void TGraphLayer::Clear()
{
    if (!content_.isEmpty())
        image_.fill(Qt::transparent);
    content_ = QRegion();
}

void TGraphLayer::Touch(const QRect& rect)
{
    const qreal ratio = image_.devicePixelRatio();
    const QRect bounds(0, 0, static_cast<int>(image_.width() / ratio), static_cast<int>(image_.height() / ratio));
    const QRect drawn = rect.normalized().adjusted(-1, -1, 1, 1) & bounds;
    if (!drawn.isEmpty())
        content_ += drawn;
}

QRgb TGraphLayer::PixelAt(int x, int y) const
{
    const QPoint p = QPoint(x, y) - offset_;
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

void TGraphLayerStack::Compose(QPainter& painter, const TGraphLayer& layer)
{
    if (layer.IsEmpty() || layer.Alpha() <= 0)
        return;
    painter.setOpacity(layer.Alpha() / 255.0);
    const qreal ratio = layer.Image().devicePixelRatio();
    for (const QRect& r : layer.Content()) {
        const QRectF source(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
        painter.drawImage(QRectF(r.translated(layer.Offset())), layer.Image(), source);
    }
    painter.setOpacity(1.0);
}

void TGraphLayerStack::ComposeFixed(QPainter& painter, int first, int last) const
{
    for (int layer = first; layer <= last; ++layer)
        Compose(painter, Fixed(layer));
}

void TGraphLayerStack::ComposeComments(QPainter& painter) const
{
    for (const TGraphLayer& layer : comments_)
        Compose(painter, layer);
}

}  // namespace kvw
