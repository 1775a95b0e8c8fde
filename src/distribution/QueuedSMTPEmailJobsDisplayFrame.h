#pragma once

// The e-mail queue viewer on the main window's "Email Queue" page: a grid of every queued job and
// a context menu that pauses, resumes and deletes jobs. Sending is the scheduler's business; the
// viewer only reads the queue and calls its operations.

#include <QFrame>

class QAction;
class QMenu;
class QTableView;

namespace kvw {

class TQueuedSMTPEmailJobsModel;
class TSMTPEmailJobQueue;

class TQueuedSMTPEmailJobsDisplayFrame : public QFrame {
    Q_OBJECT
public:
    TQueuedSMTPEmailJobsDisplayFrame(TSMTPEmailJobQueue& queue, QWidget* parent);

    void RefreshDisplay();
    QString GetGridColumnWidths() const;
    void SetGridColumnWidths(const QString& text);

    QTableView* Grid() const { return FGrid; }
    QMenu* PopupMenu() const { return FPopup; }
    TQueuedSMTPEmailJobsModel& Model() const { return *FModel; }

    // The context menu's items.
    void Pause1Click();
    void PauseAll1Click();
    void Resume1Click();
    void ResumeAll1Click();
    void Delete1Click();
    void DeleteAllClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPopupMenu();
    void SpanEmptyQueueRow();
    // The job of the grid's current row; -1 when that row holds none.
    int SelectedJob() const;
    template <typename Operation>
    void ForEachJobLastFirst(Operation operation);

    TSMTPEmailJobQueue& FQueue;
    TQueuedSMTPEmailJobsModel* FModel = nullptr;
    QTableView* FGrid = nullptr;
    QMenu* FPopup = nullptr;
};

// Creates the viewer on the tab sheet, resumes every paused job and shows the queue.
TQueuedSMTPEmailJobsDisplayFrame* CreateQueuedSMTPEmailJobsDisplayFrame(TSMTPEmailJobQueue& queue,
                                                                        QWidget* tabSheet);

}  // namespace kvw
