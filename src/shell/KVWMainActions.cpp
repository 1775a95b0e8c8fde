/*
 * Builds the main window's commands from the constant tables and keeps their state in step with
 * the program. The constructor makes the actions first, then the menus and toolbars that share
 * them, and leaves everything hidden until Bind supplies a routine. A click, a key or Trigger ends
 * in Run, which looks the command up by name and calls its handler. A second item, one with SameAs
 * set, has its own action but borrows handler and rules through Target. A timer and each opening
 * menu ask the rules again, after which menus without a working item are hidden.
 */
#include "shell/KVWMainActions.h"

#include "shell/DeferredIcon.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWMainCommandTable.h"
#include "foundation/ui/KVWTranslationForms.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <stdexcept>

// Resources of a static library are registered by hand, outside any namespace.
static void InitialiseMainWindowIconsResource()
{
    Q_INIT_RESOURCE(KVWMainWindowIcons);
}

namespace kvw {

namespace {

const char* const kCommandProperty = "kvwCommand";
// Set on each menu by CreateMenu and read back by eventFilter when the highlighted item has no
// topic of its own.
const char* const kHelpContextProperty = "kvwHelpContext";
constexpr int kStateRefreshMs = 250;

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

QIcon CommandIcon(const char* picture)
{
    return DeferredIcon(QStringLiteral(":/kvw/icons/%1.svg").arg(Text(picture)), Text(ThemeIconName(picture)));
}

}  // namespace

TKVWMainActions::TKVWMainActions(QMainWindow& window) : QObject(&window), FWindow(window)
{
    InitialiseMainWindowIconsResource();
    // The commands must exist before the menus and toolbars, which fetch their actions by name;
    // the visibility pass comes last because it walks the finished menus.
    CreateCommands();
    CreateMenuBar();
    CreateToolbars();
    UpdateVisibility();
    // Toolbar buttons show their commands' states all the time, not only when a menu opens: a tab
    // chosen in a data window or a file finished loading changes what may run.
    auto* refresh = new QTimer(this);
    refresh->setInterval(kStateRefreshMs);
    // The rules are not asked while the window is hidden, so a tick then costs next to nothing.
    connect(refresh, &QTimer::timeout, this, [this] {
        if (FWindow.isVisible())
            UpdateCommandStates();
    });
    refresh->start();
}

TKVWMainActions::~TKVWMainActions() = default;

void TKVWMainActions::CreateCommands()
{
    for (const TCommandDef& def : MainCommandDefs()) {
        const QString name = Text(def.Name);
        auto* action = new QAction(Text(def.Caption), this);
        action->setObjectName(name);
        action->setProperty(kCommandProperty, name);
        // Table texts are never null here: an empty one means "none" and is told by its first
        // character.
        if (*def.Shortcut)
            action->setShortcut(QKeySequence(Text(def.Shortcut), QKeySequence::PortableText));
        if (*def.Picture)
            action->setIcon(CommandIcon(def.Picture));
        if (*def.Hint)
            action->setToolTip(Text(def.Hint));
        action->setCheckable((def.Flags & kCommandCheckable) != 0);
        // Bind shows it later. Qt also keeps the shortcut of a hidden action from firing, so an
        // unbound command cannot be reached by its key.
        action->setVisible(false);
        // The name is captured by value, because the handler is looked up at each click and may be
        // bound long after this.
        connect(action, &QAction::triggered, this, [this, name] { Run(name); });
        // Shortcuts work wherever the focus is in the window, whichever menu or toolbar holds them.
        FWindow.addAction(action);
        FNames.insert(action, name);
        TCommand command;
        command.Action = action;
        command.SameAs = Text(def.SameAs);
        command.HelpContext = def.HelpContext;
        FCommands.insert(name, std::move(command));
    }
}

QMenu* TKVWMainActions::CreateMenu(const QString& name)
{
    // Each menu is made once; a second request for the name gets the same object.
    if (QMenu* existing = FMenus.value(name))
        return existing;
    const auto defs = MainMenuDefs();
    // The popup is not among MainMenuDefs, so its definition is the starting value and stays when
    // no name matches.
    const TMenuDef* def = &MainPopupMenuDef();
    for (const TMenuDef& candidate : defs) {
        if (Text(candidate.Name) == name)
            def = &candidate;
    }
    auto* menu = new QMenu(Text(def->Caption), &FWindow);
    menu->setObjectName(name + QStringLiteral("Menu"));
    menu->setToolTipsVisible(false);
    FMenus.insert(name, menu);
    // An entry is "-" for a separator, ">" and a menu name for a submenu, or a command name.
    // ">Zoom", for example, calls this method again with "Zoom" and hangs the result here.
    for (const char* entry : def->Entries) {
        const QString item = Text(entry);
        if (item == QStringLiteral("-"))
            menu->addSeparator();
        else if (item.startsWith(QLatin1Char('>')))
            menu->addMenu(CreateMenu(item.mid(1)));
        else
            menu->addAction(Action(item));
    }
    connect(menu, &QMenu::aboutToShow, this, &TKVWMainActions::UpdateCommandStates);
    menu->setProperty(kHelpContextProperty, def->HelpContext);
    SetTag(menu, def->StringId);
    menu->installEventFilter(this);
    return menu;
}

void TKVWMainActions::CreateMenuBar()
{
    // The menu bar stands in a toolbar of its own, so it docks, floats and locks like the others.
    auto* holder = new QToolBar(QStringLiteral("Menu"), &FWindow);
    holder->setObjectName(QStringLiteral("MenuToolbar"));
    FMenuBar = new QMenuBar(holder);
    FMenuBar->setNativeMenuBar(false);
    holder->addWidget(FMenuBar);
    FWindow.addToolBar(Qt::TopToolBarArea, holder);
    FToolbars.insert(holder->objectName(), holder);
    FToolbarOrder.push_back(holder->objectName());
    const auto defs = MainMenuDefs();
    // Only the first kMenuBarMenuCount definitions go on the bar; the submenus after them are
    // reached through ">" entries.
    for (int i = 0; i < kMenuBarMenuCount; ++i) {
        const TMenuDef& def = defs[static_cast<std::size_t>(i)];
        QMenu* menu = CreateMenu(Text(def.Name));
        FMenuBar->addMenu(menu);
        if (*def.Shortcut) {
            // The key belongs to the window, so it would also fire for a menu that is hidden for
            // want of working items; the handler checks for that first.
            auto* shortcut = new QShortcut(QKeySequence(Text(def.Shortcut), QKeySequence::PortableText), &FWindow);
            connect(shortcut, &QShortcut::activated, this, [this, menu] {
                if (menu->menuAction()->isVisible())
                    FMenuBar->setActiveAction(menu->menuAction());
            });
        }
    }
    CreateMenu(Text(MainPopupMenuDef().Name));
}

void TKVWMainActions::CreateToolbars()
{
    for (const TToolbarDef& def : UserToolbarDefs()) {
        auto* toolbar = new QToolBar(Text(def.Title), &FWindow);
        toolbar->setObjectName(Text(def.Name));
        for (const char* command : def.Commands)
            toolbar->addAction(Action(Text(command)));
        FWindow.addToolBar(def.Dock == TToolbarDock::Left ? Qt::LeftToolBarArea : Qt::TopToolBarArea, toolbar);
        FToolbars.insert(toolbar->objectName(), toolbar);
        FToolbarOrder.push_back(toolbar->objectName());
    }
}

// Stores the routine and rules, replacing earlier ones, and shows the command. Second items are
// refused like unknown names: "ViewAddComment" throws, while binding "AddComment" shows both
// items, because the loop also matches SameAs.
void TKVWMainActions::Bind(const QString& name, THandler handler, TRule enabled, TRule checked)
{
    const auto found = FCommands.find(name);
    if (found == FCommands.end() || !found->SameAs.isEmpty())
        throw std::invalid_argument("unknown main window command: " + name.toStdString());
    found->Handler = std::move(handler);
    found->Enabled = std::move(enabled);
    found->Checked = std::move(checked);
    found->Bound = true;
    // Shown once when bound; from then on the binder may hide and show its items as it needs.
    for (TCommand& command : FCommands) {
        if (command.Action == found->Action || command.SameAs == name) {
            command.Action->setVisible(true);
            UpdateVisibilityAround(command.Action);
        }
    }
}

// Goes through Target, so a second item counts as bound once the command it stands for is.
bool TKVWMainActions::IsBound(const QString& name) const
{
    const TCommand* command = Target(name);
    return command && command->Bound;
}

QAction* TKVWMainActions::Action(const QString& name) const
{
    const auto found = FCommands.find(name);
    return found == FCommands.end() ? nullptr : found->Action;
}

QMenu* TKVWMainActions::Menu(const QString& name) const
{
    return FMenus.value(name);
}

QToolBar* TKVWMainActions::Toolbar(const QString& name) const
{
    return FToolbars.value(name);
}

std::vector<QToolBar*> TKVWMainActions::Toolbars() const
{
    std::vector<QToolBar*> toolbars;
    // A QHash has no dependable order, so the order of creation is kept in a list of its own.
    for (const QString& name : FToolbarOrder)
        toolbars.push_back(FToolbars.value(name));
    return toolbars;
}

// Gives the item's own topic, not that of the command it repeats: "EditComments" has 10700 but
// "ViewEditComments" has 0, and F1 on the latter falls back to the View menu's 30000.
int TKVWMainActions::HelpContext(const QString& name) const
{
    const auto found = FCommands.find(name);
    return found == FCommands.end() ? 0 : found->HelpContext;
}

bool TKVWMainActions::ToolbarHasCommands(const QToolBar& toolbar) const
{
    if (&toolbar == FToolbars.value(QStringLiteral("MenuToolbar")))
        return true;
    for (const QAction* action : toolbar.actions()) {
        if (IsBound(CommandName(action)))
            return true;
    }
    return false;
}

// An action that is not one of the commands and lacks the property, such as a submenu's, yields an
// empty name, which the lookups treat as unknown.
QString TKVWMainActions::CommandName(const QAction* action) const
{
    if (!action)
        return {};
    const auto found = FNames.constFind(action);
    return found != FNames.cend() ? *found : action->property(kCommandProperty).toString();
}

bool TKVWMainActions::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    int context = menu->activeAction() ? HelpContext(CommandName(menu->activeAction())) : 0;
    if (context == 0)
        context = menu->property(kHelpContextProperty).toInt();
    // The menu closes before help is requested, since an open popup holds the mouse and keyboard.
    // With no topic at all, as on "Clear recent files", F1 is still consumed and the menu stays
    // open.
    if (context != 0) {
        menu->close();
        RequestHelpContext(context);
    }
    return true;
}

bool TKVWMainActions::Trigger(const QString& name)
{
    QAction* action = Action(name);
    if (!action || !IsBound(name))
        return false;
    // The states may be as old as the last timer tick, so the rules are asked afresh before
    // isEnabled is trusted. True means the action was triggered, not that its handler succeeded.
    UpdateCommandStates();
    if (!action->isEnabled())
        return false;
    action->trigger();
    return true;
}

void TKVWMainActions::UpdateCommandStates()
{
    for (TCommand& command : FCommands) {
        const TCommand* target = Target(command.Action->objectName());
        if (!target || !target->Bound)
            continue;
        // A command without a rule keeps whatever enabled state its binder gives it.
        if (target->Enabled)
            command.Action->setEnabled(target->Enabled());
        // setChecked does not emit triggered, so refreshing a tick never runs the command.
        if (target->Checked && command.Action->isCheckable())
            command.Action->setChecked(target->Checked());
    }
    // Sent before the visibility pass, so items that a listener shows or hides are counted when
    // the menus are judged.
    Q_EMIT CommandStatesUpdated();
    UpdateVisibility();
}

void TKVWMainActions::Run(const QString& name)
{
    const TCommand* command = Target(name);
    if (!command || !command->Handler)
        return;
    // A checkable item's tick shows the program's state, not the click that toggled it.
    const THandler handler = command->Handler;
    // The local copy keeps the function alive if the handler binds its own command anew.
    handler();
    // The pointer still holds after the handler: entries are added only in CreateCommands, and
    // Bind changes them in place.
    if (command->Checked && command->Action->isCheckable())
        Action(name)->setChecked(command->Checked());
}

// Follows SameAs one step only, so a second item must name a real command, not another second
// item.
const TKVWMainActions::TCommand* TKVWMainActions::Target(const QString& name) const
{
    const auto found = FCommands.find(name);
    if (found == FCommands.end())
        return nullptr;
    if (found->SameAs.isEmpty())
        return &*found;
    const auto target = FCommands.find(found->SameAs);
    return target == FCommands.end() ? nullptr : &*target;
}

void TKVWMainActions::UpdateVisibility()
{
    for (QMenu* menu : std::as_const(FMenus))
        UpdateMenuVisibility(menu);
}

// Climbs from the action to the outermost menus holding it, then recomputes those trees.
// "ToolbarFile" sits in Toolbars, which sits in View; View hangs only on the menu bar, which is no
// QMenu, so View is the root. Windows and toolbars among the holders are skipped.
void TKVWMainActions::UpdateVisibilityAround(const QAction* action)
{
    QList<QMenu*> roots;
    QList<const QAction*> pending{action};
    while (!pending.isEmpty()) {
        const QAction* item = pending.takeLast();
        for (QObject* holder : item->associatedObjects()) {
            auto* menu = qobject_cast<QMenu*>(holder);
            if (!menu)
                continue;
            // A submenu's own action stands in the menus above it; a menu no menu holds is a root.
            const QList<QObject*> above = menu->menuAction()->associatedObjects();
            const bool held = std::any_of(above.cbegin(), above.cend(),
                                          [](const QObject* o) { return qobject_cast<const QMenu*>(o) != nullptr; });
            if (held)
                pending.append(menu->menuAction());
            else if (!roots.contains(menu))
                roots.append(menu);
        }
    }
    for (QMenu* root : roots)
        UpdateMenuVisibility(root);
}

bool TKVWMainActions::UpdateMenuVisibility(QMenu* menu)
{
    bool any = false;
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu())
            any = UpdateMenuVisibility(submenu) || any;
        else if (!action->isSeparator())
            any = (action->isVisible() && IsBound(CommandName(action))) || any;
    }
    // A menu is hidden through its own action, the one its parent menu or the bar shows.
    menu->menuAction()->setVisible(any);
    return any;
}

}  // namespace kvw
