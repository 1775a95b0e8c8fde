// The main window's own commands: exit, the information pane, arranging and choosing data
// windows, showing the toolbars, and help.

#include "shell/commands/CommandBinders.h"

#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/kwmessage.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"
#include "shell/ApplicationForms.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWToolbars.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QUrl>

namespace kvw {

namespace {

// Binds the main window's own commands and keeps the items that depend on open windows, units and
// toolbar locks up to date through CommandStatesUpdated. The window list maps a fixed set of
// numbered items onto the MDI children by position, read anew on each use. Some steps look at what
// other binders have already done: the go-to-sample commands need a routine set earlier, and
// toolbars without working commands are hidden. BindAllCommands therefore fixes the order of the
// binders and runs this area last.
constexpr int kWindowListItems = 10;
constexpr int kHelpAsPDFFailedHelpContext = 50561;
constexpr int kHelpOnTheWebFailedHelpContext = 907840;
constexpr int kHowDoIHelpContext = 60300;
constexpr int kCommonProblemsHelpContext = 60400;
// Where "Help on the Web" goes.
const char* const kOnlineHelpAddress = "https://help.kelvanorix.com/kvw/";

struct TToolbarItem {
    const char* Command;
    const char* Toolbar;
};
// Pairs each show-or-hide command with the toolbar it acts on; the second name is looked up
// through TKVWMainActions::Toolbar.
constexpr TToolbarItem kToolbarItems[] = {{"ToolbarFile", "FileToolbar"},
                                          {"ToolbarProgram", "ProgramToolbar"},
                                          {"ToolbarCopy", "CopyToolbar"},
                                          {"ToolbarGraph", "GraphToolbar"},
                                          {"ToolbarGoTo", "GotoSampleToolbar"}};

QString Name(const char* text)
{
    return QString::fromLatin1(text);
}

void BindWindowList(const TCommandContext& context)
{
    TKVWMainActions& actions = context.Actions;
    TKVMainForm& form = context.MainForm;
    // A label rather than a command: it does nothing, its rule keeps it disabled, and the handler
    // below shows it only while no data window is open.
    actions.Bind(QStringLiteral("WindowNone"), [] {}, [] { return false; });
    for (int n = 0; n < kWindowListItems; ++n) {
        actions.Bind(
            QStringLiteral("Window%1").arg(n),
            [&form, n] {
                const QList<QMdiSubWindow*> children = form.MDIChildren();
                // A window may have been closed since the items were last refreshed, so the
                // position is checked against the current list.
                if (n >= children.size())
                    return;
                QMdiSubWindow* child = children[n];
                // Restored first, since making a minimized window active would not by itself bring
                // it back to normal size.
                if (child->isMinimized())
                    child->showNormal();
                form.MDIArea()->setActiveSubWindow(child);
            },
            {}, [&form, n] {
                const QList<QMdiSubWindow*> children = form.MDIChildren();
                return n < children.size() && children[n] == form.MDIArea()->activeSubWindow();
            });
    }
    QObject::connect(&actions, &TKVWMainActions::CommandStatesUpdated, &form, [&actions, &form] {
        const QList<QMdiSubWindow*> children = form.MDIChildren();
        const QMdiSubWindow* active = form.MDIArea()->activeSubWindow();
        actions.Action(QStringLiteral("CloseWindow"))
            ->setText(active ? QStringLiteral("Cl&ose %1").arg(form.ChildDescription(active)) : QStringLiteral("Cl&ose"));
        actions.Action(QStringLiteral("WindowNone"))->setVisible(children.isEmpty());
        // Numbering starts at 0: with two windows open, "&0: " and "&1: " are shown and the other
        // eight items are hidden. An eleventh window gets no item. Since the description is filled
        // in after the number, a "%1" inside it stays as it is.
        for (int n = 0; n < kWindowListItems; ++n) {
            QAction* item = actions.Action(QStringLiteral("Window%1").arg(n));
            item->setVisible(n < children.size());
            if (n < children.size())
                item->setText(QStringLiteral("&%1: %2").arg(n).arg(form.ChildDescription(children[n])));
        }
    });
}

void BindArrangement(const TCommandContext& context)
{
    TKVWMainActions& actions = context.Actions;
    TKVMainForm& form = context.MainForm;
    // Shared by the three arranging commands, which need an active window and not merely an open
    // one.
    const auto active = [&form] { return form.MDIArea()->activeSubWindow() != nullptr; };
    actions.Bind(QStringLiteral("Cascade"), [&form] { form.CascadeMDIChildren(); }, active);
    actions.Bind(QStringLiteral("TileVertically"), [&form] { form.TileMDIChildren(true); }, active);
    actions.Bind(QStringLiteral("TileHorizontally"), [&form] { form.TileMDIChildren(false); }, active);
    actions.Bind(
        QStringLiteral("Info"), [&form] { form.SetInfoPaneVisible(!form.InfoPaneVisible()); },
        [] { return !KioskMode(); }, [&form] { return form.InfoPaneVisible(); });
}

// Call this after the other binders: ToolbarHasCommands judges by the commands bound so far, and a
// toolbar checked too early would be hidden along with its menu item.
void BindToolbarItems(const TCommandContext& context)
{
    TKVWMainActions& actions = context.Actions;
    for (const TToolbarItem& item : kToolbarItems) {
        // Looked up once and captured as a plain pointer, so the toolbar has to live as long as
        // the commands that use it.
        QToolBar* toolbar = actions.Toolbar(Name(item.Toolbar));
        actions.Bind(
            Name(item.Command), [toolbar] { toolbar->setVisible(!toolbar->isVisible()); },
            [toolbar] { return !GlobalSettings().Preferences.LockToolbars && !ToolbarIsLocked(*toolbar); },
            [toolbar] { return toolbar->isVisible(); });
        // A toolbar none of whose commands works yet is not offered at all.
        if (!actions.ToolbarHasCommands(*toolbar)) {
            actions.Action(Name(item.Command))->setVisible(false);
            toolbar->hide();
        }
    }
    // The lock note leads to the general options page. It is shown only while the toolbars are
    // locked by the setting and that page's command is bound, so the note does not appear without
    // somewhere to lead.
    const QString general = QStringLiteral("OptionsGeneral");
    actions.Bind(QStringLiteral("ToolbarsLockNote"), [&actions, general] { actions.Trigger(general); });
    QObject::connect(&actions, &TKVWMainActions::CommandStatesUpdated, &actions, [&actions, general] {
        actions.Action(QStringLiteral("ToolbarsLockNote"))
            ->setVisible(GlobalSettings().Preferences.LockToolbars && actions.IsBound(general));
    });
}

// Units follow the settings; going to a sample needs the data windows' routine.
void BindViewItems(const TCommandContext& context)
{
    TKVWMainActions& actions = context.Actions;
    TKVMainForm& form = context.MainForm;
    actions.Bind(QStringLiteral("Units"), [&form] { form.ToggleDisplayUnits(); });
    QObject::connect(&actions, &TKVWMainActions::CommandStatesUpdated, &form, [&actions] {
        actions.Action(QStringLiteral("Units"))->setText(QStringLiteral("Units (%1)").arg(TemperatureUnitText()));
    });
    // Asked once, at binding time. A routine set later would not bring these two commands back,
    // which is why the data windows' binder has to run before this one.
    if (!form.HasGoToSampleRoutine())
        return;
    actions.Bind(QStringLiteral("GoToSample"), [&form] { form.ShowGotoSampleDialog(); });
    actions.Bind(QStringLiteral("DoGoToSample"), [&form] { form.DoGoToSample(); });
}

void BindHelp(const TCommandContext& context)
{
    TKVWMainActions& actions = context.Actions;
    actions.Bind(QStringLiteral("HelpContents"), [] { RequestHelp(HtmlHelpShowContents); });
    // Wrapped in a lambda because the keyword lookup takes an argument, while RequestHelp calls
    // what it is given without one.
    actions.Bind(QStringLiteral("HelpIndex"), [] { RequestHelp([] { return HtmlHelpKeywordLookup(QString()); }); });
    actions.Bind(QStringLiteral("HelpSearch"), [] { RequestHelp(HtmlHelpShowSearch); });
    actions.Bind(QStringLiteral("HelpHowDoI"),
                 [] { RequestHelpContext(kHowDoIHelpContext); });
    actions.Bind(QStringLiteral("HelpCommonProblems"),
                 [] { RequestHelpContext(kCommonProblemsHelpContext); });
    actions.Bind(QStringLiteral("HelpAsPDF"), [] {
        const QString file = GetPDFHelpFileName();
        // The file is checked before it is handed to the desktop, and a missing file and a failed
        // opening end in the same message.
        if (!QFileInfo(file).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            ShowErrorDialog(Translate(QStringLiteral("Unable to open PDF help file")), kHelpAsPDFFailedHelpContext);
    });
    actions.Bind(QStringLiteral("HelpOnTheWeb"), [] {
        if (!QDesktopServices::openUrl(QUrl(QString::fromLatin1(kOnlineHelpAddress))))
            ShowErrorDialog(Translate(QStringLiteral("Unable to open browser help file")),
                            kHelpOnTheWebFailedHelpContext);
    });
    // A child of the main window, so the box opens centred on it; destroyed before the main window.
    TFormOnFirstUse<Tabout_box>& about = context.Forms.AboutBox;
    // Runs when the box is first made, so it must be set before anything uses the box. The
    // Qt::Dialog flag is needed because setParent with a parent alone would clear the window flags
    // and embed the box in the main window.
    about.WhenMade([&mainForm = context.MainForm](Tabout_box& box) { box.setParent(&mainForm, Qt::Dialog); });
    actions.Bind(QStringLiteral("About"), [&about] { about->exec(); });
}

}  // namespace

// The toolbar items come last of the groups because they depend on which commands are bound. The
// states are refreshed after that, when the handlers connected above are in place, so texts and
// visibility are right from the start.
void BindMainWindowCommands(const TCommandContext& context)
{
    TKVMainForm& form = context.MainForm;
    context.Actions.Bind(QStringLiteral("Exit"), [&form] { form.close(); });
    BindArrangement(context);
    BindWindowList(context);
    BindViewItems(context);
    BindHelp(context);
    BindToolbarItems(context);
    context.Actions.UpdateCommandStates();
}

// Data windows go before the main window's own commands because BindViewItems needs the
// go-to-sample routine they set, and BindToolbarItems needs the commands of all the areas.
void BindAllCommands(const TCommandContext& context)
{
    BindDataWindowCommands(context);
    BindLoggerCommands(context);
    BindAutoModeCommands(context);
    BindReportCommands(context);
    BindDistributionCommands(context);
    BindOptionsCommands(context);
    BindMainWindowCommands(context);
}

}  // namespace kvw
