#include "shell/ApplicationForms.h"

#include "foundation/KVWStartupLog.h"
#include "settings/MainWindowPlacement.h"
#include "shell/options/OptionsForm.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace kvw {

namespace {

void Name(QWidget& form, const char* className, const QString& caption)
{
    form.setObjectName(QString::fromLatin1(className));
    form.setWindowTitle(caption);
}

// How long after its first show a window waits for the desktop to frame it.
constexpr int kFramingWaitMs = 2000;

QMargins FrameMargins(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// The window moved and resized to the fitted place; its least size gives way to a small screen.
void Apply(QWidget& window, const MainWindowPlacement& placement)
{
    window.setMinimumSize(window.minimumSize().boundedTo(placement.Geometry.size()));
    window.move(placement.Geometry.topLeft());
    window.resize(placement.Geometry.size());
}

// The frame is known only once the desktop has put it around the shown window: a window placed to
// fill the free area would then hang its status bar below the screen's edge, or its title bar
// above it. This fits the window once, as soon as its frame is known; nothing tells when that is
// (a window kept in place by its gravity is not even moved), so it looks at each move and resize
// and a few times a second, and gives up a while after the first show (a desktop that frames
// nothing).
class TFitOnceFramed : public QObject
{
public:
    static QString ObjectName() { return QStringLiteral("FitOnceFramed"); }

    TFitOnceFramed(QWidget& window, bool centred)
        : QObject(&window), FWindow(window), FCentred(centred), FLook(new QTimer(this))
    {
        setObjectName(ObjectName());
        FLook->setInterval(kFramingLookMs);
        connect(FLook, &QTimer::timeout, this, &TFitOnceFramed::FitWhenFramed);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &FWindow)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!FLook->isActive()) {
                FLook->start();
                QTimer::singleShot(kFramingWaitMs, this, &QObject::deleteLater);
            }
            FitWhenFramed();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            FitWhenFramed();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr int kFramingLookMs = 50;

    void FitWhenFramed()
    {
        const QMargins frame = FrameMargins(FWindow);
        const QScreen* screen = FWindow.screen();
        if (FDone || frame.isNull() || !screen)
            return;
        FDone = true;
        FLook->stop();
        FWindow.removeEventFilter(this);
        deleteLater();
        constexpr Qt::WindowStates kPlacedByDesktop = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
        if (FWindow.windowState() & kPlacedByDesktop)
            return;
        MainWindowPlacement placed;
        placed.Geometry = QRect(FWindow.pos(), FWindow.size());
        placed.Centred = FCentred;
        const MainWindowPlacement fitted = FitMainWindow(placed, frame, screen->availableGeometry());
        if (fitted.Geometry != placed.Geometry)
            Apply(FWindow, fitted);
    }

    QWidget& FWindow;
    const bool FCentred;
    QTimer* FLook;
    bool FDone = false;
};

} // namespace

void ApplyMainFormPlacement(QMainWindow& mainForm, const PreferencesSettings& preferences)
{
    QList<QRect> monitors;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        monitors << primary->geometry();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            monitors << screen->geometry();
    }
    // The window cannot be smaller than its least size: place it at the size it will have, so a
    // centred window is centred and not pushed past the screen's edge.
    PreferencesSettings effective = preferences;
    const QSize size = QSize(preferences.Width, preferences.Height).expandedTo(mainForm.minimumSize());
    effective.Width = size.width();
    effective.Height = size.height();
    MainWindowPlacement placement = PlaceMainWindow(effective, monitors);
    // The size must fit the free area with the frame; the frame of a window not yet shown is
    // unknown, and the window fits again once it is framed.
    const QScreen* screen = QGuiApplication::screenAt(placement.Geometry.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QMargins frame = FrameMargins(mainForm);
    if (screen)
        placement = FitMainWindow(placement, frame, screen->availableGeometry());
    Apply(mainForm, placement);
    mainForm.setWindowState(placement.Maximised ? Qt::WindowMaximized : Qt::WindowNoState);
    // A window placed again before it was framed fits to the later place only.
    delete mainForm.findChild<QObject*>(TFitOnceFramed::ObjectName(), Qt::FindDirectChildrenOnly);
    if (frame.isNull() && !placement.Maximised)
        new TFitOnceFramed(mainForm, placement.Centred);
}

void StoreMainFormPlacement(const QMainWindow& mainForm, PreferencesSettings& preferences)
{
    constexpr int kNormal = 0;
    constexpr int kMinimised = 1;
    constexpr int kMaximised = 2;
    if (mainForm.isMaximized()) {
        preferences.FormState = kMaximised;
        return;
    }
    preferences.FormState = mainForm.isMinimized() ? kMinimised : kNormal;
    preferences.Left = mainForm.x();
    preferences.Top = mainForm.y();
    preferences.Width = mainForm.width();
    preferences.Height = mainForm.height();
}

TWaitForThreadCompleteDialog::TWaitForThreadCompleteDialog(QWidget* parent) : TWaitForWorkerThreadsDialog(parent)
{
    setObjectName(QStringLiteral("TWaitForThreadCompleteDialog"));
}

TSecondInvocationDummyForm::TSecondInvocationDummyForm(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    Name(*this, "TSecondInvocationDummyForm", QStringLiteral("Opening files for Kelvanorix..."));
    constexpr int kWidth = 300;
    constexpr int kHeight = 60;
    resize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TApplicationForms::TApplicationForms() = default;

TApplicationForms::~TApplicationForms()
{
    SecondInvocationForm.reset();
    WaitForThreadsDialog.reset();
    PrintDialog.reset();
    AutoModeForm.reset();
    SetProgramParametersFormSource({});
    ProgramParametersForm.reset();
    OptionsForm.reset();
    ContainerForm.reset();
    AboutBox.reset();
    MainForm.reset();
}

void CreateApplicationForms(TApplicationForms& forms, TfrmNonModalProgress* progressForm)
{
    LogStartup(QStringLiteral("Creating main form"));
    forms.MainForm = std::make_unique<TKVMainForm>();
    LogStartup(QStringLiteral("Creating subforms"));
    forms.ContainerForm = std::make_unique<TContainerForm>();
    SetProgramParametersFormSource([&forms] { return forms.ProgramParametersForm.get(); });
    forms.ProgressForm = progressForm;
    forms.PrintDialog = std::make_unique<TKV6PrintToPrinterOrPDFFileDialog>();
}

} // namespace kvw
