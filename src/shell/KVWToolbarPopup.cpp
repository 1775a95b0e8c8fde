/*
 * Builds one menu that serves whichever toolbar it was last prepared for. PrepareFor attaches the
 * toolbar to the menu and sets the items from its state; each action later asks Toolbar() for it
 * again and does nothing when there is none. The lock and size are kept by the toolbar itself, so
 * the menu holds no copy that could go stale, but PrepareFor must run before each showing, as
 * PopupFor does.
 */
#include "shell/KVWToolbarPopup.h"

#include "settings/ProgramSettings.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWToolbars.h"
#include "shell/ShellHelpers.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QToolBar>

namespace kvw {

namespace {

// The position in this list is the icon size passed to SetSize, so the order must stay that of
// TToolbarIconSize: "Large" is 2.
constexpr const char* kSizeNames[] = {"Small", "Medium", "Large", "Huge"};
const char* const kLockNote = "Toolbars are globally locked - (click here to unlock them in Options/General)";

}  // namespace

TKVWToolbarPopup::TKVWToolbarPopup(QMainWindow& window, TKVWMainActions& actions)
    : QMenu(&window), FWindow(window), FActions(actions)
{
    setObjectName(QStringLiteral("ToolbarPopup"));
    FLockNote = addAction(QString::fromLatin1(kLockNote), this,
                          [this] { FActions.Trigger(QStringLiteral("OptionsGeneral")); });
    FLockNote->setObjectName(QStringLiteral("LockNote"));
    FLockNoteSeparator = addSeparator();
    FFloating = addAction(QStringLiteral("Floating"), this, [this] {
        QToolBar* toolbar = Toolbar();
        if (!toolbar)
            return;
        // Floating starts at the toolbar's present top-left corner on the screen, so it does not
        // jump away when it leaves the dock.
        if (ToolbarFloats(*toolbar))
            DockToolbar(FWindow, *toolbar);
        else
            FloatToolbar(FWindow, *toolbar, toolbar->mapToGlobal(QPoint(0, 0)));
    });
    FHide = addAction(QStringLiteral("Hide"), this, [this] {
        if (QToolBar* toolbar = Toolbar())
            toolbar->hide();
    });
    FLock = addAction(QStringLiteral("Lock"), this, [this] {
        if (QToolBar* toolbar = Toolbar()) {
            // Toggled from the toolbar's own state, not from the item's check mark, which Qt has
            // already flipped when this runs.
            SetToolbarLocked(*toolbar, !ToolbarIsLocked(*toolbar));
            ApplyToolbarLocks(*toolbar, GlobalSettings().Preferences.LockToolbars);
        }
    });
    addSeparator();
    // The group is exclusive, so checking one size unchecks the others.
    auto* sizes = new QActionGroup(this);
    for (int size = 0; size < static_cast<int>(FSizes.size()); ++size) {
        QAction* item = addAction(QString::fromLatin1(kSizeNames[size]), this, [this, size] { SetSize(size); });
        item->setCheckable(true);
        sizes->addAction(item);
        FSizes[static_cast<std::size_t>(size)] = item;
    }
    // The texts double as object names, by which Item() finds the actions; changing a text changes
    // the name to ask for.
    for (QAction* item : {FFloating, FHide, FLock})
        item->setObjectName(item->text());
    FFloating->setCheckable(true);
    FLock->setCheckable(true);
    for (QAction* item : FSizes)
        item->setObjectName(item->text());
}

QAction* TKVWToolbarPopup::Item(const QString& name) const
{
    return findChild<QAction*>(name);
}

QToolBar* TKVWToolbarPopup::Toolbar() const
{
    // The menu's component is reached through one of its items. The cast gives null for none or
    // for something that is no toolbar, hence the test in each caller.
    return qobject_cast<QToolBar*>(GetMenuItemPopupComponent(FHide));
}

void TKVWToolbarPopup::PrepareFor(QToolBar& toolbar)
{
    SetPopupComponent(*this, &toolbar);
    const bool globalLock = GlobalSettings().Preferences.LockToolbars;
    const bool free = !globalLock && !ToolbarIsLocked(toolbar);
    // Clicking the note triggers OptionsGeneral, so it is shown only when that command is bound.
    FLockNote->setVisible(globalLock && FActions.IsBound(QStringLiteral("OptionsGeneral")));
    FLockNoteSeparator->setVisible(FLockNote->isVisible());
    FFloating->setEnabled(free);
    FFloating->setChecked(ToolbarFloats(toolbar));
    // The toolbar named MenuToolbar cannot be hidden from here, even when it is unlocked.
    FHide->setEnabled(free && &toolbar != FActions.Toolbar(QStringLiteral("MenuToolbar")));
    // Depends on the global lock alone: were it tied to the toolbar's own lock too, a locked
    // toolbar could not be unlocked here.
    FLock->setEnabled(!globalLock);
    FLock->setChecked(ToolbarIsLocked(toolbar));
    for (int size = 0; size < static_cast<int>(FSizes.size()); ++size) {
        QAction* item = FSizes[static_cast<std::size_t>(size)];
        item->setEnabled(free);
        item->setChecked(GetToolbarIconSize(toolbar) == size);
    }
}

void TKVWToolbarPopup::PopupFor(QToolBar& toolbar, const QPoint& globalPosition)
{
    PrepareFor(toolbar);
    popup(globalPosition);
}

void TKVWToolbarPopup::SetSize(int size)
{
    if (QToolBar* toolbar = Toolbar()) {
        // This only records the size; the buttons change with the call after it.
        SetToolbarIconSize(*toolbar, size);
        ApplyToolbarIconSize(*toolbar);
    }
}

}  // namespace kvw
