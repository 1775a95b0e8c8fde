#include "shell/KVWToolbars.h"

#include "foundation/Rounding.h"
#include "settings/ProgramSettings.h"
#include "shell/KVWMainActions.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include <algorithm>
#include <array>

namespace kvw {

namespace {

const char* const kTagProperty = "kvwToolbarTag";
const char* const kLastAreaProperty = "kvwLastArea";
constexpr int kDockStateVersion = 1;
constexpr std::array<int, 4> kButtonEdges = {25, 35, 55, 100};
constexpr double kGoToBoxWidth = 1.72;
constexpr double kGoToButtonWidth = 1.08;
constexpr double kGoToHeight = 0.84;
constexpr int kDefaultTag = 1 | (kIconMedium << 1);

int Tag(const QToolBar& toolbar)
{
    const QVariant tag = toolbar.property(kTagProperty);
    return tag.isValid() ? tag.toInt() : kDefaultTag;
}

int Scaled(int edge, double factor)
{
    return static_cast<int>(Round(edge * factor));
}

}  // namespace

int ToolbarTag(bool locked, int iconSize)
{
    return (locked ? 1 : 0) | ((iconSize & 3) << 1);
}

bool TagLocked(int tag)
{
    return (tag & 1) != 0;
}

int TagIconSize(int tag)
{
    return (tag >> 1) & 3;
}

int ToolbarButtonEdge(int iconSize)
{
    return kButtonEdges[static_cast<std::size_t>(iconSize & 3)];
}

void SetToolbarLocked(QToolBar& toolbar, bool locked)
{
    toolbar.setProperty(kTagProperty, ToolbarTag(locked, TagIconSize(Tag(toolbar))));
}

bool ToolbarIsLocked(const QToolBar& toolbar)
{
    return TagLocked(Tag(toolbar));
}

void SetToolbarIconSize(QToolBar& toolbar, int iconSize)
{
    toolbar.setProperty(kTagProperty, ToolbarTag(TagLocked(Tag(toolbar)), iconSize));
}

int GetToolbarIconSize(const QToolBar& toolbar)
{
    return TagIconSize(Tag(toolbar));
}

void ApplyToolbarIconSize(QToolBar& toolbar)
{
    const int edge = ToolbarButtonEdge(GetToolbarIconSize(toolbar));
    toolbar.setIconSize(QSize(edge, edge));
    const int height = Scaled(edge, kGoToHeight);
    for (QLineEdit* box : toolbar.findChildren<QLineEdit*>())
        box->setFixedSize(Scaled(edge, kGoToBoxWidth), height);
    if (auto* goTo = toolbar.findChild<QToolButton*>(QStringLiteral("GoToSampleButton")))
        goTo->setFixedSize(Scaled(edge, kGoToButtonWidth), height);
}

void ApplyToolbarLocks(QToolBar& toolbar, bool globalLock)
{
    toolbar.setMovable(!globalLock && !ToolbarIsLocked(toolbar));
    toolbar.setFloatable(!ToolbarIsLocked(toolbar));
}

QPoint KeepOnScreen(QPoint position, QSize size)
{
    const QScreen* screen = QGuiApplication::screenAt(position);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return position;
    const QRect area = screen->availableGeometry();
    return {std::clamp(position.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
            std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()))};
}

bool ToolbarFloats(const QToolBar& toolbar)
{
    return toolbar.isWindow();
}

void FloatToolbar(QMainWindow& window, QToolBar& toolbar, QPoint globalPosition)
{
    if (!ToolbarFloats(toolbar)) {
        toolbar.setProperty(kLastAreaProperty, static_cast<int>(window.toolBarArea(&toolbar)));
        window.removeToolBar(&toolbar);
        toolbar.setParent(&window, Qt::Tool);
    }
    toolbar.adjustSize();
    globalPosition = KeepOnScreen(globalPosition, toolbar.size());
    toolbar.move(globalPosition);
    toolbar.show();
}

void DockToolbar(QMainWindow& window, QToolBar& toolbar)
{
    if (!ToolbarFloats(toolbar))
        return;
    const QVariant area = toolbar.property(kLastAreaProperty);
    toolbar.setWindowFlags(Qt::Widget);
    window.addToolBar(area.isValid() ? static_cast<Qt::ToolBarArea>(area.toInt()) : Qt::TopToolBarArea, &toolbar);
    toolbar.show();
}

namespace {

int SettingsIndex(const QToolBar& toolbar)
{
    const auto& names = ToolbarNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == toolbar.objectName())
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void RestoreToolbars(QMainWindow& window, const std::vector<QToolBar*>& toolbars, const ProgramSettings& settings)
{
    for (QToolBar* toolbar : toolbars) {
        const int index = SettingsIndex(*toolbar);
        if (index < 0)
            continue;
        const ToolbarSettings& stored = settings.Toolbars[static_cast<std::size_t>(index)];
        toolbar->setProperty(kTagProperty, ToolbarTag(stored.Locked, std::clamp(stored.ButtonSize, 0, 3)));
    }
    const QByteArray state = QByteArray::fromBase64(settings.ToolbarDockState.toLatin1());
    if (!state.isEmpty())
        window.restoreState(state, kDockStateVersion);
    // A toolbar left floating where no screen is now comes back into sight.
    for (QToolBar* toolbar : toolbars) {
        if (toolbar->isWindow())
            toolbar->move(KeepOnScreen(toolbar->pos(), toolbar->size()));
    }
    SetUpToolbars(toolbars, settings.Preferences.LockToolbars);
}

void SaveToolbars(QMainWindow& window, const std::vector<QToolBar*>& toolbars, ProgramSettings& settings)
{
    for (QToolBar* toolbar : toolbars) {
        DockToolbar(window, *toolbar);
        const int index = SettingsIndex(*toolbar);
        if (index < 0)
            continue;
        ToolbarSettings& stored = settings.Toolbars[static_cast<std::size_t>(index)];
        stored.Locked = ToolbarIsLocked(*toolbar);
        stored.ButtonSize = GetToolbarIconSize(*toolbar);
    }
    settings.ToolbarDockState = QString::fromLatin1(window.saveState(kDockStateVersion).toBase64());
}

void SetUpToolbars(const std::vector<QToolBar*>& toolbars, bool globalLock)
{
    for (QToolBar* toolbar : toolbars) {
        ApplyToolbarLocks(*toolbar, globalLock);
        ApplyToolbarIconSize(*toolbar);
    }
}

void HideToolbarsWithoutCommands(const TKVWMainActions& actions)
{
    for (QToolBar* toolbar : actions.Toolbars()) {
        if (!actions.ToolbarHasCommands(*toolbar))
            toolbar->hide();
    }
}

}  // namespace kvw
