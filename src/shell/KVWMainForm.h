#pragma once

// The one main window: the area of the data windows, the menus and toolbars of its commands, the
// status bar with the information panel, the information pane on the right and the timers.

#include "datawindow/KVWMainFormServices.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QSplitter;
class QTimer;

namespace kvw {

class TKVMainStatusBar;
class TKVWInfoPane;
class TKVWMainActions;
class TKVWMDIArea;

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

    TKVMainStatusBar& StatusPanels() const { return *FStatusBar; }
    TKVWInfoPane& InfoPane() const { return *FInfoPane; }
    QWidget* StartupLogTab() const;
    // The 100 ms timer of the queue dispatch and deferred work; stopped while the program starts.
    QTimer* MainTimer() const { return FMainTimer; }

    // The information pane and its pages ([Info] Visible and ActivePage).
    void SetInfoPaneVisible(bool visible);
    bool InfoPaneVisible() const { return FInfoPaneVisible; }
    void SelectInfoPanePage(int index);

    // Asked before the window closes (the data windows' unsaved changes); false keeps it open.
    void SetCloseQuery(std::function<bool()> query) { FCloseQuery = std::move(query); }
    // Runs once the window has closed, before the program ends (the settings are written there).
    void SetCloseHandler(std::function<void()> handler) { FCloseHandler = std::move(handler); }

    // File names handed over by a second start: a name without an extension gets ".kv".
    void ReceiveFileNames(const QStringList& fileNames);
    QStringList ReceivedFileNames() const { return FReceivedFileNames; }
    // Brings the window to the front (a second start asked for it).
    void BringToFront();

    // IKVMainFormServices
    void UpdateGraphMouseCursorDateTimePanel(const QString& text) override;
    void UpdateGraphMouseCursorParameterAPanel(const QString& text) override;
    void UpdateGraphMouseCursorParameterBPanel(const QString& text) override;
    void UpdateGraphMouseCursorSamplePanel(const QString& text) override;
    void ClearGraphMouseCursorInfo() override;
    void UpdateCOMPortPanel() override;
    void UpdateCommandStates() override;
    std::uint8_t AlertFlashIntensity() const override { return FAlertIntensity; }
    QRect GetMDIClientRect() const override;
    void ShowGotoSampleDialog() override;

Q_SIGNALS:
    void FileNamesReceived(const QStringList& fileNames);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();

    TKVWMainActions* FActions = nullptr;
    TKVWMDIArea* FMDIArea = nullptr;
    QSplitter* FSplitter = nullptr;
    TKVWInfoPane* FInfoPane = nullptr;
    TKVMainStatusBar* FStatusBar = nullptr;
    QTimer* FMainTimer = nullptr;
    std::function<QString(QWidget*)> FChildDescriber;
    std::function<bool()> FCloseQuery;
    std::function<void()> FCloseHandler;
    QStringList FReceivedFileNames;
    std::uint8_t FAlertIntensity = 0;
    bool FInfoPaneVisible = false;
    bool FClosed = false;
};

}  // namespace kvw
