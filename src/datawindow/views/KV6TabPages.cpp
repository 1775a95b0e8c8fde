/*
 * Builds the pages that hold a header over one body. Header panels go to either side of a stretch.
 * The text page makes its body from a paint surface, two scroll bars and a corner button, and
 * passes bar movements to the surface as a scroll offset and a redraw, unless a handler has taken
 * over the vertical bar.
 */
#include "datawindow/views/KV6TabPages.h"

#include "foundation/ExceptionRecorder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvw {

namespace {

constexpr int kHeaderHeight = 29;
constexpr int kScrollBarThickness = 16;
constexpr int kTextScrollMaximum = 32767;
const QColor kCream(255, 255, 225);

QScrollBar* TextScrollbar(Qt::Orientation orientation, QWidget* parent)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setRange(0, kTextScrollMaximum);
    if (orientation == Qt::Vertical)
        bar->setFixedWidth(kScrollBarThickness);
    else
        bar->setFixedHeight(kScrollBarThickness);
    return bar;
}

}  // namespace

TKV6TabPage::TKV6TabPage(QWidget* parent) : QWidget(parent), header_(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_->setFixedHeight(kHeaderHeight);
    headerLayout_ = new QHBoxLayout(header_);
    headerLayout_->setContentsMargins(2, 2, 2, 2);
    // The stretch splits the header: panels inserted before it stay left, those added after it go
    // right.
    headerLayout_->addStretch(1);
    layout->addWidget(header_);
}

void TKV6TabPage::PlaceAtLeft(QWidget* panel)
{
    headerLayout_->insertWidget(0, panel);
}

void TKV6TabPage::PlaceAtRight(QWidget* panel)
{
    headerLayout_->addWidget(panel);
}

// The old body is deleted later from the event loop, so it can be replaced while one of its own
// handlers is still running. The layout makes the new body a child of the page.
void TKV6TabPage::SetBody(QWidget* body)
{
    if (body_ != nullptr)
        body_->deleteLater();
    body_ = body;
    static_cast<QVBoxLayout*>(layout())->addWidget(body, 1);
}

TKV6TextTabPage::TKV6TextTabPage(TChildFormPaintBox::TPaintCallback paint, QWidget* parent) : TKV6TabPage(parent)
{
    auto* body = new QWidget;
    // Without this the widget would not fill itself with the cream window colour set below.
    body->setAutoFillBackground(true);
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, kCream);
    body->setPalette(palette);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    paintBox_ = new TChildFormPaintBox(std::move(paint), body);
    paintBox_->setFocusPolicy(Qt::StrongFocus);
    xScrollbar_ = TextScrollbar(Qt::Horizontal, body);
    yScrollbar_ = TextScrollbar(Qt::Vertical, body);
    corner_ = new QToolButton(body);
    corner_->setFixedSize(kScrollBarThickness, kScrollBarThickness);
    corner_->setAutoRaise(true);
    grid->addWidget(paintBox_, 0, 0);
    grid->addWidget(yScrollbar_, 0, 1);
    grid->addWidget(xScrollbar_, 1, 0);
    grid->addWidget(corner_, 1, 1);
    SetBody(body);
    connect(xScrollbar_, &QScrollBar::valueChanged, this, &TKV6TextTabPage::XScrollbarChange);
    connect(yScrollbar_, &QScrollBar::valueChanged, this, &TKV6TextTabPage::YScrollbarChange);
}

void TKV6TextTabPage::XScrollbarChange(int position)
{
    // Qt does not support exceptions passing through signal and slot calls, so they end here.
    try {
        paintBox_->ScrollX = position;
        paintBox_->update();
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("PaintBoxXScrollbarChange"), QString::fromLocal8Bit(e.what()));
    }
}

void TKV6TextTabPage::YScrollbarChange(int position)
{
    try {
        // A handler takes the position over entirely; ScrollY then stays as it is.
        if (yHandler_) {
            yHandler_(position);
            return;
        }
        paintBox_->ScrollY = position;
        paintBox_->update();
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("PaintBoxYScrollbarChange"), QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace kvw
