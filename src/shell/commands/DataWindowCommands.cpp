// The main window's commands of data windows: opening, the recent files, saving, closing, the
// exports, the tabs and shown channels, go to, zoom and the markers. Each runs on the active data
// window after its guard; dropped files open in new data windows.

#include "shell/commands/CommandBinders.h"

#include "datafiles/KV6ExportRoutines.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/graph/KV6CommentDialogs.h"
#include "datawindow/KV6DataWindowFileCommands.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "datawindow/KV6ViewCommands.h"
#include "datawindow/KVWMainFormServices.h"
#include "foundation/KV6DelayRoutines.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainForm.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace kvw {

namespace {

// Binds the data-window commands to routines that look up the active window afresh when triggered,
// so no binding holds a window pointer. The enabling and checked rules are small lambdas reading
// that same active window, the kiosk setting or the recent list. Texts, visibility and submenus
// are kept up apart from Bind, by handlers of CommandStatesUpdated. BindDataWindowCommands runs
// the four group binders, then hands the main window its go-to-sample routine; it also fills the
// comment hooks of the data windows' own menu.
constexpr int kRecentFileItems = 36;
constexpr std::uint32_t kCloseAllSecondPassMs = 300;

QString Name(const char* text) { return QString::fromLatin1(text); }

bool ActiveHasData() { return ActiveKV6MDIChildHasData(); }

// False without an active window or without data in it, so the tab is read only from a window that
// exists. Callers list the tabs on which their command can act.
bool ActiveOnTab(std::initializer_list<int> tabs)
{
    const TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    if (window == nullptr || !ActiveHasData())
        return false;
    const int tab = window->GetChildActiveTab();
    return std::find(tabs.begin(), tabs.end(), tab) != tabs.end();
}

// "&1 " .. "&9 ", "&0 ", "&A " .. "&Z ".
QString RecentPrefix(int index)
{
    // One key per recent item: the 36 characters match kRecentFileItems, and index 9 gives "&0 ",
    // index 35 "&Z ". Raising that constant needs more keys here, because at() must not be given
    // an index past the end.
    static const QString keys = QStringLiteral("1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return QLatin1Char('&') + keys.at(index) + QLatin1Char(' ');
}

// Every data window is closed, each asking about its unsaved changes; a moment later the ones still
// open are closed once more, except those the user chose to keep.
void CloseAllCommand()
{
    // Windows that refused to close in the first pass. A QPointer turns null if its window is
    // destroyed during the wait, so a new window that happens to get the same address is not taken
    // for a kept one.
    std::vector<QPointer<TKV6MDIChildDataForm>> kept;
    for (TKV6MDIChildDataForm* window : KV6DataWindows()) {
        if (!window->close())
            kept.emplace_back(window);
    }
    bool cutShort = false;
    // The second pass runs whether or not the wait was cut short; the flag is there for the call
    // and is not read.
    WaitWithAbort(kCloseAllSecondPassMs, cutShort);
    // The windows are asked for again, since some of those seen in the first pass may be gone by
    // now.
    for (TKV6MDIChildDataForm* window : KV6DataWindows()) {
        if (std::find(kept.begin(), kept.end(), window) == kept.end())
            window->close();
    }
}

// Bind takes the routine first, then the enabling rule, then, where given, the checked rule.
// Routines repeat their guards although the rule already disables the command, so a trigger that
// arrives before the states are refreshed is still stopped.
void BindFileCommands(TKVWMainActions& actions)
{
    const auto notKiosk = [] { return !KioskMode(); };
    const auto anyChild = [] { return !KV6MDIChildren().empty(); };
    actions.Bind(Name("OpenFile"), [] {
        if (KioskCheckOK())
            DoOpenKelvanorixDataFilesDialog();
    }, notKiosk);
    actions.Bind(Name("DeleteFile"), [] {
        if (KioskCheckOK())
            DoDeleteKelvanorixDataFilesDialog();
    }, notKiosk);
    // Shared by Save and Save As. The guards must come first: the active window is dereferenced
    // below without another null check.
    const auto save = [](bool saveAs) {
        if (!KioskCheckOK() || !RequireActiveKV6MDIChildDataOK())
            return;
        int dialogResult = 0;
        TKV6InterfaceResult result = 0;
        if (saveAs)
            SaveKV6DatafileAs(*GetActiveKV6MDIChild(), dialogResult, result);
        else
            SaveKV6Datafile(*GetActiveKV6MDIChild(), dialogResult, result);
    };
    const auto savable = [] { return ActiveHasData() && !KioskMode(); };
    actions.Bind(Name("SaveFile"), [save] { save(false); }, savable);
    actions.Bind(Name("SaveFileAs"), [save] { save(true); }, savable);
    // Asks for an active window but not for data in it, so a window without data can be closed
    // too.
    actions.Bind(Name("CloseFile"), [] {
        if (RequireActiveKV6MDIChildOK())
            GetActiveKV6MDIChild()->close();
    }, anyChild);
    actions.Bind(Name("CloseAll"), &CloseAllCommand, anyChild);
    actions.Bind(Name("CopyToExcel"), &DoCopyToExcel, ActiveHasData);
    actions.Bind(Name("Export"), [] {
        if (RequireActiveKV6MDIChildDataOK())
            ExportActiveChild();
    }, ActiveHasData);
    actions.Bind(Name("ExportAll"), &ExportAllChildren, ActiveHasData);
}

void BindRecentFiles(TKVWMainActions& actions)
{
    const auto notKiosk = [] { return !KioskMode(); };
    actions.Bind(Name("ClearRecentFiles"), [] { GlobalSettings().History.RecentFiles.clear(); },
                 [] { return !KioskMode() && !GlobalSettings().History.RecentFiles.isEmpty(); });
    // Items are numbered from 1 and the list from 0, so "RecentFile1" opens entry 0. Each routine
    // captures its index, not a path, and reads the list when triggered; an item thus follows the
    // list as it changes, and the size check covers a list shorter than the 36 items.
    for (int i = 0; i < kRecentFileItems; ++i)
        actions.Bind(QStringLiteral("RecentFile%1").arg(i + 1), [i] {
            const QStringList& recent = GlobalSettings().History.RecentFiles;
            if (KioskCheckOK() && i < recent.size())
                OpenRecentFile(recent.at(i));
        }, notKiosk);
    // Brings the 36 fixed items into line with the list. With three recent files, items 1 to 3 are
    // shown with the prefixes "&1 ", "&2 " and "&3 ", and the other 33 are hidden.
    QObject::connect(&actions, &TKVWMainActions::CommandStatesUpdated, &actions, [&actions] {
        const QStringList& recent = GlobalSettings().History.RecentFiles;
        actions.Menu(Name("RecentFiles"))->menuAction()->setEnabled(!KioskMode());
        // With an empty list this item serves as a label: its enabling rule has it disabled and
        // the text says there is nothing to clear.
        actions.Action(Name("ClearRecentFiles"))
            ->setText(recent.isEmpty() ? QStringLiteral("No recent files") : QStringLiteral("Clear recent files"));
        for (int i = 0; i < kRecentFileItems; ++i) {
            QAction* item = actions.Action(QStringLiteral("RecentFile%1").arg(i + 1));
            item->setVisible(i < recent.size());
            // Hidden items keep their old text, since at(i) has no entry for them.
            if (i < recent.size())
                item->setText(RecentPrefix(i) + StripCurrentFolder(recent.at(i)));
        }
    });
}

void BindViewCommands(TKVWMainActions& actions)
{
    const std::pair<const char*, int> tabs[] = {{"ViewSummary", ChildTab::Summary},
                                                {"ViewGraph", ChildTab::Graph},
                                                {"ViewStatistics", ChildTab::Statistics},
                                                {"ViewValues", ChildTab::Values}};
    // The tab number is captured by value, so the routine and the checked rule do not depend on
    // the local table after this function returns.
    for (const auto& [name, tab] : tabs)
        actions.Bind(Name(name), [tab] {
            if (!RequireActiveKV6MDIChildDataOK())
                return;
            TKV6MDIChildDataForm& window = *GetActiveKV6MDIChild();
            // The tab is switched before the limit controls and the views are refreshed, so that
            // both refreshes find the new tab in place.
            window.SetChildActiveTab(tab);
            window.UpdateChildDisplayLimitControls();
            window.RefreshChildViews();
        }, [] { return KV6MDIChildIsActive(); }, [tab] {
            const TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
            return window != nullptr && window->GetChildActiveTab() == tab;
        });
    // The order carries meaning: a name's position plus one is the selection number handed to the
    // window. "ChannelHumidity" at position 1 is selection 2, so moving a name would bind it to
    // another channel choice.
    const char* channels[] = {"ChannelTemperature", "ChannelHumidity", "ChannelTemperatureAndHumidity",
                              "ChannelTemperature2", "ChannelTemperatureAndTemperature2"};
    for (int selection = 1; selection <= 5; ++selection)
        actions.Bind(Name(channels[selection - 1]), [selection] {
            if (!RequireActiveKV6MDIChildDataOK())
                return;
            TKV6MDIChildDataForm& window = *GetActiveKV6MDIChild();
            window.SetChildGraphParameterSelection(selection);
            window.UpdateChildDisplayLimitControls();
            window.RefreshChildViews();
        }, [selection] {
            // Whether a channel can be chosen depends on the logging mode of the active window's
            // data set, so these rules change as the user moves between windows.
            const TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
            return window != nullptr && ViewChannelItemEnabled(window->DataSet().LoggingMode, selection);
        }, [selection] {
            const TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
            return window != nullptr && ViewChannelItemChecked(window->DataSet().LoggingMode,
                                                               window->GetChildGraphParameterSelection(), selection);
        });
    // Bound without an enabling rule, so the guard in the routine is what stops it when no window
    // is active. Unlike "ViewGraph" it needs no data and only switches the tab.
    actions.Bind(Name("SelectGraphView"), [] {
        if (RequireActiveKV6MDIChildOK())
            GetActiveKV6MDIChild()->SetChildActiveTab(ChildTab::Graph);
    });
}

// Go-to commands work on the graph and values tabs, zoom and trace commands on the graph tab
// alone; both rules also need data, through ActiveOnTab.
void BindNavigation(TKVWMainActions& actions)
{
    const auto graphOrValues = [] { return ActiveOnTab({ChildTab::Graph, ChildTab::Values}); };
    const auto graph = [] { return ActiveOnTab({ChildTab::Graph}); };
    const std::pair<const char*, void (*)()> goTo[] = {
        {"GoToMaximum", &DoGoToMaximum},         {"GoToMinimum", &DoGoToMinimum},
        {"GoToFirstSample", &DoGoToFirstSample}, {"GoToLastSample", &DoGoToLastSample},
        {"GoToStartSample", &DoGoToStartSample}, {"GoToEndSample", &DoGoToEndSample},
        {"GoToNextMarker", &DoGoToNextMarker},   {"GoToPreviousMarker", &DoGoToPreviousMarker}};
    for (const auto& [name, command] : goTo)
        actions.Bind(Name(name), command, graphOrValues);
    // Adding a graph-only command takes one row here, provided its routine takes no arguments and
    // needs no guard of its own at this level.
    const std::pair<const char*, void (*)()> onGraph[] = {
        {"FindTrace", &DoFindTrace},
        {"ZoomAll", &ZoomActiveKV6MDIChildToAll},
        {"ZoomInX", &DoZoomInX},
        {"ZoomOutX", &DoZoomOutX},
        {"ZoomInY", &DoZoomInY},
        {"ZoomOutY", &DoZoomOutY},
        {"ZoomBetweenStartAndEndSamples", &DoZoomBetweenStartAndEndSamples},
        {"ZoomWindowToPresets", &ZoomActiveKV6MDIChildToPresets},
        {"ZoomAllWindowsToThisOne", &DoZoomAllWindowsToThisOne},
        {"AssignZoomPresets", &DoAssignZoomPresets},
        {"SetStartSample", &DoSetStartSample},
        {"SetEndSample", &DoSetEndSample}};
    for (const auto& [name, command] : onGraph)
        actions.Bind(Name(name), command, graph);
    // Kept out of the table because its guard has to run before the routine, which is called only
    // when the active window passes the graph-tab check.
    actions.Bind(Name("ZoomAllWindowsToPresets"), [] {
        if (RequireActiveKV6MDIChildGraphTabOK())
            DoZoomAllWindowsToPresets();
    }, graph);
    // The View menu's comment items share these actions.
    actions.Bind(Name("AddComment"), &DoAddCommentToActiveChild, graph);
    actions.Bind(Name("EditComments"), &DoEditCommentsOfActiveChild, graph);
    // The Go To and Zoom submenus open only where their commands can act.
    QObject::connect(&actions, &TKVWMainActions::CommandStatesUpdated, &actions, [&actions, graphOrValues, graph] {
        // Reuses the two rules above, so a submenu and the commands in it are enabled under the
        // same condition.
        actions.Menu(Name("GoTo"))->menuAction()->setEnabled(graphOrValues());
        actions.Menu(Name("Zoom"))->menuAction()->setEnabled(graph());
    });
    actions.Bind(Name("SelectAllSamples"), &DoSelectAllSamples, ActiveHasData);
    actions.Bind(Name("CopyValuesToClipboard"), &DoCopyValuesToClipboard, ActiveHasData);
}

}  // namespace

void BindDataWindowCommands(const TCommandContext& context)
{
    TKVWMainActions& actions = context.Actions;
    // The window's own menu acts on the window it was opened over.
    const auto onWindow = [](void (*command)()) {
        // The window is made active before the command runs, because the commands bound here take
        // the active window, not an argument. A window in no MDI area skips that step, and the
        // command then acts on whichever window is active.
        return [command](TKV6MDIChildDataForm& window) {
            if (QMdiArea* area = window.mdiArea())
                area->setActiveSubWindow(&window);
            command();
        };
    };
    DataWindowHost().AddComment = onWindow(&DoAddCommentToActiveChild);
    DataWindowHost().EditComments = onWindow(&DoEditCommentsOfActiveChild);
    BindFileCommands(actions);
    BindRecentFiles(actions);
    BindViewCommands(actions);
    BindNavigation(actions);
    // Must happen before the main window's own binder runs: BindViewItems asks once whether this
    // routine is set and leaves both go-to-sample commands unbound if it is not.
    context.MainForm.SetGoToSampleRoutine(&GoToSampleInActiveChild);
    // The View menu's close item names the window it closes.
    QObject::connect(&actions, &TKVWMainActions::CommandStatesUpdated, &actions, [&actions] {
        // BindWindowList later connects its own text for the same item to the same signal. Qt
        // calls slots in the order they were connected, so under BindAllCommands that later text
        // is the one left showing.
        const TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
        if (QAction* close = actions.Action(Name("CloseWindow")))
            close->setText(window != nullptr ? QStringLiteral("Cl&ose %1").arg(window->GetChildDescription())
                                             : QStringLiteral("Cl&ose"));
    });
}

}  // namespace kvw
