/*
 * Drives the main window's commands by name through a real form and checks what a user would then
 * see: which actions are visible, enabled or checked, how the sub-windows lie, which help pages
 * open and whether the window closes. The fixture creates the forms, then binds the commands. Each
 * test works through the form's actions and reads the outcome from the form, from a scripted
 * presenter that collects messages, or from a catcher that collects opened URLs. Settings, folder
 * options and kiosk mode belong to the whole process, so they are put back after each test.
 */
#include "shell/ApplicationForms.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWInfoPane.h"
#include "shell/KVWMainActions.h"
#include "shell/commands/CommandBinders.h"

#include "foundation/ProgramFolders.h"
#include "foundation/ScriptedPresenter.h"
#include "foundation/ui/KV6ProgressForm.h"
#include "settings/ProgramSettings.h"

#include "support/QStringPrinter.h"
#include "UrlCatcher.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace kvw {
namespace {

class MainWindowCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The forms have to be created before the binding, because Form() dereferences the main
        // form that this call fills in.
        CreateApplicationForms(Forms, &Progress);
        BindAllCommands({Form().Actions(), Form(), Forms});
    }
    void TearDown() override
    {
        SetKioskMode(false);
        GlobalSettings() = {};
        ProgramFolderOptions() = {};
    }

    TKVMainForm& Form() { return *Forms.MainForm; }
    TKVWMainActions& Actions() { return Form().Actions(); }
    QAction* Action(const char* name) { return Actions().Action(QString::fromLatin1(name)); }
    // The MDI area takes ownership of the label's sub-window, so callers may use the returned
    // pointer but must not delete it.
    QMdiSubWindow* AddWindow(const QString& title)
    {
        auto* label = new QLabel(title);
        QMdiSubWindow* child = Form().MDIArea()->addSubWindow(label);
        child->setWindowTitle(title);
        child->show();
        return child;
    }

    // Members are destroyed in reverse order, so the forms go before the progress form they were
    // given and before the presenter.
    TScriptedPresenter Presenter;
    TfrmNonModalProgress Progress;
    TApplicationForms Forms;
};

TEST_F(MainWindowCommandsTest, OnlyWorkingCommandsAndToolbarsAreOffered)
{
    EXPECT_TRUE(Action("Exit")->isVisible());
    EXPECT_TRUE(Action("Info")->isVisible());
    EXPECT_TRUE(Action("HelpContents")->isVisible());
    // The bound areas' commands and toolbars are offered.
    for (const char* shown : {"OpenFile", "ToolbarFile", "ToolbarGoTo", "QueryLogger", "AutoMode"})
        EXPECT_TRUE(Action(shown)->isVisible()) << shown;
    // A toolbar is a widget and counts as visible only once its window is shown, while the actions
    // checked above need no shown window.
    Form().show();
    for (const char* toolbar : {"FileToolbar", "ProgramToolbar", "MenuToolbar"})
        EXPECT_TRUE(Actions().Toolbar(QString::fromLatin1(toolbar))->isVisible()) << toolbar;
    // The File and Program toolbars' items and the note that the toolbars are locked.
    EXPECT_TRUE(Actions().Menu(QStringLiteral("Toolbars"))->menuAction()->isVisible());
    EXPECT_TRUE(Action("ToolbarProgram")->isVisible());
}

TEST_F(MainWindowCommandsTest, InfoShowsAndHidesThePaneExceptInKioskOperation)
{
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("Info")));
    EXPECT_TRUE(Form().InfoPaneVisible());
    EXPECT_TRUE(Action("Info")->isChecked());
    EXPECT_EQ(Form().InfoPane().ActivePage(), TKVWInfoPane::EmailQueuePage);
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("Info")));
    EXPECT_FALSE(Form().InfoPaneVisible());
    EXPECT_FALSE(Action("Info")->isChecked());

    // In kiosk operation the trigger itself reports false, and the pane stays as it was, hidden.
    SetKioskMode(true);
    EXPECT_FALSE(Actions().Trigger(QStringLiteral("Info")));
    EXPECT_FALSE(Form().InfoPaneVisible());
}

TEST_F(MainWindowCommandsTest, WindowListShowsTheFirstTenWindowsActiveFirst)
{
    Form().show();
    // The window list is brought up to date when the View menu is about to open. No menu is opened
    // here, so the signal is emitted by hand before each look at the list.
    Q_EMIT Actions().Menu(QStringLiteral("View"))->aboutToShow();
    EXPECT_TRUE(Action("WindowNone")->isVisible());
    EXPECT_FALSE(Action("Window0")->isVisible());
    EXPECT_FALSE(Action("Cascade")->isEnabled());

    // Eleven windows are one more than the list holds. The last one added, trip10, is the active
    // one and so takes entry 0.
    for (int i = 0; i < 11; ++i)
        AddWindow(QStringLiteral("File: trip%1.kvx").arg(i));
    Q_EMIT Actions().Menu(QStringLiteral("View"))->aboutToShow();
    EXPECT_FALSE(Action("WindowNone")->isVisible());
    for (int n = 0; n < 10; ++n)
        EXPECT_TRUE(Action(QStringLiteral("Window%1").arg(n).toLatin1().constData())->isVisible()) << n;
    EXPECT_EQ(Action("Window0")->text(), QStringLiteral("&0: File: trip10.kvx"));
    EXPECT_TRUE(Action("Window0")->isChecked());
    EXPECT_TRUE(Action("Cascade")->isEnabled());

    // The pointer is taken before the trigger, since activating a window moves it to the front:
    // entry 3 becomes entry 0 when the list is next filled.
    QMdiSubWindow* third = Form().MDIChildren().at(3);
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("Window3")));
    EXPECT_EQ(Form().MDIArea()->activeSubWindow(), third);
    Q_EMIT Actions().Menu(QStringLiteral("View"))->aboutToShow();
    EXPECT_EQ(Action("Window0")->text(), QStringLiteral("&0: ") + third->windowTitle());
}

TEST_F(MainWindowCommandsTest, TilingPutsWindowsSideBySideOrAboveEachOther)
{
    Form().show();
    for (int i = 0; i < 3; ++i)
        AddWindow(QStringLiteral("W%1").arg(i));
    // The sizes are measured against the viewport, which the tiles share. The tolerance of one
    // pixel absorbs the division: 800 pixels for three windows gives 266, and 265 to 267 pass.
    const QSize area = Form().MDIArea()->viewport()->size();
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("TileVertically")));
    for (const QMdiSubWindow* child : Form().MDIArea()->subWindowList()) {
        EXPECT_EQ(child->height(), area.height());
        EXPECT_NEAR(child->width(), area.width() / 3, 1);
    }
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("TileHorizontally")));
    for (const QMdiSubWindow* child : Form().MDIArea()->subWindowList()) {
        EXPECT_EQ(child->width(), area.width());
        EXPECT_NEAR(child->height(), area.height() / 3, 1);
    }
}

TEST_F(MainWindowCommandsTest, HelpOpensItsPagesOrSaysWhereTheyAreMissing)
{
    // The folder starts empty, so neither the help pages nor the PDF exist for the first two
    // commands.
    QTemporaryDir dir;
    ProgramFolderOptions().CHMHelpFileName = dir.filePath(QStringLiteral("help/EN"));
    ProgramFolderOptions().PDFHelpFileName = dir.filePath(QStringLiteral("KVW_EN.PDF"));
    TUrlCatcher catcher({QStringLiteral("file"), QStringLiteral("https")});
    // Missing pages are reported in the information panel, a missing PDF in a dialog with its own
    // help context.
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("HelpContents")));
    ASSERT_EQ(Presenter.PanelMessages.size(), 1);
    EXPECT_TRUE(Presenter.PanelMessages[0].contains(dir.filePath(QStringLiteral("help/EN"))));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("HelpAsPDF")));
    ASSERT_EQ(Presenter.Requests.size(), 1u);
    EXPECT_EQ(Presenter.Requests[0].Text, QStringLiteral("Unable to open PDF help file"));
    EXPECT_EQ(Presenter.Requests[0].HelpContext, 50561);

    const QDir help(dir.filePath(QStringLiteral("help/EN")));
    ASSERT_TRUE(QDir().mkpath(help.path()));
    for (const char* page : {"index.html", "howto.html", "main.html"})
        test::WriteFileBytes(help.filePath(QString::fromLatin1(page)), "<html/>");
    test::WriteFileBytes(help.filePath(QStringLiteral("context.map")), "60300=howto.html\n1234=main.html\n");
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("HelpHowDoI")));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("HelpOnTheWeb")));
    Form().show();
    QTest::keyClick(&Form(), Qt::Key_F1, Qt::ShiftModifier);  // swallowed
    QTest::keyClick(&Form(), Qt::Key_F1);
    // Three openings in all: the how-to page, the web page and the page for F1 alone. Shift+F1
    // adds none.
    ASSERT_EQ(catcher.Opened.size(), 3);
    EXPECT_EQ(catcher.Opened[0].fileName(), QStringLiteral("howto.html"));
    EXPECT_EQ(catcher.Opened[1].scheme(), QStringLiteral("https"));
    EXPECT_EQ(catcher.Opened[2].fileName(), QStringLiteral("main.html"));
    // The help stays loaded for the process, and its folder goes with this test.
    UnloadHtmlHelp();
}

TEST_F(MainWindowCommandsTest, ExitClosesTheMainWindow)
{
    int closes = 0;
    Form().SetCloseHandler([&closes] { ++closes; });
    Form().show();
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("Exit")));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(Form().isVisible());
}

}  // namespace
}  // namespace kvw
