/*
 * Builds the context menu of one data window and keeps its items in step with that window. The
 * constructor creates the items once, in menu order, and files them by name in items_; when the
 * menu is about to open, UpdateItems looks them up again and sets what is enabled, checked or
 * visible from the active tab, the data source, kiosk mode and the host's hooks. Clicks go to the
 * window itself, to command routines or to hooks of the data window host. Because item states are
 * refreshed at opening alone, handlers and window keys ask their own conditions when they run.
 */
#include "datawindow/KV6ChildPopup.h"

#include "datafiles/KV6ExportRoutines.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6ViewCommands.h"
#include "datawindow/KVWMainFormServices.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QAction>
#include <QMenu>

namespace kvw {

namespace {

// Data windows run the file commands on themselves; the save routines report their own failures.
void SaveWindow(TKV6MDIChildDataForm& window, bool saveAs)
{
    int dialogResult = 0;
    TKV6InterfaceResult result = 0;
    if (saveAs)
        SaveKV6DatafileAs(window, dialogResult, result);
    else
        SaveKV6Datafile(window, dialogResult, result);
}

// Relies on the numeric order of the data sources: whatever lies from Logger to WebLegacyFile
// counts as data. A source numbered outside that range leaves the window treated as empty.
bool HoldsData(const TKV6MDIChildDataForm& window)
{
    const std::uint8_t source = window.DataSet().DataSource;
    return source >= KV6DataSetSource::Logger && source <= KV6DataSetSource::WebLegacyFile;
}

}  // namespace

// Popup and menu are both children of the window, so Qt destroys them with it and the handlers can
// keep using window_. The three Build calls append to the menu, so their order is the order on
// screen.
TKV6ChildPopup::TKV6ChildPopup(TKV6MDIChildDataForm& window)
    : QObject(&window), window_(window), menu_(new QMenu(&window))
{
    menu_->setObjectName(QStringLiteral("ChildPopup"));
    BuildViewItems();
    BuildNavigationItems();
    BuildFileItems();
    connect(menu_, &QMenu::aboutToShow, this, &TKV6ChildPopup::UpdateItems);
}

// Creates an item, owned by the menu it is put in, and files it under its name, by which the
// update methods find it; renaming an item means changing it there too. The item is returned for
// further settings, such as making it checkable.
QAction* TKV6ChildPopup::Add(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut,
                             std::function<void()> action, int helpContext)
{
    auto* item = new QAction(caption, menu);
    item->setObjectName(name);
    item->setData(helpContext);
    if (!shortcut.isEmpty())
        item->setShortcut(QKeySequence(shortcut));
    // The shortcut is shown here; the main window's command with it runs the same routine.
    item->setShortcutContext(Qt::WidgetShortcut);
    // An empty function leaves the item without a handler, as the "No data loaded" line needs.
    // With this object as context, the connection ends when the popup is destroyed.
    if (action)
        connect(item, &QAction::triggered, this, std::move(action));
    menu->addAction(item);
    items_.insert(name, item);
    return item;
}

// A hidden action of the window runs the item from the keyboard while the window has the focus.
void TKV6ChildPopup::AddWindowKey(const QAction* item, const QString& name, std::function<void()> action,
                                  std::function<bool()> enabled)
{
    // Text and shortcut are copied from the item, so the key matches what the menu shows; the item
    // must therefore have its shortcut already.
    auto* key = new QAction(item->text(), &window_);
    key->setObjectName(name);
    key->setShortcut(item->shortcut());
    // The key answers while the window or a widget inside it has the focus, so the same key in
    // several data windows does not become ambiguous.
    key->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The rule is asked at the key: the item's own state is set only when the menu opens.
    connect(key, &QAction::triggered, this, [action = std::move(action), enabled = std::move(enabled)] {
        if (enabled())
            action();
    });
    // Qt considers a widget's shortcut action only once it has been added to that widget; having
    // the window as parent is not enough.
    window_.addAction(key);
}

void TKV6ChildPopup::BuildViewItems()
{
    // Makes a click handler for one tab. The number is captured by value because the parameter is
    // gone by the time of the click.
    const auto tab = [this](int t) { return [this, t] { window_.SetChildActiveTab(t); }; };
    Add(menu_, QStringLiteral("Summary1"), QStringLiteral("&Summary"), {}, tab(ChildTab::Summary), 30100);
    Add(menu_, QStringLiteral("Graph1"), QStringLiteral("&Graph"), {}, tab(ChildTab::Graph), 30400);
    Add(menu_, QStringLiteral("Statistics1"), QStringLiteral("S&tatistics"), {}, tab(ChildTab::Statistics), 30300);
    Add(menu_, QStringLiteral("Values1"), QStringLiteral("&Values"), {}, tab(ChildTab::Values), 30200);
    // A click flips the tick of a checkable item by itself, whether or not the tab changes.
    // UpdateItems sets the ticks from the active tab before the next opening.
    for (const char* name : {"Summary1", "Graph1", "Statistics1", "Values1"})
        Item(QString::fromLatin1(name))->setCheckable(true);
    menu_->addSeparator();
    // The main window gives these two no key: the window answers them itself, as the menu shows.
    const auto onGraphWithData = [this] {
        return window_.GetChildActiveTab() == ChildTab::Graph && HoldsData(window_);
    };
    AddWindowKey(Add(menu_, QStringLiteral("SelectAll1"), QStringLiteral("Select All"), QStringLiteral("Ctrl+A"),
                     &DoSelectAllSamples, 30523),
                 QStringLiteral("SelectAllSamplesKey"), &DoSelectAllSamples, onGraphWithData);
    AddWindowKey(Add(menu_, QStringLiteral("Copy1"), QStringLiteral("Copy"), QStringLiteral("Ctrl+C"),
                     &DoCopyValuesToClipboard, 30521),
                 QStringLiteral("CopyValuesToClipboardKey"), &DoCopyValuesToClipboard, onGraphWithData);
    // Ctrl+E runs Edit Comments in the main window: the item shows no key it does not answer to.
    Add(menu_, QStringLiteral("CopyToExcel1"), QStringLiteral("Copy to Excel"), {}, &DoCopyToExcel, 30522);
    menu_->addSeparator();
    const auto channel = [this](int s) { return [this, s] { window_.SetChildGraphParameterSelection(s); }; };
    const std::pair<const char*, const char*> channels[] = {
        {"ChildTemperatureItem", "Temperature"},
        {"ChildHumidityItem", "Humidity"},
        {"ChildTemperatureandHumidityItem", "Temperature and Humidity"},
        {"ChildTemperature2Item", "Temperature 2"},
        {"ChildTemperatureAndTemperature2Item", "Temperature and Temperature 2"}};
    // The selection number comes from the position in the table: Temperature is 1, Humidity 2, up
    // to 5 for the last pair. UpdateChannelItems lists the names in the same order, so a row moved
    // here has to move there as well.
    int selection = 1;
    for (const auto& [name, caption] : channels)
        Add(menu_, QString::fromLatin1(name), QString::fromLatin1(caption), {}, channel(selection++))->setCheckable(true);
    menu_->addSeparator();
}

void TKV6ChildPopup::BuildNavigationItems()
{
    QMenu* goTo = menu_->addMenu(QStringLiteral("Go &To"));
    // A submenu is filed through its menu action; disabling that one action in UpdateItems shuts
    // the whole submenu.
    items_.insert(QStringLiteral("GoTo1"), goTo->menuAction());
    Add(goTo, QStringLiteral("Sample1"), QStringLiteral("Sample"), QStringLiteral("Ctrl+G"),
        [] { MainFormServices().ShowGotoSampleDialog(); });
    Add(goTo, QStringLiteral("Maximum1"), QStringLiteral("&Maximum"), QStringLiteral("F6"), &DoGoToMaximum, 30510);
    Add(goTo, QStringLiteral("Minimum1"), QStringLiteral("M&inimum"), QStringLiteral("F5"), &DoGoToMinimum, 30520);
    Add(goTo, QStringLiteral("FindTrace1"), QStringLiteral("Find &Trace"), QStringLiteral("Ctrl+Home"), &DoFindTrace, 30530);
    Add(goTo, QStringLiteral("FirstSample1"), QStringLiteral("&First Sample"), QStringLiteral("Home"), &DoGoToFirstSample,
        30540);
    Add(goTo, QStringLiteral("LastSample1"), QStringLiteral("&Last Sample"), QStringLiteral("End"), &DoGoToLastSample, 30550);
    Add(goTo, QStringLiteral("StartSample1"), QStringLiteral("&Start Sample"), {}, &DoGoToStartSample, 30560);
    Add(goTo, QStringLiteral("EndSample1"), QStringLiteral("&End Sample"), {}, &DoGoToEndSample, 30570);
    Add(goTo, QStringLiteral("NextMarker1"), QStringLiteral("&Next Marker"), QStringLiteral("Ctrl+N"), &DoGoToNextMarker,
        30580);
    Add(goTo, QStringLiteral("PreviousMarker1"), QStringLiteral("&Previous Marker"), QStringLiteral("Shift+Ctrl+N"),
        &DoGoToPreviousMarker, 30590);

    QMenu* zoom = menu_->addMenu(QStringLiteral("&Zoom"));
    items_.insert(QStringLiteral("Zoom1"), zoom->menuAction());
    // This command is handed the popup's own window; the zoom commands after it take no argument.
    Add(zoom, QStringLiteral("ZoomAll1"), QStringLiteral("&All"), {}, [this] { DoZoomChildToAll(window_); }, 30610);
    Add(zoom, QStringLiteral("ZoomXPlus1"), QStringLiteral("X+"), {}, &DoZoomInX, 30620);
    Add(zoom, QStringLiteral("ZoomXMinus1"), QStringLiteral("X-"), {}, &DoZoomOutX, 30630);
    Add(zoom, QStringLiteral("ZoomYPlus"), QStringLiteral("Y+"), {}, &DoZoomInY, 30640);
    Add(zoom, QStringLiteral("ZoomYMinus"), QStringLiteral("Y-"), {}, &DoZoomOutY, 30650);
    Add(zoom, QStringLiteral("ZoombetweenStartandEnd1"), QStringLiteral("&Between Start and End Samples"), {},
        &DoZoomBetweenStartAndEndSamples, 30660);
    Add(zoom, QStringLiteral("ZoomPresets1"), QStringLiteral("Zoom &Window to Presets"), {},
        &ZoomActiveKV6MDIChildToPresets, 30670);
    Add(zoom, QStringLiteral("ZoomaWindowstothisone1"), QStringLiteral("Zoom all Windows to this One"),
        QStringLiteral("F10"), &DoZoomAllWindowsToThisOne);
    Add(zoom, QStringLiteral("ZoomallWindowstoPresets1"), QStringLiteral("Zoom all W&indows to Presets"), {},
        &DoZoomAllWindowsToPresets, 30680);
    Add(zoom, QStringLiteral("AssigntoPresets1"), QStringLiteral("A&ssign Presets from Window"), {}, &DoAssignZoomPresets,
        30690);
    Add(zoom, QStringLiteral("EditPresets1"), QStringLiteral("&Edit Presets"), {},
        [] {
            // The hook may be unset, and calling an empty std::function throws. The -1 is passed
            // where View Options passes the active tab.
            if (DataWindowHost().ShowViewOptions)
                DataWindowHost().ShowViewOptions(-1);
        },
        40500);
    menu_->addSeparator();
    Add(menu_, QStringLiteral("SetStartSample1"), QStringLiteral("Set as Start Sample"), {}, &DoSetStartSample, 30700);
    Add(menu_, QStringLiteral("SetEndSample1"), QStringLiteral("Set as End Sample"), {}, &DoSetEndSample, 30800);
    QAction* all = Add(menu_, QStringLiteral("SetAllWindowsStartAndEndSampleFromThisOneItem"),
                       QStringLiteral("Set all windows start and end sample from this one"), QStringLiteral("Ctrl+F10"),
                       [this] { SetAllWindowsStartAndEndFromChild(window_); }, 907878);
    // This key has no condition: it works on every tab, with or without data. The menu item
    // matches, since UpdateItems leaves it enabled.
    AddWindowKey(all, QStringLiteral("SetStartAndEndInAllWindowsFromThisOneAction"),
                 [this] { SetAllWindowsStartAndEndFromChild(window_); }, [] { return true; });
    // Kept in a member because it is shown and hidden together with the notice below it; otherwise
    // a stray line would remain when data is loaded.
    noDataSeparator_ = menu_->addSeparator();
    // Serves as a message in the menu: it has no handler and stays disabled, and UpdateItems
    // changes its visibility alone.
    Add(menu_, QStringLiteral("NoDataLoadedItem"),
        QStringLiteral("No data loaded - click on \"Read Logger\" to load data into window"), {}, {})
        ->setEnabled(false);
}

void TKV6ChildPopup::BuildFileItems()
{
    // Makes a handler from a pointer to the hook's member, not from the hook's present value. The
    // hook is looked up at the click, so one assigned after the menu was built still works, and an
    // unset one does nothing.
    const auto host = [this](std::function<void(TKV6MDIChildDataForm&)> TKV6DataWindowHost::*hook) {
        return [this, hook] {
            if (DataWindowHost().*hook)
                (DataWindowHost().*hook)(window_);
        };
    };
    menu_->addSeparator();
    Add(menu_, QStringLiteral("ReadLogger1"), QStringLiteral("&Read Logger"), {}, host(&TKV6DataWindowHost::ReadLogger),
        10200);
    Add(menu_, QStringLiteral("Print1"), QStringLiteral("&Print"), {}, host(&TKV6DataWindowHost::PrintDialog), 10900);
    Add(menu_, QStringLiteral("Save1"), QStringLiteral("S&ave File"), QStringLiteral("Ctrl+S"), [this] {
        // Kiosk mode is asked first; when it refuses, the data check does not run.
        if (KioskCheckOK() && RequireChildDataOK(window_))
            SaveWindow(window_, false);
    }, 10400);
    Add(menu_, QStringLiteral("SaveFileAs1"), QStringLiteral("Save File As..."), {}, [this] {
        if (KioskCheckOK() && RequireChildDataOK(window_))
            SaveWindow(window_, true);
    });
    Add(menu_, QStringLiteral("SaveToPDF1"), QStringLiteral("Save to PDF"), {}, host(&TKV6DataWindowHost::SaveToPDFDialog));
    QMenu* email = menu_->addMenu(QStringLiteral("Email"));
    items_.insert(QStringLiteral("EmailSubmenuItem"), email->menuAction());
    Add(email, QStringLiteral("EmailKVFile"), QStringLiteral("KV File"), {}, host(&TKV6DataWindowHost::EmailKVFile));
    Add(email, QStringLiteral("EmailPDFFile"), QStringLiteral("PDF File"), {}, host(&TKV6DataWindowHost::EmailPDFFile));
    Add(email, QStringLiteral("EmailKVAndPDFFiles"), QStringLiteral("Both KV and PDF Files"), {},
        host(&TKV6DataWindowHost::EmailKVAndPDFFiles));
    Add(menu_, QStringLiteral("ExportItem"), QStringLiteral("Export"), {}, &ExportActiveChild, 10800);
    Add(menu_, QStringLiteral("AddCommentItem"), QStringLiteral("Add Comment"), {}, host(&TKV6DataWindowHost::AddComment));
    Add(menu_, QStringLiteral("EditCommentItem"), QStringLiteral("&Edit Comments"), {},
        host(&TKV6DataWindowHost::EditComments), 10700);
    Add(menu_, QStringLiteral("ViewOptions1"), QStringLiteral("&View Options"), QStringLiteral("Ctrl+O"), [this] {
        // The tab is read at the click, so the options open for the tab then active.
        if (DataWindowHost().ShowViewOptions)
            DataWindowHost().ShowViewOptions(window_.GetChildActiveTab());
    }, 40000);
    menu_->addSeparator();
    Add(menu_, QStringLiteral("MaximizeItem"), QStringLiteral("Maximize"), {}, [this] { window_.showMaximized(); });
    Add(menu_, QStringLiteral("MinimizeItem"), QStringLiteral("Minimize"), {}, [this] { window_.showMinimized(); });
    Add(menu_, QStringLiteral("RestoreItem"), QStringLiteral("Restore"), {}, [this] { window_.showNormal(); });
    Add(menu_, QStringLiteral("Close1"), QStringLiteral("&Close"), {}, [this] { window_.close(); });
}

// Sets the five channel items from the logging mode. Mode 5 with selection 4 enables items 1, 4
// and 5 and ticks 4; mode 2 disables the five and ticks Humidity, whatever the selection is. If a
// mode does not offer the current selection, such as 4 in mode 3, no item is ticked.
void TKV6ChildPopup::UpdateChannelItems()
{
    const std::uint8_t mode = window_.DataSet().LoggingMode;
    const std::uint8_t selection = window_.GetChildGraphParameterSelection();
    static const std::array<const char*, 5> names = {"ChildTemperatureItem", "ChildHumidityItem",
                                                     "ChildTemperatureandHumidityItem", "ChildTemperature2Item",
                                                     "ChildTemperatureAndTemperature2Item"};
    // Selections a mode offers; a mode of one channel offers none and checks its own.
    std::array<bool, 5> offered{};
    // 0 means that the mode has several channels and the window's selection decides the tick.
    int onlyChecked = 0;
    switch (mode) {
    case 1: onlyChecked = 1; break;
    case 2: onlyChecked = 2; break;
    case 4: onlyChecked = 4; break;
    case 3: offered = {true, true, true, false, false}; break;
    case 5: offered = {true, false, false, true, true}; break;
    default: return; // the items keep their previous state
    }
    for (int s = 1; s <= 5; ++s) {
        QAction* item = Item(QString::fromLatin1(names.at(static_cast<std::size_t>(s - 1))));
        const bool isOffered = offered.at(static_cast<std::size_t>(s - 1));
        item->setEnabled(isOffered);
        item->setChecked(onlyChecked != 0 ? s == onlyChecked : isOffered && s == selection);
    }
}

// Combines three conditions: data in the window, no kiosk mode, and a hook in the host to do the
// work. Reading a logger needs just its hook, because it is the way to get data into an empty
// window; printing does not ask for data either.
void TKV6ChildPopup::UpdateFileItems(bool data, bool kiosk)
{
    const bool available = DataWindowHost().ReadLogger != nullptr;
    Item(QStringLiteral("ReadLogger1"))->setEnabled(available);
    Item(QStringLiteral("Print1"))->setEnabled(!kiosk && DataWindowHost().PrintDialog);
    Item(QStringLiteral("Save1"))->setEnabled(data && !kiosk);
    // Save As is refused in kiosk operation like the main window's, not only by its guard.
    Item(QStringLiteral("SaveFileAs1"))->setEnabled(data && !kiosk);
    // A std::function counts as true when something is assigned to it, so a command with no hook
    // behind it appears greyed out.
    Item(QStringLiteral("SaveToPDF1"))->setEnabled(data && !kiosk && DataWindowHost().SaveToPDFDialog);
    Item(QStringLiteral("EmailSubmenuItem"))->setEnabled(data && !kiosk && DataWindowHost().EmailKVFile);
    Item(QStringLiteral("ExportItem"))->setEnabled(data && !kiosk);
    Item(QStringLiteral("AddCommentItem"))->setEnabled(data && !kiosk && DataWindowHost().AddComment);
    Item(QStringLiteral("EditCommentItem"))->setEnabled(data && !kiosk && DataWindowHost().EditComments);
    Item(QStringLiteral("ViewOptions1"))->setEnabled(DataWindowHost().ShowViewOptions != nullptr);
    Item(QStringLiteral("EditPresets1"))->setEnabled(DataWindowHost().ShowViewOptions != nullptr);
    Item(QStringLiteral("MaximizeItem"))->setEnabled(!window_.isMaximized());
    Item(QStringLiteral("MinimizeItem"))->setEnabled(!window_.isMinimized());
    // A window in its normal state has nothing to restore; Maximize and Minimize are likewise
    // greyed in the state they lead to.
    Item(QStringLiteral("RestoreItem"))->setEnabled(window_.isMaximized() || window_.isMinimized());
}

// Runs on the menu's aboutToShow signal, before it appears. Tab, data and kiosk mode are read once
// at the top so that the items are judged by the same state.
void TKV6ChildPopup::UpdateItems()
{
    const int tab = window_.GetChildActiveTab();
    const bool data = HoldsData(window_);
    const bool kiosk = KioskMode();
    const bool graph = tab == ChildTab::Graph;
    const bool graphOrValues = graph || tab == ChildTab::Values;
    Item(QStringLiteral("Summary1"))->setChecked(tab == ChildTab::Summary);
    // Kiosk mode closes the Graph and Values tabs to the menu, while Summary and Statistics stay
    // open.
    Item(QStringLiteral("Graph1"))->setEnabled(!kiosk);
    Item(QStringLiteral("Graph1"))->setChecked(graph);
    Item(QStringLiteral("Statistics1"))->setChecked(tab == ChildTab::Statistics);
    Item(QStringLiteral("Values1"))->setEnabled(!kiosk);
    Item(QStringLiteral("Values1"))->setChecked(tab == ChildTab::Values);
    // Zoom1 stands for the whole submenu, so its entries need no line of their own here. These
    // commands want the graph in front and data loaded.
    for (const char* name : {"SelectAll1", "Copy1", "CopyToExcel1", "Zoom1", "SetStartSample1", "SetEndSample1"})
        Item(QString::fromLatin1(name))->setEnabled(graph && data);
    // Moving between samples also makes sense in the list of values, so these items are open on
    // both tabs.
    for (const char* name : {"GoTo1", "NextMarker1", "PreviousMarker1"})
        Item(QString::fromLatin1(name))->setEnabled(graphOrValues && data);
    Item(QStringLiteral("EditPresets1"))->setEnabled(DataWindowHost().ShowViewOptions != nullptr);
    UpdateChannelItems();
    // The separator and the notice belong together and appear when the window holds no data.
    noDataSeparator_->setVisible(!data);
    Item(QStringLiteral("NoDataLoadedItem"))->setVisible(!data);
    UpdateFileItems(data, kiosk);
}

// Takes screen coordinates and returns at once, without waiting for a choice. Opening the menu
// emits aboutToShow, so callers need not refresh the items first.
void TKV6ChildPopup::Popup(const QPoint& globalPosition)
{
    menu_->popup(globalPosition);
}

}  // namespace kvw
