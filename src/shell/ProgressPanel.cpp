/*
 * Paints a progress bar with a text over it. The setters store a value and ask for a repaint;
 * paintEvent works out the bar, so BarWidth() tells what was last painted, not what was last set.
 */
#include "shell/ProgressPanel.h"

#include "foundation/Rounding.h"

#include <QPainter>

#include <algorithm>

namespace kvw {

int ProgressBarWidth(int32_t position, int32_t maximum, int width)
{
    if (maximum == 0)
        return 0;
    // Computed in double, as position times width could overflow an int. 1 of 3 on a width of 100
    // gives 33.3, so 33.
    const double share = double(position) / double(maximum) * width;
    // A position beyond the maximum fills the panel and no more, and a negative share gives 0.
    return int(std::clamp<double>(Round(share), 0, width));
}

TProgressPanel::TProgressPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void TProgressPanel::SetPosition(int32_t position)
{
    FPosition = position;
    update();
}

void TProgressPanel::SetMaximum(int32_t maximum)
{
    FMaximum = maximum;
    update();
}

void TProgressPanel::SetText(const QString& text)
{
    FText = text;
    update();
}

void TProgressPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // With no maximum there is no bar: the text stands centred on the window's own colour.
    if (FMaximum == 0) {
        FBarWidth = 0;
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(TextColour);
        painter.drawText(rect(), Qt::AlignCenter, FText);
        return;
    }
    FBarWidth = ProgressBarWidth(FPosition, FMaximum, width());
    painter.fillRect(QRect(0, 0, FBarWidth, height()), BarColour);
    painter.fillRect(QRect(FBarWidth + 1, 0, width() - FBarWidth - 1, height()), BackgroundColour);
    if (!FText.isEmpty()) {
        painter.setPen(TextColour);
        const int x = (width() - painter.fontMetrics().horizontalAdvance(FText)) / 2;
        // The point is the text's baseline, so adding the ascent puts its top one pixel below the
        // panel's edge.
        painter.drawText(QPoint(x, 1 + painter.fontMetrics().ascent()), FText);
    }
}

}  // namespace kvw
