#pragma once

// A data window's context menu: its tabs, copy, the shown channels, go to, zoom, the markers, and
// the file, print, e-mail, export and comment commands. Each time it opens its items are enabled
// and checked for the window's data, tab and logging mode; each key it shows runs its item, through
// the main window's command of the same routine or the window's own hidden action.

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace kvw {

class TKV6MDIChildDataForm;

class TKV6ChildPopup : public QObject {
public:
    explicit TKV6ChildPopup(TKV6MDIChildDataForm& window);

    QMenu* Menu() const { return menu_; }
    // The item by its name ("Summary1", "ChildTemperatureItem", "NoDataLoadedItem", ...).
    QAction* Item(const QString& name) const { return items_.value(name); }
    // Sets every item's state as opening the menu does.
    void UpdateItems();
    void Popup(const QPoint& globalPosition);

private:
    QAction* Add(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut,
                 std::function<void()> action, int helpContext = 0);
    void AddWindowKey(const QAction* item, const QString& name, std::function<void()> action,
                      std::function<bool()> enabled);
    void BuildViewItems();
    void BuildNavigationItems();
    void BuildFileItems();
    void UpdateChannelItems();
    void UpdateFileItems(bool data, bool kiosk);

    TKV6MDIChildDataForm& window_;
    QMenu* menu_;
    QHash<QString, QAction*> items_;
    QAction* noDataSeparator_ = nullptr;
};

}  // namespace kvw
