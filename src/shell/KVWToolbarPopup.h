#pragma once

// The popup menu of the user toolbars: float, hide, lock and the four button sizes, with a note
// in place of them while the toolbars are locked for everyone.

#include <QMenu>

#include <array>

class QMainWindow;
class QToolBar;

namespace kvw {

class TKVWMainActions;

class TKVWToolbarPopup : public QMenu {
    Q_OBJECT
public:
    TKVWToolbarPopup(QMainWindow& window, TKVWMainActions& actions);

    // Opens on the toolbar at a point of the screen.
    void PopupFor(QToolBar& toolbar, const QPoint& globalPosition);
    // Sets the items for the toolbar (as opening does), without showing the menu.
    void PrepareFor(QToolBar& toolbar);
    QAction* Item(const QString& name) const;

private:
    QToolBar* Toolbar() const;
    void SetSize(int size);

    QMainWindow& FWindow;
    TKVWMainActions& FActions;
    QAction* FLockNote;
    QAction* FLockNoteSeparator;
    QAction* FFloating;
    QAction* FHide;
    QAction* FLock;
    std::array<QAction*, 4> FSizes{};
};

}  // namespace kvw
