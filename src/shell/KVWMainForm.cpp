/*
 * Builds the main window and then passes events, timer ticks and outside calls on to the widgets
 * it made. The constructor makes the actions first, because the layout and the go-to toolbar take
 * their menus, toolbars and slots from them, and registers the window as the form services last,
 * when it can answer. Work that needs a visible window or the loaded settings waits for the first
 * show. Two flags steer the rest: FFirstShown holds back the storing of the window's place until
 * then, and FClosing stops the periodic dispatch. What belongs to other parts, such as opening
 * files or going to a sample, runs through installed std::function members that may be empty.
 */
#include "shell/KVWMainForm.h"

#include "datawindow/KV6MDIChildManagement.h"
#include "distribution/QueuedSMTPEmailJobsDisplayFrame.h"
#include "distribution/SMTPEmailQueue.h"
#include "distribution/WebQueues.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/KV6ProgressIndication.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/ProgramFolders.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "shell/ApplicationForms.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWDebugPage.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/KVWInfoPane.h"
#include "shell/KVWMDIArea.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainStatusBar.h"
#include "shell/ShellHelpers.h"
#include "shell/KVWToolbarPopup.h"
#include "shell/KVWToolbars.h"
#include "shell/kwinit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>

#include <exception>

namespace kvw {

namespace {

// Shared by the dispatch timer and the alert-flash timer. FDispatch.Tick() thins the dispatch
// ticks out to one pass a second, so a change here alters that pace too.
constexpr int kTimerIntervalMs = 100;
constexpr int kMainFormWidth = 1200;
constexpr int kMainFormHeight = 800;
constexpr int kInfoPaneWidth = 360;
constexpr int kMainWindowHelpContext = 1234;
// Counted in dispatch passes, not in timer ticks, so it means seconds as long as a pass comes once
// a second.
constexpr int kInformationCountdownSeconds = 4;
// A data window's own least size, kept while tiling has lowered it.
constexpr const char* kLeastSizeBeforeTiling = "kvwLeastSizeBeforeTiling";
constexpr int kVersionPanelWidth = 48;
// Each move or resize restarts the single-shot timer, so dragging the window stores its place
// once, 300 ms after the last event, instead of at each step.
constexpr int kPlacementRestMs = 300;
const QPoint kGoToToolbarClientPoint(400, 400);

// These are the panels' indexes in the status bar. The four cursor panels must stay next to each
// other, from CursorTimePanel to CursorSamplePanel, because ClearGraphMouseCursorInfo walks that
// range.
enum TStatusPanel { VersionPanel = 0, CursorTimePanel, CursorValueAPanel, CursorValueBPanel, CursorSamplePanel, COMPortPanel };
constexpr int kCursorTimeMinimumWidth = 100;
constexpr int kCursorTimeTextMargin = 8;
constexpr int kCOMPortPanelWidth = 80;
constexpr int kPanelTextMargin = 8;

// The default of FDispatchRoutine. It runs inside a timer slot on the window's own thread, so
// whatever takes long here holds up painting and input.
void DispatchQueues()
{
    ProcessSMTPEmailQueue();
    SendNextWebTransaction();
    DispatchWebSaveQueue();
}

}  // namespace

// The two timers are children of the window and are deleted with it. Neither is started here:
// showEvent starts the alert-flash timer, while the dispatch timer is reached through MainTimer().
TKVMainForm::TKVMainForm(QWidget* parent)
    : QMainWindow(parent), FMainTimer(new QTimer(this)), FAlertFlashTimer(new QTimer(this)),
      FDispatchRoutine(DispatchQueues)
{
    setObjectName(QStringLiteral("TKVMainForm"));
    setWindowTitle(QStringLiteral("Kelvanorix"));
    setAcceptDrops(true);
    FMainTimer->setInterval(kTimerIntervalMs);
    connect(FMainTimer, &QTimer::timeout, this, &TKVMainForm::DispatchTimerTick);
    connect(FAlertFlashTimer, &QTimer::timeout, this, &TKVMainForm::AlertFlashTimerTick);
    FPlacementTimer = new QTimer(this);
    FPlacementTimer->setSingleShot(true);
    FPlacementTimer->setInterval(kPlacementRestMs);
    connect(FPlacementTimer, &QTimer::timeout, this,
            [this] { StoreMainFormPlacement(*this, GlobalSettings().Preferences); });
    FActions = new TKVWMainActions(*this);
    BuildLayout();
    BuildGoToToolbar();
    FToolbarPopup = new TKVWToolbarPopup(*this, *FActions);
    for (QToolBar* toolbar : FActions->Toolbars()) {
        toolbar->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the toolbar's own coordinates, and the popup needs a place on
        // the screen. The toolbar is captured by value because the loop variable is gone when the
        // signal comes.
        connect(toolbar, &QWidget::customContextMenuRequested, this, [this, toolbar](const QPoint& at) {
            FToolbarPopup->PopupFor(*toolbar, toolbar->mapToGlobal(at));
        });
    }
    // The page's boxes call the form's setters, and the setters set the boxes again, so a switch
    // changed from code and one changed by hand end in the same state. BuildLayout must have made
    // the information pane before this.
    FDebugPage = new TKVWDebugPage(FInfoPane->Page(TKVWInfoPane::DebugPage));
    FDebugPage->SetOrvoSwitchHandlers([this](bool flag) { SetOrvoIgnoreCRCErrors(flag); },
                                      [this](bool flag) { SetOrvoIgnoreMemoryBoundaryCases(flag); });
    // No native window exists yet, so the frame counts as zero here; the first show repeats the
    // call with the real margins.
    CapMinimumSizeToScreen();
    resize(kMainFormWidth, kMainFormHeight);
    SetMainFormServices(this);
}

// With 1366 x 768 available and margins of 1 left, 30 top, 1 right and 1 bottom, the room is 1364
// x 737 and the result 1200 x 737. The last step keeps a frame larger than the screen from giving
// a negative size.
QSize MainFormMinimumSize(const QSize& available, const QMargins& frame)
{
    const QSize room = available.shrunkBy(frame);
    return QSize(std::min(kMainFormWidth, room.width()), std::min(kMainFormHeight, room.height()))
        .expandedTo(QSize(0, 0));
}

// The frame is known once the desktop has framed the window, after the first show; moving to
// another screen changes the room.
void TKVMainForm::CapMinimumSizeToScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableSize() : QSize(kMainFormWidth, kMainFormHeight);
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize least = MainFormMinimumSize(available, frame);
    // Move events call this again and again, so the minimum is set just when it differs, which
    // spares needless layout work.
    if (least != minimumSize())
        setMinimumSize(least);
}

TKVMainForm::~TKVMainForm()
{
    // The data windows are hidden and go with the area after this object: nothing may reach it then.
    FMDIArea->disconnect();
    // The registration is cleared only while it still points to this window, so that one made by
    // another window since then survives.
    if (&MainFormServices() == this)
        SetMainFormServices(nullptr);
}

void TKVMainForm::BuildLayout()
{
    FMDIArea = new TKVWMDIArea;
    FMDIArea->SetLabelText(WallpaperLabelText(KioskMode()));
    FMDIArea->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FMDIArea, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* popup = FActions->Menu(QStringLiteral("Popup"));
        SetPopupComponent(*popup, FMDIArea);
        popup->popup(FMDIArea->mapToGlobal(at));
    });
    // Which commands are enabled can depend on the active data window, so their states are worked
    // out anew at each activation, including the one with no window.
    connect(FMDIArea, &QMdiArea::subWindowActivated, FActions, &TKVWMainActions::UpdateCommandStates);
    // With the last data window gone the keys return to the window itself; left without a focus,
    // the next activation would hand them to the go-to-sample box, where Space types a blank
    // instead of querying the logger.
    connect(FMDIArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // A null window can also be reported while data windows remain, so the list decides. It is
        // read one turn of the event loop later, when a window that is closing has had time to
        // leave it.
        if (window == nullptr)
            QTimer::singleShot(0, this, [this] {
                if (FMDIArea->subWindowList().isEmpty())
                    FMDIArea->setFocus();
            });
    });
    FInfoPane = new TKVWInfoPane;
    connect(FInfoPane, &TKVWInfoPane::CloseRequested, this, [this] { SetInfoPaneVisible(false); });
    FSplitter = new QSplitter(Qt::Horizontal);
    FSplitter->setObjectName(QStringLiteral("InfoPaneSplitter"));
    FSplitter->addWidget(FMDIArea);
    FSplitter->addWidget(FInfoPane);
    // Stretch 1 against 0 gives the width gained by enlarging the window to the data area, while
    // the information pane keeps its own.
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    FSplitter->setCollapsible(0, false);
    // The design width is split into 840 for the data area and 360 for the pane. The pane is
    // hidden afterwards, which matches FInfoPaneVisible starting as false.
    FSplitter->setSizes({kMainFormWidth - kInfoPaneWidth, kInfoPaneWidth});
    setCentralWidget(FSplitter);
    FInfoPane->hide();
    FStatusBar = new TKVMainStatusBar(this);
    setStatusBar(FStatusBar);
    connect(FStatusBar, &TKVMainStatusBar::PanelDoubleClicked, this, [this](int panel) {
        if (panel == COMPortPanel)
            FActions->Trigger(QStringLiteral("OptionsCOMPort"));
    });
}

void TKVMainForm::BuildGoToToolbar()
{
    QToolBar* toolbar = FActions->Toolbar(QStringLiteral("GotoSampleToolbar"));
    QAction* goTo = FActions->Action(QStringLiteral("DoGoToSample"));
    FGoToBox = new QLineEdit(toolbar);
    FGoToBox->setObjectName(QStringLiteral("GoToSampleBox"));
    FGoToBox->setToolTip(QStringLiteral("Enter the sample number you wish to go to and press the ENTER key"));
    // The box is inserted before the action, so it stands ahead of its button.
    toolbar->insertWidget(goTo, FGoToBox);
    if (QWidget* button = toolbar->widgetForAction(goTo))
        button->setObjectName(QStringLiteral("GoToSampleButton"));
    // The window sees Enter and Esc before the box does.
    FGoToBox->installEventFilter(this);
    // The toolbar is watched for its close event, which eventFilter turns into docking while the
    // toolbar floats.
    toolbar->installEventFilter(this);
}

QMdiArea* TKVMainForm::MDIArea() const
{
    return FMDIArea;
}

QList<QMdiSubWindow*> TKVMainForm::MDIChildren() const
{
    QList<QMdiSubWindow*> children = FMDIArea->subWindowList(QMdiArea::StackingOrder);
    // Qt lists the stacking order from the bottom up; reversed, the topmost window comes first.
    std::reverse(children.begin(), children.end());
    return children;
}

// A null child gives an empty text. Without a describer, or for a subwindow that holds no widget,
// the window title serves instead.
QString TKVMainForm::ChildDescription(const QMdiSubWindow* child) const
{
    if (!child)
        return {};
    if (FChildDescriber && child->widget())
        return FChildDescriber(child->widget());
    return child->windowTitle();
}

// The first tiling after a cascade notes each child's least size in a property. Later tilings
// leave that note alone, since by then the least size may already be lowered and the original
// would be lost.
void TKVMainForm::TileMDIChildren(bool sideBySide)
{
    QList<QMdiSubWindow*> children = FMDIArea->subWindowList(QMdiArea::CreationOrder);
    // Minimised and hidden children are dropped before the slices are counted, so they leave no
    // gaps and index i means the same child and place below.
    children.removeIf([](const QMdiSubWindow* child) { return child->isMinimized() || child->isHidden(); });
    const std::vector<QRect> places =
        TileRects(static_cast<int>(children.size()), FMDIArea->viewport()->rect(), sideBySide);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QRect& place = places[static_cast<std::size_t>(i)];
        // This also ends a maximised state, in which the child would cover the area instead of
        // taking its slice.
        children[i]->showNormal();
        // A window's least size would make it overlap its neighbours' slices instead of filling its
        // own; cascading gives it back.
        if (!children[i]->property(kLeastSizeBeforeTiling).isValid())
            children[i]->setProperty(kLeastSizeBeforeTiling, children[i]->minimumSize());
        // Each dimension is lowered separately: a least size of 400 x 300 in a slice of 300 x 500
        // becomes 300 x 300. It must come before setGeometry, which would otherwise be held to the
        // old minimum.
        children[i]->setMinimumSize(children[i]->minimumSize().boundedTo(place.size()));
        children[i]->setGeometry(place);
    }
}

void TKVMainForm::CascadeMDIChildren()
{
    for (QMdiSubWindow* child : FMDIArea->subWindowList()) {
        if (const QVariant least = child->property(kLeastSizeBeforeTiling); least.isValid())
            child->setMinimumSize(least.toSize());
        // An invalid QVariant removes the dynamic property, so the next tiling notes the least
        // size afresh.
        child->setProperty(kLeastSizeBeforeTiling, QVariant());
    }
    FMDIArea->cascadeSubWindows();
}

QWidget* TKVMainForm::StartupLogTab() const
{
    return FInfoPane->Page(TKVWInfoPane::StartupLogPage);
}

// This leaves the countdown untouched. The text has no time limit of its own, but a countdown
// still running from an earlier notice will clear it when it ends.
void TKVMainForm::UpdateInformationPanel(const QString& text)
{
    FStatusBar->SetPanelText(TKVMainStatusBar::kInformationPanel, QLatin1Char(' ') + text);
}

void TKVMainForm::ShowTimedInformation(const QString& text)
{
    UpdateInformationPanel(text);
    FDispatch.Countdown = kInformationCountdownSeconds;
}

void TKVMainForm::ShowTimedSuccess(const QString& text)
{
    FStatusBar->SetInformationSuccess(QLatin1Char(' ') + text);
    FDispatch.Countdown = kInformationCountdownSeconds;
}

QString TKVMainForm::InformationPanelText() const
{
    return FStatusBar->PanelText(TKVMainStatusBar::kInformationPanel);
}

void TKVMainForm::DispatchTimerTick()
{
    // Ticks that do not complete a second end here; what follows is the once-a-second part.
    if (!FDispatch.Tick())
        return;
    // While closing, neither the queues nor a waiting automatic mode are started, yet the notice
    // below is still counted down.
    if (!FClosing) {
        if (FDispatchRoutine)
            FDispatchRoutine();
        // Cleared before it runs: the automatic mode is modal and the timer ticks on meanwhile.
        if (const auto start = std::exchange(FDeferredAutoMode, {}))
            start();
    }
    if (FDispatch.CountDown())
        FStatusBar->SetPanelText(TKVMainStatusBar::kInformationPanel, QString());
}

// Just the phase advances here. AlertFlashIntensity() derives the brightness from it whenever a
// caller asks.
void TKVMainForm::AlertFlashTimerTick()
{
    FAlertPhase = NextAlertFlashPhase(FAlertPhase);
}

void TKVMainForm::UpdateMainFormCaption()
{
    setWindowTitle(MainFormCaption(KioskMode(), CommandLineOptions().Auto, GlobalProgramState().Startup.DebugLog));
}

void TKVMainForm::UpdateWallpaper()
{
    FMDIArea->SetLabelText(WallpaperLabelText(KioskMode()));
}

void TKVMainForm::UpdateVersionPanel()
{
    FStatusBar->SetPanelWidth(VersionPanel, kVersionPanelWidth);
    FStatusBar->SetPanelText(VersionPanel, QStringLiteral("%1.%2").arg(KVW_VERSION_MAJOR).arg(KVW_VERSION_MINOR));
}

void TKVMainForm::SetInfoPaneVisible(bool visible)
{
    FInfoPaneVisible = visible;
    FInfoPane->setVisible(visible);
    // The debug page needs both the visible pane and the startup switch; hiding the pane hides the
    // page as well.
    FInfoPane->SetDebugPageVisible(visible && GlobalProgramState().Startup.ShowDebug);
    FInfoPane->SelectPage(TKVWInfoPane::StartupLogPage);
    // This second selection is the one that lasts, so showing or hiding the pane resets its
    // current page. A caller that wants another page must call SelectInfoPanePage afterwards.
    FInfoPane->SelectPage(TKVWInfoPane::EmailQueuePage);
    FMDIArea->viewport()->update();
    FActions->UpdateCommandStates();
}

void TKVMainForm::SelectInfoPanePage(int index)
{
    FInfoPane->SelectPage(index);
}

// The pane gets the width and the data area the remainder: a splitter 1500 wide and a width of 360
// give 1140 and 360. A splitter no wider than the request, as before the first layout, is replaced
// by the design width, giving 840 and 360, which Qt then scales to the real size.
void TKVMainForm::SetInfoPaneWidth(int width)
{
    const int total = FSplitter->width() > width ? FSplitter->width() : kMainFormWidth;
    FSplitter->setSizes({total - width, width});
}

void TKVMainForm::SetDisplayUnits(int unit)
{
    // The calls below take no unit as argument, so the setting has to hold the new one before they
    // run.
    GlobalSettings().GeneralOptions.Units = unit;
    SetAllKV6MDIChildTemperatureUnits();
    RefreshAllKV6MDIChildren();
}

void TKVMainForm::ToggleDisplayUnits()
{
    // Unit 1 turns to 0, and any other value turns to 1.
    SetDisplayUnits(GlobalSettings().GeneralOptions.Units == 1 ? 0 : 1);
}

void TKVMainForm::ShowGotoSampleDialog()
{
    QToolBar* toolbar = FActions->Toolbar(QStringLiteral("GotoSampleToolbar"));
    // The floating toolbar is a window of its own, so it must be activated before the box can
    // receive keys. Selecting the old number lets typing replace it.
    FloatToolbar(*this, *toolbar, mapToGlobal(kGoToToolbarClientPoint));
    toolbar->activateWindow();
    FGoToBox->setFocus();
    FGoToBox->selectAll();
}

void TKVMainForm::RefreshEmailQueueDisplay()
{
    // The frame is looked up at each call, so a page that holds none is simply passed over.
    if (auto* display = FInfoPane->Page(TKVWInfoPane::EmailQueuePage)->findChild<TQueuedSMTPEmailJobsDisplayFrame*>())
        display->RefreshDisplay();
}

void TKVMainForm::DoGoToSample()
{
    bool ok = false;
    // Surrounding blanks are allowed, so " 250 " gives 250. Empty text, "12.5" and numbers beyond
    // the int range clear ok and lead to the message. A negative number parses, so the installed
    // routine has to deal with the range.
    const std::int32_t sample = FGoToBox->text().trimmed().toInt(&ok, 10);
    if (ok && FGoToSample)
        FGoToSample(sample);
    else if (!ok)
        UpdateInformationPanel(QStringLiteral("Invalid sample number"));
    FGoToBox->setFocus();
    FGoToBox->selectAll();
}

void TKVMainForm::ReceiveFileNames(const QStringList& fileNames)
{
    QStringList names;
    // "run1" becomes "run1.kv" and "run1.dat" stays. Any text after the last dot counts as an
    // extension, so "site.2" is left as it is too.
    for (const QString& name : fileNames)
        names << (QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".kv") : name);
    ODSLogNamedText(
        QStringLiteral("WMCopyData"),
        QStringLiteral("%1 file names received: %2").arg(names.size()).arg(names.join(QStringLiteral("|"))));
    // The names are kept before the signal goes out, so a receiver that connects later can still
    // get them from ReceivedFileNames().
    FReceivedFileNames += names;
    Q_EMIT FileNamesReceived(names);
}

void TKVMainForm::OpenDroppedFiles(const QStringList& fileNames)
{
    // The handler encloses the whole loop: a file that throws is recorded and the files after it
    // are not opened. The exception must not leave this method, because dropEvent calls it from
    // within Qt's event delivery.
    try {
        for (const QString& name : fileNames) {
            if (FDataFileOpener)
                FDataFileOpener(name);
        }
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("HandleDropFilesMessage"), QString::fromLocal8Bit(e.what()));
    }
}

void TKVMainForm::BringToFront()
{
    // Raising alone does not restore a minimised window. The check leaves a maximised one
    // maximised.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TKVMainForm::UpdateGraphMouseCursorDateTimePanel(const QString& text)
{
    FStatusBar->SetPanelText(CursorTimePanel, text);
    // A text 130 wide gives a panel of 138, while one of 60 stays at the minimum of 100. Blank
    // text keeps the last width, so the panels beside it do not jump when the cursor leaves a
    // graph.
    if (!text.trimmed().isEmpty())
        FStatusBar->SetPanelWidth(CursorTimePanel, std::max(kCursorTimeMinimumWidth,
                                                            FStatusBar->TextWidth(text) + kCursorTimeTextMargin));
}

void TKVMainForm::UpdateGraphMouseCursorParameterAPanel(const QString& text)
{
    FStatusBar->SetPanelText(CursorValueAPanel, text);
}

void TKVMainForm::UpdateGraphMouseCursorParameterBPanel(const QString& text)
{
    FStatusBar->SetPanelText(CursorValueBPanel, text);
}

void TKVMainForm::UpdateGraphMouseCursorSamplePanel(const QString& text)
{
    FStatusBar->SetPanelText(CursorSamplePanel, text);
}

void TKVMainForm::ClearGraphMouseCursorInfo()
{
    for (int panel = CursorTimePanel; panel <= CursorSamplePanel; ++panel)
        FStatusBar->SetPanelText(panel, QString());
}

// The COM number with the device it stands for, so that a user sees which device a logger
// operation opens ("COM9 (ttyUSB0)"); a double click opens the page that maps them.
void TKVMainForm::UpdateCOMPortPanel()
{
    const int port = GlobalProgramState().WorkingCOMPort;
    const QString device = GlobalSettings().SerialPorts.DeviceForCOMPort(port);
    const QString devFolder = QStringLiteral("/dev/");
    // A device under /dev/ is shown without that folder and any other name in full; the tooltip
    // keeps the whole path.
    const QString shown = device.isEmpty()                ? Translate(QStringLiteral("no device"))
                          : device.startsWith(devFolder) ? device.mid(devFolder.size())
                                                         : device;
    const QString text = QStringLiteral("COM%1 (%2)").arg(port).arg(shown);
    FStatusBar->SetPanelText(COMPortPanel, text);
    FStatusBar->SetPanelWidth(COMPortPanel,
                              std::max(kCOMPortPanelWidth, FStatusBar->TextWidth(text) + kPanelTextMargin));
    const QString tip = device.isEmpty() ? Translate(QStringLiteral("No device stands for this COM port")) : device;
    FStatusBar->Panel(COMPortPanel)->setToolTip(tip);
}

void TKVMainForm::UpdateCommandStates()
{
    FActions->UpdateCommandStates();
}

QRect TKVMainForm::GetMDIClientRect() const
{
    // The rectangle is in the viewport's own coordinates, hence the origin at 0, 0.
    return QRect(QPoint(0, 0), FMDIArea->viewport()->size());
}

void TKVMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    CapMinimumSizeToScreen();
    FAlertFlashTimer->start(kTimerIntervalMs);
    // The flag is set before FirstShow runs and stays set, so hiding and showing the window again
    // does not repeat the start work. Until then the move, resize and state handlers store
    // nothing, which keeps the construction size of 1200 x 800 from replacing the saved place.
    if (!std::exchange(FFirstShown, true))
        FirstShow();
}

void TKVMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A change of state is stored at once, without the rest period that moves and resizes wait
    // for.
    if (event->type() == QEvent::WindowStateChange && FFirstShown)
        StoreMainFormPlacement(*this, GlobalSettings().Preferences);
}

void TKVMainForm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    CapMinimumSizeToScreen();
    if (FFirstShown)
        FPlacementTimer->start();
}

void TKVMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (FFirstShown)
        FPlacementTimer->start();
}

namespace {

// Gives null as long as no logger interface exists; the callers then skip the engine.
TKV6OrvoLoggerEngine* OrvoEngine()
{
    TKV6LoggerInterface* facade = GlobalObjects().LoggerInterface.get();
    return facade ? &facade->OrvoEngine().Engine() : nullptr;
}

}  // namespace

void TKVMainForm::SetOrvoIgnoreCRCErrors(bool flag)
{
    if (TKV6OrvoLoggerEngine* engine = OrvoEngine())
        engine->IgnoreCRCErrors = flag;
    // The box follows the flag even without an engine. Setting a box to the state it already has
    // emits no toggle, so the call coming from the page's own handler does not loop.
    FDebugPage->IgnoreCRCErrorsBox()->setChecked(flag);
}

void TKVMainForm::SetOrvoIgnoreMemoryBoundaryCases(bool flag)
{
    if (TKV6OrvoLoggerEngine* engine = OrvoEngine())
        engine->IgnoreMemoryBoundaryCases = flag;
    FDebugPage->IgnoreMemoryBoundaryCasesBox()->setChecked(flag);
}

void TKVMainForm::FirstShow()
{
    LogStartup(QStringLiteral("Showing main form"));
    FDebugPage->LoadChannels();
    RestoreToolbars(*this, FActions->Toolbars(), GlobalSettings());
    // This has to follow RestoreToolbars, which could otherwise show a toolbar again that has no
    // commands.
    HideToolbarsWithoutCommands(*FActions);
    setWindowIcon(QApplication::windowIcon());
    LoadCustomerLogo();
    UpdateMainFormCaption();
    UpdateWallpaper();
    UpdateVersionPanel();
    // Keys start on the window itself: in the go-to-sample box Space would be typed instead of
    // querying the logger.
    FMDIArea->setFocus();
    HideProgress(QStringLiteral("TKVMainForm.FormShow"));
}

void TKVMainForm::LoadCustomerLogo()
{
    const QString fileName = GetExeFolder() + QStringLiteral("Customer Logo.png");
    // The logo is optional, so its absence is not logged; a file that is there but cannot be read
    // is.
    if (!QFileInfo(fileName).isFile())
        return;
    LogStartup(QStringLiteral("Loading customer logo file: %1").arg(fileName));
    QImageReader reader(fileName);
    const QImage logo = reader.read();
    if (logo.isNull()) {
        LogStartupError(QStringLiteral("Unable to load customer logo file: %1 (%2)").arg(fileName, reader.errorString()));
        return;
    }
    FMDIArea->SetLogo(logo);
}

void TKVMainForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        if (event->modifiers() == Qt::NoModifier)
            RequestHelpContext(kMainWindowHelpContext);
        // Plain F1 has opened the help by now. Shift+F1 is consumed without any action, and F1
        // with other modifiers goes on to the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ShiftModifier) {
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void TKVMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TKVMainForm::dropEvent(QDropEvent* event)
{
    QStringList names;
    for (const QUrl& url : event->mimeData()->urls()) {
        // The drag is accepted for any kind of URL, so those that name no local file are left out
        // here.
        if (url.isLocalFile())
            names << url.toLocalFile();
    }
    event->acceptProposedAction();
    OpenDroppedFiles(names);
}

bool TKVMainForm::eventFilter(QObject* watched, QEvent* event)
{
    QToolBar* goToToolbar = FActions->Toolbar(QStringLiteral("GotoSampleToolbar"));
    if (watched == FGoToBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DoGoToSample();
            // Returning true keeps the key from the box and from any handler behind it.
            return true;
        }
        if (key == Qt::Key_Escape) {
            FGoToBox->clear();
            DockToolbar(*this, *goToToolbar);
            return true;
        }
    }
    // A floating go-to box is docked rather than closed.
    if (watched == goToToolbar && event->type() == QEvent::Close && ToolbarFloats(*goToToolbar)) {
        // Both steps are needed: ignoring the event refuses the close, and returning true stops
        // the toolbar's own handler from accepting it after all.
        event->ignore();
        // Docking waits for the next turn of the event loop, so the toolbar is not rearranged
        // while its close event is still being delivered.
        QTimer::singleShot(0, this, [this, goToToolbar] { DockToolbar(*this, *goToToolbar); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace kvw
