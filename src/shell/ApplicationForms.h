#pragma once

// The ten forms the program owns from start to exit. The main window, the picture container and
// the print dialog, which others find as the program's instance, are made at start; each other
// dialog is made when it is first reached, as most runs open few of them and building them all
// was a good part of a start.

#include "shell/AboutBox.h"
#include "shell/KVWMainForm.h"
#include "shell/WaitForWorkerThreadsDialog.h"

#include "automode/KV6AutoModeForm.h"
#include "datawindow/paint/KV6ContainerForm.h"
#include "loggerops/KV6ParametersDialog.h"
#include "reports/KV6PrintToPrinterOrPDFFileDialog.h"

#include <QDialog>
#include <QWidget>
#include <functional>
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

// A form made the first time it is reached; used as a pointer to it.
template <typename TForm> class TFormOnFirstUse
{
public:
    TFormOnFirstUse() = default;
    TFormOnFirstUse(const TFormOnFirstUse&) = delete;
    TFormOnFirstUse& operator=(const TFormOnFirstUse&) = delete;

    TForm* get() const
    {
        if (!FForm) {
            FForm = std::make_unique<TForm>();
            if (FWhenMade)
                FWhenMade(*FForm);
        }
        return FForm.get();
    }
    // What the form needs once it exists (hooks of its own): done now if it is made already.
    void WhenMade(std::function<void(TForm&)> prepare)
    {
        FWhenMade = std::move(prepare);
        if (FForm && FWhenMade)
            FWhenMade(*FForm);
    }
    TForm& operator*() const { return *get(); }
    TForm* operator->() const { return get(); }
    // The form when it has been made, without making it.
    TForm* IfMade() const { return FForm.get(); }
    void reset() { FForm.reset(); }

private:
    mutable std::unique_ptr<TForm> FForm;
    std::function<void(TForm&)> FWhenMade;
};

// The forms in the order they are listed; destroyed in the opposite order.
struct TApplicationForms
{
    std::unique_ptr<TKVMainForm> MainForm;
    TFormOnFirstUse<Tabout_box> AboutBox;
    std::unique_ptr<TContainerForm> ContainerForm;
    TFormOnFirstUse<Toptions_form> OptionsForm;
    TFormOnFirstUse<TProgramParametersForm> ProgramParametersForm;
    TFormOnFirstUse<TfrmKV6AutoMode> AutoModeForm;
    TfrmNonModalProgress* ProgressForm = nullptr; // owned by the user-interface presenter
    std::unique_ptr<TKV6PrintToPrinterOrPDFFileDialog> PrintDialog; // reports find it as the instance
    TFormOnFirstUse<TWaitForThreadCompleteDialog> WaitForThreadsDialog;
    TFormOnFirstUse<TSecondInvocationDummyForm> SecondInvocationForm;

    TApplicationForms();
    ~TApplicationForms();
    TApplicationForms(const TApplicationForms&) = delete;
    TApplicationForms& operator=(const TApplicationForms&) = delete;
};

// Creates the main window and the picture container, logging "Creating main form" and "Creating
// subforms" to the start-up log, and makes the dialogs reachable; the progress window is the one
// the presenter shows.
void CreateApplicationForms(TApplicationForms& forms, TfrmNonModalProgress* progressForm);

} // namespace kvw
