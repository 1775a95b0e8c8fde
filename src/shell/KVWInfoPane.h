#pragma once

// The information pane on the main window's right: the e-mail queue, the event log, this run's
// start-up log and, for developers, the debug page.

#include <QWidget>

class QTabWidget;

namespace kvw {

class TKVWInfoPane : public QWidget {
    Q_OBJECT
public:
    enum TPage { EmailQueuePage = 0, EventLogPage = 1, StartupLogPage = 2, DebugPage = 3, PageCount = 4 };

    explicit TKVWInfoPane(QWidget* parent = nullptr);

    QWidget* Page(int index) const;
    // The debug page is offered only to developers who asked for it.
    void SetDebugPageVisible(bool visible);
    // The page with that index, or the first when the index is out of range or the page hidden.
    void SelectPage(int index);
    int ActivePage() const;
    QTabWidget* Pages() const { return FPages; }

Q_SIGNALS:
    void CloseRequested();

private:
    QTabWidget* FPages = nullptr;
};

}  // namespace kvw
