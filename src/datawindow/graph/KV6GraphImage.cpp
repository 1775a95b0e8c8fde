/*
 * Paints the graph's stack of layers and hands mouse, key, wheel and menu events to an
 * IGraphInput. The lower layers are composed once into an image, which later paints reuse until it
 * is marked invalid or its size no longer fits. The layers from the zoom rectangle to the second
 * pointer target, and the comments, are drawn over it at each paint, so they can change without
 * the lower layers being composed again.
 */
#include "datawindow/graph/KV6GraphImage.h"

#include "datawindow/graph/GraphPainters.h"
#include "platform/PrefaultPages.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace kvw {

TKV6GraphImage::TKV6GraphImage(IGraphInput& input, QWidget* parent) : QWidget(parent), input_(input)
{
    // Render covers the whole widget with the opaque composite, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

void TKV6GraphImage::ComposeLowerLayers()
{
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels: a width of 401 at a ratio of 1.5 gives 601.5, rounded
    // to 602.
    const QSize device(qRound(width() * ratio), qRound(height() * ratio));
    if (composite_.size() != device) {
        // Opaque, so that a paint copies it instead of blending it. A resize keeps its memory
        // while it is large enough.
        composite_ = QImage();
        // Only the address is kept, to tell afterwards whether the pixel store was replaced or
        // reused.
        const TGraphLayerPixels* const before = compositePixels_.get();
        composite_ = ImageOverPixels(compositePixels_, device, QImage::Format_RGB32);
        // A new store's pages are all written by the fill below: taken at once, not a fault each.
        if (compositePixels_ && compositePixels_.get() != before)
            PrefaultPagesForWriting(composite_.bits(), static_cast<std::size_t>(composite_.sizeInBytes()));
        // If no image could be laid over the shared pixels, one with its own memory is used.
        if (composite_.isNull())
            composite_ = QImage(device, QImage::Format_RGB32);
        composite_.setDevicePixelRatio(ratio);
    }
    // Reused memory still holds the previous picture, so it must be cleared before composing.
    composite_.fill(QColor::fromRgba(kGraphBackground));
    QPainter painter(&composite_);
    layers_.ComposeFixed(painter, GraphLayer::Legend, GraphLayer::ShadingEnd, &composite_);
    compositeValid_ = true;
}

void TKV6GraphImage::Render(QPainter& painter)
{
    // The size is compared as well as the flag, because the device pixel ratio can change without
    // a resize of the widget.
    if (!compositeValid_ || composite_.size() != QSize(qRound(width() * devicePixelRatioF()),
                                                       qRound(height() * devicePixelRatioF())))
        ComposeLowerLayers();
    painter.drawImage(QPoint(0, 0), composite_);
    layers_.ComposeFixed(painter, GraphLayer::ZoomRectangle, GraphLayer::PointerTarget2);
    layers_.ComposeComments(painter);
}

// Renders into a single pixel by shifting (x, y) to the origin. The point must lie within the
// widget, since the composite that gives the pixel its background ends there.
QRgb TKV6GraphImage::ComposedPixel(int x, int y)
{
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&one);
    painter.translate(-x, -y);
    Render(painter);
    painter.end();
    return one.pixel(0, 0);
}

void TKV6GraphImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Render(painter);
}

void TKV6GraphImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Marked invalid before the input is told, so that a render it causes composes at the new
    // size.
    compositeValid_ = false;
    input_.GraphImageResized();
}

void TKV6GraphImage::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    input_.GraphMousePress(event->position().toPoint(), event->button(), event->modifiers());
}

void TKV6GraphImage::mouseMoveEvent(QMouseEvent* event)
{
    input_.GraphMouseMove(event->position().toPoint(), event->buttons(), event->modifiers());
}

void TKV6GraphImage::mouseReleaseEvent(QMouseEvent* event)
{
    input_.GraphMouseRelease(event->position().toPoint(), event->button(), event->modifiers());
}

void TKV6GraphImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    input_.GraphMouseDoubleClick(event->position().toPoint());
}

void TKV6GraphImage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    input_.GraphMouseLeave();
}

void TKV6GraphImage::keyPressEvent(QKeyEvent* event)
{
    if (input_.GraphKeyDown(event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);  // passed on to the data window
}

void TKV6GraphImage::contextMenuEvent(QContextMenuEvent* event)
{
    if (input_.GraphContextMenu(event->pos(), event->globalPos()))
        event->accept();
    else
        event->ignore();  // the data window's own menu
}

// The wheel delta is in eighths of a degree, 120 for a usual notch. The event is accepted in every
// case, so a parent widget does not scroll as well.
void TKV6GraphImage::wheelEvent(QWheelEvent* event)
{
    input_.GraphMouseWheel(event->angleDelta().y(), event->position().toPoint(), event->modifiers());
    event->accept();
}

}  // namespace kvw
