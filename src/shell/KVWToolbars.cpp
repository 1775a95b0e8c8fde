#include "shell/KVWToolbars.h"

#include "foundation/Rounding.h"

#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include <array>

namespace kvw {

namespace {

const char* const kTagProperty = "kvwToolbarTag";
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

}  // namespace kvw
