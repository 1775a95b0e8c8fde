#pragma once

// The ten forms the program owns from start to exit, created in a fixed order by the main
// routine. Until each gets its full content the sub-forms are plain windows of their own class.

#include "shell/AboutBox.h"
#include "shell/KVWMainForm.h"
#include "shell/WaitForWorkerThreadsDialog.h"

#include "automode/KV6AutoModeForm.h"
#include "datawindow/paint/KV6ContainerForm.h"
#include "loggerops/KV6ParametersDialog.h"
#include "reports/KV6PrintToPrinterOrPDFFileDialog.h"

#include <QDialog>
#include <QWidget>
#include <memory>

namespace kvw {

class TfrmNonModalProgress;
class Toptions_form;
struct PreferencesSettings;

// Opens the main window where [Preferences] Left, Top, Width, Height and FormState put it, on the
// screens there are now.
void ApplyMainFormPlacement(QMainWindow& mainForm, const PreferencesSettings& preferences);
// Takes the window's place back into those settings; a maximised window keeps its last normal place.
void StoreMainFormPlacement(const QMainWindow& mainForm, PreferencesSettings& preferences);

// The wait for the worker threads that the shutdown shows.
class TWaitForThreadCompleteDialog : public TWaitForWorkerThreadsDialog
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
