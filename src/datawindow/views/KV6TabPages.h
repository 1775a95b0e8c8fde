#pragma once

// The pages of a data window's tabs: a 29-pixel header that takes the display-limit controls and
// the information buttons of the active tab, and a body. A text page's body is the text surface
// with its scroll bars (range 0..32767) and the corner button.

#include "datawindow/paint/KV6ChildPaintbox.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollBar;
class QToolButton;

namespace kvw {

class TKV6TabPage : public QWidget {
public:
    explicit TKV6TabPage(QWidget* parent = nullptr);

    QWidget* HeaderPanel() const { return header_; }
    // Puts a panel at the left of the header (the limit controls) or at its right (the information buttons).
    void PlaceAtLeft(QWidget* panel);
    void PlaceAtRight(QWidget* panel);
    // The body below the header; a page holds one.
    void SetBody(QWidget* body);
    QWidget* Body() const { return body_; }

private:
    QWidget* header_;
    QHBoxLayout* headerLayout_;
    QWidget* body_ = nullptr;
};

class TKV6TextTabPage : public TKV6TabPage {
public:
    explicit TKV6TextTabPage(TChildFormPaintBox::TPaintCallback paint, QWidget* parent = nullptr);

    TChildFormPaintBox* PaintBox() const { return paintBox_; }
    QScrollBar* XScrollbar() const { return xScrollbar_; }
    QScrollBar* YScrollbar() const { return yScrollbar_; }
    // The vertical bar scrolls the surface by pixels unless a page counts otherwise (Values: samples).
    void SetYScrollHandler(std::function<void(int position)> handler) { yHandler_ = std::move(handler); }

private:
    void XScrollbarChange(int position);
    void YScrollbarChange(int position);

    TChildFormPaintBox* paintBox_;
    QScrollBar* xScrollbar_;
    QScrollBar* yScrollbar_;
    QToolButton* corner_;
    std::function<void(int)> yHandler_;
};

}  // namespace kvw
