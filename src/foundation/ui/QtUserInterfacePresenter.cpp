/*
 * Carries out the program's requests for messages, beeps, panel texts and progress with Qt windows
 * and calls. The progress window is made on the first request and then kept; an information panel
 * or form hook that has not been set is skipped.
 */
#include "foundation/ui/QtUserInterfacePresenter.h"

#include "foundation/ui/KV6ProgressForm.h"
#include "foundation/ui/kwmsgdlg.h"

#include <QApplication>
#include <QFontMetrics>

namespace kvw {

TQtUserInterfacePresenter::TQtUserInterfacePresenter() = default;
// Defined here because unique_ptr needs the complete progress form to delete it, and the header
// only declares that class.
TQtUserInterfacePresenter::~TQtUserInterfacePresenter() = default;

TMessageAnswer TQtUserInterfacePresenter::ShowMessage(const TMessageRequest& request)
{
    if (FProgress) FProgress->StepAside();
    TMessageForm form(request, FMainWindow);
    form.SetHelpHandler(FHelpHandler);
    if (FFormShown) FFormShown(form);
    TMessageAnswer answer;
    answer.Result = form.exec();
    // Without a check box the caller gets its own value back unchanged.
    answer.CheckBoxChecked = form.CheckBox() ? form.CheckBoxChecked() : request.CheckBoxChecked;
    return answer;
}

void TQtUserInterfacePresenter::Beep()
{
    QApplication::beep();
}

void TQtUserInterfacePresenter::ShowInformationPanelMessage(const QString& text)
{
    if (FInformationPanel) FInformationPanel(text);
}

int TQtUserInterfacePresenter::TextWidth(const QString& text)
{
    return QFontMetrics(TMessageForm::DialogFont()).horizontalAdvance(text);
}

IProgressWindow* TQtUserInterfacePresenter::ProgressWindow()
{
    if (!FProgress) {
        FProgress = std::make_unique<TfrmNonModalProgress>();
        // Together with SetMainWindow below this makes the order of the two calls irrelevant.
        FProgress->SetMainWindow(FMainWindow);
    }
    return FProgress.get();
}

void TQtUserInterfacePresenter::SetMainWindow(QWidget* mainWindow)
{
    FMainWindow = mainWindow;
    if (FProgress) FProgress->SetMainWindow(mainWindow);
}

}  // namespace kvw
