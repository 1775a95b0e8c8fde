#pragma once

// The ten forms the program owns from start to exit, created in a fixed order by the main
// routine. Until each gets its full content they are plain windows of their own class; the main
// window already holds the area for the data windows and the start-up log page.

#include <QDialog>
#include <QMainWindow>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QMdiArea;
class QTabWidget;
class QTimer;

namespace kvw {

class TfrmNonModalProgress;
struct PreferencesSettings;

// Opens the main window where [Preferences] Left, Top, Width, Height and FormState put it, on the
// screens there are now.
void ApplyMainFormPlacement(QMainWindow& mainForm, const PreferencesSettings& preferences);
// Takes the window's place back into those settings; a maximised window keeps its last normal place.
void StoreMainFormPlacement(const QMainWindow& mainForm, PreferencesSettings& preferences);

class TKVMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TKVMainForm(QWidget* parent = nullptr);

    QMdiArea* MDIArea() const { return FMDIArea; }
    // The page the start-up log display is put on.
    QWidget* StartupLogTab() const { return FStartupLogTab; }
    // The 100 ms timer of the queue dispatch and deferred work; stopped while the program starts.
    QTimer* MainTimer() const { return FMainTimer; }

    // Asked before the window closes (the data windows' unsaved changes); false keeps it open.
    void SetCloseQuery(std::function<bool()> query) { FCloseQuery = std::move(query); }
    // Runs once the window has closed, before the program ends (the settings are written there).
    void SetCloseHandler(std::function<void()> handler) { FCloseHandler = std::move(handler); }

    // File names handed over by a second start: a name without an extension gets ".kv".
    void ReceiveFileNames(const QStringList& fileNames);
    QStringList ReceivedFileNames() const { return FReceivedFileNames; }
    // Brings the window to the front (a second start asked for it).
    void BringToFront();

Q_SIGNALS:
    void FileNamesReceived(const QStringList& fileNames);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiArea* FMDIArea;
    QTabWidget* FInfoTabs;
    QWidget* FStartupLogTab;
    QTimer* FMainTimer;
    std::function<bool()> FCloseQuery;
    std::function<void()> FCloseHandler;
    QStringList FReceivedFileNames;
    bool FClosed = false;
};

class Tabout_box : public QDialog
{
    Q_OBJECT
public:
    explicit Tabout_box(QWidget* parent = nullptr);
};

class TContainerForm : public QWidget
{
    Q_OBJECT
public:
    explicit TContainerForm(QWidget* parent = nullptr);
};

class Toptions_form : public QDialog
{
    Q_OBJECT
public:
    explicit Toptions_form(QWidget* parent = nullptr);
};

class TProgramParametersForm : public QDialog
{
    Q_OBJECT
public:
    explicit TProgramParametersForm(QWidget* parent = nullptr);
};

class TfrmKV6AutoMode : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKV6AutoMode(QWidget* parent = nullptr);
};

class TKV6PrintToPrinterOrPDFFileDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TKV6PrintToPrinterOrPDFFileDialog(QWidget* parent = nullptr);
};

class TWaitForThreadCompleteDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TWaitForThreadCompleteDialog(QWidget* parent = nullptr);
};

// The small tool window a second start shows while it hands its file names over.
class TSecondInvocationDummyForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSecondInvocationDummyForm(QWidget* parent = nullptr);
};

// The forms in the order they are created; destroyed in the opposite order.
struct TApplicationForms
{
    std::unique_ptr<TKVMainForm> MainForm;
    std::unique_ptr<Tabout_box> AboutBox;
    std::unique_ptr<TContainerForm> ContainerForm;
    std::unique_ptr<Toptions_form> OptionsForm;
    std::unique_ptr<TProgramParametersForm> ProgramParametersForm;
    std::unique_ptr<TfrmKV6AutoMode> AutoModeForm;
    TfrmNonModalProgress* ProgressForm = nullptr; // owned by the user-interface presenter
    std::unique_ptr<TKV6PrintToPrinterOrPDFFileDialog> PrintDialog;
    std::unique_ptr<TWaitForThreadCompleteDialog> WaitForThreadsDialog;
    std::unique_ptr<TSecondInvocationDummyForm> SecondInvocationForm;

    TApplicationForms();
    ~TApplicationForms();
    TApplicationForms(const TApplicationForms&) = delete;
    TApplicationForms& operator=(const TApplicationForms&) = delete;
};

// Creates the forms in order, logging "Creating main form" and "Creating subforms" to the
// start-up log; the progress window is the one the presenter shows.
void CreateApplicationForms(TApplicationForms& forms, TfrmNonModalProgress* progressForm);

} // namespace kvw
