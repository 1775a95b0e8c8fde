#include "shell/KVWMainForm.h"

#include "foundation/ODShell.h"
#include "settings/ProgramState.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWInfoPane.h"
#include "shell/KVWMDIArea.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainFormLogic.h"
#include "shell/KVWMainStatusBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTimer>

namespace kvw {

namespace {

constexpr int kMainTimerIntervalMs = 100;
constexpr int kMainFormWidth = 1200;
constexpr int kMainFormHeight = 800;
constexpr int kInfoPaneWidth = 360;
constexpr int kMainWindowHelpContext = 1234;

enum TStatusPanel { VersionPanel = 0, CursorTimePanel, CursorValueAPanel, CursorValueBPanel, CursorSamplePanel, COMPortPanel };
constexpr int kCursorTimeMinimumWidth = 100;
constexpr int kCursorTimeTextMargin = 8;

}  // namespace

TKVMainForm::TKVMainForm(QWidget* parent) : QMainWindow(parent), FMainTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("TKVMainForm"));
    setWindowTitle(QStringLiteral("Kelvanorix"));
    FMainTimer->setInterval(kMainTimerIntervalMs);
    FActions = new TKVWMainActions(*this);
    BuildLayout();
    resize(kMainFormWidth, kMainFormHeight);
    SetMainFormServices(this);
}

TKVMainForm::~TKVMainForm()
{
    // The data windows are hidden and go with the area after this object: nothing may reach it then.
    FMDIArea->disconnect();
    if (&MainFormServices() == this)
        SetMainFormServices(nullptr);
}

void TKVMainForm::BuildLayout()
{
    FMDIArea = new TKVWMDIArea;
    FMDIArea->SetLabelText(WallpaperLabelText(KioskMode()));
    FMDIArea->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FMDIArea, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        FActions->Menu(QStringLiteral("Popup"))->popup(FMDIArea->mapToGlobal(at));
    });
    connect(FMDIArea, &QMdiArea::subWindowActivated, FActions, &TKVWMainActions::UpdateCommandStates);
    FInfoPane = new TKVWInfoPane;
    connect(FInfoPane, &TKVWInfoPane::CloseRequested, this, [this] { SetInfoPaneVisible(false); });
    FSplitter = new QSplitter(Qt::Horizontal);
    FSplitter->setObjectName(QStringLiteral("InfoPaneSplitter"));
    FSplitter->addWidget(FMDIArea);
    FSplitter->addWidget(FInfoPane);
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    FSplitter->setCollapsible(0, false);
    FSplitter->setSizes({kMainFormWidth - kInfoPaneWidth, kInfoPaneWidth});
    setCentralWidget(FSplitter);
    FInfoPane->hide();
    FStatusBar = new TKVMainStatusBar(this);
    setStatusBar(FStatusBar);
}

QMdiArea* TKVMainForm::MDIArea() const
{
    return FMDIArea;
}

QList<QMdiSubWindow*> TKVMainForm::MDIChildren() const
{
    QList<QMdiSubWindow*> children = FMDIArea->subWindowList(QMdiArea::StackingOrder);
    std::reverse(children.begin(), children.end());
    return children;
}

QString TKVMainForm::ChildDescription(const QMdiSubWindow* child) const
{
    if (!child)
        return {};
    if (FChildDescriber && child->widget())
        return FChildDescriber(child->widget());
    return child->windowTitle();
}

void TKVMainForm::TileMDIChildren(bool sideBySide)
{
    QList<QMdiSubWindow*> children = FMDIArea->subWindowList(QMdiArea::CreationOrder);
    children.removeIf([](const QMdiSubWindow* child) { return child->isMinimized() || child->isHidden(); });
    const std::vector<QRect> places =
        TileRects(static_cast<int>(children.size()), FMDIArea->viewport()->rect(), sideBySide);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->showNormal();
        children[i]->setGeometry(places[static_cast<std::size_t>(i)]);
    }
}

QWidget* TKVMainForm::StartupLogTab() const
{
    return FInfoPane->Page(TKVWInfoPane::StartupLogPage);
}

void TKVMainForm::SetInfoPaneVisible(bool visible)
{
    FInfoPaneVisible = visible;
    FInfoPane->setVisible(visible);
    FInfoPane->SetDebugPageVisible(visible && GlobalProgramState().Startup.ShowDebug);
    FInfoPane->SelectPage(TKVWInfoPane::StartupLogPage);
    FInfoPane->SelectPage(TKVWInfoPane::EmailQueuePage);
    FMDIArea->viewport()->update();
    FActions->UpdateCommandStates();
}

void TKVMainForm::SelectInfoPanePage(int index)
{
    FInfoPane->SelectPage(index);
}

void TKVMainForm::ReceiveFileNames(const QStringList& fileNames)
{
    QStringList names;
    for (const QString& name : fileNames)
        names << (QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".kv") : name);
    ODSLogNamedText(
        QStringLiteral("WMCopyData"),
        QStringLiteral("%1 file names received: %2").arg(names.size()).arg(names.join(QStringLiteral("|"))));
    FReceivedFileNames += names;
    Q_EMIT FileNamesReceived(names);
}

void TKVMainForm::BringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TKVMainForm::UpdateGraphMouseCursorDateTimePanel(const QString& text)
{
    FStatusBar->SetPanelText(CursorTimePanel, text);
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

void TKVMainForm::UpdateCOMPortPanel()
{
    FStatusBar->SetPanelText(COMPortPanel, QStringLiteral("COM%1").arg(GlobalProgramState().WorkingCOMPort));
}

void TKVMainForm::UpdateCommandStates()
{
    FActions->UpdateCommandStates();
}

QRect TKVMainForm::GetMDIClientRect() const
{
    return QRect(QPoint(0, 0), FMDIArea->viewport()->size());
}

void TKVMainForm::ShowGotoSampleDialog()
{
}

void TKVMainForm::closeEvent(QCloseEvent* event)
{
    if (!FClosed && FCloseQuery && !FCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    if (FClosed)
        return;
    FClosed = true;
    if (FCloseHandler)
        FCloseHandler();
    // The other forms are hidden top-level windows, so the last-window rule cannot end the run.
    QApplication::quit();
}

void TKVMainForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        if (event->modifiers() == Qt::NoModifier)
            RequestHelpContext(kMainWindowHelpContext);
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ShiftModifier) {
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace kvw
