#pragma once

// What the event log page shows, without widgets: the parts of one line, the detail rows of the
// selected line and the top-line arithmetic of scrolling (row r shows line top - r + 1).

#include "foundation/DateTimeType.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kvw {

struct TEventLineCells {
    bool shown = false;  // lines of 14 characters or fewer paint nothing
    TDateTime time = 0.0;
    QChar kind;
    QString text;        // up to the first semicolon, then " ..."
};

TEventLineCells EventLineCells(const QString& line);
// Rows of the detail grid, each a comma-separated text; the first is the title.
QStringList EventDetailRows(const QString& line, int64_t lineNumber, int64_t totalLines);
// "Date" row values: "ddd d mmm yyyy" and two-digit hours, minutes and seconds.
QString EventDetailDateRow(TDateTime time);

class TEventLogViewState {
public:
    int64_t TopLine() const { return FTopLine; }
    int64_t Total() const { return FTotal; }
    int SelectedRow() const { return FSelectedRow; }
    int VisibleRows() const { return FVisibleRows; }

    void SetTotal(int64_t total) { FTotal = total; }
    void SetVisibleRows(int rows) { FVisibleRows = rows < 1 ? 1 : rows; }
    void SetSelectedRow(int row) { FSelectedRow = row < 1 ? 1 : row; }
    void SetTopLine(int64_t topLine) { FTopLine = topLine; }

    void ShowNewestEvents() { FTopLine = FTotal; }
    // After a line was written (the total already counts it).
    void EventLogChanged();
    void PageUp();    // towards newer lines
    void PageDown();  // towards older lines
    void MoveUpOneLine();
    void MoveDownOneLine();

    int64_t LineAtRow(int row) const { return FTopLine - row + 1; }
    int64_t SelectedLine() const { return LineAtRow(FSelectedRow); }
    int64_t ScrollMaximum() const { return FTotal < 2 ? 2 : FTotal; }
    int64_t ScrollPosition() const { return FTotal - FTopLine + 1; }
    void ScrollTo(int64_t position) { FTopLine = FTotal - position + 1; }

private:
    int64_t FTopLine = 0;
    int64_t FTotal = 0;
    int FSelectedRow = 1;
    int FVisibleRows = 1;
};

}  // namespace kvw
