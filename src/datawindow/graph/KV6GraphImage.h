#pragma once

// The Graph tab's drawing surface: the layer stack over the cream base, composed in paintEvent.
// The layers up to the range shading change only with the view or the data, so they are kept
// composed in one image; the zoom rectangle, annotations, cursor, pointer targets and comments are
// drawn over it on every paint. Input events go to the graph's handler.

#include "datawindow/graph/GraphLayers.h"

#include <QWidget>

namespace kvw {

// What the surface passes on: points in logical pixels of the surface.
class IGraphInput {
public:
    virtual ~IGraphInput() = default;
    virtual void GraphMousePress(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) = 0;
    virtual void GraphMouseMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) = 0;
    virtual void GraphMouseRelease(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) = 0;
    virtual void GraphMouseDoubleClick(QPoint point) = 0;
    virtual void GraphMouseLeave() = 0;
    // True when the key was consumed.
    virtual bool GraphKeyDown(int key, Qt::KeyboardModifiers modifiers) = 0;
    virtual void GraphMouseWheel(int delta, QPoint point, Qt::KeyboardModifiers modifiers) = 0;
    virtual void GraphImageResized() = 0;
    // True when the graph showed its own menu at the point.
    virtual bool GraphContextMenu(QPoint point, QPoint globalPoint) = 0;
};

class TKV6GraphImage : public QWidget {
public:
    explicit TKV6GraphImage(IGraphInput& input, QWidget* parent = nullptr);

    TGraphLayerStack& Layers() { return layers_; }
    const TGraphLayerStack& Layers() const { return layers_; }
    // The lower layers were redrawn: compose them again at the next paint.
    void InvalidateComposite() { compositeValid_ = false; }
    // Composes the whole graph onto a painter at the surface's origin.
    void Render(QPainter& painter);
    // What a user sees at a point of the surface, composed from the layers.
    QRgb ComposedPixel(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ComposeLowerLayers();

    IGraphInput& input_;
    TGraphLayerStack layers_;
    std::shared_ptr<TGraphLayerPixels> compositePixels_;
    QImage composite_; // over compositePixels_
    bool compositeValid_ = false;
};

}  // namespace kvw
