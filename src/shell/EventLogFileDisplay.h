#pragma once

// The "Event Log" page: events newest first with date, time, kind icon and text, and the fields
// of the selected event below. Only the visible lines are read, one at a time.

#include "shell/EventLogViewerModel.h"

#include <QWidget>

class QHelpEvent;
class QScrollBar;
class QSplitter;
class QTableWidget;

namespace kvw {

class TEventLogEntryView;
class TEventLogFile;

class TEventLogFileDisplay : public QWidget {
    Q_OBJECT
public:
    TEventLogFileDisplay(TEventLogFile* log, QWidget* parent);

    // The log is freed before the page: the display forgets it then and paints nothing more.
    void SetEventLogFile(TEventLogFile* log);

    void ShowNewestEvents();
    void EventLogChanged();

    void SetDetailHeight(int pixels);
    int GetDetailHeight() const;
    void SetDetailColWidths(const QString& text);
    QString GetDetailColWidths() const;
    void SetEventColWidths(const QString& text);
    QString GetEventColWidths() const;

    void MoveUpOneLine();
    void MoveDownOneLine();
    void ResizeColumns();

    // What the grid shows, for the tests and the painter.
    const TEventLogViewState& ViewState() const { return FView; }
    QString EventCellText(int row, int column);
    // The whole event text of a row whose event cell cannot show it whole (the hint), else empty.
    QString EventCellHint(int row);
    // The selected event in a window of its own (double-click or Enter on a row); it follows the
    // selection while it is open.
    void OpenEntryView();
    TEventLogEntryView* EntryView() const { return FEntryView; }
    QList<QStringList> DetailRows() const;
    QTableWidget* DetailGrid() const { return FDetail; }
    QWidget* EventGrid() const;
    QScrollBar* ScrollBar() const { return FScrollBar; }
    int GridRowCount() const;
    // The painted width of an event column: the date and time never narrower than their text.
    int ShownColumnWidth(int column) const;

    static constexpr int kEventRowHeight = 18;
    static constexpr int kDetailColumns = 24;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TEventGrid;

    void SetTopLine(int64_t topLine);
    void Refresh();
    void RebuildDetail();
    void SyncScrollBar();
    QString CachedLine(int64_t lineNumber);
    int64_t Total() const;
    int FullyVisibleRows() const;
    bool HandleKey(int key);
    bool ShowEventHint(const QHelpEvent& help);
    void UpdateEntryView();
    void CopyDetailCell();
    void WidenDetailColumnsToText();

    TEventLogFile* FLog = nullptr;
    TEventLogViewState FView;
    int64_t FCachedLineNumber = -1;
    QString FCachedLine;
    QString FDateFormat = QStringLiteral("dd/mm/yy");
    QString FTimeFormat = QStringLiteral("hh:nn:ss");
    std::vector<int> FEventColWidths{49, 48, 23, 64};
    QSplitter* FSplitter = nullptr;
    TEventGrid* FEventGrid = nullptr;
    QScrollBar* FScrollBar = nullptr;
    QTableWidget* FDetail = nullptr;
    TEventLogEntryView* FEntryView = nullptr;
    bool FScrollNotify = true;
};

// Creates the display on the page and follows the log; the shell calls it after opening the log.
TEventLogFileDisplay* CreateEventLogFileDisplay(TEventLogFile* log, QWidget* page);

}  // namespace kvw
