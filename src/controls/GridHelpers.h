#pragma once

// Grids and their cells: column widths kept in the settings file as a text of blank-separated
// integers, and cell texts shortened with "..." to fit their cell.

#include <QFontMetrics>
#include <QString>

#include <vector>

class QPainter;
class QTableView;

namespace kvw {

// Column widths from a text of blanks-separated integers: part i sets column i; parts that are
// not integers keep their column; parts past the last column are ignored.
std::vector<int> ColWidthsFromText(const QString& text, std::vector<int> widths);
QString ColWidthsToText(const std::vector<int>& widths);
void SetGridColWidthsFromText(QTableView& grid, const QString& text);
QString GetGridColWidthsAsText(const QTableView& grid);

QString ShortenTextToWidth(const QFontMetrics& metrics, int width, const QString& text);
// Writes the text shortened at its end to the width, its top-left corner at (x, y).
void TextOutShortened(QPainter& painter, int x, int y, const QString& text, int width);

}  // namespace kvw
