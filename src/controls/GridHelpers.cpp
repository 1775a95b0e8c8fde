/*
 * Turns grid column widths into text and back, and shortens cell texts for painting. Reading
 * widths starts from the grid's current ones, so a short or partly unreadable text alters just the
 * columns it covers.
 */
#include "controls/GridHelpers.h"

#include <QHeaderView>
#include <QPainter>
#include <QStringList>
#include <QTableView>

namespace kvw {

// Parts go by position. With widths {50, 60, 70}, "80 x 90 40" gives {80, 60, 90}: "x" keeps 60
// and the fourth part has no column. Two blanks in a row make an empty part, which also uses up a
// column.
std::vector<int> ColWidthsFromText(const QString& text, std::vector<int> widths)
{
    const QStringList parts = text.split(u' ');
    for (qsizetype i = 0; i < parts.size() && std::size_t(i) < widths.size(); ++i) {
        bool ok = false;
        const int width = parts[i].toInt(&ok);
        if (ok)
            widths[std::size_t(i)] = width;
    }
    return widths;
}

QString ColWidthsToText(const std::vector<int>& widths)
{
    QStringList parts;
    for (const int width : widths)
        parts << QString::number(width);
    return parts.join(u' ');
}

void SetGridColWidthsFromText(QTableView& grid, const QString& text)
{
    const int count = grid.horizontalHeader()->count();
    std::vector<int> widths;
    for (int i = 0; i < count; ++i)
        widths.push_back(grid.columnWidth(i));
    widths = ColWidthsFromText(text, widths);
    for (int i = 0; i < count; ++i)
        grid.setColumnWidth(i, widths[std::size_t(i)]);
}

QString GetGridColWidthsAsText(const QTableView& grid)
{
    std::vector<int> widths;
    for (int i = 0; i < grid.horizontalHeader()->count(); ++i)
        widths.push_back(grid.columnWidth(i));
    return ColWidthsToText(widths);
}

QString ShortenTextToWidth(const QFontMetrics& metrics, int width, const QString& text)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString rest = text;
    // Cuts from the end until rest and dots fit together. A surrogate pair goes as a whole, so no
    // half character remains. If not even the dots fit, rest runs empty and the dots are returned
    // alone.
    while (!rest.isEmpty() && metrics.horizontalAdvance(rest + dots) > width)
        rest.chop(rest.size() > 1 && rest.at(rest.size() - 1).isLowSurrogate() ? 2 : 1);
    return rest + dots;
}

void TextOutShortened(QPainter& painter, int x, int y, const QString& text, int width)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // drawText expects the baseline, so the ascent is added to the top edge: y 10 with ascent 12
    // draws at 22.
    painter.drawText(QPoint(x, y + metrics.ascent()), ShortenTextToWidth(metrics, width, text));
}

}  // namespace kvw
