/*
 * Builds the pane as one tab widget whose tab positions are the page indexes. The constructor adds
 * a page per index, and the other methods pass their index straight to the tab widget, which works
 * because the debug page is hidden and not removed.
 */
#include "shell/KVWInfoPane.h"

#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvw {

namespace {

// Both tables are read by page index, so their order must follow the page constants.
constexpr const char* kPageTitles[TKVWInfoPane::PageCount] = {"Email Queue", "Event Log", "Startup Log", "Debug"};
constexpr const char* kPageNames[TKVWInfoPane::PageCount] = {"EmailQueuePage", "EventLogPage", "StartupLogPage",
                                                            "DebugPage"};

}  // namespace

TKVWInfoPane::TKVWInfoPane(QWidget* parent) : QWidget(parent), FPages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("InfoPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPages);
    for (int i = 0; i < PageCount; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(kPageNames[i]));
        FPages->addTab(page, QString::fromLatin1(kPageTitles[i]));
    }
    auto* close = new QToolButton(FPages);
    close->setObjectName(QStringLiteral("InfoPaneClose"));
    close->setText(QStringLiteral("X"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    FPages->setCornerWidget(close, Qt::TopRightCorner);
    connect(close, &QToolButton::clicked, this, &TKVWInfoPane::CloseRequested);
    // Comes after the loop, since the tab must exist before it can be hidden.
    SetDebugPageVisible(false);
}

// A hidden page is returned too; only an index out of range gives null.
QWidget* TKVWInfoPane::Page(int index) const
{
    return index >= 0 && index < PageCount ? FPages->widget(index) : nullptr;
}

void TKVWInfoPane::SetDebugPageVisible(bool visible)
{
    FPages->setTabVisible(DebugPage, visible);
}

void TKVWInfoPane::SelectPage(int index)
{
    // A hidden page cannot be selected: asking for Debug while it is hidden opens page 0.
    if (index < 0 || index >= PageCount || !FPages->isTabVisible(index))
        index = 0;
    FPages->setCurrentIndex(index);
}

int TKVWInfoPane::ActivePage() const
{
    return FPages->currentIndex();
}

}  // namespace kvw
