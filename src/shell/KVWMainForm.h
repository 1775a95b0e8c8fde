#pragma once

// The one main window: the area of the data windows, the menus and toolbars of its commands, the
// status bar with the information panel, the information pane on the right, the dispatch and
// alert-flash timers and the orderly close.

#include "datawindow/KVWMainFormServices.h"
#include "shell/KVWMainFormLogic.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QSplitter;
class QTimer;

namespace kvw {

class TKVMainStatusBar;
class TKVWDebugPage;
class TKVWInfoPane;
class TKVWToolbarPopup;
class TKVWMainActions;
class TKVWMDIArea;

// The least size of the main window: its design size (1200 x 800), shrunk where the screen's
// free area, less the window frame the desktop adds, is smaller, so the whole window fits.
QSize MainFormMinimumSize(const QSize& available, const QMargins& frame);

class TKVMainForm : public QMainWindow, public IKVMainFormServices {
    Q_OBJECT
public:
    explicit TKVMainForm(QWidget* parent = nullptr);
    ~TKVMainForm() override;

    TKVWMainActions& Actions() const { return *FActions; }
    QMdiArea* MDIArea() const;
    // The data windows, the active one first (the order they were last active in).
    QList<QMdiSubWindow*> MDIChildren() const;
    // What the window list and the close item call a data window ("File: ...").
    void SetChildDescriber(std::function<QString(QWidget* child)> describer) { FChildDescriber = std::move(describer); }
    QString ChildDescription(const QMdiSubWindow* child) const;
    // Tiles the data windows side by side or one above the other.
    void TileMDIChildren(bool sideBySide);
    // Cascades the children at their own least sizes again.
    void CascadeMDIChildren();

    TKVMainStatusBar& StatusPanels() const { return *FStatusBar; }
    TKVWInfoPane& InfoPane() const { return *FInfoPane; }
    QWidget* StartupLogTab() const;
    TKVWMDIArea& Wallpaper() const { return *FMDIArea; }
    TKVWToolbarPopup& ToolbarPopup() const { return *FToolbarPopup; }
    TKVWDebugPage& DebugPage() const { return *FDebugPage; }

    // The information panel: " " and the text, red while it holds one. A timed notice goes
    // through ShowInformationPanelMessage, which ends here with a countdown of 4 seconds.
    void UpdateInformationPanel(const QString& text);
    void ShowTimedInformation(const QString& text);
    // A timed notice of something that worked, in the panel's success colours.
    void ShowTimedSuccess(const QString& text);
    QString InformationPanelText() const;
    int InformationCountdown() const { return FDispatch.Countdown; }

    // The 100 ms dispatch timer; stopped while the program starts.
    QTimer* MainTimer() const { return FMainTimer; }
    // One tick of it: once a second the queues are dispatched (unless closing) and the notice counted down.
    void DispatchTimerTick();
    // What the once-a-second dispatch runs; the e-mail and web queues unless replaced.
    void SetDispatchRoutine(std::function<void()> routine) { FDispatchRoutine = std::move(routine); }
    // Runs once, at the first dispatch after the start (the command line's automatic mode).
    void SetDeferredAutoMode(std::function<void()> start) { FDeferredAutoMode = std::move(start); }
    // How the automatic mode's window is shown, with or without its automatic start; the logger
    // operations' binder installs it.
    void SetAutoModeStarter(std::function<void(bool automaticStart)> start) { FAutoModeStarter = std::move(start); }
    const std::function<void(bool)>& AutoModeStarter() const { return FAutoModeStarter; }
    void AlertFlashTimerTick();

    void UpdateMainFormCaption();
    void UpdateWallpaper();
    void UpdateVersionPanel();

    // The information pane and its pages ([Info] Visible and ActivePage).
    void SetInfoPaneVisible(bool visible);
    bool InfoPaneVisible() const { return FInfoPaneVisible; }
    void SelectInfoPanePage(int index);
    void SetInfoPaneWidth(int width);

    // [General Options] Units, then every data window follows.
    void SetDisplayUnits(int unit);
    void ToggleDisplayUnits();

    // The go-to-sample box: the data windows install how a sample is gone to.
    void SetGoToSampleRoutine(std::function<void(std::int32_t sample)> routine) { FGoToSample = std::move(routine); }
    bool HasGoToSampleRoutine() const { return static_cast<bool>(FGoToSample); }
    void DoGoToSample();
    QLineEdit* GoToSampleBox() const { return FGoToBox; }

    // Close: the data windows' question, the saves of the exit and the last step, in that order.
    void SetCloseQuery(std::function<bool()> query) { FCloseQuery = std::move(query); }
    void SetExitSaves(std::function<void()> saves) { FExitSaves = std::move(saves); }
    void SetCloseHandler(std::function<void()> handler) { FCloseHandler = std::move(handler); }
    // The shutdown's wait for worker threads; true when it may go on.
    void SetWorkerWait(std::function<bool()> wait) { FWorkerWait = std::move(wait); }
    bool Closing() const { return FClosing; }

    // File names handed over by a second start: a name without an extension gets ".kv".
    void ReceiveFileNames(const QStringList& fileNames);
    QStringList ReceivedFileNames() const { return FReceivedFileNames; }
    // Files dropped on the window, loaded in the order given.
    void OpenDroppedFiles(const QStringList& fileNames);
    void SetDataFileOpener(std::function<void(const QString&)> opener) { FDataFileOpener = std::move(opener); }
    // Brings the window to the front (a second start asked for it).
    void BringToFront();
    // A close the system asks for (a termination signal): no "exit?" question, since no user asked;
    // unsaved data is still asked about.
    void CloseAtSystemRequest();

    // The Orvo engine's technician switches, mirrored in their boxes on the debug page.
    void SetOrvoIgnoreCRCErrors(bool flag);
    void SetOrvoIgnoreMemoryBoundaryCases(bool flag);

    // IKVMainFormServices
    void UpdateGraphMouseCursorDateTimePanel(const QString& text) override;
    void UpdateGraphMouseCursorParameterAPanel(const QString& text) override;
    void UpdateGraphMouseCursorParameterBPanel(const QString& text) override;
    void UpdateGraphMouseCursorSamplePanel(const QString& text) override;
    void ClearGraphMouseCursorInfo() override;
    void UpdateCOMPortPanel() override;
    void UpdateCommandStates() override;
    std::uint8_t AlertFlashIntensity() const override { return AlertFlashIntensityOf(FAlertPhase); }
    QRect GetMDIClientRect() const override;
    void ShowGotoSampleDialog() override;
    void RefreshEmailQueueDisplay() override;

Q_SIGNALS:
    void FileNamesReceived(const QStringList& fileNames);

protected:
    // The toolbars have their own popup; the docks offer none.
    QMenu* createPopupMenu() override { return nullptr; }
    void showEvent(QShowEvent* event) override;
    // The window's place goes into the settings when it is maximised or minimised, and once a
    // move or resize has come to rest.
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void BuildGoToToolbar();
    void FirstShow();
    void CapMinimumSizeToScreen();
    void LoadCustomerLogo();
    bool FormCloseQuery();

    TKVWMainActions* FActions = nullptr;
    TKVWMDIArea* FMDIArea = nullptr;
    QSplitter* FSplitter = nullptr;
    TKVWInfoPane* FInfoPane = nullptr;
    TKVMainStatusBar* FStatusBar = nullptr;
    QLineEdit* FGoToBox = nullptr;
    TKVWToolbarPopup* FToolbarPopup = nullptr;
    TKVWDebugPage* FDebugPage = nullptr;
    QTimer* FMainTimer = nullptr;
    QTimer* FAlertFlashTimer = nullptr;
    QTimer* FPlacementTimer = nullptr;
    TDispatchTick FDispatch;
    std::int8_t FAlertPhase = 0;
    std::function<void()> FDispatchRoutine;
    std::function<void()> FDeferredAutoMode;
    std::function<void(bool)> FAutoModeStarter;
    std::function<QString(QWidget*)> FChildDescriber;
    std::function<void(std::int32_t)> FGoToSample;
    std::function<bool()> FCloseQuery;
    std::function<void()> FExitSaves;
    std::function<void()> FCloseHandler;
    std::function<bool()> FWorkerWait;
    std::function<void(const QString&)> FDataFileOpener;
    QStringList FReceivedFileNames;
    bool FInfoPaneVisible = false;
    bool FFirstShown = false;
    bool FClosing = false;
    bool FClosed = false;
    bool FSystemClose = false;
};

}  // namespace kvw
