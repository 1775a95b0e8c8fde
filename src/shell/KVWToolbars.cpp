/*
 * Keeps each toolbar's lock and button size in a dynamic property of the widget, and moves
 * toolbars between the main window's docks and windows of their own. The setters change only the
 * property; the Apply functions carry it over to the widget. RestoreToolbars and SaveToolbars
 * exchange this state with the settings, where the docking state and the floating places travel
 * together as one Base64 text. Since the main window's saved state leaves out toolbars floated by
 * FloatToolbar, both treat those separately.
 */
#include "shell/KVWToolbars.h"

#include "foundation/Rounding.h"
#include "foundation/ui/kwmsgdlg.h"
#include "settings/ProgramSettings.h"
#include "shell/KVWMainActions.h"

#include <QDataStream>
#include <QIODevice>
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
// saveState and restoreState must be given the same number: restoreState refuses a state saved
// under another one.
constexpr int kDockStateVersion = 1;
// Tells a layout written by EncodeToolbarLayout from a bare docking state, which starts with other
// bytes.
constexpr quint32 kLayoutMagic = 0x4B565754;  // "KVWT"
constexpr qint32 kLayoutVersion = 2;
constexpr std::array<int, 4> kButtonEdges = {25, 35, 55, 100};
// These three factors are multiplied by the button edge, so the go-to box and button grow with the
// icons.
constexpr double kGoToBoxWidth = 1.72;
constexpr double kGoToButtonWidth = 1.08;
constexpr double kGoToHeight = 0.84;
// Comes to 3: locked, medium icons. It holds for a toolbar whose property was never set.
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
    // Locked with large icons gives 1 | (2 << 1) = 5, and TagIconSize(5) gives 2 again. The mask
    // keeps a size outside 0..3 from spilling into higher bits; 4 would turn into 0.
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
    // The tag is rebuilt from both parts, so changing the lock keeps the size; SetToolbarIconSize
    // does the same the other way round.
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
    // For medium icons the edge is 35: height 29.4 becomes 29, the box 60.2 becomes 60 wide and
    // the button 37.8 becomes 38.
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
    // No screen holds the point when, say, a monitor was unplugged; the primary screen then takes
    // the window. Without any screen the position is returned as it came.
    const QScreen* screen = QGuiApplication::screenAt(position);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return position;
    const QRect area = screen->availableGeometry();
    // QRect's right() is the last pixel inside, hence the + 1: on an area from 0 to 1919 a window
    // 300 wide may start at 1620 at most. The inner max keeps the upper bound from falling below
    // the lower one, which std::clamp does not allow; a window wider than the area starts at its
    // left edge.
    return {std::clamp(position.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
            std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()))};
}

bool ToolbarFloats(const QToolBar& toolbar)
{
    return toolbar.isWindow();
}

bool FloatsOutsideDocks(const QMainWindow& window, const QToolBar& toolbar)
{
    // A toolbar the user dragged out is a window too, but the main window still knows its area and
    // saves it with the docking state.
    return toolbar.isWindow() && window.toolBarArea(&toolbar) == Qt::NoToolBarArea;
}

void FloatToolbar(QMainWindow& window, QToolBar& toolbar, QPoint globalPosition)
{
    // One that floats already is only resized and moved, so the area remembered when it left the
    // dock is not overwritten.
    if (!ToolbarFloats(toolbar)) {
        // Must be read before removeToolBar, after which the window no longer knows an area for
        // it.
        toolbar.setProperty(kLastAreaProperty, static_cast<int>(window.toolBarArea(&toolbar)));
        window.removeToolBar(&toolbar);
        // Qt::Tool makes it a window while the main window stays its parent and owner. Changing
        // the parent hides a widget, hence the show() at the end.
        toolbar.setParent(&window, Qt::Tool);
    }
    toolbar.adjustSize();
    // A floating toolbar is a small window: its title would be cut to a few letters.
    toolbar.resize(std::max(toolbar.width(), WindowTitleWidth(toolbar.windowTitle())), toolbar.height());
    // Done after the resizing, because the final size decides how far right and down the window
    // may go.
    globalPosition = KeepOnScreen(globalPosition, toolbar.size());
    toolbar.move(globalPosition);
    toolbar.show();
}

void DockToolbar(QMainWindow& window, QToolBar& toolbar)
{
    if (!ToolbarFloats(toolbar))
        return;
    // Floated by the user's drag it still has its area; floated from here, the area it left.
    Qt::ToolBarArea area = window.toolBarArea(&toolbar);
    if (area == Qt::NoToolBarArea) {
        const QVariant last = toolbar.property(kLastAreaProperty);
        area = last.isValid() ? static_cast<Qt::ToolBarArea>(last.toInt()) : Qt::TopToolBarArea;
    }
    // Turns the window back into a plain child widget. This hides it, so it is shown again after
    // it is docked.
    toolbar.setWindowFlags(Qt::Widget);
    window.addToolBar(area, &toolbar);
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
    // A toolbar whose object name is not in ToolbarNames() has no place in the settings; restoring
    // and saving pass over it.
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
        // Clamped before packing, since the mask in ToolbarTag would wrap instead: a stored 4
        // becomes 3 (huge) here, not 0 (small).
        toolbar->setProperty(kTagProperty, ToolbarTag(stored.Locked, std::clamp(stored.ButtonSize, 0, 3)));
    }
    const TToolbarLayout layout = DecodeToolbarLayout(settings.ToolbarDockState);
    if (!layout.DockState.isEmpty())
        window.restoreState(layout.DockState, kDockStateVersion);
    // Runs after the tags are set, which it reads, and before the floating, which measures the
    // toolbar with its final button size.
    SetUpToolbars(toolbars, settings.Preferences.LockToolbars);
    for (const TFloatingToolbar& floating : layout.Floating) {
        const auto found = std::find_if(toolbars.begin(), toolbars.end(),
                                        [&floating](const QToolBar* t) { return t->objectName() == floating.Name; });
        // A remembered name that no toolbar bears now is skipped.
        if (found != toolbars.end())
            FloatToolbar(window, **found, floating.Position);
    }
    // A toolbar left floating where no screen is now comes back into sight.
    for (QToolBar* toolbar : toolbars) {
        // Catches those floated by the user's drag, which restoreState puts back itself and
        // FloatToolbar has not corrected.
        if (toolbar->isWindow())
            toolbar->move(KeepOnScreen(toolbar->pos(), toolbar->size()));
    }
}

void SaveToolbars(QMainWindow& window, const std::vector<QToolBar*>& toolbars, ProgramSettings& settings)
{
    // The docking layout knows only docked toolbars: each one floating on its own is docked while
    // the layout is taken, remembered with its place, and floated there again.
    TToolbarLayout layout;
    std::vector<QToolBar*> refloat;
    for (QToolBar* toolbar : toolbars) {
        if (!FloatsOutsideDocks(window, *toolbar))
            continue;
        // Visibility and place are read first, as docking shows the toolbar and moves it.
        const bool visible = toolbar->isVisible();
        const QPoint position = toolbar->pos();
        DockToolbar(window, *toolbar);
        toolbar->setVisible(visible);
        // A hidden one is not remembered as floating: it stays docked and hidden, and comes back
        // that way at the next start.
        if (visible) {
            layout.Floating.push_back({toolbar->objectName(), position});
            refloat.push_back(toolbar);
        }
    }
    for (QToolBar* toolbar : toolbars) {
        const int index = SettingsIndex(*toolbar);
        if (index < 0)
            continue;
        ToolbarSettings& stored = settings.Toolbars[static_cast<std::size_t>(index)];
        stored.Locked = ToolbarIsLocked(*toolbar);
        stored.ButtonSize = GetToolbarIconSize(*toolbar);
    }
    // Taken only now that the loop above has docked the floating ones; earlier they would be
    // absent from it.
    layout.DockState = window.saveState(kDockStateVersion);
    settings.ToolbarDockState = EncodeToolbarLayout(layout);
    // Both lists were filled in step, so the same index means the same toolbar and its place.
    for (std::size_t i = 0; i < refloat.size(); ++i)
        FloatToolbar(window, *refloat[i], layout.Floating[i].Position);
}

QString EncodeToolbarLayout(const TToolbarLayout& layout)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixes the byte format whatever Qt the program runs with; DecodeToolbarLayout must set the
    // same version.
    out.setVersion(QDataStream::Qt_6_4);
    out << kLayoutMagic << kLayoutVersion << layout.DockState << static_cast<qint32>(layout.Floating.size());
    for (const TFloatingToolbar& floating : layout.Floating)
        out << floating.Name << floating.Position;
    return QString::fromLatin1(bytes.toBase64());
}

TToolbarLayout DecodeToolbarLayout(const QString& text)
{
    TToolbarLayout layout;
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    qint32 version = 0;
    in >> magic >> version;
    // An empty text ends up here as well, because a failed read leaves the magic at 0; its empty
    // docking state is then not restored.
    if (magic != kLayoutMagic || version != kLayoutVersion) {
        // A layout kept before floating toolbars were remembered: the docking state alone.
        layout.DockState = bytes;
        return layout;
    }
    qint32 count = 0;
    in >> layout.DockState >> count;
    // The count comes from the stored text: one larger than the data ends at the first failed
    // read, a negative one reads nothing.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        TFloatingToolbar floating;
        in >> floating.Name >> floating.Position;
        if (in.status() == QDataStream::Ok)
            layout.Floating.push_back(floating);
    }
    // A layout cut short is dropped whole, so the docks and floating places are never restored
    // from half of it.
    if (in.status() != QDataStream::Ok)
        return {};
    return layout;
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
    // Toolbars are only hidden here, never shown, so one that is already hidden stays so.
    for (QToolBar* toolbar : actions.Toolbars()) {
        if (!actions.ToolbarHasCommands(*toolbar))
            toolbar->hide();
    }
}

}  // namespace kvw
