/*
 * Checks the command set of the main window on a bare QMainWindow: TKVWMainActions is compared
 * with the command, menu and toolbar tables and with literal expectations. Commands begin hidden;
 * the tests give them handlers and rules through Bind, then look at visibility, enabling, ticks
 * and shortcuts and at what Trigger returns. Each fixture test has a window and an action set of
 * its own, so a binding made in one does not reach another. The standard icon test stands apart:
 * it replaces the style of the whole application and has to put one of the same name back for the
 * tests that follow in the process.
 */
#include "shell/DeferredIcon.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainCommandTable.h"

#include "support/QStringPrinter.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QStyle>
#include <QStyleFactory>
#include <QProxyStyle>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kvw {
namespace {

class MainActionsTest : public testing::Test {
protected:
    QMainWindow Window;
    // Members are built in the order they are declared, so Window has to stay above this one: the
    // constructor is handed the window.
    TKVWMainActions* Actions = new TKVWMainActions(Window);

    // Looks at the flag of each action, not at the screen, so it works though most tests here
    // never show the window. The titles keep their ampersands, as in "&File".
    QStringList VisibleMenuTitles() const
    {
        QStringList titles;
        for (const QAction* action : Actions->MenuBar()->actions()) {
            if (action->isVisible())
                titles << action->text();
        }
        return titles;
    }
};

// The overflow buttons of a right-to-left window: two toolbars and the menu bar.
std::vector<QImage> OverflowPictures()
{
    // The window is made anew in each call and so takes the style in force at that moment; this
    // lets the same function be compared before and after the style changes.
    QMainWindow window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* toolbar = window.addToolBar(QStringLiteral("toolbar"));
    auto* vertical = new QToolBar(QStringLiteral("vertical"));
    window.addToolBar(Qt::LeftToolBarArea, vertical);
    std::vector<QImage> pictures;
    for (const QWidget* holder : {static_cast<QWidget*>(toolbar), static_cast<QWidget*>(vertical),
                                  static_cast<QWidget*>(window.menuBar())}) {
        const auto* button = holder->findChild<QToolButton*>();
        // One missing button or empty icon gives up the whole list, so the size check of 3 in the
        // test fails and two short lists cannot pass as equal.
        if (button == nullptr || button->icon().isNull())
            return {};
        pictures.push_back(button->icon().pixmap(16, 16).toImage());
    }
    return pictures;
}

// The window menu of an MDI window: its entries' pictures (restore, minimise, maximise, close).
std::vector<QImage> WindowMenuPictures()
{
    QMdiArea area;
    QMdiSubWindow* window = area.addSubWindow(new QWidget);
    std::vector<QImage> pictures;
    for (const QAction* action : window->systemMenu()->actions()) {
        // Entries without an icon, such as Move and Size, are left out, so a picture's place in
        // the list is not its place in the menu.
        if (!action->icon().isNull())
            pictures.push_back(action->icon().pixmap(16, 16).toImage());
    }
    return pictures;
}

// The overflow buttons' and window menus' pictures, handed out unread, still draw what the style
// itself gives.
TEST(DeferredStandardIcons, OverflowButtonsAndWindowMenusDrawTheStylesPictures)
{
    // The plain pictures have to be taken before DeferUnshownStandardIcons changes the style. The
    // size checks of 3 and 4 keep the comparisons further down from passing on empty lists.
    const std::vector<QImage> plain = OverflowPictures();
    ASSERT_EQ(plain.size(), 3u);
    const std::vector<QImage> plainMenu = WindowMenuPictures();
    ASSERT_EQ(plainMenu.size(), 4u);
    // The style is remembered by name and not by pointer, because QApplication takes ownership of
    // the styles it is given and may delete one that is replaced.
    const QString styleName = QApplication::style()->name();
    DeferUnshownStandardIcons();
    const auto* deferring = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(deferring, nullptr);
    EXPECT_EQ(deferring->baseStyle()->name(), styleName);
    EXPECT_EQ(OverflowPictures(), plain);
    EXPECT_EQ(WindowMenuPictures(), plainMenu);
    QApplication::setStyle(QStyleFactory::create(styleName));
}

// The set of names does two jobs: it finds a name that stands twice in the command table, and
// afterwards it is the list that the menu and toolbar tables are looked up in.
TEST_F(MainActionsTest, EveryCommandIsMadeOnceAndHiddenUntilBound)
{
    QSet<QString> names;
    for (const TCommandDef& setup : MainCommandDefs()) {
        const QString name = QString::fromLatin1(setup.Name);
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        QAction* action = Actions->Action(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        EXPECT_EQ(action->text(), QString::fromUtf8(setup.Caption));
        EXPECT_EQ(Actions->HelpContext(name), setup.HelpContext);
        EXPECT_FALSE(action->isVisible()) << name.toStdString();
        // An empty Picture text means a command without a picture, and the icon has to be null in
        // just that case; a null icon for a command that names a picture fails as well.
        EXPECT_EQ(action->icon().isNull(), *setup.Picture == '\0') << name.toStdString();
    }
    // Every name the menus and toolbars use is a command.
    for (const TMenuDef& menu : MainMenuDefs()) {
        // Entries that begin with '-' or '>' are not command names and are passed over. An empty
        // entry would count as a name and fail, as its first character is the terminating zero.
        for (const char* entry : menu.Entries) {
            if (entry[0] != '-' && entry[0] != '>') {
                EXPECT_TRUE(names.contains(QString::fromLatin1(entry))) << entry;
            }
        }
    }
    for (const TToolbarDef& toolbar : UserToolbarDefs()) {
        for (const char* command : toolbar.Commands)
            EXPECT_TRUE(names.contains(QString::fromLatin1(command))) << command;
    }
    EXPECT_TRUE(VisibleMenuTitles().isEmpty());
    EXPECT_THROW(Actions->Bind(QStringLiteral("NoSuchCommand"), [] {}), std::invalid_argument);
    // ViewEditComments is in the table, yet Bind refuses it just as it refuses an unknown name: it
    // is a second item of EditComments and gets its handler when that one is bound.
    EXPECT_THROW(Actions->Bind(QStringLiteral("ViewEditComments"), [] {}), std::invalid_argument);
}

TEST_F(MainActionsTest, KeysAndPicturesFollowTheTable)
{
    struct Case {
        const char* name;
        QKeySequence key;
    };
    // The row with an empty key sequence is a check too: CopyToExcel must have no shortcut at all.
    const Case cases[] = {
        {"QueryLogger", QKeySequence(Qt::Key_Space)},
        {"ReadLogger", QKeySequence(Qt::ALT | Qt::Key_R)},
        {"CloseAll", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F4)},
        {"EditComments", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"CopyToExcel", QKeySequence()},
        {"GoToFirstSample", QKeySequence(Qt::Key_Home)},
        {"Exit", QKeySequence(Qt::ALT | Qt::Key_X)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Actions->Action(QString::fromLatin1(c.name))->shortcut(), c.key) << c.name;
    EXPECT_EQ(Actions->Action(QStringLiteral("OpenFile"))->toolTip(),
              QStringLiteral("Load Kelvanorix data file from disk"));
    // Our own picture stands in when the desktop theme has none.
    EXPECT_FALSE(Actions->Action(QStringLiteral("ZoomInX"))->icon().pixmap(25, 25).isNull());
}

TEST_F(MainActionsTest, BindingShowsTheCommandItsSecondItemsAndItsMenus)
{
    int edits = 0;
    Actions->Bind(QStringLiteral("EditComments"), [&edits] { ++edits; });
    EXPECT_TRUE(Actions->Action(QStringLiteral("EditComments"))->isVisible());
    EXPECT_TRUE(Actions->Action(QStringLiteral("ViewEditComments"))->isVisible());
    EXPECT_FALSE(Actions->Action(QStringLiteral("AddComment"))->isVisible());
    // EditComments stands in the File menu and its second item in the View menu, so one binding
    // brings up these two titles and no others.
    EXPECT_EQ(VisibleMenuTitles(), (QStringList{"&File", "&View"}));
    EXPECT_TRUE(Actions->Toolbar(QStringLiteral("GraphToolbar"))->actions().contains(
        Actions->Action(QStringLiteral("EditComments"))));

    // One run comes through the second item's own action and one through Trigger with the first
    // name; both reach the same handler, which makes 2.
    Actions->Action(QStringLiteral("ViewEditComments"))->trigger();
    EXPECT_TRUE(Actions->Trigger(QStringLiteral("EditComments")));
    EXPECT_EQ(edits, 2);
    EXPECT_TRUE(Actions->IsBound(QStringLiteral("ViewEditComments")));

    // A submenu shows once one of its commands works.
    EXPECT_FALSE(Actions->Menu(QStringLiteral("Zoom"))->menuAction()->isVisible());
    Actions->Bind(QStringLiteral("ZoomAll"), [] {});
    EXPECT_TRUE(Actions->Menu(QStringLiteral("Zoom"))->menuAction()->isVisible());
    EXPECT_FALSE(Actions->Menu(QStringLiteral("GoTo"))->menuAction()->isVisible());
}

TEST_F(MainActionsTest, RulesSetEnabledAndCheckedWhenAMenuOpens)
{
    bool enabled = false;
    bool checked = true;
    int runs = 0;
    // The third argument is the rule for enabling, the fourth the rule for the tick. Both read the
    // locals by reference, so the test changes the state by assigning to them and needs no second
    // Bind.
    Actions->Bind(QStringLiteral("ViewGraph"), [&runs] { ++runs; }, [&enabled] { return enabled; },
                  [&checked] { return checked; });
    QAction* graph = Actions->Action(QStringLiteral("ViewGraph"));
    Actions->UpdateCommandStates();
    EXPECT_FALSE(graph->isEnabled());
    EXPECT_TRUE(graph->isChecked());
    // Trigger returns false for a command its rule has closed and leaves the handler alone, so the
    // count stays at 0.
    EXPECT_FALSE(Actions->Trigger(QStringLiteral("ViewGraph")));
    EXPECT_EQ(runs, 0);

    enabled = true;
    checked = false;
    // The signal is sent by hand, so the rules are asked again as for an opening menu but no popup
    // window appears.
    Q_EMIT Actions->Menu(QStringLiteral("View"))->aboutToShow();
    EXPECT_TRUE(graph->isEnabled());
    EXPECT_FALSE(graph->isChecked());
    // The tick shows the state the rule gives after the command ran, not the click's toggle.
    EXPECT_TRUE(Actions->Trigger(QStringLiteral("ViewGraph")));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(graph->isChecked());
    EXPECT_FALSE(Actions->Trigger(QStringLiteral("ViewSummary")));  // not bound
}

TEST_F(MainActionsTest, ShortcutsRunBoundCommandsOnly)
{
    int saves = 0;
    Actions->Bind(QStringLiteral("SaveFile"), [&saves] { ++saves; });
    Window.show();
    Window.activateWindow();
    // Qt gives a window's shortcuts only to the active window, so the key clicks below would do
    // nothing before this wait has succeeded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    QTest::keyClick(&Window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    // An unbound command's key does nothing (and raises no error).
    QTest::keyClick(&Window, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);

    // Ctrl+P prints; Previous Marker, which held it, pairs with Next Marker's Ctrl+N.
    int prints = 0;
    int previous = 0;
    Actions->Bind(QStringLiteral("Print"), [&prints] { ++prints; });
    Actions->Bind(QStringLiteral("GoToPreviousMarker"), [&previous] { ++previous; });
    QTest::keyClick(&Window, Qt::Key_P, Qt::ControlModifier);
    // Qt triggers neither of two live actions that share a key, so a count of 1 here also shows
    // that Ctrl+P has a single holder among the bound commands.
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(previous, 0);
    QTest::keyClick(&Window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(previous, 1);
}

TEST_F(MainActionsTest, MenusAndToolbarsHaveTheirNamesAndTitles)
{
    QStringList titles;
    for (const QAction* action : Actions->MenuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Program", "&View", "&Options", "&Help"}));
    QStringList toolbars;
    for (const QToolBar* toolbar : Actions->Toolbars())
        toolbars << toolbar->objectName() + QLatin1Char('=') + toolbar->windowTitle();
    EXPECT_EQ(toolbars, (QStringList{"MenuToolbar=Menu", "FileToolbar=File", "ProgramToolbar=Program",
                                     "CopyToolbar=Copy", "GraphToolbar=Graph", "GotoSampleToolbar=Go to "}));
    EXPECT_EQ(Window.toolBarArea(Actions->Toolbar(QStringLiteral("GraphToolbar"))), Qt::LeftToolBarArea);
    const QStringList recent = [this] {
        QStringList texts;
        for (const QAction* action : Actions->Menu(QStringLiteral("RecentFiles"))->actions()) {
            if (!action->isSeparator())
                texts << action->objectName();
        }
        return texts;
    }();
    // Without separators there are 37 entries, one more than the 36 numbered files; the numbered
    // ones come last, which the next check relies on.
    EXPECT_EQ(recent.size(), 37);
    EXPECT_EQ(recent.last(), QStringLiteral("RecentFile36"));
}

}  // namespace
}  // namespace kvw
