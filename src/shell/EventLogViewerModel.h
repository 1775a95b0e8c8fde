#pragma once

// What the event log page shows, without widgets: the parts of one line, the detail rows of the
// selected line and the top-line arithmetic of scrolling (row r shows line top - r + 1).
//
// A line's text is a message, then fields "Name,value", each ended by ";". Writers put values in
// as they are, so a value may hold commas (a German number, a long date) and semicolons (a list
// in a message): a field's name ends at its first comma and its value runs to the field's end,
// and only a semicolon that ends the text or starts the next "Name," separates.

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
    QString whole;       // message and fields as stored
};

TEventLineCells EventLineCells(const QString& line);
// The event text (after time and kind) split at the semicolons that separate: the message first,
// then one part per field.
QStringList EventTextParts(const QString& text);
// Rows of the detail grid, each its cells: the title, the "Date" row, then per field its name
// and its whole value.
QList<QStringList> EventDetailRows(const QString& line, int64_t lineNumber, int64_t totalLines);
// "Date" row: "Date", "ddd d mmm yyyy" and two-digit hours, minutes and seconds.
QStringList EventDetailDateRow(TDateTime time);
// The whole event to read in a window of its own: its date and time and kind, the message
// however long, and each field as "Name: value" on a line of its own.
QString EventEntryText(const QString& line);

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
