/*
 * Paints a page of text by asking the source for it on each paint event, measuring its columns and
 * then drawing its lines from top to bottom. The column stops are worked out over the whole page
 * before anything is drawn, so one wide item moves its column on each line with two or more items.
 * The vertical position grows by the height of each row, so wrapped text pushes the later lines
 * down.
 */
#include "datawindow/KV6TextPageView.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace kvw {

namespace {

constexpr int kMargin = 8;
constexpr int kColumnGap = 16;
const QColor kCream(255, 255, 225);

// Column stops from the widest item of each column, so labels and values line up.
std::vector<int> ColumnStops(const TTextPage& page, const QFontMetrics& metrics)
{
    // Lines with a single item are not measured, since a long sentence would push the second
    // column far to the right.
    std::vector<int> widths;
    for (const TPageLine& line : page) {
        if (line.Items.size() < 2)
            continue;
        widths.resize(std::max(widths.size(), line.Items.size()), 0);
        for (std::size_t i = 0; i < line.Items.size(); ++i)
            widths[i] = std::max(widths[i], metrics.horizontalAdvance(line.Items[i].Text));
    }
    // Column widths of 50 and 30 give stops at 8, 74 and 120.
    std::vector<int> stops{kMargin};
    for (int width : widths)
        stops.push_back(stops.back() + width + kColumnGap);
    return stops;
}

}  // namespace

TKV6TextPageView::TKV6TextPageView(TPageSource source, QWidget* parent) : QWidget(parent), source_(std::move(source))
{
    setAutoFillBackground(false);
}

void TKV6TextPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kCream);
    // Calling an empty std::function would throw, so an unset source gives an empty page.
    const TTextPage page = source_ ? source_(*this) : TTextPage{};
    const QFontMetrics metrics(font());
    const std::vector<int> stops = ColumnStops(page, metrics);
    int y = kMargin;
    for (const TPageLine& line : page) {
        if (line.Separator) {
            painter.setPen(Qt::gray);
            painter.drawLine(kMargin, y + metrics.height() / 2, width() - kMargin, y + metrics.height() / 2);
        }
        const bool single = line.Items.size() == 1;
        int rowHeight = metrics.height();
        for (std::size_t i = 0; i < line.Items.size(); ++i) {
            const int x = single ? kMargin : stops.at(std::min(i, stops.size() - 1));
            painter.setPen(line.Items[i].Colour);
            // Texts break lines at CR, as the system's texts are written.
            const QString text = QString(line.Items[i].Text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            // The tall box leaves room for wrapping, and the rectangle returned has the height the
            // text needs.
            const QRect box = painter.boundingRect(QRect(x, y, std::max(width() - x - kMargin, 1), 10000),
                                                   Qt::AlignLeft | Qt::TextWordWrap, text);
            painter.drawText(box, Qt::AlignLeft | Qt::TextWordWrap, text);
            rowHeight = std::max(rowHeight, box.height());
        }
        y += rowHeight;
    }
}

}  // namespace kvw
