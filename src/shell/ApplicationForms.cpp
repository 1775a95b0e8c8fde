#include "shell/ApplicationForms.h"

#include "foundation/KVWStartupLog.h"
#include "settings/MainWindowPlacement.h"
#include "shell/options/OptionsForm.h"

#include <QGuiApplication>
#include <QScreen>

namespace kvw {

namespace {

void Name(QWidget& form, const char* className, const QString& caption)
{
    form.setObjectName(QString::fromLatin1(className));
    form.setWindowTitle(caption);
}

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
    const MainWindowPlacement placement = PlaceMainWindow(effective, monitors);
    mainForm.move(placement.Geometry.topLeft());
    mainForm.resize(placement.Geometry.size());
    mainForm.setWindowState(placement.Maximised ? Qt::WindowMaximized : Qt::WindowNoState);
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
